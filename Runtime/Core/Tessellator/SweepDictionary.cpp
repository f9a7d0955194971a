/*
 * Keeps sweep regions in a circular doubly linked list, sorted by a caller-supplied order
 * callback. The embedded head holds the null key that stops both linear walks, so neither needs a
 * separate end test. Nodes come from a pool that is created and destroyed together with the
 * dictionary.
 */
#include "Runtime/Core/Tessellator/SweepDictionary.h"
#include "Runtime/Core/Tessellator/ItemPool.h"
#include "Runtime/Core/Tessellator/TessellatorSettings.h"

SweepDictionary* SweepDictionary::Create(TessellatorSettings* settings, void* context, OrderFunction order)
{
    SweepDictionary* dict = static_cast<SweepDictionary*>(settings->allocate(settings->userData, sizeof(SweepDictionary)));
    if (dict == nullptr)
        return nullptr;

    settings->dictNodePoolSize = ClampTessPoolSize(settings->dictNodePoolSize);
    dict->m_NodePool = ItemPool::Create(settings, "Dict", sizeof(DictNode), settings->dictNodePoolSize);
    if (dict->m_NodePool == nullptr)
    {
        settings->release(settings->userData, dict);
        return nullptr;
    }
    dict->m_Head.key = nullptr;
    dict->m_Head.next = &dict->m_Head;
    dict->m_Head.prev = &dict->m_Head;
    dict->m_Context = context;
    dict->m_Order = order;
    dict->m_Settings = settings;
    return dict;
}

void SweepDictionary::Destroy()
{
    TessellatorSettings* settings = m_Settings;
    m_NodePool->Destroy();
    settings->release(settings->userData, this);
}

DictNode* SweepDictionary::InsertNear(DictNode* node, SweepRegion* key)
{
    // Steps back before the first test, so the starting node itself is not compared; Insert passes
    // the head and so scans down from the maximum. With number keys 1, 3, 5 and a new 4, the walk
    // passes 5, stops at 3 and links 4 after it.
    do
    {
        node = node->prev;
    }
    while (node->key != nullptr && !m_Order(m_Context, node->key, key));

    DictNode* newNode = static_cast<DictNode*>(m_NodePool->Alloc());
    if (newNode == nullptr)
        return nullptr;
    newNode->key = key;
    newNode->next = node->next;
    node->next->prev = newNode;
    newNode->prev = node;
    node->next = newNode;
    return newNode;
}

void SweepDictionary::Delete(DictNode* node)
{
    node->next->prev = node->prev;
    node->prev->next = node->next;
    m_NodePool->Free(node);
}

DictNode* SweepDictionary::Search(SweepRegion* key)
{
    DictNode* node = &m_Head;
    do
    {
        node = node->next;
    }
    while (node->key != nullptr && !m_Order(m_Context, key, node->key));
    return node;
}

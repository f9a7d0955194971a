#pragma once

struct TessellatorSettings;
struct SweepRegion;
class ItemPool;

struct DictNode
{
    SweepRegion* key; // null only for the head
    DictNode* next;
    DictNode* prev;
};

// Ordered circular list of the regions on the sweep line, bottom to top. The
// list is short (the regions crossing the sweep line), and nearly every
// insertion starts from a known neighbour, so a list beats a balanced tree.
class SweepDictionary
{
public:
    // True when a is at or below b.
    typedef bool (*OrderFunction)(void* context, SweepRegion* a, SweepRegion* b);

    static SweepDictionary* Create(TessellatorSettings* settings, void* context, OrderFunction order);
    void Destroy();

    // Walks back from node to the first node whose key orders at or below key
    // (or the head) and inserts after it. Null on allocation failure.
    DictNode* InsertNear(DictNode* node, SweepRegion* key);
    DictNode* Insert(SweepRegion* key) { return InsertNear(&m_Head, key); }
    void Delete(DictNode* node);
    // First node from the bottom whose key is at or above key; the head when there is none.
    DictNode* Search(SweepRegion* key);

    DictNode* Minimum() { return m_Head.next; }
    DictNode* Maximum() { return m_Head.prev; }
    DictNode* Head() { return &m_Head; }

private:
    DictNode m_Head;
    void* m_Context;
    OrderFunction m_Order;
    ItemPool* m_NodePool;
    TessellatorSettings* m_Settings;
};

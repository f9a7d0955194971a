/*
 * Hands a visited reference's ID and the meta flags around it to a functor, and stores the answer
 * only under write-back.
 */
#include "Runtime/Serialization/Transfer/PPtrRemapTransfer.h"

PPtrRemapTransfer::PPtrRemapTransfer(uint32_t flags, bool writeBack)
    : TransferBase(flags)
    , m_Functor(nullptr)
    , m_MetaFlagStack(kMemSerialization)
    , m_CurrentMetaFlags(0)
    , m_WriteBack(writeBack)
{
    m_MetaFlagStack.push_back(0);
}

void PPtrRemapTransfer::PushMetaFlag(uint32_t flag)
{
    // Entries hold the union so far, so a pop needs no recomputation: pushing 1 then 4 stacks 0,
    // 1, 5, and one pop makes 1 current.
    uint32_t combined = flag | m_MetaFlagStack.back();
    m_MetaFlagStack.push_back(combined);
    m_CurrentMetaFlags = combined;
}

void PPtrRemapTransfer::PopMetaFlag()
{
    // The base entry stays: an unbalanced pop must not empty the stack.
    if (m_MetaFlagStack.size() > 1)
        m_MetaFlagStack.pop_back();
    m_CurrentMetaFlags = m_MetaFlagStack.back();
}

void PPtrRemapTransfer::TransferPPtr(int32_t& instanceID)
{
    if (m_Functor == nullptr)
        return;
    int32_t newID = m_Functor->GenerateInstanceID(instanceID, m_CurrentMetaFlags);
    if (m_WriteBack)
        instanceID = newID;
}

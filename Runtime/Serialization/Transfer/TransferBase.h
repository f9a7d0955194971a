#pragma once
#include <cstdint>
#include "Runtime/Core/Memory/MemoryLabels.h"
#include "Runtime/Core/Objects/DereferenceMode.h"
#include "Runtime/Serialization/Transfer/TransferFlags.h"

// The head every transfer object begins with, and the neutral answers of the
// queries that class transfer functions ask. Each transfer class hides the
// ones whose answer differs.
class TransferBase
{
public:
    explicit TransferBase(uint32_t flags = kNoTransferInstructionFlags, MemLabelIdentifier label = kMemBaseObject)
        : m_Flags(flags), m_UserData(nullptr), m_MemoryLabel(label) {}

    uint32_t GetFlags() const { return m_Flags; }
    void SetFlags(uint32_t flags) { m_Flags = flags; }
    void AddFlags(uint32_t flags) { m_Flags |= flags; }
    void* GetUserData() const { return m_UserData; }
    void SetUserData(void* userData) { m_UserData = userData; }
    MemLabelIdentifier GetMemoryLabel() const { return m_MemoryLabel; }
    void SetMemoryLabel(MemLabelIdentifier label) { m_MemoryLabel = label; }

    // References are stored in file-local form.
    bool NeedsInstanceIDRemapping() const { return (m_Flags & kReadWriteFromSerializedFile) != 0; }
    // The data is byte-reversed.
    [[nodiscard]] bool ConvertEndianess() const { return (m_Flags & kSwapEndianess) != 0; }
    // Copying through memory: leave out the links that must not be copied.
    bool IsCopyingThroughMemory() const { return (m_Flags & kPerformCopyThroughMemory) != 0; }
    // How references read now are resolved.
    DereferenceMode GetDereferenceMode() const
    {
        return (m_Flags & kThreadedReferenceResolution) ? kDereferenceThreadSafe : kDereferenceMainThread;
    }

    bool IsReading() const { return false; }
    bool IsWriting() const { return false; }
    bool IsReadingPPtr() const { return false; }
    bool IsWritingPPtr() const { return false; }
    bool IsRemapPPtrTransfer() const { return false; }
    bool IsGeneratingTypeTree() const { return false; }
    bool IsVersionSmallerOrEqual(int) const { return false; }
    bool IsCurrentVersion() const { return true; }
    bool IsOldVersion(int) const { return false; }
    void SetVersion(int) {}
    void Align() {}

protected:
    uint32_t m_Flags;
    void* m_UserData;                // for the caller; null unless set
    MemLabelIdentifier m_MemoryLabel; // allocations made while reading
};

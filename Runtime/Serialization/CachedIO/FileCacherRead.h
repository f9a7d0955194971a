#pragma once
#include <cstdint>
#include "Runtime/Core/Utilities/Strings/EngineString.h"
#include "Runtime/FileSystems/AsyncReadManager.h"
#include "Runtime/Serialization/CachedIO/CacheReaderBase.h"

// Reads a serialized file through the asynchronous read manager, keeping two
// blocks in memory: while the reader works on one, the next is already being
// read into the other. Used by one thread at a time; needs the read manager.
//
// A block whose read failed is reported (logged, and AcquireBlock answers
// false with an empty range) instead of being handed out as data; a block
// past the end of the file is empty.
class FileCacherRead : public CacheReaderBase
{
public:
    // The path is made absolute; the file's length is taken now.
    FileCacherRead(const char* path, uint32_t cacheSize);
    // Waits for both block reads and has the read manager close the file.
    ~FileCacherRead() override;

    [[nodiscard]] bool ReadUncached(void* data, uint32_t position, uint32_t size) override;
    [[nodiscard]] bool AcquireBlock(uint32_t block, uint8_t*& begin, uint8_t*& end) override;
    void ReleaseBlock(uint32_t block) override;
    uint32_t GetBlockSize() const override { return m_CacheSize; }
    const char* GetPathName() const override { return m_Path.c_str(); }
    uint32_t GetFileLength() const override { return m_FileSize; }

    enum { kSlotCount = 2 };
    // The block a slot holds (-1 for none) and whether it is locked.
    int32_t GetSlotBlock(int slot) const { return m_Slots[slot].block; }
    bool IsSlotLocked(int slot) const { return m_Slots[slot].locked; }

protected:
    // Hands a filled request to the read manager.
    virtual void QueueRequest(AsyncReadRequest& request);

private:
    FileCacherRead(const FileCacherRead&) = delete;
    FileCacherRead& operator=(const FileCacherRead&) = delete;

    struct CacheSlot
    {
        uint8_t* buffer; // m_CacheSize bytes, aligned to 16, owned
        int32_t block;   // -1 for none
        bool locked;
    };

    void RequestBlock(int slot, uint32_t block);
    void Wait(AsyncReadRequest& request);
    static bool IsQueued(const AsyncReadRequest& request);

    uint32_t m_CacheSize;
    uint32_t m_FileSize;
    EngineString m_Path;
    CacheSlot m_Slots[kSlotCount];
    AsyncReadRequest m_Requests[kSlotCount + 1]; // one per slot, then the uncached read
};

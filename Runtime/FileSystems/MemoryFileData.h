#pragma once
#include <cstddef>
#include <cstdint>
#include "Runtime/Core/Memory/MemoryLabels.h"
#include "Runtime/Core/Objects/ThreadSharedObject.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"

// Block size of every memory file made by the engine.
constexpr uint32_t kMemoryFileBlockSize = 4096;

// The contents of one memory file. Reference-counted: the node that names the
// file holds one reference and every open MemoryFile one more, so contents
// stay alive while a deleted file is still open. Every operation is safe to
// call from several threads at once.
class MemoryFileData : public ThreadSharedObject
{
public:
    // Locks the contents and hands out all bytes in one buffer (null when the
    // data is empty). Every successful call is paired with UnlockContiguous
    // on the same thread; false (and null) when no buffer can be had, in
    // which case nothing stays locked.
    [[nodiscard]] virtual bool LockContiguous(void*& pointer) = 0;
    virtual void UnlockContiguous(void* pointer) = 0;
    // The number of bytes read: fewer than `count` at the end of the data,
    // none at or beyond it.
    virtual uint64_t Read(uint64_t position, uint64_t count, void* buffer) = 0;
    // The number of bytes written; fewer than `count` only when memory ran out.
    virtual uint64_t Write(uint64_t position, uint64_t count, const void* data) = 0;
    virtual void SetSize(uint64_t size) = 0;
    virtual uint64_t Size() = 0;

    MemLabelIdentifier GetMemoryLabel() const { return m_Label; }

    // Drops one reference; the last one destroys the data and frees it under
    // its label. Hides the base forms, which would free it the wrong way.
    void Release() { ThreadSharedObject::Release(m_Label); }

protected:
    explicit MemoryFileData(MemLabelIdentifier label) : m_Label(label) {}
    ~MemoryFileData() override {}

private:
    MemLabelIdentifier m_Label; // the data object and its blocks live under it
};

// Contents kept as a list of equal blocks that grows as it is written.
// Blocks never move once made, so growing a file copies nothing that was
// written before, and a file written sparsely holds blocks only where it was
// written: a null block was never written and reads as zeros.
//
// Every byte of an allocated block at or beyond `size` is zero. New blocks
// are cleared and shrinking clears the cut tail of the last kept block, so a
// file that grows again (by a write past its end or by SetSize) reads zeros
// in the gap instead of earlier or uninitialised bytes.
class MultiBlocksMemoryFileData : public MemoryFileData
{
public:
    // Null when the memory manager has no room. A block size of 0 means
    // kMemoryFileBlockSize.
    static MultiBlocksMemoryFileData* Create(MemLabelIdentifier label, uint32_t blockSize = kMemoryFileBlockSize);

    [[nodiscard]] bool LockContiguous(void*& pointer) override;
    void UnlockContiguous(void* pointer) override;
    uint64_t Read(uint64_t position, uint64_t count, void* buffer) override;
    uint64_t Write(uint64_t position, uint64_t count, const void* data) override;
    // Keeps the blocks that hold bytes below the new size and frees the rest;
    // growing adds no blocks (the new bytes read as zeros).
    void SetSize(uint64_t size) override;
    uint64_t Size() override;

    uint32_t GetBlockSize() const { return m_BlockSize; }
    // Entries of the block list, null ones included.
    size_t GetBlockListLength();
    // Blocks that hold memory.
    size_t GetAllocatedBlockCount();

private:
    MultiBlocksMemoryFileData(MemLabelIdentifier label, uint32_t blockSize);
    ~MultiBlocksMemoryFileData() override;

    uint8_t* AllocateClearedBlock();
    void CopyOut(uint64_t position, uint64_t count, uint8_t* buffer) const;

    uint32_t m_BlockSize;            // 4096 for every file the engine makes
    dynamic_array<uint8_t*> m_Blocks; // block i covers bytes [i * blockSize, (i + 1) * blockSize)
    uint64_t m_Size;                 // length in bytes; 64-bit, files may pass 4 GiB
    Mutex m_Lock;                    // held by every operation (recursive)
};

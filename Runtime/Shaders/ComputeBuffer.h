#pragma once
#include <cstddef>
#include <cstdint>

// A device buffer of `count` elements of `stride` bytes that compute
// kernels read and write. Every live buffer is in one engine-wide list, so
// that a device can walk them when it recreates its resources.
class ComputeBuffer
{
public:
    enum
    {
        // Kinds that keep a hidden element counter.
        kTypeAppend = 2,
        kTypeCounter = 4
    };

    ComputeBuffer(int count, int stride, int type);
    ~ComputeBuffer();
    ComputeBuffer(const ComputeBuffer&) = delete;
    ComputeBuffer& operator=(const ComputeBuffer&) = delete;

    int GetCount() const { return m_Count; }
    int GetStride() const { return m_Stride; }
    int GetType() const { return m_Type; }
    uint32_t GetHandle() const { return m_Handle; }

    // At most count x stride bytes, whole elements only; nothing for a null
    // source, no bytes or no device buffer.
    void SetData(const void* source, size_t size);
    void GetData(void* destination, size_t size) const;
    // The source's hidden counter into the destination at the byte offset;
    // only between device buffers, from an append or counter buffer.
    static void CopyCount(const ComputeBuffer* source, const ComputeBuffer* destination, uint32_t offset);

    // The first live buffer; Next() walks the rest.
    static ComputeBuffer* First();
    ComputeBuffer* Next() const { return m_Next; }

private:
    size_t BytesToMove(size_t size) const;

    int m_Count;
    int m_Stride;
    int m_Type;
    uint32_t m_Handle;
    ComputeBuffer* m_Previous;
    ComputeBuffer* m_Next;
};

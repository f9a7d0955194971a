#pragma once
#include <cstddef>
#include <cstdint>

namespace trovel
{
// A pointer field inside a relocatable blob: the distance in bytes from the
// field's own address to its target, 0 for null. A blob copied byte for byte
// to another address therefore resolves to the copy's own sub-records.
//
// On this 64-bit host the offset is pointer-wide (blocks of one blob may come
// from allocations further apart than 2 GB) and a second, pointer-wide word
// follows it, as the blob writer lays in-process blobs out. That second word
// mirrors the resolved address as Set left it; nothing reads it, so a blob
// copied byte for byte keeps the original's. It is kept for the leak checker,
// which finds blocks only through plain addresses: a record's arrays are held
// by offsets alone.
template<class T>
class OffsetPtr
{
public:
    OffsetPtr() : m_Offset(0), m_Mirror(0) {}

    void Set(T* target)
    {
        m_Offset = target != nullptr ? reinterpret_cast<const char*>(target) - reinterpret_cast<const char*>(this) : 0;
        m_Mirror = reinterpret_cast<uintptr_t>(target);
    }
    OffsetPtr& operator=(T* target)
    {
        Set(target);
        return *this;
    }
    void Reset()
    {
        m_Offset = 0;
        m_Mirror = 0;
    }

    T* Get() const
    {
        if (m_Offset == 0)
            return nullptr;
        return reinterpret_cast<T*>(const_cast<char*>(reinterpret_cast<const char*>(this)) + m_Offset);
    }
    bool IsNull() const { return m_Offset == 0; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    T& operator[](size_t i) const { return Get()[i]; }
    int64_t GetOffset() const { return m_Offset; }

private:
    int64_t m_Offset;
    uint64_t m_Mirror;
};
static_assert(sizeof(OffsetPtr<int>) == 16, "offset word and mirror word, each pointer-wide");
}

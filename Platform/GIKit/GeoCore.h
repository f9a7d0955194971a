#pragma once
#include <cstddef>
#include <cstdint>

// The GI kit's base layer: GUIDs, the kit allocator, releasable objects and
// the byte stream the kit's readers pull from.
namespace Geo
{
// 16 bytes naming a system, probe set, cube map or environment. Ordered by
// the unsigned word in bytes 0-7, then the one in bytes 8-15.
struct GeoGuid
{
    uint64_t A = 0;
    uint64_t B = 0;

    static GeoGuid Invalid() { return GeoGuid{~0ull, ~0ull}; }
    bool operator==(const GeoGuid& o) const { return A == o.A && B == o.B; }
    bool operator!=(const GeoGuid& o) const { return !(*this == o); }
    bool operator<(const GeoGuid& o) const { return A != o.A ? A < o.A : B < o.B; }
};
static_assert(sizeof(GeoGuid) == 16, "a GUID is 16 bytes");

// Where the kit takes its memory. The default is the plain heap; a host may
// install its own before it creates any kit object.
class IGeoMemoryAllocator
{
public:
    virtual ~IGeoMemoryAllocator() {}
    // Null when the memory is not available. `description` names the use.
    virtual void* AlignedMalloc(size_t size, size_t alignment, const char* description) = 0;
    virtual void AlignedFree(void* block) = 0;
};

// The plain-heap allocator.
class AnsiAllocator : public IGeoMemoryAllocator
{
public:
    void* AlignedMalloc(size_t size, size_t alignment, const char* description) override;
    void AlignedFree(void* block) override;
};

// Null restores the default.
void SetMemoryAllocator(IGeoMemoryAllocator* allocator);
IGeoMemoryAllocator& GetMemoryAllocator();
inline void* GeoAlignedMalloc(size_t size, size_t alignment, const char* description)
{
    return GetMemoryAllocator().AlignedMalloc(size, alignment, description);
}
inline void GeoAlignedFree(void* block)
{
    GetMemoryAllocator().AlignedFree(block);
}

// Objects the kit hands out and takes back through Release.
class IGeoReleasable
{
public:
    virtual void Release() = 0;

protected:
    virtual ~IGeoReleasable() {}
};

// A positioned byte stream. Read and Write count whole elements.
class IGeoStream
{
public:
    virtual ~IGeoStream() {}
    virtual size_t Write(const void* data, size_t elementSize, size_t count) = 0;
    virtual size_t Read(void* data, size_t elementSize, size_t count) = 0;
    virtual uint64_t GetPosition() const = 0;
    virtual bool SetPosition(uint64_t position) = 0;
    virtual bool IsEof() const = 0;
    // Bytes the stream holds in all; readers refuse lengths that run past it.
    virtual uint64_t GetSize() const = 0;
    // False once any read or write failed.
    virtual bool IsOk() const = 0;
};
}

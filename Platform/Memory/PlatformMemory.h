#pragma once
#include <cstddef>
#include <cstdlib>
#include <new>

// The memory of the platform layers' texts and thread objects. The engine
// counts it under its own labels: its core defines the two entry points
// below (Core/Memory/MemoryManager.cpp) and routes each kind to its label.
// In a program without the core they stay undefined (weak references read
// null) and blocks come from malloc and free.
//
// A link-time seam rather than a handler installed at start-up: strings are
// made during static initialisation, before any start-up code runs, and a
// block must go back to the allocator it came from whenever it is freed.

enum PlatformMemoryKind
{
    kPlatformMemoryString = 0, // the engine's String label
    kPlatformMemoryThread = 1  // the engine's Thread label
};

// line: the allocating source line, for the engine's out-of-memory report.
__attribute__((weak)) void* PlatformAllocateInEngine(size_t size, size_t alignment, PlatformMemoryKind kind, int line);
__attribute__((weak)) void PlatformFreeInEngine(void* ptr, PlatformMemoryKind kind) noexcept;

// Null when out of memory.
inline void* PlatformAllocate(size_t size, size_t alignment, PlatformMemoryKind kind, int line)
{
    if (PlatformAllocateInEngine != nullptr)
        return PlatformAllocateInEngine(size, alignment, kind, line);
    if (size == 0)
        size = 1;
    if (alignment <= alignof(std::max_align_t))
        return malloc(size);
    void* p = nullptr;
    return posix_memalign(&p, alignment, size) == 0 ? p : nullptr;
}

inline void PlatformFree(void* ptr, PlatformMemoryKind kind) noexcept
{
    if (PlatformFreeInEngine != nullptr)
        PlatformFreeInEngine(ptr, kind);
    else
        free(ptr);
}

// Stateless standard-library allocator over the seam, under one kind and at
// 16-byte alignment, as the engine's own label allocators.
template<typename T, PlatformMemoryKind Kind = kPlatformMemoryString>
struct PlatformAllocator
{
    typedef T value_type;
    template<typename U> struct rebind { typedef PlatformAllocator<U, Kind> other; };

    PlatformAllocator() noexcept {}
    template<typename U> PlatformAllocator(const PlatformAllocator<U, Kind>&) noexcept {}

    T* allocate(size_t n)
    {
        void* p = PlatformAllocate(n * sizeof(T), 16, Kind, __LINE__);
        if (p == nullptr)
            throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, size_t) noexcept { PlatformFree(p, Kind); }

    template<typename U> bool operator==(const PlatformAllocator<U, Kind>&) const noexcept { return true; }
    template<typename U> bool operator!=(const PlatformAllocator<U, Kind>&) const noexcept { return false; }
};

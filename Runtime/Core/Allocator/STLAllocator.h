#pragma once
#include <cstddef>
#include <new>
#include "Runtime/Core/Memory/MemoryManager.h"

// Stateless standard-library allocator that routes through the memory manager
// under a fixed label and alignment. Containers with different labels are
// different types.
template<typename T, int Label = kMemSTL, int Alignment = 16>
struct stl_allocator
{
    typedef T value_type;
    template<typename U> struct rebind { typedef stl_allocator<U, Label, Alignment> other; };

    stl_allocator() noexcept {}
    template<typename U> stl_allocator(const stl_allocator<U, Label, Alignment>&) noexcept {}

    T* allocate(size_t n)
    {
        void* p = MallocInternal(n * sizeof(T), Alignment, Label, 0, "", 80);
        if (p == nullptr)
            throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, size_t) noexcept { FreeWithLabel(p, Label); }

    template<typename U> bool operator==(const stl_allocator<U, Label, Alignment>&) const noexcept { return true; }
    template<typename U> bool operator!=(const stl_allocator<U, Label, Alignment>&) const noexcept { return false; }
};

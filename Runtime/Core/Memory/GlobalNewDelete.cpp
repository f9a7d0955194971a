// The global new and delete route through the memory manager under label
// NewDelete. Left out of sanitizer builds: the sanitizers must see the
// program's allocations through their own operators.
#ifndef ORVIX_SANITIZE

#include <new>
#include "Runtime/Core/Memory/MemoryManager.h"

namespace
{
// Alignment for the forms that take no std::align_val_t.
const size_t kNewAlignment = 16;

inline void* NewOrThrow(size_t size, size_t alignment, const char* file)
{
    // A zero-size new must still return a non-null pointer, so it asks for a small real block.
    if (size == 0)
        size = 4;
    void* p = MallocInternal(size, alignment, kMemNewDelete, kAllocateOptionNone, file, 0);
    // The throwing forms may not return null: callers construct into the result without testing
    // it.
    if (p == nullptr)
        throw std::bad_alloc();
    return p;
}

// Reports out of memory like the others, then answers null.
inline void* NewOrNull(size_t size, size_t alignment, const char* file) noexcept
{
    return MallocInternal(size, alignment, kMemNewDelete, kAllocateOptionNone, file, 0);
}

inline void Delete(void* p) noexcept
{
    // Uses the same label that NewOrThrow and NewOrNull allocate under, so the free starts at the
    // right allocator.
    FreeWithLabel(p, kMemNewDelete);
}
}

void* operator new(size_t size) { return NewOrThrow(size, kNewAlignment, "Overloaded New"); }
void* operator new[](size_t size) { return NewOrThrow(size, kNewAlignment, "Overloaded New[]"); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return NewOrNull(size, kNewAlignment, "Overloaded New"); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return NewOrNull(size, kNewAlignment, "Overloaded New[]"); }

// The compiler picks the align_val_t forms for types whose alignment exceeds the default for new,
// and passes that alignment here.
void* operator new(size_t size, std::align_val_t alignment)
{
    return NewOrThrow(size, static_cast<size_t>(alignment), "Overloaded New");
}
void* operator new[](size_t size, std::align_val_t alignment)
{
    return NewOrThrow(size, static_cast<size_t>(alignment), "Overloaded New[]");
}
void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return NewOrNull(size, static_cast<size_t>(alignment), "Overloaded New");
}
void* operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return NewOrNull(size, static_cast<size_t>(alignment), "Overloaded New[]");
}

// All the delete forms end in the same call. The size and alignment that some of them receive are
// ignored, since the pointer and the label are enough to free the block. A new form added above
// needs its matching delete here, or its blocks would go to a different operator.
void operator delete(void* p) noexcept { Delete(p); }
void operator delete[](void* p) noexcept { Delete(p); }
void operator delete(void* p, size_t) noexcept { Delete(p); }
void operator delete[](void* p, size_t) noexcept { Delete(p); }
// The compiler calls the nothrow forms when a constructor throws inside a nothrow new expression.
void operator delete(void* p, const std::nothrow_t&) noexcept { Delete(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Delete(p); }
void operator delete(void* p, std::align_val_t) noexcept { Delete(p); }
void operator delete[](void* p, std::align_val_t) noexcept { Delete(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { Delete(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { Delete(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { Delete(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { Delete(p); }

#endif

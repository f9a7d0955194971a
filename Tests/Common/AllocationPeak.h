#pragma once
// How much memory a stretch of code held at once, for tests that show a
// reader sizes nothing from a claim its bytes cannot back.
//
// Sanitizer builds see every allocation (the C libraries' too) through the
// sanitizer's allocation hook: the figure is the most held at any
// allocation beyond what was held at Begin.
// Other builds read the engine's allocators, which serve new and delete as
// well as the engine's own requests: there the figure is each allocator's
// peak over the process's life beyond what it held at Begin, an upper bound
// that takes in earlier peaks too, so a test using it keeps to one reader
// per process (as each test does under CTest).
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <malloc.h>

#include "Runtime/Core/Allocator/BaseAllocator.h"
#include "Runtime/Core/Memory/HeapManager.h"

#if defined(ORVIX_SANITIZE)
extern "C" size_t __sanitizer_get_current_allocated_bytes();
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, size_t),
                                                         void (*onFree)(const volatile void*));
#endif

// The bytes the process holds allocated now, the C libraries' and the
// engine allocators' chunks among them; sanitizer builds leave out the freed
// blocks the sanitizer keeps in quarantine.
inline size_t LiveHeapBytes()
{
#if defined(ORVIX_SANITIZE)
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

class AllocationPeak
{
public:
    void Begin()
    {
#if defined(ORVIX_SANITIZE)
        static const bool installed = __sanitizer_install_malloc_and_free_hooks(&OnMalloc, &OnFree) != 0;
        static_cast<void>(installed);
        Base().store(__sanitizer_get_current_allocated_bytes());
        Highest().store(0);
#else
        m_Base = 0;
        HeapManager& heaps = GetHeapManager();
        for (int i = 0; i < heaps.GetListedAllocatorCount(); ++i)
        {
            if (BaseAllocator* allocator = heaps.GetListedAllocator(i))
                m_Base += allocator->GetAllocatedMemorySize();
        }
#endif
    }

    // The most held at once since Begin beyond what was held then.
    size_t Bytes() const
    {
#if defined(ORVIX_SANITIZE)
        const size_t highest = Highest().load(), base = Base().load();
        return highest > base ? highest - base : 0;
#else
        size_t peaks = 0;
        HeapManager& heaps = GetHeapManager();
        for (int i = 0; i < heaps.GetListedAllocatorCount(); ++i)
        {
            if (BaseAllocator* allocator = heaps.GetListedAllocator(i))
                peaks += allocator->GetPeakAllocatedMemorySize();
        }
        return peaks > m_Base ? peaks - m_Base : 0;
#endif
    }

private:
#if defined(ORVIX_SANITIZE)
    static std::atomic<size_t>& Base()
    {
        static std::atomic<size_t> base{0};
        return base;
    }
    static std::atomic<size_t>& Highest()
    {
        static std::atomic<size_t> highest{0};
        return highest;
    }
    static void Raise(std::atomic<size_t>& value, size_t to)
    {
        size_t seen = value.load(std::memory_order_relaxed);
        while (to > seen && !value.compare_exchange_weak(seen, to, std::memory_order_relaxed))
        {
        }
    }
    // The new block may not be counted yet when the hook runs: it is added,
    // which can only overstate the figure.
    static void OnMalloc(const volatile void*, size_t size)
    {
        Raise(Highest(), __sanitizer_get_current_allocated_bytes() + size);
    }
    static void OnFree(const volatile void*) {}
#else
    size_t m_Base = 0;
#endif
};

// TEMPORARY bootstrap so the tree builds while the memory manager is written; removed by it.
#include "Runtime/Core/Memory/MemoryManager.h"
#include <cstdlib>
#include <cstring>

// The array index is the label's number, so the order of the .def list decides which text a label
// gets.
static const char* const kNames[] = {
#define ORVIX_MEM_LABEL(name) #name,
#include "Runtime/Core/Memory/MemoryLabels.def"
#undef ORVIX_MEM_LABEL
};
const char* GetMemoryLabelName(int label) { return label >= 0 && label < kMemLabelCount ? kNames[label] : "Custom"; }
void* MallocInternal(size_t size, size_t alignment, int, int, const char*, int)
{
    // Rounds up to a multiple of 16: 8 gives 7|15 = 15, then 16; 32 gives 31|15 = 31, then 32.
    alignment = ((alignment - 1) | 15) + 1;
    void* p = nullptr;
    return posix_memalign(&p, alignment, size ? size : 1) == 0 ? p : nullptr;
}
void* MallocWithLabel(size_t size, MemoryLabel label, size_t alignment, const char* file, int line)
{ return MallocInternal(size, alignment, label.identifier, 0, file, line); }
// free takes blocks from posix_memalign and realloc alike, and ignores null.
void FreeWithLabel(void* ptr, int) { free(ptr); }
void* ReallocInternal(void* ptr, size_t size, size_t alignment, int label, int options, const char* file, int line)
{
    if (!ptr) return MallocInternal(size, alignment, label, options, file, line);
    return realloc(ptr, size);
}

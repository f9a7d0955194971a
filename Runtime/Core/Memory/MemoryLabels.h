#pragma once

// Every engine allocation names one of these labels; the memory manager maps
// each label to the allocator that serves it. Values of kMemLabelCount and
// above name custom allocators (slot = label - kMemLabelCount).
enum MemLabelIdentifier : int
{
#define ORVIX_MEM_LABEL(name) kMem##name,
#include "Runtime/Core/Memory/MemoryLabels.def"
#undef ORVIX_MEM_LABEL
    kMemLabelCount // 102
};

static_assert(kMemTempAlloc == 89 && kMemTempJobAlloc == 90 && kMemTempOverflow == 91, "label values are part of the format");
static_assert(kMemLabelCount == 102, "102 built-in labels");

// The label record passed by value to some entry points; allocation only reads `identifier`.
struct MemoryLabel
{
    MemLabelIdentifier identifier;
    int rootReference; // ignored by allocation
};

inline MemoryLabel MakeMemoryLabel(MemLabelIdentifier id) { return MemoryLabel{id, 0}; }

// The label's name from the fixed table ("Default", "NewDelete", ...), or "Custom" above 101.
const char* GetMemoryLabelName(int label);

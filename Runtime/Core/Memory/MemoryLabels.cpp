/*
 * Names labels from a table expanded from the enum's own list, so a label is its index.
 */
#include "Runtime/Core/Memory/MemoryLabels.h"

namespace
{
const char* const kMemoryLabelNames[] = {
#define ORVIX_MEM_LABEL(name) #name,
#include "Runtime/Core/Memory/MemoryLabels.def"
#undef ORVIX_MEM_LABEL
};
static_assert(sizeof(kMemoryLabelNames) / sizeof(kMemoryLabelNames[0]) == kMemLabelCount, "one name per label");
}

const char* GetMemoryLabelName(int label)
{
    // A negative label also gives "Custom".
    return label >= 0 && label < kMemLabelCount ? kMemoryLabelNames[label] : "Custom";
}

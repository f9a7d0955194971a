/*
 * Emits the single LowLevelAllocator instantiation that the header declares extern.
 */
#include "Runtime/Core/Allocator/DynamicHeapAllocatorImpl.h"

template class DynamicHeapAllocator<LowLevelAllocator>;

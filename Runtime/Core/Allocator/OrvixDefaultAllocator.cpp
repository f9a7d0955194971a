/*
 * Emits the LowLevelAllocator instantiation that the header's extern template declaration leaves
 * to the linker.
 */
#include "Runtime/Core/Allocator/OrvixDefaultAllocatorImpl.h"

template class OrvixDefaultAllocator<LowLevelAllocator>;

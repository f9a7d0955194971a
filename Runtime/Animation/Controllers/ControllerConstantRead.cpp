// The blob's readers, sequential and type-tree-guided.
#include "Runtime/Animation/Controllers/ControllerConstantRecords.h"

using namespace trovel;

// The template is defined in the records header, so these explicit instantiations provide the
// reader versions that other sources link against.
template void TransferControllerConstant<SequentialReader>(SequentialReader&, ControllerConstant*&, uint32_t&, memory::ChainedAllocator&, const char*&);
template void TransferControllerConstant<TypeTreeReader>(TypeTreeReader&, ControllerConstant*&, uint32_t&, memory::ChainedAllocator&, const char*&);

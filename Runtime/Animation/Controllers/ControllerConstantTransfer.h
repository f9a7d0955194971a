#pragma once
#include <cstdint>

namespace trovel
{
struct ControllerConstant;
namespace memory { class ChainedAllocator; }
}

// The controller blob's stored form: m_ControllerSize, then m_Controller
// field by field. Reading lays new records out in `allocator`; a controller
// without a blob first gets a default one (after reserving the stored size).
// The writer completes null links with default records before storing them.
// The reference walk has nothing to visit. A read that ran past its data or
// could not allocate sets `readFault` to the first array it could not read
// (null otherwise): the blob then holds zeros there and must be refused.
template<class TransferFunction>
void TransferControllerConstant(TransferFunction& transfer, trovel::ControllerConstant*& constant, uint32_t& size,
                                trovel::memory::ChainedAllocator& allocator, const char*& readFault);

// Former field names of the blob's records, entered once at start-up.
void RegisterControllerConstantRenames();

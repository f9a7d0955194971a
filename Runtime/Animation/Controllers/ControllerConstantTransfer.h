#pragma once
#include <cstdint>

namespace trovel
{
struct ControllerConstant;
namespace memory { class Allocator; class ChainedAllocator; }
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

// The blob's size in the engine's 32-bit layout, as stored with it.
uint32_t GetControllerConstantSize(trovel::ControllerConstant* constant);

// Gives every null link of the blob its default record (in `allocator`),
// as storing it would, and returns the size of the complete blob: the size
// to store with it.
uint32_t CompleteControllerConstant(trovel::ControllerConstant* constant, trovel::memory::ChainedAllocator& allocator);

// A copy of the blob in one block of `allocator`, usable in this process;
// null when the allocator refuses (`size` is set either way).
trovel::ControllerConstant* CloneControllerConstant(trovel::ControllerConstant* constant,
                                                    trovel::memory::Allocator& allocator, uint32_t& size);

// Former field names of the blob's records, entered once at start-up.
void RegisterControllerConstantRenames();

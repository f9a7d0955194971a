#pragma once
#include <cstdint>

namespace trovel
{
struct AvatarConstant;
namespace memory { class Allocator; class ChainedAllocator; }
}

// The avatar blob's stored form: m_AvatarSize, then m_Avatar field by field.
// Reading lays new records out in `allocator` (an avatar without a blob gets
// a default one first, after reserving the stored size); the writer
// completes null links with default records. A read that ran past its data
// sets `readFault` to the array it could not read.
template<class TransferFunction>
void TransferAvatarConstant(TransferFunction& transfer, trovel::AvatarConstant*& constant, uint32_t& size,
                            trovel::memory::ChainedAllocator& allocator, const char*& readFault);

// A copy of the blob in one block of `allocator`, usable in this process;
// null when the allocator refuses (`size` is set either way).
trovel::AvatarConstant* CloneAvatarConstant(trovel::AvatarConstant* constant, trovel::memory::Allocator& allocator,
                                            uint32_t& size);

// Former field names of the avatar blob, entered once at start-up.
void RegisterAvatarConstantRenames();

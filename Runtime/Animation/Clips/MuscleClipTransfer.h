#pragma once
#include <cstdint>

namespace trovel
{
struct ClipMuscleConstant;
namespace memory { class ChainedAllocator; }
}

// The muscle clip's stored form inside a clip: m_MuscleClipSize, then
// m_MuscleClip field by field, offset pointers stored as their targets and
// fixed-capacity vectors as a count and that many elements. Reading lays the
// blob out in `allocator` (a clip without a blob gets a default one first);
// writing stores a complete blob, giving the clip a default blob, Clip or
// value binding where it lacks one. The reference walk has nothing to visit.
template<class TransferFunction>
void TransferMuscleClip(TransferFunction& transfer, trovel::ClipMuscleConstant*& muscleClip, uint32_t& muscleClipSize,
                        trovel::memory::ChainedAllocator& allocator);

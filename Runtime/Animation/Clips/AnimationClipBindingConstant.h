#pragma once
#include <cstdint>
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/Serialization/Transfer/PPtr.h"

class MonoScript;
namespace trovel { struct ClipMuscleConstant; }

// What one value group of a muscle clip drives: a transform's position,
// rotation or scale, an Animator curve, a component's float property or an
// object reference. Sequentially 24 bytes, no alignment.
struct GenericBinding
{
    uint32_t path = 0;       // transform path ID; 0 in bindings rebuilt for the Animator
    uint32_t attribute = 0;  // Transform: 1 position, 2 rotation, 3 scale; Animator: curve name ID
    PPtr<Object> script;     // script asset of a script component, else null
    uint16_t classID = 0;    // class of the animated component
    uint8_t customType = 0;  // 8: a muscle curve of the Animator
    uint8_t isPPtrCurve = 0; // non-zero for an object-reference binding

    static const char* GetTypeString() { return "GenericBinding"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

enum
{
    kBindTransformPosition = 1,
    kBindTransformRotation = 2,
    kBindTransformScale = 3,
    kBindMuscleCurve = 8 // customType of an Animator muscle curve
};

struct AnimationClipBindingConstant
{
    dynamic_array<GenericBinding> genericBindings;
    dynamic_array<PPtr<Object> > pptrCurveMapping; // references used by object-reference bindings

    static const char* GetTypeString() { return "AnimationClipBindingConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Empties both arrays and releases their storage.
    void Clear();
};

// Appends one binding per value group of the muscle clip's value binding: a
// position, rotation or scale of a transform (three, four and three values
// each) or an Animator curve (one value). Nothing without a blob, a Clip or a
// binding. A group cut short by the end of the list still yields its binding.
void AppendBindingsFromMuscleClip(AnimationClipBindingConstant& constant, const trovel::ClipMuscleConstant* muscleClip);

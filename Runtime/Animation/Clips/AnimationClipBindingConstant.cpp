/*
 * Reads and writes the bindings that tell what a muscle clip's values drive, and can rebuild them
 * from the clip's own value list. Both Transfer templates pass their fields in a fixed order, so
 * serialized data depends on the order of the calls. The rebuild walks the value list once, turns
 * each run of values into one GenericBinding and appends it to the array passed in, without
 * clearing that array or touching pptrCurveMapping.
 */
#include "Runtime/Animation/Clips/AnimationClipBindingConstant.h"

#include "Runtime/Animation/Kernel/Clips/Clip.h"
#include "Runtime/Animation/Kernel/Clips/MuscleClip.h"
#include "Runtime/Animation/Kernel/Clips/ValueArray.h"
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"

template<class TransferFunction>
void GenericBinding::Transfer(TransferFunction& transfer)
{
    // The order and widths give the 24 sequential bytes: 4 + 4 + 12 for the script reference + 2 +
    // 1 + 1.
    transfer.Transfer(path, "path");
    transfer.Transfer(attribute, "attribute");
    transfer.Transfer(script, "script");
    transfer.Transfer(classID, "classID");
    transfer.Transfer(customType, "customType");
    transfer.Transfer(isPPtrCurve, "isPPtrCurve");
}
INSTANTIATE_OBJECT_TRANSFER(GenericBinding)

template<class TransferFunction>
void AnimationClipBindingConstant::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(genericBindings, "genericBindings");
    transfer.Transfer(pptrCurveMapping, "pptrCurveMapping");
}
INSTANTIATE_OBJECT_TRANSFER(AnimationClipBindingConstant)

void AnimationClipBindingConstant::Clear()
{
    genericBindings.clear_dealloc();
    pptrCurveMapping.clear_dealloc();
}

void AppendBindingsFromMuscleClip(AnimationClipBindingConstant& constant, const trovel::ClipMuscleConstant* muscleClip)
{
    if (muscleClip == nullptr || muscleClip->m_Clip.IsNull())
        return;
    const trovel::ValueArrayConstant* values = muscleClip->m_Clip->m_Binding.Get();
    if (values == nullptr || values->m_Count == 0 || values->m_ValueArray.IsNull())
        return;

    // Only the X component's type is compared, so a group is recognised by its first value and the
    // index must always land on a group start.
    const uint32_t positionID = trovel::GetWellKnownValueID(trovel::kPositionXValue);
    const uint32_t rotationID = trovel::GetWellKnownValueID(trovel::kQuaternionXValue);
    const uint32_t scaleID = trovel::GetWellKnownValueID(trovel::kScaleXValue);
    // Each branch advances the index itself. A position, a rotation and one Animator curve take 3
    // + 4 + 1 = 8 values: the loop stops at 0, 3 and 7 and appends three bindings.
    for (uint32_t i = 0; i < values->m_Count;)
    {
        const trovel::ValueConstant& value = values->m_ValueArray[i];
        GenericBinding binding;
        if (value.m_TypeID == positionID || value.m_TypeID == rotationID || value.m_TypeID == scaleID)
        {
            binding.path = value.m_ID;
            binding.classID = ClassID_Transform;
            if (value.m_TypeID == positionID)
            {
                binding.attribute = kBindTransformPosition;
                i += 3;
            }
            else if (value.m_TypeID == rotationID)
            {
                binding.attribute = kBindTransformRotation;
                i += 4;
            }
            else
            {
                binding.attribute = kBindTransformScale;
                i += 3;
            }
        }
        else
        {
            // For an Animator curve the value's ID goes into attribute, and path keeps its default
            // 0; for a transform the same ID is the path.
            binding.attribute = value.m_ID;
            binding.classID = ClassID_Animator;
            i += 1;
        }
        constant.genericBindings.push_back(binding);
    }
}

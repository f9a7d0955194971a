/*
 * Merges the curve bindings of a controller's clips into one table of dynamic values, so that
 * different clips drive the same slots. BuildAnimationSet picks the usable clips, gathers their
 * bindings into an ordered map of records and numbers the records within their kind. It then uses
 * those numbers for the binding arrays, the per-clip curve indices, the value constants, the layer
 * masks and the parameter links. The record map and the per-kind counts are shared between the
 * steps, so the order of calls matters. DestroyAnimationSetBindings takes the result apart again
 * and needs the allocator it was built with.
 */
#include "Runtime/Animation/Clips/AnimationSetBindings.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Kernel/Clips/Clip.h"
#include "Runtime/Animation/Kernel/Avatar/RootMotion.h"
#include "Runtime/Animation/Kernel/Clips/MuscleClip.h"
#include "Runtime/Animation/Kernel/Shared/TrovelAllocator.h"
#include "Runtime/Animation/Kernel/Clips/ValueArray.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Utilities/Strings/Word.h"

namespace
{
// Not a dynamic value: muscle curves and transform attributes other than
// position, rotation and scale are sampled by other means.
const uint32_t kSetNoValue = 10;
// Matches the int32_t elements of the tables MakeSetClips fills: entry 3 starts at byte 12. The
// element type and this stride have to change together.
const int32_t kSetIntegerTableStride = 4;

// A record leaves the new state the first time a clip binds its key. It may go from constant to
// animated when a later clip disagrees, but never back.
enum SetKeyState
{
    kSetKeyNew = 0,
    kSetKeyConstant = 2,
    kSetKeyAnimated = 3
};

// What the clips together say about one binding. The index counts within the record's kind, not
// over the whole value table, and means nothing before OrderSetKeys has run. The constants hold
// valueCount floats and matter only in the constant state.
struct SetKeyRecord
{
    uint32_t kind = kSetNoValue;
    uint32_t index = 0;
    uint32_t valueCount = 1;
    int state = kSetKeyNew;
    float constants[4] = {0, 0, 0, 0};
};

bool IsTransformBinding(const GenericBinding& b)
{
    return b.classID == ClassID_Transform;
}

// Transform bindings first, by attribute then path; then the rest by class,
// object-reference flag, custom type, path, script and attribute.
struct SetKeyLess
{
    // Two bindings share a slot exactly when neither sorts before the other, so this comparison
    // also decides what counts as the same property. A field left out here would merge bindings
    // that differ in it. Transform bindings with equal attribute and path still go on to the
    // remaining fields.
    bool operator()(const GenericBinding& a, const GenericBinding& b) const
    {
        const bool ta = IsTransformBinding(a), tb = IsTransformBinding(b);
        if (ta != tb)
            return ta;
        if (ta)
        {
            if (a.attribute != b.attribute)
                return a.attribute < b.attribute;
            if (a.path != b.path)
                return a.path < b.path;
        }
        if (a.classID != b.classID)
            return a.classID < b.classID;
        if (a.isPPtrCurve != b.isPPtrCurve)
            return a.isPPtrCurve < b.isPPtrCurve;
        if (a.customType != b.customType)
            return a.customType < b.customType;
        if (a.path != b.path)
            return a.path < b.path;
        // Scripts are compared by instance ID, so the order of bindings that differ only in script
        // follows the ID values.
        if (a.script.GetInstanceID() != b.script.GetInstanceID())
            return a.script.GetInstanceID() < b.script.GetInstanceID();
        return a.attribute < b.attribute;
    }
};

// Holds one record per distinct binding of all usable clips. Map iterators stay valid while other
// entries are added, which lets OrderSetKeys hand out a list of iterators instead of copies.
typedef std::map<GenericBinding, SetKeyRecord, SetKeyLess> SetKeyMap;

// Derives the value type and the number of curves from fields that SetKeyLess also compares, so
// each clip that binds a key gets the same answer for it. The count matters even for kSetNoValue:
// the callers add it to their running curve position, and a wrong count would shift every later
// binding of the clip.
void KindOfBinding(const GenericBinding& b, uint32_t& kind, uint32_t& count)
{
    if (IsTransformBinding(b))
    {
        switch (b.attribute)
        {
            case kBindTransformPosition: kind = trovel::kPositionType; count = 3; return;
            case kBindTransformRotation: kind = trovel::kQuaternionType; count = 4; return;
            case kBindTransformScale: kind = trovel::kScaleType; count = 3; return;
            // Any other transform attribute gets no slot but still takes up one curve.
            default: kind = kSetNoValue; count = 1; return;
        }
    }
    count = 1;
    // The muscle curve test comes first, so such a binding gets no slot whatever its
    // object-reference flag says.
    if (b.classID == ClassID_Animator && b.customType == kBindMuscleCurve)
        kind = kSetNoValue;
    else if (b.isPPtrCurve != 0)
        kind = trovel::kIntType;
    else
        kind = trovel::kFloatType;
}

// Turns a kernel value type into the index used for kindCounts and bindingIndices. The -1 for
// kSetNoValue must be tested before indexing with the result.
int SetValueKindOf(uint32_t kind)
{
    switch (kind)
    {
        case trovel::kPositionType: return kSetPositionValues;
        case trovel::kQuaternionType: return kSetRotationValues;
        case trovel::kScaleType: return kSetScaleValues;
        case trovel::kFloatType: return kSetFloatValues;
        case trovel::kIntType: return kSetIntegerValues;
        default: return -1;
    }
}

static_assert(kMaxAnimationSetClipCurves == trovel::kMaxClipCurveCount, "every clip that loads is one a set can bind");

// The clip's blob when the set may use it: over kMaxAnimationSetClipCurves
// curves an int16 index cannot name them all, so such a clip is refused.
const trovel::ClipMuscleConstant* UsableMuscleClip(AnimationClip* clip)
{
    if (clip == nullptr)
        return nullptr;
    const trovel::ClipMuscleConstant* muscle = clip->GetRuntimeMuscleClip();
    // A clip without a blob is dropped without a message, whereas the two refusals below are
    // logged with the clip's name.
    if (muscle == nullptr || muscle->m_Clip.IsNull())
        return nullptr;
    const uint64_t curves = static_cast<uint64_t>(trovel::GetClipCurveCount(muscle->m_Clip.Get()));
    if (curves > kMaxAnimationSetClipCurves)
    {
        ErrorString(Format("AnimationClip '%s' has %llu curves, more than the %d an Animator can play; it is left out",
                           clip->GetName(), static_cast<unsigned long long>(curves), static_cast<int>(kMaxAnimationSetClipCurves)).c_str());
        return nullptr;
    }
    // Loading checks stored clips; clips put together in memory are held to the same rules here.
    if (const char* fault = FindMuscleClipFault(muscle, clip->GetBindingConstant()))
    {
        ErrorString(Format("AnimationClip '%s': the muscle clip is invalid (%s); it is left out", clip->GetName(), fault).c_str());
        return nullptr;
    }
    return muscle;
}

// A count of zero gives null instead of an empty allocation. Callers bound their loops by the same
// count, so the null pointer is not dereferenced.
template<class T>
T* AllocateSetArray(trovel::memory::Allocator& allocator, size_t count)
{
    return count != 0 ? allocator.ConstructArray<T>(count) : nullptr;
}

bool MaskLetsThrough(const AnimationSetLayerMask& mask, uint32_t id)
{
    // Having no elements differs from having elements that are all at weight 0: the first lets
    // everything through, the second nothing.
    if (mask.elementCount == 0)
        return true;
    for (uint32_t e = 0; e < mask.elementCount; ++e)
    {
        // An ID of 0 passes as soon as any element has a positive weight, whatever its hash. With
        // hashes {5, 9} and weights {0, 1}, ID 9 and ID 0 pass while ID 5 does not.
        if (mask.weights[e] > 0.0f && (id == 0 || mask.pathHashes[e] == id))
            return true;
    }
    return false;
}

// Each value type has its own array in the mask, indexed by the value's m_Index and not by its
// position in the value table. A type without an array gives null, and the caller skips the value.
uint8_t* MaskEntries(trovel::ValueArrayMask& mask, uint32_t type)
{
    switch (type)
    {
        case trovel::kFloatType: return mask.m_FloatValues.Get();
        case trovel::kIntType: return mask.m_IntValues.Get();
        case trovel::kPositionType: return mask.m_PositionValues.Get();
        case trovel::kQuaternionType: return mask.m_QuaternionValues.Get();
        case trovel::kScaleType: return mask.m_ScaleValues.Get();
        default: return nullptr;
    }
}

// Per clip its usable muscle clip (null: none), its streamed keys and its
// object-reference table; whether any clip has root curves.
std::vector<const trovel::ClipMuscleConstant*> MakeSetClips(const AnimationSetBuildInput& input,
                                                            trovel::memory::Allocator& allocator,
                                                            AnimationSetBindings* result)
{
    std::vector<const trovel::ClipMuscleConstant*> muscles(input.clipCount, nullptr);
    for (uint32_t i = 0; i < input.clipCount; ++i)
    {
        AnimationSetClip& entry = result->clips[i];
        // Set before the clip is judged, so a refused clip keeps its place in the list and its
        // entry still names its position.
        entry.clipIndex = static_cast<int32_t>(i);
        muscles[i] = UsableMuscleClip(input.clips[i]);
        // The entry borrows the clip's own blob; DestroyAnimationSetBindings does not free it.
        entry.clip = muscles[i];
        if (muscles[i] == nullptr)
            continue;
        // The table comes from the set's allocator and is released through
        // DestroyStreamedKeyTable, unlike the plain array of instance IDs below.
        entry.streamedKeys = trovel::CreateStreamedKeyTable(muscles[i]->m_Clip.Get(), allocator);
        // Root curves alone move a generic unit too: the kernel derives its
        // motion from them when a clip has no motion curves.
        if (trovel::HasMotionCurves(muscles[i]) || trovel::HasRootCurves(muscles[i]))
            result->hasRootCurves = true;
        const dynamic_array<PPtr<Object> >& mapping = input.clips[i]->GetBindingConstant().pptrCurveMapping;
        if (!mapping.empty())
        {
            int32_t* table = AllocateSetArray<int32_t>(allocator, mapping.size());
            // Keeps the order of the mapping, because the curves sample a position in this table.
            for (size_t m = 0; m < mapping.size(); ++m)
                table[m] = mapping[m].GetInstanceID();
            entry.pptrTable = table;
            entry.pptrTableCount = static_cast<uint32_t>(mapping.size());
        }
    }
    return muscles;
}

// Collect the keys: a transform binding read from constant curves stays
// constant while every clip stores the same values.
void CollectSetKeys(const AnimationSetBuildInput& input, const std::vector<const trovel::ClipMuscleConstant*>& muscles,
                    SetKeyMap& keys)
{
    for (uint32_t i = 0; i < input.clipCount; ++i)
    {
        if (muscles[i] == nullptr)
            continue;
        const trovel::Clip& clip = *muscles[i]->m_Clip;
        // Curves are numbered streamed first, then dense, then constant. With 10 streamed and 5
        // dense curves, curve 18 is float 3 of the constant data.
        const uint32_t constantStart = clip.m_StreamedClip.curveCount + clip.m_DenseClip.m_CurveCount;
        const float* constants = clip.m_ConstantClip.data.Get();
        // Index of the binding's first curve in this clip. It grows by the binding's value count,
        // so the bindings must be visited in stored order and none may be skipped.
        uint32_t c = 0;
        for (const GenericBinding& binding : input.clips[i]->GetBindingConstant().genericBindings)
        {
            SetKeyRecord& record = keys[binding];
            KindOfBinding(binding, record.kind, record.valueCount);
            // Only a transform binding whose floats all lie within the constant data qualifies.
            // Given a start of 15 and a position at curve 18, the test is 18 - 15 + 3 = 6 <=
            // dataSize. Everything else, float and object-reference bindings included, becomes
            // animated even when its curves are constant.
            const bool constantCurves = IsTransformBinding(binding) && c >= constantStart && constants != nullptr &&
                                        c - constantStart + record.valueCount <= clip.m_ConstantClip.dataSize;
            if (!constantCurves)
                record.state = kSetKeyAnimated;
            else if (record.state == kSetKeyNew)
            {
                // The first clip that binds the key supplies the values later clips are compared
                // with. The comparison below is by bytes, so 0.0 and -0.0 count as different and
                // make the key animated. A clip that does not bind the key has no say.
                std::memcpy(record.constants, constants + (c - constantStart), record.valueCount * sizeof(float));
                record.state = kSetKeyConstant;
            }
            else if (record.state == kSetKeyConstant &&
                     std::memcmp(record.constants, constants + (c - constantStart), record.valueCount * sizeof(float)) != 0)
                record.state = kSetKeyAnimated;
            c += record.valueCount;
        }
    }
}

// Animated keys first, then constant ones, each in key order; each key's
// index among its kind's, the kinds' counts and the constant transforms'
// default values.
std::vector<SetKeyMap::iterator> OrderSetKeys(SetKeyMap& keys, AnimationSetBindings* result,
                                              uint32_t kindCounts[kSetValueKindCount], uint32_t& defaultValueCount)
{
    std::vector<SetKeyMap::iterator> ordered;
    for (int pass = 0; pass < 2; ++pass)
    {
        for (SetKeyMap::iterator it = keys.begin(); it != keys.end(); ++it)
        {
            // The first pass takes the animated keys and the second the rest. Two walks over the
            // sorted map keep key order within both groups.
            if ((pass == 0) == (it->second.state == kSetKeyAnimated))
                ordered.push_back(it);
        }
    }
    for (SetKeyMap::iterator it : ordered)
    {
        const int kind = SetValueKindOf(it->second.kind);
        // Muscle curves and other transform attributes stay in the ordered list but get no index,
        // and the steps that follow skip them by the same test.
        if (kind < 0)
            continue;
        // Numbering goes on across both groups. With animated positions A and B, an animated
        // rotation R and a constant position C, the positions get 0, 1 and 2 and the rotation gets
        // 0. The animated transform count is then 3, and C adds 3 default floats.
        it->second.index = kindCounts[kind]++;
        if (it->second.state == kSetKeyConstant && IsTransformBinding(it->first))
            defaultValueCount += it->second.valueCount;
        else if (it->second.state == kSetKeyAnimated && IsTransformBinding(it->first))
            result->animatedTransformCount += 1;
    }
    return ordered;
}

// The bindings of each kind in their order, and the constant transforms' values.
void FillSetBindings(const std::vector<SetKeyMap::iterator>& ordered, const uint32_t kindCounts[kSetValueKindCount],
                     uint32_t defaultValueCount, trovel::memory::Allocator& allocator, AnimationSetBindings* result)
{
    result->floatBindingCount = kindCounts[kSetFloatValues];
    result->floatBindings = AllocateSetArray<GenericBinding>(allocator, result->floatBindingCount);
    result->pptrBindingCount = kindCounts[kSetIntegerValues];
    result->pptrBindings = AllocateSetArray<GenericBinding>(allocator, result->pptrBindingCount);
    // Counts the three transform kinds together, since they share one array here while their
    // indices stay separate per kind.
    result->transformBindingCount = kindCounts[kSetPositionValues] + kindCounts[kSetRotationValues] + kindCounts[kSetScaleValues];
    result->transformBindings = AllocateSetArray<AnimationSetTransformBinding>(allocator, result->transformBindingCount);
    result->defaultValueCount = defaultValueCount;
    result->defaultValues = AllocateSetArray<float>(allocator, defaultValueCount);
    uint32_t transformAt = 0, defaultAt = 0;
    for (SetKeyMap::iterator it : ordered)
    {
        const SetKeyRecord& record = it->second;
        const int kind = SetValueKindOf(record.kind);
        // Float and object-reference bindings are placed by their index, whereas transforms are
        // appended in list order. That puts the animated ones in front and mixes the transform
        // kinds, so a transform's place in this array is generally not its record index.
        if (kind == kSetFloatValues)
            result->floatBindings[record.index] = it->first;
        else if (kind == kSetIntegerValues)
            result->pptrBindings[record.index] = it->first;
        else if (kind >= 0)
        {
            result->transformBindings[transformAt++] = {it->first.path, it->first.attribute};
            if (record.state == kSetKeyConstant)
            {
                // Values are packed without gaps, 3 or 4 floats per constant transform. A reader
                // has to walk the constant bindings in order and add up their sizes to find one.
                std::memcpy(result->defaultValues + defaultAt, record.constants, record.valueCount * sizeof(float));
                defaultAt += record.valueCount;
            }
        }
    }
}

// Per clip: the curve behind each dynamic value.
void MapSetClipCurves(const AnimationSetBuildInput& input, const std::vector<const trovel::ClipMuscleConstant*>& muscles,
                      SetKeyMap& keys, const uint32_t kindCounts[kSetValueKindCount], trovel::memory::Allocator& allocator,
                      AnimationSetBindings* result)
{
    for (uint32_t i = 0; i < input.clipCount; ++i)
    {
        if (muscles[i] == nullptr)
            continue;
        AnimationSetClip& entry = result->clips[i];
        for (int kind = 0; kind < kSetValueKindCount; ++kind)
        {
            // The arrays are sized by the set's counts, not the clip's, so every usable clip can
            // be indexed with the same slot numbers. Slots this clip does not bind keep -1.
            entry.bindingIndices[kind] = AllocateSetArray<int16_t>(allocator, kindCounts[kind]);
            std::fill(entry.bindingIndices[kind], entry.bindingIndices[kind] + kindCounts[kind], static_cast<int16_t>(-1));
        }
        uint32_t c = 0, lastAnimated = 0;
        for (const GenericBinding& binding : input.clips[i]->GetBindingConstant().genericBindings)
        {
            // CollectSetKeys has already entered every binding of these clips, so the lookup finds
            // an existing record and adds none. A new record here would have no index and could
            // overwrite slot 0.
            const SetKeyRecord& record = keys[binding];
            const int kind = SetValueKindOf(record.kind);
            // Stores the first curve of the binding; the other components follow it directly. The
            // cast holds because UsableMuscleClip refuses clips above the int16 limit. If a clip
            // binds the same key twice, the later curve wins.
            if (kind >= 0)
                entry.bindingIndices[kind][record.index] = static_cast<int16_t>(c);
            c += record.valueCount;
            // The state belongs to the whole set: curves constant in this clip still count when
            // another clip made the key animated. Muscle curves count too, since their records are
            // animated although they have no slot.
            if (record.state == kSetKeyAnimated)
                lastAnimated = c;
        }
        // The muscle clip's own index array can name curves past the last animated binding.
        // Starting from -1 makes an array without any curve contribute 0.
        int32_t highestIndex = -1;
        for (int32_t index : muscles[i]->m_IndexArray)
            highestIndex = std::max(highestIndex, index);
        // A count, hence one past the highest index. If animated bindings end at 12 and the index
        // array reaches curve 20, the result is 21. Constant transform curves at the end are left
        // out unless the index array names them.
        entry.usedCurveCount = std::max<uint32_t>(lastAnimated, static_cast<uint32_t>(highestIndex + 1));
    }
}

// The dynamic values: floats, object references, then transforms.
trovel::ValueConstant* MakeSetDynamicValues(uint32_t valueCount, trovel::memory::Allocator& allocator,
                                            AnimationSetBindings* result)
{
    // The float type given here is only a start: the three loops below set ID, type and index of
    // every value. Their counts add up to valueCount, so no entry is left over.
    result->dynamicValues = trovel::CreateValueArrayConstant(trovel::kFloatType, valueCount, allocator);
    trovel::ValueConstant* values = result->dynamicValues != nullptr ? result->dynamicValues->m_ValueArray.Get() : nullptr;
    if (values != nullptr)
    {
        uint32_t v = 0;
        for (uint32_t k = 0; k < result->floatBindingCount; ++k, ++v)
        {
            values[v].m_ID = result->floatBindings[k].attribute;
            values[v].m_Type = trovel::kFloatType;
            // Equals the record's index, because FillSetBindings stored the binding at that
            // position. bindingIndices and the value table therefore agree on the slot.
            values[v].m_Index = k;
        }
        for (uint32_t k = 0; k < result->pptrBindingCount; ++k, ++v)
        {
            values[v].m_ID = result->pptrBindings[k].attribute;
            values[v].m_Type = trovel::kIntType;
            values[v].m_Index = k;
        }
        // Counts each transform kind again in the order of transformBindings and so arrives at the
        // numbers OrderSetKeys gave out. For the bindings A, B, R, C, with R a rotation and the
        // others positions, the indices are 0, 1, 0, 2. Changing the order in one place only would
        // send curves to the wrong transforms.
        uint32_t perKind[3] = {0, 0, 0};
        for (uint32_t k = 0; k < result->transformBindingCount; ++k, ++v)
        {
            const uint32_t attribute = result->transformBindings[k].attribute;
            const int slot = attribute == kBindTransformPosition ? 0 : (attribute == kBindTransformRotation ? 1 : 2);
            values[v].m_ID = result->transformBindings[k].path;
            values[v].m_Type = slot == 0 ? trovel::kPositionType : (slot == 1 ? trovel::kQuaternionType : trovel::kScaleType);
            values[v].m_Index = perKind[slot]++;
        }
    }
    return values;
}

// Per layer the mask of the values it lets through.
void MakeSetLayerMasks(const AnimationSetBuildInput& input, const trovel::ValueConstant* values, uint32_t valueCount,
                       trovel::memory::Allocator& allocator, AnimationSetBindings* result)
{
    result->layerCount = input.layerCount;
    result->layerMasks = AllocateSetArray<trovel::ValueArrayMask*>(allocator, input.layerCount);
    for (uint32_t layer = 0; layer < input.layerCount && result->dynamicValues != nullptr; ++layer)
    {
        trovel::ValueArrayMask* mask = trovel::CreateValueArrayMask(result->dynamicValues, allocator);
        result->layerMasks[layer] = mask;
        if (mask == nullptr || values == nullptr)
            continue;
        for (uint32_t v = 0; v < valueCount; ++v)
        {
            uint8_t* entries = MaskEntries(*mask, values[v].m_Type);
            if (entries == nullptr)
                continue;
            // Float values pass every layer mask; the skeleton mask is asked only about the other
            // types. For a transform the ID is its path hash, which is what the mask's elements
            // hold.
            const bool through = values[v].m_Type == trovel::kFloatType || MaskLetsThrough(input.layers[layer], values[v].m_ID);
            entries[values[v].m_Index] = through ? 1 : 0;
        }
    }
}

// Per controller parameter the float value an Animator curve drives; -1 for none.
void MapSetParameters(const AnimationSetBuildInput& input, trovel::memory::Allocator& allocator,
                      AnimationSetBindings* result)
{
    result->parameterCount = input.parameters != nullptr ? input.parameters->m_Count : 0;
    result->parameterToValue = AllocateSetArray<int32_t>(allocator, result->parameterCount);
    // Parameters that no curve drives keep this -1, so 0 remains a valid float value index.
    std::fill(result->parameterToValue, result->parameterToValue + result->parameterCount, -1);
    for (uint32_t k = 0; k < result->floatBindingCount; ++k)
    {
        if (result->floatBindings[k].classID != ClassID_Animator || input.parameters == nullptr)
            continue;
        // A float binding of the Animator is matched to a parameter by its attribute, which is
        // looked up as the parameter's ID. If several bindings match the same parameter, the one
        // with the highest index stays.
        const int32_t parameter = trovel::FindValueIndex(input.parameters, result->floatBindings[k].attribute);
        if (parameter >= 0 && static_cast<uint32_t>(parameter) < result->parameterCount)
            result->parameterToValue[parameter] = static_cast<int32_t>(k);
    }
}

// Takes the first value with the well-known ID and stores its index within its kind, not its
// position in the table. Without a match, gravityWeightIndex keeps the -1 set by
// BuildAnimationSet.
void FindSetGravityWeight(const trovel::ValueConstant* values, uint32_t valueCount, AnimationSetBindings* result)
{
    const uint32_t gravityID = trovel::GetWellKnownValueID(trovel::kGravityWeightValue);
    for (uint32_t v = 0; values != nullptr && v < valueCount; ++v)
    {
        if (values[v].m_ID == gravityID)
        {
            result->gravityWeightIndex = static_cast<int32_t>(values[v].m_Index);
            break;
        }
    }
}
}

AnimationSetBindings* BuildAnimationSet(const AnimationSetBuildInput& input, trovel::memory::Allocator& allocator)
{
    AnimationSetBindings* result = allocator.Construct<AnimationSetBindings>();
    if (result == nullptr)
        return nullptr;
    // Zeroing gives every count and pointer a defined start, and the steps rely on it:
    // animatedTransformCount is only incremented and hasRootCurves only ever set to true. The
    // fields whose neutral value is not zero must be written after this line.
    std::memset(result, 0, sizeof(*result));
    result->integerTableStride = kSetIntegerTableStride;
    result->gravityWeightIndex = -1;
    result->clipCount = input.clipCount;
    result->clips = AllocateSetArray<AnimationSetClip>(allocator, input.clipCount);

    std::vector<const trovel::ClipMuscleConstant*> muscles = MakeSetClips(input, allocator, result);
    SetKeyMap keys;
    // All clips have to be collected before any key is numbered, since the last clip can still
    // turn a constant key into an animated one and so move it in the order.
    CollectSetKeys(input, muscles, keys);
    uint32_t kindCounts[kSetValueKindCount] = {0, 0, 0, 0, 0};
    uint32_t defaultValueCount = 0;
    // The list holds iterators into the local map, so the map must outlive it and no key may be
    // erased in between.
    const std::vector<SetKeyMap::iterator> ordered = OrderSetKeys(keys, result, kindCounts, defaultValueCount);
    FillSetBindings(ordered, kindCounts, defaultValueCount, allocator, result);
    MapSetClipCurves(input, muscles, keys, kindCounts, allocator, result);
    const uint32_t valueCount = result->floatBindingCount + result->pptrBindingCount + result->transformBindingCount;
    trovel::ValueConstant* values = MakeSetDynamicValues(valueCount, allocator, result);
    MakeSetLayerMasks(input, values, valueCount, allocator, result);
    MapSetParameters(input, allocator, result);
    FindSetGravityWeight(values, valueCount, result);
    return result;
}

// Frees from the inside out: what the layer and clip arrays point to goes before the arrays
// themselves, and the bindings object last, because the loops read their counts and pointers from
// it.
void DestroyAnimationSetBindings(AnimationSetBindings* bindings, trovel::memory::Allocator& allocator)
{
    if (bindings == nullptr)
        return;
    for (uint32_t layer = 0; layer < bindings->layerCount && bindings->layerMasks != nullptr; ++layer)
        trovel::DestroyValueArrayMask(bindings->layerMasks[layer], allocator);
    allocator.Deallocate(bindings->layerMasks);
    for (uint32_t i = 0; i < bindings->clipCount && bindings->clips != nullptr; ++i)
    {
        for (int16_t* indices : bindings->clips[i].bindingIndices)
            allocator.Deallocate(indices);
        // The table is const for its readers, but MakeSetClips allocated it for this set, so the
        // cast only gives the allocator its own memory back. The same holds for the streamed keys
        // below.
        allocator.Deallocate(const_cast<int32_t*>(bindings->clips[i].pptrTable));
        trovel::DestroyStreamedKeyTable(const_cast<trovel::StreamedKeyTable*>(bindings->clips[i].streamedKeys), allocator);
    }
    allocator.Deallocate(bindings->clips);
    allocator.Deallocate(bindings->parameterToValue);
    trovel::DestroyValueArrayConstant(bindings->dynamicValues, allocator);
    allocator.Deallocate(bindings->floatBindings);
    allocator.Deallocate(bindings->pptrBindings);
    allocator.Deallocate(bindings->transformBindings);
    allocator.Deallocate(bindings->defaultValues);
    allocator.Deallocate(bindings);
}

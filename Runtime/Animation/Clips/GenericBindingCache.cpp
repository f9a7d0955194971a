/*
 * Connects the curve bindings of an animation set to live scene objects and writes evaluated
 * values into them. The two CreateGenericBindings variants build a map from path hash to
 * transform; CreateBindings then turns each binding into a record holding a target, a kind and a
 * value index, and reads the scene's current values as defaults. Each frame's writers walk those
 * records: WriteGenericTransforms leaves out the root, which WriteRootTransform handles, and float
 * and object-reference values have their own passes. Records hold raw pointers, so an event
 * listener clears them when a target is destroyed, and DestroyGenericBindings must remove those
 * listeners before the memory goes.
 */
#include "Runtime/Animation/Clips/GenericBindingCache.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <map>
#include <vector>
#include "Runtime/Animation/Clips/AnimationBinding.h"
#include "Runtime/Animation/Clips/AnimationClipBindingConstant.h"
#include "Runtime/Animation/Clips/AnimationSetBindings.h"
#include "Runtime/Animation/Kernel/Shared/TrovelAllocator.h"
#include "Runtime/Animation/Kernel/Clips/ValueArray.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/Interfaces/IAnimationBinding.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Memory/Prefetch.h"
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Objects/EventManager.h"
#include "Runtime/Core/Utilities/Hashing/CRC32.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Meshes/Skinning/SkinnedMeshRenderer.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Transform/Transform.h"

namespace
{
// Magnitude a float must exceed to count as on for bool targets: 0.0005 reads as off, while 1 and
// -1 both read as on.
const float kGenericBoolThreshold = 0.001f;
// Custom type 0 means no custom binding, so the usable types are 1 to 24 and slot 0 stays null.
const int kCustomBindingSlots = 25;

// Indexed by custom type. The table holds plain pointers and deletes none of them; bound records
// copy the pointer, so a registered binding has to outlive every record made from it.
IAnimationBinding* s_CustomBindings[kCustomBindingSlots] = {};

// The first component of the binding's class on the game object (for scripts,
// the first running the binding's script); the game object itself for class 1.
Object* FindBindingTarget(Orvix::GameObject& gameObject, const GenericBinding& binding)
{
    if (binding.classID == ClassID_GameObject)
        return &gameObject;
    // A game object can carry several script components, so the class alone would be ambiguous and
    // the script's instance ID picks the right one.
    if (binding.classID == ClassID_MonoBehaviour)
        return FindScriptComponent(gameObject, binding.script.GetInstanceID());
    return gameObject.QueryComponentByType(binding.classID);
}

uint32_t IsActiveAttributeID()
{
    // The hash is computed on the first call and kept. The length passed is that of the name
    // without its terminator, 10 characters.
    static const uint32_t id = ComputeCRC32("m_IsActive", 10);
    return id;
}

// Rebuilds the curve form that the custom binding interface expects from the compact record. The
// word that BindValue stored at bind time travels in valueIndex and returns here as valueWord, so
// the binding sees its own number again on every read and write.
BoundCurve CustomBoundCurve(const BoundGenericValue& bound)
{
    BoundCurve curve;
    curve.targetObject = bound.targetObject;
    curve.targetInstanceID = bound.targetObject != nullptr ? bound.targetObject->GetInstanceID() : 0;
    curve.valueWord = bound.valueIndex;
    return curve;
}

// Through the custom binding registered for the binding's custom type, on the
// component of its class; unbound when there is none or it refuses the attribute.
void BindCustomValue(const GenericBinding& binding, Orvix::GameObject& gameObject, BoundGenericValue& bound)
{
    IAnimationBinding* custom = GetAnimationBinding(binding.customType);
    Object* target = FindBindingTarget(gameObject, binding);
    if (custom == nullptr || target == nullptr)
        return;
    // The custom binding fills a local curve, and the record is written only after it accepts. On
    // each early return the caller's record therefore stays unbound.
    BoundCurve curve;
    curve.targetObject = target;
    curve.customType = binding.customType;
    if (custom->BindValue(*target, binding.attribute, curve) == -1)
        return;
    bound.kind = kBoundCustom;
    bound.customBinding = custom;
    bound.targetObject = target;
    bound.valueIndex = curve.valueWord;
}

// Resolves a float or object-reference binding on the transform's game object.
void BindGenericValue(const GenericBinding& binding, Transform& transform, bool isRoot, BoundGenericValue& bound)
{
    // Starting from an empty record means every early return below leaves the value unbound, which
    // the writers recognise by a null targetObject.
    bound = BoundGenericValue();
    if (transform.GetGameObjectPtr() == nullptr)
        return;
    Orvix::GameObject& gameObject = transform.GetGameObject();
    // Tested before the general custom branch, so this type is resolved here and never looked up
    // among the registered bindings.
    if (binding.customType == kBindBlendShape)
    {
        SkinnedMeshRenderer* renderer =
            ObjectCast<SkinnedMeshRenderer>(gameObject.QueryComponentByType(ClassID_SkinnedMeshRenderer));
        // A blend shape weight is a number, so an object-reference curve gets no mesh and falls
        // out through the channel test, the same way as a missing renderer or mesh.
        Mesh* mesh = renderer != nullptr && binding.isPPtrCurve == 0 ? renderer->GetMesh() : nullptr;
        // The attribute is a hash of the channel's name. What gets stored is the channel index in
        // the mesh held now, and it is not looked up again when weights are written.
        const int channel = mesh != nullptr ? mesh->GetBlendShapeData().GetChannelIndexByHash(binding.attribute) : -1;
        if (channel < 0)
            return;
        bound.kind = kBoundBlendShapeWeight;
        bound.valueIndex = static_cast<uint32_t>(channel);
        bound.targetObject = renderer;
        return;
    }
    if (binding.customType != 0)
    {
        BindCustomValue(binding, gameObject, bound);
        return;
    }
    if (binding.classID == ClassID_Animator)
        return; // controller parameters take these values
    if (binding.classID == ClassID_GameObject)
    {
        // The active flag binds only on objects below the root; a curve naming the root's own flag
        // stays unbound.
        if (binding.attribute == IsActiveAttributeID() && !isRoot && binding.isPPtrCurve == 0)
        {
            bound.kind = kBoundGameObjectActive;
            bound.targetObject = &gameObject;
        }
        return;
    }
    // Only plain fields remain from here on, and they hold numbers, so object-reference curves
    // stop at this point.
    Object* target = FindBindingTarget(gameObject, binding);
    if (target == nullptr || binding.isPPtrCurve != 0)
        return;
    if (binding.classID == ClassID_MonoBehaviour)
    {
        int32_t kind = kCurveUnbound;
        bound.targetPointer = FindScriptField(*target, binding.attribute, kind);
        if (bound.targetPointer == nullptr)
            return;
        bound.kind = kind == kCurveFloat ? kBoundFloat : kBoundBool;
        bound.targetObject = target;
        return;
    }
    // Only float and bool properties are accepted, because the writers store through a raw pointer
    // as either a float or a single byte. Another kind would be written with the wrong size.
    const AnimatableProperty* property = FindAnimatableProperty(*target, binding.attribute);
    if (property == nullptr || (property->kind != kCurveFloat && property->kind != kCurveBool))
        return;
    bound.kind = property->kind == kCurveFloat ? kBoundFloat : kBoundBool;
    // This address lies inside the component itself and is valid only while the component lives,
    // which is why the destroy event has to clear the record.
    bound.targetPointer = reinterpret_cast<uint8_t*>(target) + property->offset;
    bound.targetObject = target;
}

// Reads the value a target holds now, in the float form that curves use, with bools and active
// flags as 1 or 0. CreateBindings stores the result as the default for that value; an unbound
// record gives 0.
float ReadGenericFloat(const BoundGenericValue& bound)
{
    switch (bound.kind)
    {
        case kBoundFloat: return *static_cast<const float*>(bound.targetPointer);
        case kBoundBool: return *static_cast<const uint8_t*>(bound.targetPointer) != 0 ? 1.0f : 0.0f;
        case kBoundGameObjectActive:
        {
            Orvix::GameObject* gameObject = ObjectCast<Orvix::GameObject>(bound.targetObject);
            return gameObject != nullptr && gameObject->IsActive() ? 1.0f : 0.0f;
        }
        case kBoundBlendShapeWeight:
            return static_cast<const SkinnedMeshRenderer*>(bound.targetObject)->GetBlendShapeWeight(static_cast<int>(bound.valueIndex));
        case kBoundCustom: return bound.customBinding->GetFloatValue(CustomBoundCurve(bound));
        default: return 0.0f;
    }
}

// Walks the hierarchy depth first and maps the hash of each path below the root to its transform.
// The root has the empty path, and its children carry no leading slash: "Hips", then "Hips/Spine".
void CollectTransforms(Transform& root, Transform& transform, const std::string& path, std::map<uint32_t, Transform*>& out)
{
    // Insert keeps an existing entry, so when siblings share a name the first one visited owns the
    // path and the later ones can't be reached by curves.
    out.insert(std::make_pair(ComputeCRC32(path.data(), path.size()), &transform));
    for (size_t c = 0; c < transform.GetChildrenCount(); ++c)
    {
        Transform& child = transform.GetChild(c);
        const char* name = child.GetGameObjectPtr() != nullptr ? child.GetGameObject().GetName() : "";
        CollectTransforms(root, child, path.empty() ? std::string(name) : path + "/" + name, out);
    }
}

trovel::float4 ToFloat4(const Vector3f& v, float w)
{
    return trovel::float4(v.x, v.y, v.z, w);
}

// Compares bits, not numbers: 0.0 and -0.0 differ, and so do a rotation and its negated twin. A
// mismatch of that kind only costs a write, since the constant is then kept.
bool SameFloats(const float* a, const float* b, int count)
{
    return std::memcmp(a, b, count * sizeof(float)) == 0;
}

// The write-back's own form: the value lands in the transform, whose change
// waits for its notification. Small, so the write-back loop takes it inline.
// The transform values' arrays, resolved once for a run of writes.
struct TransformValueArrays
{
    // Holds bare pointers into the value array, which must stay alive and in place for as long as
    // this view is used.
    explicit TransformValueArrays(const trovel::ValueArray& values)
        : positions(values.m_PositionValues.Get()), rotations(values.m_QuaternionValues.Get()),
          scales(values.m_ScaleValues.Get())
    {
    }
    const trovel::float4& Position(uint32_t i) const { return positions[i]; }
    const trovel::float4& Rotation(uint32_t i) const { return rotations[i]; }
    const trovel::float4& Scale(uint32_t i) const { return scales[i]; }
    const trovel::float4* positions;
    const trovel::float4* rotations;
    const trovel::float4* scales;
};

// The same values read from a clip's samples: each value's curves, the
// default for a value no curve drives (as the layer pass fills them).
struct SampledValueArrays
{
    // Only pointers are taken from the samples, so they must outlive this view. The defaults are
    // dereferenced here and can't be null.
    explicit SampledValueArrays(const SampledTransformValues& sampled)
        : s(sampled.samples), positionCurves(sampled.positionCurves), rotationCurves(sampled.rotationCurves),
          scaleCurves(sampled.scaleCurves), arrays(*sampled.defaults)
    {
    }
    trovel::float4 Position(uint32_t i) const
    {
        // The entry is the index of the value's first float in the samples, and a negative one
        // means no curve. With 6 stored for a position, the result is s[6], s[7], s[8]; with -1 it
        // is the default at i.
        const int16_t c = positionCurves[i];
        return c < 0 ? arrays.positions[i] : trovel::float4(s[c], s[c + 1], s[c + 2], 0.0f);
    }
    trovel::float4 Rotation(uint32_t i) const
    {
        const int16_t c = rotationCurves[i];
        return c < 0 ? arrays.rotations[i] : trovel::float4(s[c], s[c + 1], s[c + 2], s[c + 3]);
    }
    trovel::float4 Scale(uint32_t i) const
    {
        const int16_t c = scaleCurves[i];
        return c < 0 ? arrays.scales[i] : trovel::float4(s[c], s[c + 1], s[c + 2], 1.0f);
    }
    const float* s;
    const int16_t* positionCurves;
    const int16_t* rotationCurves;
    const int16_t* scaleCurves;
    TransformValueArrays arrays; // the defaults
};

// Values is either view above; both offer Position, Rotation and Scale by index, so one body
// serves full value arrays and raw samples without a virtual call in the loop. The index counts
// within its own kind.
template<class Values>
inline void WriteTransformValueDeferred(Transform& transform, int32_t kind, const Values& values, uint32_t index)
{
    switch (kind)
    {
        case kBoundPosition:
        {
            const trovel::float4 v = values.Position(index);
            transform.SetLocalPositionDeferred(Vector3f(v.x, v.y, v.z));
            break;
        }
        case kBoundRotation:
        {
            const trovel::float4 v = values.Rotation(index);
            transform.SetLocalRotationDeferred(Quaternionf(v.x, v.y, v.z, v.w));
            break;
        }
        case kBoundScale:
        {
            const trovel::float4 v = values.Scale(index);
            transform.SetLocalScaleDeferred(Vector3f(v.x, v.y, v.z));
            break;
        }
        default: break;
    }
}

// Writes one record either through the transform's full setters, as rectangle transforms need, or
// through the deferred form, after which the caller must settle or send the pending change.
void WriteTransformValue(const BoundGenericValue& bound, const trovel::ValueArray& values, uint32_t index, bool useSetters)
{
    Transform* transform = static_cast<Transform*>(bound.targetObject);
    if (!useSetters)
    {
        WriteTransformValueDeferred(*transform, bound.kind, TransformValueArrays(values), index);
        return;
    }
    const trovel::float4* v = nullptr;
    switch (bound.kind)
    {
        case kBoundPosition:
            v = &values.m_PositionValues[index];
            transform->SetLocalPosition(Vector3f(v->x, v->y, v->z));
            break;
        case kBoundRotation:
            v = &values.m_QuaternionValues[index];
            transform->SetLocalRotation(Quaternionf(v->x, v->y, v->z, v->w));
            break;
        case kBoundScale:
            v = &values.m_ScaleValues[index];
            transform->SetLocalScale(Vector3f(v->x, v->y, v->z));
            break;
        default: break;
    }
}

// Forgets the object in every list that points to it. Records are emptied in place and not
// removed, because the position of a record is also the index of its value.
void ClearBindingsToObject(AnimatorGenericBindings& bindings, const Object* object)
{
    for (BoundGenericValue* array : {bindings.transformBindings, bindings.floatBindings, bindings.pptrBindings})
    {
        // CreateBindings gives an empty list a null pointer and a count of 0, so if two null lists
        // compare equal here the count chosen is still 0.
        const uint32_t count = array == bindings.transformBindings ? bindings.transformBindingCount
                               : array == bindings.floatBindings ? bindings.floatBindingCount : bindings.pptrBindingCount;
        for (uint32_t k = 0; k < count; ++k)
        {
            if (array[k].targetObject == object)
                array[k] = BoundGenericValue();
        }
    }
    // The compact targets are a second copy of the transform pointers, and WriteTransformTargets
    // reads nothing else. Clearing the records alone would leave it writing through a dangling
    // pointer.
    for (uint32_t k = 0; k < bindings.transformBindingCount; ++k)
        if (bindings.transformTargets[k].transform == object)
            bindings.transformTargets[k] = TransformWriteTarget();
}

// The bindings' own address is the user data, so they must not move while listeners are
// registered.
void OnBoundObjectEvent(void* userData, Object* object, int eventKind)
{
    if (eventKind == kEventObjectDestroyed)
        ClearBindingsToObject(*static_cast<AnimatorGenericBindings*>(userData), object);
}

// Calls f(object) once per distinct bound object.
template<class F>
void ForEachBoundObject(const AnimatorGenericBindings& bindings, F f)
{
    // Objects are visited in the order they first appear. The list is searched linearly, so the
    // cost grows with bindings times distinct objects; it runs when bindings are created and
    // destroyed, not on each write.
    std::vector<Object*> seen;
    const BoundGenericValue* arrays[3] = {bindings.transformBindings, bindings.floatBindings, bindings.pptrBindings};
    const uint32_t counts[3] = {bindings.transformBindingCount, bindings.floatBindingCount, bindings.pptrBindingCount};
    for (int a = 0; a < 3; ++a)
    {
        for (uint32_t k = 0; k < counts[a]; ++k)
        {
            Object* object = arrays[a][k].targetObject;
            if (object != nullptr && std::find(seen.begin(), seen.end(), object) == seen.end())
            {
                seen.push_back(object);
                f(object);
            }
        }
    }
}
}

// Must build exactly the string that CollectTransforms builds, or the hashes stop matching. The
// climb gathers transforms from the leaf up and the second loop joins them from the top down,
// leaving out the root: Spine under Hips under the root gives "Hips/Spine".
uint32_t ComputeTransformPathID(const Transform& root, const Transform& transform)
{
    std::vector<const Transform*> chain;
    // If root is not an ancestor the climb ends at the top of the hierarchy, and the path then
    // starts from there.
    for (const Transform* t = &transform; t != nullptr && t != &root; t = t->GetParent())
        chain.push_back(t);
    std::string path;
    for (size_t i = chain.size(); i-- > 0;)
    {
        if (!path.empty())
            path += '/';
        path += chain[i]->GetGameObjectPtr() != nullptr ? chain[i]->GetGameObject().GetName() : "";
    }
    return ComputeCRC32(path.data(), path.size());
}

void RegisterAnimationBinding(int, int customType, IAnimationBinding* binding)
{
    // Types outside 1 to 24 are ignored. Registering a type again replaces its entry, but records
    // already bound keep the pointer they copied.
    if (customType > 0 && customType < kCustomBindingSlots)
        s_CustomBindings[customType] = binding;
}

IAnimationBinding* GetAnimationBinding(int customType)
{
    // The same range test as on registration, so type 0 and unknown types give null and the value
    // stays unbound.
    return customType > 0 && customType < kCustomBindingSlots ? s_CustomBindings[customType] : nullptr;
}

namespace
{
// `transforms` maps path IDs below `root` to the transforms the curves of that path bind to.
AnimatorGenericBindings* CreateBindings(const AnimationSetBindings& set, Transform& root,
                                        const std::map<uint32_t, Transform*>& transforms, bool allowConstantOptimization,
                                        bool bindTransforms, trovel::memory::Allocator& allocator)
{
    AnimatorGenericBindings* result = allocator.Construct<AnimatorGenericBindings>();
    if (result == nullptr)
        return nullptr;
    // Clears everything, so the fields that need another start value must be set after this. The
    // root indices are such fields, since 0 would name the first binding.
    std::memset(result, 0, sizeof(*result));
    result->rootPositionIndex = result->rootRotationIndex = result->rootScaleIndex = -1;
    // Both are kept by address and have to outlive the result.
    result->set = &set;
    result->root = &root;

    auto transformAt = [&](uint32_t path) -> Transform* {
        std::map<uint32_t, Transform*>::const_iterator it = transforms.find(path);
        return it != transforms.end() ? it->second : nullptr;
    };

    result->defaultValues = set.dynamicValues != nullptr ? trovel::CreateValueArray(set.dynamicValues, allocator) : nullptr;

    result->transformBindingCount = set.transformBindingCount;
    result->transformBindings = set.transformBindingCount != 0 ? allocator.ConstructArray<BoundGenericValue>(set.transformBindingCount) : nullptr;
    // Offset in floats into the packed constants, where positions and scales take 3 and rotations
    // 4. Constants of position, rotation and scale start at 0, 3 and 7.
    uint32_t constantAt = 0;
    uint32_t perKind[3] = {0, 0, 0}; // positions, rotations and scales are numbered apart
    for (uint32_t k = 0; k < set.transformBindingCount; ++k)
    {
        const AnimationSetTransformBinding& binding = set.transformBindings[k];
        const int count = binding.attribute == kBindTransformRotation ? 4 : 3;
        // Counts before any skip below, so a missing transform doesn't shift the values after it.
        // The order position, rotation, position, scale gets the indices 0, 0, 1, 0.
        const uint32_t index = perKind[binding.attribute == kBindTransformPosition ? 0 : binding.attribute == kBindTransformRotation ? 1 : 2]++;
        // Animated bindings come first in the set and constant ones follow, so the position alone
        // tells them apart.
        const bool constant = k >= set.animatedTransformCount;
        const float* constantValues = constant ? set.defaultValues + constantAt : nullptr;
        if (constant)
            constantAt += count;
        // Without bindTransforms each record stays unbound and this loop only counts.
        Transform* transform = bindTransforms ? transformAt(binding.path) : nullptr;
        if (transform == nullptr)
            continue;
        BoundGenericValue& bound = result->transformBindings[k];
        bound.kind = binding.attribute == kBindTransformPosition ? kBoundPosition
                     : binding.attribute == kBindTransformRotation ? kBoundRotation : kBoundScale;
        bound.targetObject = transform;
        bound.targetPointer = transform;
        bound.valueIndex = index;

        float current[4];
        trovel::float4 value;
        if (bound.kind == kBoundPosition)
            value = ToFloat4(transform->GetLocalPosition(), 0.0f);
        else if (bound.kind == kBoundScale)
            value = ToFloat4(transform->GetLocalScale(), 1.0f);
        else
        {
            const Quaternionf& q = transform->GetLocalRotation();
            value = trovel::float4(q.x, q.y, q.z, q.w);
        }
        current[0] = value.x;
        current[1] = value.y;
        current[2] = value.z;
        current[3] = value.w;
        // The scene's value becomes the default before the trimming below, so a trimmed constant
        // still has a correct entry in the value array.
        if (result->defaultValues != nullptr)
        {
            if (bound.kind == kBoundPosition)
                result->defaultValues->m_PositionValues[index] = value;
            else if (bound.kind == kBoundRotation)
                result->defaultValues->m_QuaternionValues[index] = value;
            else
                result->defaultValues->m_ScaleValues[index] = value;
        }
        // A constant that the scene already holds never needs writing.
        if (allowConstantOptimization && constant && SameFloats(constantValues, current, count))
        {
            // An empty record has no target, so all writers pass over it. The flag tells that some
            // constants are no longer written; trimming also comes before the root check, so a
            // trimmed root value leaves its index at -1.
            bound = BoundGenericValue();
            result->constantsTrimmed = true;
            continue;
        }
        // Remembers the position of the binding in transformBindings, not its value index, since
        // WriteRootTransform looks the record up again.
        if (transform == &root)
        {
            if (bound.kind == kBoundPosition)
                result->rootPositionIndex = static_cast<int32_t>(k);
            else if (bound.kind == kBoundRotation)
                result->rootRotationIndex = static_cast<int32_t>(k);
            else
                result->rootScaleIndex = static_cast<int32_t>(k);
        }
        // Gathers the bits over all kept bindings, the root's included: each sets 1 and 2, and a
        // scale adds 8.
        result->transformChangeMask |= bound.kind == kBoundScale ? 11u : 3u;
        if (transform->GetClassID() == ClassID_RectTransform)
            result->hasRectTransform = true;
    }

    result->transformTargets =
        set.transformBindingCount != 0 ? allocator.ConstructArray<TransformWriteTarget>(set.transformBindingCount) : nullptr;
    for (uint32_t k = 0; k < set.transformBindingCount; ++k)
    {
        const BoundGenericValue& bound = result->transformBindings[k];
        // The root is left out here because WriteRootTransform writes it separately, depending on
        // whether root motion is applied. Slots without a target stay in place as null, so both
        // arrays share their numbering.
        const bool written = bound.targetObject != nullptr && bound.targetObject != &root;
        result->transformTargets[k] = written ? TransformWriteTarget{static_cast<Transform*>(bound.targetObject), bound.kind, bound.valueIndex}
                                              : TransformWriteTarget();
    }

    result->floatBindingCount = set.floatBindingCount;
    result->floatBindings = set.floatBindingCount != 0 ? allocator.ConstructArray<BoundGenericValue>(set.floatBindingCount) : nullptr;
    for (uint32_t k = 0; k < set.floatBindingCount; ++k)
    {
        Transform* transform = transformAt(set.floatBindings[k].path);
        if (transform == nullptr)
            continue;
        BindGenericValue(set.floatBindings[k], *transform, transform == &root, result->floatBindings[k]);
        // Float values are numbered by binding, so k indexes both the record and its value.
        // Unbound ones keep the default the array was created with.
        if (result->defaultValues != nullptr && result->floatBindings[k].targetObject != nullptr)
            result->defaultValues->m_FloatValues[k] = ReadGenericFloat(result->floatBindings[k]);
    }

    // Object references reach only script fields and custom bindings.
    result->pptrBindingCount = set.pptrBindingCount;
    result->pptrBindings = set.pptrBindingCount != 0 ? allocator.ConstructArray<BoundGenericValue>(set.pptrBindingCount) : nullptr;
    for (uint32_t k = 0; k < set.pptrBindingCount; ++k)
    {
        const GenericBinding& binding = set.pptrBindings[k];
        Transform* transform = transformAt(binding.path);
        // A binding without a custom type has nothing here that could take an object reference, so
        // its record stays empty.
        if (transform == nullptr || binding.customType == 0 || transform->GetGameObjectPtr() == nullptr)
            continue;
        BoundGenericValue& bound = result->pptrBindings[k];
        BindCustomValue(binding, transform->GetGameObject(), bound);
        if (result->defaultValues != nullptr && bound.targetObject != nullptr)
            result->defaultValues->m_IntValues[k] = bound.customBinding->GetObjectReferenceValue(CustomBoundCurve(bound));
    }

    // A destroyed target is forgotten before the next write.
    ForEachBoundObject(*result, [result](Object* object) {
        // Runs once for each distinct object, matching the single RemoveEvent in
        // DestroyGenericBindings. A refused listener is only logged and the bindings are still
        // returned.
        if (!GetEventManager().AddEvent(object, &OnBoundObjectEvent, result))
            ErrorString("Animation binding could not listen to a bound object: out of event memory");
    });
    return result;
}
}

AnimatorGenericBindings* CreateGenericBindings(const AnimationSetBindings& set, Transform& root,
                                               bool allowConstantOptimization, trovel::memory::Allocator& allocator)
{
    // The map is needed only while binding; the result keeps transform pointers, not paths. Later
    // renames or moves in the hierarchy therefore don't rebind anything.
    std::map<uint32_t, Transform*> transforms;
    CollectTransforms(root, root, std::string(), transforms);
    return CreateBindings(set, root, transforms, allowConstantOptimization, true, allocator);
}

AnimatorGenericBindings* CreateGenericBindingsOptimized(const AnimationSetBindings& set, Transform& root,
                                                        const uint32_t* nodePaths, Transform* const* nodeTransforms,
                                                        uint32_t nodeCount, trovel::memory::Allocator& allocator)
{
    // The paths the curves name mostly lead to transforms that are gone:
    // a curve binds through the skeleton node of its path to the transform
    // that plays that node now (an exposed one sits right below the avatar root).
    std::map<uint32_t, Transform*> transforms;
    // The root is entered under path 0, which is why nodes whose path is 0 are skipped below.
    transforms.insert(std::make_pair(0u, &root));
    // Node 0 is keyed by the path it has in the scene now, not by its entry in nodePaths. As
    // insert keeps the first entry, a later node with the same hash can't displace it.
    if (nodeCount > 0 && nodeTransforms != nullptr && nodeTransforms[0] != nullptr)
        transforms.insert(std::make_pair(ComputeTransformPathID(root, *nodeTransforms[0]), nodeTransforms[0]));
    for (uint32_t n = 1; n < nodeCount && nodePaths != nullptr && nodeTransforms != nullptr; ++n)
        if (nodePaths[n] != 0 && nodeTransforms[n] != nullptr)
            transforms.insert(std::make_pair(nodePaths[n], nodeTransforms[n]));
    // With both flags false no transform records are bound, so the root indices stay at -1 and the
    // transform writers find no targets. Only float and object-reference curves use the map.
    return CreateBindings(set, root, transforms, false, false, allocator);
}

void DestroyGenericBindings(AnimatorGenericBindings* bindings, trovel::memory::Allocator& allocator)
{
    if (bindings == nullptr)
        return;
    // Listeners go first, since they carry a pointer to the memory freed below. Objects destroyed
    // earlier were already cleared from the records, so none of them is touched here.
    ForEachBoundObject(*bindings, [bindings](Object* object) { GetEventManager().RemoveEvent(object, &OnBoundObjectEvent, bindings); });
    trovel::DestroyValueArray(bindings->defaultValues, allocator);
    // The allocator must be the one the bindings were created with.
    allocator.Deallocate(bindings->transformBindings);
    allocator.Deallocate(bindings->transformTargets);
    allocator.Deallocate(bindings->floatBindings);
    allocator.Deallocate(bindings->pptrBindings);
    allocator.Deallocate(bindings);
}

namespace
{
// The transforms lie wherever they were made: the write asks for their lines
// this many writes ahead so that the misses overlap.
const uint32_t kTransformsAhead = 8;

// The write-back over the compact targets (no rectangle transform among them).
template<class Values>
bool WriteTransformTargets(const AnimatorGenericBindings& bindings, const Values& values)
{
    const uint32_t kAhead = kTransformsAhead;
    // Read once: for all the compiler knows the stores into the transforms
    // alias these, which had every write read them again.
    const uint32_t count = bindings.transformBindingCount;
    const TransformWriteTarget* const targets = bindings.transformTargets;
    bool settled = true;
    // Warms up the first 8 transforms; after that each step asks for the one 8 ahead. With 10
    // targets this loop covers 0 to 7, and steps 0 and 1 of the main loop fetch 8 and 9.
    for (uint32_t k = 0; k < kAhead && k < count; ++k)
        if (const Transform* target = targets[k].transform)
            target->PrefetchForWrite();
    for (uint32_t k = 0; k < count; ++k)
    {
        if (k + kAhead < count)
            if (const Transform* ahead = targets[k + kAhead].transform)
                ahead->PrefetchForWrite();
        const TransformWriteTarget& target = targets[k];
        if (target.transform == nullptr)
            continue;
        WriteTransformValueDeferred(*target.transform, target.kind, values, target.valueIndex);
        // The result is true only if every written transform settled its own change. One that
        // didn't turns it false for the whole run, but the loop goes on so that all values are
        // still written.
        if (!target.transform->SettlePendingChangeIfQuiet())
            settled = false;
    }
    return settled;
}
}

void PrefetchTransformTargets(const AnimatorGenericBindings& bindings)
{
    // Fetches the target array itself, which PrefetchFirstTransforms then reads to reach the
    // transforms, so calling this one earlier is what makes it useful.
    PrefetchBytes(bindings.transformTargets, sizeof(*bindings.transformTargets) * static_cast<size_t>(bindings.transformBindingCount));
}

void PrefetchFirstTransforms(const AnimatorGenericBindings& bindings)
{
    // With a rectangle transform present the write goes through the full records, not through
    // these targets.
    if (bindings.hasRectTransform)
        return;
    for (uint32_t k = 0; k < kTransformsAhead && k < bindings.transformBindingCount; ++k)
        if (const Transform* target = bindings.transformTargets[k].transform)
            target->PrefetchForWrite();
}

// Writes every bound transform but the root and reports whether all changes settled. A single
// rectangle transform sends the whole set down the setter path.
bool WriteGenericTransforms(const AnimatorGenericBindings& bindings, const trovel::ValueArray& values)
{
    const uint32_t count = bindings.transformBindingCount;
    if (bindings.hasRectTransform)
    {
        // Rectangle transforms take their setters, which need the full records.
        const BoundGenericValue* const bound = bindings.transformBindings;
        const Object* const root = bindings.root;
        bool settled = true;
        for (uint32_t k = 0; k < count; ++k)
        {
            const BoundGenericValue& value = bound[k];
            if (value.targetObject == nullptr || value.targetObject == root)
                continue;
            WriteTransformValue(value, values, value.valueIndex, true);
            if (!static_cast<Transform*>(value.targetObject)->SettlePendingChangeIfQuiet())
                settled = false;
        }
        return settled;
    }
    return WriteTransformTargets(bindings, TransformValueArrays(values));
}

bool WriteGenericTransforms(const AnimatorGenericBindings& bindings, const SampledTransformValues& sampled)
{
    // Goes straight to the compact targets without looking at hasRectTransform, so this overload
    // suits only bindings that hold no rectangle transform.
    return WriteTransformTargets(bindings, SampledValueArrays(sampled));
}

// Tells whether WriteRootTransform would have anything to look at, and must use the same
// conditions. Root motion takes over position and rotation but not scale, so a scale binding
// counts either way.
bool HasRootBindings(const AnimatorGenericBindings& bindings, bool rootMotionApplied)
{
    return bindings.rootScaleIndex != -1 ||
           (!rootMotionApplied && (bindings.rootPositionIndex != -1 || bindings.rootRotationIndex != -1));
}

void WriteRootTransform(const AnimatorGenericBindings& bindings, const trovel::ValueArray& values, bool rootMotionApplied)
{
    // An index of -1 means no binding, and applied root motion turns position and rotation into
    // the same value so that the clip can't overwrite the motion.
    const int32_t indices[3] = {bindings.rootScaleIndex, rootMotionApplied ? -1 : bindings.rootPositionIndex,
                                rootMotionApplied ? -1 : bindings.rootRotationIndex};
    bool wrote = false;
    for (int32_t k : indices)
    {
        if (k < 0)
            continue;
        const BoundGenericValue& bound = bindings.transformBindings[k];
        if (bound.targetObject == nullptr)
            continue;
        WriteTransformValue(bound, values, bound.valueIndex, bindings.hasRectTransform);
        wrote = true;
    }
    // Sent once after the last write, so listeners see scale, position and rotation change
    // together when the deferred form was used.
    if (wrote && bindings.root != nullptr)
        bindings.root->SendPendingChanges();
}

void WriteFloatBindings(const AnimatorGenericBindings& bindings, const trovel::ValueArray& values)
{
    // Holds an object whose fields changed but which hasn't been told yet, so that several fields
    // of one component cost one notification. This depends on bindings of one object lying side by
    // side: the order A, B, A with changes throughout tells A twice.
    Object* changed = nullptr;
    for (uint32_t k = 0; k < bindings.floatBindingCount; ++k)
    {
        const BoundGenericValue& bound = bindings.floatBindings[k];
        if (bound.targetObject == nullptr)
            continue;
        const float value = values.m_FloatValues[k];
        // Negative values beyond the threshold count as on too. NaN fails both comparisons and
        // reads as off.
        const bool on = value > kGenericBoolThreshold || value < -kGenericBoolThreshold;
        bool fieldChanged = false;
        switch (bound.kind)
        {
            case kBoundGameObjectActive:
            {
                Orvix::GameObject* gameObject = ObjectCast<Orvix::GameObject>(bound.targetObject);
                // Called only on a real change of state, and outside the notification kept in
                // changed, which covers only directly written fields.
                if (gameObject != nullptr && gameObject->IsActive() != on)
                    gameObject->SetActive(on);
                break;
            }
            case kBoundBool:
            {
                uint8_t& field = *static_cast<uint8_t*>(bound.targetPointer);
                // Compared before the store, and against exactly 0 or 1, so a byte holding another
                // nonzero value is rewritten as 1 and counts as changed.
                fieldChanged = field != (on ? 1 : 0);
                field = on ? 1 : 0;
                break;
            }
            case kBoundFloat:
            {
                float& field = *static_cast<float*>(bound.targetPointer);
                fieldChanged = field != value;
                field = value;
                break;
            }
            case kBoundBlendShapeWeight:
                static_cast<SkinnedMeshRenderer*>(bound.targetObject)->SetBlendShapeWeight(static_cast<int>(bound.valueIndex), value);
                break;
            case kBoundCustom:
                // The setter receives the value on every pass, changed or not, and fieldChanged
                // stays false, so no notification is sent from here for custom or blend shape
                // values.
                bound.customBinding->SetFloatValue(CustomBoundCurve(bound), value);
                break;
            default: break;
        }
        // Each changed object hears once, when the next binding moves on to another object.
        if (changed != nullptr && changed != bound.targetObject)
        {
            changed->OnCreatedOrLoaded(static_cast<AwakeFromLoadMode>(0x10));
            changed = nullptr;
        }
        if (fieldChanged)
            changed = bound.targetObject;
    }
    // The loop only notifies on reaching a different object, so the last changed one is still
    // waiting here.
    if (changed != nullptr)
        changed->OnCreatedOrLoaded(static_cast<AwakeFromLoadMode>(0x10));
}

void WriteObjectReferenceBindings(const AnimatorGenericBindings& bindings, const trovel::ValueArray& values)
{
    for (uint32_t k = 0; k < bindings.pptrBindingCount; ++k)
    {
        const BoundGenericValue& bound = bindings.pptrBindings[k];
        // Unbound and cleared records are passed over. Values are numbered by binding, so the skip
        // doesn't shift the ones that follow.
        if (bound.targetObject == nullptr || bound.kind != kBoundCustom)
            continue;
        bound.customBinding->SetObjectReferenceValue(CustomBoundCurve(bound), values.m_IntValues[k]);
    }
}

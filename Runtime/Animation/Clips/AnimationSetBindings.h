#pragma once
#include <cstdint>
#include "Runtime/Animation/Clips/AnimationClipBindingConstant.h"

class AnimationClip;
namespace trovel
{
struct ClipMuscleConstant;
struct StreamedKeyTable;
struct ValueArrayConstant;
struct ValueArrayMask;
namespace memory { class Allocator; }
}

// What an Animator controller plays, laid out for evaluation: the union of
// the generic bindings of all its clips, a slot per bound property in one
// array of dynamic values, and per clip the curve that drives each slot.
// Built once per controller (and per override controller) and shared by its
// Animators, which bind the scene through it (GenericBindingCache.h).

// The controller's side, as the builder reads it. A layer's skeleton mask:
// an element lets values through whose ID is its path hash (or 0) when its
// weight is above 0; a mask without elements lets everything through.
struct AnimationSetLayerMask
{
    uint32_t elementCount;
    const uint32_t* pathHashes; // elementCount entries
    const float* weights;       // elementCount entries
};

struct AnimationSetBuildInput
{
    AnimationClip* const* clips; // clipCount entries in controller order; entries may be null
    uint32_t clipCount;
    const AnimationSetLayerMask* layers; // layerCount entries
    uint32_t layerCount;
    // The controller's parameters (m_Values), or null: a float curve of the
    // Animator named like a parameter drives it.
    const trovel::ValueArrayConstant* parameters;
};

// Index arrays of one clip: one int16 per value of that kind in the dynamic
// values, the clip curve that drives it or -1.
enum AnimationSetValueKind
{
    kSetPositionValues = 0,
    kSetRotationValues,
    kSetScaleValues,
    kSetFloatValues,
    kSetIntegerValues,
    kSetValueKindCount
};

struct AnimationSetClip
{
    const trovel::ClipMuscleConstant* clip = nullptr; // null for a missing clip or one without a blob
    int32_t clipIndex = -1;                           // position in the controller's clip list
    uint32_t usedCurveCount = 0;                      // curves evaluation has to sample
    int16_t* bindingIndices[kSetValueKindCount] = {}; // null for a clip without a blob
    // Object-reference curves sample an index into this table of instance IDs
    // (entry n at byte n x integerTableStride); null when the clip has none.
    const int32_t* pptrTable = nullptr;
    uint32_t pptrTableCount = 0;
    // The clip's key states every Animator of the set reads; null when the
    // clip's stream does not allow them (each then keeps its own keys).
    const trovel::StreamedKeyTable* streamedKeys = nullptr;
};

struct AnimationSetTransformBinding
{
    uint32_t path;      // CRC32 path ID below the Animator's root
    uint32_t attribute; // kBindTransformPosition, Rotation or Scale
};

// The builder's result. Transform bindings come animated first, then those
// every clip keeps at one constant; the constants' values follow in
// defaultValues (3 or 4 floats each, in binding order).
struct AnimationSetBindings
{
    uint32_t floatBindingCount;
    GenericBinding* floatBindings;
    uint32_t pptrBindingCount;
    GenericBinding* pptrBindings;
    uint32_t animatedTransformCount;
    uint32_t transformBindingCount;
    AnimationSetTransformBinding* transformBindings;
    uint32_t defaultValueCount;
    float* defaultValues;

    // The animation set's part the builder fills.
    uint32_t clipCount;
    AnimationSetClip* clips;
    trovel::ValueArrayConstant* dynamicValues; // floats, then object references, then transforms
    uint32_t layerCount;
    trovel::ValueArrayMask** layerMasks; // one per layer
    uint32_t parameterCount;
    int32_t* parameterToValue; // per parameter: the float dynamic value that drives it, or -1
    int32_t gravityWeightIndex; // the float value of the gravity-weight curve, or -1
    int32_t integerTableStride; // bytes per object-reference table entry
    bool hasRootCurves;         // some clip has motion or root curves
};

// The most curves one clip may bind: index arrays hold int16 curve indices.
enum { kMaxAnimationSetClipCurves = 32767 };

// Null for a null input. A clip with more curves than an index can name is
// refused (reported with its name) and plays nothing in the set.
AnimationSetBindings* BuildAnimationSet(const AnimationSetBuildInput& input, trovel::memory::Allocator& allocator);
// Frees everything BuildAnimationSet allocated; null is ignored.
void DestroyAnimationSetBindings(AnimationSetBindings* bindings, trovel::memory::Allocator& allocator);

#pragma once
#include <cstdint>

class Object;
class Transform;
class IAnimationBinding;
struct AnimationSetBindings;
struct GenericBinding;
namespace trovel
{
struct ValueArray;
namespace memory { class Allocator; }
}

// Connects an Animator's evaluated dynamic values to its scene: every binding
// of the controller's animation set resolves to a transform, a component
// field, a material value or a custom binding below the Animator's root, and
// the evaluated values are written back each frame. Unresolved bindings stay
// unbound (null target) and every write passes them over; a bound object that
// is destroyed is cleared before the next write.

// The custom type of blend-shape weights ("blendShape.<channel>" on a
// skinned mesh renderer): the attribute is the CRC-32 of the channel name.
enum { kBindBlendShape = 20 };

// Kinds of a bound value.
enum BoundGenericValueKind
{
    kBoundUnbound = 0,
    kBoundPosition = 1,
    kBoundRotation = 2,
    kBoundScale = 3,
    kBoundFloat = 5,
    kBoundBool = 6,
    kBoundGameObjectActive = 7,
    kBoundObjectReference = 9,
    kBoundBlendShapeWeight = 14,    // valueIndex: the channel of the renderer's mesh
    kBoundCustom = 100              // through `customBinding`
};

struct BoundGenericValue
{
    void* targetPointer = nullptr; // the field's address
    int32_t kind = kBoundUnbound;
    uint32_t valueIndex = 0;     // transform kinds: the index among the values of its kind; blend shapes: the
                                 // channel; custom: the value word its binding stored
    IAnimationBinding* customBinding = nullptr;
    Object* targetObject = nullptr; // null when unbound
};

// What the transform write-back reads of a transform binding, a third of
// its full record: a pass over many Animators misses at each line it reads.
// Null for an unbound transform, and for the Animator's own (written apart).
struct TransformWriteTarget
{
    Transform* transform;
    int32_t kind;
    uint32_t valueIndex;
};

// One Animator's bindings. Arrays follow the animation set's value order:
// transform bindings as the set's transform bindings, float bindings as its
// float bindings, object-reference bindings as its object-reference bindings.
struct AnimatorGenericBindings
{
    uint32_t transformBindingCount;
    BoundGenericValue* transformBindings;
    TransformWriteTarget* transformTargets; // one per transform binding, kept in step with them
    uint32_t floatBindingCount;
    BoundGenericValue* floatBindings;
    uint32_t pptrBindingCount;
    BoundGenericValue* pptrBindings;
    uint32_t transformChangeMask; // 3 for position or rotation bindings, 11 when a scale is bound
    bool hasRectTransform;        // some bound transform is a RectTransform
    bool constantsTrimmed;        // constant bindings equal to the scene at bind time were dropped
    int32_t rootPositionIndex;    // transform bindings of the Animator's own transform, or -1
    int32_t rootRotationIndex;
    int32_t rootScaleIndex;
    trovel::ValueArray* defaultValues; // the bound properties' values at bind time (dynamic values layout)
    const AnimationSetBindings* set;
    Transform* root;
};

// The path ID of a transform below `root`: CRC32 of the names joined by '/'; 0 for the root.
uint32_t ComputeTransformPathID(const Transform& root, const Transform& transform);

// Binds the set under `root` (whose transform hierarchy exists). With
// allowConstantOptimization, constant transform bindings whose value equals
// the transform's at bind time are left unbound and never written.
AnimatorGenericBindings* CreateGenericBindings(const AnimationSetBindings& set, Transform& root,
                                               bool allowConstantOptimization, trovel::memory::Allocator& allocator);
// For an Animator without its transform hierarchy: no transform is bound
// (the avatar skeleton takes those curves). A float or object-reference curve
// binds to the transform that plays the skeleton node whose path (below
// `root`) it names: node n's path is nodePaths[n], its transform
// nodeTransforms[n] (null when gone), node 0 is the avatar root; the
// curves of `root` itself (path 0) bind to it.
AnimatorGenericBindings* CreateGenericBindingsOptimized(const AnimationSetBindings& set, Transform& root,
                                                        const uint32_t* nodePaths, Transform* const* nodeTransforms,
                                                        uint32_t nodeCount, trovel::memory::Allocator& allocator);
// Null is ignored.
void DestroyGenericBindings(AnimatorGenericBindings* bindings, trovel::memory::Allocator& allocator);

// Writes positions, rotations and scales of every bound transform but the
// root. Safe inside an Animator's evaluation job: touches only its own
// transforms, through their deferred setters; changes that tell no one are
// settled at once, the others are sent on the main thread afterwards
// (Transform::SendPendingChanges). False when some change waits for that.
bool WriteGenericTransforms(const AnimatorGenericBindings& bindings, const trovel::ValueArray& values);

// The transform values as a clip's samples hold them: per value of a kind
// the index of its first curve among the samples, -1 for a value no curve
// drives (which takes its default).
struct SampledTransformValues
{
    const float* samples;
    const int16_t* positionCurves;
    const int16_t* rotationCurves;
    const int16_t* scaleCurves;
    const trovel::ValueArray* defaults; // dynamic values layout
};
// The same write from samples; bindings with a rectangle transform take the
// values (they need the setters).
bool WriteGenericTransforms(const AnimatorGenericBindings& bindings, const SampledTransformValues& sampled);
// Ask for what the write reads first, in two stages a pass runs an Animator
// or more apart: the write targets, then the first transforms they name
// (their lines come from all over memory, and the write's own prefetching
// starts cold at each Animator).
void PrefetchTransformTargets(const AnimatorGenericBindings& bindings);
void PrefetchFirstTransforms(const AnimatorGenericBindings& bindings);
// The root's scale, and its position and rotation unless root motion moved it. Main thread.
void WriteRootTransform(const AnimatorGenericBindings& bindings, const trovel::ValueArray& values, bool rootMotionApplied);
bool HasRootBindings(const AnimatorGenericBindings& bindings, bool rootMotionApplied);
// Float, bool, active-flag, material and custom values. Main thread, with
// immediate destruction disallowed around it.
void WriteFloatBindings(const AnimatorGenericBindings& bindings, const trovel::ValueArray& values);
// Object references (integer values are instance IDs). Main thread.
void WriteObjectReferenceBindings(const AnimatorGenericBindings& bindings, const trovel::ValueArray& values);

// The custom binding registry (RegisterAnimationBinding): curves on objects of
// classID with that custom type go through `binding`; null forgets it.
void RegisterAnimationBinding(int classID, int customType, IAnimationBinding* binding);
IAnimationBinding* GetAnimationBinding(int customType);

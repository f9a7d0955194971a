#pragma once
#include <cstdint>
#include "Runtime/Core/Memory/MemoryLabels.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"

class Object;
struct Vector3f;
struct Quaternionf;
namespace Orvix
{
class Component;
}

// Deep copies of engine objects ("Instantiate").
//
// Cloning a game object, or any component of one, copies the whole hierarchy
// below that game object: every game object, component and Transform, with
// the parent/child links rebuilt among the copies. Any other object is
// copied alone. Each copy's serialized state is written from its original
// into one in-memory block stream and read back into the copy; references
// between objects of the copied set are then redirected to the copies, and
// references to anything outside stay as they are. Game objects and plain
// Transforms are not streamed: their state (basic state, local pose, links)
// is copied directly while the copies are made.
//
// The copies exist in the instance-ID map but are not awake until
// AwakeClonedObjects. When any copy cannot be created, every copy made so
// far is deleted again and the clone answers null: no partial hierarchy is
// left behind.
//
// Main thread only.

// The label of every copy: the one run-time object creation paths use.
const MemLabelIdentifier kMemCloneObjects = kMemBaseObject;

// One entry of the remap list: an original and its copy, by instance ID.
struct ClonePair
{
    int32_t original;
    int32_t copy;
};
// Filled in production order, then sorted by original instance ID.
typedef dynamic_array<ClonePair> TempRemapTable;

// Clone, "(Clone)" appended to the root copy's name, awake. Null for null or
// when the copy could not be made.
Object* InstantiateObject(Object* original);
// The same, with the root copy placed at a world position and rotation
// (it has no parent, whatever the original's parent).
Object* InstantiateObjectAt(Object* original, const Vector3f& position, const Quaternionf& rotation);

// The two halves of InstantiateObject for callers that wake later: the copy
// of `original` (null on failure, with `remap` emptied), then the wake-up of
// every copy in `remap`.
Object* CloneObjectImpl(Object* original, TempRemapTable& remap);
void AwakeClonedObjects(TempRemapTable& remap);

// The registered object, else the object loaded by instance ID; null for 0.
Object* PPtrDereferenceObject(int instanceID);
// The object when its class derives from Component; null otherwise (and for null).
Orvix::Component* CastToComponent(Object* object);

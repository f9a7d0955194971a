#pragma once

class Object;

namespace Orvix
{
class GameObject;
class Component;
}

// Taking objects away with the guards scripts and engine code rely on.
// Whole hierarchies leave the instance-ID map at once and are handed to the
// batch-delete thread (BatchDelete.h). Main thread.

// The guarded destroy of scripts, delayed calls and engine code: refusals are
// reported as errors and destroy nothing. Null is ignored.
void DestroyObjectWithChecks(Object* object, bool skipDependencyCheck = false);
// Deactivates, announces and unlinks the hierarchy, then batches it for deletion.
void DestroyGameObjectHierarchy(Orvix::GameObject& go);

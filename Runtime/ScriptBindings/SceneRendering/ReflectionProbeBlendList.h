#pragma once
typedef struct _MonoObject* ScriptingObjectPtr;

struct AABB;
class Transform;

// Refills a managed List<ReflectionProbeBlendInfo> with the probes that light
// the bounds under the usage, and their weights: an item array long enough is
// kept, else replaced by one of exactly the needed length. A result that is
// no such list raises ArgumentException.
void FillReflectionProbeBlendList(ScriptingObjectPtr result, const AABB& bounds, Transform* anchor, int usage);

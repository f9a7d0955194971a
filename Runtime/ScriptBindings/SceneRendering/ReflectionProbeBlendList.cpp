/*
 * Copies the closest reflection probes and their weights straight into the storage of a managed
 * list, so a script can reuse one list. The native query runs first, then the item array is made
 * long enough, the elements are written and the count is set last.
 */
#include "Runtime/ScriptBindings/SceneRendering/ReflectionProbeBlendList.h"

#include <cstring>
#include <utility>
#include <vector>
#include "Runtime/Core/Geometry/AABB.h"
#include "Runtime/Mono/Embedding/MonoManager.h"
#include "Runtime/Mono/Interop/CommonScriptingClasses.h"
#include "Runtime/Mono/Interop/ScriptingObjectQueries.h"
#include "Runtime/Mono/Interop/ScriptingObjects.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"
#include "Runtime/SceneRendering/Probes/ReflectionProbe.h"
#include "Runtime/SceneRendering/Probes/ReflectionProbeManager.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"

void FillReflectionProbeBlendList(ScriptingObjectPtr result, const AABB& bounds, Transform* anchor, int usage)
{
    const ManagedListSlots slots = GetManagedListSlots(result);
    if (slots.items == nullptr)
    {
        RaiseArgumentException("The results list is not a list of ReflectionProbeBlendInfo");
        return;
    }
    std::vector<std::pair<ReflectionProbe*, float>> pairs;
    if (const ReflectionProbeManager* probes = GetReflectionProbesPtr())
        probes->GetClosestProbes(bounds, anchor, usage, pairs);
    ScriptingArrayPtr items = nullptr;
    memcpy(&items, slots.items, sizeof(items));
    // With 3 pairs an array of length 4 is kept, and its last slot keeps its old content beyond
    // the new count.
    if (items == nullptr || GetScriptingArrayLength(items) < pairs.size())
    {
        ScriptingClassPtr elementClass = GetMonoManager().GetCommonClasses().reflectionProbeBlendInfo;
        items = ScriptingArrayNew(elementClass, 0, pairs.size());
        // Leaves the list's array and count as they were.
        if (items == nullptr)
            return;
        ScriptingStoreReference(reinterpret_cast<ScriptingObjectPtr*>(slots.items), reinterpret_cast<ScriptingObjectPtr>(items));
    }
    // Each element: the probe's managed object, then its weight.
    const size_t elementSize = static_cast<size_t>(ScriptingArrayElementSize(ScriptingObjectGetClass(reinterpret_cast<ScriptingObjectPtr>(items))));
    for (size_t i = 0; i < pairs.size(); ++i)
    {
        char* element = static_cast<char*>(GetScriptingArrayElementPtr(items, i, elementSize));
        // References are stored by a helper so that the garbage collector learns of them; the
        // plain float weight can be copied.
        ScriptingStoreReference(reinterpret_cast<ScriptingObjectPtr*>(element), ObjectToScriptingObject(pairs[i].first));
        memcpy(element + sizeof(ScriptingObjectPtr), &pairs[i].second, sizeof(float));
    }
    SetManagedListCount(slots, pairs.size());
}

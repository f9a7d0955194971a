// Internal calls of OrvixEngine.LODGroup. SetLODS reads the managed levels
// as raw array elements and checks them before it touches the group.

#include <cstring>
#include <vector>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Meshes/Renderers/Renderer.h"
#include "Runtime/SceneRendering/Culling/LODGroup.h"
#include "Runtime/SceneRendering/Culling/LODGroupManager.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"

namespace
{
// OrvixEngine.LOD: a float, then the renderer array reference (pointer-aligned).
struct ManagedLOD
{
    // On a 64-bit host four bytes of padding follow, which puts the reference at offset 8.
    float screenRelativeHeight;
    ScriptingArrayPtr renderers;
};
// 4 bytes of float, 4 of padding and 8 of reference make 16. With 4-byte pointers the sum would be
// 8 and the build would stop here.
static_assert(sizeof(ManagedLOD) == 16, "LOD is a float and a reference, 16 bytes on a 64-bit host");

// Returns a copy of element i. The copy still refers to the script's own renderer array, not to a
// duplicate of it.
ManagedLOD ReadLOD(ScriptingArrayPtr array, size_t i)
{
    ManagedLOD value;
    // LOD is a value type stored inline in the array, so the element size given here must equal
    // the managed one, or elements after the first would be read from the wrong place.
    memcpy(&value, GetScriptingArrayElementPtr(array, i, sizeof(ManagedLOD)), sizeof(ManagedLOD));
    return value;
}

// Gives 0 for null, for a destroyed object and for an object that is not a Renderer.
int RendererInstanceID(ScriptingObjectPtr managed)
{
    Object* object = managed != nullptr ? ScriptingObjectToObject(managed) : nullptr;
    // A successful cast also proves that object is not null, so the ID can be read without a
    // further test.
    return ObjectCast<Renderer>(object) != nullptr ? object->GetInstanceID() : 0;
}

// Brings a height into 0 to 1: -0.2 becomes 0, 1.7 becomes 1 and 0.4 stays.
float ClampHeight(float h)
{
    return h < 0.0f ? 0.0f : (h > 1.0f ? 1.0f : h);
}
}

// Each macro line supplies the expression to run on `native`. The REF forms pass the vector
// through a pointer, hence *value. The LOD count has a getter only; it changes through SetLODS.
ORVIX_BINDING_GET_REF(LODGroup, LODGroup_CUSTOM_INTERNAL_get_localReferencePoint, Vector3f,
                      native->GetLocalReferencePoint())
ORVIX_BINDING_SET_REF(LODGroup, LODGroup_CUSTOM_INTERNAL_set_localReferencePoint, Vector3f,
                      native->SetLocalReferencePoint(*value))
ORVIX_BINDING_GET(LODGroup, LODGroup_Get_Custom_PropSize, float, native->GetSize())
ORVIX_BINDING_SET(LODGroup, LODGroup_Set_Custom_PropSize, float, native->SetSize(value))
ORVIX_BINDING_GET(LODGroup, LODGroup_Get_Custom_PropLodCount, int, native->GetLODCount())
ORVIX_BINDING_GET(LODGroup, LODGroup_Get_Custom_PropEnabled, bool, native->GetEnabled())
ORVIX_BINDING_SET(LODGroup, LODGroup_Set_Custom_PropEnabled, bool, native->SetEnabled(value))

void LODGroup_CUSTOM_RecalculateBounds(ScriptingRef<LODGroup> self)
{
    // NativeOrRaise gives null once it has raised for a missing group, so the call is skipped
    // then.
    if (LODGroup* group = self.NativeOrRaise())
        group->RecalculateBounds();
}

void LODGroup_CUSTOM_ForceLOD(ScriptingRef<LODGroup> self, int index)
{
    if (LODGroup* group = self.NativeOrRaise())
        group->ForceLOD(index);
}

// Builds and checks the complete list in a local vector first, so a refused list leaves the group
// as it was.
void LODGroup_CUSTOM_SetLODS(ScriptingRef<LODGroup> self, ScriptingArrayPtr lods)
{
    // A null array is treated as an empty one and gives the group zero levels.
    size_t count = lods != nullptr ? GetScriptingArrayLength(lods) : 0;
    if (count > kMaximumLODLevels)
    {
        char message[128];
        snprintf(message, sizeof(message),
                 "SetLODs: Attempting to set more then the maximum number of LODS (%i) clamping",
                 static_cast<int>(kMaximumLODLevels));
        WarningString(message);
        // Lowered before the vector is sized, so the surplus levels at the end are neither read
        // nor checked.
        count = kMaximumLODLevels;
    }
    std::vector<LOD> levels(count);
    for (size_t i = 0; i < count; ++i)
    {
        const ManagedLOD element = ReadLOD(lods, i);
        // Clamped before the comparison below, which therefore sees the stored values: 1.5
        // followed by 1.2 becomes 1 and 1, and is refused.
        levels[i].screenRelativeHeight = ClampHeight(element.screenRelativeHeight);
        // Heights must fall strictly from level to level. 0.6, 0.3, 0.1 passes; 0.6, 0.6 fails at
        // i = 1.
        if (i >= 1 && levels[i].screenRelativeHeight >= levels[i - 1].screenRelativeHeight)
        {
            ErrorString("SetLODs: Attempting to set LOD where the screen relative size is greater then or equal to a "
                        "higher detail LOD level.");
            return;
        }
        // A null renderer array is allowed and makes a level without renderers.
        const size_t renderers = element.renderers != nullptr ? GetScriptingArrayLength(element.renderers) : 0;
        levels[i].renderers.resize(renderers);
        for (size_t r = 0; r < renderers; ++r)
        {
            ScriptingObjectPtr managed =
                *static_cast<ScriptingObjectPtr*>(GetScriptingArrayElementPtr(element.renderers, r, sizeof(ScriptingObjectPtr)));
            // An entry that yields no renderer keeps its place with ID 0, so positions match the
            // managed array.
            levels[i].renderers[r].renderer = PPtr<Renderer>(RendererInstanceID(managed));
        }
    }
    // Resolved only now, so an error in the list is reported before a missing group raises.
    LODGroup* group = self.NativeOrRaise();
    if (group == nullptr)
        return;
    group->SetLODs(levels);
    // Has to follow SetLODs, so that the bounds are computed from the new renderers and not from
    // the replaced ones.
    group->RecalculateBounds();
}

void RegisterInternalCalls_OrvixEngineLODGroup()
{
    // lodCount is bound as a lone getter, while size and enabled go through the property macro
    // with both accessors.
    static const InternalCallEntry kEntries[] = {
        BindInternalCall("OrvixEngine.LODGroup::INTERNAL_get_localReferencePoint",
                         &LODGroup_CUSTOM_INTERNAL_get_localReferencePoint),
        BindInternalCall("OrvixEngine.LODGroup::INTERNAL_set_localReferencePoint",
                         &LODGroup_CUSTOM_INTERNAL_set_localReferencePoint),
        ORVIX_BIND_PROPERTY("OrvixEngine.LODGroup", "size", LODGroup_Get_Custom_PropSize, LODGroup_Set_Custom_PropSize),
        BindInternalCall("OrvixEngine.LODGroup::get_lodCount", &LODGroup_Get_Custom_PropLodCount),
        ORVIX_BIND_PROPERTY("OrvixEngine.LODGroup", "enabled", LODGroup_Get_Custom_PropEnabled,
                            LODGroup_Set_Custom_PropEnabled),
        BindInternalCall("OrvixEngine.LODGroup::RecalculateBounds", &LODGroup_CUSTOM_RecalculateBounds),
        BindInternalCall("OrvixEngine.LODGroup::SetLODS", &LODGroup_CUSTOM_SetLODS),
        BindInternalCall("OrvixEngine.LODGroup::ForceLOD", &LODGroup_CUSTOM_ForceLOD),
    };
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}

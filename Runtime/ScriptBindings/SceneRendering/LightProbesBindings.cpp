// Internal calls of OrvixEngine.LightProbes, OrvixEngine.LightmapSettings,
// OrvixEngine.LightProbeGroup and OrvixEngine.Rendering.SphericalHarmonicsL2.
// LightmapData objects are made and read through their two reference fields.

#include <cstring>
#include <utility>
#include <vector>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/SphericalHarmonics.h"
#include "Runtime/Lighting/LightProbes.h"
#include "Runtime/Meshes/Renderers/Renderer.h"
#include "Runtime/Mono/Embedding/MonoManager.h"
#include "Runtime/SceneRendering/Probes/LightProbeGroup.h"
#include "Runtime/SceneRendering/Settings/LightmapSettings.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"

namespace
{
// Index 0 is the light texture and index 1 the directional one. The lightmaps getter and setter
// both rely on this order, so it can't change alone.
const char* const kLightmapDataFields[2] = {"m_Light", "m_Dir"};

// Takes a pointer to member, so a caller picks the class by field:
// Common(&CommonScriptingClasses::vector3) gives the managed Vector3 class.
ScriptingClassPtr Common(ScriptingClassPtr CommonScriptingClasses::*member)
{
    return GetMonoManager().GetCommonClasses().*member;
}

// Looked up by name on each call. The lightmaps getter allows for a null result.
ScriptingClassPtr LightmapDataClass()
{
    return GetScriptingRuntime().GetEngineClass("OrvixEngine", "LightmapData");
}

// The reference slot of field `which` inside a LightmapData object.
ScriptingObjectPtr* LightmapDataSlot(ScriptingObjectPtr data, int which)
{
    IScriptingRuntime& runtime = GetScriptingRuntime();
    // The field is searched in LightmapData itself, so `data` has to be an object of that class
    // for the offset below to fit.
    ScriptingFieldPtr field = runtime.ClassGetFieldFromName(LightmapDataClass(), kLightmapDataFields[which]);
    // Callers take a null slot as a field they can't fill, or as one that holds no texture.
    if (field == nullptr)
        return nullptr;
    // The offset is added to the object's own address. The result points into the managed object,
    // so it should be used at once and not kept.
    return reinterpret_cast<ScriptingObjectPtr*>(reinterpret_cast<char*>(data) + runtime.FieldGetOffset(field));
}

// Gives 0 for a null reference or a destroyed object. It does not check that the object is a
// texture.
int TextureInstanceID(ScriptingObjectPtr texture)
{
    Object* object = texture != nullptr ? ScriptingObjectToObject(texture) : nullptr;
    return object != nullptr ? object->GetInstanceID() : 0;
}
}

// --- LightProbes -------------------------------------------------------------------------------

void LightProbes_CUSTOM_INTERNAL_CALL_GetInterpolatedProbe(const Vector3f* position, ScriptingRef<Renderer> renderer,
                                                          SphericalHarmonicsL2* probe)
{
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    // Without settings or probes the function returns with the caller's probe left as it was.
    if (settings == nullptr || settings->GetLightProbes() == nullptr)
        return;
    // The renderer is optional and serves only to supply a starting cell for the search.
    Renderer* native = ObjectCast<Renderer>(renderer != nullptr ? ScriptingObjectToObject(renderer) : nullptr);
    // The script's look-up does not move the renderer's remembered cell.
    int hint = native != nullptr ? native->GetLastLightProbeTetIndex() : -1;
    // The hint is a local copy, -1 without a renderer, so whatever the look-up writes to it is
    // lost on return.
    settings->GetInterpolatedLightProbe(*position, hint, *probe);
}

// Returns a fresh array, so a script that edits its elements does not change the stored positions.
ScriptingArrayOf<Vector3f> LightProbes_Get_Custom_PropPositions(ScriptingRef<LightProbes> self)
{
    LightProbes* probes = self.NativeOrRaise();
    if (probes == nullptr)
        return nullptr;
    const std::vector<Vector3f>& positions = probes->GetPositions();
    ScriptingArrayPtr array = ScriptingArrayNew(Common(&CommonScriptingClasses::vector3), sizeof(Vector3f), positions.size());
    // Skipped when there are no positions, since an empty array has no element 0 to take the
    // address of. The block copy needs the native and managed vectors to share one layout.
    if (array != nullptr && !positions.empty())
        memcpy(GetScriptingArrayElementPtr(array, 0, sizeof(Vector3f)), positions.data(), positions.size() * sizeof(Vector3f));
    return array;
}

// Works like the positions getter: a new managed array filled by one block copy, cut off from the
// stored coefficients.
ScriptingArrayOf<SphericalHarmonicsL2> LightProbes_Get_Custom_PropBakedProbes(ScriptingRef<LightProbes> self)
{
    LightProbes* probes = self.NativeOrRaise();
    if (probes == nullptr)
        return nullptr;
    const std::vector<SphericalHarmonicsL2>& baked = probes->GetBakedCoefficients();
    ScriptingArrayPtr array = ScriptingArrayNew(Common(&CommonScriptingClasses::sphericalHarmonicsL2),
                                                sizeof(SphericalHarmonicsL2), baked.size());
    if (array != nullptr && !baked.empty())
        memcpy(GetScriptingArrayElementPtr(array, 0, sizeof(SphericalHarmonicsL2)), baked.data(),
               baked.size() * sizeof(SphericalHarmonicsL2));
    return array;
}

// Replaces the whole coefficient set. A script changes one probe by reading the array, editing it
// and writing all of it back.
void LightProbes_Set_Custom_PropBakedProbes(ScriptingRef<LightProbes> self, ScriptingArrayOf<SphericalHarmonicsL2> value)
{
    // Null counts as length 0, so it is accepted only when there are no probes.
    const size_t length = value != nullptr ? GetScriptingArrayLength(value) : 0;
    LightProbes* probes = self.NativeOrRaise();
    if (probes == nullptr)
        return;
    // The length must match exactly: with 10 probes, both 9 and 11 elements raise and nothing is
    // stored.
    if (length != static_cast<size_t>(probes->GetProbeCount()))
    {
        RaiseArgumentException("Coefficients array must have the same amount of elements as the probe count.");
        return;
    }
    // The coefficients are copied into native memory first, so SetBakedCoefficients gets no
    // pointer into the managed array.
    std::vector<SphericalHarmonicsL2> copy(length);
    if (length != 0)
        memcpy(copy.data(), GetScriptingArrayElementPtr(value, 0, sizeof(SphericalHarmonicsL2)),
               length * sizeof(SphericalHarmonicsL2));
    // The cast loses nothing, because length has just been found equal to the probe count.
    probes->SetBakedCoefficients(copy.data(), static_cast<int>(length));
}

// Both counts are read-only for scripts.
ORVIX_BINDING_GET(LightProbes, LightProbes_Get_Custom_PropCount, int, native->GetProbeCount())
ORVIX_BINDING_GET(LightProbes, LightProbes_Get_Custom_PropCellCount, int, native->GetCellCount())

// --- LightmapSettings ----------------------------------------------------------------------------

ScriptingArrayPtr LightmapSettings_Get_Custom_PropLightmaps()
{
    ScriptingClassPtr klass = LightmapDataClass();
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    // Missing settings give a count of 0 and so an empty array. Null is returned only when the
    // class or the array can't be had.
    const size_t count = settings != nullptr ? settings->GetLightmaps().size() : 0;
    ScriptingArrayPtr array = klass != nullptr ? GetScriptingRuntime().NewArray(klass, count) : nullptr;
    if (array == nullptr)
        return nullptr;
    IScriptingRuntime& runtime = GetScriptingRuntime();
    for (size_t i = 0; i < count; ++i)
    {
        // settings may be used without a test here, since the loop body runs only when count is
        // above 0, and that needs settings.
        const LightmapData& data = settings->GetLightmaps()[i];
        // New objects are made on each read, so changing a returned element has no effect until
        // the array is assigned back.
        ScriptingObjectPtr element = runtime.ObjectNew(klass);
        // Must stay in the order of kLightmapDataFields: the lightmap goes to m_Light and the
        // indirect one to m_Dir.
        const PPtr<Object>* textures[2] = {&data.m_Lightmap, &data.m_IndirectLightmap};
        for (int which = 0; which < 2; ++which)
        {
            // Written through StoreReference and not by plain assignment, so the runtime is told
            // of the reference placed inside the object.
            if (ScriptingObjectPtr* slot = LightmapDataSlot(element, which))
                runtime.StoreReference(slot, ObjectToScriptingObject(textures[which]->Dereference()));
        }
        runtime.ArraySetObject(array, i, element);
    }
    return array;
}

// A null element refuses the whole list before anything changes.
void LightmapSettings_Set_Custom_PropLightmaps(ScriptingArrayPtr value)
{
    // Each pair holds the instance IDs of the m_Light texture, then the m_Dir texture.
    std::vector<std::pair<int, int> > pairs;
    // A null array gives no pairs, which sets an empty lightmap list.
    const size_t count = value != nullptr ? GetScriptingArrayLength(value) : 0;
    for (size_t i = 0; i < count; ++i)
    {
        ScriptingObjectPtr element =
            *static_cast<ScriptingObjectPtr*>(GetScriptingArrayElementPtr(value, i, sizeof(ScriptingObjectPtr)));
        if (element == nullptr)
        {
            // The index in the message counts from 0: a null in the second place reads "Element 1
            // is null".
            RaiseNullException("Element %d is null", static_cast<int>(i));
            return;
        }
        ScriptingObjectPtr* light = LightmapDataSlot(element, 0);
        ScriptingObjectPtr* dir = LightmapDataSlot(element, 1);
        // An absent texture becomes ID 0, so an element with only m_Light set still makes a full
        // pair and keeps its index.
        pairs.push_back(std::make_pair(light != nullptr ? TextureInstanceID(*light) : 0,
                                       dir != nullptr ? TextureInstanceID(*dir) : 0));
    }
    // Reached only once the whole list has been read, which is why a refused list leaves the
    // settings alone.
    if (LightmapSettings* settings = GetLightmapSettingsPtr())
        settings->SetLightmaps(pairs);
}

ScriptingEnum<ManagedEnum::LightmapsModeLegacy> LightmapSettings_Get_Custom_PropLightmapsModeLegacy()
{
    // A constant that reads no setting; the matching setter ignores its value, so writing and
    // reading back gives 0.
    return 0;
}

// Does nothing, but it is still registered so that the managed setter has a native function to
// call.
void LightmapSettings_Set_Custom_PropLightmapsModeLegacy(ScriptingEnum<ManagedEnum::LightmapsModeLegacy>) {}

ScriptingEnum<ManagedEnum::LightmapsMode> LightmapSettings_Get_Custom_PropLightmapsMode()
{
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    // Without a settings object, scripts read mode 1.
    return settings != nullptr ? settings->GetLightmapsMode() : 1;
}

void LightmapSettings_Set_Custom_PropLightmapsMode(ScriptingEnum<ManagedEnum::LightmapsMode> value)
{
    // The unsigned cast covers both ends in one test: -1 turns into 4294967295 and is refused, so
    // just 0, 1 and 2 pass.
    if (static_cast<unsigned>(value) > 2u)
    {
        RaiseArgumentException("Invalid value for lightmaps mode");
        return;
    }
    if (LightmapSettings* settings = GetLightmapSettingsPtr())
        settings->SetLightmapsMode(value);
}

ScriptingRef<LightProbes> LightmapSettings_Get_Custom_PropLightProbes()
{
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    // Scripts see null both without settings and when no probes are set.
    return settings != nullptr ? ObjectToScriptingObject(settings->GetLightProbes()) : nullptr;
}

void LightmapSettings_Set_Custom_PropLightProbes(ScriptingRef<LightProbes> value)
{
    // Null, or an object that does not cast to LightProbes, is passed on as null and removes the
    // current probes.
    if (LightmapSettings* settings = GetLightmapSettingsPtr())
        settings->SetLightProbes(ObjectCast<LightProbes>(value != nullptr ? ScriptingObjectToObject(value) : nullptr));
}

void LightmapSettings_CUSTOM_Reset()
{
    if (LightmapSettings* settings = GetLightmapSettingsPtr())
    {
        settings->Reset();
        // Runs after Reset so that it works on the reset values and not on the old ones.
        settings->OnCreatedOrLoaded(static_cast<AwakeFromLoadMode>(0));
    }
}

// --- LightProbeGroup and SphericalHarmonicsL2 ----------------------------------------------------

ScriptingArrayOf<Vector3f> LightProbeGroup_Get_Custom_PropProbePositions(ScriptingRef<LightProbeGroup>)
{
    // An empty array and not null, so a script can read its length or loop over it. The group
    // itself is never looked at.
    return ScriptingArrayNew(Common(&CommonScriptingClasses::vector3), sizeof(Vector3f), 0);
}

// The player keeps no probe positions of a group: a write changes nothing.
void LightProbeGroup_Set_Custom_PropProbePositions(ScriptingRef<LightProbeGroup>, ScriptingArrayOf<Vector3f>) {}

void SphericalHarmonicsL2_CUSTOM_INTERNAL_CALL_ClearInternal(SphericalHarmonicsL2* sh)
{
    // Writes straight into the script's struct, which comes in by pointer; there is no native
    // object behind it.
    sh->SetZero();
}

// Adds to what the struct already holds. To start from nothing, a script clears it first.
void SphericalHarmonicsL2_CUSTOM_INTERNAL_CALL_AddAmbientLightInternal(const ColorRGBAf* color, SphericalHarmonicsL2* sh)
{
    sh->AddAmbient(*color);
}

// Also accumulates, so several lights are summed by one call each on the same struct.
void SphericalHarmonicsL2_CUSTOM_INTERNAL_CALL_AddDirectionalLightInternal(const Vector3f* direction,
                                                                         const ColorRGBAf* color, SphericalHarmonicsL2* sh)
{
    sh->AddDirectionalLight(*direction, *color);
}

void RegisterInternalCalls_OrvixEngineLightProbes()
{
    // Covers four managed classes. The empty accessors are listed too; leaving one out would leave
    // its managed property with no native function.
    static const InternalCallEntry kEntries[] = {
        BindInternalCall("OrvixEngine.LightProbes::INTERNAL_CALL_GetInterpolatedProbe",
                         &LightProbes_CUSTOM_INTERNAL_CALL_GetInterpolatedProbe),
        BindInternalCall("OrvixEngine.LightProbes::get_positions", &LightProbes_Get_Custom_PropPositions),
        ORVIX_BIND_PROPERTY("OrvixEngine.LightProbes", "bakedProbes", LightProbes_Get_Custom_PropBakedProbes,
                            LightProbes_Set_Custom_PropBakedProbes),
        BindInternalCall("OrvixEngine.LightProbes::get_count", &LightProbes_Get_Custom_PropCount),
        BindInternalCall("OrvixEngine.LightProbes::get_cellCount", &LightProbes_Get_Custom_PropCellCount),
        ORVIX_BIND_PROPERTY("OrvixEngine.LightmapSettings", "lightmaps", LightmapSettings_Get_Custom_PropLightmaps,
                            LightmapSettings_Set_Custom_PropLightmaps),
        ORVIX_BIND_PROPERTY("OrvixEngine.LightmapSettings", "lightmapsModeLegacy",
                            LightmapSettings_Get_Custom_PropLightmapsModeLegacy,
                            LightmapSettings_Set_Custom_PropLightmapsModeLegacy),
        ORVIX_BIND_PROPERTY("OrvixEngine.LightmapSettings", "lightmapsMode", LightmapSettings_Get_Custom_PropLightmapsMode,
                            LightmapSettings_Set_Custom_PropLightmapsMode),
        ORVIX_BIND_PROPERTY("OrvixEngine.LightmapSettings", "lightProbes", LightmapSettings_Get_Custom_PropLightProbes,
                            LightmapSettings_Set_Custom_PropLightProbes),
        BindInternalCall("OrvixEngine.LightmapSettings::Reset", &LightmapSettings_CUSTOM_Reset),
        ORVIX_BIND_PROPERTY("OrvixEngine.LightProbeGroup", "probePositions", LightProbeGroup_Get_Custom_PropProbePositions,
                            LightProbeGroup_Set_Custom_PropProbePositions),
        BindInternalCall("OrvixEngine.Rendering.SphericalHarmonicsL2::INTERNAL_CALL_ClearInternal",
                         &SphericalHarmonicsL2_CUSTOM_INTERNAL_CALL_ClearInternal),
        BindInternalCall("OrvixEngine.Rendering.SphericalHarmonicsL2::INTERNAL_CALL_AddAmbientLightInternal",
                         &SphericalHarmonicsL2_CUSTOM_INTERNAL_CALL_AddAmbientLightInternal),
        BindInternalCall("OrvixEngine.Rendering.SphericalHarmonicsL2::INTERNAL_CALL_AddDirectionalLightInternal",
                         &SphericalHarmonicsL2_CUSTOM_INTERNAL_CALL_AddDirectionalLightInternal),
    };
    // The size comes from the table, so entries can be added or removed above without touching
    // this line.
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}

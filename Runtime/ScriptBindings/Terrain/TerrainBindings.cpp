// Internal calls of OrvixEngine.Terrain and OrvixEngine.TerrainCollider.

#include <vector>

#include "Runtime/Core/Managers/Interfaces/ITerrainPhysics.h"
#include "Runtime/Mono/Embedding/MonoManager.h"
#include "Runtime/Mono/Interop/CommonScriptingClasses.h"
#include "Runtime/Mono/Interop/ScriptingObjects.h"
#include "Runtime/Physics3D/HeightFields/TerrainCollider.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/GameObject/GameObjectCreation.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"
#include "Runtime/ScriptBindings/SceneRendering/ReflectionProbeBlendList.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Terrain/Terrain.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainManager.h"
#include "Runtime/Terrain/Tree.h"

namespace
{
// Turns a native object into its managed counterpart and keeps null as null. The getters below
// that return engine objects go through it, so a terrain without data or without a material
// template reads as null in scripts and raises nothing.
ScriptingObjectPtr ManagedOf(Object* object)
{
    return object != nullptr ? ObjectToScriptingObject(object) : nullptr;
}
}

// Two kinds of property are mixed in this block. Those that name an m_ field read and write it
// directly, so setting one has no further effect at that moment; those that call a Get or Set
// method leave it to the Terrain to react to or adjust the value. When a field gains side effects,
// its setter here has to move to the second kind. Note also that the script's basemapDistance is
// kept in m_SplatMapDistance.
ORVIX_BINDING_GET(Terrain, Terrain_Get_Custom_PropEditorRenderFlags, ScriptingEnum<ManagedEnum::TerrainRenderFlags>, native->m_EditorRenderFlags)
ORVIX_BINDING_SET(Terrain, Terrain_Set_Custom_PropEditorRenderFlags, ScriptingEnum<ManagedEnum::TerrainRenderFlags>, native->m_EditorRenderFlags = value)
ORVIX_BINDING_GET(Terrain, Terrain_Get_Custom_PropTreeDistance, float, native->m_TreeDistance)
ORVIX_BINDING_SET(Terrain, Terrain_Set_Custom_PropTreeDistance, float, native->m_TreeDistance = value)
ORVIX_BINDING_GET(Terrain, Terrain_Get_Custom_PropTreeBillboardDistance, float, native->m_TreeBillboardDistance)
ORVIX_BINDING_SET(Terrain, Terrain_Set_Custom_PropTreeBillboardDistance, float, native->m_TreeBillboardDistance = value)
ORVIX_BINDING_GET(Terrain, Terrain_Get_Custom_PropTreeCrossFadeLength, float, native->m_TreeCrossFadeLength)
ORVIX_BINDING_SET(Terrain, Terrain_Set_Custom_PropTreeCrossFadeLength, float, native->m_TreeCrossFadeLength = value)
ORVIX_BINDING_GET(Terrain, Terrain_Get_Custom_PropTreeMaximumFullLODCount, int, native->m_TreeMaximumFullLODCount)
ORVIX_BINDING_SET(Terrain, Terrain_Set_Custom_PropTreeMaximumFullLODCount, int, native->m_TreeMaximumFullLODCount = value)
ORVIX_BINDING_GET(Terrain, Terrain_Get_Custom_PropDetailObjectDistance, float, native->m_DetailObjectDistance)
ORVIX_BINDING_SET(Terrain, Terrain_Set_Custom_PropDetailObjectDistance, float, native->m_DetailObjectDistance = value)
ORVIX_BINDING_GET(Terrain, Terrain_Get_Custom_PropDetailObjectDensity, float, native->GetDetailObjectDensity())
ORVIX_BINDING_SET(Terrain, Terrain_Set_Custom_PropDetailObjectDensity, float, native->SetDetailObjectDensity(value))
ORVIX_BINDING_GET(Terrain, Terrain_Get_Custom_PropCollectDetailPatches, bool, native->m_CollectDetailPatches)
ORVIX_BINDING_SET(Terrain, Terrain_Set_Custom_PropCollectDetailPatches, bool, native->m_CollectDetailPatches = value)
ORVIX_BINDING_GET(Terrain, Terrain_Get_Custom_PropHeightmapPixelError, float, native->m_HeightmapPixelError)
ORVIX_BINDING_SET(Terrain, Terrain_Set_Custom_PropHeightmapPixelError, float, native->m_HeightmapPixelError = value)
ORVIX_BINDING_GET(Terrain, Terrain_Get_Custom_PropHeightmapMaximumLOD, int, native->m_HeightmapMaximumLOD)
ORVIX_BINDING_SET(Terrain, Terrain_Set_Custom_PropHeightmapMaximumLOD, int, native->m_HeightmapMaximumLOD = value)
ORVIX_BINDING_GET(Terrain, Terrain_Get_Custom_PropBasemapDistance, float, native->m_SplatMapDistance)
ORVIX_BINDING_SET(Terrain, Terrain_Set_Custom_PropBasemapDistance, float, native->m_SplatMapDistance = value)
ORVIX_BINDING_GET(Terrain, Terrain_Get_Custom_PropCastShadows, bool, native->m_CastShadows)
ORVIX_BINDING_SET(Terrain, Terrain_Set_Custom_PropCastShadows, bool, native->m_CastShadows = value)
ORVIX_BINDING_GET(Terrain, Terrain_Get_Custom_PropReflectionProbeUsage, ScriptingEnum<ManagedEnum::ReflectionProbeUsage>, native->m_ReflectionProbeUsage)
ORVIX_BINDING_SET(Terrain, Terrain_Set_Custom_PropReflectionProbeUsage, ScriptingEnum<ManagedEnum::ReflectionProbeUsage>, native->m_ReflectionProbeUsage = value)
ORVIX_BINDING_GET(Terrain, Terrain_Get_Custom_PropDrawHeightmap, bool, native->m_DrawHeightmap)
ORVIX_BINDING_SET(Terrain, Terrain_Set_Custom_PropDrawHeightmap, bool, native->m_DrawHeightmap = value)
ORVIX_BINDING_GET(Terrain, Terrain_Get_Custom_PropDrawTreesAndFoliage, bool, native->m_DrawTreesAndFoliage)
ORVIX_BINDING_SET(Terrain, Terrain_Set_Custom_PropDrawTreesAndFoliage, bool, native->m_DrawTreesAndFoliage = value)
ORVIX_BINDING_GET(Terrain, Terrain_Get_Custom_PropMaterialType, ScriptingEnum<ManagedEnum::MaterialType>, native->GetMaterialType())
ORVIX_BINDING_SET(Terrain, Terrain_Set_Custom_PropMaterialType, ScriptingEnum<ManagedEnum::MaterialType>, native->SetMaterialType(value))
ORVIX_BINDING_GET(Terrain, Terrain_Get_Custom_PropLegacyShininess, float, native->GetLegacyShininess())
ORVIX_BINDING_SET(Terrain, Terrain_Set_Custom_PropLegacyShininess, float, native->SetLegacyShininess(value))
ORVIX_BINDING_GET(Terrain, Terrain_Get_Custom_PropUseDefaultSmoothness, bool, native->GetUseDefaultSmoothness())
ORVIX_BINDING_SET(Terrain, Terrain_Set_Custom_PropUseDefaultSmoothness, bool, native->SetUseDefaultSmoothness(value))
ORVIX_BINDING_GET(Terrain, Terrain_Get_Custom_PropDefaultSmoothness, float, native->GetDefaultSmoothness())
ORVIX_BINDING_SET(Terrain, Terrain_Set_Custom_PropDefaultSmoothness, float, native->SetDefaultSmoothness(value))
// 65535 marks "none" and reads as -1.
ORVIX_BINDING_GET(Terrain, Terrain_Get_Custom_PropLightmapIndex, int,
                  native->GetLightmapIndex(0) == 65535 ? -1 : native->GetLightmapIndex(0))
ORVIX_BINDING_SET(Terrain, Terrain_Set_Custom_PropLightmapIndex, int, native->SetLightmapIndex(value, 0))
ORVIX_BINDING_GET_REF(Terrain, Terrain_CUSTOM_INTERNAL_get_legacySpecular, ColorRGBAf, native->GetLegacySpecular().ToColor())
ORVIX_BINDING_SET_REF(Terrain, Terrain_CUSTOM_INTERNAL_set_legacySpecular, ColorRGBAf,
                      native->SetLegacySpecular(ColorRGBA32::FromColor(*value)))

ScriptingRef<TerrainData> Terrain_Get_Custom_PropTerrainData(ScriptingRef<Terrain> self)
{
    // Null has two meanings for the script: with an exception raised, the terrain itself was null
    // or destroyed; without one, the terrain has no data assigned.
    Terrain* terrain = self.NativeOrRaise();
    return terrain != nullptr ? ManagedOf(terrain->GetTerrainData()) : nullptr;
}

void Terrain_Set_Custom_PropTerrainData(ScriptingRef<Terrain> self, ScriptingRef<TerrainData> value)
{
    // A null or destroyed data object arrives as a null pointer and becomes an empty reference, so
    // assigning null from a script detaches the data and does not raise. Only the terrain itself
    // is checked.
    if (Terrain* terrain = self.NativeOrRaise())
        terrain->SetTerrainData(PPtr<TerrainData>(value.Native()));
}

ScriptingRef<Orvix::Material> Terrain_Get_Custom_PropMaterialTemplate(ScriptingRef<Terrain> self)
{
    // The material template is held as a reference, not as a pointer; the cast below resolves it
    // before it is turned into a managed object. A template that resolves to nothing reads as
    // null.
    Terrain* terrain = self.NativeOrRaise();
    return terrain != nullptr ? ManagedOf(static_cast<Orvix::Material*>(terrain->GetMaterialTemplate())) : nullptr;
}

void Terrain_Set_Custom_PropMaterialTemplate(ScriptingRef<Terrain> self, ScriptingRef<Orvix::Material> value)
{
    // As with the terrain data, a null material is accepted and stored as an empty reference,
    // which is how a script removes the template.
    if (Terrain* terrain = self.NativeOrRaise())
        terrain->SetMaterialTemplate(PPtr<Orvix::Material>(value.Native()));
}

void Terrain_CUSTOM_ShiftLightmapIndex(ScriptingRef<Terrain> self, int offset)
{
    // The offset is relative and is handed to the Terrain as it is. This is separate from the
    // lightmapIndex property, whose setter gives an absolute index for slot 0.
    if (Terrain* terrain = self.NativeOrRaise())
        terrain->ShiftLightmapIndex(offset);
}

float Terrain_CUSTOM_INTERNAL_CALL_SampleHeight(ScriptingRef<Terrain> self, const Vector3f* worldPosition)
{
    // The position comes by address, so the managed side must pass a valid vector; it is read only
    // once the terrain has been resolved. The 0 returned for a missing terrain comes with an
    // exception and is not a height.
    Terrain* terrain = NativeOrRaise<Terrain>(self);
    return terrain != nullptr ? terrain->SampleHeight(*worldPosition) : 0.0f;
}

void Terrain_CUSTOM_ApplyDelayedHeightmapModification(ScriptingRef<Terrain> self)
{
    if (Terrain* terrain = self.NativeOrRaise())
        terrain->ApplyDelayedHeightmapModification();
}

void Terrain_CUSTOM_INTERNAL_CALL_AddTreeInstance(ScriptingRef<Terrain> self, const TreeInstance* instance)
{
    // The instance is passed by reference to the Terrain, not to TerrainData directly as the
    // AddTree call of OrvixEngine.TerrainData does. The address must be valid, as it is not tested
    // here.
    if (Terrain* terrain = NativeOrRaise<Terrain>(self))
        terrain->AddTreeInstance(*instance);
}

void Terrain_CUSTOM_SetNeighbors(ScriptingRef<Terrain> self, ScriptingRef<Terrain> left, ScriptingRef<Terrain> top,
                                 ScriptingRef<Terrain> right, ScriptingRef<Terrain> bottom)
{
    // The neighbours are resolved with Native and not with NativeOrRaise, because a side without a
    // neighbour is a normal case: null or a destroyed terrain is passed on as null. All four are
    // set in one call, so a script that wants to change one side must pass the other three again.
    // The order is left, top, right, bottom, and since all have the same type, the compiler will
    // not notice a swap.
    if (Terrain* terrain = self.NativeOrRaise())
        terrain->SetNeighbors(left.Native(), top.Native(), right.Native(), bottom.Native());
}

void Terrain_CUSTOM_GetClosestReflectionProbesInternal(ScriptingRef<Terrain> self, ScriptingObjectPtr result)
{
    // The result list is a managed object created by the caller and filled in place, so nothing is
    // returned. The search uses the terrain's world bounds and its own reflection probe setting; a
    // change to reflectionProbeUsage therefore affects the next call.
    if (Terrain* terrain = self.NativeOrRaise())
        FillReflectionProbeBlendList(result, terrain->GetWorldBounds(), nullptr, terrain->m_ReflectionProbeUsage);
}

void Terrain_CUSTOM_Flush(ScriptingRef<Terrain> self)
{
    if (Terrain* terrain = self.NativeOrRaise())
        terrain->FlushRenderers();
}

Vector3f Terrain_CUSTOM_GetPosition(ScriptingRef<Terrain> self)
{
    Terrain* terrain = self.NativeOrRaise();
    // The zero vector is a filler for the failed case, where an exception is already raised. A
    // terrain placed at the origin returns the same value without one.
    return terrain != nullptr ? terrain->GetPosition() : Vector3f(0, 0, 0);
}

void Terrain_CUSTOM_INTERNAL_CALL_RemoveTrees(ScriptingRef<Terrain> self, const Vector2f* position, float radius,
                                              int prototypeIndex)
{
    // Position and radius are forwarded unchanged, in whatever units the Terrain expects. The call
    // returns nothing, whereas the RemoveTrees binding of TerrainData returns the database's
    // result.
    if (Terrain* terrain = NativeOrRaise<Terrain>(self))
        terrain->RemoveTrees(*position, radius, prototypeIndex);
}

ScriptingRef<Terrain> Terrain_Get_Custom_PropActiveTerrain()
{
    // This is a static property, so there is no managed object to check. A missing manager and a
    // manager without an active terrain both read as null, and neither raises.
    TerrainManager* manager = GetTerrainManager();
    Terrain* terrain = manager != nullptr ? manager->GetActiveTerrain() : nullptr;
    return terrain != nullptr ? ManagedOf(terrain) : nullptr;
}

ScriptingArrayOf<Terrain> Terrain_Get_Custom_PropActiveTerrains()
{
    TerrainManager* manager = GetTerrainManager();
    // The empty list gives the reference below something to bind to when there is no manager. It
    // has to be a named local, declared first, so that it lives as long as the reference.
    const std::vector<Terrain*> none;
    const std::vector<Terrain*>& terrains = manager != nullptr ? manager->GetActiveTerrains() : none;
    // The elements are references, hence the pointer size as element size. With no manager or no
    // active terrain the script gets an array of length 0, so it can loop over the result without
    // a null test.
    ScriptingArrayPtr array =
        ScriptingArrayNew(GetMonoManager().GetCommonClasses().terrain, sizeof(ScriptingObjectPtr), terrains.size());
    // Null is returned only if the array could not be allocated.
    if (array == nullptr)
        return nullptr;
    // Elements keep the order of the manager's list. The script gets a new array on each read, so
    // changing it does not change the manager's list.
    for (size_t i = 0; i < terrains.size(); ++i)
        ScriptingArraySetElement(array, i, ManagedOf(terrains[i]));
    return array;
}

ScriptingRef<Orvix::GameObject> Terrain_CUSTOM_CreateTerrainGameObject(ScriptingRef<TerrainData> assignTerrain)
{
    // Tested before anything is created, so a build or state without a terrain manager gives null
    // and leaves no half-made object in the scene.
    if (GetTerrainManager() == nullptr)
        return nullptr;
    // The data may be null. The object is then still created, and both the terrain and the
    // collider are given null data.
    TerrainData* data = assignTerrain.Native();
    // The component names form a list ended by the nullptr. Transform and Terrain are created
    // here; the collider is not in the list because it belongs to the physics module and is added
    // below if that is installed.
    GameObject* go = CreateGameObjectWithComponents("Terrain", true, 0, "Transform", "Terrain", nullptr);
    if (go == nullptr)
        return nullptr;
    // The component is looked up by its exact class. The data is assigned before the collider is
    // made, so terrain and collider refer to the same TerrainData by the time the script sees the
    // object.
    if (Terrain* terrain = static_cast<Terrain*>(go->QueryComponentExactClassID(ClassID_Terrain)))
        terrain->SetTerrainData(PPtr<TerrainData>(data));
    // Physics is reached through a slot that may be empty. Without an installed module the game
    // object is still returned, with a terrain that can be drawn but without a collider.
    if (ITerrainPhysics* physics = GetTerrainPhysicsModuleSlot().GetInstalled())
        physics->CreateTerrainCollider(*go, data);
    return ManagedOf(go);
}

ScriptingRef<TerrainData> TerrainCollider_Get_Custom_PropTerrainData(ScriptingRef<TerrainCollider> self)
{
    // The collider has its own reference to the data, apart from the one in the Terrain component.
    // CreateTerrainGameObject gives both the same object, but later changes to one are not carried
    // over to the other by these bindings.
    TerrainCollider* collider = self.NativeOrRaise();
    return collider != nullptr ? ManagedOf(collider->GetTerrainData()) : nullptr;
}

void TerrainCollider_Set_Custom_PropTerrainData(ScriptingRef<TerrainCollider> self, ScriptingRef<TerrainData> value)
{
    // Null is accepted and clears the collider's data; a null or destroyed collider raises.
    if (TerrainCollider* collider = self.NativeOrRaise())
        collider->SetTerrainData(PPtr<TerrainData>(value.Native()));
}


// A tree keeps no data object: reads null, ignores what is set.
ScriptingRef<ManagedClass::ScriptableObject> Tree_Get_Custom_PropData(ScriptingRef<Tree> self)
{
    // Called for its check alone: a null or destroyed tree still raises, although the native
    // object is not needed for the answer.
    self.NativeOrRaise();
    return nullptr;
}

void Tree_Set_Custom_PropData(ScriptingRef<Tree> self, ScriptingRef<ManagedClass::ScriptableObject>)
{
    // The value parameter is unnamed because it is not used. The check stays, so that setting the
    // property on a destroyed tree fails in the same way as reading it.
    self.NativeOrRaise();
}

// The cast resolves the wind asset reference to a pointer first, so the property tells whether
// there is an actual object and not whether a reference was once set.
ORVIX_BINDING_GET(Tree, Tree_Get_Custom_PropHasSpeedTreeWind, bool,
                  static_cast<Object*>(native->m_SpeedTreeWindAsset) != nullptr)

void RegisterInternalCalls_OrvixEngineTerrain()
{
    // One table serves three managed classes: Terrain, TerrainCollider and Tree. A property line
    // takes the class, the property name, the getter and the setter, in that order; properties
    // without a setter use BindInternalCall with the get_ name spelled out. Calls that pass a
    // struct by address carry the INTERNAL_ names that their managed wrappers declare, so a rename
    // has to be made on both sides.
    static const InternalCallEntry kEntries[] = {
        ORVIX_BIND_PROPERTY("OrvixEngine.Terrain", "editorRenderFlags", Terrain_Get_Custom_PropEditorRenderFlags, Terrain_Set_Custom_PropEditorRenderFlags),
        ORVIX_BIND_PROPERTY("OrvixEngine.Terrain", "terrainData", Terrain_Get_Custom_PropTerrainData, Terrain_Set_Custom_PropTerrainData),
        ORVIX_BIND_PROPERTY("OrvixEngine.Terrain", "treeDistance", Terrain_Get_Custom_PropTreeDistance, Terrain_Set_Custom_PropTreeDistance),
        ORVIX_BIND_PROPERTY("OrvixEngine.Terrain", "treeBillboardDistance", Terrain_Get_Custom_PropTreeBillboardDistance, Terrain_Set_Custom_PropTreeBillboardDistance),
        ORVIX_BIND_PROPERTY("OrvixEngine.Terrain", "treeCrossFadeLength", Terrain_Get_Custom_PropTreeCrossFadeLength, Terrain_Set_Custom_PropTreeCrossFadeLength),
        ORVIX_BIND_PROPERTY("OrvixEngine.Terrain", "treeMaximumFullLODCount", Terrain_Get_Custom_PropTreeMaximumFullLODCount, Terrain_Set_Custom_PropTreeMaximumFullLODCount),
        ORVIX_BIND_PROPERTY("OrvixEngine.Terrain", "detailObjectDistance", Terrain_Get_Custom_PropDetailObjectDistance, Terrain_Set_Custom_PropDetailObjectDistance),
        ORVIX_BIND_PROPERTY("OrvixEngine.Terrain", "detailObjectDensity", Terrain_Get_Custom_PropDetailObjectDensity, Terrain_Set_Custom_PropDetailObjectDensity),
        ORVIX_BIND_PROPERTY("OrvixEngine.Terrain", "collectDetailPatches", Terrain_Get_Custom_PropCollectDetailPatches, Terrain_Set_Custom_PropCollectDetailPatches),
        ORVIX_BIND_PROPERTY("OrvixEngine.Terrain", "heightmapPixelError", Terrain_Get_Custom_PropHeightmapPixelError, Terrain_Set_Custom_PropHeightmapPixelError),
        ORVIX_BIND_PROPERTY("OrvixEngine.Terrain", "heightmapMaximumLOD", Terrain_Get_Custom_PropHeightmapMaximumLOD, Terrain_Set_Custom_PropHeightmapMaximumLOD),
        ORVIX_BIND_PROPERTY("OrvixEngine.Terrain", "basemapDistance", Terrain_Get_Custom_PropBasemapDistance, Terrain_Set_Custom_PropBasemapDistance),
        ORVIX_BIND_PROPERTY("OrvixEngine.Terrain", "lightmapIndex", Terrain_Get_Custom_PropLightmapIndex, Terrain_Set_Custom_PropLightmapIndex),
        ORVIX_BIND_PROPERTY("OrvixEngine.Terrain", "castShadows", Terrain_Get_Custom_PropCastShadows, Terrain_Set_Custom_PropCastShadows),
        ORVIX_BIND_PROPERTY("OrvixEngine.Terrain", "reflectionProbeUsage", Terrain_Get_Custom_PropReflectionProbeUsage, Terrain_Set_Custom_PropReflectionProbeUsage),
        ORVIX_BIND_PROPERTY("OrvixEngine.Terrain", "materialType", Terrain_Get_Custom_PropMaterialType, Terrain_Set_Custom_PropMaterialType),
        ORVIX_BIND_PROPERTY("OrvixEngine.Terrain", "materialTemplate", Terrain_Get_Custom_PropMaterialTemplate, Terrain_Set_Custom_PropMaterialTemplate),
        ORVIX_BIND_PROPERTY("OrvixEngine.Terrain", "legacyShininess", Terrain_Get_Custom_PropLegacyShininess, Terrain_Set_Custom_PropLegacyShininess),
        ORVIX_BIND_PROPERTY("OrvixEngine.Terrain", "useDefaultSmoothness", Terrain_Get_Custom_PropUseDefaultSmoothness, Terrain_Set_Custom_PropUseDefaultSmoothness),
        ORVIX_BIND_PROPERTY("OrvixEngine.Terrain", "defaultSmoothness", Terrain_Get_Custom_PropDefaultSmoothness, Terrain_Set_Custom_PropDefaultSmoothness),
        ORVIX_BIND_PROPERTY("OrvixEngine.Terrain", "drawHeightmap", Terrain_Get_Custom_PropDrawHeightmap, Terrain_Set_Custom_PropDrawHeightmap),
        ORVIX_BIND_PROPERTY("OrvixEngine.Terrain", "drawTreesAndFoliage", Terrain_Get_Custom_PropDrawTreesAndFoliage, Terrain_Set_Custom_PropDrawTreesAndFoliage),
        BindInternalCall("OrvixEngine.Terrain::INTERNAL_get_legacySpecular",
                         &Terrain_CUSTOM_INTERNAL_get_legacySpecular),
        BindInternalCall("OrvixEngine.Terrain::INTERNAL_set_legacySpecular",
                         &Terrain_CUSTOM_INTERNAL_set_legacySpecular),
        BindInternalCall("OrvixEngine.Terrain::ShiftLightmapIndex", &Terrain_CUSTOM_ShiftLightmapIndex),
        BindInternalCall("OrvixEngine.Terrain::INTERNAL_CALL_SampleHeight", &Terrain_CUSTOM_INTERNAL_CALL_SampleHeight),
        BindInternalCall("OrvixEngine.Terrain::ApplyDelayedHeightmapModification",
                         &Terrain_CUSTOM_ApplyDelayedHeightmapModification),
        BindInternalCall("OrvixEngine.Terrain::INTERNAL_CALL_AddTreeInstance",
                         &Terrain_CUSTOM_INTERNAL_CALL_AddTreeInstance),
        BindInternalCall("OrvixEngine.Terrain::SetNeighbors", &Terrain_CUSTOM_SetNeighbors),
        BindInternalCall("OrvixEngine.Terrain::GetClosestReflectionProbesInternal",
                         &Terrain_CUSTOM_GetClosestReflectionProbesInternal),
        BindInternalCall("OrvixEngine.Terrain::GetPosition", &Terrain_CUSTOM_GetPosition),
        BindInternalCall("OrvixEngine.Terrain::Flush", &Terrain_CUSTOM_Flush),
        BindInternalCall("OrvixEngine.Terrain::INTERNAL_CALL_RemoveTrees", &Terrain_CUSTOM_INTERNAL_CALL_RemoveTrees),
        BindInternalCall("OrvixEngine.Terrain::get_activeTerrain", &Terrain_Get_Custom_PropActiveTerrain),
        BindInternalCall("OrvixEngine.Terrain::get_activeTerrains", &Terrain_Get_Custom_PropActiveTerrains),
        BindInternalCall("OrvixEngine.Terrain::CreateTerrainGameObject", &Terrain_CUSTOM_CreateTerrainGameObject),
        ORVIX_BIND_PROPERTY("OrvixEngine.TerrainCollider", "terrainData", TerrainCollider_Get_Custom_PropTerrainData,
                            TerrainCollider_Set_Custom_PropTerrainData),
        ORVIX_BIND_PROPERTY("OrvixEngine.Tree", "data", Tree_Get_Custom_PropData, Tree_Set_Custom_PropData),
        BindInternalCall("OrvixEngine.Tree::get_hasSpeedTreeWind", &Tree_Get_Custom_PropHasSpeedTreeWind),
    };
    // Dividing the sizes counts the entries after macro expansion, so it stays right however many
    // entries a property line produces.
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}

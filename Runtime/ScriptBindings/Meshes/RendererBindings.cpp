// Internal calls of OrvixEngine.Renderer and OrvixEngine.MeshRenderer: the
// enabled flag, the materials and the sorting order. A managed renderer
// whose native renderer is gone raises the null-reference exception.

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "Runtime/GfxDevice/Shaders/MaterialPropertyBlock.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Meshes/Renderers/MeshRenderer.h"
#include "Runtime/Meshes/Renderers/Renderer.h"
#include "Runtime/Meshes/Renderers/SpriteRenderer.h"
#include "Runtime/Textures/Texture/Sprite.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"
#include "Runtime/Mono/Interop/ScriptingObjects.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"
#include "Runtime/Core/Geometry/AABB.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Managers/TagManager.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Mono/Interop/CommonScriptingClasses.h"
#include "Runtime/Mono/Embedding/MonoManager.h"
#include "Runtime/Mono/Interop/NativeHandleObjects.h"
#include "Runtime/Mono/Interop/ScriptingObjectQueries.h"
#include "Runtime/SceneRendering/Probes/ReflectionProbe.h"
#include "Runtime/SceneRendering/Probes/ReflectionProbeManager.h"
#include "Runtime/ScriptBindings/SceneRendering/ReflectionProbeBlendList.h"

namespace
{
// A new array of every slot's material: the renderer's own instances, or the
// materials as stored.
ScriptingArrayPtr MaterialSlotsToScriptingArray(ScriptingRef<Renderer> self, bool instantiate)
{
    Renderer* renderer = self.NativeOrRaise();
    if (renderer == nullptr)
        return nullptr;
    std::vector<ScriptingObjectPtr> materials;
    for (int i = 0; i < renderer->GetMaterialCount(); ++i)
    {
        Orvix::Material* material =
            instantiate ? renderer->GetAndInstantiateMaterial(i) : renderer->GetMaterial(i).Dereference();
        materials.push_back(ObjectToScriptingObject(material));
    }
    return CreateScriptingArray(materials.data(), materials.size(), GetScriptingClassOfClassID(ClassID_Material));
}

// set_materials and set_sharedMaterials: the slots become the array's materials.
// A static-batched renderer draws the batch's combined mesh, whose instance
// ID is its batch index; other renderers and kinds answer 0.
int GetStaticBatchIndex(Renderer& renderer)
{
    return renderer.GetStaticBatchIndex();
}

// The world matrix the renderer draws with: its own transform, or for a
// static-batched renderer its batch root's, identity without a root.
Matrix4x4f GetDrawMatrix(Renderer& renderer, bool worldToLocal)
{
    Transform* transform = renderer.GetTransform();
    if (transform == nullptr)
        return Matrix4x4f();
    return worldToLocal ? transform->GetWorldToLocalMatrix() : transform->GetLocalToWorldMatrix();
}

// The world bounds of the game object's first renderer. A renderer without
// a mesh, or bounds with no size, report zeros rather than its position.
AABB GetRendererWorldBounds(Renderer& self)
{
    Orvix::GameObject* gameObject = self.GetGameObjectPtr();
    Renderer* first = gameObject != nullptr ? ObjectCast<Renderer>(gameObject->QueryComponentByType(ClassID_Renderer)) : nullptr;
    if (SpriteRenderer* spriteRenderer = ObjectCast<SpriteRenderer>(first != nullptr ? first : &self))
        return spriteRenderer->GetSprite().Dereference() != nullptr ? spriteRenderer->GetWorldBounds() : AABB::zero;
    Renderer& renderer = first != nullptr ? *first : self;
    MeshRenderer* meshRenderer = ObjectCast<MeshRenderer>(&renderer);
    if (meshRenderer != nullptr && meshRenderer->GetCachedMesh() == nullptr)
        return AABB::zero;
    const AABB& world = renderer.GetWorldBounds();
    if (world.GetExtent() == Vector3f(0.0f, 0.0f, 0.0f))
        return AABB::zero;
    return world;
}

void SetMaterialsFromArray(ScriptingRef<Renderer> self, ScriptingArrayPtr array)
{
    Renderer* renderer = self.NativeOrRaise();
    if (renderer == nullptr)
        return;
    if (array == nullptr)
    {
        RaiseNullException("material array is null");
        return;
    }
    const size_t count = GetScriptingArrayLength(array);
    renderer->SetMaterialCount(static_cast<int>(count));
    for (size_t i = 0; i < count; ++i)
        renderer->SetMaterial(PPtr<Orvix::Material>(ScriptingObjectToInstanceID(ScriptingArrayGetObject(array, i))), static_cast<int>(i));
}
}

ORVIX_BINDING_GET(Renderer, Renderer_Get_Custom_PropEnabled, bool, native->GetEnabled())
ORVIX_BINDING_SET(Renderer, Renderer_Set_Custom_PropEnabled, bool, native->SetEnabled(value))

ScriptingRef<Orvix::Material> Renderer_Get_Custom_PropMaterial(ScriptingRef<Renderer> self)
{
    ORVIX_ICALL_GUARD_BEGIN
    if (Renderer* renderer = self.NativeOrRaise())
        return ObjectToScriptingObject(renderer->GetAndInstantiateMaterial(0));
    ORVIX_ICALL_GUARD_END
    return nullptr;
}

// material and sharedMaterial set slot 0 alike; no copy is made.
void Renderer_Set_Custom_PropMaterial(ScriptingRef<Renderer> self, ScriptingRef<Orvix::Material> value)
{
    ORVIX_ICALL_GUARD_BEGIN
    Renderer* renderer = self.NativeOrRaise();
    if (renderer == nullptr)
        return;
    renderer->SetMaterialCount(std::max(renderer->GetMaterialCount(), 1));
    const int instanceID = value != nullptr ? GetInstanceIDFromScriptingObject(value) : 0;
    renderer->SetMaterial(PPtr<Orvix::Material>(instanceID), 0);
    ORVIX_ICALL_GUARD_END
}

ScriptingRef<Orvix::Material> Renderer_Get_Custom_PropSharedMaterial(ScriptingRef<Renderer> self)
{
    ORVIX_ICALL_GUARD_BEGIN
    Renderer* renderer = self.NativeOrRaise();
    if (renderer == nullptr || renderer->GetMaterialCount() == 0)
        return nullptr;
    return ObjectToScriptingObject(renderer->GetMaterial(0).Dereference());
    ORVIX_ICALL_GUARD_END
    return nullptr;
}

ScriptingArrayOf<Orvix::Material> Renderer_Get_Custom_PropMaterials(ScriptingRef<Renderer> self)
{
    ORVIX_ICALL_GUARD_BEGIN
    return MaterialSlotsToScriptingArray(self, true);
    ORVIX_ICALL_GUARD_END
    return nullptr;
}

ScriptingArrayOf<Orvix::Material> Renderer_Get_Custom_PropSharedMaterials(ScriptingRef<Renderer> self)
{
    ORVIX_ICALL_GUARD_BEGIN
    return MaterialSlotsToScriptingArray(self, false);
    ORVIX_ICALL_GUARD_END
    return nullptr;
}

void Renderer_Set_Custom_PropMaterials(ScriptingRef<Renderer> self, ScriptingArrayOf<Orvix::Material> value)
{
    ORVIX_ICALL_GUARD_BEGIN
    SetMaterialsFromArray(self, value);
    ORVIX_ICALL_GUARD_END
}

ORVIX_BINDING_GET(Renderer, Renderer_Get_Custom_PropSortingOrder, int, native->GetSortingOrder())

// The low 16 bits, sign-extended.
ORVIX_BINDING_SET(Renderer, Renderer_Set_Custom_PropSortingOrder, int,
                  native->SetSortingOrder(static_cast<int16_t>(static_cast<uint16_t>(value & 0xFFFF))))

ORVIX_BINDING_GET(Renderer, Renderer_Get_Custom_PropShadowCastingMode, ScriptingEnum<ManagedEnum::ShadowCastingMode>, native->GetCastShadows())
ORVIX_BINDING_SET(Renderer, Renderer_Set_Custom_PropShadowCastingMode, ScriptingEnum<ManagedEnum::ShadowCastingMode>, native->SetCastShadows(static_cast<uint8_t>(value)))
ORVIX_BINDING_GET(Renderer, Renderer_Get_Custom_PropCastShadows, bool, native->GetCastShadows() != 0)
ORVIX_BINDING_SET(Renderer, Renderer_Set_Custom_PropCastShadows, bool, native->SetCastShadows(value ? 1 : 0))
ORVIX_BINDING_GET(Renderer, Renderer_Get_Custom_PropReceiveShadows, bool, native->GetReceiveShadows())
ORVIX_BINDING_SET(Renderer, Renderer_Set_Custom_PropReceiveShadows, bool, native->SetReceiveShadows(value))
ORVIX_BINDING_GET(Renderer, Renderer_Get_Custom_PropUseLightProbes, bool, native->GetLightProbeUsage() == 1)
ORVIX_BINDING_SET(Renderer, Renderer_Set_Custom_PropUseLightProbes, bool, native->SetLightProbeUsage(value ? 1 : 0))
ORVIX_BINDING_GET(Renderer, Renderer_Get_Custom_PropReflectionProbeUsage, ScriptingEnum<ManagedEnum::ReflectionProbeUsage>, native->GetReflectionProbeUsage())
ORVIX_BINDING_SET(Renderer, Renderer_Set_Custom_PropReflectionProbeUsage, ScriptingEnum<ManagedEnum::ReflectionProbeUsage>, native->SetReflectionProbeUsage(value))
ORVIX_BINDING_GET(Renderer, Renderer_Get_Custom_PropLightmapIndex, int, native->GetLightmapIndex(kLightmapStatic))
ORVIX_BINDING_SET(Renderer, Renderer_Set_Custom_PropLightmapIndex, int, native->SetLightmapIndex(value, kLightmapStatic))
ORVIX_BINDING_GET(Renderer, Renderer_Get_Custom_PropRealtimeLightmapIndex, int, native->GetLightmapIndex(kLightmapDynamic))
ORVIX_BINDING_GET_REF(Renderer, Renderer_CUSTOM_INTERNAL_get_lightmapScaleOffset, Vector4f, native->GetLightmapST(kLightmapStatic))
ORVIX_BINDING_SET_REF(Renderer, Renderer_CUSTOM_INTERNAL_set_lightmapScaleOffset, Vector4f,
                      native->SetLightmapST(*value, kLightmapStatic))
ORVIX_BINDING_GET_REF(Renderer, Renderer_CUSTOM_INTERNAL_get_realtimeLightmapScaleOffset, Vector4f,
                      native->GetLightmapST(kLightmapDynamic))
ORVIX_BINDING_SET_REF(Renderer, Renderer_CUSTOM_INTERNAL_set_realtimeLightmapScaleOffset, Vector4f,
                      native->SetLightmapST(*value, kLightmapDynamic))
ORVIX_BINDING_GET(Renderer, Renderer_Get_Custom_PropSortingLayerID, int, native->GetSortingLayerID())
ORVIX_BINDING_SET(Renderer, Renderer_Set_Custom_PropSortingLayerID, int, native->SetSortingLayerID(value))
ORVIX_BINDING_GET(Renderer, Renderer_Get_Custom_PropProbeAnchor, ScriptingRef<Transform>,
                  ObjectToScriptingObject(native->GetProbeAnchor().Dereference()))
ORVIX_BINDING_SET(Renderer, Renderer_Set_Custom_PropProbeAnchor, ScriptingRef<Transform>,
                  native->SetProbeAnchor(PPtr<Transform>(value != nullptr ? GetInstanceIDFromScriptingObject(value) : 0)))
ORVIX_BINDING_GET(Renderer, Renderer_Get_Custom_PropStaticBatchRootTransform, ScriptingRef<Transform>,
                  ObjectToScriptingObject(native->GetStaticBatchRoot().Dereference()))
ORVIX_BINDING_SET(Renderer, Renderer_Set_Custom_PropStaticBatchRootTransform, ScriptingRef<Transform>,
                  native->SetStaticBatchRoot(PPtr<Transform>(value != nullptr ? GetInstanceIDFromScriptingObject(value) : 0)))

ORVIX_BINDING_GET(Renderer, Renderer_Get_Custom_PropBounds, AABB, GetRendererWorldBounds(*native))
ORVIX_BINDING_GET(Renderer, Renderer_Get_Custom_PropIsVisible, bool, native->IsVisibleInScene())
ORVIX_BINDING_GET(Renderer, Renderer_Get_Custom_PropStaticBatchIndex, int, GetStaticBatchIndex(*native))
ORVIX_BINDING_GET(Renderer, Renderer_Get_Custom_PropIsPartOfStaticBatch, bool, GetStaticBatchIndex(*native) != 0)
ORVIX_BINDING_GET_REF(Renderer, Renderer_CUSTOM_INTERNAL_get_worldToLocalMatrix, Matrix4x4f, GetDrawMatrix(*native, true))
ORVIX_BINDING_GET_REF(Renderer, Renderer_CUSTOM_INTERNAL_get_localToWorldMatrix, Matrix4x4f, GetDrawMatrix(*native, false))
ORVIX_BINDING_GET(Renderer, Renderer_Get_Custom_PropSortingLayerName, ScriptingStringPtr,
                  ScriptingStringNew(GetSortingLayerNameFromUniqueID(static_cast<uint32_t>(native->GetSortingLayerID())).c_str()))
ORVIX_BINDING_SET(Renderer, Renderer_Set_Custom_PropSortingLayerName, ScriptingStringPtr,
                  native->SetSortingLayerID(static_cast<int>(GetSortingLayerUniqueIDFromName(ScriptingStringToCpp(value).c_str()))))

// The slot's material count grows to hold `index` first.
void Renderer_CUSTOM_SetSubsetIndex(ScriptingRef<Renderer> self, int index, int subSetIndexForMaterial)
{
    Renderer* renderer = self.NativeOrRaise();
    if (renderer == nullptr || index < 0)
        return;
    renderer->SetMaterialCount(std::max(renderer->GetMaterialCount(), index + 1));
    renderer->SetSubsetIndex(index, subSetIndexForMaterial);
}

ORVIX_BINDING_GET(MeshRenderer, MeshRenderer_Get_Custom_PropAdditionalVertexStreams, ScriptingRef<Mesh>,
                  ObjectToScriptingObject(PPtr<Mesh>(native->GetAdditionalVertexStreamsInstanceID()).Dereference()))
ORVIX_BINDING_SET(MeshRenderer, MeshRenderer_Set_Custom_PropAdditionalVertexStreams, ScriptingRef<Mesh>,
                  native->SetAdditionalVertexStreamsInstanceID(
                      ObjectCast<Mesh>(ScriptingObjectToObject(value)) != nullptr ? ScriptingObjectToObject(value)->GetInstanceID() : 0))

// The probes the renderer would be drawn with, into a List<ReflectionProbeBlendInfo>.
void Renderer_CUSTOM_GetClosestReflectionProbesInternal(ScriptingRef<Renderer> self, ScriptingObjectPtr result)
{
    if (Renderer* renderer = self.NativeOrRaise())
        FillReflectionProbeBlendList(result, GetRendererWorldBounds(*renderer), renderer->GetProbeAnchor().Dereference(),
                                     renderer->GetReflectionProbeUsage());
}

// A null block, or one whose native block is gone, frees the renderer's own.
void Renderer_CUSTOM_SetPropertyBlock(ScriptingRef<Renderer> self, ScriptingRef<ManagedClass::MaterialPropertyBlock> properties)
{
    ORVIX_ICALL_GUARD_BEGIN
    Renderer* renderer = self.NativeOrRaise();
    if (renderer == nullptr)
        return;
    const MaterialPropertyBlock* block =
        properties != nullptr ? static_cast<const MaterialPropertyBlock*>(GetNativeHandleRecord(properties)) : nullptr;
    if (block == nullptr)
        renderer->ClearPropertyBlock();
    else
        renderer->SetPropertyBlock(*block);
    ORVIX_ICALL_GUARD_END
}

void Renderer_CUSTOM_GetPropertyBlock(ScriptingRef<Renderer> self, ScriptingRef<ManagedClass::MaterialPropertyBlock> dest)
{
    ORVIX_ICALL_GUARD_BEGIN
    Renderer* renderer = self.NativeOrRaise();
    if (renderer == nullptr)
        return;
    MaterialPropertyBlock* block = dest != nullptr ? static_cast<MaterialPropertyBlock*>(GetNativeHandleRecord(dest)) : nullptr;
    if (block == nullptr)
    {
        RaiseNullException("dest property block is null");
        return;
    }
    renderer->GetPropertyBlock(*block);
    ORVIX_ICALL_GUARD_END
}


void RegisterInternalCalls_OrvixEngineRenderer()
{
    static const InternalCallEntry kEntries[] = {
        BindInternalCall("OrvixEngine.Renderer::get_enabled", &Renderer_Get_Custom_PropEnabled),
        BindInternalCall("OrvixEngine.Renderer::set_enabled", &Renderer_Set_Custom_PropEnabled),
        BindInternalCall("OrvixEngine.Renderer::get_material", &Renderer_Get_Custom_PropMaterial),
        BindInternalCall("OrvixEngine.Renderer::set_material", &Renderer_Set_Custom_PropMaterial),
        BindInternalCall("OrvixEngine.Renderer::get_sharedMaterial", &Renderer_Get_Custom_PropSharedMaterial),
        BindInternalCall("OrvixEngine.Renderer::set_sharedMaterial", &Renderer_Set_Custom_PropMaterial),
        BindInternalCall("OrvixEngine.Renderer::get_materials", &Renderer_Get_Custom_PropMaterials),
        BindInternalCall("OrvixEngine.Renderer::set_materials", &Renderer_Set_Custom_PropMaterials),
        BindInternalCall("OrvixEngine.Renderer::get_sharedMaterials", &Renderer_Get_Custom_PropSharedMaterials),
        BindInternalCall("OrvixEngine.Renderer::set_sharedMaterials", &Renderer_Set_Custom_PropMaterials),
        BindInternalCall("OrvixEngine.Renderer::get_sortingOrder", &Renderer_Get_Custom_PropSortingOrder),
        BindInternalCall("OrvixEngine.Renderer::set_sortingOrder", &Renderer_Set_Custom_PropSortingOrder),
        ORVIX_BIND_PROPERTY("OrvixEngine.Renderer", "shadowCastingMode", Renderer_Get_Custom_PropShadowCastingMode,
                            Renderer_Set_Custom_PropShadowCastingMode),
        ORVIX_BIND_PROPERTY("OrvixEngine.Renderer", "castShadows", Renderer_Get_Custom_PropCastShadows,
                            Renderer_Set_Custom_PropCastShadows),
        ORVIX_BIND_PROPERTY("OrvixEngine.Renderer", "receiveShadows", Renderer_Get_Custom_PropReceiveShadows,
                            Renderer_Set_Custom_PropReceiveShadows),
        ORVIX_BIND_PROPERTY("OrvixEngine.Renderer", "useLightProbes", Renderer_Get_Custom_PropUseLightProbes,
                            Renderer_Set_Custom_PropUseLightProbes),
        ORVIX_BIND_PROPERTY("OrvixEngine.Renderer", "reflectionProbeUsage",
                            Renderer_Get_Custom_PropReflectionProbeUsage, Renderer_Set_Custom_PropReflectionProbeUsage),
        ORVIX_BIND_PROPERTY("OrvixEngine.Renderer", "lightmapIndex", Renderer_Get_Custom_PropLightmapIndex,
                            Renderer_Set_Custom_PropLightmapIndex),
        ORVIX_BIND_PROPERTY("OrvixEngine.Renderer", "sortingLayerID", Renderer_Get_Custom_PropSortingLayerID,
                            Renderer_Set_Custom_PropSortingLayerID),
        ORVIX_BIND_PROPERTY("OrvixEngine.Renderer", "probeAnchor", Renderer_Get_Custom_PropProbeAnchor,
                            Renderer_Set_Custom_PropProbeAnchor),
        ORVIX_BIND_PROPERTY("OrvixEngine.Renderer", "staticBatchRootTransform",
                            Renderer_Get_Custom_PropStaticBatchRootTransform, Renderer_Set_Custom_PropStaticBatchRootTransform),
        BindInternalCall("OrvixEngine.Renderer::get_realtimeLightmapIndex",
                         &Renderer_Get_Custom_PropRealtimeLightmapIndex),
        BindInternalCall("OrvixEngine.Renderer::INTERNAL_get_lightmapScaleOffset",
                         &Renderer_CUSTOM_INTERNAL_get_lightmapScaleOffset),
        BindInternalCall("OrvixEngine.Renderer::INTERNAL_set_lightmapScaleOffset",
                         &Renderer_CUSTOM_INTERNAL_set_lightmapScaleOffset),
        BindInternalCall("OrvixEngine.Renderer::INTERNAL_get_realtimeLightmapScaleOffset",
                         &Renderer_CUSTOM_INTERNAL_get_realtimeLightmapScaleOffset),
        BindInternalCall("OrvixEngine.Renderer::INTERNAL_set_realtimeLightmapScaleOffset",
                         &Renderer_CUSTOM_INTERNAL_set_realtimeLightmapScaleOffset),
        BindInternalCall("OrvixEngine.Renderer::SetSubsetIndex", &Renderer_CUSTOM_SetSubsetIndex),
        BindInternalCall("OrvixEngine.Renderer::get_isVisible", &Renderer_Get_Custom_PropIsVisible),
        BindInternalCall("OrvixEngine.Renderer::get_bounds", &Renderer_Get_Custom_PropBounds),
        BindInternalCall("OrvixEngine.Renderer::get_staticBatchIndex", &Renderer_Get_Custom_PropStaticBatchIndex),
        BindInternalCall("OrvixEngine.Renderer::get_isPartOfStaticBatch", &Renderer_Get_Custom_PropIsPartOfStaticBatch),
        BindInternalCall("OrvixEngine.Renderer::INTERNAL_get_worldToLocalMatrix",
                         &Renderer_CUSTOM_INTERNAL_get_worldToLocalMatrix),
        BindInternalCall("OrvixEngine.Renderer::INTERNAL_get_localToWorldMatrix",
                         &Renderer_CUSTOM_INTERNAL_get_localToWorldMatrix),
        ORVIX_BIND_PROPERTY("OrvixEngine.Renderer", "sortingLayerName", Renderer_Get_Custom_PropSortingLayerName,
                            Renderer_Set_Custom_PropSortingLayerName),
        BindInternalCall("OrvixEngine.Renderer::SetPropertyBlock", &Renderer_CUSTOM_SetPropertyBlock),
        BindInternalCall("OrvixEngine.Renderer::GetPropertyBlock", &Renderer_CUSTOM_GetPropertyBlock),
        BindInternalCall("OrvixEngine.Renderer::GetClosestReflectionProbesInternal",
                         &Renderer_CUSTOM_GetClosestReflectionProbesInternal),
        BindInternalCall("OrvixEngine.MeshRenderer::get_additionalVertexStreams",
                         &MeshRenderer_Get_Custom_PropAdditionalVertexStreams),
        BindInternalCall("OrvixEngine.MeshRenderer::set_additionalVertexStreams",
                         &MeshRenderer_Set_Custom_PropAdditionalVertexStreams),
    };
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}

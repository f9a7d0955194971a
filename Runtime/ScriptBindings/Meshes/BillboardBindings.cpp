// Internal calls of OrvixEngine.BillboardAsset and OrvixEngine.BillboardRenderer:
// the asset's fields, the meshes built from it, the properties its batch
// material would give one camera, and the asset a renderer draws.

#include "Runtime/Camera/Camera.h"
#include "Runtime/GfxDevice/Shaders/MaterialPropertyBlock.h"
#include "Runtime/Meshes/Billboards/BillboardAsset.h"
#include "Runtime/Meshes/Billboards/BillboardBatchManager.h"
#include "Runtime/Meshes/Billboards/BillboardRenderer.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Mono/Interop/NativeHandleObjects.h"
#include "Runtime/Mono/Interop/ScriptingObjects.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"
#include "Runtime/Shaders/Material.h"

// Inside these macros `native` is the resolved C++ object and `value` the argument from the
// script. The size setters assign straight into the record that GetData() refers to and store the
// value as given. The three counts have getters and no setters, since they are derived from the
// asset's stored data. The material setter turns the script object into an instance ID and stores
// a PPtr made from it, while the getter goes the other way and wraps the resolved material for the
// script.
ORVIX_BINDING_GET(BillboardAsset, BillboardAsset_Get_Custom_PropWidth, float, native->GetData().width)
ORVIX_BINDING_SET(BillboardAsset, BillboardAsset_Set_Custom_PropWidth, float, native->GetData().width = value)
ORVIX_BINDING_GET(BillboardAsset, BillboardAsset_Get_Custom_PropHeight, float, native->GetData().height)
ORVIX_BINDING_SET(BillboardAsset, BillboardAsset_Set_Custom_PropHeight, float, native->GetData().height = value)
ORVIX_BINDING_GET(BillboardAsset, BillboardAsset_Get_Custom_PropBottom, float, native->GetData().bottom)
ORVIX_BINDING_SET(BillboardAsset, BillboardAsset_Set_Custom_PropBottom, float, native->GetData().bottom = value)
ORVIX_BINDING_GET(BillboardAsset, BillboardAsset_Get_Custom_PropImageCount, int, native->GetData().GetImageCount())
ORVIX_BINDING_GET(BillboardAsset, BillboardAsset_Get_Custom_PropVertexCount, int, native->GetData().vertices.size())
ORVIX_BINDING_GET(BillboardAsset, BillboardAsset_Get_Custom_PropIndexCount, int, native->GetData().indices.size())
ORVIX_BINDING_GET(BillboardAsset, BillboardAsset_Get_Custom_PropMaterial, ScriptingRef<Orvix::Material>,
                  ObjectToScriptingObject(static_cast<Orvix::Material*>(native->GetMaterial())))
ORVIX_BINDING_SET(BillboardAsset, BillboardAsset_Set_Custom_PropMaterial, ScriptingRef<Orvix::Material>,
                  native->SetMaterial(PPtr<Orvix::Material>(ScriptingObjectToInstanceID(value))))

void BillboardAsset_CUSTOM_MakeRenderMesh(ScriptingRef<BillboardAsset> self, ScriptingRef<Mesh> mesh)
{
    // A null result means the exception has already been raised, so the rest of the function has
    // to do nothing but return.
    BillboardAsset* asset = self.NativeOrRaise();
    // The mesh is looked up only if the asset was found. With both missing, one exception is
    // raised, the one for the asset, and not a second on top of it.
    Mesh* target = asset != nullptr ? NativeOrRaise<Mesh>(mesh) : nullptr;
    if (target != nullptr)
        asset->MakeRenderMesh(*target);
}

void BillboardAsset_CUSTOM_MakePreviewMesh(ScriptingRef<BillboardAsset> self, ScriptingRef<Mesh> mesh)
{
    // Same checks as in MakeRenderMesh; the two calls differ just in which builder of the asset
    // fills the caller's mesh.
    BillboardAsset* asset = self.NativeOrRaise();
    Mesh* target = asset != nullptr ? NativeOrRaise<Mesh>(mesh) : nullptr;
    if (target != nullptr)
        asset->MakePreviewMesh(*target);
}

void BillboardAsset_CUSTOM_MakeMaterialProperties(ScriptingRef<BillboardAsset> self, ScriptingRef<ManagedClass::MaterialPropertyBlock> properties,
                                                  ScriptingRef<Camera> camera, float a, float b, float c)
{
    // The arguments are resolved in the order asset, block, camera, and the first one missing ends
    // the call before anything is written to the block.
    BillboardAsset* asset = self.NativeOrRaise();
    if (asset == nullptr)
        return;
    // The block is reached through a native handle kept by its managed object, not through the
    // lookup used for the asset and the camera. The cast is unchecked, so it relies on the
    // parameter being typed as a MaterialPropertyBlock.
    MaterialPropertyBlock* block = static_cast<MaterialPropertyBlock*>(GetNativeHandleRecordOrRaise(properties));
    // A missing block leaves `view` null as well, so the single test below covers both pointers
    // and *block can be dereferenced after it.
    Camera* view = block != nullptr ? NativeOrRaise<Camera>(camera) : nullptr;
    if (view == nullptr)
        return;
    // The camera contributes only its transform's local-to-world matrix, read at the time of the
    // call, so a camera that moves afterwards needs a new call. The three floats are passed on
    // unchanged and in order.
    GetBillboardBatchManager().MakeMaterialProperties(
        *block, *asset, view->GetGameObject().GetTransform().GetLocalToWorldMatrix(), a, b, c);
}

// The renderer stores a reference by instance ID, just as the asset does for its material.
ORVIX_BINDING_GET(BillboardRenderer, BillboardRenderer_Get_Custom_PropBillboard, ScriptingRef<BillboardAsset>,
                  ObjectToScriptingObject(static_cast<BillboardAsset*>(native->GetBillboard())))
ORVIX_BINDING_SET(BillboardRenderer, BillboardRenderer_Set_Custom_PropBillboard, ScriptingRef<BillboardAsset>,
                  native->SetBillboard(PPtr<BillboardAsset>(ScriptingObjectToInstanceID(value))))

void RegisterInternalCalls_OrvixEngineBillboard()
{
    // Each string must match the managed method's full name, with get_ and set_ for property
    // accessors. The table is static, so its entries remain valid after this function returns.
    static const InternalCallEntry kEntries[] = {
        ORVIX_BIND_PROPERTY("OrvixEngine.BillboardAsset", "width", BillboardAsset_Get_Custom_PropWidth,
                            BillboardAsset_Set_Custom_PropWidth),
        ORVIX_BIND_PROPERTY("OrvixEngine.BillboardAsset", "height", BillboardAsset_Get_Custom_PropHeight,
                            BillboardAsset_Set_Custom_PropHeight),
        ORVIX_BIND_PROPERTY("OrvixEngine.BillboardAsset", "bottom", BillboardAsset_Get_Custom_PropBottom,
                            BillboardAsset_Set_Custom_PropBottom),
        BindInternalCall("OrvixEngine.BillboardAsset::get_imageCount", &BillboardAsset_Get_Custom_PropImageCount),
        BindInternalCall("OrvixEngine.BillboardAsset::get_vertexCount", &BillboardAsset_Get_Custom_PropVertexCount),
        BindInternalCall("OrvixEngine.BillboardAsset::get_indexCount", &BillboardAsset_Get_Custom_PropIndexCount),
        ORVIX_BIND_PROPERTY("OrvixEngine.BillboardAsset", "material", BillboardAsset_Get_Custom_PropMaterial,
                            BillboardAsset_Set_Custom_PropMaterial),
        BindInternalCall("OrvixEngine.BillboardAsset::MakeRenderMesh", &BillboardAsset_CUSTOM_MakeRenderMesh),
        BindInternalCall("OrvixEngine.BillboardAsset::MakePreviewMesh", &BillboardAsset_CUSTOM_MakePreviewMesh),
        BindInternalCall("OrvixEngine.BillboardAsset::MakeMaterialProperties",
                         &BillboardAsset_CUSTOM_MakeMaterialProperties),
        ORVIX_BIND_PROPERTY("OrvixEngine.BillboardRenderer", "billboard", BillboardRenderer_Get_Custom_PropBillboard,
                            BillboardRenderer_Set_Custom_PropBillboard),
    };
    // The division counts the entries after macro expansion, so the count follows the table when
    // lines are added.
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}

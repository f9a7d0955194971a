// Internal calls of OrvixEngine.SkinnedMeshRenderer: its mesh, bones and root
// bone, quality, bounds, baking and blend-shape weights.

#include <vector>

#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Meshes/Skinning/SkinnedMeshRenderer.h"
#include "Runtime/Mono/Interop/ScriptingObjects.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"
#include "Runtime/Scene/Transform/Transform.h"

// The accessor macros take the native class, the function name, the managed type and an expression
// in which `native` is the renderer and, in setters, `value` is the script's argument. The _REF
// forms handle a struct through a pointer, hence `*value` for the bounds.
ORVIX_BINDING_GET(SkinnedMeshRenderer, SkinnedMeshRenderer_Get_Custom_PropSharedMesh, ScriptingRef<Mesh>,
                  ObjectToScriptingObject(native->GetMesh()))
ORVIX_BINDING_SET(SkinnedMeshRenderer, SkinnedMeshRenderer_Set_Custom_PropSharedMesh, ScriptingRef<Mesh>,
                  native->SetMesh(ObjectCast<Mesh>(ScriptingObjectToObject(value))))
ORVIX_BINDING_GET(SkinnedMeshRenderer, SkinnedMeshRenderer_Get_Custom_PropRootBone, ScriptingRef<Transform>,
                  ObjectToScriptingObject(native->GetRootBone().Dereference()))
ORVIX_BINDING_SET(SkinnedMeshRenderer, SkinnedMeshRenderer_Set_Custom_PropRootBone, ScriptingRef<Transform>,
                  native->SetRootBone(PPtr<Transform>(value.Native())))
ORVIX_BINDING_GET(SkinnedMeshRenderer, SkinnedMeshRenderer_Get_Custom_PropQuality, ScriptingEnum<ManagedEnum::SkinQuality>, native->GetQuality())
ORVIX_BINDING_SET(SkinnedMeshRenderer, SkinnedMeshRenderer_Set_Custom_PropQuality, ScriptingEnum<ManagedEnum::SkinQuality>, native->SetQuality(value))
ORVIX_BINDING_GET(SkinnedMeshRenderer, SkinnedMeshRenderer_Get_Custom_PropUpdateWhenOffscreen, bool,
                  native->GetUpdateWhenOffscreen())
ORVIX_BINDING_SET(SkinnedMeshRenderer, SkinnedMeshRenderer_Set_Custom_PropUpdateWhenOffscreen, bool,
                  native->SetUpdateWhenOffscreen(value))
ORVIX_BINDING_GET_REF(SkinnedMeshRenderer, SkinnedMeshRenderer_CUSTOM_INTERNAL_get_localBounds, AABB,
                      native->GetLocalBounds())
ORVIX_BINDING_SET_REF(SkinnedMeshRenderer, SkinnedMeshRenderer_CUSTOM_INTERNAL_set_localBounds, AABB,
                      native->SetLocalBounds(*value))

// One transform per bone entry; null for those that do not resolve.
ScriptingArrayOf<Transform> SkinnedMeshRenderer_Get_Custom_PropBones(ScriptingRef<SkinnedMeshRenderer> self)
{
    // NativeOrRaise gives null once it has raised the exception for a lost renderer, and control
    // comes back here, so the function must return before it touches `native`.
    SkinnedMeshRenderer* native = self.NativeOrRaise();
    if (native == nullptr)
        return nullptr;
    // Unresolved bones are stored as null, not skipped, so element i of the array still belongs to
    // bone i. With three bones and the second gone, the script gets three elements with null in
    // the middle.
    std::vector<ScriptingObjectPtr> bones;
    for (const PPtr<Transform>& bone : native->GetBones())
        bones.push_back(ObjectToScriptingObject(bone.Dereference()));
    // The element class is passed explicitly, so the array can be typed as Transform even when it
    // is empty or holds nothing but nulls.
    return CreateScriptingArray(bones.data(), bones.size(), GetScriptingClassOfClassID(ClassID_Transform));
}

// Replaces the whole bone list in one SetBones call. Elements are converted in order and none is
// dropped, since a bone is identified by its position in the list.
void SkinnedMeshRenderer_Set_Custom_PropBones(ScriptingRef<SkinnedMeshRenderer> self, ScriptingArrayOf<Transform> value)
{
    SkinnedMeshRenderer* native = self.NativeOrRaise();
    if (native == nullptr)
        return;
    std::vector<PPtr<Transform> > bones;
    // A null array counts as zero elements, so assigning null from a script hands SetBones an
    // empty list and raises nothing.
    const size_t count = value != nullptr ? GetScriptingArrayLength(value) : 0;
    for (size_t i = 0; i < count; ++i)
        bones.push_back(PPtr<Transform>(ScriptingRef<Transform>(ScriptingArrayGetObject(value, i)).Native()));
    native->SetBones(bones);
}

// Bakes into a mesh the script already owns; no mesh is created here. Both the renderer and the
// target have to resolve before anything is written.
void SkinnedMeshRenderer_CUSTOM_BakeMesh(ScriptingRef<SkinnedMeshRenderer> self, ScriptingRef<Mesh> mesh)
{
    SkinnedMeshRenderer* native = self.NativeOrRaise();
    if (native == nullptr)
        return;
    // Resolved only after the renderer has passed its test, so a call with both arguments invalid
    // raises for the renderer alone.
    Mesh* target = NativeOrRaise<Mesh>(mesh);
    if (target != nullptr)
        native->BakeMesh(*target);
}

// Returns 0 when the renderer is gone, after the exception has been raised. The index goes on
// unchecked, so its range is a matter for the renderer's own GetBlendShapeWeight.
float SkinnedMeshRenderer_CUSTOM_GetBlendShapeWeight(ScriptingRef<SkinnedMeshRenderer> self, int index)
{
    SkinnedMeshRenderer* native = self.NativeOrRaise();
    return native != nullptr ? native->GetBlendShapeWeight(index) : 0.0f;
}

// Does nothing beyond raising when the renderer is gone. Index and weight are forwarded as given,
// with no clamping at this level.
void SkinnedMeshRenderer_CUSTOM_SetBlendShapeWeight(ScriptingRef<SkinnedMeshRenderer> self, int index, float value)
{
    if (SkinnedMeshRenderer* native = self.NativeOrRaise())
        native->SetBlendShapeWeight(index, value);
}

// Has to run before scripts use the class, since it ties the managed method names to the functions
// above.
void RegisterInternalCalls_OrvixEngineSkinnedMeshRenderer()
{
    // The names must match the managed declarations exactly. Bounds use INTERNAL_ names because
    // they cross by reference, unlike the plain get_ and set_ properties. Being static, the table
    // outlives this call.
    static const InternalCallEntry kEntries[] = {
        BindInternalCall("OrvixEngine.SkinnedMeshRenderer::get_sharedMesh",
                         &SkinnedMeshRenderer_Get_Custom_PropSharedMesh),
        BindInternalCall("OrvixEngine.SkinnedMeshRenderer::set_sharedMesh",
                         &SkinnedMeshRenderer_Set_Custom_PropSharedMesh),
        BindInternalCall("OrvixEngine.SkinnedMeshRenderer::get_bones", &SkinnedMeshRenderer_Get_Custom_PropBones),
        BindInternalCall("OrvixEngine.SkinnedMeshRenderer::set_bones", &SkinnedMeshRenderer_Set_Custom_PropBones),
        BindInternalCall("OrvixEngine.SkinnedMeshRenderer::get_rootBone", &SkinnedMeshRenderer_Get_Custom_PropRootBone),
        BindInternalCall("OrvixEngine.SkinnedMeshRenderer::set_rootBone", &SkinnedMeshRenderer_Set_Custom_PropRootBone),
        BindInternalCall("OrvixEngine.SkinnedMeshRenderer::get_quality", &SkinnedMeshRenderer_Get_Custom_PropQuality),
        BindInternalCall("OrvixEngine.SkinnedMeshRenderer::set_quality", &SkinnedMeshRenderer_Set_Custom_PropQuality),
        BindInternalCall("OrvixEngine.SkinnedMeshRenderer::get_updateWhenOffscreen",
                         &SkinnedMeshRenderer_Get_Custom_PropUpdateWhenOffscreen),
        BindInternalCall("OrvixEngine.SkinnedMeshRenderer::set_updateWhenOffscreen",
                         &SkinnedMeshRenderer_Set_Custom_PropUpdateWhenOffscreen),
        BindInternalCall("OrvixEngine.SkinnedMeshRenderer::INTERNAL_get_localBounds",
                         &SkinnedMeshRenderer_CUSTOM_INTERNAL_get_localBounds),
        BindInternalCall("OrvixEngine.SkinnedMeshRenderer::INTERNAL_set_localBounds",
                         &SkinnedMeshRenderer_CUSTOM_INTERNAL_set_localBounds),
        BindInternalCall("OrvixEngine.SkinnedMeshRenderer::BakeMesh", &SkinnedMeshRenderer_CUSTOM_BakeMesh),
        BindInternalCall("OrvixEngine.SkinnedMeshRenderer::GetBlendShapeWeight",
                         &SkinnedMeshRenderer_CUSTOM_GetBlendShapeWeight),
        BindInternalCall("OrvixEngine.SkinnedMeshRenderer::SetBlendShapeWeight",
                         &SkinnedMeshRenderer_CUSTOM_SetBlendShapeWeight),
    };
    // The count comes from the table's own size, so a new entry needs no other change here.
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}

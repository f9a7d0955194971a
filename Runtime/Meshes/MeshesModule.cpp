// The meshes' and renderers' registration (see Core/Startup/EngineModules.def).
#include "Runtime/Core/Geometry/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Services/RendererServices.h"
#include "Runtime/Core/Startup/EngineModules.h"
#include "Runtime/GfxDevice/Batching/BatchRenderer.h"
#include "Runtime/GfxDevice/Device/GfxDeviceTypes.h"
#include "Runtime/Loading/BuiltinResources.h"
#include "Runtime/Meshes/Billboards/BillboardAsset.h"
#include "Runtime/Meshes/Billboards/BillboardBatchManager.h"
#include "Runtime/Meshes/Billboards/BillboardRenderer.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Meshes/Mesh/MeshCollisionViewCache.h"
#include "Runtime/Meshes/Renderers/MeshFilter.h"
#include "Runtime/Meshes/Renderers/LineRenderer.h"
#include "Runtime/Meshes/Renderers/MeshRenderer.h"
#include "Runtime/Meshes/Mesh/SharedMeshData.h"
#include "Runtime/Meshes/Skinning/SkinnedMeshRenderer.h"
#include "Runtime/Meshes/Renderers/SpriteRenderer.h"
#include "Runtime/Meshes/Renderers/Renderer.h"
#include "Runtime/Meshes/Renderers/TrailRenderer.h"
#include "Runtime/Meshes/Skinning/VertexTransformKernels.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Transform/RectTransform.h"
#include "Runtime/Textures/Texture/Sprite.h"

namespace
{
// What the engine asks of mesh filters, renderers and meshes.
class MeshesRendererServices : public RendererServices
{
public:
    void ProcessPendingSceneUpdates() override { Renderer::ProcessPendingSceneUpdates(); }
    void PrepareSkinnedMeshesForRendering() override { SkinnedMeshRenderer::UpdateAllSkinnedMeshes(); }
    // An object of another class fails the cast and gives null. The queries below treat a wrong
    // class the same way, with null, zero or false, so callers may pass objects they have not
    // checked.
    Object* GetSkinnedMeshRendererMesh(Object& object) override
    {
        SkinnedMeshRenderer* renderer = ObjectCast<SkinnedMeshRenderer>(&object);
        return renderer != nullptr ? renderer->GetMesh() : nullptr;
    }
    // Zero stands both for an empty mesh and for an object that is no mesh.
    uint32_t GetMeshVertexCount(Object& object) override
    {
        const Mesh* mesh = ObjectCast<Mesh>(&object);
        return mesh != nullptr ? static_cast<uint32_t>(mesh->GetVertexCount()) : 0;
    }
    // When the answer is false, out is left as the caller passed it.
    bool GetMeshCollisionView(Object& object, MeshCollisionView& out) override
    {
        const Mesh* mesh = ObjectCast<Mesh>(&object);
        if (mesh == nullptr)
            return false;
        m_CollisionView.Get(*mesh, out);
        return true;
    }
    // The result is untyped, so the caller has to remember which value of convex it asked with:
    // the two shapes come from different getters of the mesh.
    void* GetSharedPhysicsMesh(Object& object, bool convex) override
    {
        Mesh* mesh = ObjectCast<Mesh>(&object);
        if (mesh == nullptr)
            return nullptr;
        return convex ? mesh->GetCollisionConvexMesh() : mesh->GetCollisionTriangleMesh();
    }
    // For an object that is no mesh the node is left as it was, and the caller gets no sign of it.
    void AddMeshUser(Object& object, ListenerListNode& node) override
    {
        if (Mesh* mesh = ObjectCast<Mesh>(&object))
            mesh->AddObjectUser(node);
    }
    void SetSkinnedMeshRendererCloth(Object& object, Object* cloth) override
    {
        if (SkinnedMeshRenderer* renderer = ObjectCast<SkinnedMeshRenderer>(&object))
            renderer->SetCloth(cloth);
    }
    // The list is handed over here and read again by UploadClothVertices, so the two calls belong
    // together in this order.
    void SkinClothRenderers() override { SkinnedMeshRenderer::UpdateAllClothSkinnedMeshes(m_ClothRenderers); }
    void UploadClothVertices() override
    {
        SkinnedMeshRenderer::UploadClothVertices(m_ClothRenderers);
        // Emptied after the upload so that no raw renderer pointer outlives the step. A second
        // upload without new skinning finds an empty list.
        m_ClothRenderers.clear();
    }
    Object* FindRendererByInstanceID(int instanceID) override
    {
        return ObjectCast<Renderer>(Object::IDToPointer(instanceID));
    }
    Object* GetRendererMesh(Object& object, int& outStaticBatch, Object*& outAdditionalStreams) override
    {
        MeshRenderer* renderer = ObjectCast<MeshRenderer>(&object);
        // Both outputs are given a value before the early return, so a caller may read them even
        // when the result is null.
        outStaticBatch = renderer != nullptr ? renderer->GetStaticBatchIndex() : 0;
        outAdditionalStreams = nullptr;
        if (renderer == nullptr)
            return nullptr;
        // The additional streams are known by instance ID and have to be resolved through a
        // temporary PPtr, while the main mesh is the pointer the renderer has already cached.
        outAdditionalStreams = PPtr<Mesh>(renderer->GetAdditionalVertexStreamsInstanceID()).Dereference();
        return renderer->GetCachedMesh();
    }
    Object* GetDrawerMesh(BaseRenderer& drawer) override { return drawer.GetBatchMesh(); }
    const MaterialPropertyBlock* GetDrawerCustomProperties(BaseRenderer& drawer) override
    {
        return drawer.GetCustomProperties();
    }
    // Both outputs are written only on success; after false they still hold the caller's values.
    bool GetRendererTransform(Object& object, Matrix4x4f& outWorld, int& outTransformType) override
    {
        Renderer* renderer = ObjectCast<Renderer>(&object);
        if (renderer == nullptr)
            return false;
        outWorld = renderer->GetWorldMatrix();
        outTransformType = renderer->GetTransformType();
        return true;
    }
    const MaterialPropertyBlock* GetRendererCustomProperties(Object& object) override
    {
        Renderer* renderer = ObjectCast<Renderer>(&object);
        return renderer != nullptr ? renderer->GetCustomProperties() : nullptr;
    }
    // An object that is no renderer draws nothing and reports nothing.
    void DrawRendererSubmesh(Object& object, int submesh, const VertexInputBindings& bindings) override
    {
        if (Renderer* renderer = ObjectCast<Renderer>(&object))
            renderer->Render(submesh, bindings);
    }
    void SetMeshFilterMesh(Orvix::Component& meshFilter, Object* mesh) override
    {
        // Goes through SetSharedMesh rather than setting the field, so the MeshRenderer on the
        // same game object follows at once. An object of a class other than Mesh ends up as a null
        // mesh and so clears the filter.
        if (MeshFilter* filter = ObjectCast<MeshFilter>(&meshFilter))
            filter->SetSharedMesh(PPtr<Mesh>(ObjectCast<Mesh>(mesh)));
    }
    Object* GetMeshFilterMesh(Orvix::Component& meshFilter) override
    {
        MeshFilter* filter = ObjectCast<MeshFilter>(&meshFilter);
        return filter != nullptr ? filter->GetMeshPPtr().Dereference() : nullptr;
    }
    // Success means that at least one vertex stream came back. Since the mesh fills out before
    // that is known, out may have changed even when the answer is false.
    bool GetMeshDrawBuffers(Object& object, uint32_t channelMask, Object* additionalStreams, MeshDrawBuffers& out) override
    {
        Mesh* mesh = ObjectCast<Mesh>(&object);
        if (mesh == nullptr)
            return false;
        mesh->GetDrawBuffers(out, channelMask, ObjectCast<Mesh>(additionalStreams));
        return out.streamCount != 0;
    }
    int GetSubmeshCount(Object& object) override
    {
        Mesh* mesh = ObjectCast<Mesh>(&object);
        return mesh != nullptr ? static_cast<int>(mesh->GetSubMeshCount()) : 0;
    }
    bool GetSubmeshDrawRange(Object& object, int submesh, bool tessellation, DrawBuffersRange& out) override
    {
        Mesh* mesh = ObjectCast<Mesh>(&object);
        // With two submeshes, 0 and 1 pass while -1 and 2 are refused, and out is left untouched
        // then.
        if (mesh == nullptr || submesh < 0 || static_cast<size_t>(submesh) >= mesh->GetSubMeshCount())
            return false;
        // Tessellated drawing asks for variant 1 of the submesh and other drawing for variant 0,
        // so topology and index range must be taken from this result and not from the plain
        // submesh.
        const SubMesh sub = mesh->GetSubMeshForDrawing(submesh, tessellation ? 1 : 0);
        out.topology = sub.topology;
        out.firstIndexByte = sub.firstByte;
        out.indexCount = sub.indexCount;
        // No offset is added to the indices; the vertices used are described by firstVertex and
        // vertexCount alone.
        out.baseVertex = 0;
        out.firstVertex = sub.firstVertex;
        out.vertexCount = sub.vertexCount;
        return true;
    }
    bool GetMeshBatchSource(Object& object, int submesh, BatchVertexSource& out, const uint16_t*& outIndices) override
    {
        // Cleared before any test, so a refused object or a negative submesh leaves a null index
        // pointer instead of the caller's old one.
        outIndices = nullptr;
        const Mesh* mesh = ObjectCast<Mesh>(&object);
        return mesh != nullptr && submesh >= 0 && mesh->GetBatchSource(submesh, out, outIndices);
    }
    // The mesh returns a reference, so null means only that the object was no mesh.
    ThreadSharedObject* AcquireSharedMeshData(Object& object) override
    {
        Mesh* mesh = ObjectCast<Mesh>(&object);
        return mesh != nullptr ? &mesh->AcquireSharedMeshData() : nullptr;
    }
    Object* GetBuiltinMesh(const char* name) override { return GetBuiltinResource<Mesh>(ClassID_Mesh, name); }
    Object* GetDefaultMaterial() override { return Orvix::GetDefaultMaterial(); }
    Object* GetSpriteRendererSprite(Orvix::Component& spriteRenderer) override
    {
        SpriteRenderer* renderer = ObjectCast<SpriteRenderer>(&spriteRenderer);
        return renderer != nullptr ? renderer->GetSprite().Dereference() : nullptr;
    }
    bool GetSpriteRendererInfo(Orvix::Component& spriteRenderer, RectTransformSpriteInfo& out) override
    {
        // The helper returns either null or what the renderer's sprite reference resolves to,
        // which is why a static cast is enough here.
        const Sprite* sprite = static_cast<const Sprite*>(GetSpriteRendererSprite(spriteRenderer));
        if (sprite == nullptr)
            return false;
        const AABB bounds = CalculateSpriteBounds(*sprite);
        // The rect's size is passed on unscaled, with pixelsToUnits beside it; the caller combines
        // the two. Centre and extent come from the sprite's calculated bounds instead.
        out.rectSize = Vector2f(sprite->GetRect().width, sprite->GetRect().height);
        out.pixelsToUnits = sprite->GetPixelsToUnits();
        out.boundsCenter = bounds.GetCenter();
        out.boundsExtent = bounds.GetExtent();
        return true;
    }
    bool GetRendererLocalBounds(Orvix::GameObject& gameObject, AABB& out) override
    {
        // Set first, so each false return below leaves an empty box at the origin.
        out = AABB(Vector3f::zero, Vector3f::zero);
        Renderer* renderer = static_cast<Renderer*>(gameObject.QueryComponentByType(ClassID_Renderer));
        Transform* transform = gameObject.GetTransformComponent();
        if (renderer == nullptr || transform == nullptr)
            return false;
        // Reading the world matrix refreshes the local bounds along with it.
        const Matrix4x4f& rendererWorld = renderer->GetWorldMatrix();
        const AABB& local = renderer->GetLocalBounds();
        // Only a box without size on all three axes is refused. A flat one, say with extent (1, 1,
        // 0), still counts.
        if (local.GetExtent() == Vector3f::zero)
            return false;
        // A renderer drawn under another matrix than its own Transform's is seen from the game object.
        Matrix4x4f toGameObject;
        // Takes renderer space to world space and from there into the game object's space. When
        // the renderer uses its own Transform's matrix the two cancel out, and the result is the
        // local box apart from rounding.
        MultiplyMatrices4x4(transform->GetWorldToLocalMatrix(), rendererWorld, toGameObject);
        TransformAABB(local, toGameObject, out);
        return true;
    }
    void SetRendererMaterial(Orvix::Component& component, int index, Object* material) override
    {
        Renderer* renderer = ObjectCast<Renderer>(&component);
        // A negative index is refused before the count is looked at, as growing the list could
        // never make room for it.
        if (renderer == nullptr || index < 0)
            return;
        // Grows the list just far enough: with one slot and index 3 it becomes four slots, and
        // slots 1 and 2 are left for the caller to fill. It never shrinks here.
        if (index >= renderer->GetMaterialCount())
            renderer->SetMaterialCount(index + 1);
        // An object that is no material becomes a null reference, which empties the slot.
        renderer->SetMaterial(PPtr<Orvix::Material>(ObjectCast<Orvix::Material>(material)), index);
    }

private:
    // Skinned for the cloth step in progress: skinned before it, uploaded after.
    std::vector<SkinnedMeshRenderer*> m_ClothRenderers;
    // One cache serves all collision view requests and lives as long as this service object.
    MeshCollisionViewCache m_CollisionView;
};

// Installed by address in StartMeshes, so it has static storage: the slot's pointer stays valid
// until StopMeshes removes it.
MeshesRendererServices s_MeshesRendererServices;

// Hands over, for each class, its register function and where it has them its initialize and
// cleanup functions; null marks a step the class does without. The service slot and the batch
// kernel are filled last, after the classes are known.
void StartMeshes()
{
    OverrideRegisterClassFunction(ClassID_Mesh, &RegisterClass_Mesh, nullptr, nullptr, &CleanupClass_Mesh);
    // The cleanup given here tears down the batch manager, which the billboard assets share.
    OverrideRegisterClassFunction(ClassID_BillboardAsset, &RegisterClass_BillboardAsset, nullptr, nullptr,
                                  &DestroyBillboardBatchManager);
    OverrideRegisterClassFunction(ClassID_Renderer, &RegisterClass_Renderer, &InitializeClass_Renderer);
    OverrideRegisterClassFunction(ClassID_MeshRenderer, &RegisterClass_MeshRenderer, &InitializeClass_MeshRenderer);
    OverrideRegisterClassFunction(ClassID_BillboardRenderer, &RegisterClass_BillboardRenderer, nullptr, nullptr,
                                  &DestroyBillboardRendererRegistry);
    OverrideRegisterClassFunction(ClassID_MeshFilter, &RegisterClass_MeshFilter, &InitializeClass_MeshFilter);
    OverrideRegisterClassFunction(ClassID_SpriteRenderer, &RegisterClass_SpriteRenderer, &InitializeClass_SpriteRenderer,
                                  nullptr, &CleanupClass_SpriteRenderer);
    OverrideRegisterClassFunction(ClassID_LineRenderer, &RegisterClass_LineRenderer);
    OverrideRegisterClassFunction(ClassID_TrailRenderer, &RegisterClass_TrailRenderer, &InitializeClass_TrailRenderer);
    OverrideRegisterClassFunction(ClassID_SkinnedMeshRenderer, &RegisterClass_SkinnedMeshRenderer,
                                  &InitializeClass_SkinnedMeshRenderer, nullptr, &CleanupClass_SkinnedMeshRenderer);
    GetRendererServicesSlot().Install(&s_MeshesRendererServices);
    GetBatchVertexKernelHook().Install(&TransformVerticesForBatch);
}

// Undoes StartMeshes in reverse: first the kernel and the services, then the class overrides. Each
// Uninstall gets the same pointer that was installed.
void StopMeshes()
{
    GetBatchVertexKernelHook().Uninstall(&TransformVerticesForBatch);
    GetRendererServicesSlot().Uninstall(&s_MeshesRendererServices);
    // Has to name the same classes as StartMeshes. One added there but not here would keep its
    // override, with pointers to this module's functions, after the module has stopped.
    static const int kMeshesClasses[] = {ClassID_Mesh, ClassID_BillboardAsset, ClassID_Renderer, ClassID_MeshRenderer,
                                         ClassID_BillboardRenderer, ClassID_MeshFilter, ClassID_SpriteRenderer,
                                         ClassID_LineRenderer, ClassID_TrailRenderer, ClassID_SkinnedMeshRenderer};
    // The count is taken from the array itself, so it follows when a class is added.
    RemoveRegisterClassOverrides(kMeshesClasses, sizeof(kMeshesClasses) / sizeof(kMeshesClasses[0]));
}
}

// Only declares the module by name with its two functions; nothing is registered until StartMeshes
// is called.
void RegisterEngineModule_Meshes()
{
    DeclareEngineModule({"Meshes", &StartMeshes, &StopMeshes});
}

/*
 * Draws billboard renderers with the meshes and materials that the batch manager generates. A
 * renderer registers while it is in a scene; the registry groups renderers by asset ID, takes one
 * manager reference for each, and passes a group its material and mesh whenever Refresh finds new
 * ones. Rendering first sends the camera vectors, then draws a lone billboard with its own mesh
 * and world matrix, and a longer run through the manager's BeginBatch, AddInstance and EndBatch.
 */
#include "Runtime/Meshes/Billboards/BillboardRenderer.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/GfxDevice/Batching/BatchRenderer.h"
#include "Runtime/GfxDevice/Batching/DrawUtil.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Shaders/MaterialPropertyBlock.h"
#include "Runtime/GfxDevice/Shaders/ShaderPropertyName.h"
#include "Runtime/Meshes/Billboards/BillboardBatchManager.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"
#include "Runtime/Shaders/Material.h"

namespace
{

Object* BillboardRendererFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<BillboardRenderer>(label);
}

}

// Reads the view matrix the device holds at this moment, so the camera must be set before the
// call. If the matrix cannot be inverted, nothing is sent.
void ApplyBillboardCameraProperties()
{
    GfxDevice& device = GetGfxDevice();
    Matrix4x4f view, cameraToWorld;
    device.GetViewMatrix(view);
    if (!Matrix4x4f::Invert(view, cameraToWorld))
        return;
    // The view looks down its -z: the camera's own z axis is the other way.
    for (int row = 0; row < 3; ++row)
        cameraToWorld.Get(row, 2) = -cameraToWorld.Get(row, 2);
    MaterialPropertyBlock block;
    GetBillboardBatchManager().SetCameraProperties(block, cameraToWorld);
    block.ComputeHash();
    device.SetShaderProperties(block);
}

BillboardRenderer::BillboardRenderer(MemLabelIdentifier label)
    : Renderer(label, kRendererBillboard), m_Registered(false), m_ScaleX(1.0f), m_ScaleY(1.0f), m_Rotation(0.0f),
      m_Extra(0.0f)
{
}

BillboardRenderer::~BillboardRenderer() {}

template<class TransferFunction>
void BillboardRenderer::Transfer(TransferFunction& transfer)
{
    Renderer::Transfer(transfer);
    transfer.Transfer(m_Billboard, "m_Billboard");
}

IMPLEMENT_OBJECT_SERIALIZE(BillboardRenderer)
INSTANTIATE_OBJECT_TRANSFER(BillboardRenderer)

void BillboardRenderer::MainThreadCleanup()
{
    // The destructor does not unregister, so this call is what takes the renderer out of the
    // registry, which keeps a plain pointer to it.
    Unregister();
    Renderer::MainThreadCleanup();
}

// The flag keeps the registry's add and remove calls in pairs, so repeated calls do not raise the
// manager's reference count.
void BillboardRenderer::Register()
{
    if (m_Registered)
        return;
    GetBillboardRendererRegistry().Register(*this);
    m_Registered = true;
}

void BillboardRenderer::Unregister()
{
    if (!m_Registered)
        return;
    GetBillboardRendererRegistry().Unregister(*this);
    m_Registered = false;
}

void BillboardRenderer::SetBatchData(PPtr<Orvix::Material> material, PPtr<Mesh> mesh)
{
    m_BatchMaterial = material;
    m_RenderMesh = mesh;
}

namespace
{
std::unique_ptr<BillboardRendererRegistry> s_Registry;

template<class T>
PPtr<T> RefTo(T* object)
{
    return PPtr<T>(object != nullptr ? object->GetInstanceID() : 0);
}
}

// The first renderer of an asset starts without material and mesh and can get them from Refresh;
// later ones take what the record already holds.
void BillboardRendererRegistry::Register(BillboardRenderer& renderer)
{
    const int asset = renderer.m_Billboard.GetInstanceID();
    GetBillboardBatchManager().AddBillboardAsset(asset);
    std::map<int, Record>::iterator found = m_Records.find(asset);
    if (found == m_Records.end())
    {
        renderer.SetBatchData(PPtr<Orvix::Material>(), PPtr<Mesh>());
        found = m_Records.emplace(asset, Record()).first;
    }
    else
        renderer.SetBatchData(found->second.material, found->second.mesh);
    found->second.renderers.push_back(&renderer);
}

// Finds the record by the renderer's present asset, so m_Billboard must still be the one it
// registered with. An emptied record stays until Refresh drops it. Removing the last reference
// destroys the generated mesh, so the renderer's references are cleared as well.
void BillboardRendererRegistry::Unregister(BillboardRenderer& renderer)
{
    const int asset = renderer.m_Billboard.GetInstanceID();
    std::map<int, Record>::iterator found = m_Records.find(asset);
    if (found != m_Records.end())
    {
        std::vector<BillboardRenderer*>& list = found->second.renderers;
        list.erase(std::remove(list.begin(), list.end(), &renderer), list.end());
    }
    GetBillboardBatchManager().RemoveBillboardAsset(asset);
    renderer.SetBatchData(PPtr<Orvix::Material>(), PPtr<Mesh>());
}

// Asking for the material also makes the manager rebuild a dirty one in place, so a record skipped
// as unchanged still shows new values. Edits to an asset arrive only once the manager's
// RefreshBatches has taken them in.
void BillboardRendererRegistry::Refresh()
{
    for (std::map<int, Record>::iterator it = m_Records.begin(); it != m_Records.end();)
        it = it->second.renderers.empty() ? m_Records.erase(it) : std::next(it);
    BillboardBatchManager& manager = GetBillboardBatchManager();
    for (std::pair<const int, Record>& pair : m_Records)
    {
        Record& record = pair.second;
        const PPtr<Orvix::Material> material = RefTo(manager.GetRendererMaterial(pair.first));
        const PPtr<Mesh> mesh = RefTo(manager.GetRenderMesh(pair.first));
        if (record.handedOut && material == record.material && mesh == record.mesh)
            continue;
        record.handedOut = true;
        record.material = material;
        record.mesh = mesh;
        for (BillboardRenderer* renderer : record.renderers)
            renderer->SetBatchData(material, mesh);
    }
}

BillboardRendererRegistry& GetBillboardRendererRegistry()
{
    if (!s_Registry)
        s_Registry.reset(new BillboardRendererRegistry);
    return *s_Registry;
}

BillboardRendererRegistry* GetBillboardRendererRegistryPtr()
{
    return s_Registry.get();
}

void DestroyBillboardRendererRegistry()
{
    s_Registry.reset();
}

void BillboardRenderer::SetBillboard(PPtr<BillboardAsset> asset)
{
    if (asset == m_Billboard)
        return;
    const bool registered = m_Registered;
    // Has to come before the assignment: Unregister looks up the old asset through m_Billboard,
    // and Register then uses the new one.
    Unregister();
    m_Billboard = asset;
    if (registered)
        Register();
    SetDirty();
}

void BillboardRenderer::UpdateSceneMembership()
{
    Renderer::UpdateSceneMembership();
    if (GetSceneHandle() != -1)
        Register();
    else
        Unregister();
    if (m_Registered)
    {
        // Asks the manager directly, so a renderer that has just joined a scene need not wait for
        // the next Refresh.
        BillboardBatchManager& manager = GetBillboardBatchManager();
        SetBatchData(RefTo(manager.GetRendererMaterial(m_Billboard.GetInstanceID())),
                     RefTo(manager.GetRenderMesh(m_Billboard.GetInstanceID())));
    }
    else
        SetBatchData(PPtr<Orvix::Material>(), PPtr<Mesh>());
}

Orvix::Material* BillboardRenderer::GetBatchMaterial() const
{
    return m_BatchMaterial;
}

Mesh* BillboardRenderer::GetRenderMesh() const
{
    return m_RenderMesh;
}

// One generated material serves the whole billboard, so the index is ignored.
PPtr<Orvix::Material> BillboardRenderer::GetMaterial(int) const
{
    return m_BatchMaterial;
}

void BillboardRenderer::UpdateTransformInfo()
{
    // Read before the base call, so that whatever it does to the flag cannot hide the move.
    const bool moved = m_TransformDirty;
    Renderer::UpdateTransformInfo();
    const Transform* transform = GetTransform();
    if (!moved || transform == nullptr)
        return;
    const Vector3f scale = transform->GetWorldScaleLossy();
    m_ScaleX = scale.x;
    m_ScaleY = scale.y;
    Vector3f euler;
    QuaternionToEuler(transform->GetRotation(), euler);
    // Wraps the angle into one turn: 7.0 becomes about 0.717 and -1.0 about 5.283.
    m_Rotation = euler.y - std::floor(euler.y / kBillboardTwoPi) * kBillboardTwoPi;
    // The quad turns in the shader: the matrix only places and scales it.
    Matrix4x4f translate, scaled;
    translate.SetTranslate(transform->GetPosition());
    // The quad turns around the vertical axis, so its width can lie along x or z, and both take
    // the x scale.
    scaled.SetScale(Vector3f(scale.x, scale.y, scale.x));
    m_WorldMatrix = translate * scaled;
    TransformAABB(m_LocalAABB, m_WorldMatrix, m_WorldAABB);
}

void BillboardRenderer::UpdateLocalAABB()
{
    const BillboardAsset* asset = m_Billboard;
    if (asset == nullptr)
    {
        m_LocalAABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
        return;
    }
    const BillboardAssetData& d = asset->GetData();
    // Centre and half sizes. With bottom -1 and height 10 the centre lies at y = 4, and the box
    // reaches from -1 to 9.
    m_LocalAABB = AABB(Vector3f(0, d.bottom + d.height * 0.5f, 0),
                       Vector3f(d.width * 0.5f, d.height * 0.5f, d.height * 0.5f));
}

void BillboardRenderer::RenderSingle(const VertexInputBindings& bindings) const
{
    Mesh* mesh = GetRenderMesh();
    if (mesh == nullptr)
        return;
    MaterialPropertyBlock block;
    // The scale stays 1 because the world matrix set for this draw already holds it. A batched
    // instance has no matrix of its own and passes m_ScaleX and m_ScaleY instead.
    const float instance[4] = {1.0f, 1.0f, m_Rotation, m_Extra};
    block.AddVector(FastPropertyName::Intern("_InstanceData"), instance);
    block.ComputeHash();
    GetGfxDevice().SetShaderProperties(block);
    DrawMeshSubmesh(bindings, *mesh, 0, nullptr);
}

void BillboardRenderer::Render(int, const VertexInputBindings& bindings)
{
    if (GetBatchMaterial() == nullptr || GetRenderMesh() == nullptr)
        return;
    ApplyBillboardCameraProperties();
    if (m_CustomProperties != nullptr)
        GetGfxDevice().SetShaderProperties(*m_CustomProperties);
    RenderSingle(bindings);
}

// The nodes must share one batch material and one set of custom properties, because both are taken
// from the first node alone. AddInstance drops a billboard whose asset is not in that material's
// batch.
void BillboardRenderer::RenderMultiple(const RenderNode* nodes, int nodeCount, bool dynamicBatching,
                                       const VertexInputBindings& bindings)
{
    if (nodeCount <= 0)
        return;
    ApplyBillboardCameraProperties();
    const BillboardRenderer* first = static_cast<const BillboardRenderer*>(static_cast<Renderer*>(nodes[0].renderer));
    if (first->m_CustomProperties != nullptr)
        GetGfxDevice().SetShaderProperties(*first->m_CustomProperties);
    BillboardBatchManager& manager = GetBillboardBatchManager();
    std::vector<uint32_t> vertexCounts(static_cast<size_t>(nodeCount)), indexCounts(static_cast<size_t>(nodeCount));
    for (int i = 0; i < nodeCount; ++i)
    {
        const Mesh* mesh = static_cast<const BillboardRenderer*>(static_cast<Renderer*>(nodes[i].renderer))->GetRenderMesh();
        vertexCounts[static_cast<size_t>(i)] = mesh != nullptr ? static_cast<uint32_t>(mesh->GetVertexCount()) : 0u;
        indexCounts[static_cast<size_t>(i)] = mesh != nullptr ? mesh->GetTotalIndexCount() : 0u;
    }
    std::vector<int> runEnds;
    SplitBillboardRuns(vertexCounts.data(), indexCounts.data(), nodeCount, dynamicBatching, runEnds);
    int start = 0;
    for (int end : runEnds)
    {
        // A lone billboard is drawn with its node's full matrix. In a longer run only the position
        // comes from the matrix, while scale and rotation come from the renderer.
        if (end - start == 1)
        {
            const BillboardRenderer* r = static_cast<const BillboardRenderer*>(static_cast<Renderer*>(nodes[start].renderer));
            SetDeviceWorldMatrix(nodes[start].worldMatrix, nodes[start].transformType);
            r->RenderSingle(bindings);
        }
        else if (manager.BeginBatch(first->GetBatchMaterial(), bindings))
        {
            for (int i = start; i < end; ++i)
            {
                const BillboardRenderer* r = static_cast<const BillboardRenderer*>(static_cast<Renderer*>(nodes[i].renderer));
                manager.AddInstance(r->m_Billboard.GetInstanceID(), nodes[i].worldMatrix.GetPosition(), r->m_ScaleX,
                                    r->m_ScaleY, r->m_Rotation, r->m_Extra);
            }
            manager.EndBatch();
        }
        start = end;
    }
}

// Stores the exclusive end of each run. Without batching, three billboards give 1, 2, 3; with it,
// three of 30000 vertices each give 2, 3, because 90000 would pass 65535. A billboard that is over
// a limit by itself still gets its own run, and a count of 0 gives none.
void SplitBillboardRuns(const uint32_t* vertexCounts, const uint32_t* indexCounts, int count, bool batching,
                        std::vector<int>& runEnds)
{
    runEnds.clear();
    uint32_t vertices = 0, indices = 0;
    for (int i = 0; i < count; ++i)
    {
        // A run that took this billboard too would index past 16 bits: it ends before it.
        const bool full = vertices + vertexCounts[i] > 0xFFFFu || indices + indexCounts[i] > 32000u;
        if (i > 0 && (!batching || full))
        {
            runEnds.push_back(i);
            vertices = indices = 0;
        }
        vertices += vertexCounts[i];
        indices += indexCounts[i];
    }
    if (count > 0)
        runEnds.push_back(count);
}

void RegisterClass_BillboardRenderer()
{
    // The base class is named as parent below, so it is registered first if that has not happened
    // yet.
    if (Object::GetClassRecord(ClassID_Renderer) == nullptr)
        RegisterClassByID(ClassID_Renderer);
    Object::RegisterClass(ClassID_BillboardRenderer, ClassID_Renderer, "BillboardRenderer", sizeof(BillboardRenderer),
                          &BillboardRendererFactory, false, true);
}

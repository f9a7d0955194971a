/*
 * Gives a tree's renderer its wind when the will-render message reaches the Tree component. With a
 * wind asset, UpdateTreeWind fills wind properties that the matching renderers of an LOD group
 * share; without one, a single force vector goes into the renderer's property block. One tree of
 * the group holds the wind state and time stamp, so whichever renderer is asked first in a frame
 * does the computing and the rest reuse it.
 */
#include "Runtime/Terrain/Tree.h"

#include <cstring>

#include "Runtime/Core/Messages/EngineMessages.h"
#include "Runtime/Core/Messages/MessageHandlerTable.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/GfxDevice/Shaders/MaterialPropertyBlock.h"
#include "Runtime/GfxDevice/Shaders/ShaderPropertyName.h"
#include "Runtime/Meshes/Billboards/BillboardRenderer.h"
#include "Runtime/Meshes/Renderers/MeshRenderer.h"
#include "Runtime/Meshes/Renderers/Renderer.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/SceneRendering/Culling/LODGroup.h"
#include "Runtime/SceneRendering/Wind/SpeedTreeWindAsset.h"
#include "Runtime/SceneRendering/Wind/WindZone.h"
#include "Runtime/Scene/Managers/TimeManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"

namespace
{
Object* TreeFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<Tree>(label);
}

void HandleWillRenderObject(Object* receiver, int, MessageData&)
{
    static_cast<Tree*>(receiver)->UpdateWind();
}
}

// The stamp of -1 differs from the 0 used when there is no time manager, so even a first update at
// time 0 computes the wind.
Tree::Tree(MemLabelIdentifier label) : Orvix::Component(label), m_LastWindTime(-1.0f)
{
    memset(&m_WindState, 0, sizeof(m_WindState));
}

Tree::~Tree() {}

template<class TransferFunction>
void Tree::Transfer(TransferFunction& transfer)
{
    Orvix::Component::Transfer(transfer);
    transfer.Transfer(m_SpeedTreeWindAsset, "m_SpeedTreeWindAsset");
}

IMPLEMENT_OBJECT_SERIALIZE(Tree)
INSTANTIATE_OBJECT_TRANSFER(Tree)

Renderer* Tree::FirstRenderer() const
{
    Orvix::GameObject* go = GetGameObjectPtr();
    return go != nullptr ? static_cast<Renderer*>(go->QueryComponentByType(ClassID_Renderer)) : nullptr;
}

namespace
{
// The tree on a renderer's game object that uses the wind asset, or null.
Tree* TreeWithAsset(const Renderer* renderer, int assetID)
{
    if (renderer == nullptr)
        return nullptr;
    Tree* tree = static_cast<Tree*>(renderer->GetGameObject().QueryComponentExactClassID(ClassID_Tree));
    return tree != nullptr && tree->m_SpeedTreeWindAsset.GetInstanceID() == assetID ? tree : nullptr;
}
}

bool Tree::UpdateTreeWind(Renderer& renderer, SpeedTreeWindAsset& asset)
{
    static const int windQuality = FastPropertyName::Intern("_WindQuality");
    Orvix::Material* material =
        renderer.GetMaterialCount() > 0 ? static_cast<Orvix::Material*>(renderer.GetMaterial(0)) : nullptr;
    // No material, no such property or a quality of 0 all mean no tree wind. The stamp is reset
    // along with the block; otherwise a later call at the same time would take the emptied block
    // for a filled one.
    if (material == nullptr || !material->HasProperty(windQuality) || material->GetFloat(windQuality) == 0.0f)
    {
        m_LastWindTime = -1.0f;
        renderer.ClearPropertyBlock();
        return false;
    }
    // The group's first mesh renderer whose tree uses the asset computes the
    // wind once per frame; the group's other renderers copy it.
    const int assetID = asset.GetInstanceID();
    const LODGroup* group = renderer.GetLODGroup();
    // Without a group, or with no match in it, the renderer keeps its own wind.
    Tree* owner = this;
    Renderer* ownerRenderer = &renderer;
    // The first match owns, this tree included.
    bool found = false;
    // Levels are searched from 0 up, and only mesh renderers qualify. With matching meshes in
    // levels 0 and 1 and a billboard in level 2, all three settle on the level 0 mesh.
    if (group != nullptr)
        for (int level = 0; level < group->GetLODCount() && !found; ++level)
            for (const LODRenderer& slot : group->GetLOD(level).renderers)
            {
                Renderer* candidate = slot.renderer;
                Tree* tree = ObjectCast<MeshRenderer>(candidate) != nullptr ? TreeWithAsset(candidate, assetID) : nullptr;
                if (tree != nullptr)
                {
                    owner = tree;
                    ownerRenderer = candidate;
                    found = true;
                    break;
                }
            }
    const bool billboard = renderer.GetRendererType() == kRendererBillboard;
    MaterialPropertyBlock& shared = ownerRenderer->GetOrCreatePropertyBlock();
    const TimeManager* timeManager = GetTimeManagerPtr();
    const float time = timeManager != nullptr ? static_cast<float>(timeManager->GetCurTime()) : 0.0f;
    // The stamp is the owner's, so one computation serves the group. While the clock stands still,
    // the block already filled is kept.
    if (time != owner->m_LastWindTime)
    {
        AABB bounds = renderer.GetWorldBounds();
        if (group != nullptr)
        {
            // The box round the group's renderers that sway with this asset.
            MinMaxAABB box;
            // Unlike the owner search, this takes in billboards too. The box does not depend on
            // which renderer was asked first.
            for (int level = 0; level < group->GetLODCount(); ++level)
                for (const LODRenderer& slot : group->GetLOD(level).renderers)
                {
                    Renderer* member = slot.renderer;
                    if (TreeWithAsset(member, assetID) != nullptr)
                        box = MinMaxAABB::Combine(box, MinMaxAABB(member->GetWorldBounds()));
                }
            if (box.IsValid())
                bounds = AABB(box.GetCenter(), box.GetExtent());
        }
        SpeedTreeWindManager* manager = GetSpeedTreeWindManager();
        const SpeedTreeWindManager::WindData* wind =
            manager != nullptr ? manager->UpdateTreeWind(owner->m_WindState, bounds, asset) : nullptr;
        // With no manager to advance it, the state is zeroed, so a billboard gets phase 0 below
        // instead of an old one.
        if (manager == nullptr)
            memset(&owner->m_WindState, 0, sizeof(owner->m_WindState));
        // The third argument is true only for a billboard that owns its wind, which means no mesh
        // renderer matched. Otherwise the block belongs to a mesh, and billboards take their
        // values from it afterwards.
        FillWindProperties(shared, false, owner == this && billboard, wind, owner->m_WindState);
        owner->m_LastWindTime = time;
    }
    if (owner != this)
    {
        if (billboard)
            CopyBillboardWindProperties(renderer.GetOrCreatePropertyBlock(), shared);
        else if (ObjectCast<MeshRenderer>(&renderer) != nullptr)
            renderer.SetPropertyBlock(shared);
    }
    // Billboards of one batch share the wind's values; each carries its own phase.
    if (billboard)
        static_cast<BillboardRenderer&>(renderer).SetWindValue(owner->m_WindState.times[0]);
    static const int windEnabled = FastPropertyName::Intern("_WindEnabled");
    // Read from the owner's block, so a renderer that copied the wind reports the same answer as
    // its owner. A missing value counts as no wind.
    const float* enabled = shared.GetFloat(windEnabled);
    return enabled != nullptr && *enabled == 1.0f;
}

void Tree::UpdateWind()
{
    Renderer* renderer = FirstRenderer();
    if (renderer == nullptr)
        return;
    bool treeWind = false;
    if (SpeedTreeWindAsset* asset = ObjectCast<SpeedTreeWindAsset>(static_cast<Object*>(m_SpeedTreeWindAsset)))
        treeWind = UpdateTreeWind(*renderer, *asset);
    else
    {
        Vector4f wind = ComputeTotalWindForce(renderer->GetWorldBounds());
        MaterialPropertyBlock& block = renderer->GetOrCreatePropertyBlock();
        // Clearing leaves _Wind as the block's only property; anything else set on this renderer's
        // block is lost at each update.
        block.Clear();
        // Only the direction is turned into the tree's local space; w passes through unchanged.
        // Zero wind skips the transform but is still written, replacing the previous force.
        if (wind.x != 0.0f || wind.y != 0.0f || wind.z != 0.0f || wind.w != 0.0f)
        {
            const Vector3f local = GetGameObject().GetTransform().InverseTransformDirection(Vector3f(wind.x, wind.y, wind.z));
            wind = Vector4f(local.x, local.y, local.z, wind.w);
        }
        static const int windName = FastPropertyName::Intern("_Wind");
        const float values[4] = {wind.x, wind.y, wind.z, wind.w};
        block.AddVector(windName, values);
        // Hashed last so that the hash covers the vector just added.
        block.ComputeHash();
    }
    // The flag stays false on the force vector route, and other renderer types have none to set.
    if (MeshRenderer* mesh = ObjectCast<MeshRenderer>(renderer))
        mesh->SetTreeProperties(treeWind);
}

void Tree::WillDestroyComponent()
{
    // Without this the mesh would keep the last wind values and tree flag after the component that
    // updates them is gone.
    if (MeshRenderer* mesh = static_cast<MeshRenderer*>(GetGameObject().QueryComponentExactClassID(ClassID_MeshRenderer)))
    {
        mesh->ClearPropertyBlock();
        mesh->SetTreeProperties(false);
    }
}

void RegisterClass_Tree()
{
    // The base class must have its record before Tree names it as parent; the check avoids
    // registering it twice.
    if (Object::GetClassRecord(ClassID_Component) == nullptr)
        RegisterClassByID(ClassID_Component);
    Object::RegisterClass(ClassID_Tree, ClassID_Component, "Tree", sizeof(Tree), &TreeFactory, false, true);
}

void InitializeClass_Tree()
{
    RegisterMessageHandler(ClassID_Tree, kOnWillRenderObject, &HandleWillRenderObject, 0);
}

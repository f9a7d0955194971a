#include "Runtime/SceneRendering/Culling/LODGroup.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "Runtime/Core/Geometry/AABB.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Messages/EngineMessages.h"
#include "Runtime/Core/Messages/MessageHandlerTable.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Meshes/Renderers/Renderer.h"
#include "Runtime/Scene/GameObject/ComponentTransfer.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/SceneRendering/Culling/LODGroupManager.h"
#include "Runtime/Serialization/Transfer/MathTransfer.h"

namespace
{
const uint32_t kHiddenMetaFlag = 1;

Object* LODGroupFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<LODGroup>(label);
}

void HandleLODGroupTransformChanged(Object* receiver, int, MessageData& data)
{
    if (LODGroup* group = ObjectCast<LODGroup>(receiver))
        group->OnTransformChanged(data.GetInt());
}

uint32_t LevelBit(int level)
{
    return level < 32 ? 1u << level : 0u;
}
}

template<class TransferFunction>
void LODRenderer::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(renderer, "renderer", kHiddenMetaFlag);
}

template<class TransferFunction>
void LOD::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(screenRelativeHeight, "screenRelativeHeight");
    transfer.Transfer(fadeMode, "fadeMode");
    transfer.Transfer(fadeTransitionWidth, "fadeTransitionWidth");
    transfer.Transfer(renderers, "renderers");
}

LODGroup::LODGroup(MemLabelIdentifier label)
    : Orvix::Component(label), m_LocalReferencePoint(0.0f, 0.0f, 0.0f), m_Size(1.0f), m_LODGroupIndex(-1),
      m_Enabled(true)
{
}

LODGroup::~LODGroup() {}

template<class TransferFunction>
void LODGroup::Transfer(TransferFunction& transfer)
{
    Orvix::Component::Transfer(transfer);
    transfer.Transfer(m_LocalReferencePoint, "m_LocalReferencePoint", kMetaFlagVectorValue);
    transfer.Transfer(m_Size, "m_Size");
    transfer.Transfer(m_LODs, "m_LODs");
    transfer.Transfer(m_Enabled, "m_Enabled", kHiddenMetaFlag | kMetaFlagAlignBytes);
}

IMPLEMENT_OBJECT_SERIALIZE(LODGroup)
INSTANTIATE_OBJECT_TRANSFER(LODGroup)

void LODGroup::OnCreatedOrLoaded(AwakeFromLoadMode mode)
{
    Orvix::Component::OnCreatedOrLoaded(mode);
    RefreshRegistration();
    SyncManagerRegistration();
}

void LODGroup::RefreshRegistration()
{
    const Orvix::GameObject* go = GetGameObjectPtr();
    const bool active = go != nullptr && go->IsActiveInHierarchy();
    UnregisterFromManager();
    if (active)
        RegisterWithManager();
}

void LODGroup::CheckConsistency()
{
    Orvix::Component::CheckConsistency();
    if (m_LODs.size() > kMaximumLODLevels)
        m_LODs.resize(kMaximumLODLevels);
}

void LODGroup::Reset()
{
    Orvix::Component::Reset();
    m_LocalReferencePoint = Vector3f(0.0f, 0.0f, 0.0f);
    m_Size = 1.0f;
    m_LODs.clear();
}

void LODGroup::ResetDefaults()
{
    Orvix::Component::ResetDefaults();
    const float heights[3] = {0.6f, 0.3f, 0.1f};
    for (float h : heights)
    {
        LOD lod;
        lod.screenRelativeHeight = h;
        m_LODs.push_back(lod);
    }
}

void LODGroup::Deactivate(int operation)
{
    Orvix::Component::Deactivate(operation);
    UnregisterFromManager();
}

void LODGroup::SetLocalReferencePoint(const Vector3f& point)
{
    m_LocalReferencePoint = point;
    SyncManagerRegistration();
}

void LODGroup::SetSize(float size)
{
    m_Size = size;
    SyncManagerRegistration();
}

void LODGroup::SetEnabled(bool enabled)
{
    if (enabled == m_Enabled)
        return;
    m_Enabled = enabled;
    RefreshRegistration();
}

void LODGroup::SetLODs(const std::vector<LOD>& lods)
{
    if (&lods != &m_LODs)
        m_LODs = lods;
    SyncManagerRegistration();
}

void LODGroup::ForceLOD(int index)
{
    if (index >= GetLODCount() || m_LODGroupIndex < 0)
    {
        WarningStringWithContext("SetLODs: Attempting to force a LOD outside the number available LODs", GetInstanceID());
        return;
    }
    // A group registered while disabled owns no record: record 0 is reserved.
    LODGroupManager* manager = GetLODGroupManagerPtr();
    if (m_LODGroupIndex < 1 || manager == nullptr)
        return;
    manager->GetRecord(m_LODGroupIndex).forceLODMask = index >= 0 ? LevelBit(index) : 0u;
}

float LODGroup::GetWorldSpaceScale() const
{
    const Transform* t = GetTransformPtr();
    if (t == nullptr)
        return 1.0f;
    const Vector3f scale = t->GetWorldScaleLossy();
    return std::max(std::fabs(scale.x), std::max(std::fabs(scale.y), std::fabs(scale.z)));
}

void LODGroup::RecalculateBounds()
{
    const float inf = std::numeric_limits<float>::infinity();
    Vector3f minimum(inf, inf, inf), maximum(-inf, -inf, -inf);
    const Transform* own = GetTransformPtr();
    const Matrix4x4f worldToLocal = own != nullptr ? own->GetWorldToLocalMatrix() : Matrix4x4f();
    for (const LOD& lod : m_LODs)
    {
        for (const LODRenderer& entry : lod.renderers)
        {
            Renderer* renderer = entry.renderer.Dereference();
            if (renderer == nullptr || renderer->GetGameObjectPtr() == nullptr)
                continue;
            // A renderer without bounds adds nothing.
            const AABB& world = renderer->GetWorldBounds();
            const Vector3f extent = world.GetExtent();
            if (!std::isfinite(extent.x) || (extent.x == 0.0f && extent.y == 0.0f && extent.z == 0.0f))
                continue;
            // Its own box carried into the group's space by the corners: a
            // detour through the world box would grow with every turn.
            Matrix4x4f rendererToGroup;
            MultiplyMatrices4x4(worldToLocal, renderer->GetWorldMatrix(), rendererToGroup);
            AABB local;
            TransformAABB(renderer->GetLocalBounds(), rendererToGroup, local);
            minimum = Min(minimum, local.GetMin());
            maximum = Max(maximum, local.GetMax());
        }
    }
    if (minimum.x == inf && minimum.y == inf && minimum.z == inf && maximum.x == -inf && maximum.y == -inf &&
        maximum.z == -inf)
    {
        SetLocalReferencePoint(Vector3f(0.0f, 0.0f, 0.0f));
        SetSize(1.0f);
        return;
    }
    const Vector3f side = maximum - minimum;
    SetLocalReferencePoint((minimum + maximum) * 0.5f);
    SetSize(std::max(side.x, std::max(side.y, side.z)));
}

void LODGroup::GetLODGroupIndexAndMask(const Renderer& renderer, int& index, uint32_t& mask) const
{
    index = m_LODGroupIndex;
    mask = 0;
    const int id = renderer.GetInstanceID();
    for (int i = 0; i < GetLODCount(); ++i)
    {
        for (const LODRenderer& entry : m_LODs[i].renderers)
        {
            if (entry.renderer.GetInstanceID() == id)
                mask |= LevelBit(i);
        }
    }
}

void LODGroup::RegisterWithManager()
{
    int index = 0;
    LODGroupManager* manager = GetLODGroupManagerPtr();
    if (m_Enabled && manager != nullptr)
    {
        const Transform* t = GetTransformPtr();
        const Vector3f point = t != nullptr ? t->TransformPoint(m_LocalReferencePoint) : m_LocalReferencePoint;
        index = manager->AddLODGroup(*this, point, GetWorldSpaceSize());
    }
    m_LODGroupIndex = index;
    RegisterCachedRenderers();
}

void LODGroup::RegisterCachedRenderers()
{
    for (int i = 0; i < GetLODCount(); ++i)
    {
        const uint32_t bit = LevelBit(i);
        for (const LODRenderer& entry : m_LODs[i].renderers)
        {
            Renderer* renderer = entry.renderer.Dereference();
            if (renderer == nullptr)
                continue;
            if (renderer->GetLODGroup() == nullptr)
            {
                renderer->SetLODGroup(this);
                renderer->SetLODGroupInfo(m_LODGroupIndex, bit);
                m_CachedRenderers.push_back(renderer);
            }
            else if (renderer->GetLODGroup() == this)
                renderer->SetLODGroupInfo(m_LODGroupIndex, renderer->GetLODMask() | bit);
            else
            {
                char message[512];
                snprintf(message, sizeof(message), "Renderer '%s' is registered with more than one LODGroup ('%s' and '%s').",
                         renderer->GetName(), GetName(), renderer->GetLODGroup()->GetName());
                WarningStringWithContext(message, renderer->GetInstanceID());
            }
        }
    }
}

void LODGroup::ClearCachedRenderers()
{
    for (Renderer* renderer : m_CachedRenderers)
    {
        renderer->SetLODGroup(nullptr);
        renderer->SetLODGroupInfo(0, 0);
    }
    m_CachedRenderers.clear();
}

void LODGroup::UnregisterFromManager()
{
    if (m_LODGroupIndex == -1)
        return;
    ClearCachedRenderers();
    LODGroupManager* manager = GetLODGroupManagerPtr();
    if (m_LODGroupIndex != 0 && manager != nullptr)
        manager->RemoveLODGroup(m_LODGroupIndex);
    m_LODGroupIndex = -1;
}

void LODGroup::SyncManagerRegistration()
{
    if (m_LODGroupIndex == -1)
        return;
    UnregisterFromManager();
    RegisterWithManager();
}

void LODGroup::SetRendererGroupIndex(int index)
{
    m_LODGroupIndex = index;
    for (Renderer* renderer : m_CachedRenderers)
        renderer->SetLODGroupInfo(index, renderer->GetLODMask());
}

void LODGroup::RemoveRenderer(Renderer& renderer)
{
    std::vector<Renderer*>::iterator it = std::find(m_CachedRenderers.begin(), m_CachedRenderers.end(), &renderer);
    if (it == m_CachedRenderers.end())
        return;
    *it = m_CachedRenderers.back();
    m_CachedRenderers.pop_back();
}

void LODGroup::OnTransformChanged(int changeMask)
{
    LODGroupManager* manager = GetLODGroupManagerPtr();
    if (m_LODGroupIndex < 1 || manager == nullptr)
        return;
    const Transform* t = GetTransformPtr();
    const Vector3f point = t != nullptr ? t->TransformPoint(m_LocalReferencePoint) : m_LocalReferencePoint;
    LODGroupData& record = manager->GetRecord(m_LODGroupIndex);
    if ((changeMask & kScaleChanged) != 0)
    {
        const uint32_t forced = record.forceLODMask;
        manager->UpdateLODGroupParameters(m_LODGroupIndex, *this, point, GetWorldSpaceSize());
        record.forceLODMask = forced;
    }
    else
        record.worldReferencePoint = point;
}

void RegisterClass_LODGroup()
{
    if (Object::GetClassRecord(ClassID_Component) == nullptr)
        RegisterClassByID(ClassID_Component);
    Object::RegisterClass(ClassID_LODGroup, ClassID_Component, "LODGroup", sizeof(LODGroup), &LODGroupFactory, false,
                          true);
}

void InitializeClass_LODGroup()
{
    RegisterMessageHandler(ClassID_LODGroup, kOnTransformChanged, &HandleLODGroupTransformChanged, kMessageParameterInt);
}

void UnlinkRendererFromLODGroup(LODGroup& group, Renderer& renderer)
{
    group.RemoveRenderer(renderer);
}

#include "Runtime/Meshes/Renderers/TrailRenderer.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Messages/EngineMessages.h"
#include "Runtime/Core/Messages/MessageHandlerTable.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Meshes/Renderers/LineRenderer.h"
#include "Runtime/Scene/Managers/DelayedCallManager.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Managers/TimeManager.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/Scene/GameObject/ComponentTransfer.h"
#include "Runtime/Serialization/Transfer/MathTransfer.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"

namespace
{
// The delayed-call manager takes a negative delay as "at once".
const float kDestroyAtOnce = -100.0f;

Object* TrailRendererFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<TrailRenderer>(label);
}

void HandleTrailTransformChanged(Object* receiver, int, MessageData&)
{
    static_cast<TrailRenderer*>(receiver)->TransformChanged();
}

bool SameBits(const MinMaxAABB& a, const MinMaxAABB& b) { return memcmp(&a, &b, sizeof(MinMaxAABB)) == 0; }
}

template<class TransferFunction>
void TrailColorKeys::Transfer(TransferFunction& transfer)
{
    static const char* const kNames[5] = {"m_Color[0]", "m_Color[1]", "m_Color[2]", "m_Color[3]", "m_Color[4]"};
    for (int i = 0; i < 5; ++i)
        transfer.Transfer(keys[i], kNames[i]);
}

TrailRenderer::TrailRenderer(MemLabelIdentifier label)
    : Renderer(label, kRendererTrail), m_Moved(false), m_HasTrailed(false),
      m_TrailBounds(Vector3f(0, 0, 0), Vector3f(0, 0, 0)), m_Time(0.0f), m_MinVertexDistance(0.0f),
      m_Autodestruct(false)
{
}

TrailRenderer::~TrailRenderer() {}

template<class TransferFunction>
void TrailRenderer::Transfer(TransferFunction& transfer)
{
    Renderer::Transfer(transfer);
    transfer.Transfer(m_Time, "m_Time");
    transfer.Transfer(m_Strip.startWidth, "m_StartWidth");
    transfer.Transfer(m_Strip.endWidth, "m_EndWidth");
    transfer.Transfer(m_Colors, "m_Colors");
    transfer.Transfer(m_MinVertexDistance, "m_MinVertexDistance");
    transfer.Transfer(m_Autodestruct, "m_Autodestruct", kMetaFlagAlignBytes);
    if (transfer.IsReading() && !m_Autodestruct)
        m_HasTrailed = false;
}

IMPLEMENT_OBJECT_SERIALIZE(TrailRenderer)
INSTANTIATE_OBJECT_TRANSFER(TrailRenderer)

void TrailRenderer::Reset()
{
    for (int i = 0; i < 4; ++i)
        m_Colors.keys[i] = ColorRGBA32(255, 255, 255, 255);
    m_Colors.keys[4] = ColorRGBA32(255, 255, 255, 0);
    m_Time = 5.0f;
    m_MinVertexDistance = 0.1f;
    m_Moved = true;
    m_Positions.clear();
    m_Times.clear();
    m_SparePositions.clear();
    m_SpareTimes.clear();
    Renderer::Reset();
}

void TrailRenderer::TransformChanged()
{
    Renderer::TransformChanged();
    m_Moved = true;
}

void TrailRenderer::UpdateSceneMembership()
{
    Renderer::UpdateSceneMembership();
    const TimeManager* time = GetTimeManagerPtr();
    UpdateTrail(time != nullptr ? static_cast<float>(time->GetCurTime()) : 0.0f);
}

void TrailRenderer::UpdateTrail(float now)
{
    while (!m_Times.empty() && now > m_Times.back() + m_Time)
    {
        m_SpareTimes.splice(m_SpareTimes.begin(), m_Times, std::prev(m_Times.end()));
        m_SparePositions.splice(m_SparePositions.begin(), m_Positions, std::prev(m_Positions.end()));
    }
    const Transform* transform = GetTransformPtr();
    if (m_Moved && transform != nullptr)
    {
        const Vector3f p = transform->GetPosition();
        if (m_Positions.empty() || SqrMagnitude(p - m_Positions.front()) > m_MinVertexDistance * m_MinVertexDistance)
        {
            if (m_SpareTimes.empty())
            {
                m_Positions.push_front(p);
                m_Times.push_front(now);
            }
            else
            {
                m_Positions.splice(m_Positions.begin(), m_SparePositions, m_SparePositions.begin());
                m_Times.splice(m_Times.begin(), m_SpareTimes, m_SpareTimes.begin());
                m_Positions.front() = p;
                m_Times.front() = now;
            }
        }
        const float h = 0.5f * std::max(m_Strip.startWidth, m_Strip.endWidth);
        const Vector3f& newest = m_Positions.front();
        m_TrailBounds.Encapsulate(newest - Vector3f(h, h, h));
        m_TrailBounds.Encapsulate(newest + Vector3f(h, h, h));
        SetDirty();
    }
    if (m_Positions.size() > 1)
        m_HasTrailed = true;
    else if (m_Autodestruct && m_HasTrailed && IsPlayModeActive() && GetGameObjectPtr() != nullptr)
        DestroyObjectDelayed(GetGameObjectPtr(), kDestroyAtOnce);
    QueueSceneUpdate(true);
    m_Moved = false;
}

void TrailRenderer::UpdateTransformInfo()
{
    const Transform* transform = GetTransformPtr();
    m_WorldMatrix = transform != nullptr ? transform->GetLocalToWorldMatrix() : Matrix4x4f();
    m_TransformType = transform != nullptr ? transform->CalculateTransformType() : 0;
    m_WorldAABB = AABB(m_TrailBounds);
    if (transform != nullptr)
        InverseTransformAABBByPositionRotation(m_WorldAABB, transform->GetPosition(), transform->GetRotation(),
                                               m_LocalAABB);
    else
        m_LocalAABB = m_WorldAABB;
}

void TrailRenderer::Render(int, const VertexInputBindings& bindings)
{
    const size_t n = m_Positions.size();
    if (n < 2)
        return;
    std::vector<Vector3f>& points = m_DrawPoints;
    points.assign(m_Positions.begin(), m_Positions.end());
    // The strip always starts exactly at the object.
    const Transform* transform = GetTransformPtr();
    if (transform != nullptr)
        points[0] = transform->GetPosition();
    MinMaxAABB local;
    m_Strip.bounds = &local;
    m_Strip.colorTable = m_Colors.keys;
    DrawLineStrip(m_Strip, points.data(), static_cast<int>(n), *this, bindings);
    m_Strip.bounds = nullptr;
    if (!local.IsValid())
        return;
    const float h = 0.5f * std::max(m_Strip.startWidth, m_Strip.endWidth);
    local.m_Min = local.m_Min - Vector3f(h, h, h);
    local.m_Max = local.m_Max + Vector3f(h, h, h);
    if (!SameBits(local, m_TrailBounds))
    {
        m_TrailBounds = local;
        SetDirty();
    }
}

void RegisterClass_TrailRenderer()
{
    if (Object::GetClassRecord(ClassID_Renderer) == nullptr)
        RegisterClassByID(ClassID_Renderer);
    Object::RegisterClass(ClassID_TrailRenderer, ClassID_Renderer, "TrailRenderer", sizeof(TrailRenderer),
                          &TrailRendererFactory, false, true);
}

void InitializeClass_TrailRenderer()
{
    RegisterMessageHandler(ClassID_TrailRenderer, kOnTransformChanged, &HandleTrailTransformChanged,
                           kMessageParameterInt);
}

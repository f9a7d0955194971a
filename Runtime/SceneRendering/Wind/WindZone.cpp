/*
 * Keeps the list of registered wind zones and works out from it the wind that reaches a box. Zones
 * enter and leave the list through AddToManager and RemoveFromManager, and the sums as well as the
 * service object near the end read that same list. A zone answers in two ways: a steady direction
 * with a strength, or a pulsing force that also carries turbulence. Both take mode 0 as
 * directional and any other mode as spherical, where distance to the box decides whether the zone
 * counts. The list holds bare pointers, so a zone has to leave it before it dies.
 */
#include "Runtime/SceneRendering/Wind/WindZone.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Core/Geometry/AABB.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Services/WindZoneServices.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Managers/TimeManager.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"

namespace
{
std::vector<WindZone*> s_WindZones;

Object* WindZoneFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<WindZone>(label);
}

// The centre raised by half the box's half height: where trees catch the wind.
Vector3f WindTarget(const AABB& box)
{
    // With a centre at y 10 and a half height of 4 the target is y 12, midway between centre and
    // top.
    return Vector3f(box.m_Center.x, box.m_Center.y + 0.5f * box.m_Extent.y, box.m_Center.z);
}

// A zone sitting exactly on the target has no outward direction: no wind
// rather than a division by zero.
Vector3f OutwardDirection(const Vector3f& from, const Vector3f& to)
{
    const Vector3f d = to - from;
    const float length = Magnitude(d);
    return length > 1e-6f ? d / length : Vector3f(0, 0, 0);
}

Vector3f SafeNormalize(const Vector3f& v)
{
    const float length = Magnitude(v);
    return length > 1e-6f ? v / length : Vector3f(0, 0, 0);
}

// 1 when the position lies inside the box, 0 at the radius and negative beyond it, so callers must
// test for a value above zero. With radius 20, a distance of 10 gives 1 - 100/400 = 0.75 and a
// distance of 25 gives 1 - 625/400 = -0.5625.
float SphericalFalloff(const WindZone& zone, const Vector3f& position, const AABB& box)
{
    const float radiusSqr = zone.m_Radius * zone.m_Radius;
    // Written as a negated test so that a NaN radius is turned away along with zero, before the
    // division.
    if (!(radiusSqr > 0.0f))
        return 0.0f;
    return 1.0f - SqrDistancePointAABB(position, box) / radiusSqr;
}
}

WindZone::WindZone(MemLabelIdentifier label) : Behaviour(label)
{
    ResetFields();
}

WindZone::~WindZone() {}

// Shared by the constructor and Reset, so a new zone and a reset one hold the same values.
void WindZone::ResetFields()
{
    m_Mode = kWindZoneDirectional;
    m_Radius = 20.0f;
    m_WindMain = 1.0f;
    m_WindTurbulence = 1.0f;
    m_WindPulseMagnitude = 0.5f;
    m_WindPulseFrequency = 0.01f;
}

void WindZone::Reset()
{
    Behaviour::Reset();
    ResetFields();
}

template<class TransferFunction>
void WindZone::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.Transfer(m_Mode, "m_Mode");
    transfer.Transfer(m_Radius, "m_Radius");
    transfer.Transfer(m_WindMain, "m_WindMain");
    transfer.Transfer(m_WindTurbulence, "m_WindTurbulence");
    transfer.Transfer(m_WindPulseMagnitude, "m_WindPulseMagnitude");
    transfer.Transfer(m_WindPulseFrequency, "m_WindPulseFrequency");
}

IMPLEMENT_OBJECT_SERIALIZE(WindZone)
INSTANTIATE_OBJECT_TRANSFER(WindZone)

void WindZone::AddToManager()
{
    // Removing first keeps a zone from being listed twice, which would count its wind twice in the
    // sums. A zone added again moves to the end.
    RemoveFromManager();
    s_WindZones.push_back(this);
}

void WindZone::RemoveFromManager()
{
    s_WindZones.erase(std::remove(s_WindZones.begin(), s_WindZones.end(), this), s_WindZones.end());
}

Vector3f WindZone::GetForward() const
{
    const Orvix::GameObject* go = GetGameObjectPtr();
    return go != nullptr ? go->GetTransform().TransformDirection(Vector3f(0, 0, 1)) : Vector3f(0, 0, 1);
}

Vector3f WindZone::GetPosition() const
{
    const Orvix::GameObject* go = GetGameObjectPtr();
    return go != nullptr ? go->GetTransform().GetPosition() : Vector3f(0, 0, 0);
}

// The strength is the full m_WindMain even near the edge of a spherical zone; the falloff only
// decides yes or no here. On false, both outputs are left untouched.
bool WindZone::GetWindDirectionAndStrength(const AABB& box, Vector3f& direction, float& strength) const
{
    if (m_Mode == kWindZoneDirectional)
    {
        direction = SafeNormalize(GetForward());
        strength = m_WindMain;
        return true;
    }
    const Vector3f position = GetPosition();
    if (!(SphericalFalloff(*this, position, box) > 0.0f))
        return false;
    direction = OutwardDirection(position, WindTarget(box));
    strength = m_WindMain;
    return true;
}

Vector4f WindZone::ComputeWindForce(const AABB& box, float time) const
{
    // The box's centre shifts the phase, so trees in different places do not sway in step: x 10
    // and z 20 start at phase 3 at time 0.
    const float phase = box.m_Center.z * 0.1f + box.m_Center.x * 0.1f + m_WindPulseFrequency * time * 3.1415927f;
    // The three cosines add up to between -3 and 3, so a magnitude of 0.5 keeps the pulse between
    // about 0.5 and 1.5.
    const float pulse =
        1.0f + m_WindPulseMagnitude * 0.333f * (std::cos(phase) + std::cos(0.375f * phase) + std::cos(0.05f * phase));
    if (m_Mode == kWindZoneDirectional)
    {
        const Vector3f wind = SafeNormalize(GetForward()) * m_WindMain;
        return Vector4f(wind.x, wind.y, wind.z, m_WindTurbulence) * pulse;
    }
    const Vector3f position = GetPosition();
    const float falloff = SphericalFalloff(*this, position, box);
    if (!(falloff > 0.0f))
        return Vector4f(0, 0, 0, 0);
    const Vector3f wind = OutwardDirection(position, WindTarget(box)) * m_WindMain;
    return Vector4f(wind.x, wind.y, wind.z, m_WindTurbulence) * (pulse * falloff);
}

const std::vector<WindZone*>& GetWindZones()
{
    return s_WindZones;
}

Vector3f SumWindZones(const AABB& box, int mode)
{
    Vector3f sum(0, 0, 0);
    for (const WindZone* zone : s_WindZones)
    {
        Vector3f direction;
        float strength = 0.0f;
        if (zone->m_Mode == mode && zone->GetWindDirectionAndStrength(box, direction, strength))
            sum += direction * strength;
    }
    return sum;
}

Vector4f ComputeTotalWindForce(const AABB& box, float time)
{
    Vector4f sum(0, 0, 0, 0);
    for (const WindZone* zone : s_WindZones)
        sum += zone->ComputeWindForce(box, time);
    return sum;
}

Vector4f ComputeTotalWindForce(const AABB& box)
{
    const TimeManager* time = GetTimeManagerPtr();
    return ComputeTotalWindForce(box, time != nullptr ? static_cast<float>(time->GetTimeSinceLevelLoad()) : 0.0f);
}

namespace
{
class SceneWindZones : public WindZoneServices
{
public:
    size_t GetWindZoneCount() override { return s_WindZones.size(); }

    WindZoneSample GetWindZone(size_t index) override
    {
        // An index past the end gives a default sample instead of reading outside the list.
        if (index >= s_WindZones.size())
            return WindZoneSample();
        const WindZone& zone = *s_WindZones[index];
        Vector3f position(0, 0, 0);
        Vector3f forward(0, 0, 1);
        if (const Orvix::GameObject* go = zone.GetGameObjectPtr())
        {
            const Transform& transform = go->GetTransform();
            position = transform.GetPosition();
            forward = transform.GetLocalToWorldMatrix().GetAxisZ();
        }
        return {position, forward, zone.m_Mode, zone.m_Radius, zone.m_WindMain, zone.m_WindPulseMagnitude,
                zone.m_WindPulseFrequency};
    }
};

SceneWindZones s_SceneWindZones;
}

WindZoneServices& GetSceneWindZoneServices()
{
    return s_SceneWindZones;
}

void RegisterClass_WindZone()
{
    // The base class record has to exist before WindZone is registered under it.
    if (Object::GetClassRecord(ClassID_Behaviour) == nullptr)
        RegisterClassByID(ClassID_Behaviour);
    Object::RegisterClass(ClassID_WindZone, ClassID_Behaviour, "WindZone", sizeof(WindZone), &WindZoneFactory, false,
                          true);
}

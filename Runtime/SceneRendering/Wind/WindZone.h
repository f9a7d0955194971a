#pragma once
#include <vector>
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Scene/Behaviour/Behaviour.h"
#include "Runtime/Serialization/Transfer/SerializeMacros.h"

struct AABB;

enum WindZoneMode
{
    kWindZoneDirectional = 0,
    kWindZoneSpherical = 1,
};

// Class 182: wind along the zone's forward axis everywhere (directional) or
// outward from its position within a radius (spherical; every mode but 0).
// Enabled zones on active game objects are listed in the order they came.
class WindZone : public Behaviour
{
public:
    explicit WindZone(MemLabelIdentifier label);
    ~WindZone() override;

    ORVIX_DECLARE_CLASS_ID(WindZone)
    DECLARE_OBJECT_SERIALIZE()
    void Reset() override;

    // The direction the zone blows at the box and its main strength; false
    // when a spherical zone does not reach the box.
    bool GetWindDirectionAndStrength(const AABB& box, Vector3f& direction, float& strength) const;
    // The pulsing force (direction x main, turbulence) at the box and time.
    Vector4f ComputeWindForce(const AABB& box, float time) const;

    int m_Mode;
    float m_Radius;
    float m_WindMain;
    float m_WindTurbulence;
    float m_WindPulseMagnitude;
    float m_WindPulseFrequency;

protected:
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    void ResetFields();
    Vector3f GetForward() const;
    Vector3f GetPosition() const;
};

// The enabled zones, oldest first.
const std::vector<WindZone*>& GetWindZones();
// Sum of direction x strength of the zones of exactly that mode reaching the box.
Vector3f SumWindZones(const AABB& box, int mode);
// Sum of every zone's force at the time since the level was loaded.
Vector4f ComputeTotalWindForce(const AABB& box);
// The same at a given time.
Vector4f ComputeTotalWindForce(const AABB& box, float time);

void RegisterClass_WindZone();
class WindZoneServices;
// The scene's zones for the subsystems they blow (WindZoneServices, installed by the module).
WindZoneServices& GetSceneWindZoneServices();

#pragma once
#include <cstddef>
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Startup/EngineService.h"

// One wind zone of the scene, in world space.
struct WindZoneSample
{
    Vector3f position; // of the zone's game object
    Vector3f forward;  // third column of its local-to-world matrix
    int mode;          // 0 directional, 1 spherical
    float radius;
    float windMain;
    float windPulseMagnitude;
    float windPulseFrequency;
};

// The scene's wind zones as the subsystems that are blown by them read them.
// Until the subsystem that owns wind zones installs its implementation the
// scene has none. Main thread.
class WindZoneServices
{
public:
    virtual ~WindZoneServices() {}

    virtual size_t GetWindZoneCount() { return 0; }
    // Zone `index` (below the count) in the order of the scene's list.
    virtual WindZoneSample GetWindZone(size_t /*index*/) { return WindZoneSample(); }
};

EngineServiceSlot<WindZoneServices>& GetWindZoneServicesSlot();
inline WindZoneServices& GetWindZoneServices()
{
    return GetWindZoneServicesSlot().Get();
}

#include "Runtime/iOSPlatform/Input/LocationService.h"

#include <cmath>
#include <memory>

#include "Platform/UIKit/Device/CoreLocation.h"
#include "Runtime/Core/Services/PlatformInputServices.h"
#include "Runtime/iOSPlatform/Input/MotionSensors.h"
#include "Runtime/iOSPlatform/Device/ScreenManagerIPhone.h"

namespace
{
class LocationServiceDelegate : public CLLocationManagerDelegate
{
public:
    void didUpdateLocations(CLLocationManager& manager, const CLLocation* locations, int count) override;
    void didUpdateHeading(CLLocationManager& manager, const CLHeading& heading) override;
    // The calibration panel never shows.
    bool shouldDisplayHeadingCalibration(CLLocationManager&) override { return false; }
    void didFailWithError(CLLocationManager& manager, const char* error) override;
};

struct LocationState
{
    std::unique_ptr<CLLocationManager> manager;
    LocationServiceDelegate delegate;
    int locationStatus = kSensorServiceStopped;
    int compassStatus = kSensorServiceStopped;
    float desiredAccuracy = static_cast<float>(kCLLocationAccuracyKilometer);
    float distanceFilter = 500.0f;
    LocationRecord lastLocation = LocationRecord();
    HeadingRecord lastHeading = HeadingRecord();
};

LocationState& Location()
{
    static LocationState s_LocationState;
    return s_LocationState;
}

CLLocationManager& GetLocationManager()
{
    LocationState& state = Location();
    if (!state.manager)
    {
        state.manager.reset(new CLLocationManager());
        state.manager->delegate = &state.delegate;
    }
    return *state.manager;
}

void LocationServiceDelegate::didUpdateLocations(CLLocationManager&, const CLLocation* locations, int count)
{
    LocationState& state = Location();
    state.locationStatus = kSensorServiceRunning;
    const CLLocation& newest = locations[count - 1];
    LocationRecord& record = state.lastLocation;
    record.timestamp = newest.timestamp;
    record.latitude = static_cast<float>(newest.latitude);
    record.longitude = static_cast<float>(newest.longitude);
    record.altitude = static_cast<float>(newest.altitude);
    record.horizontalAccuracy = static_cast<float>(newest.horizontalAccuracy);
    record.verticalAccuracy = static_cast<float>(newest.verticalAccuracy);
}

void LocationServiceDelegate::didUpdateHeading(CLLocationManager&, const CLHeading& heading)
{
    LocationState& state = Location();
    state.compassStatus = kSensorServiceRunning;
    HeadingRecord& record = state.lastHeading;
    Vector3f raw(static_cast<float>(heading.x), static_cast<float>(heading.y), static_cast<float>(heading.z));
    float magnetic = static_cast<float>(heading.magneticHeading);
    float trueHeading = static_cast<float>(heading.trueHeading);
    if (GetCompensateSensors())
    {
        const int orientation = OrvixCurrentOrientation();
        raw = CompensateVectorForOrientation(raw, orientation);
        magnetic = CompensateHeadingForOrientation(magnetic, orientation);
        trueHeading = CompensateHeadingForOrientation(trueHeading, orientation);
    }
    record.magneticHeading = magnetic;
    record.trueHeading = trueHeading;
    record.rawVector = raw;
    record.timestamp = heading.timestamp;
}

void LocationServiceDelegate::didFailWithError(CLLocationManager&, const char*)
{
    Location().locationStatus = kSensorServiceFailed;
    Location().compassStatus = kSensorServiceFailed;
}
}

float CompensateHeadingForOrientation(float heading, int orientation)
{
    const float offset = orientation == 2 ? -180.0f : orientation == 3 ? -270.0f : orientation == 4 ? -90.0f : 0.0f;
    return fmodf(heading + 360.0f + offset, 360.0f);
}

bool IsLocationEnabledByUser()
{
    return CLLocationManager::LocationServicesEnabled();
}

void StartLocationService(float desiredAccuracy, float distanceFilter)
{
    LocationState& state = Location();
    state.desiredAccuracy = desiredAccuracy;
    state.distanceFilter = distanceFilter;
    if (state.locationStatus == kSensorServiceRunning)
        return;
    CLLocationManager& manager = GetLocationManager();
    manager.RequestWhenInUseAuthorization();
    manager.desiredAccuracy = static_cast<double>(state.desiredAccuracy);
    manager.distanceFilter = static_cast<double>(state.distanceFilter);
    manager.StartUpdatingLocation();
    state.locationStatus = kSensorServiceInitializing;
}

void StopLocationService()
{
    LocationState& state = Location();
    if (state.locationStatus != kSensorServiceRunning)
        return;
    GetLocationManager().StopUpdatingLocation();
    state.locationStatus = kSensorServiceStopped;
}

int GetLocationStatus()
{
    return Location().locationStatus;
}

void GetLastLocation(LocationRecord& out)
{
    out = Location().lastLocation;
}

void SetCompassEnabled(bool enabled)
{
    LocationState& state = Location();
    if (enabled)
    {
        if (state.compassStatus == kSensorServiceRunning || !CLLocationManager::HeadingAvailable())
            return;
        GetLocationManager().StartUpdatingHeading();
        state.compassStatus = kSensorServiceInitializing;
    }
    else if (state.compassStatus == kSensorServiceRunning)
    {
        GetLocationManager().StopUpdatingHeading();
        state.compassStatus = kSensorServiceStopped;
    }
}

bool IsCompassEnabled()
{
    return Location().compassStatus == kSensorServiceRunning;
}

int GetCompassStatus()
{
    return Location().compassStatus;
}

void GetLastHeading(HeadingRecord& out)
{
    out = Location().lastHeading;
}

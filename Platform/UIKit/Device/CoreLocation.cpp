/*
 * Keeps a process-wide registry of live managers and passes posted fixes, headings and errors on
 * to their delegates. Managers join the registry in their constructor and leave it in their
 * destructor; starting and stopping only change flags that the Post functions check. Delegates run
 * inside the Post call, on the caller's thread.
 */
#include "Platform/UIKit/Device/CoreLocation.h"

#include <algorithm>
#include <vector>

#include "Platform/UIKit/Application/RunConfiguration.h"

namespace
{
enum
{
    kLocationServicesEnabled = 1,
    kHeadingAvailable = 2
};

struct LocationPlatform
{
    int services = -1; // -1: not read yet
    std::vector<CLLocationManager*> managers;
};

LocationPlatform& Location()
{
    // Never destroyed: managers kept in other statics unregister at exit.
    static LocationPlatform* s_LocationPlatform = new LocationPlatform();
    return *s_LocationPlatform;
}

int ConfiguredServices()
{
    LocationPlatform& location = Location();
    // Any negative value counts as unread, so after SetAvailableServices(-1) the next query reads
    // the configuration again. A stored 2 answers yes for heading and no for location.
    if (location.services < 0)
    {
        const ConfiguredFeature services[] = {{"location", kLocationServicesEnabled}, {"heading", kHeadingAvailable}};
        location.services = ReadConfiguredFeatures("ORVIX_LOCATION_SERVICES", services, 2);
    }
    return location.services;
}

// A copy: a delegate may make or drop managers.
std::vector<CLLocationManager*> Managers()
{
    return Location().managers;
}
}

CLLocationManager::CLLocationManager()
{
    Location().managers.push_back(this);
}

CLLocationManager::~CLLocationManager()
{
    std::vector<CLLocationManager*>& managers = Location().managers;
    managers.erase(std::remove(managers.begin(), managers.end(), this), managers.end());
}

bool CLLocationManager::LocationServicesEnabled()
{
    return (ConfiguredServices() & kLocationServicesEnabled) != 0;
}

bool CLLocationManager::HeadingAvailable()
{
    return (ConfiguredServices() & kHeadingAvailable) != 0;
}

void CLLocationManager::SetAvailableServices(int services)
{
    // A manager already updating its heading keeps its flag: StartUpdatingHeading looks at
    // availability only at the moment it is called.
    Location().services = services;
}

void CLLocationManager::PostLocations(const CLLocation* locations, int count)
{
    if (locations == nullptr || count <= 0)
        return;
    for (CLLocationManager* manager : Managers())
    {
        // A manager that is stopped or has no delegate misses these fixes for good, as nothing is
        // stored for a later start.
        if (manager->m_UpdatingLocation && manager->delegate != nullptr)
            manager->delegate->didUpdateLocations(*manager, locations, count);
    }
}

void CLLocationManager::PostHeading(const CLHeading& heading)
{
    for (CLLocationManager* manager : Managers())
    {
        if (manager->m_UpdatingHeading && manager->delegate != nullptr)
            manager->delegate->didUpdateHeading(*manager, heading);
    }
}

void CLLocationManager::PostError(const char* error)
{
    for (CLLocationManager* manager : Managers())
    {
        if ((manager->m_UpdatingLocation || manager->m_UpdatingHeading) && manager->delegate != nullptr)
            manager->delegate->didFailWithError(*manager, error != nullptr ? error : "");
    }
}

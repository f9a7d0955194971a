#pragma once

// The device's location and compass. Whether the user allows location
// services and whether the device has a compass are configured per run
// ("ORVIX_LOCATION_SERVICES": a comma-separated list of "location" and
// "heading"; default none). Fixes, headings and failures come from the test
// that drives the shell, on the main thread (the platform side below).

struct CLLocation
{
    double timestamp; // seconds since 1970
    double latitude, longitude;
    double altitude;
    double horizontalAccuracy, verticalAccuracy;
};

struct CLHeading
{
    double magneticHeading, trueHeading;
    double x, y, z;   // raw magnetometer vector
    double timestamp; // seconds since 1970
};

// The platform's one-kilometre accuracy.
const double kCLLocationAccuracyKilometer = 1000.0;

class CLLocationManager;
class CLLocationManagerDelegate
{
public:
    virtual ~CLLocationManagerDelegate() {}
    // The last of the fixes is the newest.
    virtual void didUpdateLocations(CLLocationManager& /*manager*/, const CLLocation* /*locations*/, int /*count*/) {}
    virtual void didUpdateHeading(CLLocationManager& /*manager*/, const CLHeading& /*heading*/) {}
    virtual bool shouldDisplayHeadingCalibration(CLLocationManager& /*manager*/) { return false; }
    virtual void didFailWithError(CLLocationManager& /*manager*/, const char* /*error*/) {}
};

class CLLocationManager
{
public:
    CLLocationManager();
    ~CLLocationManager();

    static bool LocationServicesEnabled();
    static bool HeadingAvailable();

    CLLocationManagerDelegate* delegate = nullptr; // not owned
    double desiredAccuracy = kCLLocationAccuracyKilometer;
    double distanceFilter = 0.0;
    bool whenInUseAuthorizationRequested = false;

    void RequestWhenInUseAuthorization() { whenInUseAuthorizationRequested = true; }
    void StartUpdatingLocation() { m_UpdatingLocation = true; }
    void StopUpdatingLocation() { m_UpdatingLocation = false; }
    void StartUpdatingHeading() { m_UpdatingHeading = HeadingAvailable(); }
    void StopUpdatingHeading() { m_UpdatingHeading = false; }
    bool IsUpdatingLocation() const { return m_UpdatingLocation; }
    bool IsUpdatingHeading() const { return m_UpdatingHeading; }

    // --- The platform side --------------------------------------------------------------
    // Bits: 1 location services enabled, 2 heading available; -1 reads the configuration again.
    static void SetAvailableServices(int services);
    // To the delegate of every manager updating locations (headings).
    static void PostLocations(const CLLocation* locations, int count);
    static void PostHeading(const CLHeading& heading);
    // To the delegate of every manager updating either.
    static void PostError(const char* error);

private:
    CLLocationManager(const CLLocationManager&) = delete;
    CLLocationManager& operator=(const CLLocationManager&) = delete;

    bool m_UpdatingLocation = false;
    bool m_UpdatingHeading = false;
};

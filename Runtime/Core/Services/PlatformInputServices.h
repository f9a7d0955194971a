#pragma once
#include <cstdint>
#include <vector>
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Startup/EngineService.h"
#include "Runtime/Core/Utilities/Strings/EngineString.h"

// What the scripts' input classes read of the platform layer: the frame's
// touches, the accelerometer, gyroscope, compass and location service, the
// device orientation and the game controllers. The shell installs its
// implementation; until then there are no touches, no sensor has a reading
// and every service reports itself stopped. Main thread.

// A touch of the frame, laid out as the managed Touch (40 bytes).
struct TouchRecord
{
    int32_t fingerId;       // the slot in the pool, 0-127
    Vector2f position;      // screen pixels, origin bottom left
    Vector2f rawPosition;   // view points, origin top left
    Vector2f deltaPosition; // summed over the frame's events
    float deltaTime;        // seconds
    int32_t tapCount;
    int32_t phase;          // 0 began, 1 moved, 2 stationary, 3 ended, 4 cancelled
};
static_assert(sizeof(TouchRecord) == 40, "the managed Touch");

// One accelerometer sample, laid out as the managed AccelerationEvent.
struct AccelerationSample
{
    Vector3f acceleration;
    float deltaTime; // 0 for the first sample
};
static_assert(sizeof(AccelerationSample) == 16, "the managed AccelerationEvent");

// The last location fix, laid out as the managed LocationInfo (the double
// aligns the record to 32 bytes on this 64-bit host).
struct LocationRecord
{
    double timestamp; // seconds since 1970
    float latitude;
    float longitude;
    float altitude;
    float horizontalAccuracy;
    float verticalAccuracy;
};
static_assert(sizeof(LocationRecord) == 32, "the managed LocationInfo");

struct HeadingRecord
{
    float magneticHeading;
    float trueHeading;
    float headingAccuracy;
    Vector3f rawVector;
    double timestamp; // seconds since 1970
};

struct GyroscopeRecord
{
    Vector3f rotationRate;
    Vector3f rotationRateUnbiased;
    Vector3f gravity;
    Vector3f userAcceleration;
    Quaternionf attitude;
};

// Location and heading service states.
enum SensorServiceStatus
{
    kSensorServiceStopped = 0,
    kSensorServiceInitializing = 1,
    kSensorServiceRunning = 2,
    kSensorServiceFailed = 3
};

class PlatformInputServices
{
public:
    virtual ~PlatformInputServices() {}

    // --- Touches and the accelerometer of the frame --------------------------------
    virtual int GetActiveTouchCount() { return 0; }
    // False when no touch of the frame has that index.
    [[nodiscard]] virtual bool GetTouch(int /*index*/, TouchRecord& /*out*/) { return false; }
    virtual Vector3f GetAcceleration() { return Vector3f(); }
    virtual int GetAccelerationEventCount() { return 0; }
    [[nodiscard]] virtual bool GetAccelerationEvent(int /*index*/, AccelerationSample& /*out*/) { return false; }

    // --- Device ----------------------------------------------------------------------
    // Sensor readings turn with the screen orientation (initially on).
    virtual bool GetCompensateSensors() { return true; }
    virtual void SetCompensateSensors(bool /*compensate*/) {}
    virtual bool GetMultiTouchEnabled() { return false; }
    virtual void SetMultiTouchEnabled(bool /*enabled*/) {}
    // The platform's device orientation (0 unknown ... 6 face down).
    virtual int GetDeviceOrientation() { return 0; }
    virtual void GetJoystickNames(std::vector<EngineString>& /*out*/) {}

    // --- Gyroscope (one, whatever the index) ------------------------------------------
    virtual bool IsGyroAvailable() { return false; }
    virtual GyroscopeRecord GetGyroscope() { return GyroscopeRecord(); }
    virtual bool IsGyroEnabled() { return false; }
    virtual void SetGyroEnabled(bool /*enabled*/) {}
    virtual float GetGyroUpdateInterval() { return 0.0f; }
    virtual void SetGyroUpdateInterval(float /*seconds*/) {}

    // --- Compass -----------------------------------------------------------------------
    virtual HeadingRecord GetHeading() { return HeadingRecord(); }
    virtual int GetHeadingStatus() { return kSensorServiceStopped; }
    virtual void SetHeadingEnabled(bool /*enabled*/) {}

    // --- Location service -------------------------------------------------------------
    virtual bool IsLocationServiceEnabledByUser() { return false; }
    virtual int GetLocationStatus() { return kSensorServiceStopped; }
    virtual LocationRecord GetLastLocation() { return LocationRecord(); }
    virtual void StartLocationService(float /*desiredAccuracyInMeters*/, float /*distanceFilterInMeters*/) {}
    virtual void StopLocationService() {}

    // --- On-screen keyboard (one for the whole application) ---------------------------------
    // Shows it with the options; the text may be null (keep none).
    virtual void KeyboardShow(int /*type*/, bool /*autocorrection*/, bool /*multiline*/, bool /*secure*/, bool /*alert*/,
                              const char* /*text*/, const char* /*placeholder*/) {}
    virtual void KeyboardHide() {}
    virtual EngineString KeyboardGetText() { return EngineString(); }
    virtual void KeyboardSetText(const char* /*text*/) {}
    virtual bool KeyboardIsActive() { return false; }
    virtual bool KeyboardIsDone() { return false; }
    virtual bool KeyboardWasCanceled() { return false; }
    virtual bool KeyboardIsInputHidden() { return false; }
    virtual void KeyboardSetInputHidden(bool /*hidden*/) {}
    // The covered area in rendering pixels, from x 0; zero without a keyboard.
    virtual void KeyboardGetRect(float& x, float& y, float& w, float& h) { x = y = w = h = 0.0f; }
};

EngineServiceSlot<PlatformInputServices>& GetPlatformInputServicesSlot();
inline PlatformInputServices& GetPlatformInputServices()
{
    return GetPlatformInputServicesSlot().Get();
}

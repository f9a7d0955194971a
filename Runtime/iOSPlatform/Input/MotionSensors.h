#pragma once
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"

struct AccelerationSample;
struct GyroscopeRecord;

// The accelerometer, gyroscope and device motion for scripts. Samples arrive
// on a worker queue and are kept, under one lock, as the list of the
// current input frame; the other readings are taken once per frame on the
// main thread. With sensor compensation on every reading is turned into the
// frame of the content orientation, so that up in the readings is up on
// the screen.

// When graphics start and when a script enables the gyroscope.
void StartMotionSensors();
void StopGyroscope();
// At termination: no sample handler runs any more once this returns.
void StopMotionSensors();
// Cleared by the application entry: while clear no gyroscope or device-motion updates start.
void SetGyroscopeSupport(bool supported);

// Clamped to 1/60 to 1 second; stored only while the motion manager exists.
void GyroSetUpdateInterval(float seconds);
float GyroGetUpdateInterval();
bool GyroGetEnabled();
// True starts the sensors, false stops the gyroscope.
void GyroSetEnabled(bool enabled);
bool IsGyroAvailable();
// Per frame, before the touch step.
void UpdateGyroscopeReadings();
void GetGyroscopeReadings(GyroscopeRecord& out);

// A sample of the accelerometer (any thread); the first sample of a new
// input frame empties the list first.
void QueueAccelerationEvent(float x, float y, float z, double timestamp);
void ClearAccelerationEvents();
int GetAccelerationEventCount();
bool GetAccelerationEvent(int index, AccelerationSample& out);
Vector3f GetAcceleration();

bool GetCompensateSensors();
void SetCompensateSensors(bool compensate);
// (x, y) turned for the content orientation; z unchanged.
Vector3f CompensateVectorForOrientation(const Vector3f& v, int orientation);
// The attitude turned for the content orientation (q on the left).
Quaternionf CompensateAttitudeForOrientation(const Quaternionf& q, int orientation);

// Starts the platform's device-orientation notifications if needed and answers the device's orientation.
int GetDeviceOrientation();
void StopDeviceOrientationNotifications();

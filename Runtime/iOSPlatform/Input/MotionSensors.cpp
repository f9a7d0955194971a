#include "Runtime/iOSPlatform/Input/MotionSensors.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

#include "Platform/UIKit/Device/CoreMotion.h"
#include "Platform/UIKit/Application/UIDevice.h"
#include "Runtime/Core/Services/PlatformInputServices.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/iOSPlatform/Player/PlayerEntryPoints.h"
#include "Runtime/iOSPlatform/Device/ScreenManagerIPhone.h"
#include "Runtime/iOSPlatform/Input/TouchInput.h"

namespace
{
const float kMinGyroInterval = 1.0f / 60.0f;
const float kMaxGyroInterval = 1.0f;

// Written by the sample queue and read by the main thread: only under the lock.
struct AccelerationState
{
    Mutex lock;
    std::vector<AccelerationSample> events;
    Vector3f last;
    double previousTimestamp = -1.0;
    uint32_t frameOfLastEvent = 0;
};

// Main thread only.
struct MotionState
{
    std::unique_ptr<NSOperationQueue> queue;
    std::unique_ptr<CMMotionManager> manager;
    bool gyroscopeSupport = false;
    float gyroInterval = 0.0f;
    GyroscopeRecord readings;
};

// Read by the sample queue's handler; written on the main thread (the
// orientation once per frame and when the sensors start).
std::atomic<bool> s_CompensateSensors(true);
std::atomic<int> s_SampleOrientation(0);

AccelerationState& Acceleration()
{
    static AccelerationState s_AccelerationState;
    return s_AccelerationState;
}

MotionState& Motion()
{
    static MotionState s_MotionState;
    return s_MotionState;
}

Vector3f ToVector(const CMVector& v)
{
    return Vector3f(static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z));
}

void HandleAccelerometerSample(const CMAccelerometerData* data)
{
    Vector3f acceleration = data != nullptr ? ToVector(data->acceleration) : Vector3f();
    if (s_CompensateSensors.load())
        acceleration = CompensateVectorForOrientation(acceleration, s_SampleOrientation.load());
    QueueAccelerationEvent(acceleration.x, acceleration.y, acceleration.z, data != nullptr ? data->timestamp : 0.0);
}
}

Vector3f CompensateVectorForOrientation(const Vector3f& v, int orientation)
{
    switch (orientation)
    {
    case 2: return Vector3f(-v.x, -v.y, v.z);
    case 3: return Vector3f(-v.y, v.x, v.z);
    case 4: return Vector3f(v.y, -v.x, v.z);
    default: return v;
    }
}

Quaternionf CompensateAttitudeForOrientation(const Quaternionf& q, int orientation)
{
    const float half = 0.70710677f;
    switch (orientation)
    {
    case 2: return q * Quaternionf(0.0f, 0.0f, 1.0f, 0.0f);
    case 3: return q * Quaternionf(0.0f, 0.0f, half, -half);
    case 4: return q * Quaternionf(0.0f, 0.0f, -half, -half);
    default: return q;
    }
}

void StartMotionSensors()
{
    MotionState& motion = Motion();
    s_SampleOrientation.store(OrvixCurrentOrientation());
    if (!motion.queue)
        motion.queue.reset(new NSOperationQueue());
    const bool existed = motion.manager != nullptr;
    if (!existed)
        motion.manager.reset(new CMMotionManager());
    CMMotionManager& manager = *motion.manager;
    if (motion.gyroscopeSupport && manager.IsGyroAvailable())
    {
        manager.SetGyroUpdateInterval(motion.gyroInterval);
        manager.StartGyroUpdates();
    }
    if (motion.gyroscopeSupport && manager.IsDeviceMotionAvailable())
    {
        manager.SetDeviceMotionUpdateInterval(motion.gyroInterval);
        manager.StartDeviceMotionUpdates();
    }
    const int frequency = GetAccelerometerFrequency();
    if (!existed && manager.IsAccelerometerAvailable() && frequency >= 1)
    {
        manager.StartAccelerometerUpdatesToQueue(motion.queue.get(), &HandleAccelerometerSample);
        manager.SetAccelerometerUpdateInterval(1.0 / frequency);
    }
}

void StopGyroscope()
{
    CMMotionManager* manager = Motion().manager.get();
    if (manager == nullptr)
        return;
    manager->StopGyroUpdates();
    manager->StopDeviceMotionUpdates();
}

void StopMotionSensors()
{
    MotionState& motion = Motion();
    if (motion.manager)
    {
        StopGyroscope();
        motion.manager->StopAccelerometerUpdates();
    }
    // Samples already queued run before the queue and the manager go.
    if (motion.queue)
        motion.queue->WaitUntilAllOperationsAreFinished();
    motion.manager.reset();
    motion.queue.reset();
}

void SetGyroscopeSupport(bool supported)
{
    Motion().gyroscopeSupport = supported;
}

void GyroSetUpdateInterval(float seconds)
{
    MotionState& motion = Motion();
    if (!motion.manager)
        return;
    motion.gyroInterval = std::min(kMaxGyroInterval, std::max(kMinGyroInterval, seconds));
    motion.manager->SetGyroUpdateInterval(motion.gyroInterval);
    motion.manager->SetDeviceMotionUpdateInterval(motion.gyroInterval);
}

float GyroGetUpdateInterval()
{
    return Motion().gyroInterval;
}

bool GyroGetEnabled()
{
    const CMMotionManager* manager = Motion().manager.get();
    return manager != nullptr && manager->IsGyroAvailable() && manager->IsGyroActive();
}

void GyroSetEnabled(bool enabled)
{
    if (enabled)
        StartMotionSensors();
    else
        StopGyroscope();
}

bool IsGyroAvailable()
{
    const CMMotionManager* manager = Motion().manager.get();
    return manager != nullptr && manager->IsGyroAvailable();
}

void UpdateGyroscopeReadings()
{
    MotionState& motion = Motion();
    const CMGyroData* gyro = motion.manager ? motion.manager->GetGyroData() : nullptr;
    const CMDeviceMotion* device = motion.manager ? motion.manager->GetDeviceMotion() : nullptr;

    GyroscopeRecord readings;
    readings.rotationRate = gyro != nullptr ? ToVector(gyro->rotationRate) : Vector3f();
    Quaternionf attitude;
    if (device != nullptr)
    {
        attitude = Quaternionf(static_cast<float>(device->attitude.x), static_cast<float>(device->attitude.y),
                               static_cast<float>(device->attitude.z), static_cast<float>(device->attitude.w));
        readings.rotationRateUnbiased = ToVector(device->rotationRate);
        readings.userAcceleration = ToVector(device->userAcceleration);
        readings.gravity = ToVector(device->gravity);
    }
    const int orientation = OrvixCurrentOrientation();
    s_SampleOrientation.store(orientation);
    if (s_CompensateSensors.load())
    {
        readings.rotationRate = CompensateVectorForOrientation(readings.rotationRate, orientation);
        readings.rotationRateUnbiased = CompensateVectorForOrientation(readings.rotationRateUnbiased, orientation);
        readings.userAcceleration = CompensateVectorForOrientation(readings.userAcceleration, orientation);
        readings.gravity = CompensateVectorForOrientation(readings.gravity, orientation);
        attitude = CompensateAttitudeForOrientation(attitude, orientation);
    }
    readings.attitude = attitude;
    motion.readings = readings;
}

void GetGyroscopeReadings(GyroscopeRecord& out)
{
    out = Motion().readings;
}

void QueueAccelerationEvent(float x, float y, float z, double timestamp)
{
    AccelerationState& state = Acceleration();
    const uint32_t frame = GetInputFrameNumber();
    MutexAutoLock lock(state.lock);
    if (state.frameOfLastEvent != frame)
    {
        state.events.clear();
        state.last = Vector3f();
    }
    AccelerationSample sample;
    sample.acceleration = Vector3f(x, y, z);
    sample.deltaTime = state.previousTimestamp > 0.0 ? static_cast<float>(timestamp - state.previousTimestamp) : 0.0f;
    state.events.push_back(sample);
    state.last = sample.acceleration;
    state.previousTimestamp = timestamp;
    state.frameOfLastEvent = frame;
}

void ClearAccelerationEvents()
{
    AccelerationState& state = Acceleration();
    MutexAutoLock lock(state.lock);
    state.events.clear();
    state.last = Vector3f();
}

int GetAccelerationEventCount()
{
    AccelerationState& state = Acceleration();
    MutexAutoLock lock(state.lock);
    return static_cast<int>(state.events.size());
}

bool GetAccelerationEvent(int index, AccelerationSample& out)
{
    AccelerationState& state = Acceleration();
    MutexAutoLock lock(state.lock);
    if (index < 0 || index >= static_cast<int>(state.events.size()))
        return false;
    out = state.events[static_cast<size_t>(index)];
    return true;
}

Vector3f GetAcceleration()
{
    // The sample queue writes the three floats under the lock: read them under it too.
    AccelerationState& state = Acceleration();
    MutexAutoLock lock(state.lock);
    return state.last;
}

bool GetCompensateSensors()
{
    return s_CompensateSensors.load();
}

void SetCompensateSensors(bool compensate)
{
    s_CompensateSensors.store(compensate);
}

int GetDeviceOrientation()
{
    if (!IsGeneratingDeviceOrientationNotifications())
        BeginGeneratingDeviceOrientationNotifications();
    return GetUIDeviceOrientation();
}

void StopDeviceOrientationNotifications()
{
    if (IsGeneratingDeviceOrientationNotifications())
        EndGeneratingDeviceOrientationNotifications();
}

#pragma once
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// The device's motion sensors and an operation queue that runs their
// handlers on a worker thread. Which sensors the device has is configured
// per run ("ORVIX_MOTION_SENSORS": a comma-separated list of
// "accelerometer", "gyro", "devicemotion"; default none). Samples come from
// the test that drives the shell (the platform side below).

// Runs added operations one at a time, in order, on its own thread.
class NSOperationQueue
{
public:
    NSOperationQueue();
    // Runs what is queued, then ends the thread.
    ~NSOperationQueue();
    void AddOperation(const std::function<void()>& operation);
    void WaitUntilAllOperationsAreFinished();

private:
    NSOperationQueue(const NSOperationQueue&) = delete;
    NSOperationQueue& operator=(const NSOperationQueue&) = delete;
    void Run();

    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::deque<std::function<void()> > m_Operations;
    bool m_Running = false; // an operation is being run
    bool m_Ending = false;
    std::thread m_Thread;
};

struct CMVector
{
    double x, y, z;
};

struct CMAccelerometerData
{
    CMVector acceleration; // in g
    double timestamp;      // seconds
};

struct CMGyroData
{
    CMVector rotationRate;
};

struct CMQuaternion
{
    double x, y, z, w;
};

struct CMDeviceMotion
{
    CMQuaternion attitude;
    CMVector rotationRate;
    CMVector userAcceleration;
    CMVector gravity;
};

enum CMSensor
{
    kCMSensorAccelerometer = 1,
    kCMSensorGyro = 2,
    kCMSensorDeviceMotion = 4
};

class CMMotionManager
{
public:
    typedef std::function<void(const CMAccelerometerData* data)> AccelerometerHandler;

    CMMotionManager();
    ~CMMotionManager();

    bool IsAccelerometerAvailable() const;
    bool IsGyroAvailable() const;
    bool IsDeviceMotionAvailable() const;
    bool IsAccelerometerActive() const { return m_AccelerometerActive; }
    bool IsGyroActive() const { return m_GyroActive; }
    bool IsDeviceMotionActive() const { return m_DeviceMotionActive; }

    // The handler runs on the queue (not owned) for every sample.
    void StartAccelerometerUpdatesToQueue(NSOperationQueue* queue, const AccelerometerHandler& handler);
    void StopAccelerometerUpdates();
    double GetAccelerometerUpdateInterval() const { return m_AccelerometerInterval; }
    void SetAccelerometerUpdateInterval(double seconds) { m_AccelerometerInterval = seconds; }
    void StartGyroUpdates() { m_GyroActive = IsGyroAvailable(); }
    void StopGyroUpdates() { m_GyroActive = false; }
    void StartDeviceMotionUpdates() { m_DeviceMotionActive = IsDeviceMotionAvailable(); }
    void StopDeviceMotionUpdates() { m_DeviceMotionActive = false; }
    double GetGyroUpdateInterval() const { return m_GyroInterval; }
    void SetGyroUpdateInterval(double seconds) { m_GyroInterval = seconds; }
    double GetDeviceMotionUpdateInterval() const { return m_DeviceMotionInterval; }
    void SetDeviceMotionUpdateInterval(double seconds) { m_DeviceMotionInterval = seconds; }
    // The latest readings; null while the updates are off or nothing arrived.
    const CMGyroData* GetGyroData() const;
    const CMDeviceMotion* GetDeviceMotion() const;

    // --- The platform side --------------------------------------------------------------
    // The sensors the device has (kCMSensor bits); -1 reads the configuration again.
    static void SetAvailableSensors(int sensors);
    // A sample for every manager with accelerometer updates running.
    static void PostAccelerometerSample(const CMAccelerometerData& data);
    static void PostGyroData(const CMGyroData& data);
    static void PostDeviceMotion(const CMDeviceMotion& data);

private:
    CMMotionManager(const CMMotionManager&) = delete;
    CMMotionManager& operator=(const CMMotionManager&) = delete;

    bool m_AccelerometerActive = false;
    bool m_GyroActive = false;
    bool m_DeviceMotionActive = false;
    double m_AccelerometerInterval = 0.0;
    double m_GyroInterval = 0.0;
    double m_DeviceMotionInterval = 0.0;
    NSOperationQueue* m_AccelerometerQueue = nullptr;
    AccelerometerHandler m_AccelerometerHandler;
};

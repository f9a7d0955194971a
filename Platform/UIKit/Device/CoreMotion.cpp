/*
 * Simulates motion sensors and a serial operation queue. Gyro and device motion are polled: one
 * latest reading of each is shared by all managers. Accelerometer samples are pushed: each post
 * queues a handler call on the queue given at start. The queue's worker thread shares its deque
 * and two flags with callers under one mutex, and a single condition variable signals both new and
 * finished work.
 */
#include "Platform/UIKit/Device/CoreMotion.h"

#include <algorithm>
#include <vector>

#include "Platform/UIKit/Application/RunConfiguration.h"

namespace
{
struct MotionPlatform
{
    int sensors = -1; // -1: not read yet
    std::vector<CMMotionManager*> managers;
    bool haveGyroData = false;
    CMGyroData gyroData = {};
    bool haveDeviceMotion = false;
    CMDeviceMotion deviceMotion = {};
};

MotionPlatform& Motion()
{
    // Never destroyed: managers kept in other statics unregister at exit.
    static MotionPlatform* s_MotionPlatform = new MotionPlatform();
    return *s_MotionPlatform;
}

int ConfiguredSensors()
{
    MotionPlatform& motion = Motion();
    if (motion.sensors < 0)
    {
        const ConfiguredFeature sensors[] = {
            {"accelerometer", kCMSensorAccelerometer}, {"gyro", kCMSensorGyro}, {"devicemotion", kCMSensorDeviceMotion}};
        motion.sensors = ReadConfiguredFeatures("ORVIX_MOTION_SENSORS", sensors, 3);
    }
    return motion.sensors;
}
}

// The thread is the last member declared, so the mutex, the deque and the flags are initialised
// before Run can touch them.
NSOperationQueue::NSOperationQueue() : m_Thread(&NSOperationQueue::Run, this)
{
}

NSOperationQueue::~NSOperationQueue()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Run returns only once the deque is empty, so with three operations queued all three
        // still run before join returns.
        m_Ending = true;
    }
    m_Changed.notify_all();
    m_Thread.join();
}

void NSOperationQueue::AddOperation(const std::function<void()>& operation)
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Operations.push_back(operation);
    }
    m_Changed.notify_all();
}

void NSOperationQueue::WaitUntilAllOperationsAreFinished()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    // An empty deque is not enough: Run removes an operation before running it, and m_Running
    // covers that one. Called from inside an operation, this would wait for itself forever.
    m_Changed.wait(lock, [this]() { return m_Operations.empty() && !m_Running; });
}

void NSOperationQueue::Run()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    for (;;)
    {
        m_Changed.wait(lock, [this]() { return m_Ending || !m_Operations.empty(); });
        if (m_Operations.empty())
            return; // ending, nothing left
        std::function<void()> operation = m_Operations.front();
        m_Operations.pop_front();
        m_Running = true;
        // Unlocked during the call, so that the operation and other threads can add operations,
        // which takes the same mutex.
        lock.unlock();
        operation();
        lock.lock();
        m_Running = false;
        m_Changed.notify_all();
    }
}

CMMotionManager::CMMotionManager()
{
    Motion().managers.push_back(this);
}

CMMotionManager::~CMMotionManager()
{
    std::vector<CMMotionManager*>& managers = Motion().managers;
    managers.erase(std::remove(managers.begin(), managers.end(), this), managers.end());
}

bool CMMotionManager::IsAccelerometerAvailable() const
{
    return (ConfiguredSensors() & kCMSensorAccelerometer) != 0;
}

bool CMMotionManager::IsGyroAvailable() const
{
    return (ConfiguredSensors() & kCMSensorGyro) != 0;
}

bool CMMotionManager::IsDeviceMotionAvailable() const
{
    return (ConfiguredSensors() & kCMSensorDeviceMotion) != 0;
}

void CMMotionManager::StartAccelerometerUpdatesToQueue(NSOperationQueue* queue, const AccelerometerHandler& handler)
{
    // A refused start leaves any earlier queue and handler in place.
    if (!IsAccelerometerAvailable() || queue == nullptr)
        return;
    m_AccelerometerQueue = queue;
    m_AccelerometerHandler = handler;
    m_AccelerometerActive = true;
}

void CMMotionManager::StopAccelerometerUpdates()
{
    m_AccelerometerActive = false;
    m_AccelerometerQueue = nullptr;
    // Releases what the handler captured. Samples already queued hold their own copy and still
    // reach it after the stop.
    m_AccelerometerHandler = AccelerometerHandler();
}

const CMGyroData* CMMotionManager::GetGyroData() const
{
    const MotionPlatform& motion = Motion();
    // Points into the shared reading, so the next PostGyroData changes the values behind a pointer
    // the caller kept.
    return m_GyroActive && motion.haveGyroData ? &motion.gyroData : nullptr;
}

const CMDeviceMotion* CMMotionManager::GetDeviceMotion() const
{
    const MotionPlatform& motion = Motion();
    return m_DeviceMotionActive && motion.haveDeviceMotion ? &motion.deviceMotion : nullptr;
}

void CMMotionManager::SetAvailableSensors(int sensors)
{
    Motion().sensors = sensors;
}

void CMMotionManager::PostAccelerometerSample(const CMAccelerometerData& data)
{
    for (CMMotionManager* manager : Motion().managers)
    {
        if (!manager->m_AccelerometerActive)
            continue;
        // Handler and sample are captured by value because the operation runs later, when the
        // caller's data may be gone and a stop may have cleared the member.
        const AccelerometerHandler handler = manager->m_AccelerometerHandler;
        manager->m_AccelerometerQueue->AddOperation([handler, data]() { handler(&data); });
    }
}

void CMMotionManager::PostGyroData(const CMGyroData& data)
{
    // Stored even when no manager is active, so one that starts later sees the last posted reading
    // at once.
    Motion().gyroData = data;
    Motion().haveGyroData = true;
}

void CMMotionManager::PostDeviceMotion(const CMDeviceMotion& data)
{
    Motion().deviceMotion = data;
    Motion().haveDeviceMotion = true;
}

// The accelerometer's per-frame samples, the gyroscope's readings and the
// turn of every reading into the content orientation.
#include <gtest/gtest.h>

#include "Platform/UIKit/Device/CoreMotion.h"
#include "Platform/UIKit/Application/UIDevice.h"
#include "Runtime/Core/Services/PlatformInputServices.h"
#include "Runtime/iOSPlatform/Input/MotionSensors.h"
#include "Runtime/iOSPlatform/Device/ScreenManagerIPhone.h"
#include "Runtime/iOSPlatform/Input/TouchInput.h"
#include "Tests/Shell/ShellTestSupport.h"

namespace motion_sensors_tests
{
using namespace ShellTest;

// Posts readings through the platform's motion manager, or straight into the engine's queue, and
// checks what the engine and scripts read back. Orientations 2, 3 and 4 turn x and y and leave z
// alone. Gyroscope readings are a snapshot: UpdateGyroscopeReadings takes the posted data and
// turns it by the orientation of that moment, and GetGyroscopeReadings hands it out. Accelerometer
// samples are listed by frame instead, with UpdateTouchInput marking where a new frame begins.
// Posted data reaches the engine only between StartMotionSensors and StopMotionSensors, and the
// compensation switch is shared, so it is turned back on after use.
TEST(MotionSensors, ReadingsTurnWithTheContentOrientation)
{
    const struct
    {
        int orientation;
        Vector3f turned;
    } cases[] = {{0, Vector3f(1, 2, 3)},  {1, Vector3f(1, 2, 3)},  {2, Vector3f(-1, -2, 3)},
                 {3, Vector3f(-2, 1, 3)}, {4, Vector3f(2, -1, 3)}, {5, Vector3f(1, 2, 3)}};
    for (const auto& c : cases)
        EXPECT_EQ(c.turned, CompensateVectorForOrientation(Vector3f(1, 2, 3), c.orientation)) << c.orientation;
    EXPECT_EQ(Vector3f(0, 1, 0), CompensateVectorForOrientation(Vector3f(1, 0, 0), 3));

    // Without gyroscope data the attitude is the identity turned by the orientation.
    UpdateScreenSizeAndOrientation(1136, 640, 3);
    UpdateGyroscopeReadings();
    GyroscopeRecord readings;
    GetGyroscopeReadings(readings);
    // z = sin(135) and w = cos(135) make a turn of 270 degrees about z. The negated quaternion is
    // the same rotation but would fail here, so the signs are part of what is checked.
    EXPECT_FLOAT_EQ(0.70710677f, readings.attitude.z);
    EXPECT_FLOAT_EQ(-0.70710677f, readings.attitude.w);
    EXPECT_EQ(Vector3f(), readings.gravity);
    SetCompensateSensors(false);
    // The readings are taken anew with the turn off, and w goes from -0.707 to the plain
    // identity's 1.
    UpdateGyroscopeReadings();
    GetGyroscopeReadings(readings);
    EXPECT_EQ(1.0f, readings.attitude.w);
    SetCompensateSensors(true);

    // Device motion is turned too: the attitude with q on the left.
    CMMotionManager::SetAvailableSensors(kCMSensorGyro | kCMSensorDeviceMotion);
    SetGyroscopeSupport(true);
    StartMotionSensors();
    // In order: the attitude as x, y, z, w (a half turn about z), the unbiased rotation rate, the
    // user acceleration and gravity.
    CMDeviceMotion motion = {{0.0, 0.0, 1.0, 0.0}, {1.0, 0.0, 0.0}, {0.0, 2.0, 0.0}, {0.0, 0.0, -1.0}};
    CMMotionManager::PostDeviceMotion(motion);
    // The plain rotation rate comes from this separate gyroscope reading, not from the device
    // motion.
    CMMotionManager::PostGyroData(CMGyroData{{0.0, 3.0, 0.0}});
    // Set after the posts and before the update: the values below are turned by 2, which negates x
    // and y, and not by the 3 in force when they were posted.
    UpdateScreenSizeAndOrientation(640, 1136, 2);
    UpdateGyroscopeReadings();
    GetGyroscopeReadings(readings);
    EXPECT_EQ(Vector3f(0, -3, 0), readings.rotationRate);
    EXPECT_EQ(Vector3f(-1, 0, 0), readings.rotationRateUnbiased);
    EXPECT_EQ(Vector3f(0, -2, 0), readings.userAcceleration);
    EXPECT_EQ(Vector3f(0, 0, -1), readings.gravity);
    // (0, 0, 1, 0) x (0, 0, 1, 0) = (0, 0, 0, -1)
    EXPECT_EQ(-1.0f, readings.attitude.w);
    EXPECT_TRUE(GyroGetEnabled());
    // Switching the gyroscope off changes only the enabled flag; the device still reports that it
    // has one.
    GyroSetEnabled(false);
    EXPECT_FALSE(GyroGetEnabled());
    EXPECT_TRUE(IsGyroAvailable());
    StopMotionSensors();
}

TEST(MotionSensors, SamplesOfOneFrameListTogetherAndTheNextFrameStartsANewList)
{
    InitTouchInput();
    QueueAccelerationEvent(1, 0, 0, 10.0);
    QueueAccelerationEvent(2, 0, 0, 10.25);
    ASSERT_EQ(2, GetAccelerationEventCount());
    AccelerationSample sample;
    ASSERT_TRUE(GetAccelerationEvent(0, sample));
    EXPECT_EQ(0.0f, sample.deltaTime) << "the first sample ever";
    ASSERT_TRUE(GetAccelerationEvent(1, sample));
    // 10.25 - 10.0, the time since the sample before it.
    EXPECT_EQ(0.25f, sample.deltaTime);
    EXPECT_FALSE(GetAccelerationEvent(2, sample));
    // The current acceleration is the newest sample, not a sum or an average of the frame's list.
    EXPECT_EQ(Vector3f(2, 0, 0), GetAcceleration());

    UpdateTouchInput();
    EXPECT_EQ(2, GetAccelerationEventCount()) << "kept until a sample of the new frame comes";
    QueueAccelerationEvent(0, 0, 3, 10.5);
    ASSERT_EQ(1, GetAccelerationEventCount());
    ASSERT_TRUE(GetAccelerationEvent(0, sample));
    // 10.5 - 10.25: the time is counted from the previous frame's last sample, although that
    // sample has left the list.
    EXPECT_EQ(0.25f, sample.deltaTime);
    EXPECT_EQ(Vector3f(0, 0, 3), GetAcceleration());

    CleanupInput();
    EXPECT_EQ(0, GetAccelerationEventCount());
    EXPECT_EQ(Vector3f(), GetAcceleration());
}

TEST(MotionSensors, TheGyroscopeIntervalIsClampedAndNeedsTheMotionManager)
{
    GyroSetUpdateInterval(0.5f);
    EXPECT_EQ(0.0f, GyroGetUpdateInterval()) << "nothing stored before the sensors start";
    StartMotionSensors();
    const struct
    {
        // The interval is held between 1/60 and 1 second, so 0.001 and -1 both give 0.016666668, 5
        // gives 1, and 0.25 passes unchanged.
        float asked, stored;
    } cases[] = {{0.001f, 0.016666668f}, {5.0f, 1.0f}, {0.25f, 0.25f}, {-1.0f, 0.016666668f}};
    for (const auto& c : cases)
    {
        GyroSetUpdateInterval(c.asked);
        EXPECT_FLOAT_EQ(c.stored, GyroGetUpdateInterval()) << c.asked;
    }
    EXPECT_FALSE(IsGyroAvailable()) << "the device has no sensors unless configured";
    StopMotionSensors();
}

TEST(MotionSensors, WithoutAnAccelerometerFrequencyNoSamplesArrive)
{
    CMMotionManager::SetAvailableSensors(kCMSensorAccelerometer);
    StartMotionSensors(); // no player settings: frequency 0
    CMMotionManager::PostAccelerometerSample(CMAccelerometerData{{1.0, 0.0, 0.0}, 1.0});
    // Stopping runs the samples already queued, so the zero count below cannot come from a sample
    // that is still waiting.
    StopMotionSensors();
    EXPECT_EQ(0, GetAccelerationEventCount());
    EXPECT_EQ(Vector3f(), GetAcceleration());
}

TEST(MotionSensors, DeviceOrientationStartsItsNotificationsAndTheInputCleanupStopsThem)
{
    SetUIDeviceOrientation(5);
    // This has to be checked before GetDeviceOrientation, because that call itself starts the
    // notifications.
    EXPECT_FALSE(IsGeneratingDeviceOrientationNotifications());
    EXPECT_EQ(5, GetDeviceOrientation());
    EXPECT_TRUE(IsGeneratingDeviceOrientationNotifications());
    CleanupInput();
    EXPECT_FALSE(IsGeneratingDeviceOrientationNotifications());
}

TEST(MotionSensors, TheShellsAccelerometerSamplesReachScriptsTurnedForTheLandscapeScreen)
{
    CMMotionManager::SetAvailableSensors(kCMSensorAccelerometer);
    ASSERT_TRUE(PrepareShellData());
    ShellRun run;
    ASSERT_TRUE(run.Start());
    // The headless 640 x 480 screen is shown in landscape (3).
    ASSERT_EQ(3, OrvixCurrentOrientation());
    CMMotionManager::PostAccelerometerSample(CMAccelerometerData{{1.0, 0.0, 0.0}, 2.0});
    CMMotionManager::PostAccelerometerSample(CMAccelerometerData{{0.0, 0.0, -1.0}, 2.5});
    // Stopping runs the samples already queued first.
    StopMotionSensors();
    // From here the readings come through the service interface and not through the free functions
    // the other tests call.
    PlatformInputServices& platform = GetPlatformInputServices();
    ASSERT_EQ(2, platform.GetAccelerationEventCount());
    AccelerationSample first;
    ASSERT_TRUE(platform.GetAccelerationEvent(0, first));
    EXPECT_EQ(Vector3f(0, 1, 0), first.acceleration);
    // The newest sample lies along z only, so the landscape turn leaves it as posted.
    EXPECT_EQ(Vector3f(0, 0, -1), platform.GetAcceleration());
    CMMotionManager::PostAccelerometerSample(CMAccelerometerData{{1.0, 0.0, 0.0}, 3.0});
    EXPECT_EQ(2, platform.GetAccelerationEventCount()) << "stopped";
}
}

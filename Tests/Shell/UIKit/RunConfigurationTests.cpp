// Device features switched on per run through an environment variable.
#include <gtest/gtest.h>

#include <cstdlib>

#include "Platform/UIKit/Device/CoreMotion.h"
#include "Platform/UIKit/Application/RunConfiguration.h"

namespace run_configuration_tests
{
TEST(RunConfiguration, OnlyWholeNamesOfTheListSwitchFeaturesOn)
{
    // Each feature has its own bit, so the result shows which names matched:
    // "accelerometer,devicemotion" gives 4 + 2 = 6. A longer name such as "gyroscope" does not
    // match "gyro", and an empty entry between commas is passed over.
    const ConfiguredFeature features[] = {{"gyro", 1}, {"devicemotion", 2}, {"accelerometer", 4}};
    const struct
    {
        const char* list;
        int bits;
    } cases[] = {{"gyro", 1}, {"accelerometer,devicemotion", 6}, {"gyroscope", 0}, {"xgyro,gyro", 1},
                 {"", 0},     {"devicemotion,,gyro", 3}};
    for (const auto& c : cases)
    {
        setenv("ORVIX_TEST_FEATURES", c.list, 1);
        EXPECT_EQ(c.bits, ReadConfiguredFeatures("ORVIX_TEST_FEATURES", features, 3)) << c.list;
    }
    // An unset variable gives 0, as an empty list does.
    unsetenv("ORVIX_TEST_FEATURES");
    EXPECT_EQ(0, ReadConfiguredFeatures("ORVIX_TEST_FEATURES", features, 3));
}

TEST(RunConfiguration, TheDeviceHasNoMotionSensorsUnlessConfigured)
{
    unsetenv("ORVIX_MOTION_SENSORS");
    CMMotionManager manager;
    EXPECT_FALSE(manager.IsAccelerometerAvailable());
    setenv("ORVIX_MOTION_SENSORS", "accelerometer", 1);
    // Passing -1 makes the class go by the changed variable. The setter is static, and the manager
    // created before the change gives the new answer.
    CMMotionManager::SetAvailableSensors(-1);
    EXPECT_TRUE(manager.IsAccelerometerAvailable());
    EXPECT_FALSE(manager.IsGyroAvailable());
}
}

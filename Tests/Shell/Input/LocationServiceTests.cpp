// The location service's states and last fix, and the compass's headings
// turned into the content orientation, as the platform's manager reports them.
#include <gtest/gtest.h>

#include "Platform/UIKit/Device/CoreLocation.h"
#include "Runtime/Core/Services/PlatformInputServices.h"
#include "Runtime/iOSPlatform/Input/LocationService.h"
#include "Runtime/iOSPlatform/Input/MotionSensors.h"
#include "Runtime/iOSPlatform/Device/ScreenManagerIPhone.h"
#include "Tests/Shell/ShellTestSupport.h"

namespace location_service_tests
{
using namespace ShellTest;

// Posts fixes, errors and headings through the platform manager's static calls and checks what the
// engine's free functions return afterwards. The status goes from initializing to running with the
// first data and to failed on an error, while a stop counts only once the service is running. The
// compass follows the same states, and its headings are also turned by the screen orientation set
// before they arrive. No object is passed to these functions, so the orientation and the
// compensation switch carry over from one step to the next, and the order of the calls matters.
enum
{
    kStopped = 0,
    kInitializing = 1,
    kRunning = 2,
    kFailed = 3
};

TEST(LocationService, StartsStopsAndKeepsTheNewestFix)
{
    CLLocationManager::SetAvailableServices(1);
    EXPECT_TRUE(IsLocationEnabledByUser());
    StopLocationService();
    StartLocationService(10.0f, 20.0f);
    EXPECT_EQ(kInitializing, GetLocationStatus());
    StopLocationService();
    EXPECT_EQ(kInitializing, GetLocationStatus()) << "stopping while initializing does nothing";

    // Both fixes arrive in one post and share no value, so a record mixed from the two would fail.
    // The second one's numbers are exact as floats, which allows plain equality below.
    const CLLocation fixes[] = {{100.0, 1.0, 2.0, 3.0, 4.0, 5.0}, {200.5, 47.5, 8.25, 400.0, 10.0, 12.0}};
    CLLocationManager::PostLocations(fixes, 2);
    EXPECT_EQ(kRunning, GetLocationStatus());
    LocationRecord record;
    GetLastLocation(record);
    EXPECT_EQ(200.5, record.timestamp);
    EXPECT_EQ(47.5f, record.latitude);
    EXPECT_EQ(8.25f, record.longitude);
    EXPECT_EQ(400.0f, record.altitude);
    EXPECT_EQ(10.0f, record.horizontalAccuracy);
    EXPECT_EQ(12.0f, record.verticalAccuracy);

    // Settings given while running wait for the next start.
    StartLocationService(1.0f, 2.0f);
    // The service is running now, so this stop takes effect, unlike the one made while
    // initializing.
    StopLocationService();
    EXPECT_EQ(kStopped, GetLocationStatus());
    // If updates were still delivered, this post would set the status back to running and replace
    // the latitude of 47.5 with 1.
    CLLocationManager::PostLocations(fixes, 1);
    EXPECT_EQ(kStopped, GetLocationStatus()) << "no updates after stopping";
    StartLocationService(3.0f, 4.0f);
    EXPECT_EQ(kInitializing, GetLocationStatus());

    CLLocationManager::PostError("denied");
    EXPECT_EQ(kFailed, GetLocationStatus());
    GetLastLocation(record);
    EXPECT_EQ(47.5f, record.latitude) << "a failure keeps the last fix";
}

TEST(LocationService, HeadingsTurnWithTheContentOrientation)
{
    const struct
    {
        int orientation;
        float heading;
    } cases[] = {{1, 10.0f}, {2, 190.0f}, {3, 100.0f}, {4, 280.0f}, {0, 10.0f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(c.heading, CompensateHeadingForOrientation(10.0f, c.orientation)) << c.orientation;
    // 270 + 90 reaches the full circle and wraps, so the result is 0 and not 360.
    EXPECT_FLOAT_EQ(0.0f, CompensateHeadingForOrientation(270.0f, 3));
}

TEST(LocationService, TheCompassRunsOnlyOnADeviceWithOneAndStoresTurnedHeadings)
{
    CLLocationManager::SetAvailableServices(0);
    SetCompassEnabled(true);
    EXPECT_EQ(kStopped, GetCompassStatus()) << "no compass on this device";

    CLLocationManager::SetAvailableServices(2);
    // The orientation must be set before the heading is posted: 3 adds 90 degrees, which makes 100
    // of 10 and 110 of 20.
    UpdateScreenSizeAndOrientation(1136, 640, 3);
    SetCompassEnabled(true);
    EXPECT_EQ(kInitializing, GetCompassStatus());
    // Initializing does not count as enabled; that takes a first heading.
    EXPECT_FALSE(IsCompassEnabled());
    CLLocationManager::PostHeading(CLHeading{10.0, 20.0, 1.0, 2.0, 3.0, 1234.5});
    EXPECT_TRUE(IsCompassEnabled());
    HeadingRecord heading;
    GetLastHeading(heading);
    EXPECT_FLOAT_EQ(100.0f, heading.magneticHeading);
    EXPECT_FLOAT_EQ(110.0f, heading.trueHeading);
    EXPECT_EQ(0.0f, heading.headingAccuracy);
    // The raw vector turns with the heading: (x, y, z) becomes (-y, x, z) in orientation 3.
    EXPECT_EQ(Vector3f(-2.0f, 1.0f, 3.0f), heading.rawVector);
    EXPECT_EQ(1234.5, heading.timestamp);

    // With the turn switched off, the same heading and vector come through as posted.
    SetCompensateSensors(false);
    CLLocationManager::PostHeading(CLHeading{10.0, 20.0, 1.0, 2.0, 3.0, 1235.0});
    GetLastHeading(heading);
    EXPECT_FLOAT_EQ(10.0f, heading.magneticHeading);
    EXPECT_EQ(Vector3f(1.0f, 2.0f, 3.0f), heading.rawVector);
    // The switch outlives this test, and a later one in the same process that expects a turned
    // heading would read 10 for 100.
    SetCompensateSensors(true);

    SetCompassEnabled(false);
    EXPECT_EQ(kStopped, GetCompassStatus());
}

TEST(LocationService, ScriptsReadZerosWithANoteBeforeTheFirstFix)
{
    ASSERT_TRUE(PrepareShellData());
    ShellRun run;
    ASSERT_TRUE(run.Start());
    // Capturing starts after the shell has started, so its startup output is not counted.
    CapturedConsole console;
    EXPECT_EQ("0:0:0:0:Stopped", MonoTest::CallStringProbe("ShellProbes", "LastLocation"));
    EXPECT_EQ(1, console.Count("Location service updates are not enabled. Check LocationService.status before querying "
                               "last location.\n"));
    StartLocationService(5.0f, 5.0f);
    const CLLocation fix = {1.0, 12.5, -3.5, 7.0, 1.0, 1.0};
    CLLocationManager::PostLocations(&fix, 1);
    EXPECT_EQ("12.5:-3.5:7:1:Running", MonoTest::CallStringProbe("ShellProbes", "LastLocation"));
    // Still one: the read made while running adds no second note.
    EXPECT_EQ(1, console.Count("Location service updates are not enabled."));
    // The headless screen is landscape (3).
    CLLocationManager::SetAvailableServices(2);
    SetCompassEnabled(true);
    CLLocationManager::PostHeading(CLHeading{10.0, 10.0, 1.0, 0.0, 0.0, 1.0});
    EXPECT_EQ("100:100:0:0,1,0:True", MonoTest::CallStringProbe("ShellProbes", "Heading"));
}
}

/*
 * Answers small engine requests by calling the operating system, the application object, the
 * notification center or the crypto library. Most functions stand alone and keep nothing between
 * calls. The exception is the idle timer, whose setting is held in a static while no application
 * object exists. SetLocalFileFlags reduces its bits to a call of SetPathExcludedFromBackup, and
 * OpenURL passes a URL on only after the scheme check.
 */
#include "Runtime/iOSPlatform/Services/PlatformSystemServices.h"

#include <ifaddrs.h>
#include <openssl/evp.h>
#include <net/if.h>
#include <sys/socket.h>
#include <sys/xattr.h>

#include <strings.h>
#include <cstring>

#include <cstdio>
#include <unistd.h>

#include "Platform/UIKit/Device/AudioToolbox.h"
#include "Platform/UIKit/Foundation/NSNotificationCenter.h"
#include "Platform/UIKit/Application/UIApplication.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/Environment/PlatformServices.h"
#include "Runtime/iOSPlatform/Player/PlayerEntryPoints.h"

namespace
{
bool HasOpenableScheme(const char* url)
{
    const char* const schemes[] = {"http:", "https:", "mailto:"};
    for (const char* scheme : schemes)
    {
        if (strncasecmp(url, scheme, strlen(scheme)) == 0)
            return true;
    }
    return false;
}

const char* const kNoBackupAttribute = "user.com.apple.MobileBackup";
// Holds the setting only while there is no application object; the initial false means the idle
// timer counts as enabled.
bool s_IdleTimerDisabledWithoutApplication = false;
}

int GetInternetReachability()
{
    ifaddrs* interfaces = nullptr;
    if (getifaddrs(&interfaces) != 0)
        return 0;
    int reachability = 0;
    for (ifaddrs* at = interfaces; at != nullptr; at = at->ifa_next)
    {
        // An entry may have no address, so the null test must come before the family is read
        // below.
        if (at->ifa_addr == nullptr || (at->ifa_flags & IFF_LOOPBACK) != 0 || (at->ifa_flags & IFF_UP) == 0 ||
            (at->ifa_flags & IFF_RUNNING) == 0)
            continue;
        // An interface can be listed once for each address family; entries of other families are
        // passed over and the search goes on.
        if (at->ifa_addr->sa_family == AF_INET || at->ifa_addr->sa_family == AF_INET6)
        {
            reachability = 2;
            // Leaves the loop instead of returning, so that the list from getifaddrs is still
            // freed.
            break;
        }
    }
    freeifaddrs(interfaces);
    return reachability;
}

bool IsIdleTimerEnabled()
{
    UIApplication* application = UIApplication::SharedApplication();
    // The application stores "disabled" while this interface speaks of "enabled", hence the
    // negation on both paths here and in the setter.
    return application != nullptr ? !application->IsIdleTimerDisabled() : !s_IdleTimerDisabledWithoutApplication;
}

void SetIdleTimerEnabled(bool enabled)
{
    if (UIApplication* application = UIApplication::SharedApplication())
        application->SetIdleTimerDisabled(!enabled);
    else
        s_IdleTimerDisabledWithoutApplication = !enabled;
}

bool SetPathExcludedFromBackup(const char* path, bool exclude)
{
    if (path == nullptr)
        return false;
    if (exclude)
    {
        const unsigned char value = 1;
        // Flags of 0 create the attribute or replace it, so excluding a path twice succeeds both
        // times.
        return setxattr(path, kNoBackupAttribute, &value, 1, 0) == 0;
    }
    // Removing an attribute that is not there is an error to the system, so this returns false for
    // a path that was never excluded.
    return removexattr(path, kNoBackupAttribute) == 0;
}

bool SetLocalFileFlags(const char* path, unsigned mask, unsigned value)
{
    const unsigned kNoBackupBits = 1u | 8u;
    if ((mask & kNoBackupBits) == 0)
        return true;
    // The value is tested against both bits together: mask 9 with value 8 sets the attribute, mask
    // 9 with value 0 removes it. Mask 2 never gets here.
    return SetPathExcludedFromBackup(path, (value & kNoBackupBits) != 0);
}

void RegisterLifeCycleListener(LifeCycleListener* listener)
{
    if (listener == nullptr)
        return;
    NSNotificationCenter& center = NSNotificationCenter::DefaultCenter();
    // The listener pointer is both the observer key and what each callback captures. Unregistering
    // passes the same key, so one call there stands against the six registrations here.
    center.AddObserver(listener, UIApplicationDidFinishLaunchingNotification,
                       [listener](const NSNotification&) { listener->didFinishLaunching(); });
    center.AddObserver(listener, UIApplicationDidBecomeActiveNotification,
                       [listener](const NSNotification&) { listener->didBecomeActive(); });
    center.AddObserver(listener, UIApplicationWillResignActiveNotification,
                       [listener](const NSNotification&) { listener->willResignActive(); });
    center.AddObserver(listener, UIApplicationDidEnterBackgroundNotification,
                       [listener](const NSNotification&) { listener->didEnterBackground(); });
    center.AddObserver(listener, UIApplicationWillEnterForegroundNotification,
                       [listener](const NSNotification&) { listener->willEnterForeground(); });
    center.AddObserver(listener, UIApplicationWillTerminateNotification,
                       [listener](const NSNotification&) { listener->willTerminate(); });
}

void UnregisterLifeCycleListener(LifeCycleListener* listener)
{
    NSNotificationCenter::DefaultCenter().RemoveObserver(listener);
}

bool OpenURL(const char* url)
{
    // Must come before the scheme check, which compares the text without testing for null.
    if (url == nullptr || url[0] == '\0')
        return false;
    if (!HasOpenableScheme(url))
    {
        // The URL itself is not logged: it may carry credentials.
        ErrorString("OpenURL opens only http, https and mailto URLs; the URL was dropped");
        return false;
    }
    return SpawnURLOpener(url);
}

// MD5 writes 16 bytes, so the buffer must have that much room; the language does not enforce the
// array size in the parameter.
int ComputeMD5(const void* data, size_t length, unsigned char out[16])
{
    unsigned int size = 0;
    EVP_Digest(data, length, out, &size, EVP_md5(), nullptr);
    return 1;
}

void Vibrate()
{
    AudioServicesPlaySystemSound(kSystemSoundID_Vibrate);
}

void NativeUnhandledExceptionHandler()
{
    // The function is declared noreturn, so this call must never come back; returning from here
    // would be undefined behaviour.
    PlayerExitAtOnce(1);
}

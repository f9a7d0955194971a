#pragma once
#include <cstddef>

// Small platform services the engine calls from many places. The monotonic
// clock is GetTimeSinceStartup (Core/Utilities/Environment/PlatformServices.h).

// 0 not reachable, 1 through the carrier's data network, 2 through a local
// area network. Here: 2 when an interface other than loopback is up with an
// address, else 0 (there is no carrier network).
int GetInternetReachability();

// The device vibrates once: the platform's vibration system sound.
void Vibrate();

// After the scripts' handler logged an exception nothing caught: the
// process ends at once (exit code 1), writing nothing more. What was
// logged is flushed first so the report is not lost.
[[noreturn]] void NativeUnhandledExceptionHandler();

// The screen may dim and lock while the idle timer is enabled.
bool IsIdleTimerEnabled();
void SetIdleTimerEnabled(bool enabled);

// The file's no-backup attribute (extended attribute
// "user.com.apple.MobileBackup": the user namespace is the one an ordinary
// process may write): one byte of value 1 when excluding, removed otherwise.
// True when the system call succeeded.
bool SetPathExcludedFromBackup(const char* path, bool exclude);
// The local file system's attribute hook: with neither bit 0 nor bit 3 in
// the mask, true without touching the file; else the no-backup attribute,
// set when the value has bit 0 or bit 3.
bool SetLocalFileFlags(const char* path, unsigned mask, unsigned value);

// Hands the URL to the desktop's opener ("xdg-open", as one argument, no
// shell). Only http, https and mailto URLs are opened: any other scheme
// (file, a custom handler, a command) is reported and dropped. False when
// nothing was opened.
[[nodiscard]] bool OpenURL(const char* url);

// The MD5 digest (RFC 1321) of the data into 16 bytes; returns 1.
int ComputeMD5(const void* data, size_t length, unsigned char out[16]);

// Life-cycle listeners observe the application's notifications; the
// defaults do nothing.
class LifeCycleListener
{
public:
    virtual ~LifeCycleListener() {}
    virtual void didFinishLaunching() {}
    virtual void didBecomeActive() {}
    virtual void willResignActive() {}
    virtual void didEnterBackground() {}
    virtual void willEnterForeground() {}
    virtual void willTerminate() {}
};
// The listener must stay alive until UnregisterLifeCycleListener.
void RegisterLifeCycleListener(LifeCycleListener* listener);
void UnregisterLifeCycleListener(LifeCycleListener* listener);

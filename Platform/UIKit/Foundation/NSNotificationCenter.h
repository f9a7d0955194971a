#pragma once
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>
#include "Platform/Memory/PlatformString.h"

// A notification's user information: text values under text keys, in the
// order they were added.
typedef std::vector<std::pair<PlatformString, PlatformString> > NotificationUserInfo;

struct NSNotification
{
    const char* name;
    const void* object;                 // the poster's object, may be null
    const NotificationUserInfo* userInfo; // may be null
    // User information that is an object of its own (a local notification,
    // a remote payload, token data, an error text); may be null.
    const void* userObject;
};

// The process's notification centre (main thread only). Observers are
// called in the order they were added; one added while a notification is
// posted is called from the next post, one removed is not called again.
class NSNotificationCenter
{
public:
    typedef std::function<void(const NSNotification&)> Callback;

    static NSNotificationCenter& DefaultCenter();

    // `owner` identifies the observer for RemoveObserver.
    void AddObserver(const void* owner, const char* name, const Callback& callback);
    void RemoveObserver(const void* owner);
    void PostNotification(const char* name, const void* object, const NotificationUserInfo* userInfo = nullptr,
                          const void* userObject = nullptr);
    void RemoveAllObservers();

private:
    struct Observer
    {
        const void* owner;
        PlatformString name;
        Callback callback;
        uint64_t serial; // unique among the observers ever added
    };
    std::vector<Observer> m_Observers;
    uint64_t m_LastSerial = 0;
};

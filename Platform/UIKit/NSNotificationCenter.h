#pragma once
#include <functional>
#include <utility>
#include <vector>
#include "Runtime/Core/Utilities/EngineString.h"

// A notification's user information: text values under text keys, in the
// order they were added.
typedef std::vector<std::pair<EngineString, EngineString> > NotificationUserInfo;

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
// called in the order they were added; one added or removed while a
// notification is posted takes effect from the next post.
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
        EngineString name;
        Callback callback;
    };
    std::vector<Observer> m_Observers;
};

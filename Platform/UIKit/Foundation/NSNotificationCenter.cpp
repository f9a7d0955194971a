#include "Platform/UIKit/Foundation/NSNotificationCenter.h"

#include <algorithm>

NSNotificationCenter& NSNotificationCenter::DefaultCenter()
{
    // Never destroyed: it lives as long as the process, and observers added
    // during the engine's life hold memory that must not be freed after the
    // engine's memory manager ended (static destructors run after that).
    static NSNotificationCenter* s_DefaultCenter = new NSNotificationCenter();
    return *s_DefaultCenter;
}

void NSNotificationCenter::AddObserver(const void* owner, const char* name, const Callback& callback)
{
    Observer observer;
    observer.owner = owner;
    observer.name = name != nullptr ? name : "";
    observer.callback = callback;
    observer.serial = ++m_LastSerial;
    m_Observers.push_back(observer);
}

void NSNotificationCenter::RemoveObserver(const void* owner)
{
    m_Observers.erase(std::remove_if(m_Observers.begin(), m_Observers.end(),
                                     [owner](const Observer& o) { return o.owner == owner; }),
                      m_Observers.end());
}

void NSNotificationCenter::PostNotification(const char* name, const void* object, const NotificationUserInfo* userInfo,
                                            const void* userObject)
{
    NSNotification notification;
    notification.name = name;
    notification.object = object;
    notification.userInfo = userInfo;
    notification.userObject = userObject;
    // The observers of this post are those there when it starts. One that
    // an earlier callback removed is skipped: its owner may be gone. Each
    // callback runs from a copy, so it may remove its own observer.
    std::vector<uint64_t> serials;
    for (const Observer& observer : m_Observers)
    {
        if (observer.name == name)
            serials.push_back(observer.serial);
    }
    for (uint64_t serial : serials)
    {
        const std::vector<Observer>::const_iterator found =
            std::find_if(m_Observers.begin(), m_Observers.end(), [serial](const Observer& o) { return o.serial == serial; });
        if (found == m_Observers.end())
            continue;
        const Callback callback = found->callback;
        callback(notification);
    }
}

void NSNotificationCenter::RemoveAllObservers()
{
    m_Observers.clear();
}

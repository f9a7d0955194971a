#include "Platform/UIKit/NSNotificationCenter.h"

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
    // A copy: callbacks may add or remove observers.
    const std::vector<Observer> observers = m_Observers;
    for (const Observer& observer : observers)
    {
        if (observer.name == name)
            observer.callback(notification);
    }
}

void NSNotificationCenter::RemoveAllObservers()
{
    m_Observers.clear();
}

/*
 * Connects a listener's handler fields to the notification center, one observer for each field
 * that is set. The listener itself is the observer key, so a single removal drops all its entries,
 * and its destructor does this.
 */
#include "Runtime/iOSPlatform/Display/ViewControllerListener.h"

#include "Platform/UIKit/Foundation/NSNotificationCenter.h"

const char* const kOrvixViewDidDisappear = "kOrvixViewDidDisappear";
const char* const kOrvixViewWillDisappear = "kOrvixViewWillDisappear";
const char* const kOrvixViewDidAppear = "kOrvixViewDidAppear";
const char* const kOrvixViewWillAppear = "kOrvixViewWillAppear";
const char* const kOrvixInterfaceWillChangeOrientation = "kOrvixInterfaceWillChangeOrientation";
const char* const kOrvixInterfaceDidChangeOrientation = "kOrvixInterfaceDidChangeOrientation";

OrvixViewControllerListener::~OrvixViewControllerListener()
{
    // The observers hold a plain pointer to the listener, so they must be gone before its memory
    // is.
    UnregisterViewControllerListener(this);
}

void RegisterViewControllerListener(OrvixViewControllerListener* listener)
{
    if (listener == nullptr)
        return;
    // Pairs each notification name with the field that handles it; a new notification needs a row
    // here.
    const struct
    {
        const char* name;
        OrvixViewControllerListener::Handler OrvixViewControllerListener::*handler;
    } rows[] = {
        {kOrvixViewDidDisappear, &OrvixViewControllerListener::viewDidDisappear},
        {kOrvixViewWillDisappear, &OrvixViewControllerListener::viewWillDisappear},
        {kOrvixViewDidAppear, &OrvixViewControllerListener::viewDidAppear},
        {kOrvixViewWillAppear, &OrvixViewControllerListener::viewWillAppear},
        {kOrvixInterfaceWillChangeOrientation, &OrvixViewControllerListener::interfaceWillChangeOrientation},
        {kOrvixInterfaceDidChangeOrientation, &OrvixViewControllerListener::interfaceDidChangeOrientation},
    };
    NSNotificationCenter& center = NSNotificationCenter::DefaultCenter();
    for (const auto& row : rows)
    {
        // Tested only at registration: a handler assigned later to an empty field gets no
        // notifications until the listener is registered again.
        if (!(listener->*row.handler))
            continue;
        // Captures which field to call, not the function in it, so a handler replaced after
        // registration takes effect at the next notification.
        const OrvixViewControllerListener::Handler OrvixViewControllerListener::*handler = row.handler;
        center.AddObserver(listener, row.name,
                           [listener, handler](const NSNotification& notification) { (listener->*handler)(notification); });
    }
}

void UnregisterViewControllerListener(OrvixViewControllerListener* listener)
{
    NSNotificationCenter::DefaultCenter().RemoveObserver(listener);
}

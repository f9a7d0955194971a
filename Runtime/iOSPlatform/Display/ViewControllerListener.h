#pragma once
#include <functional>

struct NSNotification;

// The view controllers post these with the view controller as object.
extern const char* const kOrvixViewDidDisappear;
extern const char* const kOrvixViewWillDisappear;
extern const char* const kOrvixViewDidAppear;
extern const char* const kOrvixViewWillAppear;
extern const char* const kOrvixInterfaceWillChangeOrientation;
extern const char* const kOrvixInterfaceDidChangeOrientation;

// An object that follows view-controller and orientation events: it sets
// the handlers it wants; registering observes exactly those. It unregisters
// itself when destroyed, so no notification reaches a dead listener.
class OrvixViewControllerListener
{
public:
    typedef std::function<void(const NSNotification&)> Handler;
    virtual ~OrvixViewControllerListener();

    Handler viewDidDisappear;
    Handler viewWillDisappear;
    Handler viewDidAppear;
    Handler viewWillAppear;
    Handler interfaceWillChangeOrientation;
    Handler interfaceDidChangeOrientation;
};

void RegisterViewControllerListener(OrvixViewControllerListener* listener);
void UnregisterViewControllerListener(OrvixViewControllerListener* listener);

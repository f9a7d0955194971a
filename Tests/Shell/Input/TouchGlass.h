#pragma once
// The platform's side of touches for the shell's input suites: fingers on
// the engine view, each change delivered as the platform's touch event, and
// the engine's per-frame step with what scripts then read.
#include <algorithm>
#include <memory>
#include <vector>

#include "Classes/UI/OrvixView.h"
#include "Platform/UIKit/Application/UITouch.h"
#include "Runtime/Core/Services/PlatformInputServices.h"
#include "Runtime/iOSPlatform/Device/ScreenManagerIPhone.h"
#include "Runtime/iOSPlatform/Input/TouchInput.h"
#include "Tests/Common/ServiceTestSupport.h"

namespace ShellTest
{
// The engine view is 320 x 480 points on a 640 x 960 pixel portrait screen.
class TouchGlass
{
public:
    TouchGlass() : view(CGRect{0.0f, 0.0f, 320.0f, 480.0f}), screenInstalled(GetScreenServicesSlot(), screen)
    {
        UpdateScreenSizeAndOrientation(640, 960, 1);
        InitTouchInput();
    }

    UITouchRef Down(float x, float y, double time, UIView* on = nullptr)
    {
        UITouchRef touch = std::make_shared<UITouch>(on != nullptr ? on : &view, CGPoint{x, y}, time);
        onGlass.push_back(touch);
        Send(touch);
        return touch;
    }
    void Move(const UITouchRef& touch, float x, float y, double time)
    {
        touch->MoveTo(CGPoint{x, y}, time);
        Send(touch);
    }
    void Lift(const UITouchRef& touch, double time)
    {
        touch->End(time);
        Send(touch);
        onGlass.erase(std::remove(onGlass.begin(), onGlass.end(), touch), onGlass.end());
    }
    // The changed touches as one event; every finger on the glass is in its complete set.
    void Send(const UITouchRef& touch) { Send(UITouchSet(1, touch)); }
    void Send(const UITouchSet& changed)
    {
        UIEvent event;
        event.allTouches = onGlass;
        DeliverTouchEvent(view, changed, event);
    }

    // One frame's input step, then the touches scripts read in it.
    std::vector<TouchRecord> Frame()
    {
        UpdateTouchInput();
        return Read();
    }
    static std::vector<TouchRecord> Read()
    {
        std::vector<TouchRecord> touches(static_cast<size_t>(GetActiveTouchCount()));
        for (size_t i = 0; i < touches.size(); ++i)
        {
            if (!GetTouch(static_cast<int>(i), touches[i]))
                touches.clear();
        }
        return touches;
    }

    OrvixView view;
    UITouchSet onGlass;
    ScreenManagerIPhone screen;
    ScopedServiceOverride<ScreenServices> screenInstalled;
};
}

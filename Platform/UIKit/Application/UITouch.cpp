#include "Platform/UIKit/Application/UITouch.h"

#include "Platform/UIKit/Application/UIView.h"

namespace
{
CGPoint TouchPointInView(CGPoint windowLocation, const UIView* view)
{
    if (view == nullptr)
        return windowLocation;
    const CGRect& frame = view->GetFrame();
    CGPoint local = {windowLocation.x - frame.x, windowLocation.y - frame.y};
    return local;
}
}

UITouch::UITouch(UIView* view, CGPoint windowLocation, double timestamp)
    : m_View(view), m_Phase(UITouchPhaseBegan), m_Location(windowLocation), m_PreviousLocation(windowLocation),
      m_Timestamp(timestamp), m_TapCount(1)
{
}

CGPoint UITouch::LocationInView(const UIView* view) const
{
    return TouchPointInView(m_Location, view);
}

CGPoint UITouch::PreviousLocationInView(const UIView* view) const
{
    return TouchPointInView(m_PreviousLocation, view);
}

void UITouch::Advance(UITouchPhase phase, CGPoint windowLocation, double timestamp)
{
    m_PreviousLocation = m_Location;
    m_Location = windowLocation;
    m_Phase = phase;
    m_Timestamp = timestamp;
}

void UITouch::MoveTo(CGPoint windowLocation, double timestamp)
{
    Advance(UITouchPhaseMoved, windowLocation, timestamp);
}

void UITouch::Stay(double timestamp)
{
    Advance(UITouchPhaseStationary, m_Location, timestamp);
}

void UITouch::End(double timestamp)
{
    Advance(UITouchPhaseEnded, m_Location, timestamp);
}

void UITouch::Cancel(double timestamp)
{
    Advance(UITouchPhaseCancelled, m_Location, timestamp);
}

void DeliverTouchEvent(UIView& view, const UITouchSet& changed, const UIEvent& event)
{
    const UITouchPhase order[] = {UITouchPhaseBegan, UITouchPhaseMoved, UITouchPhaseEnded, UITouchPhaseCancelled};
    for (UITouchPhase phase : order)
    {
        UITouchSet group;
        for (const UITouchRef& touch : changed)
        {
            if (touch && touch->GetPhase() == phase)
                group.push_back(touch);
        }
        if (group.empty())
            continue;
        switch (phase)
        {
        case UITouchPhaseBegan: view.touchesBegan(group, event); break;
        case UITouchPhaseMoved: view.touchesMoved(group, event); break;
        case UITouchPhaseEnded: view.touchesEnded(group, event); break;
        default: view.touchesCancelled(group, event); break;
        }
    }
}

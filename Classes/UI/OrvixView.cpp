#include "Classes/UI/OrvixView.h"

#include "Platform/UIKit/UITouch.h"
#include "Runtime/iOSPlatform/EngineView.h"
#include "Runtime/iOSPlatform/TouchInput.h"

OrvixView::OrvixView(const CGRect& frame) : UIView(frame)
{
    SetEngineView(this);
}

OrvixView::~OrvixView()
{
    if (GetEngineView() == this)
        SetEngineView(nullptr);
}

void OrvixView::touchesBegan(const UITouchSet& touches, const UIEvent& event)
{
    UpdateTouches(touches, event.allTouches);
}

void OrvixView::touchesMoved(const UITouchSet& touches, const UIEvent& event)
{
    UpdateTouches(touches, event.allTouches);
}

void OrvixView::touchesEnded(const UITouchSet& touches, const UIEvent& event)
{
    UpdateTouches(touches, event.allTouches);
}

void OrvixView::touchesCancelled(const UITouchSet& touches, const UIEvent& event)
{
    UpdateTouches(touches, event.allTouches);
}

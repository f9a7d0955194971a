#pragma once
#include <memory>
#include <vector>

class UIView;

struct CGPoint
{
    float x, y;
};

// The platform's touch phases; the engine takes the numbers over unchanged.
enum UITouchPhase
{
    UITouchPhaseBegan = 0,
    UITouchPhaseMoved = 1,
    UITouchPhaseStationary = 2,
    UITouchPhaseEnded = 3,
    UITouchPhaseCancelled = 4
};

// One finger on the glass: the object lives while the finger stays and
// changes phase in place. Locations are kept in window points; a view sees
// them relative to its frame's origin. The platform side (the test that
// drives the shell) moves the touch through its phases.
class UITouch
{
public:
    // A finger put down at the location (window points): phase began, tap count 1.
    UITouch(UIView* view, CGPoint windowLocation, double timestamp);

    UIView* GetView() const { return m_View; }
    UITouchPhase GetPhase() const { return m_Phase; }
    double GetTimestamp() const { return m_Timestamp; }
    int GetTapCount() const { return m_TapCount; }
    void SetTapCount(int tapCount) { m_TapCount = tapCount; }
    // In the view's points; a null view answers window points.
    CGPoint LocationInView(const UIView* view) const;
    CGPoint PreviousLocationInView(const UIView* view) const;

    // --- The platform's changes ---------------------------------------------------
    void MoveTo(CGPoint windowLocation, double timestamp);
    void Stay(double timestamp);
    void End(double timestamp);
    void Cancel(double timestamp);

private:
    void Advance(UITouchPhase phase, CGPoint windowLocation, double timestamp);

    UIView* m_View; // not owned
    UITouchPhase m_Phase;
    CGPoint m_Location;
    CGPoint m_PreviousLocation;
    double m_Timestamp; // seconds
    int m_TapCount;
};

// Touch objects are shared: the platform and whoever keeps a touch hold a
// reference. An ordered set: no touch appears twice.
typedef std::shared_ptr<UITouch> UITouchRef;
typedef std::vector<UITouchRef> UITouchSet;

// One touch event: every touch on the glass, changed or not.
struct UIEvent
{
    UITouchSet allTouches;
};

// The platform's delivery of a touch event to a view: the changed touches
// grouped by phase, in the order began, moved, ended, cancelled (stationary
// touches are only in the event's complete set).
void DeliverTouchEvent(UIView& view, const UITouchSet& changed, const UIEvent& event);

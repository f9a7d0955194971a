/*
 * Counts display refreshes and runs an action each time the frame interval is reached. The link
 * gives its own address to one run loop at a time and withdraws it in Invalidate, which the
 * destructor also calls.
 */
#include "Platform/UIKit/Display/CADisplayLink.h"

#include "Platform/Log/PlatformLog.h"
#include "Platform/UIKit/Foundation/NSRunLoop.h"

CADisplayLink::CADisplayLink(const std::function<void()>& action)
    : m_Action(action)
{
}

CADisplayLink::~CADisplayLink()
{
    Invalidate();
}

void CADisplayLink::SetFrameInterval(int interval)
{
    if (interval < 1)
    {
        PlatformErrorString("animationFrameInterval >= 1");
        return;
    }
    m_FrameInterval = interval;
    // Counting starts afresh: after setting 3, the action runs on the third refresh from now.
    m_RefreshesSinceFire = 0;
}

void CADisplayLink::AddToRunLoop(NSRunLoop& runLoop)
{
    if (m_RunLoop != nullptr && m_RunLoop != &runLoop)
        m_RunLoop->RemoveDisplayLink(this);
    m_RunLoop = &runLoop;
    runLoop.AddDisplayLink(this);
}

void CADisplayLink::Invalidate()
{
    if (m_RunLoop != nullptr)
        m_RunLoop->RemoveDisplayLink(this);
    m_RunLoop = nullptr;
}

void CADisplayLink::OnDisplayRefresh()
{
    if (++m_RefreshesSinceFire < m_FrameInterval)
        return;
    m_RefreshesSinceFire = 0;
    ++m_FireCount;
    if (m_Action)
        m_Action();
}

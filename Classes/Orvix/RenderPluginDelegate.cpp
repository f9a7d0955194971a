/*
 * Passes main-display and life-cycle events to rendering plug-ins, either to one delegate or
 * through an array delegate to several. A single delegate subscribes itself to the life-cycle
 * notifications when the display is first announced. Members of an array are marked before that
 * announcement, so that only the array subscribes and then forwards what it hears.
 */
#include "Classes/Orvix/RenderPluginDelegate.h"

RenderPluginDelegate::~RenderPluginDelegate()
{
    // The notification centre must not call a delegate that is gone.
    if (m_Listening)
        UnregisterLifeCycleListener(this);
}

void RenderPluginDelegate::mainDisplayInited(OrvixDisplaySurfaceBase* surface)
{
    m_MainDisplaySurface = surface;
    // The surface is stored before this check, so a repeated call still updates it but does not
    // subscribe a second time.
    if (m_Listening || m_ReachedThroughArray)
        return;
    RegisterLifeCycleListener(this);
    m_Listening = true;
}

template <typename Call>
void RenderPluginArrayDelegate::Forward(Call call)
{
    // A copy: a member that changes the array during the call changes the next forward only.
    const std::vector<std::shared_ptr<RenderPluginDelegate> > members = m_DelegateArray;
    // The copied shared pointers also keep each member alive until the loop ends, even if a call
    // drops it from the array.
    for (const std::shared_ptr<RenderPluginDelegate>& member : members)
    {
        if (member)
            call(*member);
    }
}

void RenderPluginArrayDelegate::mainDisplayInited(OrvixDisplaySurfaceBase* surface)
{
    // The array keeps the surface and subscribes for itself first.
    RenderPluginDelegate::mainDisplayInited(surface);
    Forward([surface](RenderPluginDelegate& member) {
        // Must be set before the call below, which would otherwise subscribe the member on its
        // own.
        member.m_ReachedThroughArray = true;
        member.mainDisplayInited(surface);
    });
}

void RenderPluginArrayDelegate::onBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams* params)
{
    Forward([params](RenderPluginDelegate& member) { member.onBeforeMainDisplaySurfaceRecreate(params); });
}

void RenderPluginArrayDelegate::onAfterMainDisplaySurfaceRecreate()
{
    Forward([](RenderPluginDelegate& member) { member.onAfterMainDisplaySurfaceRecreate(); });
}

void RenderPluginArrayDelegate::onFrameResolved()
{
    Forward([](RenderPluginDelegate& member) { member.onFrameResolved(); });
}

void RenderPluginArrayDelegate::didBecomeActive()
{
    Forward([](RenderPluginDelegate& member) { member.didBecomeActive(); });
}

void RenderPluginArrayDelegate::willResignActive()
{
    Forward([](RenderPluginDelegate& member) { member.willResignActive(); });
}

void RenderPluginArrayDelegate::didEnterBackground()
{
    Forward([](RenderPluginDelegate& member) { member.didEnterBackground(); });
}

void RenderPluginArrayDelegate::willEnterForeground()
{
    Forward([](RenderPluginDelegate& member) { member.willEnterForeground(); });
}

void RenderPluginArrayDelegate::willTerminate()
{
    Forward([](RenderPluginDelegate& member) { member.willTerminate(); });
}

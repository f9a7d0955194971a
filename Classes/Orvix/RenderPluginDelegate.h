#pragma once
#include <memory>
#include <vector>
#include "Runtime/iOSPlatform/Services/PlatformSystemServices.h"

struct OrvixDisplaySurfaceBase;
struct RenderingSurfaceParams;

// What a native rendering plug-in is told about the main display: once when
// graphics are up, around every rebuild of its surface, after each frame is
// resolved, and the application's life-cycle notifications from the moment
// the display is known. The methods do nothing unless overridden.
class RenderPluginDelegate : public LifeCycleListener
{
public:
    ~RenderPluginDelegate() override;
    // Keeps the surface (not owned; valid for the run) and starts listening to
    // the life-cycle notifications.
    virtual void mainDisplayInited(OrvixDisplaySurfaceBase* surface);
    // The parameters may be changed before they are used.
    virtual void onBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams* /*params*/) {}
    virtual void onAfterMainDisplaySurfaceRecreate() {}
    virtual void onFrameResolved() {}

    OrvixDisplaySurfaceBase* mainDisplaySurface() const { return m_MainDisplaySurface; }

private:
    friend class RenderPluginArrayDelegate;
    OrvixDisplaySurfaceBase* m_MainDisplaySurface = nullptr;
    bool m_Listening = false;
    // A member of an array delegate hears the notifications through it: were
    // it subscribed as well, it would hear each one twice.
    bool m_ReachedThroughArray = false;
};

// Tells the application's render delegate, if there is one, that a display's
// frame now sits resolved in its presentable buffer and is not yet presented.
// The display helpers call it from their present preparation.
void NotifyFrameResolved();

// Hands every event on to its members, in order. Members are told about the
// life-cycle notifications through this delegate, not subscribed themselves;
// the launch notification is not handed on.
class RenderPluginArrayDelegate : public RenderPluginDelegate
{
public:
    // Members are shared with whoever else holds them; null members are skipped.
    void setDelegateArray(const std::vector<std::shared_ptr<RenderPluginDelegate> >& delegates)
    {
        m_DelegateArray = delegates;
    }
    const std::vector<std::shared_ptr<RenderPluginDelegate> >& delegateArray() const { return m_DelegateArray; }

    void mainDisplayInited(OrvixDisplaySurfaceBase* surface) override;
    void onBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams* params) override;
    void onAfterMainDisplaySurfaceRecreate() override;
    void onFrameResolved() override;
    void didBecomeActive() override;
    void willResignActive() override;
    void didEnterBackground() override;
    void willEnterForeground() override;
    void willTerminate() override;

private:
    template <typename Call>
    void Forward(Call call);

    std::vector<std::shared_ptr<RenderPluginDelegate> > m_DelegateArray;
};

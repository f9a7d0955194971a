#pragma once
#include <atomic>

// What the OpenGL ES hooks (OrvixGLES.h) ask of the engine's screen and tell
// its camera. They sit below the engine, so the engine's core installs the
// host at start-up (EngineRuntimeStartup). Before that, or in a program
// without the engine, there is no request, the screen has size 0 and the
// window's size goes nowhere: what the engine's default services answer.
//
// Header only, like Platform/Log/PlatformLog.h: the slot is a function-local
// static of an inline function, one instance for the whole program.
struct GLESDisplayHost
{
    // The rendering size asked for and not yet overridden, each <= 0 when none.
    void (*getRequestedResolution)(int& width, int& height);
    // The screen's size, 0 while there is no screen manager.
    void (*getScreenSize)(int& width, int& height);
    // Asks the screen for this rendering size (full screen, any refresh rate).
    void (*requestResolution)(int width, int height);
    // The window the cameras render into now has this size.
    void (*setWindowSize)(int width, int height);
};

inline std::atomic<const GLESDisplayHost*>& GLESDisplayHostSlot()
{
    static std::atomic<const GLESDisplayHost*> s_Host(nullptr);
    return s_Host;
}

// The table must outlive its installation; null restores the defaults.
inline void SetGLESDisplayHost(const GLESDisplayHost* host)
{
    GLESDisplayHostSlot().store(host);
}

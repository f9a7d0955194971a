#include "Runtime/Core/Startup/EngineRuntime.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "Platform/Files/PlatformFileHost.h"
#include "Platform/Log/PlatformLog.h"
#include "Platform/Threads/PlatformWorkerThread.h"
#include "Platform/UIKit/Display/GLESDisplayHost.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/ModuleRegistration.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Memory/HeapManager.h"
#include "Runtime/Core/Memory/SystemHeapSettings.h"
#include "Runtime/Core/Services/CameraServices.h"
#include "Runtime/Core/Services/ScreenServices.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Threads/ThreadUtility.h"
#include "Runtime/Core/Utilities/Environment/RuntimeInitialize.h"
#include "Runtime/Core/Utilities/Files/FileSystemServices.h"

namespace
{
std::atomic<FatalExitHandler> s_FatalExitHandler(nullptr);

// The platform layers' lines, in the logger's own forms.
void ReportPlatformLine(PlatformLogLevel level, const char* message, int line)
{
    if (level == kPlatformLogError)
        ReportMessageAtLine(message, kLogModeError, line);
    else
        PrintConsoleLog("%s", message);
}

// The platform layers' application folder and file query are the engine's.
const PlatformFileHost kPlatformFileHost = {[]() -> PlatformString { return GetApplicationContentsPath(); },
                                            [](const char* path) { return FileExists(path); }};

// The platform layers' threads are set up as the engine's own (no pinning).
const PlatformThreadSetup kPlatformThreadSetup = {[](const char* name) { EnterEngineThread(name, -1); },
                                                  &LeaveEngineThread};

// The OpenGL ES hooks' questions, answered by the screen and camera services.
const GLESDisplayHost kGLESDisplayHost = {
    [](int& width, int& height) { GetScreenServices().GetRequestedResolution(width, height); },
    [](int& width, int& height)
    {
        ScreenServices& screen = GetScreenServices();
        width = screen.GetWidth();
        height = screen.GetHeight();
    },
    [](int width, int height) { GetScreenServices().RequestResolution(width, height, true, -1); },
    [](int width, int height)
    {
        GetCameraServices().SetWindowRect(Rectf(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)));
    }};
}

void EngineRuntimeStartup()
{
    KeepSystemHeapAcrossFrames();
    SetPlatformLogHandler(&ReportPlatformLine);
    SetPlatformFileHost(&kPlatformFileHost);
    SetPlatformThreadSetup(&kPlatformThreadSetup);
    SetGLESDisplayHost(&kGLESDisplayHost);
    // The memory manager builds its default allocators only for the main
    // thread, so the thread must be known before its memory is set up.
    SetCurrentThreadAsMainThread();
    GetHeapManager().ThreadInitialize(0);
    // Every subsystem registers here, then their runtime initialisations run.
    RegisterModulesOnce();
    ExecuteRuntimeInitializations();
}

void EngineRuntimeShutdown()
{
    ExecuteRuntimeCleanups();
    GetHeapManager().FrameMaintenance(true);
    GetHeapManager().ThreadCleanup();
}

void SetFatalExitHandler(FatalExitHandler handler)
{
    s_FatalExitHandler.store(handler);
}

void ExitAfterFatalError(int exitCode)
{
    if (FatalExitHandler handler = s_FatalExitHandler.load())
        handler(exitCode);
    // No process entry to end it (or its handler returned): stop here all the same.
    fflush(stdout);
    fflush(stderr);
    abort();
}

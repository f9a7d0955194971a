#include "Runtime/iOSPlatform/Player/CaptureAuthorization.h"

#include <mutex>

#include "Platform/Media/CameraCapture.h"
#include "Platform/UIKit/Application/RunConfiguration.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/iOSPlatform/Player/DeferredPlatformEvents.h"

namespace
{
const ConfiguredFeature kCaptureGrantSettings[] = {
    {"camera", kCaptureMediaVideo},
    {"microphone", kCaptureMediaAudio},
};

CaptureAuthorizationProvider s_DefaultCaptureProvider;
CaptureAuthorizationProvider* s_CaptureProvider = &s_DefaultCaptureProvider;

// Main thread only: set by a request, cleared by its finish.
AVCaptureAuthOperation* s_PendingCaptureRequest = nullptr;

class CaptureAuthorizationFinisher : public CaptureAuthorizationCompletion
{
public:
    void Complete() override { FinishCaptureAuthorization(); }
};
CaptureAuthorizationFinisher s_CaptureAuthorizationFinisher;

// The camera layer opens a camera only when this state grants video.
int CameraAuthorization()
{
    return GetCaptureAuthorizationStatus(kCaptureMediaVideo);
}
struct CameraAuthorizationInstaller
{
    CameraAuthorizationInstaller() { GetCameraAuthorizationHook().Install(&CameraAuthorization); }
} s_CameraAuthorizationInstaller;
}

CaptureAuthorizationStatus CaptureAuthorizationProvider::GetStatus(CaptureMediaType type)
{
    const int granted = ReadConfiguredFeatures("ORVIX_CAPTURE_GRANTED", kCaptureGrantSettings, 2);
    return (granted & type) != 0 ? kCaptureAuthorizationGranted : kCaptureAuthorizationDenied;
}

void CaptureAuthorizationProvider::RequestAccess(CaptureMediaType, AVCaptureAuthOperation* operation)
{
    // Nobody to ask: the question stays unanswered, as on a platform whose
    // prompt never returns. Its reference goes with it.
    operation->Release();
}

void SetCaptureAuthorizationProvider(CaptureAuthorizationProvider* provider)
{
    s_CaptureProvider = provider != nullptr ? provider : &s_DefaultCaptureProvider;
}

int GetCaptureAuthorizationStatus(int mask)
{
    int status = kCaptureAuthorizationGranted;
    if ((mask & kCaptureMediaVideo) != 0)
        status = s_CaptureProvider->GetStatus(kCaptureMediaVideo);
    if ((mask & kCaptureMediaAudio) != 0)
    {
        const int audio = s_CaptureProvider->GetStatus(kCaptureMediaAudio);
        if (status == kCaptureAuthorizationDenied || audio == kCaptureAuthorizationDenied)
            status = kCaptureAuthorizationDenied;
        else if (status == kCaptureAuthorizationGranted && audio == kCaptureAuthorizationGranted)
            status = kCaptureAuthorizationGranted;
        else
            status = kCaptureAuthorizationNotDetermined;
    }
    return status;
}

bool HasCaptureAuthorization(int mask)
{
    return GetCaptureAuthorizationStatus(mask) == kCaptureAuthorizationGranted;
}

AsyncOperation* RequestCaptureAuthorization(int mask)
{
    if (s_PendingCaptureRequest != nullptr)
    {
        ErrorString("A RequestUserAuthorization is already pending.");
        return nullptr;
    }
    if (GetCaptureAuthorizationStatus(mask) != kCaptureAuthorizationNotDetermined)
        return new AVCaptureAuthDoneOperation();

    const bool video = (mask & kCaptureMediaVideo) != 0;
    const bool audio = (mask & kCaptureMediaAudio) != 0;
    AVCaptureAuthOperation* operation = new AVCaptureAuthOperation((video ? 1 : 0) + (audio ? 1 : 0));
    operation->Retain(); // the pending slot's
    s_PendingCaptureRequest = operation;
    // Every question holds the operation until its answer is in, so a late
    // answer never reaches a freed or a later request.
    if (video)
    {
        operation->Retain();
        s_CaptureProvider->RequestAccess(kCaptureMediaVideo, operation);
    }
    if (audio)
    {
        operation->Retain();
        s_CaptureProvider->RequestAccess(kCaptureMediaAudio, operation);
    }
    return operation;
}

void OnCaptureAccessAnswered(AVCaptureAuthOperation* operation)
{
    if (operation == nullptr)
        return;
    const bool last = operation->CountAnswer();
    // The pending slot still holds a reference until the finish: this
    // release never deletes an operation the main thread is about to finish.
    operation->Release();
    if (last)
        RaiseCaptureAuthorizationDone();
}

void FinishCaptureAuthorization()
{
    AVCaptureAuthOperation* operation = s_PendingCaptureRequest;
    if (operation == nullptr || operation->GetOutstanding() > 0)
        return;
    s_PendingCaptureRequest = nullptr;
    operation->MarkDone();
    operation->NotifyWaiter();
    operation->Release();
}

void InstallCaptureAuthorizationCompletion()
{
    SetCaptureAuthorizationCompletion(&s_CaptureAuthorizationFinisher);
}

void UninstallCaptureAuthorizationCompletion()
{
    SetCaptureAuthorizationCompletion(nullptr);
}

AVCaptureAuthOperation* GetPendingCaptureAuthorization()
{
    return s_PendingCaptureRequest;
}

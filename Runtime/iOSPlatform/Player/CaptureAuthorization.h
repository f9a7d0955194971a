#pragma once
#include <atomic>

#include "Runtime/Loading/AsyncOperation.h"

// Whether scripts may use the camera and the microphone, and the operation a
// script waits on while the user is asked. A mask holds bit 0 for the camera
// and bit 1 for the microphone.

enum CaptureAuthorizationStatus
{
    kCaptureAuthorizationNotDetermined = 0,
    kCaptureAuthorizationGranted = 1,
    kCaptureAuthorizationDenied = 2
};

enum CaptureMediaType
{
    kCaptureMediaVideo = 1,
    kCaptureMediaAudio = 2
};

// A request that has to wait for answers. Done only once its own answers
// are in and the player loop finished it; an earlier request being done says
// nothing about this one.
class AVCaptureAuthOperation : public AsyncOperation
{
public:
    explicit AVCaptureAuthOperation(int outstanding) : m_Outstanding(outstanding), m_Done(false) {}
    bool IsDone() const override { return m_Done.load(std::memory_order_acquire); }
    float GetProgress() const override { return 0.0f; }

    // Any thread: one answer in; true when it was the last one.
    bool CountAnswer() { return m_Outstanding.fetch_sub(1, std::memory_order_acq_rel) == 1; }
    int GetOutstanding() const { return m_Outstanding.load(std::memory_order_acquire); }
    void MarkDone() { m_Done.store(true, std::memory_order_release); }

private:
    std::atomic<int> m_Outstanding;
    std::atomic<bool> m_Done;
};

// A request that needed no question: done when made.
class AVCaptureAuthDoneOperation : public AsyncOperation
{
public:
    bool IsDone() const override { return true; }
    float GetProgress() const override { return 0.0f; }
};

// The platform's side. Linux has no status query and no permission prompt:
// the default reads the granted media types from the run's settings
// (ORVIX_CAPTURE_GRANTED: "camera", "microphone", comma-separated) and
// counts every other type as denied; it never asks.
class CaptureAuthorizationProvider
{
public:
    virtual ~CaptureAuthorizationProvider() {}
    virtual CaptureAuthorizationStatus GetStatus(CaptureMediaType type);
    // Asks the user; the answer must come back exactly once through
    // OnCaptureAccessAnswered(operation), on any thread. The operation holds
    // one reference for that answer.
    virtual void RequestAccess(CaptureMediaType type, AVCaptureAuthOperation* operation);
};
// Null restores the default (not owned).
void SetCaptureAuthorizationProvider(CaptureAuthorizationProvider* provider);

// The combined status of a mask: 2 when any asked-for type is denied, 1 when
// all are granted (an empty mask too), else 0.
int GetCaptureAuthorizationStatus(int mask);
bool HasCaptureAuthorization(int mask);

// Main thread. The caller owns one reference of the result. Null (reported)
// while another request is still pending.
AsyncOperation* RequestCaptureAuthorization(int mask);

// One answered question of the operation, any thread; releases the
// reference the question held.
void OnCaptureAccessAnswered(AVCaptureAuthOperation* operation);

// Main thread, from the deferred platform events: completes the pending
// request once all its answers are in.
void FinishCaptureAuthorization();

// Hooks FinishCaptureAuthorization into the deferred platform events.
void InstallCaptureAuthorizationCompletion();
void UninstallCaptureAuthorizationCompletion();
// Tests: the pending request, if any (no reference taken).
AVCaptureAuthOperation* GetPendingCaptureAuthorization();

/*
 * Gathers platform touch events in a fixed pool of working records and publishes them to readers
 * one input frame at a time. UpdateTouches may run several times in a frame and stamps each record
 * it changes with the current frame number; UpdateTouchInput then settles the remaining ones,
 * copies the pool to the snapshot and advances the number. The getters read only the snapshot. A
 * finished record keeps its slot until an UpdateTouches call in a later frame, so the finish can
 * be read before the slot is reused.
 */
#include "Runtime/iOSPlatform/Input/TouchInput.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "Platform/UIKit/Application/UIView.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Services/PlatformInputServices.h"
#include "Runtime/Core/Services/ScreenServices.h"
#include "Runtime/iOSPlatform/Display/EngineView.h"
#include "Runtime/iOSPlatform/Input/GameControllers.h"
#include "Runtime/iOSPlatform/Input/MotionSensors.h"
#include "Runtime/iOSPlatform/Input/MouseEmulation.h"

namespace
{
enum TouchPhaseValue
{
    kTouchBegan = 0,
    kTouchMoved = 1,
    kTouchStationary = 2,
    kTouchEnded = 3,
    kTouchCanceled = 4
};

bool IsFinishedPhase(int phase)
{
    return phase == kTouchEnded || phase == kTouchCanceled;
}

// The first part is what scripts receive; the rest is the pool's bookkeeping.
struct PooledTouch
{
    TouchRecord script;
    UITouchRef touch;     // null while the record is free
    uint32_t frame;       // input frame of the last update
    float timestamp;      // platform seconds of the last update
    int32_t pendingPhase; // a finish that came in the frame of the began; 0 for none
};

void ResetWorkingRecords(PooledTouch* working)
{
    for (int i = 0; i < kMaxTouchCount; ++i)
    {
        PooledTouch& record = working[i];
        record.script = TouchRecord();
        // The id is the slot index and stays with the slot, so a finger keeps its id for as long
        // as it holds the record.
        record.script.fingerId = i;
        record.script.phase = kTouchCanceled;
        record.touch.reset();
        // Input frames start at 1, so 0 reads as older than the current frame and ApplyPhase
        // starts the record afresh on its next use.
        record.frame = 0;
        record.timestamp = 0.0f;
        record.pendingPhase = 0;
    }
}

struct TouchPool
{
    TouchPool() { ResetWorkingRecords(working); }

    PooledTouch working[kMaxTouchCount];
    int workingCount = 0; // one past the highest record in use
    PooledTouch snapshot[kMaxTouchCount];
    int snapshotCount = 0;
    std::vector<UIView*> ignoredViews;
    std::vector<UIView*> relocatedViews;
};

TouchPool& Pool()
{
    static TouchPool s_TouchPool;
    return s_TouchPool;
}

// Sensor samples arrive on another thread and read the frame number.
std::atomic<uint32_t> s_InputFrameNumber(0);

bool ContainsView(const std::vector<UIView*>& views, const UIView* view)
{
    return std::find(views.begin(), views.end(), view) != views.end();
}

void RemoveView(std::vector<UIView*>& views, const UIView* view)
{
    views.erase(std::remove(views.begin(), views.end(), view), views.end());
}

// Points of the view (origin top left) to engine screen pixels (origin bottom left).
Vector2f ConvertTouchPosition(CGPoint location, const UIView* view)
{
    const CGRect bounds = view != nullptr ? view->GetBounds() : CGRect{0.0f, 0.0f, 0.0f, 0.0f};
    ScreenServices& screen = GetScreenServices();
    const float width = static_cast<float>(screen.GetWidth());
    const float height = static_cast<float>(screen.GetHeight());
    // A view without size has no position to scale from: 0, not a division by zero.
    const float x = bounds.width > 0.0f ? location.x / bounds.width * width : 0.0f;
    // The view's y grows downward and the engine's upward, hence the flip: in a 320 x 480 view on
    // a 640 x 960 screen, the point (80, 120) becomes (160, 720).
    const float y = bounds.height > 0.0f ? (1.0f - location.y / bounds.height) * height : 0.0f;
    return Vector2f(x, y);
}

// The number advances after the snapshot, so a record stamped 6 is reported while the number is 7.
// Finished records still waiting to be freed carry older stamps and drop out here.
bool IsReportedThisFrame(const PooledTouch& record, uint32_t frame)
{
    return record.touch && record.frame + 1 == frame;
}

void FreeStaleRecords(TouchPool& pool, uint32_t frame)
{
    int highest = -1;
    for (int i = 0; i < pool.workingCount; ++i)
    {
        PooledTouch& record = pool.working[i];
        // A finish stamped with the current frame has not been in a snapshot yet and must stay;
        // one from an earlier frame has been, so its slot can go.
        if (record.frame < frame && (!record.touch || IsFinishedPhase(record.script.phase)))
            record.touch.reset();
        if (record.touch)
            highest = i;
    }
    // The count shrinks only past the last held record: with slots 0 and 2 held, freeing 0 leaves
    // it at 3, freeing 2 brings it to 1.
    pool.workingCount = highest + 1;
}

PooledTouch* FindRecord(TouchPool& pool, const UITouchRef& touch, uint32_t frame)
{
    for (int i = 0; i < pool.workingCount; ++i)
    {
        PooledTouch& record = pool.working[i];
        // With a finish still pending, a new began on the same touch object needs its own record;
        // reusing this one would clear the waiting finish.
        if (record.touch != touch || IsFinishedPhase(record.pendingPhase))
            continue;
        // A record finished in this frame is never reused for the same touch object.
        if (record.frame >= frame && IsFinishedPhase(record.script.phase))
            continue;
        return &record;
    }
    return nullptr;
}

PooledTouch* TakeFreeRecord(TouchPool& pool, const UITouchRef& touch)
{
    for (int i = 0; i < kMaxTouchCount; ++i)
    {
        PooledTouch& record = pool.working[i];
        if (record.touch)
            continue;
        record.touch = touch;
        pool.workingCount = std::max(pool.workingCount, i + 1);
        return &record;
    }
    ErrorString("Out of free touches!");
    return nullptr;
}

// A began, or the first update of a frame, starts the deltas again. Later updates in the same
// frame only adjust the phase, and a began is not overwritten by a move or a finish that follows
// it.
void ApplyPhase(PooledTouch& record, const UITouch& touch, uint32_t frame)
{
    const int phase = touch.GetPhase();
    TouchRecord& script = record.script;
    if (phase == kTouchBegan || record.frame < frame)
    {
        // The began time becomes the base, so MergeTouch does not add the time since the slot's
        // previous touch.
        if (phase == kTouchBegan)
            record.timestamp = static_cast<float>(touch.GetTimestamp());
        script.deltaPosition = Vector2f();
        script.deltaTime = 0.0f;
        script.tapCount = 0;
        script.phase = phase;
        record.pendingPhase = 0;
    }
    else if (!IsFinishedPhase(phase))
    {
        if (script.phase == kTouchStationary && phase == kTouchMoved)
            script.phase = kTouchMoved;
    }
    else if (script.phase == kTouchBegan)
        record.pendingPhase = phase;
    else
        script.phase = phase;
}

void MergeTouch(TouchPool& pool, const UITouchRef& touch, uint32_t frame)
{
    if (ContainsView(pool.ignoredViews, touch->GetView()))
        return;
    PooledTouch* record = FindRecord(pool, touch, frame);
    if (record == nullptr)
        record = TakeFreeRecord(pool, touch);
    if (record == nullptr)
        return;
    // Must run before the record is stamped below: ApplyPhase compares the old stamp with the
    // frame to detect the frame's first update.
    ApplyPhase(*record, *touch, frame);

    const UIView* view = ContainsView(pool.relocatedViews, touch->GetView()) ? GetEngineView() : touch->GetView();
    const CGPoint location = touch->LocationInView(view);
    TouchRecord& script = record->script;
    script.rawPosition = Vector2f(location.x, location.y);
    script.position = ConvertTouchPosition(location, view);
    // Movement is summed over a frame's events: steps of 3 and 4 pixels between two frames read as
    // 7.
    script.deltaPosition += script.position - ConvertTouchPosition(touch->PreviousLocationInView(view), view);
    script.tapCount = touch->GetTapCount();

    // Time is summed as well; the clamps keep it from going negative through float rounding or an
    // earlier timestamp.
    const float elapsed = static_cast<float>(touch->GetTimestamp() - static_cast<double>(record->timestamp));
    script.deltaTime = std::max(0.0f, script.deltaTime + std::max(0.0f, elapsed));
    record->frame = frame;
    record->timestamp = std::max(0.0f, static_cast<float>(touch->GetTimestamp()));
}

// The canceled record counts as updated in this frame: without that the
// per-frame step would skip it as finished and scripts would never see it.
void CancelStaleTouches(TouchPool& pool, const UITouchSet& all, uint32_t frame)
{
    for (int i = 0; i < pool.workingCount; ++i)
    {
        PooledTouch& record = pool.working[i];
        if (!record.touch || IsFinishedPhase(record.script.phase) || IsFinishedPhase(record.pendingPhase))
            continue;
        // A held touch that the event no longer lists may get no finish of its own and would keep
        // its slot, so it is cancelled here.
        if (std::find(all.begin(), all.end(), record.touch) != all.end())
            continue;
        record.script.phase = kTouchCanceled;
        if (record.frame < frame)
            record.script.deltaPosition = Vector2f();
        record.frame = frame;
        ErrorString("Stale touch detected!");
    }
}
}

void UpdateTouches(const UITouchSet& changed, const UITouchSet& all)
{
    TouchPool& pool = Pool();
    const uint32_t frame = s_InputFrameNumber.load();
    FreeStaleRecords(pool, frame);
    for (const UITouchRef& touch : changed)
    {
        if (touch)
            MergeTouch(pool, touch, frame);
    }
    CancelStaleTouches(pool, all, frame);
}

void UpdateTouchInput()
{
    TouchPool& pool = Pool();
    const uint32_t frame = s_InputFrameNumber.load();
    for (int i = 0; i < pool.workingCount; ++i)
    {
        PooledTouch& record = pool.working[i];
        // Records changed in this frame are already settled, and a finished one must not be
        // stamped again or scripts would read its end twice.
        if (record.frame >= frame || !record.touch || IsFinishedPhase(record.script.phase))
            continue;
        // When began and ended both arrive in frame 5, the snapshot of frame 5 shows began, and
        // this step in frame 6 turns the kept finish into the phase.
        if (IsFinishedPhase(record.pendingPhase))
        {
            record.script.phase = record.pendingPhase;
            record.pendingPhase = 0;
        }
        else
            record.script.phase = kTouchStationary; // deltaTime and tapCount stay
        record.script.deltaPosition = Vector2f();
        record.frame = frame;
    }
    pool.snapshotCount = pool.workingCount;
    std::copy(pool.working, pool.working + pool.workingCount, pool.snapshot);
    if (IsVerboseLogging())
    {
        for (int i = 0; i < pool.snapshotCount; ++i)
        {
            const TouchRecord& touch = pool.snapshot[i].script;
            if (touch.phase == kTouchBegan)
                PrintConsoleLog("Touch %d began at (%.0f, %.0f) in view points\n", touch.fingerId,
                                touch.rawPosition.x, touch.rawPosition.y);
        }
    }
    // Advanced after the copy and before the mouse update: only from here on do GetTouch and
    // GetActiveTouchCount accept the records just stamped.
    s_InputFrameNumber.store(frame + 1);

    UpdateMouseFromTouches();
    UpdateGameControllers();
}

int GetActiveTouchCount()
{
    const TouchPool& pool = Pool();
    const uint32_t frame = s_InputFrameNumber.load();
    int count = 0;
    for (int i = 0; i < pool.snapshotCount; ++i)
    {
        if (IsReportedThisFrame(pool.snapshot[i], frame))
            ++count;
    }
    return count;
}

bool GetTouch(int index, TouchRecord& out)
{
    const TouchPool& pool = Pool();
    const uint32_t frame = s_InputFrameNumber.load();
    for (int i = 0; i < pool.snapshotCount; ++i)
    {
        if (!IsReportedThisFrame(pool.snapshot[i], frame))
            continue;
        // Counts down over reported records only: with slots 0 and 2 reported, index 1 gives slot
        // 2. A negative index ends in false.
        if (index-- == 0)
        {
            out = pool.snapshot[i].script;
            return true;
        }
    }
    return false;
}

int GetTouchesDownCount()
{
    const TouchPool& pool = Pool();
    int count = 0;
    for (int i = 0; i < pool.snapshotCount; ++i)
    {
        if (pool.snapshot[i].touch && !IsFinishedPhase(pool.snapshot[i].script.phase))
            ++count;
    }
    return count;
}

void InitTouchInput()
{
    s_InputFrameNumber.store(1);
    ResetTouches();
    ClearAccelerationEvents();
}

void ResetTouches()
{
    TouchPool& pool = Pool();
    pool.workingCount = 0;
    pool.snapshotCount = 0;
    // The snapshot's records are left as they are, out of reach behind a count of 0. The input
    // frame number runs on.
    ResetWorkingRecords(pool.working);
}

void CleanupInput()
{
    ResetTouches();
    ClearAccelerationEvents();
    StopDeviceOrientationNotifications();
}

uint32_t GetInputFrameNumber()
{
    return s_InputFrameNumber.load();
}

void RegisterTouchView(UIView* view, int mode)
{
    TouchPool& pool = Pool();
    // Removed from both lists first, so a view is in at most one of them, once, and registering
    // again changes its mode.
    UnregisterTouchView(view);
    if (mode == 1)
        pool.relocatedViews.push_back(view);
    else if (mode == 0)
        pool.ignoredViews.push_back(view);
}

void UnregisterTouchView(UIView* view)
{
    TouchPool& pool = Pool();
    RemoveView(pool.ignoredViews, view);
    RemoveView(pool.relocatedViews, view);
}

bool IsMultiTouchEnabled()
{
    const UIView* view = GetEngineView();
    return view != nullptr && view->IsMultipleTouchEnabled();
}

void SetMultiTouchEnabled(bool enabled)
{
    UIView* view = GetEngineView();
    // Without an engine view the setting is dropped, not remembered.
    if (view != nullptr)
        view->SetMultipleTouchEnabled(enabled);
}

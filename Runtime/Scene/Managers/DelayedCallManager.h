#pragma once
#include "Runtime/Core/Managers/GameManager.h"

// Class 98, global manager 8: calls on objects at a later time (script
// invocations, coroutine resumptions, deferred starts, delayed destruction).
//
// Entries are kept sorted by due time, equal times in scheduling order, so an
// update stops at the first entry not yet due. Entries name their object by
// instance ID and resolve it when they come due: a destroyed object is never
// called, only its entry's cleanup runs. Main thread only.

typedef void (*DelayedCallFunction)(Object* object, void* userData);
typedef void (*DelayedCallCleanupFunction)(void* userData);
// Answers true when the entry's user data matches the cancel request's.
typedef bool (*DelayedCallCompareFunction)(void* callUserData, void* cancelUserData);

// Mode bits: the clock an entry counts from and the update phases it runs in.
enum DelayedCallMode
{
    kRunFixedFrameRate = 0x01,  // fixed clock; phase 1
    kRunDynamicFrameRate = 0x02, // frame clock (with bit 0: the smaller); phase 2
    kRunStartupFrame = 0x04,     // phase 4
    kWaitForNextFrame = 0x08,    // never in the frame it was scheduled in
    kRunLevelHandOver = 0x10,    // phase 0x10, run by the level hand-overs; no caller schedules with it, so
                                 // a level's deferred starts wait for the next frame's phase 4
    kEndOfFrame = 0x20,          // phase 0x20
    kRunOnClearAll = 0x40,       // the callback also runs when the manager is cleared

    kDestroyObjectDelayedMode = kRunFixedFrameRate | kRunDynamicFrameRate | kRunOnClearAll // 67
};

// The entries, sorted by due time, with their node pool; implementation only.
struct DelayedCallQueue;

class DelayedCallManager : public GlobalGameManager
{
public:
    explicit DelayedCallManager(MemLabelIdentifier label);
    // Frees the remaining entries without calling anything.
    ~DelayedCallManager() override;

    ORVIX_DECLARE_CLASS_ID(DelayedCallManager)
    // ClearAll, then the game manager's own cleanup.
    void MainThreadCleanup() override;

    // Due time = delay + the mode's clock; the entry goes after every entry
    // with the same due time. Nothing is validated: a destroyed object is
    // noticed when the entry comes due.
    void ScheduleDelayedCall(DelayedCallFunction callback, Object* object, float delay, void* userData,
                             float repeatRate, DelayedCallCleanupFunction cleanup, int mode);
    // Removes every entry of the object with the callback for which compare
    // (when given) matches; each removed entry's cleanup runs.
    void CancelDelayedCall(Object* object, DelayedCallFunction callback, DelayedCallCompareFunction compare,
                           void* userData);
    void CancelDelayedCallPair(Object* object, DelayedCallFunction callbackA, DelayedCallFunction callbackB);
    bool HasDelayedCall(Object* object, DelayedCallFunction callback, DelayedCallCompareFunction compare,
                        void* userData) const;

    // Runs every due entry whose mode intersects the phase mask.
    void Update(int mask);
    // Shutdown: callbacks of entries with kRunOnClearAll whose object still
    // exists, then every cleanup, in due-time order; then nothing is left.
    // Entries scheduled by those callbacks only have their cleanup run.
    void ClearAll();

    size_t GetEntryCount() const;

private:
    void CancelMatching(int instanceID, DelayedCallFunction callbackA, DelayedCallFunction callbackB,
                        DelayedCallCompareFunction compare, void* userData);

    DelayedCallQueue* m_Queue;  // entries by due time, and the next-entry cursor; never null
    int m_CallObjectTimestamp;  // incremented at the start of every update
};

// The manager of table index 8; null when the table has none.
DelayedCallManager* GetDelayedCallManagerPtr();
DelayedCallManager& GetDelayedCallManager();

// Destroys the object after `delay` seconds of game time (or when the manager
// is cleared first). A null object schedules an entry that is simply dropped.
// Without a delayed call manager the request is reported and nothing happens.
void DestroyObjectDelayed(Object* object, float delay);

void RegisterClass_DelayedCallManager();

// Runtime start-up and shutdown; registered by the module (see Core/Startup/EngineModules.def).
void ForgetNodePool();

/*
 * Runs queued tasks and ticks display links, timing both by PlatformTimeSinceStartup. Run
 * alternates RunOnce with a sleep whose length SecondsUntilNextEvent picks, and looks at the stop
 * flag around each turn. Tasks, links and the stop flag live in a State that Main creates, so the
 * loop has to be obtained through Main before its other methods are used.
 */
#include "Platform/UIKit/Foundation/NSRunLoop.h"

#include <algorithm>
#include <csignal>
#include <vector>

#include "Platform/Time/PlatformClock.h"
#include "Platform/UIKit/Display/CADisplayLink.h"

struct NSRunLoop::Task
{
    double due;        // clock seconds
    uint64_t sequence; // queue order
    std::function<void()> action;
};

struct NSRunLoop::State
{
    std::vector<Task> tasks;
    std::vector<CADisplayLink*> links;
    uint64_t nextSequence = 0;
    // The type a signal handler may write; Stop does nothing but this one store.
    volatile sig_atomic_t stopRequested = 0;
};

namespace
{
const double kRefreshPeriod = 1.0 / NSRunLoop::kRefreshesPerSecond;
// Longest sleep between two looks at the stop flag.
const double kLongestRunLoopSleep = 0.05;
}

NSRunLoop& NSRunLoop::Main()
{
    static NSRunLoop s_MainRunLoop;
    if (s_MainRunLoop.m_State == nullptr)
        s_MainRunLoop.m_State = new State();
    return s_MainRunLoop;
}

void NSRunLoop::PerformAfterDelay(const std::function<void()>& task, double delaySeconds)
{
    Task entry;
    entry.due = PlatformTimeSinceStartup() + (delaySeconds > 0.0 ? delaySeconds : 0.0);
    entry.sequence = m_State->nextSequence++;
    entry.action = task;
    m_State->tasks.push_back(entry);
}

size_t NSRunLoop::GetPendingTaskCount() const
{
    return m_State->tasks.size();
}

void NSRunLoop::AddDisplayLink(CADisplayLink* link)
{
    // A link is listed once, however often it is added; a second entry would tick it twice per
    // refresh.
    if (std::find(m_State->links.begin(), m_State->links.end(), link) == m_State->links.end())
        m_State->links.push_back(link);
}

void NSRunLoop::RemoveDisplayLink(CADisplayLink* link)
{
    m_State->links.erase(std::remove(m_State->links.begin(), m_State->links.end(), link), m_State->links.end());
}

void NSRunLoop::RunOnce()
{
    const double now = PlatformTimeSinceStartup();
    const uint64_t sequenceAtStart = m_State->nextSequence;
    // Take the due tasks out first: a task may queue more, or reset the loop.
    std::vector<Task> due;
    std::vector<Task>& tasks = m_State->tasks;
    for (size_t i = 0; i < tasks.size();)
    {
        if (tasks[i].due <= now && tasks[i].sequence < sequenceAtStart)
        {
            due.push_back(tasks[i]);
            // The next task slides into slot i, so i is not advanced here.
            tasks.erase(tasks.begin() + i);
        }
        else
            ++i;
    }
    // Queue order decides, not due time: of two tasks due in the same turn, the one queued first
    // runs first even if its delay ended later.
    std::sort(due.begin(), due.end(), [](const Task& a, const Task& b) { return a.sequence < b.sequence; });
    for (const Task& task : due)
        task.action();

    if (m_ManualRefresh)
        return;
    if (m_UnpacedRefresh)
    {
        FireRefresh();
        return;
    }
    const double afterTasks = PlatformTimeSinceStartup();
    // The first paced turn only sets the date; the first refresh follows one period later.
    if (m_NextRefresh == 0.0)
        m_NextRefresh = afterTasks + kRefreshPeriod;
    if (afterTasks >= m_NextRefresh)
    {
        // Refreshes missed while a frame ran long are skipped, as a display does.
        m_NextRefresh += kRefreshPeriod;
        // The step above counts from the planned time, which keeps the rhythm when a turn is a
        // little late: planned 1.000, now 1.005, next about 1.017. At 1.050 that date has already
        // passed, so the next is about 1.067.
        if (m_NextRefresh <= afterTasks)
            m_NextRefresh = afterTasks + kRefreshPeriod;
        FireRefresh();
    }
}

double NSRunLoop::SecondsUntilNextEvent(double now) const
{
    double wait = kLongestRunLoopSleep;
    if (!m_ManualRefresh && m_UnpacedRefresh && !m_State->links.empty())
        return 0.0;
    // Without links a refresh has nothing to tick, so it does not shorten the sleep.
    if (!m_ManualRefresh && m_NextRefresh > 0.0 && !m_State->links.empty())
        wait = std::min(wait, m_NextRefresh - now);
    for (const Task& task : m_State->tasks)
        wait = std::min(wait, task.due - now);
    // Zero or negative when something is already due; Run then starts the next turn without
    // sleeping.
    return wait;
}

void NSRunLoop::Run()
{
    while (!IsStopRequested())
    {
        RunOnce();
        if (IsStopRequested())
            break;
        const double wait = SecondsUntilNextEvent(PlatformTimeSinceStartup());
        if (wait > 0.0)
            PlatformSleep(wait);
    }
}

void NSRunLoop::Stop()
{
    m_State->stopRequested = 1;
}

bool NSRunLoop::IsStopRequested() const
{
    return m_State->stopRequested != 0;
}

void NSRunLoop::ClearStop()
{
    m_State->stopRequested = 0;
}

void NSRunLoop::SetManualRefresh(bool manual)
{
    m_ManualRefresh = manual;
    // Zero makes the next paced turn set a new date instead of using one from before the switch.
    m_NextRefresh = 0.0;
}

void NSRunLoop::StepRefreshes(int count)
{
    for (int i = 0; i < count; ++i)
        FireRefresh();
}

void NSRunLoop::FireRefresh()
{
    ++m_RefreshCount;
    // A link's action may add or remove links.
    const std::vector<CADisplayLink*> links = m_State->links;
    for (CADisplayLink* link : links)
    {
        // Looks the pointer up before using it: an earlier link's action may have removed this
        // one, and its object may be gone.
        if (std::find(m_State->links.begin(), m_State->links.end(), link) != m_State->links.end())
            link->OnDisplayRefresh();
    }
}

void NSRunLoop::Reset()
{
    m_State->tasks.clear();
    // Walks a copy, so the loop stays valid if Invalidate takes the link off the list. The manual
    // and unpaced settings survive a Reset.
    const std::vector<CADisplayLink*> links = m_State->links;
    for (CADisplayLink* link : links)
        link->Invalidate();
    m_State->links.clear();
    m_RefreshCount = 0;
    m_NextRefresh = 0.0;
    m_State->stopRequested = 0;
}

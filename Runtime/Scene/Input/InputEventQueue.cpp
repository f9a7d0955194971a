/*
 * Keeps a bounded first-in, first-out queue of event copies, with a running count that Add, Pop
 * and Clear raise for the events they remove.
 */
#include "Runtime/Scene/Input/InputEventQueue.h"

void InputEventQueue::Add(const InputEvent& event)
{
    if (event.type == InputEvent::kIgnore || event.type == InputEvent::kLayout)
        return;
    // Removing one before appending one keeps the size at 1024 at most.
    if (m_Events.size() >= kMaxQueuedEvents)
    {
        m_Events.pop_front();
        ++m_PoppedCount;
    }
    m_Events.push_back(event);
}

bool InputEventQueue::Pop(InputEvent& out)
{
    if (m_Events.empty())
        return false;
    out = m_Events.front();
    m_Events.pop_front();
    ++m_PoppedCount;
    return true;
}

void InputEventQueue::Clear()
{
    m_PoppedCount += m_Events.size();
    m_Events.clear();
}

InputEventQueue& GetInputEventQueue()
{
    static InputEventQueue s_InputEventQueue;
    return s_InputEventQueue;
}

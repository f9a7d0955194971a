#pragma once
#include <cstddef>
#include <deque>
#include "Runtime/Scene/Input/InputEvent.h"

// The process-wide queue of native input events (the emulated mouse, typed
// keys) that the immediate-mode GUI's managed Event reads in order. Main thread.
class InputEventQueue
{
public:
    // Events nobody reads are not kept without bound: past this many the
    // oldest is dropped.
    enum
    {
        kMaxQueuedEvents = 1024
    };

    // Appends a copy; ignore (11) and layout (16) events are dropped.
    void Add(const InputEvent& event);
    // The oldest event; false when the queue is empty.
    bool Pop(InputEvent& out);
    size_t GetCount() const { return m_Events.size(); }
    // Position 0 is the oldest.
    const InputEvent& At(size_t index) const { return m_Events[index]; }
    // Removes one event; the rest keep their order.
    void Erase(size_t index) { m_Events.erase(m_Events.begin() + index); }
    void Clear();
    // How many events have ever left from the front (popped, dropped or
    // cleared): an event's index plus this stays its place in the stream.
    size_t GetPoppedCount() const { return m_PoppedCount; }

private:
    std::deque<InputEvent> m_Events;
    size_t m_PoppedCount = 0;
};

InputEventQueue& GetInputEventQueue();

/*
 * Keeps timed snapshots in one vector, used as a ring or as a growing list depending on the count
 * given to Reset, which has to run before frames are accepted. CaptureFrame writes the slot after
 * the cursor, and FindFrame moves that cursor, so a capture after a lookup continues from the
 * frame found and drops the later ones from the recorded range.
 */
#include "Runtime/Animation/Animator/AvatarPlayback.h"

#include <algorithm>
#include "Runtime/Core/Logging/LogAssert.h"

AvatarPlayback::AvatarPlayback(ReleaseFunction release)
    : m_FrameCount(-1), m_First(-1), m_Last(-1), m_Cursor(-1), m_Release(std::move(release))
{
}

AvatarPlayback::~AvatarPlayback()
{
    ReleaseFrames();
}

void AvatarPlayback::ReleaseFrames()
{
    for (Frame& frame : m_Frames)
        if (frame.snapshot != nullptr)
            m_Release(frame.snapshot);
    m_Frames.clear();
}

void AvatarPlayback::Reset(int32_t frameCount)
{
    ReleaseFrames();
    if (frameCount > 0)
    {
        if (frameCount > kMaxFrameCount)
            WarningString("Could not allocate requested frameCount for Animator Recording. 10000 frames where allocated.");
        m_Frames.assign(size_t(std::min<int32_t>(frameCount, kMaxFrameCount)), Frame{nullptr, 0.0f});
    }
    m_FrameCount = static_cast<int32_t>(m_Frames.size());
    m_First = m_Last = m_Cursor = -1;
}

bool AvatarPlayback::CaptureFrame(float step, void* snapshot)
{
    if (m_FrameCount == -1)
    {
        WarningString("Could not record Animator. Frame allocation has failed.");
        if (snapshot != nullptr)
            m_Release(snapshot);
        return false;
    }
    // Read before the cursor moves; the first frame is at 0 whatever its step.
    const float time = m_First == -1 ? 0.0f : GetCursorTime() + step;
    const int32_t index = Next(m_Cursor);
    m_Cursor = index;
    // A full ring gives up its oldest frame: with 3 slots the fourth capture returns to index 0
    // and m_First becomes 1.
    if (m_First == index || m_First == -1)
        m_First = Next(m_First);
    m_Last = index;
    // Without a limit the list grows; after a move back the slot after the
    // cursor already exists and is reused, so the cursor keeps naming its frame.
    if (size_t(index) < m_Frames.size())
    {
        Frame& slot = m_Frames[size_t(index)];
        if (slot.snapshot != nullptr)
            m_Release(slot.snapshot);
        slot = Frame{snapshot, time};
    }
    else
        m_Frames.push_back(Frame{snapshot, time});
    return true;
}

void* AvatarPlayback::FindFrame(float time, float& frameTime)
{
    if (m_First == -1)
        return nullptr;
    int32_t previous = m_First;
    int32_t result = m_Last;
    // Walks in recording order, across the ring's wrap, and relies on times that do not fall.
    for (int32_t index = m_First;; index = Next(index))
    {
        if (m_Frames[size_t(index)].time > time)
        {
            result = previous;
            break;
        }
        if (index == m_Last)
            break;
        previous = index;
    }
    m_Cursor = result;
    frameTime = m_Frames[size_t(result)].time;
    return m_Frames[size_t(result)].snapshot;
}

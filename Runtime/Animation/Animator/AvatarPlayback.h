#pragma once
#include <cstdint>
#include <functional>
#include <vector>

// The frames an Animator records of its runtime state: a ring of a fixed
// number of slots, or a list without limit, each slot a snapshot and its time
// relative to the first frame. Snapshots are opaque here; the buffer gives
// them back through the release function it was made with.
class AvatarPlayback
{
public:
    typedef std::function<void(void*)> ReleaseFunction;
    enum { kMaxFrameCount = 10000 };

    explicit AvatarPlayback(ReleaseFunction release);
    virtual ~AvatarPlayback();

    // Drops every frame and prepares for `frameCount` slots (above the
    // maximum: the maximum, with a warning; 0 or less: no limit).
    void Reset(int32_t frameCount);
    void ReleaseFrames();
    // Stores `snapshot` (owned from now on) after the cursor frame, `step`
    // seconds after it; false (the snapshot released) when no recording was prepared.
    [[nodiscard]] bool CaptureFrame(float step, void* snapshot);
    // The newest frame not later than `time` (the oldest when all are later);
    // it becomes the cursor. Null when there is no frame or its snapshot is null.
    void* FindFrame(float time, float& frameTime);

    // -1 while there is no such frame.
    float GetCursorTime() const { return TimeAt(m_Cursor); }
    float GetFirstFrameTime() const { return TimeAt(m_First); }
    float GetLastFrameTime() const { return TimeAt(m_Last); }
    int32_t GetFrameCount() const { return m_FrameCount; }
    int32_t GetFirst() const { return m_First; }
    int32_t GetLast() const { return m_Last; }
    int32_t GetCursor() const { return m_Cursor; }

private:
    struct Frame
    {
        void* snapshot;
        float time;
    };

    float TimeAt(int32_t index) const { return index < 0 ? -1.0f : m_Frames[size_t(index)].time; }
    int32_t Next(int32_t index) const { return m_FrameCount > 0 ? (index + 1) % m_FrameCount : index + 1; }

    std::vector<Frame> m_Frames;
    int32_t m_FrameCount;
    int32_t m_First;
    int32_t m_Last;
    int32_t m_Cursor;
    ReleaseFunction m_Release;
};

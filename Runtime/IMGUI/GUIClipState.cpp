/*
 * Tracks nested clip areas and converts between absolute GUI space and the top clip's space.
 * BeginOnGUI stores the absolute mouse position and pushes the root; Push, Pop and SetMatrix then
 * lead to Apply, which recomputes the mouse values and the visible rect and, in a repaint, loads
 * the device state. The mouse is worked out from the stored absolute position each time, so
 * repeated changes do not add up. EndOnGUI or ExitOnGUI has to close the pass to give the event
 * its own position back.
 */
#include "Runtime/IMGUI/GUIClipState.h"

#include <algorithm>
#include <cmath>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/IMGUI/GUIClipTexture.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Scene/Input/InputEvent.h"

namespace
{
// Far enough out that no screen reaches its edges; its scroll offset makes
// the root's (0, 0) the absolute (0, 0).
const float kRootOrigin = -10000.0f;
// Together with the origin this covers -10000 to 30000 on both axes.
const float kRootSize = 40000.0f;

// The matrix applied to (x, y, 0, 1) with the division by w; (0, 0) when w
// is (nearly) zero.
Vector2f TransformPoint(const Matrix4x4f& m, const Vector2f& p)
{
    // Column-major: d[4] is row 0, column 1, and the translation sits in d[12] and d[13].
    const float* d = m.GetPtr();
    const float x = d[0] * p.x + d[4] * p.y + d[12];
    const float y = d[1] * p.x + d[5] * p.y + d[13];
    const float w = d[3] * p.x + d[7] * p.y + d[15];
    if (std::fabs(w) <= 1e-7f)
        return Vector2f(0.0f, 0.0f);
    return Vector2f(x / w, y / w);
}

Vector2f Position(const Rectf& r)
{
    return Vector2f(r.x, r.y);
}
}

GUIClipState::GUIClipState() : m_MouseInside(false)
{
}

void GUIClipState::BeginOnGUI(InputEvent& event)
{
    m_AbsoluteMousePosition = event.mousePosition;
    m_AbsoluteLastMousePosition = event.mousePosition - event.delta;
    m_Matrix.SetIdentity();
    m_InverseMatrix.SetIdentity();
    m_Clips.clear();
    GUIClipEntry root;
    root.physicalRect = Rectf(kRootOrigin, kRootOrigin, kRootSize, kRootSize);
    root.screenRect = root.physicalRect;
    root.scrollOffset = Vector2f(-kRootOrigin, -kRootOrigin);
    m_Clips.push_back(root);
    Apply(event, root);
}

void GUIClipState::EndOnGUI(InputEvent& event)
{
    if (m_Clips.size() != 1 && event.type != kGUIIgnore && event.type != kGUIUsed)
    {
        if (m_Clips.empty())
            ErrorString("GUI Error: You are popping more GUIClips than you are pushing. Make sure they are balanced)");
        else
            ErrorString("GUI Error: You are pushing more GUIClips than you are popping. Make sure they are balanced)");
    }
    // Only the top goes, whatever the count: the next OnGUI starts afresh anyway.
    if (!m_Clips.empty())
        m_Clips.pop_back();
    RestoreAbsoluteMouse(event);
}

void GUIClipState::RestoreAbsoluteMouse(InputEvent& event) const
{
    event.mousePosition = m_AbsoluteMousePosition;
    // Gives the delta the event came in with, also for a scroll wheel, where it was never a
    // movement: BeginOnGUI subtracted it and this takes the difference back.
    event.delta = m_AbsoluteMousePosition - m_AbsoluteLastMousePosition;
}

void GUIClipState::ExitOnGUI(InputEvent& event)
{
    m_Clips.clear();
    RestoreAbsoluteMouse(event);
}

void GUIClipState::Push(InputEvent& event, const Rectf& screenRect, Vector2f scroll, const Vector2f& renderOffset,
                        bool resetOffset)
{
    if (m_Clips.empty())
    {
        ErrorString("GUIClip pushing empty stack not allowed.");
        return;
    }
    // Refers into m_Clips and may dangle after push_back, so the new entry is finished before
    // that.
    const GUIClipEntry& parent = m_Clips.back();
    const Rectf& pr = parent.physicalRect;
    float x = screenRect.x + pr.x + parent.scrollOffset.x;
    float y = screenRect.y + pr.y + parent.scrollOffset.y;
    // Taken before x and y are moved, so cutting the left or top shrinks the clip instead of
    // shifting it.
    float xMax = x + screenRect.width;
    float yMax = y + screenRect.height;
    if (x < pr.x)
    {
        // The cut amount goes into the scroll, which keeps the content in place. In an unscrolled
        // parent at (100, 50), 200 by 100, a child at (-20, 10), 100 by 40, starts at x = 80: x
        // becomes 100, the scroll -20 and the width 80, and local 0 still maps to 100 - 20 = 80.
        scroll.x += x - pr.x;
        x = pr.x;
    }
    if (y < pr.y)
    {
        scroll.y += y - pr.y;
        y = pr.y;
    }
    xMax = std::min(xMax, pr.x + pr.width);
    yMax = std::min(yMax, pr.y + pr.height);

    GUIClipEntry entry;
    // A child wholly outside gets size 0, not a negative one: starting at 320 in a parent that
    // ends at 300, xMax is 300 and the width 320 - 320.
    entry.physicalRect = Rectf(x, y, std::max(xMax, x) - x, std::max(yMax, y) - y);
    entry.screenRect = screenRect;
    entry.scrollOffset = scroll;
    entry.globalScrollOffset = scroll + parent.globalScrollOffset;
    // With resetOffset the offset starts over from this clip's own place; otherwise it adds to the
    // parent's.
    if (resetOffset)
        entry.renderOffset = Vector2f(x + scroll.x + renderOffset.x, y + scroll.y + renderOffset.y);
    else
        entry.renderOffset = parent.renderOffset + renderOffset;
    m_Clips.push_back(entry);
    Apply(event, m_Clips.back());
}

void GUIClipState::Pop(InputEvent& event)
{
    // The root stays: only EndOnGUI removes it.
    if (m_Clips.size() < 2)
    {
        ErrorString("Invalid GUIClip stack popping");
        return;
    }
    m_Clips.pop_back();
    Apply(event, m_Clips.back());
}

void GUIClipState::Reapply(InputEvent& event)
{
    if (!m_Clips.empty())
        Apply(event, m_Clips.back());
}

void GUIClipState::Apply(InputEvent& event, const GUIClipEntry& entry)
{
    CalculateMouseValues(event);
    // In the clip's local space: the child from the example in Push, with scroll (-20, 0) and 80
    // by 40, sees (20, 0, 80, 40).
    m_VisibleRect = Rectf(-entry.scrollOffset.x, -entry.scrollOffset.y, entry.physicalRect.width,
                          entry.physicalRect.height);
    if (event.type == kGUIRepaint)
        LoadGUIClipForRepaint(entry.physicalRect, entry.renderOffset, entry.scrollOffset, m_Matrix, m_VisibleRect);
}

void GUIClipState::CalculateMouseValues(InputEvent& event)
{
    if (m_Clips.empty())
        return;
    event.mousePosition = Clip(m_AbsoluteMousePosition);
    const Vector2f p = TransformPoint(m_InverseMatrix, m_AbsoluteMousePosition);
    const Rectf& r = m_Clips.back().physicalRect;
    // Right and bottom edges count as outside, so of two clips side by side only one can contain
    // the mouse.
    m_MouseInside = p.x >= r.x && p.y >= r.y && p.x < r.x + r.width && p.y < r.y + r.height;
    // A scroll wheel's delta is the scroll amount, not a movement.
    if (event.type != kGUIScrollWheel)
        event.delta = event.mousePosition - Clip(m_AbsoluteLastMousePosition);
}

Vector2f GUIClipState::Unclip(const Vector2f& point) const
{
    if (m_Clips.empty())
        return Vector2f(0.0f, 0.0f);
    const GUIClipEntry& top = m_Clips.back();
    return TransformPoint(m_Matrix, point) + top.scrollOffset + Position(top.physicalRect);
}

Rectf GUIClipState::Unclip(const Rectf& rect) const
{
    if (m_Clips.empty())
        return Rectf();
    const GUIClipEntry& top = m_Clips.back();
    const Vector2f p = Position(rect) + top.scrollOffset + Position(top.physicalRect);
    return Rectf(p.x, p.y, rect.width, rect.height);
}

// Undoes the matrix first, then the clip's place. With a matrix that scales by 2 and an unscrolled
// clip at (100, 50), absolute (300, 200) becomes (150, 100) and then (50, 50).
Vector2f GUIClipState::Clip(const Vector2f& point) const
{
    if (m_Clips.empty())
        return Vector2f(0.0f, 0.0f);
    const GUIClipEntry& top = m_Clips.back();
    return TransformPoint(m_InverseMatrix, point) - top.scrollOffset - Position(top.physicalRect);
}

Rectf GUIClipState::Clip(const Rectf& rect) const
{
    if (m_Clips.empty())
        return Rectf();
    const GUIClipEntry& top = m_Clips.back();
    const Vector2f p = Position(rect) - top.globalScrollOffset - Position(top.physicalRect);
    return Rectf(p.x, p.y, rect.width, rect.height);
}

Rectf GUIClipState::GetTopRect() const
{
    return m_Clips.empty() ? Rectf() : m_Clips.back().screenRect;
}

Rectf GUIClipState::GetTopmostRect() const
{
    return m_Clips.empty() ? Rectf() : m_Clips.back().physicalRect;
}

void GUIClipState::SetMatrix(InputEvent& event, const Matrix4x4f& matrix)
{
    // A local takes the result, so a refused matrix leaves both stored ones as they were, still a
    // matching pair.
    Matrix4x4f inverse;
    if (!Matrix4x4f::Invert(matrix, inverse))
    {
        ErrorString("Ignoring invalid matrix assinged to GUI.matrix - the matrix needs to be invertible. Did you "
                    "scale by 0 on Z-axis?");
        return;
    }
    m_Matrix = matrix;
    m_InverseMatrix = inverse;
    Reapply(event);
}

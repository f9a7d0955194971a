#pragma once
#include <vector>
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"

class InputEvent;

// One group, scroll view or window on the clip stack. 14 floats.
struct GUIClipEntry
{
    Rectf physicalRect;         // absolute GUI space, cut to the parent's
    Rectf screenRect;           // as pushed, relative to the parent
    Vector2f scrollOffset;      // after cutting the left and top
    Vector2f globalScrollOffset; // this scroll plus the parent's global scroll
    Vector2f renderOffset;
};
static_assert(sizeof(GUIClipEntry) == 14 * sizeof(float), "fourteen floats");

// The stack of clips that OnGUI code draws and hit-tests in, with GUI.matrix.
// Keeps the event's mouse position in the top clip's space.
class GUIClipState
{
public:
    GUIClipState();

    // Empties the stack and pushes the root clip; the matrix becomes identity.
    void BeginOnGUI(InputEvent& event);
    // Pops the root and gives the event its absolute mouse position back.
    void EndOnGUI(InputEvent& event);
    void Push(InputEvent& event, const Rectf& screenRect, Vector2f scrollOffset, const Vector2f& renderOffset,
              bool resetOffset);
    void Pop(InputEvent& event);
    void Reapply(InputEvent& event);
    // Drops every clip, for an OnGUI left through an exception; the event
    // gets its absolute mouse position back, as EndOnGUI gives it.
    void ExitOnGUI(InputEvent& event);
    void Clear() { m_Clips.clear(); }

    Vector2f Unclip(const Vector2f& point) const;
    Rectf Unclip(const Rectf& rect) const;
    Vector2f Clip(const Vector2f& point) const;
    Rectf Clip(const Rectf& rect) const;

    Rectf GetTopRect() const;
    Rectf GetTopmostRect() const;
    const Rectf& GetVisibleRect() const { return m_VisibleRect; }
    bool GetEnabled() const { return m_MouseInside; }
    const Vector2f& GetAbsoluteMousePosition() const { return m_AbsoluteMousePosition; }
    size_t GetCount() const { return m_Clips.size(); }

    // A matrix that cannot be inverted is refused with a logged error.
    void SetMatrix(InputEvent& event, const Matrix4x4f& matrix);
    const Matrix4x4f& GetMatrix() const { return m_Matrix; }

private:
    void Apply(InputEvent& event, const GUIClipEntry& entry);
    void CalculateMouseValues(InputEvent& event);
    void RestoreAbsoluteMouse(InputEvent& event) const;

    std::vector<GUIClipEntry> m_Clips; // the last is the top
    Matrix4x4f m_Matrix;
    Matrix4x4f m_InverseMatrix;
    Vector2f m_AbsoluteMousePosition;
    Vector2f m_AbsoluteLastMousePosition;
    Rectf m_VisibleRect;
    bool m_MouseInside;
};

#pragma once
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/IMGUI/Utf16Text.h"

class GUIState;
class GUIStyle;

// What a control shows, as the native side reads a managed GUIContent. A
// copy owns its texts, whatever the source borrowed.
struct GUIContentRecord
{
    Utf16Text text;
    Utf16Text tooltip; // empty: none
    int image = 0;     // texture instance ID; 0 for none
};

// Left and top edges inside, right and bottom edges outside.
bool GUIRectContains(const Rectf& r, const Vector2f& p);

// The button's control-ID hint; buttons take no keyboard focus of their own.
const int kGUIButtonHint = 2001146706;

// The three controls whose event logic is native. They follow the
// hot-control protocol: a mouse down inside takes the mouse, the mouse up
// releases it and, when still inside, is a click. The style is what the
// control draws with on a repaint; it may be null.
void DoLabel(GUIState& state, const Rectf& rect, const GUIContentRecord& content, GUIStyle* style);
// True for a click (or space while the button has keyboard focus).
bool DoButton(GUIState& state, const Rectf& rect, const GUIContentRecord& content, GUIStyle* style);
// The new value: inverted by a click.
bool DoToggle(GUIState& state, const Rectf& rect, bool value, const GUIContentRecord& content, GUIStyle* style,
              int controlID);

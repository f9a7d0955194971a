#pragma once
#include <cstdint>
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"

// GUI drawing is cut by a small alpha texture rather than by scissors: each
// GUI shader samples the clip texture through a matrix that maps the clip
// rect onto the texture's opaque inside, so anything outside the rect lands
// on the transparent frame (or beyond it, clamped).

enum { kGUIClipTextureSize = 16 };

// Alpha of clip texture pixel (x, y): 255 inside the one-pixel frame, 0 on it.
uint8_t GetGUIClipTexturePixel(int x, int y);

// The matrix mapping rect r onto texels 1/16 .. 15/16; an empty rect maps
// every point to infinity, cutting everything.
Matrix4x4f CalculateGUIClipMatrix(const Rectf& r);

// Colour channels as the GUI texture drawing takes them: below 0 gives 0,
// above 1 gives 255, else truncated c x 255.
ColorRGBA32 GUIColorToBytes(const ColorRGBAf& color);

// Where a text block of height textHeight with anchor 0..8 starts inside r;
// any other anchor gives (0, 0).
Vector2f GetTextAnchorOrigin(const Rectf& r, int alignment, float textHeight, bool pixelCorrect);

// Cuts inOut to other; an empty result keeps its corner with zero size.
void IntersectRect(Rectf& inOut, const Rectf& other);

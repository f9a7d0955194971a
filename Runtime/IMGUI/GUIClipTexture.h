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

class Texture2D;
namespace Orvix
{
class Material;
}

// The clip texture "OrvixGUIClip" (16 x 16 alpha, point filtered, clamped),
// made on first use and bound as the global "_GUIClipTexture"; null when no
// texture can be made.
Texture2D* GetGUIClipTexture();
// The three GUI materials, made on first use from their built-in shaders
// (each also makes sure the clip texture exists); null when the shader is
// missing. Blit: whole textures; blend: style backgrounds, images and
// blocks; text: style text.
Orvix::Material* GetGUIBlitMaterial();
Orvix::Material* GetGUIBlendMaterial();
Orvix::Material* GetGUITextMaterial();

// Makes the device's GUI clip matrix cut drawing at r (see
// CalculateGUIClipMatrix); nothing without a device.
void SetGUIClipRect(const Rectf& r);

// The texture (an instance ID) nine-sliced over screenRect with the GUI
// blend material; the insets are truncated to whole pixels.
void DrawGUITextureWithBorder(float leftBorder, float rightBorder, float topBorder, float bottomBorder,
                              const Rectf& screenRect, int texture, const ColorRGBAf& color);

// Loads the orthographic projection of (x0, y0, x1 - x0, y1 - y0) times m,
// with the device's half-texel offset, and an identity view.
void LoadGUIPixelMatrix(float x0, float x1, float y0, float y1, const Matrix4x4f& m);

// During repaint: the viewport covers the whole target (the active render
// texture, else the screen) and the projection draws a point p of the top
// clip's space at the target pixel guiMatrix x (p + scroll + origin), y
// down; the clip texture then cuts at the visible rect.
void LoadGUIClipForRepaint(const Rectf& physical, const Vector2f& renderOffset, const Vector2f& scrollOffset,
                           const Matrix4x4f& guiMatrix, const Rectf& visible);

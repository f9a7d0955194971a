#pragma once

class AABB;
class Object;
class Texture2D;
struct RectInt;

// The GI debug view's drawing, over what a camera rendered.

// The texture in a frame at the bottom left of the camera's pixel
// rectangle: at its own size for a scale of 0 or less, else scaled to the
// rectangle (less a 10-pixel margin) with its aspect kept, and then with
// the renderer's (a mesh renderer or a terrain, may be null) realtime
// lightmap-UV layout drawn over it as lines.
void DrawGIDebugTexture(Texture2D& texture, int kind, Object* renderer, float scale, const RectInt& cameraRect);

// The twelve edges of the bounds, grown by 1 % of their extent, in the
// device's current view.
void DrawGIDebugBounds(const AABB& bounds);

// The overlay's texture size for a texture of width x height (see above).
void GetGIDebugOverlaySize(int width, int height, float scale, const RectInt& cameraRect, int& outWidth, int& outHeight);

#pragma once
#include <vector>
#include "Runtime/Core/Math/Rect.h"

// Where each tree prototype's imposter sits in the shared imposter texture,
// when the imposters must be drawn again, and how billboards fade with pitch.

enum
{
    kTreeImposterHeight = 256,
    kTreeImposterMaxWidth = 2048,
    kTreeImposterStillFrames = 16
};

// One strip per prototype (aspect = width / height) with a texel of margin
// on both sides; returns the texture width: the nearest power of two to the
// strips' total (a tie goes up), at most 2048.
int LayoutTreeImposters(const std::vector<float>& aspects, std::vector<Rectf>& areas);

// Which texture the imposters are drawn into and when they are drawn again:
// a plain one while the view turns, a mip-mapped one once it has been still.
struct TreeImposterViewState
{
    float lastPitch;
    float lastYaw;
    bool hasAngles = false;
    bool usingMipmapped = true;
    int stillFrames = 0;

    // For the drawing camera's pitch and yaw (radians): whether to draw the
    // imposters now, and (returned) whether the texture in use changed.
    bool Update(float pitch, float yaw, bool textureCreated, bool& draw);
};

// The two pitch-derived values the billboards fade with.
void ComputeTreeBillboardFade(float lastPitch, float fade[2]);

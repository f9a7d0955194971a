/*
 * Computes where tree imposters sit in one shared texture, when they need drawing again and how
 * billboards fade with pitch, all without touching the graphics device. The view state compares
 * each new view with the last drawn one, whose pitch can then feed the fade.
 */
#include "Runtime/Terrain/TreeImposterLayout.h"

#include <algorithm>
#include <cmath>

namespace
{
const float kTwoPi = 6.2831855f;
const float kPi = 3.1415927f;
const float kStillAngle = 0.0017453292f; // 0.1 degree

// The difference wrapped into (-pi, pi].
float WrapAngle(float d)
{
    d = d - kTwoPi * std::floor(d / kTwoPi);
    return d > kPi ? d - kTwoPi : d;
}
} // namespace

int LayoutTreeImposters(const std::vector<float>& aspects, std::vector<Rectf>& areas)
{
    float total = 0.0f;
    for (float aspect : aspects)
        total += kTreeImposterHeight * std::min(aspect, 1.0f) + 1.0f;
    const int n = static_cast<int>(total + 0.5f);
    int p = 1;
    while (p < n)
        p *= 2;
    // The lower power wins only when strictly nearer: n = 300 gives 256 (44 away against 212),
    // while n = 384 is a tie and stays at 512.
    if (n - p / 2 < p - n)
        p /= 2;
    p = std::min(p, static_cast<int>(kTreeImposterMaxWidth));

    areas.resize(aspects.size());
    float offset = 0.0f;
    for (size_t i = 0; i < aspects.size(); ++i)
    {
        const float piece = kTreeImposterHeight * std::min(aspects[i], 1.0f) / total;
        areas[i] = Rectf(offset + 1.0f / p, 0.0f, piece - 2.0f / p, 1.0f);
        offset += piece;
    }
    return n > 0 ? p : 0;
}

bool TreeImposterViewState::Update(float pitch, float yaw, bool textureCreated, bool& draw)
{
    bool changed = false;
    draw = true;
    if (stillFrames < kTreeImposterStillFrames || usingMipmapped)
    {
        if (!textureCreated)
            changed = false; // drawn without the angle test
        else if (hasAngles && std::fabs(WrapAngle(pitch - lastPitch)) < kStillAngle &&
                 std::fabs(WrapAngle(yaw - lastYaw)) < kStillAngle)
        {
            // The stored angles stay as they are, so a slow turn adds up against the last drawn
            // view until it passes the limit.
            ++stillFrames;
            draw = false;
            return false;
        }
        else
        {
            stillFrames = 0;
            changed = usingMipmapped;
            usingMipmapped = false;
        }
    }
    else
    {
        // Reached in the plain texture after 16 still calls: the view is drawn once more, into the
        // mip-mapped one.
        usingMipmapped = true;
        changed = true;
    }
    lastPitch = pitch;
    lastYaw = yaw;
    hasAngles = true;
    return changed;
}

void ComputeTreeBillboardFade(float lastPitch, float fade[2])
{
    float a = lastPitch * 0.5f / kPi * 360.0f;
    if (a > 90.0f)
        a -= 360.0f;
    fade[0] = 1.0f - std::cos(a * kPi / 180.0f);
    const float magnitude = std::fabs(a);
    float second = 0.0f;
    // Smoothstep from 40 to 90 degrees: at 65, t is 0.5 and so is the result.
    if (magnitude >= 40.0f)
    {
        const float t = std::min(std::max((magnitude - 40.0f) / 50.0f, 0.0f), 1.0f);
        second = t * t * (3.0f - 2.0f * t);
    }
    fade[1] = std::max(second, 0.1f);
}

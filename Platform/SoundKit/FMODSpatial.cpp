// Where a 3D voice sits for the listener: distance gain, direction and Doppler.
//
// - Distance: the engine's rolloff callback answers the gain when one is
//   set (asked outside the mix, see RefreshDistanceGains); otherwise the inverse law min / d, with d the distance scaled by
//   the rolloff scale beyond the minimum and held at the maximum, and 1
//   inside the minimum.
// - Direction: the pan is the sine of the source's horizontal angle from
//   the listener's forward axis (right = up x forward, the engine's
//   left-handed axes), narrowed toward the centre by the spread (360
//   degrees: centred). Gains follow the constant-power law: left = cos,
//   right = sin of (pan + 1) x pi/4, so left^2 + right^2 = 1 at every pan.
// - Doppler: with c = 340 x the distance factor units per second and the
//   velocities' parts along the line from listener to source scaled by the
//   Doppler scale and the channel's level, the pitch factor is
//   (c + listener part) / (c + source part), held within 0.1..10.
#include <algorithm>
#include <cmath>

#include "Platform/SoundKit/FMODKitInternal.h"

namespace FMOD
{
namespace
{
const double kSpeedOfSound = 340.0;
const double kPi = 3.14159265358979323846;

double Dot(const FMOD_VECTOR& a, const FMOD_VECTOR& b) { return static_cast<double>(a.x) * b.x + static_cast<double>(a.y) * b.y + static_cast<double>(a.z) * b.z; }

FMOD_VECTOR Cross(const FMOD_VECTOR& a, const FMOD_VECTOR& b)
{
    return FMOD_VECTOR{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float InverseRolloff(const VoiceJob& job, const Plan3D& scene, double distance)
{
    const double minimum = job.minDistance;
    if (distance <= minimum)
        return 1.0f;
    const double scaled = minimum + scene.rolloffScale * (std::min(distance, static_cast<double>(job.maxDistance)) - minimum);
    if (scaled <= minimum)
        return 1.0f;
    return static_cast<float>(minimum / scaled);
}
}

void ConstantPowerPan(float pan, float& left, float& right)
{
    const double p = std::max(-1.0f, std::min(1.0f, pan));
    const double angle = (p + 1.0) * kPi / 4.0;
    left = static_cast<float>(std::cos(angle));
    right = static_cast<float>(std::sin(angle));
}

double ListenerDistance(const FMOD_VECTOR& position, const FMOD_VECTOR& listener)
{
    const FMOD_VECTOR rel{position.x - listener.x, position.y - listener.y, position.z - listener.z};
    return std::sqrt(Dot(rel, rel));
}

float ClampDistanceGain(float gain)
{
    return std::isfinite(gain) ? std::max(0.0f, std::min(1.0f, gain)) : 0.0f;
}

Spatial Spatialize(const VoiceJob& job, const Plan3D& scene)
{
    Spatial out;
    const FMOD_VECTOR& listener = scene.listener[0];
    const FMOD_VECTOR rel{job.position3D.x - listener.x, job.position3D.y - listener.y, job.position3D.z - listener.z};
    const double distance = ListenerDistance(job.position3D, listener);
    out.attenuation = scene.rolloffCallback ? job.distanceGain : InverseRolloff(job, scene, distance);

    const FMOD_VECTOR& forward = scene.listener[2];
    const FMOD_VECTOR right = Cross(scene.listener[3], forward);
    const double x = Dot(rel, right);
    const double z = Dot(rel, forward);
    const double across = std::sqrt(x * x + z * z);
    double pan = across > 1e-6 ? x / across : 0.0;
    pan *= 1.0 - std::max(0.0f, std::min(360.0f, job.spread)) / 360.0;
    ConstantPowerPan(static_cast<float>(pan), out.left, out.right);

    if (distance > 1e-6)
    {
        const double c = kSpeedOfSound * scene.distanceFactor;
        const double k = static_cast<double>(scene.dopplerScale) * job.dopplerLevel;
        const FMOD_VECTOR toSource{static_cast<float>(rel.x / distance), static_cast<float>(rel.y / distance),
                                   static_cast<float>(rel.z / distance)};
        const double listenerPart = k * Dot(scene.listener[1], toSource);
        const double sourcePart = k * Dot(job.velocity3D, toSource);
        const double below = std::max(0.1 * c, c + sourcePart);
        out.doppler = std::max(0.1, std::min(10.0, std::max(0.0, c + listenerPart) / below));
    }
    return out;
}
}

// Reverb zones and the global reverb: what the listener hears of them is
// blended each block into the one "SFX Reverb" unit the channels send to.
#include <algorithm>
#include <cmath>
#include <mutex>

#include "Platform/SoundKit/FMODKitInternal.h"

namespace FMOD
{
float GainOfMillibel(float mB)
{
    return mB <= -10000.0f ? 0.0f : std::pow(10.0f, mB / 2000.0f);
}

namespace
{
int MillibelOfGain(float gain)
{
    if (gain <= 1e-5f)
        return -10000;
    return std::max(-10000, static_cast<int>(std::lround(2000.0f * std::log10(gain))));
}

// 1 inside the minimum distance, linear to 0 at the maximum.
float ZoneWeight(const ReverbImpl& zone, const FMOD_VECTOR& listener)
{
    const float dx = zone.position.x - listener.x, dy = zone.position.y - listener.y, dz = zone.position.z - listener.z;
    const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (distance <= zone.minDistance)
        return 1.0f;
    if (distance >= zone.maxDistance)
        return 0.0f;
    return (zone.maxDistance - distance) / (zone.maxDistance - zone.minDistance);
}
}

FMOD_REVERB_PROPERTIES ReverbOff()
{
    FMOD_REVERB_PROPERTIES off = {0,     -1,     1.0f, -10000, -10000, 0,     1.0f,  1.0f,   1.0f,   -2602,
                                  0.007f, 200, 0.011f, 0.25f, 0.0f,   5000.0f, 250.0f, 0.0f, 0.0f, 0x33F};
    return off;
}

bool BlendReverbs(const FMOD_REVERB_PROPERTIES& global, const std::vector<ReverbImpl*>& zones, const FMOD_VECTOR& listener,
                  FMOD_REVERB_PROPERTIES& heard)
{
    struct Weighted
    {
        const FMOD_REVERB_PROPERTIES* properties;
        float weight;
    };
    std::vector<Weighted> parts;
    if (global.Room > -10000)
        parts.push_back(Weighted{&global, 1.0f});
    for (const ReverbImpl* zone : zones)
        if (zone->active && zone->properties.Room > -10000)
        {
            const float weight = ZoneWeight(*zone, listener);
            if (weight > 0.0f)
                parts.push_back(Weighted{&zone->properties, weight});
        }
    float total = 0.0f;
    for (const Weighted& part : parts)
        total += part.weight;
    if (total <= 0.0f)
        return false;
    // Levels blend as gains; the room's is not renormalised, so a zone at
    // half weight alone is heard 6 dB down.
    float room = 0.0f, roomHF = 0.0f, roomLF = 0.0f, reflections = 0.0f, reverb = 0.0f;
    heard = FMOD_REVERB_PROPERTIES();
    heard.Environment = -1;
    for (const Weighted& part : parts)
    {
        const FMOD_REVERB_PROPERTIES& p = *part.properties;
        const float w = part.weight / total;
        room += part.weight * GainOfMillibel(static_cast<float>(p.Room));
        roomHF += w * GainOfMillibel(static_cast<float>(p.RoomHF));
        roomLF += w * GainOfMillibel(static_cast<float>(p.RoomLF));
        reflections += w * GainOfMillibel(static_cast<float>(p.Reflections));
        reverb += w * GainOfMillibel(static_cast<float>(p.Reverb));
        heard.EnvDiffusion += w * p.EnvDiffusion;
        heard.DecayTime += w * p.DecayTime;
        heard.DecayHFRatio += w * p.DecayHFRatio;
        heard.DecayLFRatio += w * p.DecayLFRatio;
        heard.ReflectionsDelay += w * p.ReflectionsDelay;
        heard.ReverbDelay += w * p.ReverbDelay;
        heard.ModulationTime += w * p.ModulationTime;
        heard.ModulationDepth += w * p.ModulationDepth;
        heard.HFReference += w * p.HFReference;
        heard.LFReference += w * p.LFReference;
        heard.Diffusion += w * p.Diffusion;
        heard.Density += w * p.Density;
    }
    heard.Room = MillibelOfGain(room / std::max(1.0f, total));
    heard.RoomHF = MillibelOfGain(roomHF);
    heard.RoomLF = MillibelOfGain(roomLF);
    heard.Reflections = MillibelOfGain(reflections);
    heard.Reverb = MillibelOfGain(reverb);
    return heard.Room > -10000;
}

void ApplyReverbProperties(KitEffect& effect, const FMOD_REVERB_PROPERTIES& p)
{
    // Each value is held to the unit's range so one odd field does not drop the rest.
    struct Field
    {
        int index;
        float value, min, max;
    } fields[] = {
        {FMOD_DSP_SFXREVERB_ROOM, static_cast<float>(p.Room), -10000.0f, 0.0f},
        {FMOD_DSP_SFXREVERB_ROOMHF, static_cast<float>(p.RoomHF), -10000.0f, 0.0f},
        {FMOD_DSP_SFXREVERB_ROOMLF, static_cast<float>(p.RoomLF), -10000.0f, 0.0f},
        {FMOD_DSP_SFXREVERB_DECAYTIME, p.DecayTime, 0.1f, 20.0f},
        {FMOD_DSP_SFXREVERB_DECAYHFRATIO, p.DecayHFRatio, 0.1f, 2.0f},
        {FMOD_DSP_SFXREVERB_REFLECTIONSLEVEL, static_cast<float>(p.Reflections), -10000.0f, 1000.0f},
        {FMOD_DSP_SFXREVERB_REFLECTIONSDELAY, p.ReflectionsDelay, 0.0f, 0.3f},
        {FMOD_DSP_SFXREVERB_REVERBLEVEL, static_cast<float>(p.Reverb), -10000.0f, 2000.0f},
        {FMOD_DSP_SFXREVERB_REVERBDELAY, p.ReverbDelay, 0.0f, 0.1f},
        {FMOD_DSP_SFXREVERB_DIFFUSION, p.Diffusion, 0.0f, 100.0f},
        {FMOD_DSP_SFXREVERB_DENSITY, p.Density, 0.0f, 100.0f},
        {FMOD_DSP_SFXREVERB_HFREFERENCE, p.HFReference, 20.0f, 20000.0f},
        {FMOD_DSP_SFXREVERB_LFREFERENCE, p.LFReference, 20.0f, 1000.0f},
    };
    for (const Field& field : fields)
    {
        const float value = std::isfinite(field.value) ? std::max(field.min, std::min(field.max, field.value)) : field.min;
        float current = 0.0f;
        // Unchanged values are not stored again, so the unit keeps its coefficients.
        if (effect.GetParameter(field.index, &current) && current != value)
            effect.SetParameter(field.index, value);
    }
}

FMOD_RESULT System::createReverb(Reverb** reverb)
{
    SystemImpl* s = Impl(this);
    if (reverb == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *reverb = nullptr;
    if (FMOD_RESULT injected = TakeInjectedFailure("System::createReverb"))
        return injected;
    if (!s->initialized)
        return FMOD_ERR_UNINITIALIZED;
    std::lock_guard<std::mutex> guard(s->lock);
    ReverbImpl* zone = new ReverbImpl();
    zone->system = s;
    zone->properties = ReverbOff();
    s->reverbs.push_back(zone);
    *reverb = zone;
    return FMOD_OK;
}

FMOD_RESULT System::setReverbProperties(const FMOD_REVERB_PROPERTIES* prop)
{
    SystemImpl* s = Impl(this);
    if (prop == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    std::lock_guard<std::mutex> guard(s->lock);
    s->globalReverb = *prop;
    return FMOD_OK;
}

FMOD_RESULT System::getReverbProperties(FMOD_REVERB_PROPERTIES* prop)
{
    SystemImpl* s = Impl(this);
    if (prop == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    std::lock_guard<std::mutex> guard(s->lock);
    *prop = s->globalReverb;
    return FMOD_OK;
}

FMOD_RESULT Reverb::release()
{
    ReverbImpl* zone = Impl(this);
    SystemImpl* s = zone->system;
    std::lock_guard<std::mutex> guard(s->lock);
    // Blending reads zones only under the lock, so the zone can go at once.
    s->reverbs.erase(std::remove(s->reverbs.begin(), s->reverbs.end(), zone), s->reverbs.end());
    delete zone;
    return FMOD_OK;
}

FMOD_RESULT Reverb::set3DAttributes(const FMOD_VECTOR* position, float mindistance, float maxdistance)
{
    if (FMOD_RESULT injected = TakeInjectedFailure("Reverb::set3DAttributes"))
        return injected;
    ReverbImpl* zone = Impl(this);
    if (!(mindistance >= 0.0f) || !(maxdistance >= mindistance))
        return FMOD_ERR_INVALID_PARAM;
    std::lock_guard<std::mutex> guard(zone->system->lock);
    if (position != nullptr)
        zone->position = *position;
    zone->minDistance = mindistance;
    zone->maxDistance = maxdistance;
    return FMOD_OK;
}

FMOD_RESULT Reverb::get3DAttributes(FMOD_VECTOR* position, float* mindistance, float* maxdistance)
{
    ReverbImpl* zone = Impl(this);
    std::lock_guard<std::mutex> guard(zone->system->lock);
    if (position != nullptr)
        *position = zone->position;
    if (mindistance != nullptr)
        *mindistance = zone->minDistance;
    if (maxdistance != nullptr)
        *maxdistance = zone->maxDistance;
    return FMOD_OK;
}

FMOD_RESULT Reverb::setProperties(const FMOD_REVERB_PROPERTIES* properties)
{
    ReverbImpl* zone = Impl(this);
    if (properties == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    std::lock_guard<std::mutex> guard(zone->system->lock);
    zone->properties = *properties;
    return FMOD_OK;
}

FMOD_RESULT Reverb::getProperties(FMOD_REVERB_PROPERTIES* properties)
{
    ReverbImpl* zone = Impl(this);
    if (properties == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    std::lock_guard<std::mutex> guard(zone->system->lock);
    *properties = zone->properties;
    return FMOD_OK;
}

FMOD_RESULT Reverb::setActive(bool active)
{
    ReverbImpl* zone = Impl(this);
    std::lock_guard<std::mutex> guard(zone->system->lock);
    zone->active = active;
    return FMOD_OK;
}

FMOD_RESULT Reverb::getActive(bool* active)
{
    ReverbImpl* zone = Impl(this);
    if (active == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    std::lock_guard<std::mutex> guard(zone->system->lock);
    *active = zone->active;
    return FMOD_OK;
}
}

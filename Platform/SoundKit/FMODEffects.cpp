// The kit's built-in units: RBJ biquads, echo, waveshaper distortion, a
// three-tap chorus and an I3DL2-driven reverb (comb bank and allpasses).
#include <algorithm>
#include <cmath>
#include <vector>

#include "Platform/SoundKit/FMODKitInternal.h"

namespace FMOD
{
KitEffect::KitEffect(const Range* ranges, int count) : m_Ranges(ranges), m_Count(count)
{
    for (int i = 0; i < count; ++i)
        m_Values[i].store(ranges[i].initial, std::memory_order_relaxed);
}

bool KitEffect::SetParameter(int index, float value)
{
    if (index < 0 || index >= m_Count || !(value >= m_Ranges[index].min && value <= m_Ranges[index].max))
        return false;
    m_Values[index].store(value, std::memory_order_relaxed);
    m_Version.fetch_add(1, std::memory_order_release);
    return true;
}

bool KitEffect::GetParameter(int index, float* value) const
{
    if (index < 0 || index >= m_Count || value == nullptr)
        return false;
    *value = Parameter(index);
    return true;
}

bool KitEffect::Changed(int channels, int rate)
{
    const unsigned int version = m_Version.load(std::memory_order_acquire);
    if (version == m_SeenVersion && channels == m_SeenChannels && rate == m_SeenRate)
        return false;
    m_SeenVersion = version;
    m_SeenChannels = channels;
    m_SeenRate = rate;
    return true;
}

namespace
{
const float kEffectPi = 3.14159265358979f;

// Mono and stereo blocks run a loop of their own channel count, so its inner
// loop unrolls and per-channel state can stay in registers; other counts run
// the general loop (Run<0>).
template <class Unit>
void RunByChannelCount(Unit& unit, float* buffer, unsigned int frames, int channels)
{
    if (channels == 2)
        unit.template Run<2>(buffer, frames, 2);
    else if (channels == 1)
        unit.template Run<1>(buffer, frames, 1);
    else
        unit.template Run<0>(buffer, frames, channels);
}

// One RBJ cookbook biquad per channel (transposed direct form II).
class Biquad : public KitEffect
{
public:
    Biquad(bool highPass) : KitEffect(kRanges, 2), m_HighPass(highPass) {}
    const char* Name() const override { return m_HighPass ? "Highpass" : "Lowpass"; }

    void Process(float* buffer, unsigned int frames, int channels, int rate) override
    {
        if (Changed(channels, rate))
            Prepare(channels, rate);
        RunByChannelCount(*this, buffer, frames, channels);
    }

    // kChannels 0: any count, given at run time.
    template <int kChannels>
    void Run(float* buffer, unsigned int frames, int channels)
    {
        if (kChannels != 0)
            channels = kChannels;
        // Locals, so the writes to the block do not make the compiler reload them.
        const float b0 = m_B0, b1 = m_B1, b2 = m_B2, a1 = m_A1, a2 = m_A2;
        float local[kChannels != 0 ? 2 * kChannels : 1];
        float* const z = kChannels != 0 ? local : m_State.data();
        if (kChannels != 0)
            std::copy(m_State.begin(), m_State.begin() + 2 * kChannels, z);
        for (unsigned int f = 0; f < frames; ++f)
        {
            float* frame = buffer + static_cast<size_t>(f) * channels;
            for (int c = 0; c < channels; ++c)
            {
                const float x = frame[c];
                const float y = b0 * x + z[2 * c];
                z[2 * c] = b1 * x - a1 * y + z[2 * c + 1];
                z[2 * c + 1] = b2 * x - a2 * y;
                frame[c] = y;
            }
        }
        if (kChannels != 0)
            std::copy(z, z + 2 * kChannels, m_State.begin());
    }

private:
    void Prepare(int channels, int rate)
    {
        m_State.resize(static_cast<size_t>(channels) * 2, 0.0f);
        // Above Nyquist the filter would be unstable: keep the cutoff below it.
        const float cutoff = std::min(Parameter(0), 0.49f * rate);
        const float q = Parameter(1);
        const float w0 = 2.0f * kEffectPi * cutoff / rate;
        const float cosw = std::cos(w0);
        const float alpha = std::sin(w0) / (2.0f * q);
        const float a0 = 1.0f + alpha;
        const float side = m_HighPass ? (1.0f + cosw) : (1.0f - cosw);
        m_B0 = side * 0.5f / a0;
        m_B1 = (m_HighPass ? -side : side) / a0;
        m_B2 = m_B0;
        m_A1 = -2.0f * cosw / a0;
        m_A2 = (1.0f - alpha) / a0;
    }

    static const Range kRanges[2];
    bool m_HighPass;
    float m_B0 = 1, m_B1 = 0, m_B2 = 0, m_A1 = 0, m_A2 = 0;
    std::vector<float> m_State;
};
const KitEffect::Range Biquad::kRanges[2] = {{10.0f, 22000.0f, 5000.0f}, {1.0f, 10.0f, 1.0f}};

// One stretch of samples through the delay line: `x` and `line` hold the
// same interleaved layout, so sample i of the block meets sample i of the
// line whatever the channel count. Four at a time, each group read whole
// before either store: the block and the line never overlap, and so the
// compiler may keep each group in one vector register.
void EchoRun(float* x, float* line, size_t count, float decay, float dry, float wet)
{
    size_t i = 0;
    for (; i + 4 <= count; i += 4)
    {
        float in[4], echoed[4];
        for (int k = 0; k < 4; ++k)
        {
            in[k] = x[i + k];
            echoed[k] = decay * line[i + k];
        }
        for (int k = 0; k < 4; ++k)
            line[i + k] = in[k] + echoed[k];
        for (int k = 0; k < 4; ++k)
            x[i + k] = dry * in[k] + wet * echoed[k];
    }
    for (; i < count; ++i)
    {
        const float in = x[i];
        const float echoed = decay * line[i];
        line[i] = in + echoed;
        x[i] = dry * in + wet * echoed;
    }
}

// A feedback delay: each echo is the one before times the decay ratio, the
// first one the dry signal times it.
class Echo : public KitEffect
{
public:
    Echo() : KitEffect(kRanges, 5) {}
    const char* Name() const override { return "Echo"; }

    void Process(float* buffer, unsigned int frames, int channels, int rate) override
    {
        if (Changed(channels, rate))
        {
            const size_t delay = std::max<size_t>(1, static_cast<size_t>(Parameter(0) * 0.001 * rate + 0.5));
            if (delay != m_Delay || m_Line.size() != delay * channels)
            {
                m_Delay = delay;
                m_Line.assign(delay * channels, 0.0f);
                m_Position = 0;
            }
        }
        const float decay = Parameter(1), dry = Parameter(3), wet = Parameter(4);
        // The block runs in stretches that end where the line wraps.
        const size_t lineSize = m_Line.size();
        size_t position = m_Position;
        size_t remaining = static_cast<size_t>(frames) * channels;
        while (remaining > 0)
        {
            const size_t count = std::min(remaining, lineSize - position);
            EchoRun(buffer, m_Line.data() + position, count, decay, dry, wet);
            buffer += count;
            remaining -= count;
            position = position + count == lineSize ? 0 : position + count;
        }
        m_Position = position;
    }

private:
    static const Range kRanges[5];
    std::vector<float> m_Line;
    size_t m_Delay = 0;
    size_t m_Position = 0; // in samples: frames times channels
};
const KitEffect::Range Echo::kRanges[5] = {
    {10.0f, 5000.0f, 500.0f}, {0.0f, 1.0f, 0.5f}, {0.0f, 16.0f, 0.0f}, {0.0f, 1.0f, 1.0f}, {0.0f, 1.0f, 1.0f}};

// Soft clipping y = (1 + k) x / (1 + k |x|), k growing without bound as the
// level nears 1.
class Distortion : public KitEffect
{
public:
    Distortion() : KitEffect(kRanges, 1) {}
    const char* Name() const override { return "Distortion"; }

    void Process(float* buffer, unsigned int frames, int channels, int) override
    {
        const float level = std::min(Parameter(0), 0.999f);
        const float k = 2.0f * level / (1.0f - level);
        const size_t count = static_cast<size_t>(frames) * channels;
        for (size_t i = 0; i < count; ++i)
            buffer[i] = (1.0f + k) * buffer[i] / (1.0f + k * std::fabs(buffer[i]));
    }

private:
    static const Range kRanges[1];
};
const KitEffect::Range Distortion::kRanges[1] = {{0.0f, 1.0f, 0.5f}};

// Three taps read a delay line at the base delay swept by one LFO at 0, 120
// and 240 degrees; depth is the sweep as a fraction of the base delay.
class Chorus : public KitEffect
{
public:
    Chorus() : KitEffect(kRanges, 8) {}
    const char* Name() const override { return "Chorus"; }

    void Process(float* buffer, unsigned int frames, int channels, int rate) override
    {
        if (Changed(channels, rate))
        {
            // Room for the longest delay plus its sweep, whatever the parameters become.
            const size_t length = static_cast<size_t>(0.2 * rate) + 2;
            if (m_Line.size() != length * channels)
            {
                m_Line.assign(length * channels, 0.0f);
                m_Length = length;
                m_Position = 0;
            }
        }
        const float dry = Parameter(0);
        const float wet[3] = {Parameter(1), Parameter(2), Parameter(3)};
        const float delay = Parameter(4) * 0.001f * rate;
        const float depth = Parameter(6) * delay;
        const float step = 2.0f * kEffectPi * Parameter(5) / rate;
        const float feedback = Parameter(7);
        for (unsigned int f = 0; f < frames; ++f)
        {
            float taps[3];
            for (int t = 0; t < 3; ++t)
                taps[t] = std::max(1.0f, delay + depth * std::sin(m_Phase + t * 2.0f * kEffectPi / 3.0f));
            for (int c = 0; c < channels; ++c)
            {
                float& x = buffer[f * channels + c];
                float sum = 0.0f, mixed = 0.0f;
                for (int t = 0; t < 3; ++t)
                {
                    const float tap = Read(c, channels, taps[t]);
                    sum += tap;
                    mixed += wet[t] * tap;
                }
                m_Line[m_Position * channels + c] = x + feedback * sum / 3.0f;
                x = dry * x + mixed;
            }
            m_Position = m_Position + 1 == m_Length ? 0 : m_Position + 1;
            m_Phase += step;
            if (m_Phase > 2.0f * kEffectPi)
                m_Phase -= 2.0f * kEffectPi;
        }
    }

private:
    // The line `delay` frames back (fractional, linear), channel `c`.
    float Read(int c, int channels, float delay) const
    {
        const float back = std::min(delay, static_cast<float>(m_Length - 2));
        const size_t whole = static_cast<size_t>(back);
        const float frac = back - whole;
        const size_t a = (m_Position + m_Length - whole) % m_Length;
        const size_t b = (a + m_Length - 1) % m_Length;
        return m_Line[a * channels + c] * (1.0f - frac) + m_Line[b * channels + c] * frac;
    }

    static const Range kRanges[8];
    std::vector<float> m_Line;
    size_t m_Length = 0;
    size_t m_Position = 0;
    float m_Phase = 0.0f;
};
const KitEffect::Range Chorus::kRanges[8] = {{0.0f, 1.0f, 0.5f}, {0.0f, 1.0f, 0.5f},  {0.0f, 1.0f, 0.5f},  {0.0f, 1.0f, 0.5f},
                                             {0.1f, 100.0f, 40.0f}, {0.0f, 20.0f, 0.8f}, {0.0f, 1.0f, 0.03f}, {0.0f, 1.0f, 0.0f}};

// A Freeverb-style reverb steered by the I3DL2 fields: a pre-delay line
// carries the early reflection tap (ReflectionsDelay) and the late feed
// (ReflectionsDelay + ReverbDelay); the late part is four damped combs whose
// feedback gives DecayTime at low frequencies and DecayTime x DecayHFRatio
// above HFReference, then two allpasses whose gain follows Diffusion.
// Density scales the comb lengths. Room and RoomHF shape what enters.
class SfxReverb : public KitEffect
{
public:
    SfxReverb() : KitEffect(kRanges, 14) {}
    const char* Name() const override { return "SFX Reverb"; }

    void Process(float* buffer, unsigned int frames, int channels, int rate) override
    {
        if (Changed(channels, rate))
            Prepare(channels, rate);
        for (unsigned int f = 0; f < frames; ++f)
        {
            for (int c = 0; c < channels; ++c)
            {
                float& x = buffer[f * channels + c];
                Lane& lane = m_Lanes[c];
                lane.pre[m_PrePosition] = x;
                const float early = lane.pre[(m_PrePosition + m_PreLength - m_ReflectionsTap) % m_PreLength];
                float late = lane.pre[(m_PrePosition + m_PreLength - m_LateTap) % m_PreLength];
                // RoomHF: the part above HFReference is scaled by its gain.
                lane.inputLow += m_InputLowCoef * (late - lane.inputLow);
                late = lane.inputLow + m_RoomHFGain * (late - lane.inputLow);
                float sum = 0.0f;
                for (int k = 0; k < kCombs; ++k)
                {
                    Comb& comb = lane.combs[k];
                    const float out = comb.line[comb.position];
                    comb.low += m_DampCoef[k] * (out - comb.low);
                    comb.line[comb.position] = late + m_CombLowGain[k] * comb.low + m_CombHighGain[k] * (out - comb.low);
                    comb.position = comb.position + 1 == comb.line.size() ? 0 : comb.position + 1;
                    sum += out;
                }
                float y = sum * 0.25f;
                for (int k = 0; k < kAllpasses; ++k)
                {
                    Allpass& ap = lane.allpasses[k];
                    const float held = ap.line[ap.position];
                    const float v = y + m_Diffusion * held;
                    ap.line[ap.position] = v;
                    y = held - m_Diffusion * v;
                    ap.position = ap.position + 1 == ap.line.size() ? 0 : ap.position + 1;
                }
                x = m_DryGain * x + m_ReflectionsGain * early + m_LateGain * y;
            }
            m_PrePosition = m_PrePosition + 1 == m_PreLength ? 0 : m_PrePosition + 1;
        }
    }

private:
    static const int kCombs = 4;
    static const int kAllpasses = 2;
    struct Comb
    {
        std::vector<float> line;
        size_t position = 0;
        float low = 0.0f;
    };
    struct Allpass
    {
        std::vector<float> line;
        size_t position = 0;
    };
    struct Lane
    {
        std::vector<float> pre;
        float inputLow = 0.0f;
        Comb combs[kCombs];
        Allpass allpasses[kAllpasses];
    };

    // Coefficients from the parameters; lines are remade only when the
    // block shape changes, so a parameter change does not cut the tail.
    void Prepare(int channels, int rate)
    {
        const bool reshape = channels != m_Channels || rate != m_Rate;
        m_Channels = channels;
        m_Rate = rate;
        const float density = 0.5f + 0.5f * Parameter(FMOD_DSP_SFXREVERB_DENSITY) / 100.0f;
        // Freeverb's comb and allpass lengths at 44.1 kHz, spread per channel.
        static const int kCombFrames[kCombs] = {1116, 1188, 1277, 1356};
        static const int kAllpassFrames[kAllpasses] = {556, 441};
        if (reshape)
        {
            m_PreLength = static_cast<size_t>(0.4 * rate) + 1;
            m_Lanes.assign(static_cast<size_t>(channels), Lane());
            for (int c = 0; c < channels; ++c)
            {
                Lane& lane = m_Lanes[c];
                lane.pre.assign(m_PreLength, 0.0f);
                for (int k = 0; k < kCombs; ++k)
                    lane.combs[k].line.assign(static_cast<size_t>((kCombFrames[k] + 23 * c) * rate / 44100.0) + 1, 0.0f);
                for (int k = 0; k < kAllpasses; ++k)
                    lane.allpasses[k].line.assign(static_cast<size_t>((kAllpassFrames[k] + 23 * c) * rate / 44100.0) + 1, 0.0f);
            }
            m_PrePosition = 0;
        }
        const float decay = Parameter(FMOD_DSP_SFXREVERB_DECAYTIME);
        const float decayHF = decay * Parameter(FMOD_DSP_SFXREVERB_DECAYHFRATIO);
        const float hfReference = std::min(Parameter(FMOD_DSP_SFXREVERB_HFREFERENCE), 0.45f * rate);
        const float hfCoef = 1.0f - std::exp(-2.0f * kEffectPi * hfReference / rate);
        for (int k = 0; k < kCombs; ++k)
        {
            const float seconds = static_cast<float>(m_Lanes.empty() ? kCombFrames[k] : m_Lanes[0].combs[k].line.size()) / rate;
            // -60 dB after the decay time: g = 10^(-3 t / T).
            m_CombLowGain[k] = std::pow(10.0f, -3.0f * seconds / decay);
            m_CombHighGain[k] = std::pow(10.0f, -3.0f * seconds / decayHF);
            m_DampCoef[k] = hfCoef;
        }
        m_InputLowCoef = hfCoef;
        m_RoomHFGain = GainOfMillibel(Parameter(FMOD_DSP_SFXREVERB_ROOMHF));
        m_Diffusion = 0.7f * Parameter(FMOD_DSP_SFXREVERB_DIFFUSION) / 100.0f;
        const float room = GainOfMillibel(Parameter(FMOD_DSP_SFXREVERB_ROOM));
        m_DryGain = GainOfMillibel(Parameter(FMOD_DSP_SFXREVERB_DRYLEVEL));
        m_ReflectionsGain = room * GainOfMillibel(Parameter(FMOD_DSP_SFXREVERB_REFLECTIONSLEVEL));
        // The comb bank's own gain grows with its feedback; scale it back so
        // ReverbLevel 0 mB is about unit energy.
        m_LateGain = room * GainOfMillibel(Parameter(FMOD_DSP_SFXREVERB_REVERBLEVEL)) * 0.3f * density;
        const float reflections = Parameter(FMOD_DSP_SFXREVERB_REFLECTIONSDELAY);
        const float late = reflections + Parameter(FMOD_DSP_SFXREVERB_REVERBDELAY);
        m_ReflectionsTap = std::min(m_PreLength - 1, static_cast<size_t>(reflections * rate));
        m_LateTap = std::min(m_PreLength - 1, static_cast<size_t>(late * rate));
    }

    static const Range kRanges[14];
    int m_Channels = 0;
    int m_Rate = 0;
    std::vector<Lane> m_Lanes;
    size_t m_PreLength = 1;
    size_t m_PrePosition = 0;
    size_t m_ReflectionsTap = 0;
    size_t m_LateTap = 0;
    float m_CombLowGain[kCombs] = {};
    float m_CombHighGain[kCombs] = {};
    float m_DampCoef[kCombs] = {};
    float m_InputLowCoef = 1.0f;
    float m_RoomHFGain = 1.0f;
    float m_Diffusion = 0.0f;
    float m_DryGain = 1.0f;
    float m_ReflectionsGain = 0.0f;
    float m_LateGain = 0.0f;
};
const KitEffect::Range SfxReverb::kRanges[14] = {
    {-10000.0f, 0.0f, 0.0f},     {-10000.0f, 0.0f, -10000.0f}, {-10000.0f, 0.0f, 0.0f},    {0.1f, 20.0f, 1.0f},
    {0.1f, 2.0f, 0.5f},          {-10000.0f, 1000.0f, -10000.0f}, {0.0f, 0.3f, 0.02f},     {-10000.0f, 2000.0f, 0.0f},
    {0.0f, 0.1f, 0.04f},         {0.0f, 100.0f, 100.0f},       {0.0f, 100.0f, 100.0f},     {20.0f, 20000.0f, 5000.0f},
    {-10000.0f, 0.0f, 0.0f},     {20.0f, 1000.0f, 250.0f}};
}

KitEffect* KitEffect::Create(FMOD_DSP_TYPE type)
{
    switch (type)
    {
    case FMOD_DSP_TYPE_LOWPASS: return new Biquad(false);
    case FMOD_DSP_TYPE_HIGHPASS: return new Biquad(true);
    case FMOD_DSP_TYPE_ECHO: return new Echo();
    case FMOD_DSP_TYPE_DISTORTION: return new Distortion();
    case FMOD_DSP_TYPE_CHORUS: return new Chorus();
    case FMOD_DSP_TYPE_SFXREVERB: return new SfxReverb();
    default: return nullptr;
    }
}
}

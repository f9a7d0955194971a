/*
 * Turns parameter names into 32-bit ids and reads or writes a controller's live parameter values
 * by those ids. The typed getters and setters go through one read or one write template, each
 * resting on a slot finder that looks the id up in the constant table, checks the type and yields
 * the address of the live value. Reading and writing have separate finders because a write can
 * also be refused by the recorder state or by a curve that drives the parameter. The code keeps no
 * state of its own: it works on what the caller's view points to, and refusals come back as result
 * codes that can be turned into text.
 */
#include "Runtime/Animation/Animator/AnimatorParameters.h"

#include <cmath>
#include <cstring>

#include "Runtime/Animation/Kernel/Clips/ValueArray.h"
#include "Runtime/Core/Utilities/Hashing/CRC32.h"

using namespace trovel;

int32_t StringToHash(const char* utf8, size_t length)
{
    if (utf8 == nullptr || length == 0)
        return 0;
    // The cast keeps all 32 bits, so a CRC with the top bit set becomes a negative id; the slot
    // finders cast it back to unsigned before the lookup.
    return int32_t(ComputeCRC32(utf8, length));
}

int32_t StringToHash(const std::string& name) { return StringToHash(name.data(), name.size()); }

// Gives the same id as the UTF-8 overload for the same text, by encoding to UTF-8 first. Pure
// ASCII needs no encoding, as each unit is already its one byte.
int32_t StringToHashUTF16(const uint16_t* units, size_t count)
{
    if (units == nullptr || count == 0)
        return 0;
    std::string bytes;
    bytes.reserve(count);
    bool ascii = true;
    for (size_t i = 0; i < count && ascii; ++i)
        ascii = units[i] < 128;
    if (ascii)
    {
        for (size_t i = 0; i < count; ++i)
            bytes.push_back(char(units[i]));
        return StringToHash(bytes);
    }
    for (size_t i = 0; i < count; ++i)
    {
        uint32_t c = units[i];
        // A surrogate pair makes one code point, and ++i consumes its second unit: 0xD83D 0xDE00
        // gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < count && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
        else if (c >= 0xD800 && c < 0xE000)
            c = 0xFFFD; // a lone surrogate has no UTF-8 form
        if (c == 0)
            break;
        if (c < 0x80)
            bytes.push_back(char(c));
        else if (c < 0x800)
        {
            bytes.push_back(char(0xC0 | (c >> 6)));
            bytes.push_back(char(0x80 | (c & 0x3F)));
        }
        else if (c < 0x10000)
        {
            // Three bytes carry 4, 6 and 6 bits: 0x20AC becomes E2 82 AC.
            bytes.push_back(char(0xE0 | (c >> 12)));
            bytes.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            bytes.push_back(char(0x80 | (c & 0x3F)));
        }
        else
        {
            bytes.push_back(char(0xF0 | (c >> 18)));
            bytes.push_back(char(0x80 | ((c >> 12) & 0x3F)));
            bytes.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            bytes.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    return StringToHash(bytes);
}

namespace
{
enum AccessKind { kFloatAccess, kIntAccess, kBoolAccess };

// Triggers share the bool accessors, so a bool read or write accepts both types.
bool TypeFits(uint32_t type, AccessKind kind)
{
    switch (kind)
    {
    case kFloatAccess: return type == kFloatType;
    case kIntAccess: return type == kIntType;
    case kBoolAccess: return type == kBoolType || type == kTriggerType;
    }
    return false;
}

// The live slot of a parameter, or null when its index lies outside the
// array of its kind (a loader refuses such controllers; never read past it).
void* LiveSlot(const ValueArray* live, const ValueConstant& entry, AccessKind kind)
{
    switch (kind)
    {
    case kFloatAccess:
        return entry.m_Index < live->m_FloatCount ? &live->m_FloatValues[entry.m_Index] : nullptr;
    case kIntAccess:
        return entry.m_Index < live->m_IntCount ? static_cast<void*>(&live->m_IntValues[entry.m_Index]) : nullptr;
    case kBoolAccess:
        return entry.m_Index < live->m_BoolCount ? &live->m_BoolValues[entry.m_Index] : nullptr;
    }
    return nullptr;
}

ParameterAccessResult FindReadSlot(const AnimatorParameterView& view, int32_t id, AccessKind kind, void*& slot)
{
    // Cleared before any early return, since the typed templates test the slot rather than the
    // result code.
    slot = nullptr;
    if (view.curveControl == nullptr || view.values == nullptr || view.live == nullptr)
        return kParameterNotBound;
    const int32_t index = FindValueIndex(view.values, uint32_t(id));
    if (index < 0)
        return kParameterNotFound;
    // Two indices are in play: the one found here picks the parameter's constant, while its
    // m_Index picks the place in the live array of its type.
    const ValueConstant& entry = view.values->m_ValueArray[index];
    if (!TypeFits(entry.m_Type, kind))
        return kParameterTypeMismatch;
    slot = LiveSlot(view.live, entry, kind);
    return slot != nullptr ? kParameterSuccess : kParameterNotFound;
}

// The order of the checks decides which refusal is reported: a playback lock comes before a
// missing binding, and curve control before a type mismatch.
ParameterAccessResult FindWriteSlot(const AnimatorParameterView& view, int32_t id, AccessKind kind, void*& slot)
{
    slot = nullptr;
    // Recording blocks writes only while the speed is negative; playback blocks them at any speed.
    if (view.recorderMode == kRecorderPlayback || (view.recorderMode == kRecorderRecord && view.speed < 0.0f))
        return kParameterPlaybackLocked;
    if (view.values == nullptr || view.live == nullptr)
        return kParameterNotBound;
    const int32_t index = FindValueIndex(view.values, uint32_t(id));
    if (index < 0)
        return kParameterNotFound;
    // curveControl runs parallel to the constant table, so it takes the parameter's index, not
    // m_Index; -1 means no curve drives it, and a null array means none are driven.
    if (view.curveControl != nullptr && view.curveControl[index] != -1)
        return kParameterControlledByCurve;
    const ValueConstant& entry = view.values->m_ValueArray[index];
    if (!TypeFits(entry.m_Type, kind))
        return kParameterTypeMismatch;
    slot = LiveSlot(view.live, entry, kind);
    return slot != nullptr ? kParameterSuccess : kParameterNotFound;
}
}

namespace
{
// Typed access over the two slot finders; T is the stored type of the kind.
template<class T>
ParameterAccessResult ReadAs(const AnimatorParameterView& view, int32_t id, AccessKind kind, T& value)
{
    void* slot;
    const ParameterAccessResult result = FindReadSlot(view, id, kind, slot);
    // A refused read still sets the output, to zero.
    value = slot != nullptr ? *static_cast<T*>(slot) : T(0);
    return result;
}

template<class T>
ParameterAccessResult WriteAs(const AnimatorParameterView& view, int32_t id, AccessKind kind, T value)
{
    void* slot;
    const ParameterAccessResult result = FindWriteSlot(view, id, kind, slot);
    if (slot != nullptr)
        *static_cast<T*>(slot) = value;
    return result;
}
}

ParameterAccessResult GetParameterFloat(const AnimatorParameterView& view, int32_t id, float& value)
{
    return ReadAs(view, id, kFloatAccess, value);
}

ParameterAccessResult GetParameterInt(const AnimatorParameterView& view, int32_t id, int32_t& value)
{
    return ReadAs(view, id, kIntAccess, value);
}

ParameterAccessResult GetParameterBool(const AnimatorParameterView& view, int32_t id, bool& value)
{
    // Bools are stored as bytes, so the read goes through a uint8_t and any nonzero byte counts as
    // true.
    uint8_t stored = 0;
    const ParameterAccessResult result = ReadAs(view, id, kBoolAccess, stored);
    value = stored != 0;
    return result;
}

ParameterAccessResult SetParameterFloat(const AnimatorParameterView& view, int32_t id, float value)
{
    return WriteAs(view, id, kFloatAccess, value);
}

ParameterAccessResult SetParameterInt(const AnimatorParameterView& view, int32_t id, int32_t value)
{
    return WriteAs(view, id, kIntAccess, value);
}

ParameterAccessResult SetParameterBool(const AnimatorParameterView& view, int32_t id, bool value)
{
    return WriteAs(view, id, kBoolAccess, uint8_t(value ? 1 : 0));
}

// Moves current towards target by the fraction dt / (dampTime + dt), which stays below 1 for a
// positive dampTime, so it never overshoots. From 2 to 10 with dampTime 0.3 and dt 0.1 the step is
// 8 * 0.1 / 0.4 = 2, giving 4. The divisor must not be zero.
float FloatDamp(float current, float target, float dampTime, float deltaTime)
{
    const float dt = std::fabs(deltaTime);
    return current + (target - current) * dt / (dampTime + dt);
}

ParameterAccessResult SetParameterFloatDamp(const AnimatorParameterView& view, int32_t id, float target,
                                            float dampTime, float deltaTime)
{
    // Without a positive damp time the target is written as it is, which also keeps FloatDamp's
    // divisor above zero.
    if (dampTime > 0.0f)
    {
        float current = 0.0f;
        GetParameterFloat(view, id, current);
        target = FloatDamp(current, target, dampTime, deltaTime);
    }
    return SetParameterFloat(view, id, target);
}

// Success here means that the parameter exists and no curve drives it; the recorder state plays no
// part.
ParameterAccessResult IsParameterControlledByCurve(const AnimatorParameterView& view, int32_t id)
{
    if (view.values == nullptr || view.live == nullptr)
        return kParameterNotBound;
    const int32_t index = FindValueIndex(view.values, uint32_t(id));
    if (index < 0)
        return kParameterNotFound;
    return view.curveControl != nullptr && view.curveControl[index] != -1 ? kParameterControlledByCurve
                                                                           : kParameterSuccess;
}

std::string ParameterAccessMessage(ParameterAccessResult result, const std::string& name)
{
    switch (result)
    {
    case kParameterTypeMismatch: return "Parameter type '" + name + "' does not match.";
    case kParameterNotFound: return "Parameter '" + name + "' does not exist.";
    case kParameterControlledByCurve: return "Parameter '" + name + "' is controlled by a curve.";
    // Success, an unbound view and a playback lock give an empty string.
    default: return std::string();
    }
}

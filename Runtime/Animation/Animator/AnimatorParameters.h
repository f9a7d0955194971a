#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Named parameters of an Animator's controller: the name hash, typed reads
// and writes on the live value array, damped float writes and curve control.
namespace trovel
{
struct ValueArrayConstant;
struct ValueArray;
}

// The hash that names parameters, states, layers and paths: zlib's CRC-32 of
// the name's bytes as a signed int; 0 for an empty name.
int32_t StringToHash(const char* utf8, size_t length);
int32_t StringToHash(const std::string& name);
// The same for a managed name: UTF-16 units below 128 are hashed as bytes;
// anything else is hashed as UTF-8 up to its first zero byte.
int32_t StringToHashUTF16(const uint16_t* units, size_t count);

enum ParameterAccessResult
{
    kParameterSuccess = 0,
    kParameterTypeMismatch = 1,
    kParameterNotFound = 2,
    kParameterNotBound = 3,
    kParameterControlledByCurve = 4,
    kParameterPlaybackLocked = 5
};

enum RecorderMode
{
    kRecorderIdle = 0,
    kRecorderPlayback = 1,
    kRecorderRecord = 2
};

// What the accessors see of an Animator. `values` and `live` are null while
// the Animator is not bound; `curveControl` (one entry per declared value,
// -1 when no curve drives it) is null while it has no animation-set bindings.
struct AnimatorParameterView
{
    const trovel::ValueArrayConstant* values;
    trovel::ValueArray* live;
    const int32_t* curveControl;
    RecorderMode recorderMode;
    float speed;

    AnimatorParameterView() : values(nullptr), live(nullptr), curveControl(nullptr), recorderMode(kRecorderIdle), speed(1.0f) {}
};

// Readers give 0 (false) whenever the result is not kParameterSuccess.
ParameterAccessResult GetParameterFloat(const AnimatorParameterView& view, int32_t id, float& value);
ParameterAccessResult GetParameterInt(const AnimatorParameterView& view, int32_t id, int32_t& value);
ParameterAccessResult GetParameterBool(const AnimatorParameterView& view, int32_t id, bool& value);
ParameterAccessResult SetParameterFloat(const AnimatorParameterView& view, int32_t id, float value);
ParameterAccessResult SetParameterInt(const AnimatorParameterView& view, int32_t id, int32_t value);
// Bool and Trigger parameters both take it: SetTrigger writes true, ResetTrigger false.
ParameterAccessResult SetParameterBool(const AnimatorParameterView& view, int32_t id, bool value);
// Moves the value toward `target` by FloatDamp when dampTime > 0, else writes it.
ParameterAccessResult SetParameterFloatDamp(const AnimatorParameterView& view, int32_t id, float target,
                                            float dampTime, float deltaTime);
ParameterAccessResult IsParameterControlledByCurve(const AnimatorParameterView& view, int32_t id);

// One damping step: current + (target - current) * |dt| / (dampTime + |dt|).
float FloatDamp(float current, float target, float dampTime, float deltaTime);

// The diagnostic for a failed access, or empty for results that have none.
// `name` is the parameter's name, or "Hash <id>" for by-ID calls.
std::string ParameterAccessMessage(ParameterAccessResult result, const std::string& name);

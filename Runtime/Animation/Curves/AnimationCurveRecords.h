#pragma once
#include <cstdint>
#include <vector>
#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/Core/Utilities/Strings/EngineString.h"
#include "Runtime/Serialization/Transfer/PackedBitVector.h"
#include "Runtime/Serialization/Transfer/PPtr.h"

// The curve records of an animation clip: rotation, position and scale
// curves by transform path, float curves and object-reference curves by
// path, attribute and class, and the compressed form of rotation curves.
// Each has a transfer for every transfer class (AnimationCurveRecords.cpp).
// The cached curve-ID hash of the keyed records is filled by the legacy
// curve binder on first use; it is never stored.

class MonoScript;

struct QuaternionCurve
{
    AnimationCurveQuat curve;
    EngineString path;
    int32_t hash = 0; // cached curve ID, 0 until computed

    static const char* GetTypeString() { return "QuaternionCurve"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// Position and scale curves.
struct Vector3Curve
{
    AnimationCurveVec3 curve;
    EngineString path;
    int32_t hash = 0;

    static const char* GetTypeString() { return "Vector3Curve"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct FloatCurve
{
    AnimationCurve curve;
    EngineString attribute; // property name
    EngineString path;
    int32_t classID = 0;       // class of the animated component
    PPtr<MonoScript> script;  // the script of a script component, null otherwise
    int32_t hash = 0;

    static const char* GetTypeString() { return "FloatCurve"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct PPtrKeyframe
{
    float time = 0.0f;
    PPtr<Object> value; // the object the property takes from this time on

    static const char* GetTypeString() { return "PPtrKeyframe"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct PPtrCurve
{
    std::vector<PPtrKeyframe> curve;
    EngineString attribute;
    EngineString path;
    int32_t classID = 0;
    PPtr<MonoScript> script;

    static const char* GetTypeString() { return "PPtrCurve"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// A rotation curve in packed form: key times in hundredths of a second as
// differences, one 32-bit quaternion per key, and 6-bit slopes (four floats per
// key when every in-slope equals its out-slope, else eight).
struct CompressedAnimationCurve
{
    EngineString m_Path;
    PackedIntVector m_Times;
    PackedQuatVector m_Values;
    PackedFloatVector m_Slopes;
    int32_t m_PreInfinity = 0;
    int32_t m_PostInfinity = 0;

    static const char* GetTypeString() { return "CompressedAnimationCurve"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void CompressQuaternionCurve(const QuaternionCurve& source);
    // False, with an error reported and `destination` untouched, when the
    // stored vectors do not hold a whole curve (key counts that disagree,
    // data shorter than its items, a slope count other than 4 or 8 per key).
    [[nodiscard]] bool DecompressQuaternionCurve(QuaternionCurve& destination) const;
};

/*
 * Turns option texts into engine settings, parsing and range-checking each one in full before it
 * is passed on.
 */
#include "Runtime/Scene/Player/RepeatableRun.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/RandomState.h"
#include "Runtime/Scene/TimeManager.h"

bool ApplyFixedStepOption(const char* text)
{
    if (text == nullptr || *text == 0)
        return true;
    char* end = nullptr;
    errno = 0;
    const double seconds = strtod(text, &end);
    // Rejects text without a number, trailing characters as in "0.02s", and range errors. The
    // negated comparison also catches NaN, which a test for seconds <= 0.0 would let through.
    if (end == text || *end != 0 || errno != 0 || !(seconds > 0.0))
    {
        ErrorString("-fixedstep needs a number of seconds above 0, such as 0.0333.");
        return false;
    }
    return SetFixedFrameStep(static_cast<float>(seconds));
}

bool ApplySeedOption(const char* text)
{
    if (text == nullptr || *text == 0)
        return true;
    char* end = nullptr;
    errno = 0;
    const long long seed = strtoll(text, &end, 10);
    // Scripts see the seed as a signed 32-bit value; either reading of the bits is accepted.
    if (end == text || *end != 0 || errno != 0 || seed < INT32_MIN || seed > static_cast<long long>(UINT32_MAX))
    {
        ErrorString("-seed needs a whole number that fits in 32 bits.");
        return false;
    }
    // The cast keeps the low 32 bits, so -1 and 4294967295 start the same sequence.
    InitializeRandomState(*GetGlobalRandomState(), static_cast<uint32_t>(seed));
    return true;
}

// Internal calls of OrvixEngine.Random: every draw from the process's one generator.

#include "Runtime/Core/Managers/RandomState.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"

// Gives scripts numbers, vectors and rotations drawn from the one state behind
// GetGlobalRandomState. All draws share a single sequence, so a repeatable result needs the seed
// set first and then the same calls in the same order. The seed getter reads the state's x as it
// stands at that moment and draws nothing.
int Random_Get_Custom_PropSeed()
{
    return static_cast<int>(GetGlobalRandomState()->x);
}

void Random_Set_Custom_PropSeed(int seed)
{
    // Restarts the shared state in place, for its other users too. The cast keeps the bits of a
    // negative seed: -1 becomes 4294967295.
    InitializeRandomState(*GetGlobalRandomState(), static_cast<uint32_t>(seed));
}

float Random_CUSTOM_Range(float min, float max)
{
    return RandomRangeFloat(*GetGlobalRandomState(), min, max);
}

int Random_CUSTOM_RandomRangeInt(int min, int max)
{
    // The bounds go on unchanged and in this order; the integer range has its own helper and its
    // own managed name, apart from the float Range.
    return RandomRangeInt(*GetGlobalRandomState(), min, max);
}

float Random_Get_Custom_PropValue()
{
    return RandomUnitFloat(*GetGlobalRandomState());
}

Vector3f Random_Get_Custom_PropInsideUnitSphere()
{
    return RandomInsideUnitSphere(*GetGlobalRandomState());
}

// The result goes out through the pointer, which must not be null.
void Random_CUSTOM_GetRandomUnitCircle(Vector2f* output)
{
    *output = RandomInsideUnitCircle(*GetGlobalRandomState());
}

Vector3f Random_Get_Custom_PropOnUnitSphere()
{
    return RandomOnUnitSphere(*GetGlobalRandomState());
}

Quaternionf Random_Get_Custom_PropRotation()
{
    return RandomRotation(*GetGlobalRandomState());
}

Quaternionf Random_Get_Custom_PropRotationUniform()
{
    // Uses a different helper from get_rotation, so the two are not interchangeable after the same
    // seed.
    return RandomRotationUniform(*GetGlobalRandomState());
}

void RegisterInternalCalls_OrvixEngineRandom()
{
    static const InternalCallEntry kEntries[] = {
        BindInternalCall("OrvixEngine.Random::get_seed", &Random_Get_Custom_PropSeed),
        BindInternalCall("OrvixEngine.Random::set_seed", &Random_Set_Custom_PropSeed),
        BindInternalCall("OrvixEngine.Random::Range", &Random_CUSTOM_Range),
        BindInternalCall("OrvixEngine.Random::RandomRangeInt", &Random_CUSTOM_RandomRangeInt),
        BindInternalCall("OrvixEngine.Random::get_value", &Random_Get_Custom_PropValue),
        BindInternalCall("OrvixEngine.Random::get_insideUnitSphere", &Random_Get_Custom_PropInsideUnitSphere),
        BindInternalCall("OrvixEngine.Random::GetRandomUnitCircle", &Random_CUSTOM_GetRandomUnitCircle),
        BindInternalCall("OrvixEngine.Random::get_onUnitSphere", &Random_Get_Custom_PropOnUnitSphere),
        BindInternalCall("OrvixEngine.Random::get_rotation", &Random_Get_Custom_PropRotation),
        BindInternalCall("OrvixEngine.Random::get_rotationUniform", &Random_Get_Custom_PropRotationUniform),
    };
    // The entry count follows from the table's size.
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}

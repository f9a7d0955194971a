/*
 * Fits values to what a procedural input accepts and stores them, telling the caller whether
 * anything changed. A value is meant to be normalised against the input's type, range and
 * enumeration items first and stored second, because the store does no checking of its own.
 * Lookups by name or by enumeration item are linear scans that stop at the first match. No
 * function here takes a lock, so inputs shared between threads need one held by the caller.
 */
#include "Runtime/ProceduralMaterials/SubstanceInput.h"

#include <algorithm>
#include <cstring>

int SubstanceComponentCount(int internalType)
{
    if (internalType >= 0 && internalType <= 3)
        return internalType + 1;
    if (internalType == 4)
        return 1;
    if (internalType >= 8 && internalType <= 10)
        return internalType - 6;
    return 0;
}

bool IsSubstanceIntegerType(int internalType)
{
    return internalType == 4 || (internalType >= 8 && internalType <= 10);
}

namespace
{
float RoundHalfUp(float v)
{
    // plus one half, truncated toward zero: 2.5 gives 3, -2.5 gives -2
    return static_cast<float>(static_cast<int>(v + 0.5f));
}
}

void NormalizeSubstanceValue(const SubstanceInput& input, SubstanceValue& value)
{
    // An enumeration without items falls through and is handled by its internal type like any
    // other input.
    if (input.type == kSubstanceTypeEnum && !input.enumValues.empty())
    {
        int v = static_cast<int>(value.scalar[0]);
        bool known = std::any_of(input.enumValues.begin(), input.enumValues.end(),
                                 [v](const SubstanceEnumItem& item) { return item.value == v; });
        if (!known)
            value.scalar[0] = static_cast<float>(input.enumValues.front().value);
        return;
    }
    int n = SubstanceComponentCount(input.internalType);
    bool ranged = (input.flags & kSubstanceInputHasRange) != 0;
    bool integer = IsSubstanceIntegerType(input.internalType);
    for (int c = 0; c < n; ++c)
    {
        float& s = value.scalar[c];
        if (integer)
        {
            s = RoundHalfUp(s);
            if (ranged)
            {
                // The bounds are truncated to whole numbers too, so the result stays an integer:
                // with a maximum of 4.7, a value of 4.6 rounds to 5 and is then clamped to 4.
                float lo = static_cast<float>(static_cast<int>(input.minimum));
                float hi = static_cast<float>(static_cast<int>(input.maximum));
                s = s < lo ? lo : std::min(s, hi);
            }
        }
        else if (ranged)
            s = s < input.minimum ? input.minimum : (s > input.maximum ? input.maximum : s);
    }
}

bool StoreSubstanceValue(SubstanceInput& input, const SubstanceValue& value)
{
    if (input.type == kSubstanceTypeTexture)
    {
        input.value.texture = value.texture;
        return true;
    }
    // Only the components in use count: internal type 1 compares and copies 8 bytes, so
    // differences in the last two floats go unnoticed.
    size_t bytes = sizeof(float) * SubstanceComponentCount(input.internalType);
    // The comparison is of bits, not numbers: 0.0 and -0.0 count as a change.
    if (bytes == 0 || std::memcmp(input.value.scalar, value.scalar, bytes) == 0)
        return false;
    std::memcpy(input.value.scalar, value.scalar, bytes);
    return true;
}

SubstanceInput* FindSubstanceInput(std::vector<SubstanceInput>& inputs, const std::string& name)
{
    for (SubstanceInput& input : inputs)
        if (input.name == name)
            return &input;
    return nullptr;
}

const SubstanceInput* FindSubstanceInput(const std::vector<SubstanceInput>& inputs, const std::string& name)
{
    // The cast selects the other overload, which only reads the list; the result becomes const
    // again on return.
    return FindSubstanceInput(const_cast<std::vector<SubstanceInput>&>(inputs), name);
}

int SubstanceEnumIndex(const SubstanceInput& input)
{
    int v = static_cast<int>(input.value.scalar[0]);
    for (size_t i = 0; i < input.enumValues.size(); ++i)
        if (input.enumValues[i].value == v)
            return static_cast<int>(i);
    return -1;
}

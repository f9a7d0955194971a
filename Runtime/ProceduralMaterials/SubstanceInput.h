#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "Runtime/Serialization/Transfer/PPtr.h"

class Texture2D;

// One value of a procedural input: four floats, or a texture for image inputs.
struct SubstanceValue
{
    float scalar[4] = {0, 0, 0, 0};
    PPtr<Texture2D> texture;

    static const char* GetTypeString() { return "SubstanceValue"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct SubstanceEnumItem
{
    int value = 0;
    std::string text;

    static const char* GetTypeString() { return "SubstanceEnumItem"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

enum SubstanceInputFlags : unsigned
{
    kSubstanceInputNoHint = 0x1,
    kSubstanceInputChanged = 0x2,
    kSubstanceInputCached = 0x4,
    kSubstanceInputPushAgain = 0x8,
    kSubstanceInputHasRange = 0x10,
};

// The script-facing types with a meaning of their own.
enum
{
    kSubstanceTypeEnum = 7,
    kSubstanceTypeTexture = 8,
};

// One input of a procedural package, in package order.
struct SubstanceInput
{
    std::string name;
    std::string label;
    std::string group;
    int type = 1;
    SubstanceValue value;
    int internalType = 0; // 0-3 one to four floats; 4 an integer; 5 an image; 8-10 two to four integers
    unsigned internalIndex = 0;
    unsigned internalIdentifier = 0;
    unsigned linkedIdentifier = 0;
    std::vector<std::string> componentLabels;
    float minimum = -3.4028235e38f;
    float maximum = 3.4028235e38f;
    float step = 0;
    std::vector<SubstanceEnumItem> enumValues;
    unsigned flags = kSubstanceInputPushAgain;
    std::set<unsigned> alteredTexturesUID;

    static const char* GetTypeString() { return "SubstanceInput"; }
    // Reading clears the cached flag and sets push-again.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// Components of an engine input type: 1-4 for 0-3, 1 for 4, 2-4 for 8-10;
// 0 for images (5), 6, 7 and every type above 10.
int SubstanceComponentCount(int internalType);
bool IsSubstanceIntegerType(int internalType);

// Rounds, clamps or snaps `value` the way `input` takes it: an enumeration
// keeps a value among its items (else its first item's), integer types round
// half up, ranged types clamp. Types without components are left alone.
void NormalizeSubstanceValue(const SubstanceInput& input, SubstanceValue& value);

// Stores an already normalised value. Returns true when the input changed:
// texture inputs always, others when their first 4n bytes differ (never for
// types without components).
bool StoreSubstanceValue(SubstanceInput& input, const SubstanceValue& value);

// The first input of that name, or null.
SubstanceInput* FindSubstanceInput(std::vector<SubstanceInput>& inputs, const std::string& name);
const SubstanceInput* FindSubstanceInput(const std::vector<SubstanceInput>& inputs, const std::string& name);

// Index of the first item whose value equals scalar[0] truncated, else -1.
int SubstanceEnumIndex(const SubstanceInput& input);

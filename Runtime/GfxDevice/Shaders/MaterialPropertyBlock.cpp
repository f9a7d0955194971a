/*
 * Keeps a small set of material properties as descriptors plus one flat array of 32-bit words,
 * where each descriptor's offset counts words. The Add methods append without looking for the
 * name, while the Set methods overwrite an entry of the same shape or append a new one. Colours
 * are converted on the way in and back in GetColor when the active colour space is linear. The
 * stored hash does not follow edits: ComputeHash has to be called after them.
 */
#include "Runtime/GfxDevice/Shaders/MaterialPropertyBlock.h"

#include <cstring>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/ColorSpace.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Utilities/Hashing/MurmurHash.h"

namespace
{
const uint32_t kBlockHashSeed = 0x9747b28cu;
const char* const kShapeConflictMessage = "The material property is different from already stored property.";

bool ColorsAreLinear()
{
    return GetActiveColorSpace() == kLinearColorSpace;
}

void ColorToBlockSpace(const float in[4], float out[4])
{
    const bool linear = ColorsAreLinear();
    for (int i = 0; i < 3; ++i)
        out[i] = linear ? GammaToLinearSpace(in[i]) : in[i];
    // Alpha is not a colour channel and is stored unchanged in either colour space.
    out[3] = in[3];
}

// Only the shapes a block makes: a float, a vector, a matrix or a texture.
bool IsBlockShape(const MaterialPropertyDesc& desc)
{
    if (desc.arraySize != 1)
        return false;
    if (desc.dimension != 0)
        return desc.rows == 1 && desc.cols == 1;
    return (desc.rows == 1 && (desc.cols == 1 || desc.cols == 4)) || (desc.rows == 4 && desc.cols == 4);
}
}

MaterialPropertyBlock::MaterialPropertyBlock()
    : m_Properties(kMemShader), m_Values(kMemShader), m_Hash(GetEmptyHash()), m_RefCount(1)
{
}

uint32_t MaterialPropertyBlock::GetEmptyHash()
{
    // Hashes zero bytes with the same seed as ComputeHash, so a new or cleared block carries the
    // hash that its empty value array would give.
    static const uint32_t s_EmptyHash = MurmurHash2A(nullptr, 0, kBlockHashSeed);
    return s_EmptyHash;
}

void MaterialPropertyBlock::Release()
{
    // fetch_sub answers the count before the subtraction, so 1 means this was the last reference.
    // The block starts with a count of 1 for its creator and must come from new; do not touch it
    // after this call.
    if (m_RefCount.fetch_sub(1) == 1)
        delete this;
}

// Adding a name twice leaves two entries, and FindEntry then sees only the first. `words` must not
// point into m_Values, because the reserve below may move that storage before it is read.
void MaterialPropertyBlock::AddProperty(int name, const void* words, int rows, int cols, int arraySize)
{
    MaterialPropertyDesc desc;
    memset(&desc, 0, sizeof(desc));
    desc.name = name;
    desc.rows = static_cast<uint8_t>(rows);
    desc.cols = static_cast<uint8_t>(cols);
    desc.arraySize = arraySize;
    // Taken before the words are appended, so it is the index of the first one. After a vector and
    // a float, the next property starts at 4 + 1 = 5.
    desc.offset = static_cast<int32_t>(m_Values.size());
    if (m_Properties.size() == m_Properties.capacity())
        m_Properties.reserve(m_Properties.empty() ? 1 : m_Properties.size() * 2);
    m_Properties.push_back(desc);
    const size_t count = size_t(rows) * size_t(cols) * size_t(arraySize);
    m_Values.reserve(m_Values.size() + count);
    const uint32_t* source = static_cast<const uint32_t*>(words);
    for (size_t i = 0; i < count; ++i)
    {
        uint32_t word;
        memcpy(&word, source + i, 4);
        m_Values.push_back(word);
    }
}

void MaterialPropertyBlock::AddFloat(int name, float value)
{
    AddProperty(name, &value, 1, 1, 1);
}

void MaterialPropertyBlock::AddVector(int name, const float value[4])
{
    AddProperty(name, value, 1, 4, 1);
}

void MaterialPropertyBlock::AddColor(int name, const float value[4])
{
    float converted[4];
    ColorToBlockSpace(value, converted);
    AddVector(name, converted);
}

void MaterialPropertyBlock::AddMatrix(int name, const Matrix4x4f& value)
{
    AddProperty(name, value.GetPtr(), 4, 4, 1);
}

void MaterialPropertyBlock::AddTexture(int name, int dimension, TextureID texture)
{
    const uint32_t word = texture.m_ID;
    AddProperty(name, &word, 1, 1, 1);
    // AddProperty leaves the dimension at 0, which marks plain values; without this line
    // GetTextureID would pass over the entry.
    m_Properties.back().dimension = static_cast<uint8_t>(dimension);
}

int MaterialPropertyBlock::FindEntry(int name) const
{
    for (size_t i = 0; i < m_Properties.size(); ++i)
        if (m_Properties[i].name == name)
            return static_cast<int>(i);
    return -1;
}

// An existing entry keeps its offset and is overwritten in place, which only works if the word
// count is the same. On a shape conflict the stored value stays as it was.
bool MaterialPropertyBlock::SetWords(int name, const void* words, int rows, int cols)
{
    const int found = FindEntry(name);
    if (found < 0)
    {
        AddProperty(name, words, rows, cols, 1);
        return true;
    }
    const MaterialPropertyDesc& desc = m_Properties[found];
    if (desc.rows != rows || desc.cols != cols || desc.arraySize != 1)
    {
        ErrorString(kShapeConflictMessage);
        return false;
    }
    memcpy(m_Values.data() + desc.offset, words, size_t(rows) * size_t(cols) * 4);
    return true;
}

void MaterialPropertyBlock::SetFloat(int name, float value)
{
    SetVectorComponent(name, value, 1, 0);
}

void MaterialPropertyBlock::SetVectorComponent(int name, float value, int cols, int component)
{
    if (cols < 1 || cols > 4 || component < 0 || component >= cols)
        return;
    const int found = FindEntry(name);
    if (found < 0)
    {
        // The other components of a new vector start at zero: setting component 2 of 4 stores {0,
        // 0, value, 0}. On an existing entry only that one word changes.
        float words[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        words[component] = value;
        AddProperty(name, words, 1, cols, 1);
        return;
    }
    const MaterialPropertyDesc& desc = m_Properties[found];
    if (desc.rows != 1 || desc.cols != cols || desc.arraySize != 1)
    {
        ErrorString(kShapeConflictMessage);
        return;
    }
    memcpy(m_Values.data() + desc.offset + component, &value, 4);
}

void MaterialPropertyBlock::SetColorComponent(int name, float value, int cols, int component)
{
    SetVectorComponent(name, ColorsAreLinear() ? GammaToLinearSpace(value) : value, cols, component);
}

void MaterialPropertyBlock::SetVector(int name, const float value[4])
{
    // A shape conflict is reported inside; the setters answer nothing.
    (void)SetWords(name, value, 1, 4);
}

void MaterialPropertyBlock::SetColor(int name, const float value[4])
{
    float converted[4];
    ColorToBlockSpace(value, converted);
    SetVector(name, converted);
}

void MaterialPropertyBlock::SetMatrix(int name, const Matrix4x4f& value)
{
    // A shape conflict is reported inside; the setters answer nothing.
    (void)SetWords(name, value.GetPtr(), 4, 4);
}

void MaterialPropertyBlock::SetTexture(int name, int dimension, TextureID texture)
{
    const uint32_t word = texture.m_ID;
    // The entry may have just been appended, so it is looked up again. After a conflict the
    // dimension must stay untouched, as it belongs to the old value.
    if (SetWords(name, &word, 1, 1))
        m_Properties[FindEntry(name)].dimension = static_cast<uint8_t>(dimension);
}

// The shape is part of the match, so an entry of the same name but another shape is passed over.
// The pointer leads into m_Values and is lost once words are added or the block is cleared.
const float* MaterialPropertyBlock::FindValues(int name, int rows, int cols) const
{
    for (size_t i = 0; i < m_Properties.size(); ++i)
    {
        const MaterialPropertyDesc& desc = m_Properties[i];
        if (desc.name == name && desc.rows == rows && desc.cols == cols)
            return GetFloats(desc);
    }
    return nullptr;
}

bool MaterialPropertyBlock::GetColor(int name, float out[4]) const
{
    const float* values = GetVector(name);
    // On failure `out` is left untouched.
    if (values == nullptr)
        return false;
    const bool linear = ColorsAreLinear();
    for (int i = 0; i < 3; ++i)
        out[i] = linear ? MaterialLinearToGamma(values[i]) : values[i];
    out[3] = values[3];
    return true;
}

TextureID MaterialPropertyBlock::GetTextureID(int name) const
{
    for (size_t i = 0; i < m_Properties.size(); ++i)
        if (m_Properties[i].name == name && m_Properties[i].dimension != 0)
            return TextureID(m_Values[m_Properties[i].offset]);
    return TextureID();
}

uint32_t MaterialPropertyBlock::ComputeHash()
{
    // Only the value words are hashed, four bytes each; names and shapes do not take part.
    m_Hash = MurmurHash2A(m_Values.data(), m_Values.size() * 4, kBlockHashSeed);
    return m_Hash;
}

// The block is cleared first and all descriptors are checked before anything is copied, so a
// refusal leaves it empty. After success the hash is still the empty one.
bool MaterialPropertyBlock::Assign(const MaterialPropertyDesc* descs, int descCount, const uint32_t* values, int valueCount)
{
    Clear();
    for (int i = 0; i < descCount; ++i)
    {
        MaterialPropertyDesc desc;
        memcpy(&desc, descs + i, sizeof(desc));
        // The sum below is done in 64 bits so that a huge offset cannot wrap around. With 20
        // values, a matrix at offset 4 ends at 4 + 16 = 20 and fits; at offset 5 it is refused.
        const int64_t count = int64_t(desc.rows) * desc.cols;
        if (!IsBlockShape(desc) || desc.offset < 0 || int64_t(desc.offset) + count > valueCount)
            return false;
    }
    m_Properties.resize_uninitialized(size_t(descCount));
    memcpy(m_Properties.data(), descs, size_t(descCount) * sizeof(MaterialPropertyDesc));
    m_Values.resize_uninitialized(size_t(valueCount));
    memcpy(m_Values.data(), values, size_t(valueCount) * 4);
    return true;
}

void MaterialPropertyBlock::Clear()
{
    m_Properties.clear();
    m_Values.clear();
    m_Hash = GetEmptyHash();
}

const float* MaterialPropertyBlock::GetFloats(const MaterialPropertyDesc& desc) const
{
    return reinterpret_cast<const float*>(m_Values.data() + desc.offset);
}

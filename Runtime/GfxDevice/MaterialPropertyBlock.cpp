/*
 * Packs shader property values into one array of 32-bit words, with a description per property
 * telling where its words start. The typed Add methods copy a value's bits into words and append
 * through one helper, while Assign copies in ready-made arrays once they are checked. A
 * description finds its words by valueIndex, so both arrays must change together.
 */
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"

#include <cstring>

#include "Runtime/Core/Math/Matrix4x4.h"

MaterialPropertyBlock::MaterialPropertyBlock() : m_Properties(kMemShader), m_Values(kMemShader)
{
}

int MaterialPropertyBlock::GetValueCount(int type, int arraySize)
{
    // Zero or negative sizes count as one element. The -1 for an unknown type makes Assign refuse
    // the data.
    const int elements = arraySize > 0 ? arraySize : 1;
    switch (type)
    {
        case MaterialPropertyDesc::kFloat: return elements;
        case MaterialPropertyDesc::kVector: return 4 * elements;
        case MaterialPropertyDesc::kMatrix: return 16 * elements;
        case MaterialPropertyDesc::kTexture: return 2;
        default: return -1;
    }
}

void MaterialPropertyBlock::Add(int name, int type, const uint32_t* words, int count)
{
    // The start index is taken before the words go in: a float, then a vector, get indices 0 and 1
    // and fill five words.
    MaterialPropertyDesc desc = {name, type, 1, static_cast<int32_t>(m_Values.size())};
    m_Properties.push_back(desc);
    for (int i = 0; i < count; ++i)
        m_Values.push_back(words[i]);
}

void MaterialPropertyBlock::AddFloat(int name, float value)
{
    uint32_t word;
    memcpy(&word, &value, 4);
    Add(name, MaterialPropertyDesc::kFloat, &word, 1);
}

void MaterialPropertyBlock::AddVector(int name, const float value[4])
{
    uint32_t words[4];
    memcpy(words, value, sizeof(words));
    Add(name, MaterialPropertyDesc::kVector, words, 4);
}

void MaterialPropertyBlock::AddMatrix(int name, const Matrix4x4f& value)
{
    uint32_t words[16];
    memcpy(words, value.GetPtr(), sizeof(words));
    Add(name, MaterialPropertyDesc::kMatrix, words, 16);
}

void MaterialPropertyBlock::AddTexture(int name, TextureID texture, int dimension)
{
    const uint32_t words[2] = {texture.m_ID, static_cast<uint32_t>(dimension)};
    Add(name, MaterialPropertyDesc::kTexture, words, 2);
}

bool MaterialPropertyBlock::Assign(const MaterialPropertyDesc* descs, int descCount, const uint32_t* values, int valueCount)
{
    Clear();
    for (int i = 0; i < descCount; ++i)
    {
        const int count = GetValueCount(descs[i].type, descs[i].arraySize);
        // Widening to 64 bits keeps the sum from overflowing. A matrix at index 4 takes words 4 to
        // 19, so valueCount must be at least 20.
        if (count < 0 || descs[i].valueIndex < 0 || int64_t(descs[i].valueIndex) + count > valueCount)
            return false;
    }
    m_Properties.assign(descs, descs + descCount);
    m_Values.assign(values, values + valueCount);
    return true;
}

void MaterialPropertyBlock::Clear()
{
    m_Properties.clear();
    m_Values.clear();
}

const float* MaterialPropertyBlock::GetFloats(const MaterialPropertyDesc& desc) const
{
    return reinterpret_cast<const float*>(m_Values.data() + desc.valueIndex);
}

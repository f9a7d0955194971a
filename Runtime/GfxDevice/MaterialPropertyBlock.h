#pragma once
#include <cstdint>
#include "Runtime/Core/Utilities/dynamic_array.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

struct Matrix4x4f;

// Per-object shader property values handed to the device's
// SetShaderProperties: 16-byte descriptions over an array of 4-byte values
// (the layout rendering command buffers record).
struct MaterialPropertyDesc
{
    enum Type
    {
        kFloat = 0,
        kVector = 1,
        kMatrix = 2,
        kTexture = 3 // two values: the texture id and its dimension
    };
    int32_t name;       // property name index
    int32_t type;       // Type
    int32_t arraySize;  // elements; 1 for a single value
    int32_t valueIndex; // first of its 4-byte values
};
static_assert(sizeof(MaterialPropertyDesc) == 16, "a property description is 16 bytes");

class MaterialPropertyBlock
{
public:
    MaterialPropertyBlock();

    void AddFloat(int name, float value);
    void AddVector(int name, const float value[4]);
    void AddMatrix(int name, const Matrix4x4f& value);
    void AddTexture(int name, TextureID texture, int dimension);
    // Replaces the contents with recorded descriptions and values. False (and
    // empty) when a description points outside the values.
    bool Assign(const MaterialPropertyDesc* descs, int descCount, const uint32_t* values, int valueCount);
    void Clear();

    int GetPropertyCount() const { return static_cast<int>(m_Properties.size()); }
    const MaterialPropertyDesc& GetProperty(int i) const { return m_Properties[i]; }
    const float* GetFloats(const MaterialPropertyDesc& desc) const;
    const uint32_t* GetWords(const MaterialPropertyDesc& desc) const { return m_Values.data() + desc.valueIndex; }
    const dynamic_array<MaterialPropertyDesc>& GetDescs() const { return m_Properties; }
    const dynamic_array<uint32_t>& GetValues() const { return m_Values; }
    bool IsEmpty() const { return m_Properties.empty(); }

    // Values a description of this type and array size takes.
    static int GetValueCount(int type, int arraySize);

private:
    void Add(int name, int type, const uint32_t* words, int count);

    dynamic_array<MaterialPropertyDesc> m_Properties;
    dynamic_array<uint32_t> m_Values;
};

#pragma once
#include <atomic>
#include <cstdint>
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/GfxDevice/Device/GfxDeviceTypes.h"

struct Matrix4x4f;

// One override of a block: its shape and where its words start. Rendering
// command buffers record entries in exactly this layout.
struct MaterialPropertyDesc
{
    int32_t name;      // interned property name
    uint8_t rows;      // 1 for floats, vectors and textures; 4 for matrices
    uint8_t cols;      // 1 for floats and textures; 4 for vectors and matrices
    uint8_t dimension; // 0 for values; the texture's dimension for a texture
    uint8_t pad;
    int32_t arraySize; // elements; 1 for everything a block adds
    int32_t offset;    // index of the first word in the values
};
static_assert(sizeof(MaterialPropertyDesc) == 16, "a property entry is 16 bytes");

// Per-draw property overrides applied on top of a material: entries in the
// order they were added (a name may repeat; lookups take the first) over
// packed 32-bit words. A float takes one word, a vector or colour four, a
// matrix sixteen (column-major), a texture one: its TextureID.
class MaterialPropertyBlock
{
public:
    MaterialPropertyBlock();

    // Appends an entry and copies rows x cols x arraySize words.
    void AddProperty(int name, const void* words, int rows, int cols, int arraySize);
    void AddFloat(int name, float value);
    void AddVector(int name, const float value[4]);
    // r, g and b go to linear space while the active colour space is linear.
    void AddColor(int name, const float value[4]);
    void AddMatrix(int name, const Matrix4x4f& value);
    void AddTexture(int name, int dimension, TextureID texture);

    // Replace the first entry of the name when its shape matches, append when
    // there is none; another shape is reported and changes nothing.
    void SetFloat(int name, float value);
    void SetVectorComponent(int name, float value, int cols, int component);
    void SetColorComponent(int name, float value, int cols, int component);
    void SetVector(int name, const float value[4]);
    void SetColor(int name, const float value[4]);
    void SetMatrix(int name, const Matrix4x4f& value);
    void SetTexture(int name, int dimension, TextureID texture);

    // The words of the first entry with the name and shape; null when none.
    const float* FindValues(int name, int rows, int cols) const;
    const float* GetFloat(int name) const { return FindValues(name, 1, 1); }
    const float* GetVector(int name) const { return FindValues(name, 1, 4); }
    const float* GetMatrix(int name) const { return FindValues(name, 4, 4); }
    // False when absent; r, g and b back in gamma space while linear.
    bool GetColor(int name, float out[4]) const;
    // The first texture entry of the name; 0 when none.
    TextureID GetTextureID(int name) const;

    // MurmurHash2A of the values only; stored and returned.
    uint32_t ComputeHash();
    uint32_t GetHash() const { return m_Hash; }
    static uint32_t GetEmptyHash();

    // Replaces the contents with recorded entries and values. False (and
    // empty) when an entry's shape is not one a block makes or its words lie
    // outside the values.
    bool Assign(const MaterialPropertyDesc* descs, int descCount, const uint32_t* values, int valueCount);
    // Both arrays emptied (capacity kept), the hash back to the empty hash.
    void Clear();

    // Managed blocks: created with one reference; the last release deletes.
    void AddRef() { m_RefCount.fetch_add(1); }
    void Release();

    int GetPropertyCount() const { return static_cast<int>(m_Properties.size()); }
    const MaterialPropertyDesc& GetProperty(int i) const { return m_Properties[i]; }
    const float* GetFloats(const MaterialPropertyDesc& desc) const;
    const uint32_t* GetWords(const MaterialPropertyDesc& desc) const { return m_Values.data() + desc.offset; }
    const dynamic_array<MaterialPropertyDesc>& GetDescs() const { return m_Properties; }
    const dynamic_array<uint32_t>& GetValues() const { return m_Values; }
    bool IsEmpty() const { return m_Properties.empty(); }

private:
    MaterialPropertyBlock(const MaterialPropertyBlock&) = delete;
    MaterialPropertyBlock& operator=(const MaterialPropertyBlock&) = delete;

    // The first entry of the name, -1 when none.
    int FindEntry(int name) const;
    // Replace-or-append of a whole 1x1, 1x4 or 4x4 value; false on a shape conflict.
    [[nodiscard]] bool SetWords(int name, const void* words, int rows, int cols);

    dynamic_array<MaterialPropertyDesc> m_Properties;
    dynamic_array<uint32_t> m_Values;
    uint32_t m_Hash;
    std::atomic<int> m_RefCount;
};

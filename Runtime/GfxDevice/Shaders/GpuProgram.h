#pragma once
#include <cstddef>
#include <cstdint>
#include "Runtime/Core/Startup/EngineService.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/Core/Utilities/Strings/EngineString.h"
#include "Runtime/GfxDevice/Shaders/BuiltinShaderParams.h"

namespace Glintor { class PropertySheet; }
struct VertexInputBindings;

// GPU program text: kinds, the program objects made from it, and the
// parameters a program reads.

// The kind prefix of a program text.
enum GpuProgramKind
{
    kGpuProgramKindNone = 0,     // empty text
    kGpuProgramKindGLES3,        // "!!GLES3": both stages, OpenGL ES 3
    kGpuProgramKindGLES,         // "!!GLES": both stages, OpenGL ES 2
    kGpuProgramKindMetal,        // "metal_vs", "metal_fs"
    kGpuProgramKindDesktopGLSL,  // "!!GLSL"
    kGpuProgramKindOtherBackend, // another platform's program or ARB assembly
    kGpuProgramKindError,        // exactly "!!error"
    kGpuProgramKindUnknown       // any other text
};
GpuProgramKind GetGpuProgramKind(const char* text);

// Whether shader loading skips the text on a device of the renderer type.
bool IsProgramTextForOtherRenderer(const char* text, int renderer);

// Splits a combined program: appends the body of every "#ifdef <name>"
// block (with its nested #if pairs) to `outBlocks` and everything outside
// them to `outRemainder`. A block without its "#endif" stops the search and
// stays in the remainder with everything after it.
void ExtractDefineBlocks(const char* name, const char* source, EngineString& outBlocks, EngineString& outRemainder);

// True when the array size exceeds 1 or the name ends in "[0]" (names shorter
// than four characters never do); `outEndsWithBrackets` tells which.
bool IsArrayParameterName(const char* name, size_t nameLength, int arraySize, bool& outEndsWithBrackets);

// The set of material properties a program reads, and their value bytes.
struct PropertyUsageRecord
{
    dynamic_array<int> names; // sorted, unique
    int byteCount;

    PropertyUsageRecord() : names(kMemShader), byteCount(0) {}
    // True when the name was not in the set yet.
    bool Insert(int name);
};

// The 12-byte texture value of a prepared block.
struct GpuTextureBinding
{
    uint32_t textureID;
    float mipBias;
    uint8_t dimension; // low four bits
    uint8_t padding[3];
};
static_assert(sizeof(GpuTextureBinding) == 12, "a texture value is 12 bytes");

// A per-draw built-in matrix a program reads: where it goes and its shape.
struct BuiltinMatrixBinding
{
    int32_t index;        // uniform location or byte offset; -1 = unused
    int16_t rows;
    int16_t columns;
    int32_t bufferName;   // 0: the global list; else the constant buffer's name...
    int32_t bufferSize;   // ...its size in bytes...
    int32_t bufferBindIndex; // ...and its binding point, all taken at reflection
};

struct BuiltinMatrixBindings
{
    BuiltinMatrixBinding matrices[kPerDrawMatrixCount];
    void Reset();
};

// Patch points of a prepared block that display lists overwrite when the
// properties change: five lists, one per value kind.
struct GpuPatchEntry
{
    int32_t name;       // property name (or the texture property)
    int32_t offset;     // byte offset of the value from the block start
    const void* value;  // the property value, or its binding index
};
struct GpuPatchList
{
    enum Kind { kFloats = 0, kVectors, kMatrices, kBuffers, kTextures, kKindCount };
    dynamic_array<GpuPatchEntry> lists[kKindCount];
    void Reset();
};
// Notes a patch point for a value read from a property of `kind` (as the
// shader services answer it) when the value may change later (kinds 1, 2, 4).
void AddGpuPatch(GpuPatchList* patches, int kind, int list, int name, size_t offset);

// The values, textures, buffers and constant buffers a program reads.
class GpuParameterSet
{
public:
    struct ValueParameter
    {
        int32_t name;         // property name index
        int32_t index;        // uniform location or register
        int32_t arraySize;    // the first count: 1 for every parameter added here
        int32_t elementCount; // as given (the OpenGL ES program keeps the value kind here)
        uint8_t rows;
        uint8_t columns;      // 1: a scalar
        uint8_t isMatrix;
        uint8_t padding;
    };
    struct TextureParameter
    {
        int32_t name;
        int32_t index;        // texture unit
        int32_t samplerUnit;  // -1 when the back end has none
        int32_t dimension;
    };
    struct BufferParameter
    {
        int32_t name;
        int32_t index;
    };
    struct ConstantBuffer
    {
        int32_t name;
        dynamic_array<ValueParameter> values;
        int32_t size;         // bytes
        int32_t bindIndex;
        ConstantBuffer() : name(-1), values(kMemShader), size(0), bindIndex(0) {}
    };
    struct NameIndexEntry
    {
        int32_t name;
        int32_t group;    // -1 the global list, else the constant-buffer index
        int32_t position; // in its list
    };

    GpuParameterSet();
    ~GpuParameterSet();

    void AddVectorParam(int name, int index, int elementCount, int columns, int constantBuffer, PropertyUsageRecord* usage);
    void AddMatrixParam(int index, int elementCount, int name, int rows, int columns, int constantBuffer, PropertyUsageRecord* usage);
    void AddTextureParam(int index, int samplerUnit, int name, int dimension, PropertyUsageRecord* usage);
    void AddBufferParam(int index, int name, PropertyUsageRecord* usage);
    // Appends a constant buffer; answers its index.
    int AddConstantBuffer(int name, int size, int bindIndex);
    void ClearConstantBuffers();

    void Finalize();
    // The parameter of the name (finalising first), with its group; null when absent.
    const ValueParameter* FindParam(int name, int* outGroup = nullptr);
    const TextureParameter* FindTextureParam(int name) const;

    // Writes the values of every parameter from the properties into `out`
    // starting at its current end: 16 bytes per vector or scalar, the count 16
    // and 16 floats per matrix, 12 bytes per texture, 4 per buffer. Built-in
    // names read the device's block. With a patch list, values of properties
    // that may change later are recorded; `outCannotRecord` is set when a
    // texture cannot be recorded. Answers the end offset of the written data.
    size_t PrepareValues(const Glintor::PropertySheet* properties, const void* context,
                         const BuiltinShaderParamValues& builtins, dynamic_array<uint8_t>& out,
                         GpuPatchList* patches, bool* outCannotRecord);

    const dynamic_array<ValueParameter>& GetValueParams() const { return m_ValueParams; }
    const dynamic_array<TextureParameter>& GetTextureParams() const { return m_TextureParams; }
    const dynamic_array<BufferParameter>& GetBufferParams() const { return m_BufferParams; }
    int GetConstantBufferCount() const { return static_cast<int>(m_ConstantBuffers.size()); }
    ConstantBuffer& GetConstantBuffer(int i) { return *m_ConstantBuffers[i]; }
    const ConstantBuffer& GetConstantBuffer(int i) const { return *m_ConstantBuffers[i]; }
    const BuiltinMatrixBindings& GetBuiltinMatrixBindings() const { return m_BuiltinMatrices; }
    int GetValuesSize() const { return m_ValuesSize; }
    bool IsFinalized() const { return m_State == kFinalized; }

private:
    enum State { kChanged = 1, kFinalized = 2 };
    GpuParameterSet(const GpuParameterSet&) = delete;
    GpuParameterSet& operator=(const GpuParameterSet&) = delete;

    void NoteUsage(int name, int bytes, PropertyUsageRecord* usage);
    void AppendValueParam(int name, int index, int elementCount, int rows, int columns, bool matrix, int constantBuffer,
                          PropertyUsageRecord* usage);
    dynamic_array<ValueParameter>& ValueListFor(int constantBuffer);

    dynamic_array<ValueParameter> m_ValueParams;
    dynamic_array<NameIndexEntry> m_NameIndex;
    dynamic_array<TextureParameter> m_TextureParams;
    dynamic_array<BufferParameter> m_BufferParams;
    dynamic_array<ConstantBuffer*> m_ConstantBuffers; // owned records
    BuiltinMatrixBindings m_BuiltinMatrices;
    int m_ValuesSize;
    int m_State;
};

// What program creation fills for its owner, who frees it.
struct CreateGpuProgramOutput
{
    GpuParameterSet* parameters;    // made on first request
    VertexInputBindings* bindings;  // made on first request
    PropertyUsageRecord* usage;     // may be null
    const char* shaderName;         // for messages; "<unknown>" when null

    CreateGpuProgramOutput();
    ~CreateGpuProgramOutput();
    GpuParameterSet& GetParams();
    VertexInputBindings& GetBindings();
    const char* GetShaderName() const { return shaderName != nullptr ? shaderName : "<unknown>"; }

private:
    CreateGpuProgramOutput(const CreateGpuProgramOutput&) = delete;
    CreateGpuProgramOutput& operator=(const CreateGpuProgramOutput&) = delete;
};

// Base of the program objects of each device.
class GpuProgram
{
public:
    enum { kProgramTypeUnset = -1, kProgramTypeGLSL = 6 };

    GpuProgram() : m_ProgramType(kProgramTypeUnset), m_NotSupported(false), m_Reserved(0) {}
    virtual ~GpuProgram() {}
    // Binds the program's resources from prepared values (the OpenGL ES program has none).
    virtual void ApplyGpuProgram(const GpuParameterSet& params, const uint8_t* values) = 0;
    virtual bool IsSupported() const { return !m_NotSupported; }

    int GetProgramType() const { return m_ProgramType; }

protected:
    int32_t m_ProgramType;
    bool m_NotSupported;  // set while creation is under way, cleared when it succeeds
    int32_t m_Reserved;
};

// A device library makes the programs of its kind. The text given is the one
// after the kind prefix (Metal programs receive the whole text).
// One hook per kind a device library makes; its module installs them at its start.
typedef GpuProgram* (*GpuProgramFactory)(const char* source, CreateGpuProgramOutput& output);
EngineHookSlot<GpuProgramFactory>& GetGLES3GpuProgramFactoryHook();
EngineHookSlot<GpuProgramFactory>& GetGLESGpuProgramFactoryHook();
EngineHookSlot<GpuProgramFactory>& GetMetalGpuProgramFactoryHook();

// The factory's dispatch by kind for a device of the renderer type (the
// body of GfxDevice::CreateGpuProgram).
GpuProgram* CreateGpuProgramForRenderer(int renderer, const char* text, CreateGpuProgramOutput& output);

/*
 * Sorts GPU program texts by their prefix, hands the usable ones to the factory hook of the
 * matching device library, and keeps the parameters a program reads. Reflection fills a
 * GpuParameterSet through the Add methods, constant buffers before their members; Finalize then
 * sorts the value lists and builds one name index over them. PrepareValues walks those sorted
 * lists and writes one byte block, so finalised order is also the block layout. While it writes,
 * AddGpuPatch notes the offsets of values that may change later. Adding a value or changing the
 * constant buffers makes the next use finalise again.
 */
#include "Runtime/GfxDevice/Shaders/GpuProgram.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Services/ShaderServices.h"
#include "Runtime/GfxDevice/Device/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/Shaders/ShaderPropertyName.h"

namespace
{
bool StartsWith(const char* text, const char* prefix)
{
    // strncmp stops at the terminator, so a text shorter than the prefix is simply no match and
    // nothing past its end is read.
    return strncmp(text, prefix, strlen(prefix)) == 0;
}

// Programs of other platforms' back ends and ARB assembly: never usable here.
const char* const kOtherBackendPrefixes[] = {
    "vs_2_0", "vs_3_0", "ps_2_0", "ps_3_0", "vs_4_0_level_9", "ps_4_0_level_9", "vs_dx11", "vs_4_0", "vs_5_0",
    "ps_dx11", "ps_4_0", "ps_5_0", "gs_4_0", "gs_5_0", "hs_5_0", "ds_5_0", "vs_360", "ps_360", "sce_vp_rsx",
    "sce_fp_rsx", "agal_vs", "agal_ps", "sce_vp_psp2", "sce_fp_psp2", "sce_vp_psm", "sce_fp_psm", "sce_vs",
    "sce_ps", "sce_hs", "sce_ds", "sce_gs", "!!ARBvp1.0", "3.0-!!ARBvp1.0", "!!ARBfp1.0", "3.0-!!ARBfp1.0"};

// Compares with fixed characters, so the answer does not depend on the locale, and a negative char
// is allowed, which isspace does not promise.
bool IsDirectiveSpace(char c)
{
    return c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == ' ';
}

// Where the matching "#endif" of a block whose body starts at `from` begins,
// or npos when the text ends first.
size_t FindMatchingEndif(const std::string_view& text, size_t from)
{
    // The block's own opening directive is already behind `from`, hence a depth of 1. For the body
    // "A #if B #endif C #endif" the depth goes 1, 2, 1, 0 and the second "#endif" is the answer.
    int depth = 1;
    size_t cursor = from;
    for (;;)
    {
        const size_t endif = text.find("#endif", cursor);
        if (endif == std::string_view::npos)
            return std::string_view::npos;
        // Searching for "#if" also hits "#ifdef" and "#ifndef", which need an "#endif" of their
        // own; "#endif" itself does not contain it. Whichever directive comes first in the text is
        // counted first.
        const size_t nestedIf = text.find("#if", cursor);
        if (nestedIf != std::string_view::npos && nestedIf < endif)
        {
            ++depth;
            cursor = nestedIf + 3;
            continue;
        }
        if (--depth == 0)
            return endif;
        cursor = endif + 6;
    }
}
}

GpuProgramKind GetGpuProgramKind(const char* text)
{
    if (text == nullptr || text[0] == '\0')
        return kGpuProgramKindNone;
    // Must be tested before "!!GLES", which is a prefix of this one and would claim every ES 3
    // text.
    if (StartsWith(text, "!!GLES3"))
        return kGpuProgramKindGLES3;
    if (StartsWith(text, "!!GLES"))
        return kGpuProgramKindGLES;
    if (StartsWith(text, "!!GLSL"))
        return kGpuProgramKindDesktopGLSL;
    if (StartsWith(text, "metal_vs") || StartsWith(text, "metal_fs"))
        return kGpuProgramKindMetal;
    // Some entries are prefixes of others, such as "vs_4_0" and "vs_4_0_level_9", but all give the
    // same kind, so the order of the table has no effect.
    for (const char* prefix : kOtherBackendPrefixes)
    {
        if (StartsWith(text, prefix))
            return kGpuProgramKindOtherBackend;
    }
    // The whole text has to match: "!!error" followed by anything else ends up as unknown.
    if (strcmp(text, "!!error") == 0)
        return kGpuProgramKindError;
    return kGpuProgramKindUnknown;
}

bool IsProgramTextForOtherRenderer(const char* text, int renderer)
{
    // The null renderer skips no text, whatever its kind.
    if (renderer == kGfxRendererNull)
        return false;
    switch (GetGpuProgramKind(text))
    {
        case kGpuProgramKindDesktopGLSL:
        case kGpuProgramKindOtherBackend: return true;
        case kGpuProgramKindGLES3: return renderer != kGfxRendererOpenGLES30;
        case kGpuProgramKindGLES: return renderer != kGfxRendererOpenGLES20;
        case kGpuProgramKindMetal: return renderer != kGfxRendererMetal;
        // Empty, error and unknown texts are not skipped, which leaves them to
        // CreateGpuProgramForRenderer to report.
        default: return false;
    }
}

// Both outputs are appended to, never cleared. For "VERTEX" and the text "#ifdef
// VERTEX\nA\n#endif\nB", the directive is 13 characters long, the body "\nA\n" covers offsets 13
// to 15 and goes to the blocks, "#endif" starts at 16, and copying resumes at 16 + 7 = 23, so the
// remainder is "B". A null source counts as empty text.
void ExtractDefineBlocks(const char* name, const char* source, EngineString& outBlocks, EngineString& outRemainder)
{
    const std::string_view text(source != nullptr ? source : "");
    const EngineString directive = EngineString("#ifdef ") + name;
    size_t previousEnd = 0;
    size_t searchFrom = 0;
    bool foundBlock = false;
    for (;;)
    {
        const size_t start = text.find(directive.c_str(), searchFrom, directive.size());
        if (start == std::string_view::npos)
            break;
        const size_t bodyStart = start + directive.size();
        // "#ifdef VERTEXLIGHT_ON" is not a block of "VERTEX".
        if (bodyStart >= text.size() || !IsDirectiveSpace(text[bodyStart]))
        {
            // Only the search position moves on; previousEnd stays, so the rejected directive
            // still reaches the remainder with the text around it.
            searchFrom = start + 1;
            continue;
        }
        const size_t endif = FindMatchingEndif(text, bodyStart);
        if (endif == std::string_view::npos)
            break;
        outBlocks.append(text.data() + bodyStart, endif - bodyStart);
        outRemainder.append(text.data() + previousEnd, start - previousEnd);
        // The "#endif" and the one character after it (the line end) are dropped.
        previousEnd = std::min(endif + 7, text.size());
        searchFrom = endif + 1;
        foundBlock = true;
    }
    if (!foundBlock)
        outRemainder.append(text.data(), text.size());
    else if (previousEnd < text.size())
        outRemainder.append(text.data() + previousEnd, text.size() - previousEnd);
}

bool IsArrayParameterName(const char* name, size_t nameLength, int arraySize, bool& outEndsWithBrackets)
{
    // The minimum of four keeps at least one character before the brackets and also stops the
    // pointer from going below the start of a short name. "_Tex[0]" with an array size of 1 is
    // therefore an array, while "[0]" alone is not.
    outEndsWithBrackets = nameLength >= 4 && strncmp(name + nameLength - 3, "[0]", 3) == 0;
    return arraySize > 1 || outEndsWithBrackets;
}

bool PropertyUsageRecord::Insert(int name)
{
    // The lower bound is both the duplicate test and the insertion point, which keeps the names
    // sorted and unique. Inserting anywhere else would break later searches.
    int* position = std::lower_bound(names.begin(), names.end(), name);
    if (position != names.end() && *position == name)
        return false;
    names.insert(position, name);
    return true;
}

void BuiltinMatrixBindings::Reset()
{
    for (int i = 0; i < kPerDrawMatrixCount; ++i)
    {
        matrices[i].index = -1;
        matrices[i].rows = 0;
        matrices[i].columns = 0;
        matrices[i].bufferName = 0;
        matrices[i].bufferSize = 0;
        matrices[i].bufferBindIndex = -1;
    }
}

void GpuPatchList::Reset()
{
    for (int i = 0; i < kKindCount; ++i)
        lists[i].clear();
}

// The per-draw matrices are ordinary names: reflection recognises them by
// their text once, so the draw path never looks a name up again.
static int PerDrawMatrixIndexOf(int name)
{
    // Stays -1, the answer for "not a per-draw matrix", unless the lookup below stores an index.
    int index = -1;
    if (name == -1 || FastPropertyName::IsBuiltin(name))
        return -1;
    LookupPerDrawMatrix(FastPropertyName::NameOf(name), index);
    return index;
}

// --- GpuParameterSet ---------------------------------------------------------------------

GpuParameterSet::GpuParameterSet()
    : m_ValueParams(kMemShader), m_NameIndex(kMemShader), m_TextureParams(kMemShader), m_BufferParams(kMemShader),
      m_ConstantBuffers(kMemShader), m_ValuesSize(0), m_State(kChanged)
{
    m_BuiltinMatrices.Reset();
}

GpuParameterSet::~GpuParameterSet()
{
    ClearConstantBuffers();
}

// Bytes are counted only on the first sight of a name: a vector read by two programs that share
// one record adds 16, not 32. Unnamed parameters and built-ins are left out, since they are not
// material properties.
void GpuParameterSet::NoteUsage(int name, int bytes, PropertyUsageRecord* usage)
{
    if (usage == nullptr || name == -1 || FastPropertyName::IsBuiltin(name))
        return;
    if (usage->Insert(name))
        usage->byteCount += bytes;
}

dynamic_array<GpuParameterSet::ValueParameter>& GpuParameterSet::ValueListFor(int constantBuffer)
{
    // An index outside the existing buffers falls back to the global list without a message, so a
    // constant buffer must be added before its members.
    if (constantBuffer >= 0 && constantBuffer < GetConstantBufferCount())
        return m_ConstantBuffers[constantBuffer]->values;
    return m_ValueParams;
}

void GpuParameterSet::AppendValueParam(int name, int index, int elementCount, int rows, int columns, bool matrix,
                                       int constantBuffer, PropertyUsageRecord* usage)
{
    ValueParameter param;
    memset(&param, 0, sizeof(param));
    param.name = name;
    param.index = index;
    param.arraySize = 1;
    param.elementCount = elementCount;
    param.rows = static_cast<uint8_t>(rows);
    param.columns = static_cast<uint8_t>(columns);
    param.isMatrix = matrix ? 1 : 0;
    ValueListFor(constantBuffer).push_back(param);
    // These sizes mirror what PrepareValueList writes: a matrix takes a 4-byte count and 16
    // floats, 4 + 64 = 68, and any other value a full 16-byte cell even if it is a scalar. Change
    // both together.
    const int bytes = matrix ? 68 : 16;
    m_ValuesSize += bytes;
    // The new entry sits unsorted at the end of its list and is missing from the name index until
    // Finalize runs.
    m_State = kChanged;
    NoteUsage(name, bytes, usage);
}

void GpuParameterSet::AddVectorParam(int name, int index, int elementCount, int columns, int constantBuffer,
                                     PropertyUsageRecord* usage)
{
    AppendValueParam(name, index, elementCount, 1, columns, false, constantBuffer, usage);
}

// Takes index and element count before the name, unlike AddVectorParam; as all are ints, the
// compiler will not notice swapped arguments. A per-draw matrix only fills its slot in
// m_BuiltinMatrices: it gets no cell in the prepared block, adds nothing to m_ValuesSize and is
// not noted as usage. A second one of the same name overwrites the slot.
void GpuParameterSet::AddMatrixParam(int index, int elementCount, int name, int rows, int columns, int constantBuffer,
                                     PropertyUsageRecord* usage)
{
    const int perDraw = PerDrawMatrixIndexOf(name);
    if (perDraw >= 0)
    {
        BuiltinMatrixBinding& binding = m_BuiltinMatrices.matrices[perDraw];
        binding.index = index;
        binding.rows = static_cast<int16_t>(rows);
        binding.columns = static_cast<int16_t>(columns);
        // The buffer's name, size and binding point are copied here, so the buffer has to be
        // complete by now; changes made to it later do not reach the binding.
        const bool inBuffer = constantBuffer >= 0 && constantBuffer < GetConstantBufferCount();
        binding.bufferName = inBuffer ? m_ConstantBuffers[constantBuffer]->name : 0;
        binding.bufferSize = inBuffer ? m_ConstantBuffers[constantBuffer]->size : 0;
        binding.bufferBindIndex = inBuffer ? m_ConstantBuffers[constantBuffer]->bindIndex : -1;
        return;
    }
    AppendValueParam(name, index, elementCount, rows, columns, true, constantBuffer, usage);
}

// The state is left alone because the name index covers value parameters only. The 12 bytes are
// the size of GpuTextureBinding.
void GpuParameterSet::AddTextureParam(int index, int samplerUnit, int name, int dimension, PropertyUsageRecord* usage)
{
    TextureParameter param = {name, index, samplerUnit, dimension};
    m_TextureParams.push_back(param);
    m_ValuesSize += 12;
    NoteUsage(name, 12, usage);
}

void GpuParameterSet::AddBufferParam(int index, int name, PropertyUsageRecord* usage)
{
    BufferParameter param = {name, index};
    m_BufferParams.push_back(param);
    m_ValuesSize += 4;
    NoteUsage(name, 4, usage);
}

// The set owns the new record until ClearConstantBuffers. Buffers are only appended, so the
// returned index stays valid until then and can be passed to the Add methods.
int GpuParameterSet::AddConstantBuffer(int name, int size, int bindIndex)
{
    ConstantBuffer* buffer = new ConstantBuffer();
    buffer->name = name;
    buffer->size = size;
    buffer->bindIndex = bindIndex;
    m_ConstantBuffers.push_back(buffer);
    m_State = kChanged;
    return GetConstantBufferCount() - 1;
}

void GpuParameterSet::ClearConstantBuffers()
{
    for (size_t i = 0; i < m_ConstantBuffers.size(); ++i)
        delete m_ConstantBuffers[i];
    m_ConstantBuffers.clear();
    // The name index may still hold groups that point at the deleted buffers, so it has to be
    // rebuilt before the next lookup.
    m_State = kChanged;
}

namespace
{
bool ValueParamNameLess(const GpuParameterSet::ValueParameter& a, const GpuParameterSet::ValueParameter& b)
{
    return a.name < b.name;
}

bool NameIndexLess(const GpuParameterSet::NameIndexEntry& a, const GpuParameterSet::NameIndexEntry& b)
{
    return a.name < b.name;
}

void AddNameIndexEntries(dynamic_array<GpuParameterSet::ValueParameter>& params, int group,
                         dynamic_array<GpuParameterSet::NameIndexEntry>& index)
{
    // Sorts the caller's list in place, and must do so before the loop, because the recorded
    // positions refer to the sorted order. Pointers into the list then lead to different
    // parameters.
    std::stable_sort(params.begin(), params.end(), ValueParamNameLess);
    for (size_t i = 0; i < params.size(); ++i)
    {
        GpuParameterSet::NameIndexEntry entry = {params[i].name, group, static_cast<int32_t>(i)};
        index.push_back(entry);
    }
}
}

void GpuParameterSet::Finalize()
{
    if (m_State != kChanged)
        return;
    m_NameIndex.clear();
    AddNameIndexEntries(m_ValueParams, -1, m_NameIndex);
    for (int i = 0; i < GetConstantBufferCount(); ++i)
        AddNameIndexEntries(m_ConstantBuffers[i]->values, i, m_NameIndex);
    // Global entries were added first, then each buffer in turn, and the stable sort keeps that
    // order among equal names. A name present in the global list and in buffer 1 is therefore
    // found in the global list.
    std::stable_sort(m_NameIndex.begin(), m_NameIndex.end(), NameIndexLess);
    m_State = kFinalized;
}

// The result points into one of the value lists, so do not keep it across further additions or
// clearing of the buffers. When the name is absent, `outGroup` is left untouched.
const GpuParameterSet::ValueParameter* GpuParameterSet::FindParam(int name, int* outGroup)
{
    Finalize();
    // Only the name takes part in the comparison; the two zeros are fillers.
    const NameIndexEntry key = {name, 0, 0};
    const NameIndexEntry* entry = std::lower_bound(m_NameIndex.begin(), m_NameIndex.end(), key, NameIndexLess);
    if (entry == m_NameIndex.end() || entry->name != name)
        return nullptr;
    if (outGroup != nullptr)
        *outGroup = entry->group;
    const dynamic_array<ValueParameter>& list = entry->group < 0 ? m_ValueParams : m_ConstantBuffers[entry->group]->values;
    return &list[entry->position];
}

// Textures are not in the name index, so this scans them in the order they were added and needs no
// Finalize.
const GpuParameterSet::TextureParameter* GpuParameterSet::FindTextureParam(int name) const
{
    for (size_t i = 0; i < m_TextureParams.size(); ++i)
    {
        if (m_TextureParams[i].name == name)
            return &m_TextureParams[i];
    }
    return nullptr;
}

namespace
{
// Property kinds whose values display lists may patch later.
bool IsPatchableKind(int kind)
{
    return kind == 1 || kind == 2 || kind == 4;
}

// The new bytes have no defined content, so the caller must fill them. The pointer holds only
// until the next append, which may move the storage; this is why patches store offsets.
uint8_t* AppendBytes(dynamic_array<uint8_t>& out, size_t count)
{
    const size_t at = out.size();
    out.resize_uninitialized(at + count);
    return out.data() + at;
}

void PrepareValueList(const dynamic_array<GpuParameterSet::ValueParameter>& params,
                      const Glintor::PropertySheet* properties, const void* context,
                      const BuiltinShaderParamValues& builtins, size_t blockStart, dynamic_array<uint8_t>& out,
                      GpuPatchList* patches)
{
    ShaderServices& shaders = GetShaderServices();
    for (size_t i = 0; i < params.size(); ++i)
    {
        const GpuParameterSet::ValueParameter& param = params[i];
        const int builtinKind = FastPropertyName::GetBuiltinKind(param.name);
        const int builtinIndex = FastPropertyName::GetBuiltinIndex(param.name);
        if (param.isMatrix || param.arraySize > 1)
        {
            // A matrix cell starts with its float count, and the values follow 4 bytes in. With
            // the block starting at 100 and this cell first, the patch offset is 104 - 100 = 4,
            // and the next cell begins at 68.
            uint8_t* cell = AppendBytes(out, 4 + 64);
            const int32_t count = 16;
            memcpy(cell, &count, 4);
            float* values = reinterpret_cast<float*>(cell + 4);
            // Built-in values are copied as they are now and get no patch entry; only values
            // resolved from properties can be patched.
            if (builtinKind == FastPropertyName::kBuiltinKindMatrix)
                memcpy(values, builtins.GetMatrix(builtinIndex).GetPtr(), 64);
            else
            {
                const int kind = shaders.ResolveMatrixParam(properties, context, param.name, values);
                AddGpuPatch(patches, kind, GpuPatchList::kMatrices, param.name, cell + 4 - out.data() - blockStart);
            }
            continue;
        }
        uint8_t* cell = AppendBytes(out, 16);
        float* values = reinterpret_cast<float*>(cell);
        if (builtinKind == FastPropertyName::kBuiltinKindVector)
        {
            memcpy(values, builtins.GetVector(builtinIndex).GetPtr(), 16);
            // A scalar still fills a whole vector cell, so the three unused floats are zeroed to
            // keep the block's bytes defined.
            if (param.columns == 1)
                values[1] = values[2] = values[3] = 0.0f;
        }
        else if (param.columns == 1)
        {
            values[1] = values[2] = values[3] = 0.0f;
            const int kind = shaders.ResolveFloatParam(properties, context, param.name, values[0]);
            AddGpuPatch(patches, kind, GpuPatchList::kFloats, param.name, cell - out.data() - blockStart);
        }
        else
        {
            const int kind = shaders.ResolveVectorParam(properties, context, param.name, values);
            AddGpuPatch(patches, kind, GpuPatchList::kVectors, param.name, cell - out.data() - blockStart);
        }
    }
}
}

// Does nothing without a patch list, so callers need no check of their own. `list` is a
// GpuPatchList::Kind and must be below kKindCount. The entry's value pointer starts out null.
void AddGpuPatch(GpuPatchList* patches, int kind, int list, int name, size_t offset)
{
    if (patches == nullptr || !IsPatchableKind(kind))
        return;
    GpuPatchEntry entry = {name, static_cast<int32_t>(offset), nullptr};
    patches->lists[list].push_back(entry);
}

size_t GpuParameterSet::PrepareValues(const Glintor::PropertySheet* properties, const void* context,
                                      const BuiltinShaderParamValues& builtins, dynamic_array<uint8_t>& out,
                                      GpuPatchList* patches, bool* outCannotRecord)
{
    // Has to come before the first write, since it reorders the lists that set the layout: global
    // values by name, then each constant buffer's values by name, then textures and buffers as
    // added.
    Finalize();
    // `out` may already hold other blocks. Patch offsets count from here, so they stay right if
    // this block is copied elsewhere.
    const size_t blockStart = out.size();
    PrepareValueList(m_ValueParams, properties, context, builtins, blockStart, out, patches);
    for (int i = 0; i < GetConstantBufferCount(); ++i)
        PrepareValueList(m_ConstantBuffers[i]->values, properties, context, builtins, blockStart, out, patches);

    ShaderServices& shaders = GetShaderServices();
    for (size_t i = 0; i < m_TextureParams.size(); ++i)
    {
        const TextureParameter& param = m_TextureParams[i];
        GpuTextureBinding binding;
        // The binding is copied into the block whole, padding included, so each byte needs a
        // value; a built-in texture also keeps its mip bias of 0 from here.
        memset(&binding, 0, sizeof(binding));
        const size_t offset = out.size() - blockStart;
        if (FastPropertyName::GetBuiltinKind(param.name) == FastPropertyName::kBuiltinKindTexture)
        {
            const BuiltinTextureEntry& entry = builtins.textures[FastPropertyName::GetBuiltinIndex(param.name)];
            binding.textureID = entry.texture.m_ID;
            binding.dimension = static_cast<uint8_t>(entry.dimension & 0xF);
        }
        else
        {
            const int kind = shaders.ResolveTextureParam(properties, context, param.name, binding);
            // The flag is only ever raised, so the caller has to start it at false. Kind 4 is
            // patchable too, so such a texture still gets its patch entry below.
            if (patches != nullptr && kind == 4 && outCannotRecord != nullptr)
                *outCannotRecord = true;
            AddGpuPatch(patches, kind, GpuPatchList::kTextures, param.name, offset);
        }
        memcpy(AppendBytes(out, sizeof(binding)), &binding, sizeof(binding));
    }
    for (size_t i = 0; i < m_BufferParams.size(); ++i)
    {
        int32_t handle = 0;
        const size_t offset = out.size() - blockStart;
        const int kind = shaders.ResolveBufferParam(properties, context, m_BufferParams[i].name, handle);
        AddGpuPatch(patches, kind, GpuPatchList::kBuffers, m_BufferParams[i].name, offset);
        memcpy(AppendBytes(out, 4), &handle, 4);
    }
    // This is a position in `out`, not the block's length. Starting at 100 with one vector, one
    // texture and one buffer, 16 + 12 + 4 bytes are written and the answer is 132.
    return out.size();
}

// --- Program creation --------------------------------------------------------------------

CreateGpuProgramOutput::CreateGpuProgramOutput() : parameters(nullptr), bindings(nullptr), usage(nullptr), shaderName(nullptr)
{
}

// Frees only what the getters made; usage and shaderName are borrowed. Code that keeps the
// parameters or bindings longer must set the pointer here to null first.
CreateGpuProgramOutput::~CreateGpuProgramOutput()
{
    delete parameters;
    delete bindings;
}

// A null `parameters` after creation thus means that nobody asked for them.
GpuParameterSet& CreateGpuProgramOutput::GetParams()
{
    if (parameters == nullptr)
        parameters = new GpuParameterSet();
    return *parameters;
}

VertexInputBindings& CreateGpuProgramOutput::GetBindings()
{
    if (bindings == nullptr)
        bindings = new VertexInputBindings();
    return *bindings;
}

ORVIX_DEFINE_HOOK_SLOT(GLES3GpuProgramFactory, GpuProgramFactory)
ORVIX_DEFINE_HOOK_SLOT(GLESGpuProgramFactory, GpuProgramFactory)
ORVIX_DEFINE_HOOK_SLOT(MetalGpuProgramFactory, GpuProgramFactory)

namespace
{
// GPU-program creation errors carry the log flag 512 besides the error mode.
const int kGpuProgramErrorMode = kLogModeError | 512;

// A kind whose hook holds no factory yields null without a message.
GpuProgram* MakeProgramOfKind(GpuProgramKind kind, const char* source, CreateGpuProgramOutput& output)
{
    GpuProgramFactory factory = nullptr;
    switch (kind)
    {
        case kGpuProgramKindGLES3: factory = GetGLES3GpuProgramFactoryHook().Get(); break;
        case kGpuProgramKindGLES: factory = GetGLESGpuProgramFactoryHook().Get(); break;
        case kGpuProgramKindMetal: factory = GetMetalGpuProgramFactoryHook().Get(); break;
        default: break;
    }
    return factory != nullptr ? factory(source, output) : nullptr;
}
}

// Null has several causes: a text for another renderer is dropped silently, while error, empty and
// unknown texts are logged first. A factory may also answer null.
GpuProgram* CreateGpuProgramForRenderer(int renderer, const char* text, CreateGpuProgramOutput& output)
{
    const GpuProgramKind kind = GetGpuProgramKind(text);
    switch (kind)
    {
        case kGpuProgramKindDesktopGLSL:
        case kGpuProgramKindOtherBackend:
            return nullptr;
        case kGpuProgramKindGLES3:
            // Skips the 7 characters of "!!GLES3"; the case below skips the 6 of "!!GLES". These
            // numbers must follow the prefixes in GetGpuProgramKind.
            return renderer == kGfxRendererOpenGLES30 ? MakeProgramOfKind(kind, text + 7, output) : nullptr;
        case kGpuProgramKindGLES:
            return renderer == kGfxRendererOpenGLES20 ? MakeProgramOfKind(kind, text + 6, output) : nullptr;
        case kGpuProgramKindMetal:
            return renderer == kGfxRendererMetal ? MakeProgramOfKind(kind, text, output) : nullptr;
        case kGpuProgramKindError:
            PrintConsoleLog("Shader had programs with errors, disabling subshader\n");
            return nullptr;
        case kGpuProgramKindNone:
            ReportMessageAtLine("GpuProgram creation error: empty shader string", kGpuProgramErrorMode, __LINE__);
            return nullptr;
        default:
        {
            // Room for ten characters and the terminator; snprintf cuts the rest, so "vs_6_0 main"
            // is shown as "vs_6_0 mai". The text cannot be null here, as null is classed as empty.
            char start[11];
            snprintf(start, sizeof(start), "%s", text);
            char message[256];
            snprintf(message, sizeof(message),
                     "Failed to create a shader variant (starts with '%s'). You probably have precompiled shader asset from an old Orvix version.",
                     start);
            ReportMessageAtLine(message, kGpuProgramErrorMode, __LINE__);
            return nullptr;
        }
    }
}

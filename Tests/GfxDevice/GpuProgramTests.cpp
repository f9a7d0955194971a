/*
 * Checks how program text is classified, skipped or rejected, how it is split into define blocks,
 * and how a program's parameters are stored and filled with values. The text tests follow a
 * program from its prefix, which names the kind, to CreateGpuProgram, which returns null silently
 * for another renderer's text and prints a message for broken text. The parameter tests add
 * parameters to a GpuParameterSet, look them up by interned name, and then read the bytes
 * PrepareValues writes.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <string>

#include "Runtime/GfxDevice/Shaders/GpuProgram.h"
#include "Runtime/GfxDevice/Shaders/ShaderPropertyName.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/GfxDevice/RecordingDeviceTestSupport.h"

namespace gpu_program_tests
{
struct KindCase
{
    const char* text;
    GpuProgramKind kind;
};

TEST(GpuProgramText, PrefixesNameTheKind)
{
    // "!!GLES" is also the beginning of "!!GLES3", so the longer prefix has to win. "!!error"
    // counts only as the whole text: one more character makes the kind unknown.
    const KindCase cases[] = {{"!!GLES3#version 300 es", kGpuProgramKindGLES3}, {"!!GLES\nvoid", kGpuProgramKindGLES},
                              {"!!GLSL", kGpuProgramKindDesktopGLSL},          {"metal_vs x", kGpuProgramKindMetal},
                              {"ps_4_0_level_9 x", kGpuProgramKindOtherBackend}, {"3.0-!!ARBfp1.0", kGpuProgramKindOtherBackend},
                              {"!!error", kGpuProgramKindError},                {"!!errorX", kGpuProgramKindUnknown},
                              {"", kGpuProgramKindNone}};
    for (const KindCase& c : cases)
        EXPECT_EQ(c.kind, GetGpuProgramKind(c.text)) << c.text;
}

TEST(GpuProgramText, OtherRenderersSkipTextsThatAreNotTheirs)
{
    EXPECT_TRUE(IsProgramTextForOtherRenderer("!!GLES3 x", kGfxRendererOpenGLES20));
    EXPECT_FALSE(IsProgramTextForOtherRenderer("!!GLES3 x", kGfxRendererOpenGLES30));
    // Each of the two GLES versions takes its own text only; the newer renderer does not fall back
    // to the older kind.
    EXPECT_TRUE(IsProgramTextForOtherRenderer("!!GLES x", kGfxRendererOpenGLES30));
    EXPECT_TRUE(IsProgramTextForOtherRenderer("metal_fs", kGfxRendererOpenGLES30));
    EXPECT_TRUE(IsProgramTextForOtherRenderer("vs_5_0", kGfxRendererMetal));
    EXPECT_FALSE(IsProgramTextForOtherRenderer("!!GLSL", kGfxRendererNull));
    // An error text belongs to no renderer and is never skipped, so that creation gets to report
    // it.
    EXPECT_FALSE(IsProgramTextForOtherRenderer("!!error", kGfxRendererOpenGLES30));
}

TEST(GpuProgramText, CreationReportsUnknownAndEmptyTextsAndSkipsOtherRenderers)
{
    RecordingGfxDevice gles2(kGfxRendererOpenGLES20);
    CapturedConsole console;
    CreateGpuProgramOutput output;
    EXPECT_EQ(nullptr, gles2.CreateGpuProgram("!!GLES3 void main() {}", output));
    // Checked before the other calls, because the captured text accumulates. Text for another
    // renderer is an expected case and prints nothing.
    EXPECT_EQ("", console.Text());
    EXPECT_EQ(nullptr, gles2.CreateGpuProgram("abcdefghijkl", output));
    EXPECT_TRUE(console.Contains("Failed to create a shader variant (starts with 'abcdefghij'). You probably have "
                                 "precompiled shader asset from an old Orvix version."));
    // The message quotes the first ten characters of the twelve, so the eleventh must not appear.
    EXPECT_FALSE(console.Contains("abcdefghijk"));
    EXPECT_EQ(nullptr, gles2.CreateGpuProgram("", output));
    EXPECT_TRUE(console.Contains("GpuProgram creation error: empty shader string"));
    EXPECT_EQ(nullptr, gles2.CreateGpuProgram("!!error", output));
    EXPECT_TRUE(console.Contains("Shader had programs with errors, disabling subshader\n"));
}

struct BlockCase
{
    const char* source;
    const char* blocks;
    const char* remainder;
};

TEST(GpuProgramText, DefineBlocksSplitNestedIfsAndIgnoreLongerNames)
{
    // A block is what stands between the #ifdef and its matching #endif. The newline after the
    // #ifdef stays in the body, while the one after the #endif is dropped. In the first row the
    // body is therefore "\nvs\n", and "common\n" joins directly with "tail". Bodies of several
    // blocks are appended in source order.
    const BlockCase cases[] = {
        {"common\n#ifdef VERTEX\nvs\n#endif\ntail", "\nvs\n", "common\ntail"},
        // Nested #if pairs stay in the body.
        {"#ifdef VERTEX\na\n#if X\nb\n#endif\nc\n#endif\n", "\na\n#if X\nb\n#endif\nc\n", ""},
        // VERTEXLIGHT_ON is not a block of VERTEX.
        {"#ifdef VERTEXLIGHT_ON\nx\n#endif\n", "", "#ifdef VERTEXLIGHT_ON\nx\n#endif\n"},
        // No block: the whole text is the remainder.
        {"just text", "", "just text"},
        // A block without its #endif stays in the remainder with what follows.
        {"a\n#ifdef VERTEX\nb\n", "", "a\n#ifdef VERTEX\nb\n"},
        // Two blocks, one after the other.
        {"#ifdef VERTEX\n1\n#endif\nmid\n#ifdef VERTEX\n2\n#endif\nend", "\n1\n\n2\n", "mid\nend"}};
    for (const BlockCase& c : cases)
    {
        // New strings for each row, so no text from an earlier row can reach the comparison.
        EngineString blocks;
        EngineString remainder;
        ExtractDefineBlocks("VERTEX", c.source, blocks, remainder);
        EXPECT_EQ(c.blocks, std::string(blocks.c_str())) << c.source;
        EXPECT_EQ(c.remainder, std::string(remainder.c_str())) << c.source;
    }
}

TEST(GpuProgramText, ArrayNamesEndInBracketZeroOrHaveSeveralElements)
{
    bool brackets = false;
    EXPECT_TRUE(IsArrayParameterName("_Colors[0]", 10, 1, brackets));
    EXPECT_TRUE(brackets);
    // Several elements make an array even without a bracket suffix. The flag is still true from
    // the call above, so reading false afterwards shows that it is written on every path tested
    // here.
    EXPECT_TRUE(IsArrayParameterName("_Array", 6, 4, brackets));
    EXPECT_FALSE(brackets);
    // The suffix needs a name in front of it; "[0]" alone is not an array.
    EXPECT_FALSE(IsArrayParameterName("[0]", 3, 1, brackets));
    EXPECT_FALSE(IsArrayParameterName("_Color", 6, 1, brackets));
}

TEST(GpuParameterSet, FindParamLooksUpByNameAcrossConstantBuffers)
{
    GpuParameterSet params;
    PropertyUsageRecord usage;
    const int color = FastPropertyName::Intern("_ParamSetColor");
    const int scale = FastPropertyName::Intern("_ParamSetScale");
    const int block = FastPropertyName::Intern("_ParamSetBlock");
    // A buffer argument of -1 places the parameter outside any constant buffer. FindParam reports
    // the same -1 as the group, and for a parameter inside a block the index of that block.
    params.AddVectorParam(scale, 3, 0, 1, -1, &usage);
    params.AddVectorParam(color, 7, 0, 4, -1, &usage);
    const int buffer = params.AddConstantBuffer(block, 64, 2);
    params.AddMatrixParam(16, 1, FastPropertyName::Intern("_ParamSetMatrix"), 4, 4, buffer, &usage);
    params.AddMatrixParam(0, 1, FastPropertyName::Intern("glstate_matrix_mvp"), 4, 4, buffer, &usage);
    // Starts at a value that neither lookup returns, so both checks prove that FindParam wrote the
    // group.
    int group = 5;
    const GpuParameterSet::ValueParameter* found = params.FindParam(color, &group);
    ASSERT_NE(nullptr, found);
    EXPECT_EQ(7, found->index);
    EXPECT_EQ(-1, group);
    ASSERT_NE(nullptr, params.FindParam(FastPropertyName::Intern("_ParamSetMatrix"), &group));
    EXPECT_EQ(0, group);
    EXPECT_EQ(nullptr, params.FindParam(FastPropertyName::Intern("_ParamSetMissing")));
    // The per-draw matrix only fills its binding, inside the block.
    const BuiltinMatrixBinding& mvp = params.GetBuiltinMatrixBindings().matrices[kPerDrawMatMVP];
    EXPECT_EQ(0, mvp.index);
    EXPECT_EQ(block, mvp.bufferName);
    EXPECT_EQ(64, mvp.bufferSize);
    EXPECT_EQ(2, mvp.bufferBindIndex);
    // A per-draw matrix the program does not use keeps -1 as its buffer binding.
    EXPECT_EQ(-1, params.GetBuiltinMatrixBindings().matrices[kPerDrawMatMV].bufferBindIndex);
    // Usage: the three material properties, with their value sizes; no built-ins.
    EXPECT_EQ(3u, usage.names.size());
    // A vector takes 16 bytes even when it has one component, as _ParamSetScale does. A matrix
    // takes a 4-byte count and 64 bytes of floats, so the total is 16 + 16 + 68 = 100. The
    // per-draw matrix adds nothing.
    EXPECT_EQ(16 + 16 + 68, usage.byteCount);
    EXPECT_EQ(16 + 16 + 68, params.GetValuesSize());
}

TEST(GpuParameterSet, PreparedValuesTakeBuiltinsFromTheDeviceAndDefaultsOtherwise)
{
    RecordingGfxDevice device;
    BuiltinShaderParamValues& builtins = device.GetBuiltinParamValues();
    // Has to be set before PrepareValues, which copies the current built-in values into the
    // output.
    builtins.SetVector(kShaderVecWorldSpaceCameraPos, Vector4f(1, 2, 3, 4));
    GpuParameterSet params;
    params.AddVectorParam(FastPropertyName::Intern("_WorldSpaceCameraPos"), 0, 0, 4, -1, nullptr);
    params.AddVectorParam(FastPropertyName::Intern("_PreparedFloat"), 1, 0, 1, -1, nullptr);
    params.AddMatrixParam(2, 1, FastPropertyName::Intern("orvix_MatrixV"), 4, 4, -1, nullptr);
    params.AddTextureParam(0, 0, FastPropertyName::Intern("_PreparedTexture"), kTexDim2D, nullptr);
    dynamic_array<uint8_t> out(kMemTempAlloc);
    const size_t end = params.PrepareValues(nullptr, nullptr, builtins, out, nullptr, nullptr);
    // The returned offset is the end of the values, 100 bytes here, and not the end of the buffer:
    // the texture bindings follow from there.
    ASSERT_EQ(size_t(params.GetValuesSize()), end);
    // Values follow the parameters in their (name-sorted) order.
    size_t offset = 0;
    const dynamic_array<GpuParameterSet::ValueParameter>& values = params.GetValueParams();
    for (size_t i = 0; i < values.size(); ++i)
    {
        const char* name = FastPropertyName::NameOf(values[i].name);
        if (values[i].isMatrix)
        {
            int32_t count = 0;
            // A matrix record starts with its number of floats, 16, followed by the floats
            // themselves, 4 + 64 = 68 bytes in all. The fields are copied out with memcpy because
            // the buffer is plain bytes.
            memcpy(&count, out.data() + offset, 4);
            EXPECT_EQ(16, count) << name;
            offset += 68;
            continue;
        }
        float vector[4];
        memcpy(vector, out.data() + offset, 16);
        // A parameter that is neither built in nor supplied by the caller is filled with zeros,
        // not left unwritten.
        const Vector4f expected = strcmp(name, "_WorldSpaceCameraPos") == 0 ? Vector4f(1, 2, 3, 4) : Vector4f(0, 0, 0, 0);
        EXPECT_EQ(expected, Vector4f(vector[0], vector[1], vector[2], vector[3])) << name;
        offset += 16;
    }
    // The texture without shaders is no texture.
    GpuTextureBinding binding;
    // After the loop the offset stands at the end of the values, where the first texture binding
    // begins.
    memcpy(&binding, out.data() + offset, sizeof(binding));
    EXPECT_EQ(0u, binding.textureID);
}
}

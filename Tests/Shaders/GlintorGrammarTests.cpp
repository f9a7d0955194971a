/*
 * Feeds shader text to the Glintor parser and checks both the object tree it returns and the
 * messages it leaves in ShaderErrors. Most of the language is covered by one table, where a row
 * gives a text, whether a tree must come back, the exact messages and an optional check of the
 * tree. The later tests cover what does not fit a row: nesting depth, NUL bytes, very long texts,
 * refused input and the shader name kept after a parse. Passes and sub-programs are reached
 * through raw pointers into the tree, so they may be used only while the owning ParserShader is
 * alive.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "Runtime/GfxDevice/Shaders/ShaderPropertyName.h"
#include "Runtime/Shaders/Glintor/ParserObjects.h"
#include "Runtime/Shaders/Glintor/ShaderErrors.h"
#include "Tests/Shaders/ShaderErrorsText.h"
#include "Runtime/Shaders/Glintor/ShaderParser.h"
#include "Runtime/Shaders/Glintor/ShaderTags.h"
#include "Runtime/Shaders/ShaderKeywords.h"

namespace glintor_grammar_tests
{
using namespace Glintor;

// Takes ownership of the tree that ParseShaderText returns. Null means the parse failed, but a
// tree can also come back together with errors or warnings, so callers check the pointer and the
// messages separately.
std::unique_ptr<ParserShader> Parse(const std::string& text, ShaderErrors& errors, int renderer = 11)
{
    // The size is passed explicitly, so a NUL byte inside the string reaches the parser as part of
    // the text.
    return std::unique_ptr<ParserShader>(ParseShaderText(text.data(), text.size(), renderer, errors));
}

// The one pass of the one subshader.
const ParserPass& OnlyPass(const ParserShader& shader)
{
    // These are EXPECT checks because the ASSERT macros return without a value, which a function
    // returning a reference cannot do. Call this only for a shader known to have one subshader
    // with one pass.
    EXPECT_EQ(1u, shader.m_SubShaders.size());
    EXPECT_EQ(1u, shader.m_SubShaders[0]->m_Passes.size());
    const ParserBasePass* pass = shader.m_SubShaders[0]->m_Passes[0];
    EXPECT_EQ(kParserPassNormal, pass->m_Kind);
    // The pass list holds base pointers, and m_Kind tells which derived type is behind each one.
    // The downcast is valid only for kParserPassNormal.
    return *static_cast<const ParserPass*>(pass);
}

// Builds on OnlyPass, so it too needs a shader with a single pass, and that pass must hold exactly
// one vertex sub-program.
const ParserSubProgram& OnlyVertexProgram(const ParserShader& shader)
{
    const ParserPass& pass = OnlyPass(shader);
    EXPECT_TRUE(pass.m_Programs[kProgramStageVertex] != nullptr);
    EXPECT_EQ(1u, pass.m_Programs[kProgramStageVertex]->size());
    return *pass.m_Programs[kProgramStageVertex]->front();
}

std::string InPass(const std::string& body)
{
    return "Shader \"S\" { SubShader { Pass { " + body + " } } }";
}

// A FloatVal holds either a number or a reference to a property, and a name of -1 means no
// property. Checking both catches a value that has the right number but is still bound to a
// property. The comparison is exact, so use values a float can represent, such as 0.5.
void ExpectLiteral(float value, const FloatVal& v)
{
    EXPECT_EQ(value, v.val);
    EXPECT_EQ(-1, v.name);
}

// One row of the grammar table. The expected result and the expected messages are separate fields
// because they vary independently: a text with #error still parses, yet reports an error.
struct GrammarCase
{
    // The constructor lets a row leave out the renderer and pass nullptr as the check, which
    // becomes an empty std::function that the loop skips.
    GrammarCase(const char* what_, std::string text_, bool parses_, std::string errors_,
                std::function<void(const ParserShader&)> check_, int renderer_ = 11)
        : what(what_), text(std::move(text_)), parses(parses_), errors(std::move(errors_)), check(std::move(check_)),
          renderer(renderer_)
    {
    }
    const char* what;
    std::string text;
    bool parses;
    // Compared with the output of DescribeErrors: E or W, the line number, a colon and the
    // message, with entries joined by '|'. An empty string means no messages at all, so an
    // unexpected warning fails the row too.
    std::string errors;
    std::function<void(const ParserShader&)> check;
    int renderer; // 11: the OpenGL ES 3.0 device, which keeps every sub-program
};

TEST(GlintorGrammar, ConstructsStatesAndMessages)
{
    // Row order does not matter, since each row is parsed on its own with a fresh error list.
    const GrammarCase cases[] = {
        {"one empty pass has the default state", InPass(""), true, "",
         [](const ParserShader& s) {
             const ParserPass& pass = OnlyPass(s);
             ExpectLiteral(4, pass.m_State.m_ZTest);
             ExpectLiteral(1, pass.m_State.m_ZWrite);
             ExpectLiteral(2, pass.m_State.m_Cull);
             ExpectLiteral(1, pass.m_State.m_SrcBlend);
             ExpectLiteral(0, pass.m_State.m_DstBlend);
             ExpectLiteral(15, pass.m_State.m_ColorMask);
             ExpectLiteral(8, pass.m_State.m_Stencil.comp);
             ExpectLiteral(255, pass.m_State.m_StencilReadMask);
             // The fog defaults are property references, not numbers, so a pass without a Fog
             // block still takes its fog from these two names.
             EXPECT_EQ(FastPropertyName::Intern("orvix_FogStart"), pass.m_State.m_FogStart.name);
             EXPECT_EQ(FastPropertyName::Intern("orvix_FogColor"), pass.m_State.m_FogColor.name);
             EXPECT_EQ(-1, pass.m_State.m_FogMode);
             EXPECT_EQ(-1, pass.m_State.m_GpuProgramID);
             EXPECT_TRUE(pass.m_TextureStages.empty());
             // A stage's list stays null until a Program block fills it, so code that walks the
             // stages must test the pointer and not just the size.
             for (ParserProgramList* list : pass.m_Programs)
                 EXPECT_TRUE(list == nullptr);
         }},
        {"an empty body parses", "Shader \"S\" { }", true, "",
         [](const ParserShader& s) {
             EXPECT_EQ("S", s.m_Name);
             EXPECT_TRUE(s.m_SubShaders.empty());
         }},
        {"a subshader needs a pass", "Shader \"S\" { SubShader { } }", false, "E1:Parse error: syntax error", nullptr},
        {"a subshader ends with a pass", "Shader \"S\" { SubShader { Pass { } ZWrite Off } }", false,
         "E1:Parse error: syntax error", nullptr},
        {"state commands come before texture stages", InPass("SetTexture [_A] ZWrite Off"), false,
         "E1:Parse error: syntax error", nullptr},
        {"nothing follows the shader", "Shader \"S\" { } X", false, "E1:Parse error: syntax error", nullptr},
        {"a two-factor blend sets the alpha factors too", InPass("Blend SrcAlpha OneMinusSrcAlpha"), true, "",
         [](const ParserShader& s) {
             const ParserPassState& st = OnlyPass(s).m_State;
             ExpectLiteral(5, st.m_SrcBlend);
             ExpectLiteral(10, st.m_DstBlend);
             // No alpha pair was written, so the colour factors 5 and 10 are copied to it.
             ExpectLiteral(5, st.m_SrcBlendAlpha);
             ExpectLiteral(10, st.m_DstBlendAlpha);
         }},
        {"blend off", InPass("Blend SrcAlpha One, Zero DstAlpha Blend Off"), true, "",
         [](const ParserShader& s) {
             const ParserPassState& st = OnlyPass(s).m_State;
             // The first command sets four different factors. Blend Off must put all four back to
             // 1, 0, 1, 0; resetting only the colour pair would leave Zero and DstAlpha behind in
             // the alpha pair.
             ExpectLiteral(1, st.m_SrcBlend);
             ExpectLiteral(0, st.m_DstBlend);
             ExpectLiteral(1, st.m_SrcBlendAlpha);
             ExpectLiteral(0, st.m_DstBlendAlpha);
         }},
        {"values may name properties", InPass("ZTest [_ZT] Cull Front ZWrite [_ZW] AlphaTest On 0.5 Color [_C]"), true,
         "",
         [](const ParserShader& s) {
             const ParserPassState& st = OnlyPass(s).m_State;
             // A bracketed value is stored as an interned property id, while a keyword such as
             // Front becomes a plain number in the same kind of field.
             EXPECT_EQ(FastPropertyName::Intern("_ZT"), st.m_ZTest.name);
             EXPECT_EQ(FastPropertyName::Intern("_ZW"), st.m_ZWrite.name);
             ExpectLiteral(1, st.m_Cull);
             ExpectLiteral(4, st.m_AlphaTest);
             ExpectLiteral(0.5f, st.m_AlphaRef);
             EXPECT_EQ(FastPropertyName::Intern("_C"), st.m_Color.name);
         }},
        {"a pass keeps the subshader's earlier tags",
         "Shader \"S\" { SubShader { Tags { Queue = Geometry } Pass { Tags { \"Queue\" = \"Transparent\" "
         "LightMode = A LightMode = B } } Tags { RenderType = Opaque } Pass { } } }",
         true, "",
         [](const ParserShader& s) {
             // ASSERT is allowed here because the lambda returns void. It leaves only the lambda,
             // so the table goes on with the next row.
             ASSERT_EQ(2u, s.m_SubShaders.at(0)->m_Passes.size());
             const ParserPass& pass = *static_cast<const ParserPass*>(s.m_SubShaders[0]->m_Passes[0]);
             // The subshader's Queue was written first and beats the pass's own "Transparent".
             // Looking it up as QUEUE also shows that tag names ignore case.
             EXPECT_EQ(GetShaderTagID("Geometry"), pass.m_Tags.at(GetShaderTagID("QUEUE")));
             // Within a single Tags block the rule is the opposite: the later LightMode replaces
             // the earlier one, so B is kept and A is lost.
             EXPECT_EQ(GetShaderTagID("B"), pass.m_Tags.at(GetShaderTagID("lightmode")));
             // RenderType comes after this pass in the text, so the pass must not see it.
             EXPECT_EQ(0u, pass.m_Tags.count(GetShaderTagID("RenderType")));
             // Tags written after a pass still count for the subshader.
             EXPECT_EQ(GetShaderTagID("Opaque"), s.m_SubShaders[0]->m_Tags.at(GetShaderTagID("RenderType")));
         }},
        {"tags after the last pass", "Shader \"S\" { SubShader { Pass { } Tags { A = B } } }", false,
         "E1:Parse error: syntax error", nullptr},
        {"combine with operator and scale", InPass("SetTexture [_A] { Combine texture * primary Double }"), true, "",
         [](const ParserShader& s) {
             const TextureStage& stage = OnlyPass(s).m_TextureStages.at(0);
             EXPECT_EQ(FastPropertyName::Intern("_A"), stage.m_TextureName);
             EXPECT_EQ(0x02010103u, stage.m_ColorCombiner);
             // Without a comma the alpha combiner is an exact copy of the colour combiner, scale
             // included.
             EXPECT_EQ(0x02010103u, stage.m_AlphaCombiner);
         }},
        {"separate alpha combiner", InPass("SetTexture [_A] { Combine previous, texture } SetTexture [_B]"), true, "",
         [](const ParserShader& s) {
             const ParserPass& pass = OnlyPass(s);
             ASSERT_EQ(2u, pass.m_TextureStages.size());
             EXPECT_EQ(0x01000000u, pass.m_TextureStages[0].m_ColorCombiner);
             // An alpha combiner written after a comma has the bits 0x00040004 set, which a copied
             // one does not have.
             EXPECT_EQ(0x01050004u, pass.m_TextureStages[0].m_AlphaCombiner);
             // The second stage has no option block, so this is the value a stage starts with.
             EXPECT_EQ(0x01010000u, pass.m_TextureStages[1].m_ColorCombiner);
         }},
        {"lerp, multiply-add and one-minus sources",
         InPass("SetTexture [_A] { Combine texture Lerp(constant) previous Quad, One - texture * primary + constant }"),
         true, "",
         [](const ParserShader& s) {
             const TextureStage& stage = OnlyPass(s).m_TextureStages.at(0);
             EXPECT_EQ(0x04018200u, stage.m_ColorCombiner);
             // The shift binds tighter than the ors, so the parts add up to 0x010DA306. The last
             // term is the same pair of bits seen in the other separately written alpha combiner.
             EXPECT_EQ(0x01090000u | 0xA3u << 8 | 0x02u | 0x00040004u, stage.m_AlphaCombiner);
         }},
        {"removed combiners warn", InPass("SetTexture [_A] { Combine texture Dot3 primary }"), true,
         "W1:Support for SetTexture combiner dot3 has been removed",
         [](const ParserShader& s) { EXPECT_EQ(0x01010203u, OnlyPass(s).m_TextureStages.at(0).m_ColorCombiner); }},
        {"texture matrices", InPass("SetTexture [_A] { Matrix [Orvix_LightmapMatrix] } SetTexture [_B] { Matrix [orvix_LightmapMatrix] }"),
         true, "W1:Fixed function texture matrix 'Orvix_LightmapMatrix' used; they don't do anything now",
         [](const ParserShader& s) {
             // The match is case-sensitive. The name with a capital O only produces the warning,
             // and the lower-case spelling alone sets the flag.
             EXPECT_FALSE(OnlyPass(s).m_TextureStages.at(0).m_UsesLightmapMatrix);
             EXPECT_TRUE(OnlyPass(s).m_TextureStages.at(1).m_UsesLightmapMatrix);
         }},
        {"fallback with a number", "Shader \"S\" { Fallback \"Diffuse\", 1 }", true, "",
         [](const ParserShader& s) {
             // The number after the comma is accepted but does not become part of the name.
             EXPECT_EQ("Diffuse", s.m_FallbackName);
             EXPECT_FALSE(s.m_FallbackOff);
         }},
        {"fallback off keeps the name", "Shader \"S\" { Fallback \"A\" Category { Fallback Off } }", true, "",
         [](const ParserShader& s) {
             // Fallback Off sets a flag and leaves the name alone, so readers must test
             // m_FallbackOff before they use m_FallbackName. It also works from inside a Category.
             EXPECT_EQ("A", s.m_FallbackName);
             EXPECT_TRUE(s.m_FallbackOff);
         }},
        {"dependencies and custom editor", "Shader \"S\" { Dependency \"A\" = \"B\" CustomEditor \"E\" }", true, "",
         [](const ParserShader& s) {
             ASSERT_EQ(1u, s.m_Dependencies.size());
             EXPECT_EQ("A", s.m_Dependencies[0].first);
             EXPECT_EQ("B", s.m_Dependencies[0].second);
             EXPECT_EQ("E", s.m_CustomEditorName);
         }},
        {"two vertex blocks: the second wins",
         InPass("Program \"vp\" { SubProgram { \"one\" } }\nProgram \"vp\" { SubProgram { \"two\" } }"), true,
         "E2:Shader program of type 'vp' already exists",
         [](const ParserShader& s) { EXPECT_EQ("two", OnlyVertexProgram(s).m_Source); }},
        {"an unknown program type", InPass("Program \"%s%n\" { SubProgram { \"x\" } }"), true,
         "E1:Shader program had errors",
         [](const ParserShader& s) { EXPECT_TRUE(OnlyPass(s).m_Programs[kProgramStageVertex] == nullptr); }},
        {"a program outside a pass does nothing",
         "Shader \"S\" { SubShader { Program \"vp\" { SubProgram { \"x\" } } Pass { } } }", true, "",
         [](const ParserShader& s) { EXPECT_TRUE(OnlyPass(s).m_Programs[kProgramStageVertex] == nullptr); }},
        {"the ES 2.0 renderer keeps 'gles ' and skips others",
         InPass("Program \"vp\" { SubProgram \"gles \" { \"a\" } SubProgram \"d3d9\" { \"b\" Vector 0 [_X] } "
                "SubProgram \"gles3\" { \"c\" } }"),
         true, "", [](const ParserShader& s) { EXPECT_EQ("a", OnlyVertexProgram(s).m_Source); }, 8},
        {"an unknown renderer keeps every sub-program",
         InPass("Program \"vp\" { SubProgram \"gles \" { \"a\" } SubProgram \"d3d9\" { \"b\" } }"), true, "",
         [](const ParserShader& s) { EXPECT_EQ(2u, OnlyPass(s).m_Programs[kProgramStageVertex]->size()); }, 99},
        {"LOD and program ids truncate toward zero", "Shader \"S\" { SubShader { LOD 200.9 Pass { GpuProgramID -3.7 } } }",
         true, "",
         [](const ParserShader& s) {
             EXPECT_EQ(200, s.m_SubShaders[0]->m_LOD);
             // The pass carries its own copy of the LOD given in the subshader before it.
             EXPECT_EQ(200, OnlyPass(s).m_LOD);
             // -3.7 becomes -3; rounding down would give -4.
             EXPECT_EQ(-3, OnlyPass(s).m_State.m_GpuProgramID);
         }},
        {"numbers past the int range saturate",
         "Shader \"S\" { SubShader { LOD 3000000000 Pass { GpuProgramID -99999999999999999999 } } }", true, "",
         [](const ParserShader& s) {
             // Converting an out-of-range floating-point value to int is undefined in C++, so the
             // number has to be clamped first. 3000000000 is above INT_MAX and ends there, and the
             // large negative id ends at INT_MIN.
             EXPECT_EQ(INT_MAX, s.m_SubShaders[0]->m_LOD);
             EXPECT_EQ(INT_MIN, OnlyPass(s).m_State.m_GpuProgramID);
         }},
        {"pass and grab pass names are upper-cased",
         "Shader \"S\" { SubShader { Pass { Name \"base\" } GrabPass { Name \"grab\" \"_Tex\" Tags { A = B } } "
         "UsePass \"Other/BASE\" } }",
         true, "",
         [](const ParserShader& s) {
             const std::vector<ParserBasePass*>& passes = s.m_SubShaders[0]->m_Passes;
             ASSERT_EQ(3u, passes.size());
             // Only names declared with Name are upper-cased. The grab texture "_Tex" and the
             // UsePass path "Other/BASE" keep their case.
             EXPECT_EQ("BASE", passes[0]->m_Name);
             ASSERT_EQ(kParserPassGrab, passes[1]->m_Kind);
             const ParserGrabPass& grab = *static_cast<const ParserGrabPass*>(passes[1]);
             EXPECT_EQ("GRAB", grab.m_Name);
             EXPECT_EQ("_Tex", grab.m_TextureName);
             EXPECT_EQ(1u, grab.m_Tags.size());
             EXPECT_EQ(kParserPassUse, passes[2]->m_Kind);
             EXPECT_EQ("Other/BASE", passes[2]->m_Name);
         }},
        {"properties with attributes, tuples and ranges",
         "Shader \"S\" { Properties { [HideInInspector] [sRGB] [hdr] [Foo] _C (\"Col\", Color) = (1, 0.5, 0) "
         "_F (\"F\", Float) = (1, 2, 3, 4) _G (\"G\", Int) = 3 _R (\"R\", Range(0, 2)) = 1.5 } }",
         true, "",
         [](const ParserShader& s) {
             ASSERT_EQ(4u, s.m_Properties.size());
             const ParserProperty& c = s.m_Properties[0];
             EXPECT_EQ(kParserPropColor, c.m_Type);
             // The three known attributes turn into flag bits, with [hdr] recognised in lower
             // case, and are not listed as attributes. Only the unknown [Foo] stays in
             // m_Attributes.
             EXPECT_EQ(static_cast<uint32_t>(kPropFlagHideInInspector | kPropFlagGamma | kPropFlagHDR), c.m_Flags);
             ASSERT_EQ(1u, c.m_Attributes.size());
             EXPECT_EQ("Foo", c.m_Attributes[0]);
             // The tuple has three numbers, and the missing fourth is filled with 1.
             EXPECT_EQ(1.0f, c.m_DefaultValue[3]);
             EXPECT_EQ(0.5f, c.m_DefaultValue[1]);
             // Declared as Float, but the four-number default makes it a vector: the form of the
             // default decides the type here.
             EXPECT_EQ(kParserPropVector, s.m_Properties[1].m_Type);
             // Flags and attributes collected for _C must be cleared before the next property, or
             // _F would inherit them.
             EXPECT_EQ(0u, s.m_Properties[1].m_Flags);
             EXPECT_TRUE(s.m_Properties[1].m_Attributes.empty());
             EXPECT_EQ(kParserPropFloat, s.m_Properties[2].m_Type);
             EXPECT_EQ(3.0f, s.m_Properties[2].m_DefaultValue[0]);
             const ParserProperty& r = s.m_Properties[3];
             EXPECT_EQ(kParserPropRange, r.m_Type);
             // A range packs three numbers into the default array: the value first, then the lower
             // and upper limits.
             EXPECT_EQ(1.5f, r.m_DefaultValue[0]);
             EXPECT_EQ(0.0f, r.m_DefaultValue[1]);
             EXPECT_EQ(2.0f, r.m_DefaultValue[2]);
             EXPECT_EQ(5, r.m_TextureDimension);
         }},
        {"a texture property with a TexGen option",
         "Shader \"S\" { Properties { _T (\"T\", Cube) = \"white\" { TexGen CubeReflect 2D } } }", true,
         "W1:Fixed function TexGen used; it doesn't do anything now",
         [](const ParserShader& s) {
             ASSERT_EQ(1u, s.m_Properties.size());
             EXPECT_EQ(kParserPropTexture, s.m_Properties[0].m_Type);
             EXPECT_EQ("white", s.m_Properties[0].m_DefaultTexture);
             // The dimension comes from the declared type Cube. The 2D inside the option block
             // does not replace it.
             EXPECT_EQ(4, s.m_Properties[0].m_TextureDimension);
         }},
        {"after a texture without options a colour is no keyword",
         "Shader \"S\" { Properties { _T (\"T\", 2D) = \"white\" _C (\"C\", Color) = (1,1,1,1) } }", false,
         "E1:Parse error: syntax error", nullptr},
        {"after a texture without options a float still parses",
         "Shader \"S\" { Properties { _T (\"T\", 2D) = \"white\" _F (\"F\", Float) = 1 } }", true, "",
         [](const ParserShader& s) { EXPECT_EQ(2u, s.m_Properties.size()); }},
        {"channel bindings are validated",
         InPass("BindChannels { Bind \"normal\", normal Bind \"normal\", color Bind \"tangent\", texcoord2 }"), true,
         "E0:Invalid channel binding (1 to 1)",
         [](const ParserShader& s) {
             const ParserChannelBindings& ch = OnlyPass(s).m_State.m_Channels;
             // The source array is indexed by target and holds the source, with -1 for an unbound
             // target. Normal to normal stores 1 in slot 2, and tangent to texcoord2 stores 7 in
             // slot 6.
             EXPECT_EQ(1, ch.source[2]);
             // Normal to colour is the pair "1 to 1" in the expected error. The refused binding
             // leaves slot 1 unbound and does not disturb the valid ones around it.
             EXPECT_EQ(-1, ch.source[1]);
             EXPECT_EQ(7, ch.source[6]);
             // The masks mirror the array: targets 2 and 6 give 0x44, sources 1 and 7 give 0x82.
             // The refused pair must not add its target bit.
             EXPECT_EQ((1u << 2) | (1u << 6), ch.targetMask);
             EXPECT_EQ((1u << 1) | (1u << 7), ch.sourceMask);
         }},
        {"sub-program parameters and constant buffers",
         InPass("Program \"vp\" { SubProgram { Bind \"normal\" Color Vector 3 [_Color] Vector 4 [_V] 3 "
                "VectorHalf 5 [_H] 2 Float 6 [_F] ScalarBool 7 [_B] Matrix 0 [_M] MatrixHalf 1 [_MH] 3 "
                "SetTexture 0 [_A] 2D 1 SetTexture [_B] 2D SetBuffer 2 [_Buf] ConstBuffer \"CB\" 20 "
                "Vector 0 [_InCB] BindCB \"CB\" 1 Keywords { \"A_KEY\" } Keywords { \"POINT\" \"FOG_EXP\" } "
                "\"source\" } }"),
         true, "",
         [](const ParserShader& s) {
             const ParserSubProgram& p = OnlyVertexProgram(s);
             EXPECT_EQ("source", p.m_Source);
             // The same normal-to-colour pair that BindChannels refuses is accepted in a
             // sub-program, without a message.
             EXPECT_EQ(1, p.m_Channels.source[1]);
             // Vector, VectorHalf, Float and ScalarBool all land in this list and differ only by
             // type and dimension. The sixth vector, _InCB, is absent because it follows
             // ConstBuffer.
             ASSERT_EQ(5u, p.m_VectorParams.size());
             EXPECT_EQ("_Color", p.m_VectorParams[0].name);
             EXPECT_EQ(0, p.m_VectorParams[0].type);
             EXPECT_EQ(3, p.m_VectorParams[0].index);
             // A vector without a trailing count has 4 components; _V states 3 and gets 3.
             EXPECT_EQ(4, p.m_VectorParams[0].dimension);
             EXPECT_EQ(3, p.m_VectorParams[1].dimension);
             EXPECT_EQ(3, p.m_VectorParams[2].type);
             EXPECT_EQ(2, p.m_VectorParams[2].dimension);
             EXPECT_EQ(1, p.m_VectorParams[3].dimension);
             EXPECT_EQ(2, p.m_VectorParams[4].type);
             ASSERT_EQ(2u, p.m_MatrixParams.size());
             EXPECT_EQ(4, p.m_MatrixParams[0].rows);
             EXPECT_EQ(3, p.m_MatrixParams[1].type);
             // The trailing number of a matrix is its row count, which is 4 when left out, as for
             // _M.
             EXPECT_EQ(3, p.m_MatrixParams[1].rows);
             ASSERT_EQ(2u, p.m_TextureParams.size());
             EXPECT_EQ(0, p.m_TextureParams[0].index);
             EXPECT_EQ(1, p.m_TextureParams[0].sampler);
             EXPECT_EQ(2, p.m_TextureParams[0].dimension);
             // _B is written without an index and gets 1, after the explicit 0 of _A.
             EXPECT_EQ(1, p.m_TextureParams[1].index);
             EXPECT_EQ(1, p.m_TextureParams[1].sampler);
             ASSERT_EQ(1u, p.m_BufferParams.size());
             EXPECT_EQ(2, p.m_BufferParams[0].index);
             ASSERT_EQ(1u, p.m_ConstantBuffers.size());
             EXPECT_EQ(20, p.m_ConstantBuffers[0].size);
             // Parameters after a ConstBuffer line belong to that buffer and not to the
             // sub-program's own lists.
             ASSERT_EQ(1u, p.m_ConstantBuffers[0].vectorParams.size());
             EXPECT_EQ("_InCB", p.m_ConstantBuffers[0].vectorParams[0].name);
             ASSERT_EQ(1u, p.m_ConstantBufferBindings.size());
             EXPECT_EQ(1, p.m_ConstantBufferBindings[0].index);
             std::string keywords;
             KeywordMaskToString(p.m_Keywords, keywords);
             // Only the second Keywords block shows up in the mask; A_KEY from the first does not.
             // The names come out in the order KeywordMaskToString uses, not in source order.
             EXPECT_EQ("FOG_EXP POINT", keywords);
         }},
        {"material, fog and stencil blocks",
         InPass("Material { Diffuse (1, 0, 0) Shininess [_Sh] } Fog { Mode Linear Range 1, [_End] Color (0,0,1,1) } "
                "Stencil { Ref 3 Comp Equal Pass Replace ZFailBack IncrWrap } ColorMaterial AmbientAndDiffuse "
                "Lighting On"),
         true, "",
         [](const ParserShader& s) {
             const ParserPassState& st = OnlyPass(s).m_State;
             ExpectLiteral(1, st.m_Diffuse.x);
             // A colour of three numbers gets 1 as its fourth component, as in the property
             // defaults.
             ExpectLiteral(1, st.m_Diffuse.w);
             EXPECT_EQ(FastPropertyName::Intern("_Sh"), st.m_Shininess.name);
             EXPECT_EQ(1, st.m_FogMode);
             ExpectLiteral(1, st.m_FogStart);
             EXPECT_EQ(FastPropertyName::Intern("_End"), st.m_FogEnd.name);
             // Writing a literal colour must also drop the default orvix_FogColor reference,
             // otherwise the property would still be named.
             EXPECT_EQ(-1, st.m_FogColor.name);
             ExpectLiteral(3, st.m_StencilRef);
             ExpectLiteral(3, st.m_Stencil.comp);
             ExpectLiteral(2, st.m_Stencil.pass);
             // The Back suffix selects the separate back-face state; the plain words are checked
             // on m_Stencil.
             ExpectLiteral(6, st.m_StencilBack.zFail);
             EXPECT_EQ(2, st.m_ColorMaterial);
             EXPECT_TRUE(st.m_Lighting);
         }},
        {"a category's state reaches the passes inside",
         "Shader \"S\" { Category { ZWrite Off SubShader { Pass { } } } SubShader { Pass { } } }", true, "",
         [](const ParserShader& s) {
             ASSERT_EQ(2u, s.m_SubShaders.size());
             ExpectLiteral(0, static_cast<const ParserPass*>(s.m_SubShaders[0]->m_Passes[0])->m_State.m_ZWrite);
             // The category's ZWrite Off ends with its closing brace, so the next subshader is
             // back at the default of 1.
             ExpectLiteral(1, static_cast<const ParserPass*>(s.m_SubShaders[1]->m_Passes[0])->m_State.m_ZWrite);
         }},
        {"a shader as the data builder writes it",
         "Shader \"Unlit/Color\" {\nProperties { _Color (\"Color\", Color) = (1, 1, 1, 1) }\n"
         "SubShader { Tags { \"Queue\" = \"Geometry\" } LOD 100\n"
         "Pass { Tags { \"LightMode\" = \"ForwardBase\" }\n"
         "Program \"vp\" { SubProgram \"gles3\" { Keywords { \"FOG_LINEAR\" } Bind \"vertex\" Vertex "
         "Vector 0 [_Color]\n\"!!GLES3\n#ifdef VERTEX\nvoid main() {}\n#endif\n\" } }\n}\n}\nFallback Off\n}",
         true, "",
         [](const ParserShader& s) {
             EXPECT_EQ("Unlit/Color", s.m_Name);
             EXPECT_TRUE(s.m_FallbackOff);
             EXPECT_EQ(100, s.m_SubShaders.at(0)->m_LOD);
             const ParserSubProgram& program = OnlyVertexProgram(s);
             // Program source is kept byte for byte, line breaks included. The '#' lines inside
             // the quotes are part of the string and are not treated as directives like #line or
             // #warning.
             EXPECT_EQ("!!GLES3\n#ifdef VERTEX\nvoid main() {}\n#endif\n", program.m_Source);
             EXPECT_EQ(0, program.m_Channels.source[0]);
             EXPECT_TRUE(IsKeywordEnabled(program.m_Keywords, "FOG_LINEAR"));
             ASSERT_EQ(1u, program.m_VectorParams.size());
             EXPECT_EQ("_Color", program.m_VectorParams[0].name);
         }},
        {"#line moves the error line", "Shader \"S\" {\n#line 100\n;\n}", false, "E100:Parse error: syntax error",
         nullptr},
        {"#warning does not stop the parse", "Shader \"S\" {\n#warning careful\n}", true, "W2:careful", nullptr},
        {"#error does not stop the parse either", "Shader \"S\" {\n#error bad %n\n}", true, "E2:bad %n", nullptr},
        {"an open comment after a complete shader", "Shader \"S\" { } /* x", true,
         "E1:Parse error: Block comment not closed (EOF in comment)", nullptr},
        {"an open comment inside the shader", "Shader \"S\" {\n/* x", false,
         "E2:Parse error: Block comment not closed (EOF in comment)|E2:Parse error: syntax error", nullptr},
        {"#warning without text", "Shader \"S\" { #warning\n}", false,
         "E1:Parse error: #warning not terminated|E1:Parse error: syntax error", nullptr},
        {"a byte outside the language", "Shader \"S\" { \xC3 }", false, "E1:Parse error: syntax error", nullptr},
    };
    for (const GrammarCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        ShaderErrors errors;
        std::unique_ptr<ParserShader> shader = Parse(c.text, errors, c.renderer);
        // EXPECT rather than ASSERT, so one failing row does not hide the rows after it; the trace
        // above names the row.
        EXPECT_EQ(c.parses, shader != nullptr);
        EXPECT_EQ(c.errors, DescribeErrors(errors));
        // A failed parse has no tree to inspect, and calling an empty std::function would throw.
        if (shader != nullptr && c.check)
            c.check(*shader);
    }
}

// Wraps a single subshader in the given number of categories, all on one line. A depth of 1 gives:
// Shader "S" { Category { SubShader { Pass { } } } }.
std::string NestedCategories(int depth)
{
    std::string text = "Shader \"S\" { ";
    for (int i = 0; i < depth; ++i)
        text += "Category { ";
    // The innermost level holds a complete subshader because one without a pass is a syntax error,
    // which would hide the depth limit.
    text += "SubShader { Pass { } } ";
    for (int i = 0; i < depth; ++i)
        text += "} ";
    return text + "}";
}

TEST(GlintorGrammar, NestingIsBoundedByTheParseStack)
{
    ShaderErrors errors;
    std::unique_ptr<ParserShader> shallow = Parse(NestedCategories(500), errors);
    ASSERT_TRUE(shallow != nullptr);
    EXPECT_EQ(1u, shallow->m_SubShaders.size());
    EXPECT_EQ("", DescribeErrors(errors));

    // Each open category occupies the parser's stack until its closing brace, so depth and not
    // text length runs out. 500 levels fit and 10001 do not; the parse must then fail with a
    // message instead of crashing.
    std::unique_ptr<ParserShader> deep = Parse(NestedCategories(10001), errors);
    EXPECT_TRUE(deep == nullptr);
    EXPECT_EQ("E1:Parse error: memory exhausted", DescribeErrors(errors));

    // The parser is whole again afterwards.
    ShaderErrors after;
    EXPECT_TRUE(Parse(InPass(""), after) != nullptr);
    EXPECT_EQ("", DescribeErrors(after));
}

TEST(GlintorGrammar, TextAfterANulIsNotParsed)
{
    // Stored text often keeps its terminator; whatever follows one is not shader text.
    const std::string shader = "Shader \"A\" { SubShader { Pass { } } }";
    // The explicit length 11 counts the NUL and the ten characters after it. Without it the
    // constructor would stop at the NUL and the tail would be empty.
    for (const std::string& tail : {std::string(1, '\0'), std::string("\0 garbage }", 11)})
    {
        ShaderErrors errors;
        std::unique_ptr<ParserShader> parsed = Parse(shader + tail, errors);
        ASSERT_TRUE(parsed != nullptr);
        // Called for its expectations only; the returned pass is not needed.
        OnlyPass(*parsed);
        EXPECT_EQ("", DescribeErrors(errors));
    }
    const char cutText[] = "Shader \"A\" { SubShader {\0 Pass { } } }";
    ShaderErrors cut;
    // Subtracting one drops the array's own terminator but keeps the NUL in the middle. The text
    // ends there with the subshader still open, so this must fail although the bytes after it
    // would complete the shader.
    EXPECT_TRUE(Parse(std::string(cutText, sizeof(cutText) - 1), cut) == nullptr);
    EXPECT_EQ("E1:Parse error: syntax error", DescribeErrors(cut));
}

TEST(GlintorGrammar, LargeTextsParseInOnePass)
{
    // A long default texture name (its own arena block) and many comment
    // lines before an error that must be reported on its own line.
    std::string text = "Shader \"S\" { Properties { _T (\"T\", 2D) = \"" + std::string(1 << 20, 'w') + "\" {} }\n";
    for (int i = 0; i < 200000; ++i)
        text += "// filler\n";
    ShaderErrors errors;
    std::unique_ptr<ParserShader> complete = Parse(text + "}", errors);
    ASSERT_TRUE(complete != nullptr);
    EXPECT_EQ(static_cast<size_t>(1 << 20), complete->m_Properties.at(0).m_DefaultTexture.size());
    EXPECT_TRUE(Parse(text + "Pass }", errors) == nullptr);
    EXPECT_EQ("E200002:Parse error: syntax error", DescribeErrors(errors));
}

TEST(GlintorGrammar, RefusesWhatItCannotScan)
{
    // A length the scanner cannot hold is refused before the text is read.
    ShaderErrors errors;
    const char text[] = "Shader";
    // The array is only 7 bytes long, so the check on the claimed length has to come before any
    // read. The cast is done before the addition because INT_MAX + 16 would overflow an int.
    EXPECT_TRUE(ParseShaderText(text, static_cast<size_t>(INT_MAX) + 16, 11, errors) == nullptr);
    EXPECT_EQ("E0:Parse error: shader text too long", DescribeErrors(errors));
    // So is one byte past the engine's own bound, far below what the scanner could hold.
    ShaderErrors pastBound;
    EXPECT_TRUE(ParseShaderText(text, kMaxShaderTextLength + 1, 11, pastBound) == nullptr);
    EXPECT_EQ("E0:Parse error: shader text too long", DescribeErrors(pastBound));

    // A scanner out of memory fails this parse only.
    ShaderErrors outOfMemory;
    // The switch stays set across parses, so it is turned off again before the checks: an ASSERT
    // that returned early would otherwise leave every later parse failing.
    SetShaderScannerAllocationFailsForTests(true);
    std::unique_ptr<ParserShader> failed = Parse(InPass(""), outOfMemory);
    SetShaderScannerAllocationFailsForTests(false);
    EXPECT_TRUE(failed == nullptr);
    ASSERT_EQ(1u, outOfMemory.entries.size());
    // A find result of 0 means the message starts with this text; whatever follows it is left
    // open.
    EXPECT_EQ(0u, outOfMemory.entries.begin()->message.find("Parse error: out of dynamic memory"));

    ShaderErrors after;
    EXPECT_TRUE(Parse(InPass(""), after) != nullptr);
}

TEST(GlintorGrammar, TheDeclaredNameOutlivesTheParse)
{
    ShaderErrors errors;
    std::unique_ptr<ParserShader> first = Parse("Shader \"Legacy/Diffuse\" { }", errors);
    // The name is read through a global function and not from the returned shader, so it has to
    // survive the end of the parse.
    EXPECT_EQ("Legacy/Diffuse", GetCurrentShaderName());
    // A failed parse that never reached the name leaves it cleared.
    std::unique_ptr<ParserShader> second = Parse("Pass", errors);
    EXPECT_TRUE(second == nullptr);
    // The text fails before any name is declared. Unless each parse clears the name first,
    // "Legacy/Diffuse" would still be here and later messages could be blamed on the wrong shader.
    EXPECT_EQ("", GetCurrentShaderName());
}
}

/*
 * Feeds short shader texts to the scanner and compares the printed tokens and the recorded
 * messages with expected strings. Scan passes a text to DumpShaderTokens and joins the result, and
 * DescribeErrors then flattens the ShaderErrors which that same call filled. Table rows hold both
 * expectations side by side, and each row gets a fresh ShaderErrors, so no message carries over to
 * the next. The last test forces an allocation failure and has to switch it off again before
 * anything else scans.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Shaders/Glintor/ShaderErrors.h"
#include "Runtime/Shaders/Glintor/ShaderParser.h"

namespace glintor_scanner_tests
{
// "E<line>:<message>" for errors, "W<line>:<message>" for warnings, in list order.
std::string DescribeErrors(const Glintor::ShaderErrors& errors)
{
    std::string result;
    for (const Glintor::ShaderErrorEntry& entry : errors.entries)
    {
        // The separator goes in front of each entry but the first: two entries read "E1:a|W3:b",
        // and an empty list gives "".
        if (!result.empty())
            result += '|';
        result += (entry.warning ? "W" : "E") + std::to_string(entry.line) + ":" + entry.message;
    }
    return result;
}

// Passes the data pointer with the full size, so a NUL inside the text reaches the scanner instead
// of cutting the string short here. A token's own text may hold blanks, as in "T_BracketName:_A
// b(1,2).c", so the joined result is good for comparing but not for splitting again.
std::string Scan(const std::string& text, Glintor::ShaderErrors& errors)
{
    std::string result;
    for (const std::string& token : Glintor::DumpShaderTokens(text.data(), text.size(), errors))
    {
        if (!result.empty())
            result += ' ';
        result += token;
    }
    return result;
}

// The text is a std::string because some rows carry NUL bytes; the other members are plain
// literals.
struct ScanCase
{
    const char* what;
    std::string text;
    const char* tokens;
    const char* errors;
};

TEST(GlintorScanner, TokensValuesConditionsAndDirectives)
{
    const ScanCase cases[] = {
        {"a digit word ends where it ends", "2DX", "T_TextureDimension:2 T_Identifier:X", ""},
        {"a number may start with a point", "-.5 7. 1.25", "T_Number:-0.5 T_Number:7 T_Number:1.25", ""},
        {"no exponent form", "1e3", "T_Number:1 T_Identifier:e3", ""},
        {"keywords in any case, whole words only", "SubShader subshader SUBSHADER SubShaders",
         "T_SubShader T_SubShader T_SubShader T_Identifier:SubShaders", ""},
        {"two blank-separated source words need exactly one blank",
         "SetTexture [_MainTex] { Combine Previous  Alpha, Texture Alpha }",
         "T_SetTexture T_BracketName:_MainTex '{' T_Combine T_CombinerSource:0 T_Identifier:Alpha ',' "
         "T_CombinerSource:5 '}'",
         ""},
        {"the compare condition persists across other words", "ZTest On Less Less",
         "T_ZTest T_On T_CompareFunction:2 T_Identifier:Less", ""},
        {"the colour-mask condition takes a bare 0", "ColorMask [_Mask] Offset 0, 0",
         "T_ColorMask T_BracketName:_Mask T_Offset T_ColorMaskBits:0 ',' T_Number:0", ""},
        {"colour-mask letters add up once each", "ColorMask rbr ColorMask RGBA",
         "T_ColorMask T_ColorMaskBits:10 T_ColorMask T_ColorMaskBits:15", ""},
        {"blend factors", "Blend SrcAlpha OneMinusSrcAlpha", "T_Blend T_BlendFactor:5 T_BlendFactor:10", ""},
        {"a channel word wins over the general one", "Bind \"color\", Color Color",
         "T_Bind T_String:color ',' T_VertexChannel:1 T_Color", ""},
        {"attribute channels", "Bind \"a\", Attr15 Bind \"b\", TexCoord7",
         "T_Bind T_String:a ',' T_VertexChannel:27 T_Bind T_String:b ',' T_VertexChannel:11", ""},
        {"fog words", "Fog { Off Global Exp2 } Off", "T_Fog '{' T_FogMode:0 T_FogMode:-1 T_FogMode:3 '}' T_Off", ""},
        {"stencil words", "Stencil { Pass Replace Comp Always } Pass",
         "T_Stencil '{' T_StencilPass T_StencilOperation:2 T_Comp T_CompareFunction:8 '}' T_Pass", ""},
        {"texgen modes return to the texture body", "SetTexture [_A] { TexGen CubeReflect Color }",
         "T_SetTexture T_BracketName:_A '{' T_TexGen T_TexGenMode:0 T_Identifier:Color '}'", ""},
        {"colour material skips everything else and counts lines",
         "ColorMaterial\n junk AmbientAndDiffuse\n#warning w\n", "T_ColorMaterial T_ColorMaterialMode:2",
         "W3:w"},
        {"nested block comments", "/* a /* b */ c */ Pass", "T_Pass", ""},
        {"a close right before a star opens again", "/* /* */* */ */ X", "T_Identifier:X", ""},
        {"a line comment inside a block comment still opens a level", "/* //* x */ */ Y", "T_Identifier:Y", ""},
        {"carriage returns alone end lines in comments", "/* a\r*/\r#warning w\r", "", "W3:w"},
        {"an open comment at the end", "X /* a", "T_Identifier:X",
         "E1:Parse error: Block comment not closed (EOF in comment)"},
        {"#line sets the next line", "#line 100\n#warning here\n", "", "W100:here"},
        {"#line at the end of input", "X #line 7", "T_Identifier:X", ""},
        {"#line without digits reads 0", "#line\n#warning w\n", "", "W0:w"},
        {"#line skips blanks between digits", "#line 1 2\n#warning w\n", "", "W12:w"},
        {"#line saturates", "#line 99999999999999999999\n#warning w\n", "", "W2147483647:w"},
        {"lines after a saturated #line stay at the largest", "#line 99999999999999999999\n\n\n#warning w\n", "",
         "W2147483647:w"},
        {"#warning without text", "#warning\nX", "", "E1:Parse error: #warning not terminated"},
        {"#error at the end of input", "X\n#error boom", "T_Identifier:X", "E2:Parse error: #error not terminated"},
        {"directive text is kept as written", "#error %s%n%s\n", "", "E1:%s%n%s"},
        {"a hash word that is no directive", "#pragma target 3.0",
         "T_Identifier:#pragma T_Identifier:target T_Number:3", ""},
        {"strings count their line feeds", "\"a\nb\nc\"\n#warning w\n", "T_String:a\nb\nc", "W4:w"},
        {"line ends of every form count once", "a\r\nb\n\rc\rd\n#warning w\n",
         "T_Identifier:a T_Identifier:b T_Identifier:c T_Identifier:d", "W5:w"},
        {"a byte-order mark is skipped", "\xEF\xBB\xBFShader", "T_Shader", ""},
        {"bracketed names with blanks and punctuation", "[_A b(1,2).c]", "T_BracketName:_A b(1,2).c", ""},
        {"other characters pass through", "{ , = }", "'{' ',' '=' '}'", ""},
    };
    for (const ScanCase& c : cases)
    {
        // All rows share the same two checks, so the label is what tells which row failed.
        SCOPED_TRACE(c.what);
        Glintor::ShaderErrors errors;
        // Scan has to run before the errors are described, because it is the call that fills them.
        EXPECT_EQ(c.tokens, Scan(c.text, errors));
        EXPECT_EQ(c.errors, DescribeErrors(errors));
    }
}

TEST(GlintorScanner, BytesOutsideTheLanguageAreOneInvalidToken)
{
    Glintor::ShaderErrors errors;
    // The literal is split because a hex escape takes in all hex digits that follow: unsplit, the
    // b would become part of the escape.
    const std::string invalid = Scan(std::string("a\xC3" "b", 3), errors);
    EXPECT_EQ(0u, invalid.find("T_Identifier:a "));
    EXPECT_NE(std::string::npos, invalid.find(" T_Identifier:b"));
    // The two searches above would also succeed if the byte were dropped silently, so this asks
    // for something between the two words.
    EXPECT_NE("T_Identifier:a T_Identifier:b", invalid);
    EXPECT_EQ("", DescribeErrors(errors));
}

TEST(GlintorScanner, ANulEndsTheInput)
{
    // The lengths are given because a std::string made from a bare literal stops at the first NUL.
    // In the string row the quote finds no partner before the NUL, so the quote alone is the
    // invalid token, x is read as a word and y is never reached.
    const ScanCase cases[] = {
        {"between two words", std::string("a\0b", 3), "T_Identifier:a", ""},
        {"at the very end", std::string("a b\0", 4), "T_Identifier:a T_Identifier:b", ""},
        {"at the very start", std::string("\0a b", 4), "", ""},
        {"inside a string", std::string("a \"x\0y\" b", 8), "T_Identifier:a \"invalid token\" T_Identifier:x", ""},
        {"hides a later invalid byte", std::string("a\0\xC3", 3), "T_Identifier:a", ""},
    };
    for (const ScanCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        Glintor::ShaderErrors errors;
        EXPECT_EQ(c.tokens, Scan(c.text, errors));
        EXPECT_EQ(c.errors, DescribeErrors(errors));
    }
}

TEST(GlintorScanner, OutOfMemoryFailsTheScanNotTheProcess)
{
    Glintor::ShaderErrors errors;
    // Switched off straight after the scan and before the first check: an ASSERT leaves the test
    // at once and would otherwise leave later scans failing.
    Glintor::SetShaderScannerAllocationFailsForTests(true);
    const std::string tokens = Scan("Shader \"A\" { }", errors);
    Glintor::SetShaderScannerAllocationFailsForTests(false);
    EXPECT_EQ("", tokens);
    ASSERT_EQ(1u, errors.entries.size());
    // Position 0 means the message starts with this text; what follows it is left open.
    EXPECT_EQ(0u, errors.entries.begin()->message.find("Parse error: out of dynamic memory"));

    // A second scan of the same text must succeed, so the failure leaves no broken state behind.
    Glintor::ShaderErrors after;
    EXPECT_EQ("T_Shader T_String:A '{' '}'", Scan("Shader \"A\" { }", after));
}
}

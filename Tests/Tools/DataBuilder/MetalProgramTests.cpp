// Metal programs beside the "!!GLES3" programs of shader sources: made with
// glslangValidator and spirv-cross, laid out from the reflection, written in
// a Metal copy of each SubShader, and every one passes scripts/check-msl.sh.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "Runtime/GfxDevice/Device/GfxDeviceTypes.h"
#include "Runtime/Shaders/Glintor/ParserObjects.h"
#include "Runtime/Shaders/Glintor/ShaderErrors.h"
#include "Runtime/Shaders/Glintor/ShaderParser.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Common/MetalCheck.h"
#include "Tests/Tools/DataBuilder/DataBuilderTestSupport.h"
#include "Tools/DataBuilder/Graphics/MetalPrograms.h"

namespace metal_program_tests
{
using namespace data_builder_test_support;

// Inputs declared out of vertex-input order (normal before colour), a matrix,
// a vector and a 3x3 matrix; a 2D and a cube texture in the fragment stage.
const char kGLSL[] = "#version 300 es\n"
                     "#ifdef VERTEX\n"
                     "in highp vec4 _glesVertex;\n"
                     "in mediump vec3 _glesNormal;\n"
                     "in lowp vec4 _glesColor;\n"
                     "uniform highp mat4 glstate_matrix_mvp;\n"
                     "uniform mediump mat3 _glesNormalMatrix;\n"
                     "uniform highp vec4 _Tint;\n"
                     "out lowp vec4 color;\n"
                     "out mediump vec3 normal;\n"
                     "void main() {\n"
                     "    gl_Position = glstate_matrix_mvp * _glesVertex;\n"
                     "    color = _glesColor * _Tint;\n"
                     "    normal = _glesNormalMatrix * _glesNormal;\n"
                     "}\n"
                     "#endif\n"
                     "#ifdef FRAGMENT\n"
                     "in lowp vec4 color;\n"
                     "in mediump vec3 normal;\n"
                     "uniform lowp sampler2D _MainTex;\n"
                     "uniform lowp samplerCube _Cube;\n"
                     "out lowp vec4 fragColor;\n"
                     "void main() {\n"
                     "    fragColor = color * texture(_MainTex, normal.xy) * texture(_Cube, normal);\n"
                     "}\n"
                     "#endif\n";

// Wraps a GLSL text into a whole shader. The same text goes in twice, once plain and once under
// the FOG_LINEAR keyword, so tests that use this shader expect two vertex and two fragment
// programs after translation. The second Pass has no program and shows what happens to passes with
// nothing to translate.
std::string ShaderText(const std::string& glsl)
{
    // The GLSL lands inside a quoted string, so it must not hold a double quote itself, or the
    // string would end early.
    return "Shader \"Custom/Tinted\" {\n"
           "    SubShader {\n"
           "        Tags { \"RenderType\" = \"Opaque\" }\n"
           "        Pass {\n"
           "            Program \"vp\" {\n"
           "                SubProgram \"gles3\" { \"!!GLES3" + glsl + "\" }\n"
           "                SubProgram \"gles3\" { Keywords { \"FOG_LINEAR\" } \"!!GLES3" + glsl + "\" }\n"
           "            }\n"
           "        }\n"
           "        Pass { Color (1, 0, 1, 1) }\n"
           "    }\n"
           "    Fallback Off\n"
           "}\n";
}

// Translations made here run the tools instead of reading the user's cache.
struct NoTranslationCache
{
    // The variable is process-wide, so it is set for the lifetime of one object and removed in the
    // destructor, which also runs when an ASSERT leaves the test early.
    NoTranslationCache() { setenv("ORVIX_METAL_PROGRAM_CACHE", "", 1); }
    ~NoTranslationCache() { unsetenv("ORVIX_METAL_PROGRAM_CACHE"); }
};

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// Counts matches that may overlap, because the search resumes one character after the start of the
// last match: "aa" is found twice in "aaa". The markers counted in this suite cannot overlap
// themselves, so for them this is the plain number of occurrences.
int Count(const std::string& text, const std::string& part)
{
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// The Metal sources of a shader text: each quoted "metal_vs"/"metal_fs" text
// without its tag line.
std::vector<std::string> MetalSources(const std::string& shader)
{
    std::vector<std::string> sources;
    // The search string begins with the opening quote, so a bare metal_ inside a program does not
    // match. For "metal_vs", a newline, abc and a closing quote, the match is at 0, the newline at
    // 9 and the closing quote at 13, so substr(10, 3) gives abc.
    for (size_t at = shader.find("\"metal_"); at != std::string::npos; at = shader.find("\"metal_", at + 1))
    {
        const size_t lineEnd = shader.find('\n', at);
        // The next quote after the opening one is taken as the end of the program. This holds only
        // while the Metal text has no quotes of its own, which the vertex stage test checks.
        const size_t close = shader.find('"', at + 1);
        sources.push_back(shader.substr(lineEnd + 1, close - lineEnd - 1));
    }
    return sources;
}

TEST(MetalPrograms, AVertexStageTakesRunningAttributesAndItsParameterLayout)
{
    NoTranslationCache noCache;
    MetalStageProgram vertex;
    std::string problem;
    // The third stage argument here, true, asks for the vertex stage; false asks for the fragment
    // stage of the same text. ASSERT is used because the later checks make no sense on an
    // untranslated program.
    ASSERT_TRUE(TranslateGLES3Program(kGLSL, true, vertex, problem)) << problem;
    // A find result of 0 means the text starts with this, so the tag line comes first and the
    // Metal source follows directly after it.
    EXPECT_EQ(0u, vertex.program.find("metal_vs\n#include <metal_stdlib>"));
    EXPECT_TRUE(Contains(vertex.program, "xlatMtlMain("));
    // The program is later written between double quotes in the shader text, where a quote inside
    // it would cut it short.
    EXPECT_FALSE(Contains(vertex.program, "\""));
    // Vertex 0, colour 1, normal 2, whatever the declaration order.
    EXPECT_TRUE(Contains(vertex.program, "_glesVertex [[attribute(0)]]"));
    EXPECT_TRUE(Contains(vertex.program, "_glesColor [[attribute(1)]]"));
    EXPECT_TRUE(Contains(vertex.program, "_glesNormal [[attribute(2)]]"));
    // The offsets follow from the member sizes: the 4x4 matrix fills bytes 0 to 63, the 3x3 matrix
    // takes three columns of 16 bytes from 64 to 111, and the vector fills 112 to 127, which makes
    // the block 128 bytes. The whole text is compared, so the order of the directives is part of
    // the contract.
    EXPECT_EQ("Bind \"vertex\" Vertex\nBind \"color\" Color\nBind \"normal\" Normal\n"
              "ConstBuffer \"gl_DefaultUniformBlock\" 128\n"
              "Matrix 0 [glstate_matrix_mvp]\nMatrix 64 [_glesNormalMatrix] 3\nVector 112 [_Tint]\n"
              "BindCB \"gl_DefaultUniformBlock\" 0\n",
              vertex.directives);
    // The tag "metal_vs" and its newline are 9 characters. They are not Metal code and have to go
    // before the check sees the source.
    const MetalCheckResult checked = CheckMetalText(vertex.program.substr(9));
    EXPECT_TRUE(checked.passed) << checked.messages;
}

// A tangent goes on the first free input of TexCoord2-TexCoord6, where the
// OpenGL ES device binds it, and takes its place in the running order.
TEST(MetalPrograms, ATangentTakesTheFirstFreeTexCoordInputFromTheThird)
{
    NoTranslationCache noCache;
    // One set of vertex inputs and the Bind lines that must come out of it.
    struct Case
    {
        const char* extraInput; // declared beside vertex and tangent
        const char* binds;
    };
    // Alone with the vertex, the tangent gets TexCoord2 and attribute 1. With texcoord2 already
    // declared, that input is taken, so the tangent moves on to TexCoord3 and becomes attribute 2.
    // The attribute number is the running position and not the TexCoord number.
    const Case cases[] = {
        {"", "Bind \"vertex\" Vertex\nBind \"tangent\" TexCoord2\n"},
        {"in mediump vec4 _glesMultiTexCoord2;\n",
         "Bind \"vertex\" Vertex\nBind \"texcoord2\" TexCoord2\nBind \"tangent\" TexCoord3\n"},
    };
    for (const Case& c : cases)
    {
        // The extra input is added to the output as well as declared, so the second case has a
        // vertex stage that really reads it.
        const std::string glsl = std::string("#version 300 es\n#ifdef VERTEX\nin highp vec4 _glesVertex;\n"
                                             "in highp vec4 _glesTANGENT;\n") +
                                 c.extraInput +
                                 "out highp vec4 t;\nvoid main() {\n    gl_Position = _glesVertex;\n    t = _glesTANGENT" +
                                 (c.extraInput[0] != 0 ? " + _glesMultiTexCoord2" : "") +
                                 ";\n}\n#endif\n#ifdef FRAGMENT\nin highp vec4 t;\nout lowp vec4 c;\n"
                                 "void main() { c = t; }\n#endif\n";
        MetalStageProgram vertex;
        std::string problem;
        ASSERT_TRUE(TranslateGLES3Program(glsl, true, vertex, problem)) << problem;
        // Only the start of the directives is compared; whatever follows the Bind lines is left
        // open, and the full text is printed on failure.
        EXPECT_EQ(0u, vertex.directives.find(c.binds)) << vertex.directives;
        // The expected index is 2 when an extra input stands between vertex and tangent, and 1
        // otherwise.
        EXPECT_TRUE(Contains(vertex.program, "_glesTANGENT [[attribute(" + std::string(c.extraInput[0] != 0 ? "2" : "1") + ")]]"))
            << vertex.program;
    }
}

TEST(MetalPrograms, AFragmentStageBindsItsTexturesWithTheirDimensions)
{
    NoTranslationCache noCache;
    MetalStageProgram fragment;
    std::string problem;
    // The same GLSL text as in the vertex test, this time with the stage argument false.
    ASSERT_TRUE(TranslateGLES3Program(kGLSL, false, fragment, problem)) << problem;
    EXPECT_EQ(0u, fragment.program.find("metal_fs\n"));
    // The two textures are numbered 0 and 1, and the dimension is written out as 2D or Cube to
    // match the sampler type in the GLSL.
    EXPECT_TRUE(Contains(fragment.directives, "SetTexture 0 [_MainTex] 2D 0\n"));
    EXPECT_TRUE(Contains(fragment.directives, "SetTexture 1 [_Cube] Cube 1\n"));
    // Vertex channel lines belong to the vertex stage only. The searched text has a space and a
    // quote after Bind, so a BindCB line would not trip this check.
    EXPECT_FALSE(Contains(fragment.directives, "Bind \""));
    // The fragment tag with its newline is also 9 characters long, so the same cut leaves the pure
    // Metal source.
    EXPECT_TRUE(CheckMetalText(fragment.program.substr(9)).passed);
}

TEST(MetalPrograms, ABrokenProgramIsReportedWithTheCompilersMessage)
{
    NoTranslationCache noCache;
    MetalStageProgram program;
    std::string problem;
    // The text assigns to a name that is not declared, so compilation fails. The message has to
    // carry both the failing tool's name and the compiler's own text, which mentions the name at
    // fault.
    EXPECT_FALSE(TranslateGLES3Program("#version 300 es\nvoid main() { undeclared = 1.0; }\n", true, program, problem));
    EXPECT_TRUE(Contains(problem, "glslangValidator failed")) << problem;
    EXPECT_TRUE(Contains(problem, "undeclared")) << problem;

    // An input no vertex channel feeds cannot be laid out.
    const std::string custom = "#version 300 es\nin highp vec4 myPosition;\nvoid main() { gl_Position = myPosition; }\n";
    // This text is valid GLSL, so the refusal comes from the layout step: myPosition has no
    // matching vertex channel, and the message must name it.
    EXPECT_FALSE(TranslateGLES3Program(custom, true, program, problem));
    EXPECT_TRUE(Contains(problem, "myPosition")) << problem;
}

TEST(MetalPrograms, AMissingToolIsNamedWithWhereToGetIt)
{
    // Needed here in particular: a translation answered from a cache would succeed without
    // starting the tool, and the missing tool would go unnoticed.
    NoTranslationCache noCache;
    // The value is copied into a string because the pointer from getenv may no longer be valid
    // once setenv changes the variable.
    const std::string path = getenv("PATH") != nullptr ? getenv("PATH") : "";
    setenv("PATH", "/nonexistent", 1);
    MetalStageProgram program;
    std::string problem;
    // The result is only stored here. PATH is put back before any check runs, so a failing check
    // cannot leave the rest of the process without its tools.
    const bool translated = TranslateGLES3Program(kGLSL, true, program, problem);
    setenv("PATH", path.c_str(), 1);
    EXPECT_FALSE(translated);
    // Compared in full, since the message must say both which tool is missing and which script
    // installs it.
    EXPECT_EQ("glslangValidator cannot be started (scripts/install-deps.sh installs it)", problem);
}

TEST(MetalPrograms, EachSubShaderWithGLES3ProgramsGetsAMetalCopyAfterIt)
{
    NoTranslationCache noCache;
    const std::string original = ShaderText(kGLSL);
    std::string out;
    std::string problem;
    // The translator works on the shader text as a whole and returns the new text through out.
    ASSERT_TRUE(AddMetalPrograms(original, out, problem)) << problem;
    // The original SubShader comes first, unchanged.
    const size_t copyAt = out.find("SubShader", out.find("SubShader") + 1);
    // This is the second "SubShader" in the output. The input has just one, so finding another
    // means a copy was added.
    ASSERT_NE(std::string::npos, copyAt);
    // The copy's line begins with a newline and four spaces, 5 characters before its "SubShader".
    // Up to that point the output must match the input byte for byte.
    EXPECT_EQ(original.substr(0, copyAt - 5), out.substr(0, copyAt - 5));
    EXPECT_EQ("\n    ", out.substr(copyAt - 5, 5));
    const std::string copy = out.substr(copyAt);
    // The slice from the copy to the end of the text must hold no GLES3 program, so a device that
    // reads the copy is not offered one.
    EXPECT_FALSE(Contains(copy, "!!GLES3"));
    // Two SubPrograms went in, the plain one and the FOG_LINEAR one, so two programs per stage
    // come out.
    EXPECT_EQ(2, Count(copy, "\"metal_vs\n"));
    EXPECT_EQ(2, Count(copy, "\"metal_fs\n"));
    // The keyword variant stands once in the vertex list and once in the fragment list, so its
    // Keywords block is found twice although the input had it once.
    EXPECT_EQ(2, Count(copy, "Keywords { \"FOG_LINEAR\" }"));
    // The input has a "vp" block only, because a GLES3 text holds both stages. Metal has a program
    // per stage, so the copy needs an "fp" block of its own.
    EXPECT_TRUE(Contains(copy, "Program \"fp\" {"));
    // Tags, passes without programs and the text after the SubShader have to survive the copying
    // unchanged.
    EXPECT_TRUE(Contains(copy, "Tags { \"RenderType\" = \"Opaque\" }"));
    EXPECT_TRUE(Contains(copy, "Pass { Color (1, 0, 1, 1) }"));
    EXPECT_TRUE(Contains(out, "    Fallback Off\n}\n"));

    // Both devices read it: two SubShaders, the second with vertex and fragment lists.
    for (int renderer : {kGfxRendererOpenGLES30, kGfxRendererMetal})
    {
        // A new error list for each renderer, so errors from the first parse cannot be counted
        // against the second.
        Glintor::ShaderErrors errors;
        Glintor::ParserShader* parsed = Glintor::ParseShaderText(out.data(), out.size(), renderer, errors);
        ASSERT_NE(nullptr, parsed);
        // The streamed part is evaluated only when the check fails, which is when the list has an
        // entry, so begin() is not read on an empty list.
        EXPECT_TRUE(errors.entries.empty()) << errors.entries.begin()->message;
        ASSERT_EQ(2u, parsed->m_SubShaders.size());
        // The cast relies on the first pass being an ordinary one with programs, as ShaderText
        // writes it.
        const Glintor::ParserPass& pass = static_cast<const Glintor::ParserPass&>(*parsed->m_SubShaders[1]->m_Passes[0]);
        // Index 1 holds the vertex list and index 2 the fragment list. Both are asserted because
        // they are dereferenced below.
        ASSERT_NE(nullptr, pass.m_Programs[1]);
        ASSERT_NE(nullptr, pass.m_Programs[2]);
        // Two entries per list: the plain variant and the FOG_LINEAR variant.
        EXPECT_EQ(2u, pass.m_Programs[1]->size());
        EXPECT_EQ(2u, pass.m_Programs[2]->size());
        // The caller owns the parsed shader and has to delete it.
        delete parsed;
    }

    // Text without GLES3 programs stays as it is.
    const std::string plain = "Shader \"Plain\" { SubShader { Pass { Color (1, 1, 1, 1) } } }\n";
    // The output string still holds the previous result, so equality also shows that it is
    // overwritten and not appended to.
    ASSERT_TRUE(AddMetalPrograms(plain, out, problem));
    EXPECT_EQ(plain, out);
}

TEST(MetalPrograms, TextsThatDoNotCloseAreLeftAsTheyAre)
{
    NoTranslationCache noCache;
    // The cases are an unterminated string, open braces, a SubShader with no body, programs that
    // stand only inside a block or line comment, and an empty text.
    const char* const texts[] = {
        "Shader \"A\" { SubShader { Pass { Program \"vp\" { SubProgram \"gles3\" { \"!!GLES3 } } } }\n",
        "Shader \"B\" { SubShader { Pass { Program \"vp\" { \n",
        "Shader \"C\" { SubShader",
        "Shader \"D\" { /* SubShader { Program \"vp\" { \"!!GLES3\" } } */ }\n",
        "// SubShader { \"!!GLES3\" }\n",
        "",
    };
    for (const char* text : texts)
    {
        std::string out;
        std::string problem;
        // Malformed text is not an error for this step: it reports success and hands the text
        // back, so no translation is tried on a block whose end is unknown.
        EXPECT_TRUE(AddMetalPrograms(text, out, problem)) << text << ": " << problem;
        EXPECT_EQ(text, out);
    }
}

TEST(MetalPrograms, ABuiltShaderCarriesMetalProgramsThatPassTheCheck)
{
    SourceProject project;
    project.Write("ProjectSettings.json", MinimalProjectSettings());
    project.Write("Scenes/Main.scene.json", R"({"gameObjects": [{"name": "A"}]})");
    // The project is built from loose source files. The scene holds a single empty object, and the
    // shader comes in simply by being in the project.
    project.Write("Shaders/Tinted.shader", ShaderText(kGLSL));
    EngineString error;
    ASSERT_TRUE(project.Build(error)) << error.c_str();

    CapturedConsole console;
    DataView view(project.Data());
    std::string script;
    // Objects of another type make ObjectCast return null and are passed over. Each shader object
    // found overwrites the script, so the last one in the mapper is the one examined; the project
    // itself has one shader.
    for (const std::pair<int64_t, int>& entry : view.List("mainData"))
        if (ScriptMapper* mapper = ObjectCast<ScriptMapper>(view.Read("mainData", entry.first)))
            for (const auto& shader : mapper->GetShaders())
                if (Shader* object = PPtr<Shader>(shader.first))
                    script = object->GetScript().c_str();
    const std::vector<std::string> sources = MetalSources(script);
    // Two variants with two stages each make four sources. An assert, so that an empty list cannot
    // go through the check below unnoticed.
    ASSERT_EQ(4u, sources.size());
    const MetalCheckResult checked = CheckMetalTexts(sources);
    EXPECT_TRUE(checked.passed) << checked.messages;
}

TEST(MetalPrograms, AGLES3ProgramWithoutAMetalFormFailsTheBuild)
{
    SourceProject project;
    project.Write("ProjectSettings.json", MinimalProjectSettings());
    project.Write("Scenes/Main.scene.json", R"({"gameObjects": [{"name": "A"}]})");
    // Both stages are valid GLSL, but the vertex input matches no known channel, so the
    // translation fails while the layout is made and the build has to stop.
    const std::string custom = "#version 300 es\n#ifdef VERTEX\nin highp vec4 myPosition;\nvoid main() { gl_Position = myPosition; }\n"
                               "#endif\n#ifdef FRAGMENT\nout lowp vec4 c;\nvoid main() { c = vec4(1.0); }\n#endif\n";
    project.Write("Shaders/Custom.shader", ShaderText(custom));
    CapturedConsole console;
    EngineString error;
    EXPECT_FALSE(project.Build(error));
    // The build error must lead back to the file by its path within the project, not just repeat
    // the translator's message.
    EXPECT_TRUE(Contains(error.c_str(), "Shaders/Custom.shader")) << error.c_str();
    EXPECT_TRUE(Contains(error.c_str(), "no Metal form")) << error.c_str();
}

// A fresh translation cache, named to the translator, and the one entry the
// first translation of the vertex stage of `glsl` made in it.
void TranslateIntoAFreshCache(const char* glsl, std::string& folder, MetalStageProgram& first, std::vector<std::string>& entries)
{
    // The ASSERT macros return only from this helper, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE. On return the variable still points at the folder; the caller
    // unsets it and deletes the folder.
    folder = MakeTestTempFolder("metal-cache");
    ASSERT_FALSE(folder.empty());
    setenv("ORVIX_METAL_PROGRAM_CACHE", folder.c_str(), 1);
    std::string problem;
    ASSERT_TRUE(TranslateGLES3Program(glsl, true, first, problem)) << problem;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        entries.push_back(entry.path().string());
    // Exactly one file also shows that no partial file stays behind and that the fragment stage
    // was not stored along with the vertex stage.
    ASSERT_EQ(1u, entries.size());
}

// An entry whose bytes the disk does not take whole is not kept: the
// translation still answers, and the next one is made again. The entry's
// partial file here is /dev/full, which takes a short text until the flush
// (the program is the smallest, so its entry fits the stream's buffer).
TEST(MetalPrograms, AnEntryThatCannotBeWrittenWholeIsNotKept)
{
    const char glsl[] = "#version 300 es\n#ifdef VERTEX\nvoid main() { gl_Position = vec4(0.0); }\n#endif\n"
                        "#ifdef FRAGMENT\nout lowp vec4 c;\nvoid main() { c = vec4(1.0); }\n#endif\n";
    std::string folder;
    std::vector<std::string> entries;
    MetalStageProgram first;
    ASSERT_NO_FATAL_FAILURE(TranslateIntoAFreshCache(glsl, folder, first, entries));
    std::string problem;
    // Guards the premise of the test: a larger entry could overflow the stream's buffer and fail
    // during the write instead of at the flush.
    ASSERT_LT(std::filesystem::file_size(entries[0]), 1024u);
    // With the entry gone, the next call has to translate and write again instead of reading it.
    ASSERT_TRUE(std::filesystem::remove(entries[0]));
    // This must match the name the translator writes to before the entry is complete. For an entry
    // abc in process 42 it is abc.42.partial. With another name the link would not be used and the
    // write would succeed.
    const std::string partial = entries[0] + "." + std::to_string(getpid()) + ".partial";
    ASSERT_EQ(0, symlink("/dev/full", partial.c_str()));

    MetalStageProgram again;
    EXPECT_TRUE(TranslateGLES3Program(glsl, true, again, problem)) << problem;
    // The failed write must not change the answer, so the program equals the one from the first,
    // undisturbed translation.
    EXPECT_EQ(first.program, again.program);
    // The status of the name itself is asked for, without following links. If the link had been
    // renamed to the entry, a check that follows it would look at /dev/full instead.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(entries[0])))
        << "no entry names a file that took nothing";
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(partial)));
    unsetenv("ORVIX_METAL_PROGRAM_CACHE");
    std::filesystem::remove_all(folder);
}

TEST(MetalPrograms, TranslationsAreKeptByTheirInputAndACorruptEntryIsMadeAgain)
{
    std::string folder;
    std::vector<std::string> entries;
    MetalStageProgram first;
    ASSERT_NO_FATAL_FAILURE(TranslateIntoAFreshCache(kGLSL, folder, first, entries));
    std::string problem;

    // The entry is what a second translation answers.
    std::ofstream(entries[0], std::ios::binary) << "5\nBind metal_vs\nmarked";
    // An entry is the length of the directives, a newline, the directives and then the program.
    // Here 5 covers "Bind " with its space, and the rest, from metal_vs on, is the program. The
    // made-up word shows that the answer was read and not translated.
    MetalStageProgram cached;
    ASSERT_TRUE(TranslateGLES3Program(kGLSL, true, cached, problem));
    EXPECT_EQ("Bind ", cached.directives);
    EXPECT_EQ("metal_vs\nmarked", cached.program);
    // The other stage has an entry of its own.
    MetalStageProgram fragment;
    // The GLSL is the same, so the stage must be part of what an entry is found by; otherwise the
    // marked vertex entry would come back here.
    ASSERT_TRUE(TranslateGLES3Program(kGLSL, false, fragment, problem));
    EXPECT_EQ(0u, fragment.program.find("metal_fs\n"));

    // A corrupt entry is translated again and replaced.
    std::ofstream(entries[0], std::ios::binary) << "999\nshort";
    // The entry just written announces 999 characters of directives but has only 5 after the
    // newline, so it cannot be used. The answer must equal the first translation, not the marked
    // text.
    MetalStageProgram again;
    ASSERT_TRUE(TranslateGLES3Program(kGLSL, true, again, problem));
    EXPECT_EQ(first.program, again.program);
    EXPECT_EQ(first.directives, again.directives);

    unsetenv("ORVIX_METAL_PROGRAM_CACHE");
    std::filesystem::remove_all(folder);
}

// Every shader the game and the test projects ship: each GLES3 program gets
// both Metal stages, and every Metal program passes the check.
TEST(MetalPrograms, EveryShippedShaderTranslatesAndPassesTheCheck)
{
    // Sources are gathered over all the shaders and checked together in one call at the end.
    std::vector<std::string> sources;
    int gles3 = 0;
    for (const char* root : {ORVIX_GAME_ASSETS, ORVIX_TEST_ASSETS, ORVIX_TERRAIN_ASSETS})
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        {
            if (entry.path().extension() != ".shader")
                continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::ostringstream bytes;
            bytes << in.rdbuf();
            std::string out;
            std::string problem;
            // The path is part of the message, because the loop stops at the first shader that
            // fails.
            ASSERT_TRUE(AddMetalPrograms(bytes.str(), out, problem)) << entry.path() << ": " << problem;
            // Each GLES3 program must give one vertex and one fragment program. The counts are
            // taken over the whole output, so a shader that already had Metal programs in its
            // source would not balance.
            const int programs = Count(bytes.str(), "\"!!GLES3");
            gles3 += programs;
            EXPECT_EQ(programs, Count(out, "\"metal_vs\n")) << entry.path();
            EXPECT_EQ(programs, Count(out, "\"metal_fs\n")) << entry.path();
            for (const std::string& source : MetalSources(out))
                sources.push_back(source);
        }
    // Without this, wrong or empty asset folders would let the test pass with nothing translated.
    EXPECT_GT(gles3, 0);
    const MetalCheckResult checked = CheckMetalTexts(sources);
    // The messages of all shaders come in one text, which is cut to 4000 characters to keep a
    // failure readable.
    EXPECT_TRUE(checked.passed) << checked.messages.substr(0, 4000);
}
}

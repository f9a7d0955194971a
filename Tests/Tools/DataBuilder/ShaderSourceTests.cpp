// Shader sources: every "*.shader" below Assets/ becomes a shader asset,
// written baked and listed by name in mainData's script mapper; those in
// DefaultResources/ take their built-in row.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Shaders/Glintor/RuntimeShader.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Tools/DataBuilder/DataBuilderTestSupport.h"

namespace shader_source_tests
{
using namespace data_builder_test_support;

// Each test writes a small project into a SourceProject, builds it, and reads the built data back
// through a DataView, so the shader sources are judged by what comes out of the output. The first
// test follows shader text into the baked assets and the ScriptMapper, the second follows names
// inside that text into the recorded dependencies, and the third looks at mainData of a project
// with no shaders. The build has to succeed before a view is opened, because the view reads the
// files it wrote.
const char kErrorShaderText[] = "Shader \"Hidden/InternalErrorShader\" { SubShader { Pass { Color (1, 0, 1, 1) } } }\n";
// The fallback names a shader that the first test's project does not declare; that must not fail
// the build. The line breaks matter too, since the stored script is compared with this text
// character for character.
const char kLitText[] = "Shader \"Custom/Lit\" {\n  SubShader { Pass { } }\n  Fallback \"Diffuse\"\n}\n";

TEST(ShaderSources, ShadersAreWrittenBakedAndListedByTheirDeclaredNames)
{
    SourceProject project;
    project.Write("ProjectSettings.json", MinimalProjectSettings());
    project.Write("Scenes/Main.scene.json", R"({"gameObjects": [{"name": "A"}]})");
    project.Write("DefaultResources/Internal-ErrorShader.shader", kErrorShaderText);
    // No scene or material refers to this shader, so it reaches the output only because it lies
    // below Assets/.
    project.Write("Anywhere/Below/Lit.shader", kLitText);
    EngineString error;
    ASSERT_TRUE(project.Build(error)) << error.c_str();

    CapturedConsole console;
    DataView view(project.Data());
    // The built-in row of the error shader is local ID 17.
    Shader* error17 = ObjectCast<Shader>(view.Read("library/orvix default resources", 17));
    ASSERT_NE(nullptr, error17);
    EXPECT_EQ(std::string(kErrorShaderText), error17->GetScript().c_str());
    EXPECT_TRUE(error17->IsBaked());

    ScriptMapper* mapper = nullptr;
    // The mapper's local ID is not known beforehand, so it is found by class: a listed pair is
    // (local ID, class ID).
    for (const std::pair<int64_t, int>& entry : view.List("mainData"))
        if (entry.second == ClassID_ScriptMapper)
            mapper = ObjectCast<ScriptMapper>(view.Read("mainData", entry.first));
    ASSERT_NE(nullptr, mapper);
    std::map<std::string, std::string> scripts; // declared name -> text
    for (const auto& entry : mapper->GetShaders())
    {
        // The conversion from PPtr to pointer resolves the reference, so a name listed for a
        // shader that cannot be loaded stops the test here.
        Shader* shader = PPtr<Shader>(entry.first);
        ASSERT_NE(nullptr, shader) << entry.second.c_str();
        EXPECT_TRUE(shader->IsBaked());
        scripts[entry.second.c_str()] = shader->GetScript().c_str();
    }
    // Comparing whole maps catches missing and extra shaders alike. The keys come from the shader
    // text: Internal-ErrorShader.shader is listed as "Hidden/InternalErrorShader".
    EXPECT_EQ((std::map<std::string, std::string>{{"Hidden/InternalErrorShader", kErrorShaderText}, {"Custom/Lit", kLitText}}),
              scripts);
}

// The player resolves a baked shader's fallback, UsePass and Dependency
// names among its m_Dependencies only, so the builder records them.
TEST(ShaderSources, FallbacksUsedPassesAndDependenciesAreRecorded)
{
    SourceProject project;
    project.Write("ProjectSettings.json", MinimalProjectSettings());
    project.Write("Scenes/Main.scene.json", R"({"gameObjects": [{"name": "A"}]})");
    // Declared with the "Legacy Shaders/" prefix while Lit.shader falls back to plain "Diffuse";
    // the expected dependency of Custom/Lit shows that the short name finds this shader.
    project.Write("Legacy/Diffuse.shader", "Shader \"Legacy Shaders/Diffuse\" { SubShader { Pass { Name \"BASE\" } } }\n");
    project.Write("Lit.shader", "Shader \"Custom/Lit\" { SubShader { Pass { } } Fallback \"Diffuse\" }\n");
    // UsePass gives a shader name followed by a pass name: "Legacy Shaders/Diffuse/BASE" is the
    // pass BASE of "Legacy Shaders/Diffuse". "Nowhere" matches no shader, and must neither fail
    // the build nor leave an entry in the dependencies.
    project.Write("Uses.shader", "Shader \"Custom/Uses\" { SubShader { UsePass \"Legacy Shaders/Diffuse/BASE\" }\n"
                                 "  Dependency \"Helper\" = \"Custom/Lit\" Fallback \"Nowhere\" }\n");
    EngineString error;
    ASSERT_TRUE(project.Build(error)) << error.c_str();

    CapturedConsole console;
    DataView view(project.Data());
    std::map<std::string, Shader*> byName;
    for (const std::string file : {"mainData", "sharedassets0.assets"})
        for (const std::pair<int64_t, int>& entry : view.List(file.c_str()))
            if (entry.second == ClassID_Shader)
            {
                Shader* shader = ObjectCast<Shader>(view.Read(file.c_str(), entry.first));
                ASSERT_NE(nullptr, shader);
                byName[shader->GetName()] = shader;
            }
    ASSERT_EQ(3u, byName.size()) << console.Text();
    auto dependencies = [&](const char* name) {
        std::vector<std::string> names;
        for (const PPtr<Shader>& p : byName[name]->GetDependencies())
            names.push_back(p.Dereference() != nullptr ? p.Dereference()->GetName() : "<none>");
        return names;
    };
    EXPECT_EQ(std::vector<std::string>{}, dependencies("Legacy Shaders/Diffuse"));
    EXPECT_EQ(std::vector<std::string>{"Legacy Shaders/Diffuse"}, dependencies("Custom/Lit"));
    // The order counts in this comparison: Custom/Lit comes first although the UsePass stands
    // earlier in the text.
    EXPECT_EQ((std::vector<std::string>{"Custom/Lit", "Legacy Shaders/Diffuse"}), dependencies("Custom/Uses"));
    // Loaded baked, the fallback is found through the recorded dependency.
    EXPECT_TRUE(byName["Custom/Lit"]->IsSupported());
    // One subshader is its own and one comes from the fallback, 1 + 1 = 2; without the resolved
    // fallback there would be 1.
    EXPECT_EQ(2, byName["Custom/Lit"]->GetRuntimeShader()->GetSubShaderCount());
}

TEST(ShaderSources, WithoutShadersNoScriptMapperIsStored)
{
    SourceProject project;
    project.Write("ProjectSettings.json", MinimalProjectSettings());
    project.Write("Scenes/Main.scene.json", R"({"gameObjects": [{"name": "A"}]})");
    EngineString error;
    ASSERT_TRUE(project.Build(error)) << error.c_str();
    DataView view(project.Data());
    // The other objects of mainData are still listed; only an entry of the mapper's class would
    // fail.
    for (const std::pair<int64_t, int>& entry : view.List("mainData"))
        EXPECT_NE(ClassID_ScriptMapper, entry.second);
}
}

/*
 * Takes shader assets from their text to the runtime shader they draw with, and checks parsing,
 * filtering, fallbacks, storage and reloading. When a text yields nothing drawable, the asset
 * points at the error shader's runtime shader and says so on the console, so comparing
 * GetRuntimeShader pointers shows which case occurred. The fixture therefore sets up an error
 * shader before each of its tests. Names are resolved through a script mapper that is installed
 * when a test first asks for it. Failures met while drawing are queued and take effect at
 * ProcessPendingShaders. A separate test at the end covers how a CGProgram asset is registered and
 * stored.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Services/ShaderServices.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Device/GpuCapabilities.h"
#include "Runtime/GfxDevice/Shaders/GpuProgram.h"
#include "Runtime/GfxDevice/Device/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/Shaders/ShaderPropertyName.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Runtime/Serialization/Transfer/ObjectCopy.h"
#include "Runtime/Shaders/CGProgram.h"
#include "Runtime/Shaders/Glintor/Pass.h"
#include "Runtime/Shaders/Glintor/Program.h"
#include "Runtime/Shaders/Glintor/ShaderParser.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Glintor/PropertySheet.h"
#include "Runtime/Shaders/Glintor/RuntimeShader.h"
#include "Runtime/Shaders/Glintor/SubShader.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Common/ClassesReady.h"
#include "Tests/Common/ServiceTestSupport.h"

namespace shader_asset_tests
{
// One pass without a light mode or programs. Shaders that lose their drawable passes can borrow
// this very pass, so a test reaches it as m_Passes[0] of subshader 0.
const char* const kErrorShaderText =
    "Shader \"Hidden/InternalErrorShader\" { SubShader { Pass { Color (1,0,1,1) } } Fallback Off }";

// Shaders made by a test, an error shader among them, all gone afterwards.
class ShaderAssetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Classes have to be registered before the first object is created.
        EnsureClassesAndMessagesReady();
        CapturedConsole console;
        m_ErrorShader = &Make(kErrorShaderText);
        // Has to come before a test makes its own shaders, because a text that fails needs an
        // error shader to switch to.
        UseAsErrorShader(*m_ErrorShader);
    }
    void TearDown() override
    {
        if (m_Mapper != nullptr)
        {
            // The context slot is cleared first, so that it never refers to a mapper that is
            // already destroyed.
            SetManagerInContext(kScriptMapperIndex, nullptr);
            DestroyObjectWithChecks(m_Mapper);
        }
        // Shaders are remembered by instance ID and turned back into objects here. A test that
        // destroys one of them itself has to take its ID out of m_Made.
        for (int id : m_Made)
            DestroyObjectWithChecks(Object::IDToPointer(id));
        CleanupShaders();
    }

    // A shader comes back even when its text cannot be built; it then draws with the error shader.
    // Callers learn the outcome from IsSupported, not from the pointer. The fixture destroys the
    // shader at the end of the test.
    Shader& Make(const std::string& text)
    {
        Shader* shader = Shader::CreateFromText(EngineString(text.c_str()));
        EXPECT_NE(nullptr, shader);
        m_Made.push_back(shader->GetInstanceID());
        return *shader;
    }
    // Creates the mapper on first use, so tests that look up no names install none. It gets its
    // instance ID before it is placed in the context, where shader parsing finds it.
    ScriptMapper& Mapper()
    {
        if (m_Mapper == nullptr)
        {
            m_Mapper = NewObjectWithLabel<ScriptMapper>(kMemBaseObject);
            Object::AssignNewInstanceID(m_Mapper);
            SetManagerInContext(kScriptMapperIndex, m_Mapper);
        }
        return *m_Mapper;
    }

    Shader* m_ErrorShader = nullptr;
    ScriptMapper* m_Mapper = nullptr;
    std::vector<int> m_Made;
};

// Three kinds of failure end the same way: text that breaks off, a state value that does not
// exist, and valid text whose one pass is for the deferred path. The warning names the shader if
// the parse got as far as its name; the first text has none to give.
TEST_F(ShaderAssetTest, TextThatCannotBeBuiltDrawsWithTheErrorShader)
{
    struct Case
    {
        const char* text;
        const char* line;
    };
    const Case cases[] = {
        {"Shader { SubShader", "WARNING: Shader Unsupported: '' - Setting to default shader.\n"},
        {"Shader \"Broken\" { SubShader { Pass { Blend Nowhere } } }",
         "WARNING: Shader Unsupported: 'Broken' - Setting to default shader.\n"},
        {"Shader \"Deferred\" { SubShader { Pass { Tags { \"LightMode\" = \"Deferred\" } } } }",
         "WARNING: Shader Unsupported: 'Deferred' - Setting to default shader.\n"},
    };
    for (const Case& c : cases)
    {
        CapturedConsole console;
        Shader& shader = Make(c.text);
        EXPECT_FALSE(shader.IsSupported()) << c.text;
        // The pointers must be equal: a failed shader shares the error shader's runtime shader and
        // does not hold a copy.
        EXPECT_EQ(m_ErrorShader->GetRuntimeShader(), shader.GetRuntimeShader()) << c.text;
        EXPECT_EQ(1, console.Count(c.line)) << console.Text();
    }
}

// The queue tag gives 3000 + 5 = 3005. The comparison with the console text shows that a good
// shader is built without a single message.
TEST_F(ShaderAssetTest, AGoodTextOwnsItsRuntimeShaderAndTellsItsName)
{
    CapturedConsole console;
    Shader& shader = Make("Shader \"Custom/Good\" { SubShader { Tags { \"Queue\" = \"Transparent+5\" } Pass { } } }");
    EXPECT_TRUE(shader.IsSupported());
    EXPECT_NE(m_ErrorShader->GetRuntimeShader(), shader.GetRuntimeShader());
    EXPECT_STREQ("Custom/Good", shader.GetName());
    EXPECT_EQ(3005, shader.GetRenderQueue());
    EXPECT_EQ("", console.Text());

    // New text replaces the runtime shader; text that fails falls back and says so.
    EXPECT_FALSE(shader.SetScript(EngineString("Shader \"Custom/Good\" {"), false));
    EXPECT_FALSE(shader.IsSupported());
    // SetScript returns whether the text could be built. A failure is not lasting: the next good
    // text supplies a new name, and as it has no Queue tag the render queue is back at the default
    // of 2000.
    EXPECT_TRUE(shader.SetScript(EngineString("Shader \"Custom/Again\" { SubShader { Pass { } } }"), false));
    EXPECT_STREQ("Custom/Again", shader.GetName());
    EXPECT_EQ(2000, shader.GetRenderQueue());
}

// A program of an old form is skipped and named by the asset, or by the
// name its text declares while the asset has none.
TEST_F(ShaderAssetTest, AVariantOfAnOldFormIsNamedByItsAsset)
{
    // The first subprogram has a readable form and the second does not, so the parse has one
    // variant to skip while the rest of the text is sound.
    const std::string text = "Shader \"Declared\" { SubShader { Pass { Program \"vp\" { SubProgram { \"!!GLES3 void main() {}\" } "
                             "SubProgram { \"not a program\" } } } } }";
    struct Case
    {
        const char* assetName;
        const char* named;
    };
    const Case cases[] = {{"OwnAsset", "'OwnAsset'"}, {"", "'Declared'"}};
    for (const Case& c : cases)
    {
        CapturedConsole console;
        Shader& shader = Make("Shader \"Plain\" { SubShader { Pass { } } }");
        // Replaces the name taken from the first text. It must happen before Parse, which picks
        // the name for the message while it meets the bad variant.
        shader.SetName(c.assetName);
        shader.Parse(text.data(), text.size());
        const std::string expected = std::string("Failed to create a shader variant in ") + c.named +
                                     ". You probably have precompiled shader asset from an old Orvix version.";
        EXPECT_TRUE(console.Contains(expected.c_str())) << console.Text();
    }
}

// Subshader 0 has no caster and gets pass 1 of subshader 1, the first caster in the shader.
// Subshader 1 finds the same pass as its own. Subshader 2 forbids shadow casting, so it gets null
// and index 0 instead of a borrowed caster.
TEST_F(ShaderAssetTest, ASubShaderWithoutItsOwnCasterUsesTheShadersFirst)
{
    Shader& shader = Make("Shader \"S\" {"
                          " SubShader { Pass { } }"
                          " SubShader { Pass { } Pass { Tags { \"LightMode\" = \"shadowcaster\" } } }"
                          " SubShader { Tags { \"ForceNoShadowCasting\" = \"true\" } Pass { } } }");
    ASSERT_EQ(3, shader.GetRuntimeShader()->GetSubShaderCount());
    // Starts at a value that is no pass index, so the checks below prove that the call writes it.
    int index = -1;
    Glintor::Pass* fromFirst = shader.GetShadowCasterPass(0, index);
    ASSERT_NE(nullptr, fromFirst);
    EXPECT_EQ(shader.GetRuntimeShader()->GetSubShader(1).m_Passes[1], fromFirst);
    EXPECT_EQ(1, index);
    EXPECT_EQ(fromFirst, shader.GetShadowCasterPass(1, index));
    EXPECT_EQ(1, index);
    EXPECT_EQ(nullptr, shader.GetShadowCasterPass(2, index));
    EXPECT_EQ(0, index);
}

// With fixed function off, the plain pass has no programs and is removed, which leaves a lone
// shadow caster. The error shader's pass is then inserted at index 0, in front of the caster, with
// exactly one more reference.
TEST_F(ShaderAssetTest, AShadowOnlySubShaderBorrowsTheErrorPassWithOneReference)
{
    GpuCapabilities& caps = GetGraphicsCaps();
    const GpuCapabilities saved = caps;
    caps.hasFixedFunction = false;
    // The error shader was built in SetUp, before the capability was switched off, so its own pass
    // is not affected.
    Glintor::Pass* errorPass = m_ErrorShader->GetRuntimeShader()->GetSubShader(0).m_Passes[0];
    // Taken before the new shader exists; the later counts are compared with this one and not with
    // a fixed number.
    const int references = errorPass->GetRefCount();
    {
        CapturedConsole console;
        Shader& shader = Make("Shader \"D\" { SubShader { Pass { } Pass { Tags { \"LightMode\" = \"ShadowCaster\" } } } }");
        EXPECT_EQ(1, console.Count("WARNING: Shader Unsupported: 'D' - Inserting default pass.\n")) << console.Text();
        ASSERT_TRUE(shader.IsSupported());
        const Glintor::SubShader& sub = shader.GetRuntimeShader()->GetSubShader(0);
        ASSERT_EQ(2u, sub.m_Passes.size());
        EXPECT_EQ(errorPass, sub.m_Passes[0]);
        EXPECT_EQ(references + 1, errorPass->GetRefCount());
        // Destroyed here and not in TearDown, so that the reference count can be read afterwards.
        DestroyObjectWithChecks(&shader);
        // The shader was the last one made, so its ID is the last entry. Leaving it in would make
        // TearDown look up an object that is gone.
        m_Made.pop_back();
    }
    EXPECT_EQ(references, errorPass->GetRefCount()) << "the shader gave back what it took";
    caps = saved;
}

// A device program the device refuses.
class RefusedGpuProgram : public GpuProgram
{
public:
    // The flag is set on construction, so the program is refused before anything is drawn with it.
    // The empty ApplyGpuProgram just lets the class be instantiated.
    RefusedGpuProgram() { m_NotSupported = true; }
    void ApplyGpuProgram(const GpuParameterSet&, const uint8_t*) override {}
};

// Has the signature of the program factory hook. It ignores the source, so whatever GLES3 program
// is asked for while it is installed turns out refused.
GpuProgram* MakeRefusedGpuProgram(const char*, CreateGpuProgramOutput&)
{
    return new RefusedGpuProgram();
}

// The shader passes its parse-time filter because its text has no programs. A program the device
// refuses is attached afterwards, so the failure first shows when the pass is applied.
TEST_F(ShaderAssetTest, AShaderWhoseProgramsFailWhenDrawnIsFilteredAgainAndThenDrawsWithTheErrorShader)
{
    CapturedConsole console;
    Shader& shader = Make("Shader \"V\" { SubShader { Pass { } } }");
    ASSERT_TRUE(shader.IsSupported());
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    // Stays in force to the end of the test, so the program below is created by the refusing
    // factory.
    ScopedHookOverride<GpuProgramFactory> factory(GetGLES3GpuProgramFactoryHook(), &MakeRefusedGpuProgram);
    Glintor::Pass* pass = shader.GetRuntimeShader()->GetSubShader(0).m_Passes[0];
    Glintor::Program* program = new Glintor::Program(1, Glintor::kProgramStageVertex);
    program->AddSubProgram(new Glintor::SubProgram("!!GLES3 refused"));
    pass->m_State.SetProgram(Glintor::kProgramStageVertex, program);
    // The pass state keeps its own reference from SetProgram, so the one from construction is
    // dropped here.
    program->Release();

    Glintor::GlobalShaderState globals;
    // Applying the pass creates the device program, meets the refusal and queues the shader. The
    // runtime shader is not replaced during the draw itself, so IsSupported still holds right
    // after this call.
    shader.ApplyPass(0, 0, 0, nullptr, globals);
    EXPECT_TRUE(shader.IsSupported()) << "handled at the next fixed point of the frame";
    // Works off the queue: the passes are filtered again with the refusal known, the one subshader
    // falls away, and the asset switches to the error shader.
    ProcessPendingShaders();
    EXPECT_FALSE(shader.IsSupported()) << "its only subshader could not be drawn";
    EXPECT_EQ(m_ErrorShader->GetRuntimeShader(), shader.GetRuntimeShader());
    // The device is a local object, so the global pointer has to be cleared before it goes out of
    // scope.
    SetGfxDevice(nullptr);
}

// Here a second subshader survives, so the shader stays supported. What has to go is the cached
// shadow caster, which belonged to the removed subshader and would otherwise point at a pass that
// is no longer part of the shader.
TEST_F(ShaderAssetTest, ASubShaderFilteredAwayTakesTheShadersCasterWithIt)
{
    GpuCapabilities& caps = GetGraphicsCaps();
    const GpuCapabilities saved = caps;
    // The passes have no programs and count as supported only with fixed function. Without it the
    // second filtering would remove the remaining subshader too.
    caps.hasFixedFunction = true;
    CapturedConsole console;
    Shader& shader = Make("Shader \"K\" {"
                          " SubShader { Pass { } Pass { Tags { \"LightMode\" = \"ShadowCaster\" } } }"
                          " SubShader { Pass { } } }");
    ASSERT_EQ(2, shader.GetRuntimeShader()->GetSubShaderCount());
    int index = -1;
    // Asked for subshader 1, which has no caster, the shader answers with the one from subshader
    // 0. This sets up the borrowed pass that must disappear later.
    ASSERT_EQ(shader.GetRuntimeShader()->GetSubShader(0).m_Passes[1], shader.GetShadowCasterPass(1, index));
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    ScopedHookOverride<GpuProgramFactory> factory(GetGLES3GpuProgramFactoryHook(), &MakeRefusedGpuProgram);
    Glintor::Pass* pass = shader.GetRuntimeShader()->GetSubShader(0).m_Passes[0];
    Glintor::Program* program = new Glintor::Program(1, Glintor::kProgramStageVertex);
    program->AddSubProgram(new Glintor::SubProgram("!!GLES3 refused"));
    pass->m_State.SetProgram(Glintor::kProgramStageVertex, program);
    program->Release();
    Glintor::GlobalShaderState globals;
    shader.ApplyPass(0, 0, 0, nullptr, globals);
    // The refusal was noted when the pass was applied, so the recording device is not needed for
    // the filtering that follows.
    SetGfxDevice(nullptr);
    ProcessPendingShaders();

    // The first subshader and its caster are gone; the one left casts
    // shadows with no caster of its own, and the shader holds none either.
    ASSERT_TRUE(shader.IsSupported()) << console.Text();
    ASSERT_EQ(1, shader.GetRuntimeShader()->GetSubShaderCount());
    EXPECT_EQ(nullptr, shader.GetShadowCasterPass(0, index));
    EXPECT_EQ(0, index);
    caps = saved;
}

// The source is not baked, yet the copy read from its bytes is: writing stores the flag as set.
// The dependency is added by hand, since the text names no fallback that would record one.
TEST_F(ShaderAssetTest, WritingStoresBakedAndReadingKeepsTheDependencies)
{
    Shader& source = Make("Shader \"A\" { SubShader { Pass { } } }");
    Shader& other = Make("Shader \"B\" { SubShader { Pass { } } }");
    source.GetDependencies().push_back(PPtr<Shader>(&other));
    ASSERT_FALSE(source.IsBaked());

    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    ASSERT_TRUE(WriteObjectToVector(source, bytes, 0));
    // Catches the messages that making and reading the copy may produce, so they do not end up in
    // the test output.
    CapturedConsole console;
    Shader& copy = Make("");
    ASSERT_TRUE(ReadObjectFromVector(copy, bytes, 0));
    EXPECT_TRUE(copy.IsBaked());
    ASSERT_EQ(1u, copy.GetDependencies().size());
    // The stored reference leads back to the same object, which is why the instance IDs are
    // compared and not the contents.
    EXPECT_EQ(other.GetInstanceID(), copy.GetDependencies()[0].GetInstanceID());
    EXPECT_EQ(source.GetScript(), copy.GetScript());
}

// An unbaked shader searches the mapper for its fallback and records the result as a dependency. A
// baked one searches its recorded dependencies and nothing else, even when the mapper knows the
// name.
TEST_F(ShaderAssetTest, ABakedShaderFindsItsFallbackOnlyAmongItsDependencies)
{
    CapturedConsole console;
    Shader& fallback = Make("Shader \"Legacy Shaders/Diffuse\" { SubShader { Pass { } } }");
    Mapper().AddShader(fallback.GetInstanceID(), "Legacy Shaders/Diffuse");

    // Its deferred pass alone would end in the error shader, so being supported proves that the
    // fallback's subshader was added. The old name "Diffuse" reaches the registered shader through
    // the table of renamed shaders.
    Shader& unbaked = Make("Shader \"U\" { SubShader { Pass { Tags { \"LightMode\" = \"Deferred\" } } } Fallback \"Diffuse\" }");
    EXPECT_TRUE(unbaked.IsSupported());
    ASSERT_EQ(1u, unbaked.GetDependencies().size());
    EXPECT_EQ(fallback.GetInstanceID(), unbaked.GetDependencies()[0].GetInstanceID());
    // An unbaked shader records what this parse resolved, nothing older.
    unbaked.SetScript(EngineString("Shader \"U\" { SubShader { Pass { } } Fallback \"Diffuse\" }"), false);
    EXPECT_EQ(1u, unbaked.GetDependencies().size());
    unbaked.SetScript(EngineString("Shader \"U\" { SubShader { Pass { } } }"), false);
    // A text without a fallback leaves no dependency behind, not even the one from the parse
    // before.
    EXPECT_TRUE(unbaked.GetDependencies().empty());

    Shader& baked = Make("");
    // Set before the script, because the flag decides during the parse where the fallback is
    // looked for.
    baked.SetBaked(true);
    baked.SetScript(EngineString("Shader \"B\" { SubShader { Pass { } } Fallback \"Diffuse\" }"), false);
    // The mapper still holds the shader that served the unbaked one, but this shader has no
    // dependencies to search, so the lookup fails and is reported once.
    EXPECT_EQ(1, console.Count("Shader 'B': fallback shader 'Diffuse' not found\n")) << console.Text();
    EXPECT_TRUE(baked.GetDependencies().empty());
}

TEST_F(ShaderAssetTest, LookupByNameTakesTheLastEntryUnlessItIsEngineMade)
{
    // Entries of one name keep the order of their references (instance IDs).
    Shader* a = &Make("Shader \"Same\" { SubShader { Pass { } } }");
    Shader* b = &Make("Shader \"Same\" { SubShader { Pass { } } }");
    // Sorts the two by instance ID instead of trusting the order in which they were made, so that
    // "second" really is the later entry in the mapper.
    Shader& first = a->GetInstanceID() < b->GetInstanceID() ? *a : *b;
    Shader& second = a->GetInstanceID() < b->GetInstanceID() ? *b : *a;
    Mapper().AddShader(first.GetInstanceID(), "Same");
    Mapper().AddShader(second.GetInstanceID(), "Same");
    EXPECT_EQ(&second, Mapper().LookupShaderByName("Same"));

    // An entry with these hide flags gives way to one of the same name without them. The flags are
    // then moved to the other shader, which shows that the result follows the flags and not just
    // the position.
    second.SetHideFlags(61);
    EXPECT_EQ(&first, Mapper().LookupShaderByName("Same"));
    second.SetHideFlags(0);
    first.SetHideFlags(61);
    EXPECT_EQ(&second, Mapper().LookupShaderByName("Same"));
}

// A name is looked up as written first and then through the table of renamed shaders. " Diffuse"
// has a row there and is found, while "Diffuse " and "diffuse" are not: neither trailing spaces
// nor letter case are forgiven.
TEST_F(ShaderAssetTest, OldNamesFindTheirRenamedShader)
{
    Shader& diffuse = Make("Shader \"Legacy Shaders/Diffuse\" { SubShader { Pass { } } }");
    Mapper().AddShader(diffuse.GetInstanceID(), "Legacy Shaders/Diffuse");
    struct Case
    {
        const char* name;
        bool found;
    };
    const Case cases[] = {
        {"Legacy Shaders/Diffuse", true}, {"Diffuse", true}, {" Diffuse", true}, {"Diffuse ", false}, {"diffuse", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.found ? &diffuse : nullptr, Mapper().LookupShaderByName(c.name)) << "'" << c.name << "'";
}

TEST_F(ShaderAssetTest, AMapperEntryWhoseShaderIsGoneIsSkipped)
{
    Shader& kept = Make("Shader \"X\" { SubShader { Pass { } } }");
    // Created without Make, because the test destroys it itself and TearDown must not look for its
    // ID.
    Shader* gone = Shader::CreateFromText(EngineString("Shader \"X\" { SubShader { Pass { } } }"));
    ASSERT_NE(nullptr, gone);
    Mapper().AddShader(kept.GetInstanceID(), "X");
    Mapper().AddShader(gone->GetInstanceID(), "X");
    // The mapper still lists the ID, which no longer leads to an object. The lookup has to pass
    // over that entry and go on to the remaining shader of the same name.
    DestroyObjectWithChecks(gone);
    EXPECT_EQ(&kept, Mapper().LookupShaderByName("X"));
}

// The bytes must carry both the name entries and the preload flag. The copy is never installed in
// the context, so it is queried directly and destroyed by hand.
TEST_F(ShaderAssetTest, TheMapperRoundTripsItsShadersByName)
{
    Shader& a = Make("Shader \"A\" { SubShader { Pass { } } }");
    Mapper().AddShader(a.GetInstanceID(), "A");
    Mapper().SetPreloadShaders(true);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    ASSERT_TRUE(WriteObjectToVector(Mapper(), bytes, 0));

    ScriptMapper* copy = NewObjectWithLabel<ScriptMapper>(kMemBaseObject);
    Object::AssignNewInstanceID(copy);
    // The entry refers to shader A, which is still alive, so the copy must find that same object
    // and not a second one.
    ASSERT_TRUE(ReadObjectFromVector(*copy, bytes, 0));
    EXPECT_TRUE(copy->GetPreloadShaders());
    EXPECT_EQ(&a, copy->LookupShaderByName("A"));
    DestroyObjectWithChecks(copy);
}

// Queueing forces the switch even though the shader itself is sound, unlike a failed draw, after
// which its passes are filtered again. Queueing it twice must have the same effect as queueing it
// once.
TEST_F(ShaderAssetTest, PendingShadersSwitchToTheErrorShaderOnce)
{
    Shader& shader = Make("Shader \"P\" { SubShader { Pass { } } }");
    ASSERT_TRUE(shader.IsSupported());
    QueueShaderForErrorShader(shader);
    QueueShaderForErrorShader(shader);
    ProcessPendingShaders();
    EXPECT_FALSE(shader.IsSupported());
    EXPECT_EQ(m_ErrorShader->GetRuntimeShader(), shader.GetRuntimeShader());
}

// Unloading drops the runtime shader and marks the asset for parsing, but keeps its text, from
// which ReparseAllShaders builds it anew. The error shader must keep the same runtime shader
// throughout, because failed shaders point straight at it.
TEST_F(ShaderAssetTest, ReloadParsesEveryShaderAgainButKeepsTheErrorShader)
{
    Shader& shader = Make("Shader \"R\" { SubShader { Pass { } } }");
    // Read before the unload, so that the last check compares with the pointer from before the
    // reload.
    const Glintor::RuntimeShader* errorRuntime = m_ErrorShader->GetRuntimeShader();
    UnloadAllShaderRuntimes();
    EXPECT_TRUE(shader.NeedsParse());
    EXPECT_EQ(nullptr, shader.GetRuntimeShader());
    ReparseAllShaders();
    EXPECT_TRUE(shader.IsSupported());
    EXPECT_FALSE(shader.NeedsParse());
    EXPECT_EQ(errorRuntime, m_ErrorShader->GetRuntimeShader());
}

TEST_F(ShaderAssetTest, AFallbackFoundWithoutItsRuntimeShaderIsReportedAsNotSet)
{
    // Two shaders that fall back to each other, reparsed after a reload: the
    // one parsed inside the other's lookup finds the outer shader mid-parse.
    CapturedConsole console;
    Shader& a = Make("Shader \"A\" { SubShader { Pass { } } Fallback \"B\" }");
    Shader& b = Make("Shader \"B\" { SubShader { Pass { } } Fallback \"A\" }");
    // The entries are added after both shaders were made, so the first parses could not find each
    // other and the cycle arises in the reload alone.
    Mapper().AddShader(a.GetInstanceID(), "A");
    Mapper().AddShader(b.GetInstanceID(), "B");
    UnloadAllShaderRuntimes();
    // A second capture, so that the counts below leave out the fallback messages of the first
    // parses.
    CapturedConsole reload;
    ReparseAllShaders();
    // Which shader is parsed first is not fixed. If it is A, B is parsed within A's lookup and
    // reports that A could not be set; if it is B, the roles are swapped. The sum must be one
    // either way.
    const int aInner = reload.Count("Shader 'A': failed to set fallback shader 'B'\n");
    const int bInner = reload.Count("Shader 'B': failed to set fallback shader 'A'\n");
    EXPECT_EQ(1, aInner + bInner) << reload.Text();
    // Both names do resolve, so the failure must be reported as a fallback that could not be set
    // and not as one that is absent.
    EXPECT_FALSE(reload.Contains("not found")) << reload.Text();
    EXPECT_TRUE(a.IsSupported());
    EXPECT_TRUE(b.IsSupported());
}

// With the limit at 200 the first subshader, LOD 300, is ruled out and the second, LOD 100, is
// chosen. An existing shader follows the change in both directions without being parsed again.
TEST_F(ShaderAssetTest, TheGlobalLodPicksTheSubShaderAgain)
{
    Shader& shader = Make("Shader \"L\" { SubShader { LOD 300 Pass { } } SubShader { LOD 100 Pass { } } }");
    EXPECT_EQ(0, shader.ChosenSubShaderIndex());
    // The limit applies to every shader in the process, so the old value is put back before the
    // test ends.
    const int saved = GetGlobalMaximumLOD();
    SetGlobalMaximumLOD(200);
    EXPECT_EQ(1, shader.ChosenSubShaderIndex());
    SetGlobalMaximumLOD(saved);
    EXPECT_EQ(0, shader.ChosenSubShaderIndex());
}

// The engine reaches the global values and the pending shaders through the services.
TEST_F(ShaderAssetTest, TheInstalledServicesServeTheGlobalSheetAndThePendingShaders)
{
    ASSERT_TRUE(GetShaderServicesSlot().IsInstalled());
    ShaderServices& services = GetShaderServices();
    Glintor::PropertySheet* global = services.GetGlobalProperties();
    // The service must hand out the global sheet itself and not a copy, otherwise values set
    // through it would not reach drawing.
    ASSERT_EQ(&Glintor::GetGlobalShaderState().m_Sheet, global);

    const int name = FastPropertyName::Intern("_ServicesCheck");
    services.SetPropertyFloat(global, name, 2.5f);
    const float v[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    // Uses the same name as the float above. Floats and vectors are kept in separate maps, so
    // neither value replaces the other.
    services.SetPropertyVector(global, name, v);
    float value = 0.0f;
    EXPECT_EQ(Glintor::kParamFromGlobal, services.ResolveFloatParam(nullptr, nullptr, name, value));
    EXPECT_EQ(2.5f, value);
    Glintor::PropertySheet material;
    // The material's sheet is asked before the global one: its float 7 hides the global 2.5. It
    // has no vector of this name, so that lookup still falls through to the global value.
    material.SetFloat(name, 7.0f);
    EXPECT_EQ(Glintor::kParamFromSheet, services.ResolveFloatParam(&material, nullptr, name, value));
    EXPECT_EQ(7.0f, value);
    float vector[4] = {};
    EXPECT_EQ(Glintor::kParamFromGlobal, services.ResolveVectorParam(&material, nullptr, name, vector));
    EXPECT_EQ(4.0f, vector[3]);
    EXPECT_EQ(Glintor::kParamNotFound,
              services.ResolveFloatParam(nullptr, nullptr, FastPropertyName::Intern("_NowhereSet"), value));
    // The variable still held 7 from the lookup before, so this shows that a failed lookup writes
    // 0 and does not leave the old value.
    EXPECT_EQ(0.0f, value);
    // The global sheet outlives the test, so both values are taken out again.
    global->m_Floats.erase(name);
    global->m_Vectors.erase(name);

    Shader& shader = Make("Shader \"Q\" { SubShader { Pass { } } }");
    QueueShaderForErrorShader(shader);
    // The service works off the same queue that ProcessPendingShaders does.
    services.ProcessDeferredShaderChanges();
    EXPECT_FALSE(shader.IsSupported());
}

// A source padded with a comment to `length` bytes.
std::string PaddedSource(size_t length)
{
    std::string text = "Shader \"Padded\" { SubShader { Pass { } } } /*";
    // Two bytes are left for the closing comment mark, so the result is exactly `length` bytes
    // long. The length must be at least 47, because the opening text takes 45 and a smaller size
    // would cut into it.
    text.resize(length - 2, 'x');
    return text + "*/";
}

// Text past the bound is refused with its size named, from code (as
// new Material(string) makes it) and from a stored shader; the shader
// draws with the error shader and other shaders are untouched. Text at the
// bound parses.
TEST_F(ShaderAssetTest, HugeTextIsRefusedWithItsSizeAndTheBoundParses)
{
    Shader& other = Make("Shader \"Other\" { SubShader { Pass { } } }");
    ASSERT_TRUE(other.IsSupported());
    {
        CapturedConsole console;
        Shader& atBound = Make(PaddedSource(Glintor::kMaxShaderTextLength));
        EXPECT_TRUE(atBound.IsSupported()) << console.Text();
        EXPECT_STREQ("Padded", atBound.GetName());
    }
    // One byte more than the bound, so together with the shader above it pins down the exact
    // limit.
    const std::string huge = PaddedSource(Glintor::kMaxShaderTextLength + 1);
    const std::string refusal = "Shader text of " + std::to_string(huge.size()) + " bytes is longer than the " +
                                std::to_string(Glintor::kMaxShaderTextLength) + " bytes a shader may have; it is not parsed.";
    {
        CapturedConsole console;
        Shader& fromCode = Make(huge);
        EXPECT_FALSE(fromCode.IsSupported());
        EXPECT_EQ(Glintor::GetErrorRuntimeShader(), fromCode.GetRuntimeShader());
        EXPECT_TRUE(console.Contains(refusal.c_str())) << console.Text().substr(0, 400);
        // The name in the warning is blank because refused text is not parsed, so the name it
        // declares is never read.
        EXPECT_TRUE(console.Contains("WARNING: Shader Unsupported: '' - Setting to default shader.\n"));
    }
    {
        // Stored: the written shader holds the text as it was set.
        Shader& source = Make("");
        // Stores the text without parsing it, which puts the oversized source into the written
        // bytes.
        source.SetScriptRaw(EngineString(huge.c_str(), huge.size()));
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        ASSERT_TRUE(WriteObjectToVector(source, bytes, 0));
        CapturedConsole console;
        Shader& stored = Make("");
        ASSERT_TRUE(ReadObjectFromVector(stored, bytes, 0));
        // Completes the load from file after the fields have been read. By the time it returns,
        // the refusal must be on the console, just as it is for text from code.
        stored.OnCreatedOrLoaded(kAwakeLoadedFromFile);
        EXPECT_EQ(huge.size(), stored.GetScript().size()) << "the text itself is kept";
        EXPECT_FALSE(stored.IsSupported());
        EXPECT_TRUE(console.Contains(refusal.c_str())) << console.Text().substr(0, 400);
    }
    // Checked after both refusals: they must not have changed the state of a shader that was built
    // before them.
    EXPECT_TRUE(other.IsSupported());
    EXPECT_STREQ("Other", other.GetName());
}

// Nesting past the parse stack fails that parse only: the shader and a
// material made from it draw with the error shader.
TEST_F(ShaderAssetTest, DeeplyNestedTextFailsItsParseOnly)
{
    // Every opened brace is closed again, so the text is well formed and depth is the one thing
    // that can make it fail. The name stands before the nesting and is read in time for the
    // warning.
    std::string text = "Shader \"Deep\" { ";
    for (int i = 0; i < 20000; ++i)
        text += "Category { ";
    text += "SubShader { Pass { } } ";
    for (int i = 0; i < 20000; ++i)
        text += "} ";
    text += "}";
    CapturedConsole console;
    Shader& deep = Make(text);
    EXPECT_FALSE(deep.IsSupported());
    EXPECT_EQ(Glintor::GetErrorRuntimeShader(), deep.GetRuntimeShader());
    EXPECT_TRUE(console.Contains("WARNING: Shader Unsupported: 'Deep' - Setting to default shader.\n")) << console.Text();
    // A material can still be made from the failed shader; it takes its runtime shader from there
    // and so gets the error shader as well.
    Orvix::Material* material = Orvix::Material::CreateFromShader(deep.GetInstanceID(), 0);
    ASSERT_NE(nullptr, material);
    EXPECT_EQ(Glintor::GetErrorRuntimeShader(), material->GetRuntimeShader());
    DestroyObjectWithChecks(material);
    // A parse straight after the failed one shows that the unwinding left no state behind that
    // would spoil the next shader.
    EXPECT_TRUE(Make("Shader \"After\" { SubShader { Pass { } } }").IsSupported());
}

// Class 109 under the text asset: made by its factory with its own strings
// empty, stored exactly as a text asset: its three strings.
TEST(CGProgramAsset, RegistersUnderTheTextAssetAndStoresWhatATextAssetStores)
{
    // This test runs without the fixture, so it has to register the classes itself.
    EnsureClassesAndMessagesReady();
    const ClassRecord* record = Object::GetClassRecord(ClassID_CGProgram);
    ASSERT_NE(nullptr, record);
    EXPECT_STREQ("CGProgram", record->name);
    ASSERT_NE(nullptr, record->base);
    EXPECT_EQ(ClassID_TextAsset, record->base->classID);
    EXPECT_FALSE(record->isAbstract);

    Object* made = Object::CreateByClassID(ClassID_CGProgram, 0, kMemBaseObject, kCreateObjectDefault);
    // The factory returns the common base type. The checked cast gives a usable pointer only if
    // the object made really is of the requested class.
    CGProgram* program = ObjectCast<CGProgram>(made);
    ASSERT_NE(nullptr, program);
    EXPECT_TRUE(program->IsDerivedFrom(ClassID_TextAsset));
    EXPECT_EQ("", program->GetScriptClassName());
    program->SetName("Program");
    program->SetScriptText(EngineString("!!GLES3 text"));
    program->SetPathName("Assets/p.cginc");

    // Three strings and nothing after them: a length word, the characters,
    // padding to four bytes each ("Program" 12, "!!GLES3 text" 16, the path 20).
    dynamic_array<uint8_t> programBytes(kMemTempAlloc);
    ASSERT_TRUE(WriteObjectToVector(*program, programBytes, 0));
    // Traced: 4 + 7 characters = 11, padded to 12; 4 + 12 = 16 needs no padding; 4 + 14 = 18,
    // padded to 20. The sum is 48, so one more stored field would break the check.
    EXPECT_EQ(12u + 16u + 20u, programBytes.size());

    // Made by the factory like the first, so the name, text and path checked below can come from
    // the bytes alone.
    CGProgram* copy = ObjectCast<CGProgram>(Object::CreateByClassID(ClassID_CGProgram, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_NE(nullptr, copy);
    ASSERT_TRUE(ReadObjectFromVector(*copy, programBytes, 0));
    EXPECT_STREQ("Program", copy->GetName());
    EXPECT_EQ("!!GLES3 text", copy->GetScript());
    EXPECT_EQ("Assets/p.cginc", copy->GetPathName());
    EXPECT_EQ("", copy->GetScriptClassName());
    DestroyObjectWithChecks(copy);
    DestroyObjectWithChecks(program);
}
}

/*
 * Runs shader, compute buffer, texture and procedural material calls from scripts and then
 * inspects the native state they should have changed. Most probes return an empty string on
 * success and a report otherwise, so comparing with "" prints the failed expectations; a few
 * return an instance ID or a word for the native side to check. Values set by scripts are looked
 * up in the global property sheet, or in a material's own sheet, under interned names. Tests that
 * need real shader passes start an OpenGL ES device after the player and reload the shaders for
 * it, while others install a recording device or a fixed texture service for as long as they need
 * one.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Platform/UIKit/Display/OrvixGLES.h"
#include "Runtime/Core/Services/TextureServices.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Device/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/Device/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/Shaders/ShaderPropertyName.h"
#include "Runtime/Shaders/Glintor/PropertySheet.h"
#include "Runtime/Shaders/ComputeBuffer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Mono/Embedding/MonoRuntime.h"
#include "Platform/ProceduralKit/ProceduralPackage.h"
#include "Runtime/GfxDevice/Device/GpuCapabilities.h"
#include "Runtime/Mono/Interop/ScriptingObjects.h"
#include "Runtime/ProceduralMaterials/ProceduralMaterial.h"
#include "Runtime/ProceduralMaterials/SubstanceArchive.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Tests/Common/ProceduralCheckerPackage.h"
#include "Runtime/Shaders/Glintor/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Tests/Common/ServiceTestSupport.h"
#include "Tests/Mono/MonoTestSupport.h"

namespace shader_script_tests
{
using namespace MonoTest;

// Each group of Tests/Mono/Scripts/ShaderChecks.cs runs in the player on the
// test board's data and returns its failed expectations.
class ShaderScriptTest : public ::testing::TestWithParam<const char*>
{
protected:
    CapturedConsole console;
};

TEST_P(ShaderScriptTest, ChecksHold)
{
    ASSERT_TRUE(LaunchPlayerWithTestScripts());
    // The parameter is used directly as the name of the script method, so a group has to be
    // spelled here exactly as it is in the script class.
    EXPECT_EQ("", CallStringProbe("ShaderChecks", GetParam())) << console.Text();
}

// The last argument names each test after its group instead of its index, giving for example
// Groups/ShaderScriptTest.ChecksHold/Keywords. Such names may hold only letters, digits and
// underscores, which limits what a group can be called.
INSTANTIATE_TEST_SUITE_P(Groups, ShaderScriptTest,
                         ::testing::Values("Lookups", "Keywords", "PropertyNames", "LevelOfDetail", "VariantCollections",
                                           "ComputeBuffers"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// Counts by walking the linked list of native buffers. The list belongs to the main thread, so
// call this only from there.
int LiveComputeBuffers()
{
    int count = 0;
    for (ComputeBuffer* buffer = ComputeBuffer::First(); buffer != nullptr; buffer = buffer->Next())
        ++count;
    return count;
}

// A buffer scripts drop is finalized on the runtime's own thread; the native
// buffer waits there for the main thread, whose list and device it touches.
TEST(ComputeBufferScript, ADroppedBufferIsFreedOnTheMainThread)
{
    ASSERT_TRUE(LaunchPlayerWithTestScripts());
    // Releases left over from the launch are run before the baseline is taken; otherwise the
    // second drain would also free those and the final count would fall below it.
    DrainMainThreadReleases();
    const int before = LiveComputeBuffers();
    EXPECT_EQ("collected", CallStringProbe("ShaderChecks", "DropComputeBuffersAndCollect"));
    // The managed objects are gone by now, but their 20 native buffers must still be listed, each
    // waiting in the queue. The drain below frees them and brings the count back to the baseline.
    EXPECT_EQ(before + 20, LiveComputeBuffers()) << "nothing freed off the main thread";
    DrainMainThreadReleases();
    EXPECT_EQ(before, LiveComputeBuffers());
}

// The test board with the game's shaders beside its sources: the built-in
// ones and "Standard".
std::string BoardWithGameShaders()
{
    namespace fs = std::filesystem;
    const fs::path board = fs::path(AppFolder()) / "Assets";
    // The board is rebuilt from nothing on each call, so files from an earlier run cannot linger,
    // and the tests work on a copy that leaves the source assets untouched.
    fs::remove_all(board);
    fs::copy(ORVIX_TEST_ASSETS, board, fs::copy_options::recursive);
    const fs::path game(ORVIX_GAME_ASSETS);
    fs::create_directories(board / "DefaultResources");
    fs::create_directories(board / "Shaders");
    // Only shader files directly inside the folder are taken. Overwriting is allowed here, so
    // where the board already has a file of the same name, the game's version wins.
    for (const fs::directory_entry& entry : fs::directory_iterator(game / "DefaultResources"))
        if (entry.path().extension() == ".shader")
            fs::copy_file(entry.path(), board / "DefaultResources" / entry.path().filename(),
                          fs::copy_options::overwrite_existing);
    // No overwrite option is given, so this throws if the board's own sources ever gain a
    // Shaders/Standard.shader.
    fs::copy_file(game / "Shaders" / "Standard.shader", board / "Shaders" / "Standard.shader");
    return board.string();
}

// The player on the board with the game's shaders and an OpenGL ES device.
::testing::AssertionResult LaunchWithGameShadersAndDevice()
{
    // The steps depend on their order: the player parses the level's shaders, the display gets its
    // size, the device starts, and only then can the shaders be parsed again for it. Returning an
    // assertion result lets the calling test print which step failed.
    if (!LaunchPlayerWithTestScripts({"--assets", BoardWithGameShaders()}))
        return ::testing::AssertionFailure() << "the player did not start";
    // Mesa's software rasterizer reads this variable when it starts, and 0 makes it draw without
    // worker threads. It therefore has to be set before the device is created.
    setenv("LP_NUM_THREADS", "0", 1);
    SetHeadlessDisplaySize(32, 32);
    if (!StartGraphicsDevice(kRenderingAPIOpenGLES3))
        return ::testing::AssertionFailure() << "no device";
    // The level's shaders were parsed before this device existed; its reload
    // parses them for it, as after a lost context.
    ReloadGfxResources(kReloadShaders);
    return ::testing::AssertionSuccess();
}

// The device goes first because it still uses the context; the context is destroyed once nothing
// draws with it.
void StopDevice()
{
    DestroyGfxDevice();
    DestroyMainGLESContext();
}

TEST(ShaderScriptLookup, StandardIsFoundAndSupported)
{
    CapturedConsole console;
    ASSERT_TRUE(LaunchWithGameShadersAndDevice());
    EXPECT_EQ("", CallStringProbe("ShaderChecks", "StandardIsSupported")) << console.Text();
    // The same lookups also run as a group without a device; here they are repeated with the
    // game's shaders on the board and a device present.
    EXPECT_EQ("", CallStringProbe("ShaderChecks", "Lookups"));
    StopDevice();
}

// Shaders that cannot be built draw with the built-in error shader, loaded when the engine starts.
TEST(ShaderScriptLookup, ThePlayerLoadsTheErrorShaderAtStart)
{
    CapturedConsole console;
    ASSERT_TRUE(LaunchPlayerWithTestScripts());
    Shader* error = GetErrorShader();
    ASSERT_NE(nullptr, error) << console.Text();
    EXPECT_STREQ("Hidden/InternalErrorShader", error->GetName());
    // Checked for null on its own, since the comparison below would also hold if both pointers
    // were null.
    ASSERT_NE(nullptr, Glintor::GetErrorRuntimeShader());
    EXPECT_EQ(Glintor::GetErrorRuntimeShader(), error->GetRuntimeShader());
    // Leaving out the first letter matches "Error" and "error" alike, so even a message that
    // merely names the error shader fails the test.
    EXPECT_FALSE(console.Contains("rror")) << console.Text();
}

// Vectors are stored as colours and integers as floats in the global sheet.
TEST(ShaderScriptGlobals, ScriptValuesReachTheGlobalSheet)
{
    CapturedConsole console;
    ASSERT_TRUE(LaunchPlayerWithTestScripts());
    ASSERT_EQ("", CallStringProbe("ShaderChecks", "SetGlobalValues")) << console.Text();
    const Glintor::PropertySheet& sheet = Glintor::GetGlobalShaderState().m_Sheet;
    for (const char* name : {"_CheckVector", "_CheckColor"})
    {
        // The presence check comes first because at() throws for a missing key, which would hide
        // the name printed with this failure.
        ASSERT_EQ(1u, sheet.m_Vectors.count(FastPropertyName::Intern(name))) << name;
        const Vector4f& v = sheet.m_Vectors.at(FastPropertyName::Intern(name));
        EXPECT_EQ(1.0f, v.x) << name;
        EXPECT_EQ(2.0f, v.y) << name;
        EXPECT_EQ(3.0f, v.z) << name;
        EXPECT_EQ(4.0f, v.w) << name;
    }
    // The script's integer is found among the floats, so 3 is compared as 3.0.
    EXPECT_EQ(3.0f, sheet.m_Floats.at(FastPropertyName::Intern("_CheckInt")));
    EXPECT_EQ(0.5f, sheet.m_Floats.at(FastPropertyName::Intern("_CheckFloat")));
    const Matrix4x4f& m = sheet.m_Matrices.at(FastPropertyName::Intern("_CheckMatrix"));
    // The 7 must be at (0, 3) while (3, 0) stays 0; a matrix transposed on its way from the script
    // would swap the two and fail.
    EXPECT_EQ(7.0f, m.Get(0, 3));
    EXPECT_EQ(1.0f, m.Get(3, 3));
    EXPECT_EQ(0.0f, m.Get(3, 0));
}

TEST(ShaderScriptGlobals, TexGenCallsChangeNothing)
{
    CapturedConsole console;
    ASSERT_TRUE(LaunchPlayerWithTestScripts());
    // A reference to the live sheet and not a copy, so the sizes read after the probe show whether
    // any entry was added.
    const Glintor::PropertySheet& sheet = Glintor::GetGlobalShaderState().m_Sheet;
    const size_t textures = sheet.m_Textures.size();
    const size_t vectors = sheet.m_Vectors.size();
    const size_t matrices = sheet.m_Matrices.size();
    EXPECT_EQ("", CallStringProbe("ShaderChecks", "TexGenCalls")) << console.Text();
    EXPECT_EQ(textures, sheet.m_Textures.size());
    EXPECT_EQ(vectors, sheet.m_Vectors.size());
    EXPECT_EQ(matrices, sheet.m_Matrices.size());
    EXPECT_FALSE(console.Contains("xception")) << console.Text();
}

// Every texture object binds as device texture 77, a 2D texture: the
// texture area's own binding is not what this checks.
class FixedTextureBindings : public TextureServices
{
public:
    // The object passed in is ignored, so the ID 77 only shows that the sheet obtained its binding
    // here; which texture was bound is told by the instance ID.
    bool GetTextureBinding(Object&, uint32_t& outTextureID, int& outDimension) override
    {
        outTextureID = 77;
        outDimension = kTexDim2D;
        return true;
    }
};

// A texture object binds under the name; null unbinds it.
TEST(ShaderScriptGlobals, AGlobalTextureBindsTheTextureAndNullUnbindsIt)
{
    CapturedConsole console;
    ASSERT_TRUE(LaunchPlayerWithTestScripts());
    FixedTextureBindings textures;
    // Declared after the service it installs, so it is destroyed first and the slot stops using
    // the service before that object is gone.
    ScopedServiceOverride<TextureServices> install(GetTextureServicesSlot(), textures);
    const std::string id = CallStringProbe("ShaderChecks", "SetGlobalTexture");
    // The probe answers with the texture's instance ID as text. An empty answer is caught here
    // because std::stoi further down throws when it finds no number.
    ASSERT_FALSE(id.empty()) << console.Text();
    const Glintor::PropertySheet& sheet = Glintor::GetGlobalShaderState().m_Sheet;
    const int bound = FastPropertyName::Intern("_CheckGlobalTex");
    ASSERT_EQ(1u, sheet.m_Textures.count(bound));
    EXPECT_EQ(std::stoi(id), sheet.m_Textures.at(bound).binding.m_TextureInstanceID);
    EXPECT_EQ(77u, sheet.m_Textures.at(bound).binding.m_TextureID.m_ID);
    const int gone = FastPropertyName::Intern("_CheckGlobalTexGone");
    // Setting null keeps the entry under its name and zeroes its IDs, so the count is 1 here as
    // well and not 0.
    ASSERT_EQ(1u, sheet.m_Textures.count(gone));
    EXPECT_EQ(0, sheet.m_Textures.at(gone).binding.m_TextureInstanceID);
    EXPECT_EQ(0u, sheet.m_Textures.at(gone).binding.m_TextureID.m_ID);
}

// A render texture set as a global property takes tiling (1, 1) and offset
// (0, 0), whatever the name held before.
TEST(ShaderScriptGlobals, ARenderTextureBecomesAGlobalPropertyWithPlainTilingAndOffset)
{
    CapturedConsole console;
    ASSERT_TRUE(LaunchPlayerWithTestScripts());
    FixedTextureBindings textures;
    ScopedServiceOverride<TextureServices> install(GetTextureServicesSlot(), textures);
    Glintor::PropertySheet& sheet = Glintor::GetGlobalShaderState().m_Sheet;
    const int name = FastPropertyName::Intern("_CheckGlobalTarget");
    // Values unlike the expected ones are stored first; otherwise (1, 1) and (0, 0) could simply
    // be what a new entry starts with and the test would prove nothing.
    sheet.SetTextureScale(name, Vector2f(2.0f, 3.0f));
    sheet.SetTextureOffset(name, Vector2f(0.5f, 0.25f));
    const std::string id = CallStringProbe("ShaderChecks", "RenderTextureAsGlobal");
    ASSERT_FALSE(id.empty()) << console.Text();
    ASSERT_EQ(1u, sheet.m_Textures.count(name));
    const Glintor::SheetTextureBinding& binding = sheet.m_Textures.at(name).binding;
    EXPECT_EQ(std::stoi(id), binding.m_TextureInstanceID);
    EXPECT_EQ(77u, binding.m_TextureID.m_ID);
    EXPECT_EQ(Vector2f(1.0f, 1.0f), binding.m_Scale);
    EXPECT_EQ(Vector2f(0.0f, 0.0f), binding.m_Offset);
    const Vector4f& st = *sheet.m_Textures.at(name).st;
    EXPECT_EQ(0.0f, st.z);
    EXPECT_EQ(0.0f, st.w);
}

// A buffer's handle stands under the name; null or released buffers store none.
TEST(ShaderScriptGlobals, BuffersStandUnderTheirNamesGloballyAndOnMaterials)
{
    CapturedConsole console;
    ASSERT_TRUE(LaunchPlayerWithTestScripts());
    // A device hands out buffer handles.
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    const std::string id = CallStringProbe("ShaderChecks", "Buffers");
    // Uninstalled before the first assertion that can leave the function, because the device is a
    // local variable and the global pointer must not outlive it.
    SetGfxDevice(nullptr);
    ASSERT_FALSE(id.empty()) << console.Text();
    const Glintor::PropertySheet& globals = Glintor::GetGlobalShaderState().m_Sheet;
    // The global name and the material's _CheckBuf below must hold the same nonzero handle, while
    // null and released buffers are stored as 0 and keep their entries.
    const int handle = globals.m_Buffers.at(FastPropertyName::Intern("_CheckGlobalBuf"));
    EXPECT_NE(0, handle);
    EXPECT_EQ(0, globals.m_Buffers.at(FastPropertyName::Intern("_CheckGlobalBufNone")));
    Orvix::Material* material = ObjectCast<Orvix::Material>(Object::IDToPointer(std::stoi(id)));
    ASSERT_NE(nullptr, material);
    const Glintor::PropertySheet* sheet = material->GetRuntimeSheet();
    ASSERT_NE(nullptr, sheet);
    EXPECT_EQ(handle, sheet->m_Buffers.at(FastPropertyName::Intern("_CheckBuf")));
    EXPECT_EQ(0, sheet->m_Buffers.at(FastPropertyName::Intern("_CheckBufNone")));
    EXPECT_EQ(0, sheet->m_Buffers.at(FastPropertyName::Intern("_CheckBufReleased")));
}

// A procedural material the test made, seen and driven from a script.
TEST(ProceduralScript, InputsCachingPresetsAndOutputsReachTheNativeMaterial)
{
    CapturedConsole console;
    ASSERT_TRUE(LaunchPlayerWithTestScripts());
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    GetGraphicsCaps().maxTextureSize = 4096;
    std::vector<Object*> objects;
    // Creates an object of the given class, resets it to defaults and remembers it, so that the
    // end of the test can destroy everything in reverse order of creation.
    auto make = [&](int classID) {
        Object* object = Object::CreateByClassID(classID, 0, kMemBaseObject, ObjectCreationMode(0));
        object->Reset();
        objects.push_back(object);
        return object;
    };
    SubstanceArchive* archive = static_cast<SubstanceArchive*>(make(ClassID_SubstanceArchive));
    // The checker package with a colour input the graph does not read.
    ProceduralKit::Package package = MakeBlackWhiteCheckerPackage();
    ProceduralKit::Input colour;
    // Identifier 11 and type 3 come back below as the internal identifier and internal type of the
    // material's "tint" input, which describes this same package input.
    colour.uid = 11;
    colour.type = 3;
    colour.name = "tint";
    package.inputs.push_back(colour);
    // The archive takes a package in its written form, so the edited one is turned into bytes
    // first.
    const std::vector<uint8_t> bytes = ProceduralKit::WritePackage(package);
    archive->SetPackageData(bytes.data(), bytes.size());
    ProceduralTexture* texture = static_cast<ProceduralTexture*>(make(ClassID_ProceduralTexture));
    texture->SetName("checker");
    // The number 20 fills both halves of the 64-bit value, 20 * 2^32 + 20 = 85899345940. The cast
    // must come before the shift, as shifting a 32-bit int by 32 is undefined.
    texture->SetSubstanceTextureUID(uint64_t(20) << 32 | 20);
    texture->SetOutputFormat(1);
    texture->RefreshFormat();
    ProceduralMaterial* material = static_cast<ProceduralMaterial*>(make(ClassID_ProceduralMaterial));
    material->SetName("Bricks");
    material->SetPrototypeName("Bricks");
    material->SetPackage(archive);
    SubstanceInput mix;
    mix.name = "mix";
    mix.label = "Mix";
    mix.group = "Blend";
    mix.type = 1;
    mix.internalType = 0;
    mix.internalIdentifier = 10;
    mix.minimum = 0.0f;
    mix.maximum = 1.0f;
    mix.flags |= kSubstanceInputHasRange;
    // Ties this input to the texture with UID 20. The "tint" input lists no texture, in keeping
    // with a graph that does not read it.
    mix.alteredTexturesUID = {20};
    SubstanceInput tint;
    tint.name = "tint";
    tint.type = 6;
    tint.internalType = 3;
    tint.internalIdentifier = 11;
    tint.componentLabels = {"R", "G", "B", "A"};
    material->GetInputs() = {mix, tint};
    // The link is made in both directions: the material lists its texture, and the texture is
    // given its material on the next line.
    material->SetTextures({texture});
    texture->SetMaterialReference(material);

    const std::string report = CallStringProbe("ProceduralChecks", "Inputs", ObjectToScriptingObject(material));
    EXPECT_EQ("", report) << console.Text();
    // These three checks read natively what the script left behind: caching switched off for
    // "mix", an update rate of 7 and a texture that has been generated.
    EXPECT_TRUE(material->IsProceduralPropertyCached("mix") == false);
    EXPECT_EQ(7, material->GetAnimationUpdateRate());
    EXPECT_TRUE(texture->HasBeenGenerated());
    // Reverse order destroys the material first, then the texture, then the archive, so nothing is
    // removed while a later object still refers to it. The device stays installed until all three
    // are gone.
    for (auto it = objects.rbegin(); it != objects.rend(); ++it)
        DestroyObjectWithChecks(*it);
    SetGfxDevice(nullptr);
}

// With a device: the soft-vegetation check of the script SetPass, and the
// warm-up of every loaded shader from a script.
TEST(ShaderScriptPasses, SoftVegetationPassesFollowTheQualityLevelAndWarmupLogs)
{
    CapturedConsole console;
    ASSERT_TRUE(LaunchWithGameShadersAndDevice());
    EXPECT_EQ("", CallStringProbe("ShaderChecks", "SoftVegetationPass")) << console.Text();
    EXPECT_EQ("", CallStringProbe("ShaderChecks", "Warmup"));
    EXPECT_TRUE(console.Contains("Shader warmup: ")) << console.Text();
    StopDevice();
}

TEST(ShaderScriptPasses, ABadPassIndexLeavesTheLastSetPassForTheNextDraw)
{
    CapturedConsole console;
    ASSERT_TRUE(LaunchWithGameShadersAndDevice());
    EXPECT_EQ("", CallStringProbe("ShaderChecks", "BadPassKeepsTheLastPass")) << console.Text();
    // One call with index 1 and one with -1 cover both ends of the range, and each must be
    // reported exactly once.
    for (const char* message : {"Trying to access pass 1, but material", "Trying to access pass -1, but material"})
        EXPECT_EQ(1, console.Count(message)) << message << "\n" << console.Text();
    // This message would mean that the draw found no pass set, so its absence shows that the two
    // refused calls left the earlier pass in place.
    EXPECT_FALSE(console.Contains("DrawMesh requires material.SetPass before!")) << console.Text();
    StopDevice();
}
}

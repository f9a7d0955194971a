/*
 * Checks how a material keeps its saved properties, the runtime sheet it draws from, its keywords
 * and its state keys in step. Tests write through setters, or edit the saved properties directly
 * and then rebuild the sheet, and read the values back from either side. The fixture installs its
 * own shader as the error shader, so a material without a shader has known declarations and
 * defaults. The pass fixture adds a recording device for the tests about textures and pass set-up.
 * Objects are tracked by instance ID and destroyed while that error shader is still in place.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/Device/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/Shaders/ShaderPropertyName.h"
#include "Runtime/Shaders/Glintor/ParserObjects.h"
#include "Runtime/Shaders/Glintor/PropertySheet.h"
#include "Runtime/Shaders/Glintor/RuntimeShader.h"
#include "Runtime/Shaders/Glintor/ShaderConstruction.h"
#include "Runtime/Shaders/Glintor/ShaderErrors.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Common/LinearColorSpace.h"
#include "Tests/GfxDevice/RecordingDeviceTestSupport.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Runtime/Serialization/Transfer/ObjectCopy.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/MaterialPassServices.h"
#include "Runtime/Shaders/MaterialSavedProperties.h"
#include "Runtime/Textures/RenderTextures/RenderTexture.h"
#include "Runtime/Textures/Texture/Texture2D.h"
#include "Runtime/GfxDevice/Formats/TextureFormats.h"
#include "Tests/Common/ClassesReady.h"
#include "Tests/Scene/Transfer/SceneTransferSupport.h"

namespace material_tests
{
using Orvix::Material;

// Property tables are keyed by the interned number of a name, so lookups in the sheets go through
// this.
int Name(const char* text)
{
    return FastPropertyName::Intern(text);
}

// The shader materials without a shader of their own draw with: it
// declares the properties below, two subshaders (the second for LOD 200
// and below, with three passes) and a render-state property.
const char* const kFixtureShader =
    "Shader \"Test/Fixture\" {\n"
    " Properties {\n"
    "  _Color (\"Color\", Color) = (1, 1, 1, 1)\n"
    "  _Metallic (\"Metallic\", Float) = 0\n"
    "  _Cutoff (\"Cutoff\", Range(0, 1)) = 0.5\n"
    "  _Cull (\"Cull\", Float) = 2\n"
    "  _MainTex (\"Albedo\", 2D) = \"white\" {}\n"
    "  _DetailTex (\"Detail\", 2D) = \"gray\" {}\n"
    " }\n"
    " SubShader { LOD 300 Tags { \"Queue\" = \"Transparent\" \"Kind\" = \"First\" } Pass { Cull [_Cull] } }\n"
    " SubShader { LOD 200 Tags { \"Kind\" = \"Second\" \"Extra\" = \"Yes\" } Pass { } Pass { } Pass { } }\n"
    "}\n";

// The parser hands back two objects. The parsed form is deleted here, and the runtime shader
// belongs to the caller. Messages are dropped, so a text that fails to build has to be noticed by
// a null result.
Glintor::RuntimeShader* BuildShader(const char* text)
{
    Glintor::ParserShader* parsed = nullptr;
    Glintor::ShaderErrors errors;
    Glintor::RuntimeShader* shader =
        Glintor::BuildShaderFromText(text, strlen(text), kGfxRendererNull, nullptr, parsed, errors);
    delete parsed;
    return shader;
}

// Materials made by a test, destroyed with it; the fixture shader stands
// in as the error shader meanwhile.
class MaterialTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureClassesAndMessagesReady();
        // Fetched before the fixture's shader replaces it, so TearDown can put it back.
        m_PreviousErrorShader = Glintor::GetErrorRuntimeShader();
        m_Shader = BuildShader(kFixtureShader);
        ASSERT_NE(nullptr, m_Shader);
        Glintor::SetErrorRuntimeShader(m_Shader);
    }
    void TearDown() override
    {
        // The order matters: materials go while the error shader they use still exists, then the
        // earlier error shader is put back, and only then is the fixture's shader deleted.
        // Deleting it sooner would leave the global pointer on freed memory.
        for (int id : m_Made)
            DestroyObjectWithChecks(Object::IDToPointer(id));
        Glintor::SetErrorRuntimeShader(m_PreviousErrorShader);
        delete m_Shader;
    }

    // The material gets no shader of its own, so its declarations, defaults and passes come from
    // the fixture shader.
    Material& Make(const char* name)
    {
        Material* material = Material::Create();
        EXPECT_NE(nullptr, material);
        material->SetName(name);
        m_Made.push_back(material->GetInstanceID());
        return *material;
    }
    // Registers a material that was made some other way, such as a copy or an instance, so that
    // TearDown destroys it too.
    Material& Keep(Material* material)
    {
        EXPECT_NE(nullptr, material);
        m_Made.push_back(material->GetInstanceID());
        return *material;
    }

    Glintor::RuntimeShader* m_Shader = nullptr;

private:
    // Borrowed, not owned: it is put back but never deleted here.
    const Glintor::RuntimeShader* m_PreviousErrorShader = nullptr;
    std::vector<int> m_Made;
};

// The curves the material properties convert colours with.
TEST(ColorCurves, FollowTheSrgbPiecesAndThePowerAboveOne)
{
    // Both results belong to the same input: one from decoding it and one from encoding it, not
    // one after the other.
    struct Case
    {
        float input;
        float linear;
        float gamma;
    };
    // 0.04045 is the top of the straight piece when decoding, so it is divided by 12.92; 0.002 is
    // on the straight piece when encoding, and 0.002 * 12.92 = 0.02584. Above 1 a plain power
    // takes over: 2 decodes to about 4.59. A negative input stays on the straight piece when
    // decoded but is cut to 0 when encoded.
    const Case cases[] = {
        {0.04045f, 0.04045f / 12.92f, 1.055f * std::pow(0.04045f, 1.0f / 2.4f) - 0.055f},
        {2.0f, std::pow(2.0f, 2.2f), std::pow(2.0f, 0.45454547f)},
        {-1.0f, -1.0f / 12.92f, 0.0f},
        {0.002f, 0.002f / 12.92f, 0.02584f},
        {0.5f, 0.21404114f, 0.73535698f},
    };
    for (const Case& c : cases)
    {
        EXPECT_NEAR(c.linear, GammaToLinearSpace(c.input), 1e-6f) << c.input;
        EXPECT_NEAR(c.gamma, LinearToGammaSpace(c.input), 2e-5f) << c.input;
    }
    // Decoding 0.5 gives about 0.214, and encoding that must lead back to 0.5.
    EXPECT_NEAR(0.5f, LinearToGammaSpace(GammaToLinearSpace(0.5f)), 1e-4f);
}

// A setter writes the saved entry only when the name is saved; the runtime
// value is always written and is what getters read until the next rebuild.
TEST_F(MaterialTest, SettersWriteSavedEntriesOnlyForSavedNames)
{
    Material& m = Make("Props");
    const int saved = Name("_Color");
    const int unsaved = Name("_TintColor");
    // Writing the saved sheet directly does not go through a setter, so the rebuild below is what
    // carries the entries into the runtime sheet.
    m.GetWritableSavedProperties().m_Colors[saved] = ColorRGBAf(1, 1, 1, 1);
    m.GetWritableSavedProperties().m_TexEnvs[Name("_MainTex")] = OrvixTexEnv();
    m.RebuildRuntimeSheet();

    m.SetColor(saved, ColorRGBAf(0.5f, 0.25f, 0.125f, 0.5f));
    m.SetColor(unsaved, ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
    m.SetTextureOffset(Name("_MainTex"), Vector2f(0.5f, 2.0f));
    // This name is not saved, so the scale lives in the runtime sheet only and is gone after the
    // rebuild further down.
    m.SetTextureScale(Name("_ExtraTex"), Vector2f(3.0f, 3.0f));
    m.SetFloat(Name("_ExtraFloat"), 0.75f);

    EXPECT_EQ(0u, m.GetSavedProperties().m_Colors.count(unsaved)) << "a setter never adds a saved name";
    EXPECT_EQ(ColorRGBAf(0.5f, 0.25f, 0.125f, 0.5f), m.GetSavedProperties().m_Colors.at(saved));
    // The getter finds the value although nothing was saved, which shows that it reads the runtime
    // sheet.
    EXPECT_EQ(ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f), m.GetColor(unsaved));
    EXPECT_EQ(Vector2f(0.5f, 2.0f), m.GetSavedProperties().m_TexEnvs.at(Name("_MainTex")).m_Offset);
    EXPECT_EQ(0u, m.GetSavedProperties().m_TexEnvs.count(Name("_ExtraTex")));
    EXPECT_EQ(0u, m.GetSavedProperties().m_Floats.count(Name("_ExtraFloat")));
    EXPECT_FLOAT_EQ(0.75f, m.GetFloat(Name("_ExtraFloat")));
    EXPECT_TRUE(m.HasProperty(unsaved));

    // Rebuilding keeps what is saved and loses the rest.
    m.RebuildRuntimeSheet();
    EXPECT_EQ(ColorRGBAf(0.5f, 0.25f, 0.125f, 0.5f), m.GetColor(saved));
    // With neither a saved nor a declared value, a colour reads as all zeros, a float as 0 and a
    // texture scale as (1, 1).
    EXPECT_EQ(ColorRGBAf(0, 0, 0, 0), m.GetColor(unsaved));
    EXPECT_FALSE(m.HasProperty(unsaved));
    EXPECT_EQ(Vector2f(0.5f, 2.0f), m.GetTextureOffset(Name("_MainTex")));
    EXPECT_EQ(Vector2f(1.0f, 1.0f), m.GetTextureScale(Name("_ExtraTex")));
    EXPECT_FLOAT_EQ(0.0f, m.GetFloat(Name("_ExtraFloat")));
}

TEST_F(MaterialTest, TextureOffsetAndScaleFallBackToSavedThenDefaults)
{
    Material& m = Make("Tex");
    OrvixTexEnv env;
    env.m_Offset = Vector2f(0.25f, 0.75f);
    env.m_Scale = Vector2f(2.0f, 4.0f);
    m.GetWritableSavedProperties().m_TexEnvs[Name("_DetailTex")] = env;
    // Without a runtime sheet the getters can only use the saved entry. A name found in neither
    // place gives offset (0, 0) and scale (1, 1), which leaves texture coordinates unchanged.
    m.ReleaseRuntimeSheet();
    EXPECT_EQ(Vector2f(0.25f, 0.75f), m.GetTextureOffset(Name("_DetailTex")));
    EXPECT_EQ(Vector2f(2.0f, 4.0f), m.GetTextureScale(Name("_DetailTex")));
    EXPECT_EQ(Vector2f(0.0f, 0.0f), m.GetTextureOffset(Name("_Nowhere")));
    EXPECT_EQ(Vector2f(1.0f, 1.0f), m.GetTextureScale(Name("_Nowhere")));
}

// One instance per owner; the copy takes the runtime values, queue, saved
// properties and keyword text, not the lightmap flags.
TEST_F(MaterialTest, InstantiatedMaterialIsMadeOncePerOwner)
{
    Material& shared = Make("Stone");
    Material& ownerA = Make("Owner A");
    Material& ownerB = Make("Owner B");
    shared.SetCustomRenderQueue(2450);
    shared.SetLightmapFlags(2);
    shared.GetWritableSavedProperties().m_Floats[Name("_Cutoff")] = 0.5f;
    // Set through the setter after the saved edit above and without a rebuild, so the instance has
    // to take it from the runtime values.
    shared.SetColor(Name("_Color"), ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));

    Material* a = Orvix::GetInstantiatedMaterial(&shared, &ownerA);
    ASSERT_NE(nullptr, a);
    Keep(a);
    EXPECT_NE(&shared, a);
    EXPECT_STREQ("Stone (Instance)", a->GetName());
    EXPECT_EQ(ownerA.GetInstanceID(), a->GetInstanceOwner());
    EXPECT_EQ(2450, a->GetCustomRenderQueue());
    // The source has 2; the instance shows 5, as the plain copy in the next test does, so this is
    // a new material's own value.
    EXPECT_EQ(5u, a->GetLightmapFlags());
    EXPECT_EQ(1u, a->GetSavedProperties().m_Floats.count(Name("_Cutoff")));
    EXPECT_EQ(ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f), a->GetColor(Name("_Color"))) << "runtime values travel";
    // Asking with a material that already belongs to this owner gives the same one back, so
    // repeated calls do not pile up copies.
    EXPECT_EQ(a, Orvix::GetInstantiatedMaterial(a, &ownerA));

    // The material belongs to the first owner, so another owner gets a copy of it, and the suffix
    // is added to a name that already has one.
    Material* b = Orvix::GetInstantiatedMaterial(a, &ownerB);
    Keep(b);
    EXPECT_STREQ("Stone (Instance) (Instance)", b->GetName());

    // With no source, the copy is made from a default material named "Standard".
    Material* fromNothing = Orvix::GetInstantiatedMaterial(nullptr, &ownerA);
    Keep(fromNothing);
    EXPECT_STREQ("Standard (Instance)", fromNothing->GetName());
}

TEST_F(MaterialTest, CreateCopyTakesNameShaderAndSavedPropertiesOnly)
{
    Material& source = Make("Source");
    source.SetCustomRenderQueue(3000);
    source.SetLightmapFlags(1);
    source.GetWritableSavedProperties().m_Colors[Name("_Color")] = ColorRGBAf(1, 0, 0, 1);
    // Neither saved nor declared by the fixture shader, so this colour exists only in the runtime
    // sheet.
    source.SetColor(Name("_Emission"), ColorRGBAf(0, 1, 0, 1));
    Material& copy = Keep(Material::CreateCopy(&source, 0));
    EXPECT_STREQ("Source", copy.GetName());
    // -1 means that no custom queue is set: the 3000 of the source was not taken over.
    EXPECT_EQ(-1, copy.GetCustomRenderQueue());
    EXPECT_EQ(5u, copy.GetLightmapFlags());
    EXPECT_EQ(ColorRGBAf(1, 0, 0, 1), copy.GetColor(Name("_Color")));
    EXPECT_EQ(ColorRGBAf(0, 0, 0, 0), copy.GetColor(Name("_Emission"))) << "runtime-only values stay behind";
}

// Every field survives each read path; the runtime sheet comes from what was saved.
TEST_F(MaterialTest, SerializedFieldsRoundTrip)
{
    Material& source = Make("Tiles");
    source.SetCustomRenderQueue(2001);
    source.SetLightmapFlags(3);
    // A reference into the source, so the comparisons in the loop read its live saved properties.
    OrvixPropertySheet& saved = source.GetWritableSavedProperties();
    saved.m_Colors[Name("_Color")] = ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f);
    saved.m_Floats[Name("_Metallic")] = 0.25f;
    // The fixture shader does not declare this name. It must come through the transfer all the
    // same, because saved values are kept whether declared or not.
    saved.m_Floats[Name("_Glossiness")] = 0.5f;
    OrvixTexEnv env;
    env.m_Offset = Vector2f(0.5f, 0.0f);
    env.m_Scale = Vector2f(2.0f, 2.0f);
    saved.m_TexEnvs[Name("_MainTex")] = env;

    size_t count = 0;
    const SceneTransferTest::RoundTripCase* cases = SceneTransferTest::AllRoundTripCases(count);
    for (size_t i = 0; i < count; ++i)
    {
        // Each read path fills a new material with an empty name, so a field that was not
        // transferred cannot pass on the strength of an earlier round.
        Material& copy = Make("");
        SceneTransferTest::CopyThrough(source, copy, cases[i]);
        // The load step comes after the fields are read; the two getters at the end of the loop
        // then have to give the values that were saved.
        copy.OnCreatedOrLoaded(kAwakeLoadedFromFile);
        EXPECT_STREQ("Tiles", copy.GetName()) << cases[i].label;
        EXPECT_EQ(2001, copy.GetCustomRenderQueue()) << cases[i].label;
        EXPECT_EQ(3u, copy.GetLightmapFlags()) << cases[i].label;
        EXPECT_EQ(0, copy.GetShaderInstanceID()) << cases[i].label;
        const OrvixPropertySheet& read = copy.GetSavedProperties();
        EXPECT_EQ(saved.m_Floats, read.m_Floats) << cases[i].label;
        EXPECT_EQ(saved.m_Colors, read.m_Colors) << cases[i].label;
        ASSERT_EQ(saved.m_TexEnvs.size(), read.m_TexEnvs.size()) << cases[i].label;
        // Texture environments are compared member by member here, while the float and colour maps
        // above are compared whole.
        EXPECT_EQ(Vector2f(0.5f, 0.0f), read.m_TexEnvs.at(Name("_MainTex")).m_Offset) << cases[i].label;
        EXPECT_EQ(Vector2f(2.0f, 2.0f), read.m_TexEnvs.at(Name("_MainTex")).m_Scale) << cases[i].label;
        EXPECT_EQ(ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f), copy.GetColor(Name("_Color"))) << cases[i].label;
        EXPECT_FLOAT_EQ(0.25f, copy.GetFloat(Name("_Metallic"))) << cases[i].label;
    }
}

// The stored form, written by hand: a float saved twice keeps its first value.
void AppendWord(std::vector<uint8_t>& out, uint32_t value)
{
    // Low byte first: 0x01020304 is stored as 04 03 02 01.
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void AppendFloat(std::vector<uint8_t>& out, float value)
{
    // Copies the bit pattern instead of converting the value: 1.0f is 0x3F800000 and ends up as
    // the bytes 00 00 80 3F.
    uint32_t bits;
    memcpy(&bits, &value, 4);
    AppendWord(out, bits);
}

// Stores the length, then the characters without a terminator, then zeros up to the next multiple
// of 4. "Twice" takes 4 + 5 + 3 = 12 bytes. The padding is measured on the whole buffer, which
// works because each item written before also ends on a multiple of 4.
void AppendString(std::vector<uint8_t>& out, const char* text)
{
    const size_t length = strlen(text);
    AppendWord(out, static_cast<uint32_t>(length));
    out.insert(out.end(), text, text + length);
    while (out.size() % 4 != 0)
        out.push_back(0);
}

TEST_F(MaterialTest, ASavedNameStoredTwiceKeepsItsFirstValue)
{
    // The stored form has no field names, so the order and width of the appends below are the
    // layout. A missing or extra word would shift the fields after it.
    std::vector<uint8_t> bytes;
    AppendString(bytes, "Twice");
    AppendWord(bytes, 0); // m_Shader: file ID
    AppendWord(bytes, 0); // path ID, 8 bytes
    AppendWord(bytes, 0);
    AppendString(bytes, "B_KEY A_KEY");
    AppendWord(bytes, 4);          // m_LightmapFlags
    AppendWord(bytes, 0xFFFFFFFF); // m_CustomRenderQueue -1
    AppendWord(bytes, 0);          // no texture environments
    AppendWord(bytes, 2);          // two floats of one name
    AppendString(bytes, "_Twice");
    AppendFloat(bytes, 1.0f);
    AppendString(bytes, "_Twice");
    AppendFloat(bytes, 2.0f);
    AppendWord(bytes, 0); // no colours

    Material& m = Make("");
    ASSERT_TRUE(ReadObjectFromVector(m, ToBytes(bytes), 0));
    EXPECT_STREQ("Twice", m.GetName());
    EXPECT_EQ(EngineString("B_KEY A_KEY"), m.GetShaderKeywordsText()) << "the stored keyword text is kept as it is";
    EXPECT_EQ(4u, m.GetLightmapFlags());
    // The load step is not run in this test, so the map holds just what the bytes gave and no
    // declared defaults.
    ASSERT_EQ(1u, m.GetSavedProperties().m_Floats.size());
    EXPECT_FLOAT_EQ(1.0f, m.GetSavedProperties().m_Floats.at(Name("_Twice")));

    // Written again, the bytes are the same but for the dropped pair.
    dynamic_array<uint8_t> written;
    ASSERT_TRUE(WriteObjectToVector(m, written, 0));
    // The dropped pair is the name, 4 + 6 + 2 = 12 bytes, and its float, 4 bytes: 16 in all. The
    // count word stays, with 1 in place of 2.
    EXPECT_EQ(bytes.size() - 16, written.size());
}

TEST_F(MaterialTest, DestroyedDefaultMaterialIsMadeAgain)
{
    Material& owner = Make("Owner");
    Material* first = Orvix::GetInstantiatedMaterial(nullptr, &owner);
    Keep(first);
    // The default is the copy's source: find it by the copy's name and destroy it.
    dynamic_array<Object*> all;
    Object::FindAllDerivedObjectPointers(ClassID_Material, &all, false);
    Material* standard = nullptr;
    // An exact match is needed, since the instance made above is named "Standard (Instance)" and
    // is in the same list.
    for (Object* object : all)
        if (std::string(object->GetName()) == "Standard")
            standard = static_cast<Material*>(object);
    ASSERT_NE(nullptr, standard);
    EXPECT_EQ(61, standard->GetHideFlags());
    DestroyObjectWithChecks(standard);
    // The default was made by the first call and is now gone, so this call has to notice that and
    // build a new one instead of using the old object.
    Material* second = Orvix::GetInstantiatedMaterial(nullptr, &owner);
    Keep(second);
    EXPECT_STREQ("Standard (Instance)", second->GetName());
}

// Decision of this engine: a material without a shader takes the error
// shader's declarations and defaults, and the saved properties fill up
// with them; undeclared saved values stay saved but never reach the sheet.
TEST_F(MaterialTest, WithoutAShaderTheErrorShaderDeclaresTheRuntimeSheet)
{
    Material& m = Make("Plain");
    m.GetWritableSavedProperties().m_Floats[Name("_Undeclared")] = 9.0f;
    // The shader declares 0.5 for this name; the saved 0.25 has to win in the sheet.
    m.GetWritableSavedProperties().m_Floats[Name("_Cutoff")] = 0.25f;
    m.RebuildRuntimeSheet();
    EXPECT_EQ(0, m.GetShaderInstanceID());
    const Glintor::PropertySheet* sheet = m.GetRuntimeSheet();
    ASSERT_NE(nullptr, sheet);
    EXPECT_EQ(0.25f, sheet->m_Floats.at(Name("_Cutoff")));
    EXPECT_EQ(0u, sheet->m_Floats.count(Name("_Undeclared")));
    EXPECT_TRUE(sheet->IsColor(Name("_Color")));
    // The companion holds the scale in x and y and the offset in z and w, so an untouched texture
    // gives (1, 1, 0, 0).
    EXPECT_EQ(Vector4f(1, 1, 0, 0), sheet->m_Vectors.at(Name("_MainTex_ST")));

    const OrvixPropertySheet& saved = m.GetSavedProperties();
    EXPECT_EQ(9.0f, saved.m_Floats.at(Name("_Undeclared")));
    // The test never saved this colour: the rebuild filled it in from the declared default.
    EXPECT_EQ(ColorRGBAf(1, 1, 1, 1), saved.m_Colors.at(Name("_Color")));
    EXPECT_EQ(1u, saved.m_TexEnvs.count(Name("_DetailTex")));
    EXPECT_EQ(0u, saved.m_Colors.count(Name("_MainTex_ST"))) << "texture companions are not saved as colours";
    EXPECT_EQ(1, m.GetPassCount());
    // The queue comes from the "Transparent" tag of the error shader's first subshader, although
    // GetTag below does not look there.
    EXPECT_EQ(3000, m.GetRenderQueue());
    // 0 is a custom queue like any other. Treating it as "not set" would give 3000 again.
    m.SetCustomRenderQueue(0);
    EXPECT_EQ(0, m.GetRenderQueue());
    EXPECT_STREQ("none", m.GetTag("Kind", true, "none")) << "tags come from the material's own shader only";
    EXPECT_STREQ("none", m.GetTag("Missing", false, "none"));
}

TEST_F(MaterialTest, LoadedKeywordTextStaysUntilAKeywordOperationRewritesIt)
{
    Material& m = Make("Keywords");
    std::vector<uint8_t> bytes;
    AppendString(bytes, "Keywords");
    AppendWord(bytes, 0); // m_Shader: file ID and 8-byte path ID
    AppendWord(bytes, 0);
    AppendWord(bytes, 0);
    AppendString(bytes, "MAT_KEY_B MAT_KEY_A");
    AppendWord(bytes, 5);          // m_LightmapFlags
    AppendWord(bytes, 0xFFFFFFFF); // m_CustomRenderQueue -1
    AppendWord(bytes, 0);          // no texture environments
    AppendWord(bytes, 0);          // no floats
    AppendWord(bytes, 0);          // no colours
    // Reading replaces the fields of a material that already exists, so the name given above is
    // overwritten by the stored one.
    ASSERT_TRUE(ReadObjectFromVector(m, ToBytes(bytes), 0));
    m.OnCreatedOrLoaded(kAwakeLoadedFromFile);
    // The stored order stays although it is not sorted; the two checks below show that the keyword
    // set was built from it all the same.
    EXPECT_EQ(EngineString("MAT_KEY_B MAT_KEY_A"), m.GetShaderKeywordsText());
    EXPECT_TRUE(m.IsKeywordEnabled("MAT_KEY_A"));
    EXPECT_TRUE(m.IsKeywordEnabled("MAT_KEY_B"));

    // Turning on a keyword that is on already changes nothing.
    m.EnableKeyword("MAT_KEY_A");
    EXPECT_EQ(EngineString("MAT_KEY_B MAT_KEY_A"), m.GetShaderKeywordsText());
    EXPECT_FALSE(m.AreStateKeysStale());

    // A real change writes the text anew from the set, which also puts the first two names in
    // order, and the state keys must be built again.
    m.EnableKeyword("MAT_KEY_C");
    EXPECT_EQ(EngineString("MAT_KEY_A MAT_KEY_B MAT_KEY_C"), m.GetShaderKeywordsText());
    EXPECT_TRUE(m.AreStateKeysStale());
    m.DisableKeyword("MAT_KEY_B");
    EXPECT_EQ(EngineString("MAT_KEY_A MAT_KEY_C"), m.GetShaderKeywordsText());

    // Duplicates and empty names make the same set.
    m.SetShaderKeywords({"MAT_KEY_C", "", "MAT_KEY_C", "MAT_KEY_A"});
    std::vector<std::string> names;
    m.GetShaderKeywords(names);
    EXPECT_EQ((std::vector<std::string>{"MAT_KEY_A", "MAT_KEY_C"}), names);

    // Copies made from code drop the keywords; instances keep them.
    Material& copy = Keep(Material::CreateCopy(&m, 0));
    EXPECT_EQ(EngineString(""), copy.GetShaderKeywordsText());
    EXPECT_FALSE(copy.IsKeywordEnabled("MAT_KEY_A"));
    // The owner can be any material here; the call makes a new instance because the source does
    // not belong to it.
    Material* instance = Orvix::GetInstantiatedMaterial(&m, &copy);
    Keep(instance);
    EXPECT_TRUE(instance->IsKeywordEnabled("MAT_KEY_A"));
}

TEST_F(MaterialTest, ColoursAreLinearInTheRuntimeSheetOnlyWhileTheColourSpaceIsLinear)
{
    // This part runs before the colour space is switched, so the value goes into the sheet as
    // given.
    Material& gamma = Make("Gamma");
    gamma.SetColor(Name("_Color"), ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_EQ(Vector4f(0.5f, 0.5f, 0.5f, 0.5f), gamma.GetRuntimeSheet()->m_Vectors.at(Name("_Color")));

    // Linear from here to the end of the test, so the material below is made and written under the
    // other setting.
    LinearColorSpace linear;
    Material& m = Make("Linear");
    m.SetColor(Name("_Color"), ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f));
    const Vector4f runtime = m.GetRuntimeSheet()->m_Vectors.at(Name("_Color"));
    // The colour channels are decoded, 0.5 to about 0.214, while SetColor leaves alpha as it is.
    EXPECT_NEAR(0.214f, runtime.x, 0.001f);
    EXPECT_EQ(0.5f, runtime.w);
    // The saved side keeps the colour as it was given, so what gets stored does not depend on the
    // colour space.
    EXPECT_EQ(ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f), m.GetSavedProperties().m_Colors.at(Name("_Color")));
    // The getter converts back. Red makes a round trip through both curves and needs a tolerance;
    // alpha was never converted and must match exactly.
    const ColorRGBAf back = m.GetColor(Name("_Color"));
    EXPECT_NEAR(0.5f, back.r, 1e-4f);
    EXPECT_EQ(0.5f, back.a);
    // A single component is converted whatever it is, alpha included.
    m.SetColorComponent(Name("_Color"), 3, 0.5f);
    EXPECT_NEAR(0.214f, m.GetRuntimeSheet()->m_Vectors.at(Name("_Color")).w, 0.001f);
    // An undeclared name is no colour: stored as given.
    m.SetColor(Name("_PlainVector"), ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_EQ(Vector4f(0.5f, 0.5f, 0.5f, 0.5f), m.GetRuntimeSheet()->m_Vectors.at(Name("_PlainVector")));
}

TEST_F(MaterialTest, MatricesLerpAndRenderStateProperties)
{
    Material& m = Make("Values");
    const Matrix4x4f identity;
    // A matrix that was never set reads as identity. The 64 bytes are its 16 floats.
    EXPECT_EQ(0, memcmp(identity.GetPtr(), m.GetMatrix(Name("_Nowhere")).GetPtr(), 64));
    Matrix4x4f scale;
    scale.SetScale(Vector3f(2, 3, 4));
    m.SetMatrix(Name("_Warp"), scale);
    EXPECT_EQ(0, memcmp(scale.GetPtr(), m.GetMatrix(Name("_Warp")).GetPtr(), 64));

    Material& start = Make("Start");
    Material& end = Make("End");
    start.SetFloat(Name("_Metallic"), 2.0f);
    end.SetFloat(Name("_Metallic"), 6.0f);
    start.SetFloat(Name("_OnlyStart"), 4.0f);
    m.Lerp(start, end, 0.25f);
    // A quarter of the way from 2 to 6: 2 + 4 * 0.25 = 3.
    EXPECT_FLOAT_EQ(3.0f, m.GetFloat(Name("_Metallic")));
    // The name is missing in the end material and counts as 0 there: 4 + (0 - 4) * 0.25 = 3.
    EXPECT_FLOAT_EQ(3.0f, m.GetFloat(Name("_OnlyStart")));
    // The factor is limited to 1, so 2 gives the end value 6 and not 10.
    m.Lerp(start, end, 2.0f);
    EXPECT_FLOAT_EQ(6.0f, m.GetFloat(Name("_Metallic")));

    // The error shader's render state never makes a material's keys stale.
    m.UpdateStateKeys();
    // The fixture shader's first pass reads this property for its culling, so the same change on a
    // material that owns that shader would make its keys stale.
    m.SetFloat(Name("_Cull"), 1.0f);
    EXPECT_FALSE(m.AreStateKeysStale());
    EXPECT_EQ(0u, m.GetPassStateKey());
}

// Adds a recording device to the material fixture, so that passes can be set and textures created
// without a real graphics device.
class MaterialPassTest : public MaterialTest
{
protected:
    void SetUp() override
    {
        MaterialTest::SetUp();
        SetGfxDevice(&device);
    }
    void TearDown() override
    {
        // The device is a member and dies with the fixture, so the global pointer has to let go of
        // it first.
        SetGfxDevice(nullptr);
        MaterialTest::TearDown();
    }
    RecordingGfxDevice device;
};

// A bound texture's companions come from the texture: its own texel-size
// pair and the decode values of its lightmap format.
TEST_F(MaterialPassTest, ABoundTexturesCompanionsComeFromTheTexture)
{
    Texture2D* texture = Texture2D::Create(100, 60, Orvix::kTexFormatRGBA32, false, false);
    ASSERT_NE(nullptr, texture);
    texture->SetUsageMode(1); // RGBM-encoded
    Material& m = Make("Encoded");
    // The saved environment names its texture by instance ID; the rebuild looks the object up and
    // fills in the companions.
    m.GetWritableSavedProperties().m_TexEnvs[Name("_MainTex")].m_Texture.SetInstanceID(texture->GetInstanceID());
    m.RebuildRuntimeSheet();
    const Glintor::PropertySheet* sheet = m.GetRuntimeSheet();
    ASSERT_NE(nullptr, sheet);
    EXPECT_EQ(Vector4f(2.0f, 0.01f, 0.0f, 0.0f), sheet->m_Vectors.at(Name("_MainTex_HDR")));
    // The texel size is in x and y, the width and height in pixels in z and w.
    EXPECT_EQ(Vector4f(texture->GetTexelSizeX(), texture->GetTexelSizeY(), 100.0f, 60.0f),
              sheet->m_Vectors.at(Name("_MainTex_TexelSize")));
    // The fixture tracks only materials, so a test destroys its own textures. Here the texture
    // goes before the material that uses it.
    DestroyObjectWithChecks(texture);
}

// A material's texture binding is one of its texture's users: a later UV
// scale reaches the "_ST" companion and the device's scale-offset, and a
// later mip bias the device record.
TEST_F(MaterialPassTest, ATexturesLaterChangesReachTheMaterialsBinding)
{
    RenderTexture* texture = static_cast<RenderTexture*>(
        Object::CreateByClassID(ClassID_RenderTexture, 0, kMemBaseObject, ObjectCreationMode(0)));
    texture->SetWidth(64);
    texture->SetHeight(32);
    texture->OnCreatedOrLoaded(kAwakeInstantiated);
    Material& m = Make("Follower");
    OrvixTexEnv& env = m.GetWritableSavedProperties().m_TexEnvs[Name("_MainTex")];
    env.m_Texture.SetInstanceID(texture->GetInstanceID());
    env.m_Scale = Vector2f(2.0f, 2.0f);
    env.m_Offset = Vector2f(0.1f, 0.0f);
    m.RebuildRuntimeSheet();
    // Fetched once after the rebuild. The later changes have to show in this same sheet, with no
    // further rebuild.
    const Glintor::PropertySheet* sheet = m.GetRuntimeSheet();
    ASSERT_NE(nullptr, sheet);
    EXPECT_EQ(1u, texture->GetTextureUserCount());

    texture->SetUVScale(0.5f, 1.0f);
    // The texture's UV scale multiplies the material's own: (2, 2) times (0.5, 1) gives (1, 2).
    // The offset stays at 0.1.
    EXPECT_EQ(Vector4f(1.0f, 2.0f, 0.1f, 0.0f), sheet->m_Vectors.at(Name("_MainTex_ST")));
    GpuTextureBinding record = {};
    float scaleOffset[4] = {};
    LookupMaterialTextureProperty(sheet, nullptr, Name("_MainTex"), record, scaleOffset);
    EXPECT_EQ(texture->GetTextureID().m_ID, record.textureID);
    EXPECT_EQ(Vector4f(1.0f, 2.0f, 0.1f, 0.0f), Vector4f(scaleOffset[0], scaleOffset[1], scaleOffset[2], scaleOffset[3]));

    texture->SetMipMapBias(1.5f);
    // Cleared first, so that the bias found below can only come from this lookup.
    record = GpuTextureBinding();
    ResolveMaterialTextureParam(sheet, nullptr, Name("_MainTex"), record);
    EXPECT_EQ(1.5f, record.mipBias);
    DestroyObjectWithChecks(texture);
}

// Binds the texture to a sheet the way materials and the global sheet do.
void BindToSheet(Glintor::PropertySheet& sheet, int name, Object* texture)
{
    // The description lives on the stack, so the pointer handed to the sheet is good only during
    // the call. A null texture, or one that cannot be described, passes null and so unbinds the
    // name.
    Glintor::SheetTexture described;
    const bool bound = texture != nullptr && DescribeSheetTexture(texture->GetInstanceID(), described);
    sheet.SetTexture(name, bound ? &described : nullptr);
}

// A texture bound after its sampling changed takes its UV scale and mip
// bias then; one bound anew takes over the registration.
TEST_F(MaterialPassTest, BindingTakesTheTexturesSamplingAndMovesBetweenTextures)
{
    Texture2D* first = Texture2D::Create(16, 16, Orvix::kTexFormatRGBA32, false, false);
    Texture2D* second = Texture2D::Create(16, 16, Orvix::kTexFormatRGBA32, false, false);
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    // Both values are changed before the texture has a user, so no notice can reach the sheet;
    // binding has to read them from the texture.
    first->SetUVScale(0.25f, 0.5f);
    first->SetMipMapBias(-1.0f);
    Glintor::PropertySheet sheet;
    BindToSheet(sheet, Name("_MainTex"), first);
    EXPECT_EQ(Vector4f(0.25f, 0.5f, 0.0f, 0.0f), sheet.m_Vectors.at(Name("_MainTex_ST")));
    GpuTextureBinding record = {};
    ResolveMaterialTextureParam(&sheet, nullptr, Name("_MainTex"), record);
    EXPECT_EQ(-1.0f, record.mipBias);
    EXPECT_EQ(1u, first->GetTextureUserCount());

    // Binding over a name that is in use must sign off from the first texture before it counts on
    // the second. The user counts go from 1 and 0 to 0 and 1.
    BindToSheet(sheet, Name("_MainTex"), second);
    EXPECT_EQ(0u, first->GetTextureUserCount());
    EXPECT_EQ(1u, second->GetTextureUserCount());
    // The first texture no longer has this sheet as a user, so the scale stays at (1, 1), taken
    // from the second one.
    first->SetUVScale(0.5f, 0.5f);
    EXPECT_EQ(Vector4f(1.0f, 1.0f, 0.0f, 0.0f), sheet.m_Vectors.at(Name("_MainTex_ST")));

    // Leaves both textures without users before they are destroyed.
    BindToSheet(sheet, Name("_MainTex"), nullptr);
    EXPECT_EQ(0u, second->GetTextureUserCount());
    DestroyObjectWithChecks(first);
    DestroyObjectWithChecks(second);
}

// Copies of a sheet are users of their own; whichever of texture and
// material goes first, the other is left with nothing pointing at it.
TEST_F(MaterialPassTest, TextureUsersSurviveCopiesAndEitherSideGoingFirst)
{
    Texture2D* texture = Texture2D::Create(16, 16, Orvix::kTexFormatRGBA32, false, false);
    ASSERT_NE(nullptr, texture);
    Glintor::PropertySheet sheet;
    BindToSheet(sheet, Name("_MainTex"), texture);
    {
        // The copy signs on for itself. If it only took over the original's registration, its
        // destruction would leave the original cut off from the texture.
        Glintor::PropertySheet copy(sheet);
        EXPECT_EQ(2u, texture->GetTextureUserCount());
        texture->SetUVScale(0.5f, 0.5f);
        EXPECT_EQ(Vector4f(0.5f, 0.5f, 0.0f, 0.0f), copy.m_Vectors.at(Name("_MainTex_ST")));
        Glintor::PropertySheet assigned;
        // Assignment has to register in the same way as the copy constructor, which brings the
        // count to three.
        assigned = copy;
        EXPECT_EQ(3u, texture->GetTextureUserCount());
    }
    // Both copies went out of scope and signed off, so only the first sheet is left.
    EXPECT_EQ(1u, texture->GetTextureUserCount());
    // The scale was changed while the copies existed; it must have reached the original as well as
    // the copy.
    EXPECT_EQ(Vector4f(0.5f, 0.5f, 0.0f, 0.0f), sheet.m_Vectors.at(Name("_MainTex_ST")));

    Material& m = Make("Shown");
    m.GetWritableSavedProperties().m_TexEnvs[Name("_MainTex")].m_Texture.SetInstanceID(texture->GetInstanceID());
    m.RebuildRuntimeSheet();
    // The loose sheet and the material's own runtime sheet.
    EXPECT_EQ(2u, texture->GetTextureUserCount());
    DestroyObjectWithChecks(&m);
    EXPECT_EQ(1u, texture->GetTextureUserCount());

    // This is the opposite order: the texture goes while the sheet is still bound to it.
    DestroyObjectWithChecks(texture);
    // The binding let go of the texture: rebinding and unbinding touch nothing freed.
    BindToSheet(sheet, Name("_MainTex"), nullptr);
    GpuTextureBinding record = {};
    ResolveMaterialTextureParam(&sheet, nullptr, Name("_MainTex"), record);
    EXPECT_EQ(0.0f, record.mipBias);
}

TEST_F(MaterialPassTest, SetPassLeavesTheGlobalKeywordsBitForBit)
{
    Material& m = Make("Pass");
    // Gives the pass set-up a keyword of the material to combine with the global ones, so there is
    // something that could be left behind in the mask.
    m.EnableKeyword("FOG_LINEAR");
    Glintor::GlobalShaderState state;
    // Bits are set in two separate words, so a mask that is restored only in part, or just
    // cleared, would differ from the copy.
    state.m_Keywords.words[0] = 0x80000001u;
    state.m_Keywords.words[3] = 0xDEADBEEFu;
    const KeywordMask before = state.m_Keywords;
    EXPECT_NE(nullptr, m.SetPass(0, state, 0));
    EXPECT_EQ(0, memcmp(&before, &state.m_Keywords, sizeof(before)));
    // The fixture's first subshader has one pass and the shader has two subshaders, so both calls
    // must fail. The mask has to be unchanged on these early exits too.
    EXPECT_EQ(nullptr, m.SetPass(1, state, 0));
    EXPECT_EQ(nullptr, m.SetPass(0, state, 5));
    EXPECT_EQ(0, memcmp(&before, &state.m_Keywords, sizeof(before)));
}

TEST_F(MaterialPassTest, CheckedSetPassAppliesTheSubShaderItChecked)
{
    Material& m = Make("Checked");
    ASSERT_EQ(1, m.GetPassCount());
    {
        // Captured in a scope of its own, so the messages provoked here are not in the console
        // that is checked at the end.
        CapturedConsole console;
        EXPECT_EQ(nullptr, m.SetPassChecked(1));
        EXPECT_TRUE(
            console.Contains("Trying to access pass 1, but material 'Checked' subshader (0) has only 1 valid passes."));
        // A negative index is refused with the same message instead of being used to look up a
        // pass.
        EXPECT_EQ(nullptr, m.SetPassChecked(-1));
        EXPECT_TRUE(console.Contains("Trying to access pass -1"));
    }
    // Below LOD 300 the second subshader, with three passes, is active: its
    // last pass is valid and drawn from that subshader, not the first.
    m_Shader->SetMaximumLOD(200);
    ASSERT_EQ(1, m.GetActiveSubShaderIndex());
    ASSERT_EQ(3, m.GetPassCount());
    CapturedConsole console;
    // Pass 2 exists only in the second subshader, so looking it up in the first would give null.
    EXPECT_NE(nullptr, m.SetPassChecked(2));
    EXPECT_FALSE(console.Contains("Trying to access pass"));
}

// Each pass a material sets counts once in the frame's statistics; a pass
// that does not exist is not set and not counted.
TEST_F(MaterialPassTest, EverySetPassCountsOnePassSetUp)
{
    Material& m = Make("Counted");
    // Set-ups counted earlier would spoil the exact number checked below.
    device.ResetFrameStats();
    Glintor::GlobalShaderState state;
    EXPECT_NE(nullptr, m.SetPass(0, state, 0));
    EXPECT_NE(nullptr, m.SetPassChecked(0));
    EXPECT_EQ(nullptr, m.SetPassChecked(3));
    // Two calls succeed and the third asks for a pass that does not exist, so the count is 2. The
    // plain and the checked call each count once, which means the checked one does not count again
    // on its way through.
    EXPECT_EQ(2, device.GetFrameStats().GetDrawStats().passSetups);
    device.ResetFrameStats();
    EXPECT_EQ(0, device.GetFrameStats().GetDrawStats().passSetups);
}

// A shader with a shadow-caster pass keys that pass for each material:
// the key follows the material's keywords, a property the caster's render
// state reads makes the keys stale, and a shader without one keys 0.
TEST_F(MaterialTest, TheShadowCasterKeyFollowsKeywordsAndTheCastersStateProperties)
{
    CapturedConsole quiet;
    // Only the second pass carries the shadow-caster tag, and its culling reads _CasterCull. _Tint
    // is declared but no render state reads it, which gives the test a property that must not
    // matter.
    Shader* caster = Shader::CreateFromText(EngineString(
        "Shader \"Test/Caster\" {\n"
        " Properties { _CasterCull (\"Cull\", Float) = 2 _Tint (\"Tint\", Float) = 1 }\n"
        " SubShader { Pass { } Pass { Tags { \"LightMode\" = \"ShadowCaster\" } Cull [_CasterCull] } }\n"
        "}\n"));
    Shader* plain = Shader::CreateFromText(EngineString("Shader \"Test/NoCaster\" { SubShader { Pass { } } }"));
    ASSERT_NE(nullptr, caster);
    ASSERT_NE(nullptr, plain);
    ASSERT_NE(nullptr, caster->GetBorrowedShadowCasterPass());
    Material& a = Keep(Material::CreateFromShader(caster->GetInstanceID(), 0));
    Material& b = Keep(Material::CreateFromShader(caster->GetInstanceID(), 0));
    Material& none = Keep(Material::CreateFromShader(plain->GetInstanceID(), 0));
    // Keys are computed on request; the getters below give the result of this call.
    a.UpdateStateKeys();
    b.UpdateStateKeys();
    none.UpdateStateKeys();
    EXPECT_NE(0u, a.GetShadowCasterStateKey());
    EXPECT_EQ(a.GetShadowCasterStateKey(), b.GetShadowCasterStateKey()) << "same pass, same keywords";
    EXPECT_EQ(0u, none.GetShadowCasterStateKey());

    const uint32_t before = a.GetShadowCasterStateKey();
    a.EnableKeyword("SHADOWS_CUBE");
    EXPECT_TRUE(a.AreStateKeysStale());
    // Brings the keys up to date, so that the checks after it see only what the next setters do.
    a.UpdateStateKeys();
    EXPECT_NE(before, a.GetShadowCasterStateKey());

    a.SetFloat(Name("_Tint"), 3.0f);
    EXPECT_FALSE(a.AreStateKeysStale()) << "no render state reads it";
    a.SetFloat(Name("_CasterCull"), 1.0f);
    EXPECT_TRUE(a.AreStateKeysStale());
    // The fixture does not track shaders, so they are destroyed here, while their materials still
    // exist and are left to TearDown.
    DestroyObjectWithChecks(caster);
    DestroyObjectWithChecks(plain);
}

// With a shader asset of its own, the material reads that shader's tags and
// render state; its name comes from the shader.
TEST_F(MaterialTest, AnOwnShaderGivesTagsQueueAndStateKeys)
{
    CapturedConsole quiet;
    // The same text as the error shader, so any difference from the tests without a shader comes
    // from the material owning it.
    Shader* shader = Shader::CreateFromText(EngineString(kFixtureShader));
    ASSERT_NE(nullptr, shader);
    Material* made = Material::CreateFromShader(shader->GetInstanceID(), 0);
    ASSERT_NE(nullptr, made);
    Material& m = Keep(made);
    EXPECT_STREQ("Test/Fixture", m.GetName());
    EXPECT_EQ(shader->GetRuntimeShader(), m.GetRuntimeShader());
    // With true, only the active subshader is searched; with false, the others are tried as well,
    // which is how "Extra" is found in the second.
    EXPECT_STREQ("First", m.GetTag("Kind", true, "none"));
    EXPECT_STREQ("none", m.GetTag("Extra", true, "none")) << "the active subshader lacks it";
    EXPECT_STREQ("Yes", m.GetTag("Extra", false, "none")) << "any subshader, in order";
    EXPECT_EQ(3000, m.GetRenderQueue());

    // Only properties the render state reads make the keys stale.
    m.UpdateStateKeys();
    const uint32_t key = m.GetPassStateKey();
    // A material that runs on the error shader has the key 0, so an own shader must give something
    // else.
    EXPECT_NE(0u, key);
    m.SetFloat(Name("_Metallic"), 1.0f);
    EXPECT_FALSE(m.AreStateKeysStale());
    // The first pass takes its culling from this property, so the state built from the old value
    // no longer fits.
    m.SetFloat(Name("_Cull"), 1.0f);
    EXPECT_TRUE(m.AreStateKeysStale());
    m.UpdateStateKeys();
    EXPECT_NE(key, m.GetPassStateKey());

    // Without its shader the material falls back to the error shader.
    DestroyObjectWithChecks(shader);
    // The material did not have to be told: it notices that its shader is gone and uses the
    // fixture's error shader again.
    EXPECT_EQ(m_Shader, m.GetRuntimeShader());
    EXPECT_STREQ("none", m.GetTag("Kind", true, "none"));
}

TEST_F(MaterialTest, EqualContentGivesAnEqualChecksum)
{
    Material& a = Make("A");
    Material& b = Make("B");
    a.SetFloat(Name("_Metallic"), 0.5f);
    b.SetFloat(Name("_Metallic"), 0.5f);
    // The two materials differ only in their names, and the checksum leaves those out.
    EXPECT_EQ(a.ComputeContentChecksum(), b.ComputeContentChecksum()) << "names are not content";
    struct Change
    {
        // The label names the change in a failure message; the function applies it to a fresh
        // copy.
        const char* what;
        void (*apply)(Material&);
    };
    const Change changes[] = {
        {"a float", [](Material& m) { m.SetFloat(FastPropertyName::Intern("_Metallic"), 0.25f); }},
        {"a colour", [](Material& m) { m.SetColor(FastPropertyName::Intern("_Color"), ColorRGBAf(1, 0, 0, 1)); }},
        {"a tiling", [](Material& m) { m.SetTextureScale(FastPropertyName::Intern("_MainTex"), Vector2f(2, 2)); }},
        {"a keyword", [](Material& m) { m.EnableKeyword("CHECKSUM_KEY"); }}};
    for (const Change& c : changes)
    {
        // A new copy for each row, so the changes do not add up and each has to alter the checksum
        // alone.
        Material& changed = Keep(Material::CreateCopy(&a, 0));
        const uint32_t before = changed.ComputeContentChecksum();
        // The untouched copy must match its source first; otherwise the difference checked below
        // could come from the copying.
        EXPECT_EQ(a.ComputeContentChecksum(), before) << c.what;
        c.apply(changed);
        EXPECT_NE(before, changed.ComputeContentChecksum()) << c.what;
    }
}

}

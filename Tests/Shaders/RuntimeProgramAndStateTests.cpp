/*
 * Tests shader variant choice, parameter lookup, pass state and built-in time values on the CPU,
 * with a recording device in place of a real one. A typical test builds a Program, PassState or
 * Pass by hand, feeds it a PropertySheet and a GlobalShaderState, and checks either the returned
 * value or what the device was handed. The capturing devices overwrite their fields on every call,
 * so a check sees the latest hand-over. The current device, the capabilities, the program factory
 * hook, the error shader and the stencil switch are shared by the whole process, so tests that
 * change them restore or clear them at the end.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Core/Utilities/Hashing/MurmurHash.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Device/GpuCapabilities.h"
#include "Runtime/GfxDevice/Device/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/Shaders/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/Shaders/GpuProgram.h"
#include "Runtime/GfxDevice/Shaders/ShaderPropertyName.h"
#include "Runtime/Shaders/BuiltinTimeValues.h"
#include "Runtime/Shaders/Glintor/Pass.h"
#include "Runtime/Shaders/Glintor/PassState.h"
#include "Runtime/Shaders/Glintor/Program.h"
#include "Runtime/Shaders/Glintor/PropertySheet.h"
#include "Runtime/Shaders/Glintor/RuntimeShader.h"
#include "Runtime/Shaders/Glintor/SubShader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Common/ServiceTestSupport.h"

namespace runtime_program_tests
{
using namespace Glintor;

// Builds a mask from keyword names separated by spaces, so that a request and a variant's own set
// can be written in the same form and compared with ==.
KeywordMask Keywords(const char* names)
{
    KeywordMask mask;
    KeywordMaskFromString(names, mask);
    return mask;
}

// A program whose variants carry the given keyword sets, in order.
Program* MakeProgram(const std::vector<const char*>& variantKeywords, const char* source = "")
{
    // The variant count is passed up front and the loop then adds that many, so GetVariant(i)
    // answers for entry i of the list. The caller owns the result and gives it up with Release.
    Program* program = new Program(static_cast<int>(variantKeywords.size()), kProgramStageVertex);
    for (size_t i = 0; i < variantKeywords.size(); ++i)
    {
        SubProgram* variant = new SubProgram(source);
        variant->SetKeywords(Keywords(variantKeywords[i]));
        program->AddSubProgram(variant);
    }
    return program;
}

TEST(GlintorProgram, PicksTheVariantWithTheBestScore)
{
    struct Case
    {
        std::vector<const char*> variants;
        const char* request;
        int expected; // index of the chosen variant
    };
    // A keyword the variant has but the request lacks counts against it: VARIANT_A alone picks
    // index 0, while VARIANT_A with VARIANT_B picks index 1. A requested keyword that no variant
    // knows does no harm, so "VARIANT_A POINT" still finds VARIANT_A at index 1 of the last row.
    const Case cases[] = {
        {{"", "FOG_LINEAR"}, "FOG_LINEAR POINT", 1},
        {{"", "FOG_LINEAR"}, "POINT", 0},
        {{"VARIANT_A", "VARIANT_A VARIANT_B"}, "VARIANT_A", 0},
        {{"VARIANT_A", "VARIANT_A VARIANT_B"}, "VARIANT_A VARIANT_B", 1},
        {{"VARIANT_A", "VARIANT_B"}, "", 0}, // equal scores keep the earlier
        {{"VARIANT_B", "VARIANT_A"}, "VARIANT_A POINT", 1},
    };
    for (const Case& c : cases)
    {
        Program* program = MakeProgram(c.variants);
        KeywordMask chosen;
        // Set anew for each case, so a status left from the case before cannot pass the check.
        int status = -1;
        SubProgram* variant = program->GetSubProgram(Keywords(c.request), chosen, status);
        ASSERT_NE(nullptr, variant) << c.request;
        EXPECT_EQ(program->GetVariant(c.expected), variant) << c.request;
        // The mask handed back is the chosen variant's own set, not the request: for "FOG_LINEAR
        // POINT" it holds FOG_LINEAR without POINT.
        EXPECT_TRUE(chosen == variant->GetKeywords()) << c.request;
        EXPECT_EQ(kVariantOK, status);
        // The answer is cached: the same request gives the same variant.
        EXPECT_EQ(variant, program->GetSubProgram(Keywords(c.request), chosen, status));
        program->Release();
    }
}

TEST(GlintorProgram, FailedVariantsAreSkippedAndRemovable)
{
    Program* program = MakeProgram({"", "FOG_LINEAR"});
    // Marking works by keyword set and takes a variant out of the matching without removing it.
    // With FOG_LINEAR marked the other variant answers, and once both are marked the answer is
    // null.
    program->MarkFailed(Keywords("FOG_LINEAR"));
    EXPECT_EQ(program->GetVariant(0), program->FindBestMatch(Keywords("FOG_LINEAR")));
    program->MarkFailed(Keywords(""));
    EXPECT_EQ(nullptr, program->FindBestMatch(Keywords("FOG_LINEAR")));

    // Removal is a separate step from marking. The FOG_LINEAR variant was marked as failed too,
    // yet it stays in the list and moves from index 1 to index 0.
    program->RemoveVariants({Keywords("")});
    ASSERT_EQ(1, program->GetVariantCount());
    EXPECT_TRUE(program->GetVariant(0)->GetKeywords() == Keywords("FOG_LINEAR"));
    program->Release();

    // A program with no variants at all must answer a request with null.
    Program* empty = new Program(0, kProgramStageFragment);
    KeywordMask chosen;
    int status = 0;
    EXPECT_EQ(nullptr, empty->GetSubProgram(Keywords("POINT"), chosen, status));
    EXPECT_FALSE(empty->HasVariants());
    empty->Release();
}

TEST(GlintorProgram, AVariantTheDeviceCannotMakeFailsOnceThenIsNeverChosen)
{
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    Program* program = MakeProgram({""}, "not a program for any device");
    KeywordMask chosen;
    int status = 0;
    // The request that meets the failure still gets the variant back, together with
    // kVariantFailed, so the caller can tell which one failed. Two keyword sets are remembered:
    // the POINT that was asked for and the variant's own.
    SubProgram* first = program->GetSubProgram(Keywords("POINT"), chosen, status);
    EXPECT_EQ(program->GetVariant(0), first);
    EXPECT_EQ(kVariantFailed, status);
    EXPECT_EQ(2u, program->GetFailedKeywords().size()) << "the request and the variant's keywords";

    EXPECT_EQ(nullptr, program->GetSubProgram(Keywords("POINT"), chosen, status));
    // The status reports a failure when it happens, not afterwards. With no candidate left it is
    // kVariantOK beside a null variant, so a caller has to check the pointer as well as the
    // status.
    EXPECT_EQ(kVariantOK, status);
    program->Release();
    SetGfxDevice(nullptr);
}

TEST(GlintorProgram, ShadowKeywordsSetTheShadowFlag)
{
    Program* plain = MakeProgram({"", "POINT"});
    // The flag is worked out from the variants' keywords by this call, so it has to come after the
    // variants are added and before the flag is read. One variant with SHADOWS_SCREEN is enough to
    // set it.
    plain->UpdateShadowFlag();
    EXPECT_FALSE(plain->UsesShadowKeywords());
    plain->Release();
    Program* shadows = MakeProgram({"", "SHADOWS_SCREEN"});
    shadows->UpdateShadowFlag();
    EXPECT_TRUE(shadows->UsesShadowKeywords());
    shadows->Release();
}

// --- Parameter lookup ----------------------------------------------------------------------

class ParamLookupTest : public ::testing::Test
{
protected:
    // Some tests install a device that is a local of the test body and is already destroyed when
    // this runs, so the pointer has to be cleared before another test can use it.
    void TearDown() override
    {
        globals.m_Sheet = PropertySheet();
        SetGfxDevice(nullptr);
    }

    // GoogleTest builds a new fixture object for each test, so values set in these two sheets do
    // not carry over to the next one.
    GlobalShaderState globals;
    PropertySheet sheet;
};

TEST_F(ParamLookupTest, SheetThenGlobalThenBuiltinThenDefault)
{
    const int both = FastPropertyName::Intern("_LookupBoth");
    const int globalOnly = FastPropertyName::Intern("_LookupGlobal");
    const int missing = FastPropertyName::Intern("_LookupMissing");
    // The same name gets 1 here and 2 in the global sheet, so the value read back shows which
    // sheet answered.
    sheet.SetFloat(both, 1.0f);
    globals.m_Sheet.SetFloat(both, 2.0f);
    globals.m_Sheet.SetFloat(globalOnly, 3.0f);
    // Floats and vectors under one name are kept apart: the float lookup of _LookupGlobal gives 3,
    // while the y of its vector is 2.
    globals.m_Sheet.SetVector(globalOnly, Vector4f(1, 2, 3, 4));

    struct Case
    {
        int name;
        float value;
        int source;
    };
    // A name found nowhere and the -1 that stands for no name both resolve to 0, and the reported
    // source is what tells them apart. The results are dereferenced without a check, so the lookup
    // has to return a valid pointer in these cases too.
    const Case cases[] = {
        {both, 1.0f, kParamFromSheet},
        {globalOnly, 3.0f, kParamFromGlobal},
        {missing, 0.0f, kParamNotFound},
        {-1, 0.0f, kParamNoName},
    };
    for (const Case& c : cases)
    {
        // Starts afresh in each round, so the source written for the previous case cannot be
        // mistaken for this one's.
        int source = -7;
        EXPECT_EQ(c.value, *PropertySheet::ResolveFloatParam(&sheet, globals, c.name, source)) << c.name;
        EXPECT_EQ(c.source, source) << c.name;
    }

    int source = 0;
    EXPECT_EQ(2.0f, PropertySheet::ResolveVectorParam(&sheet, globals, globalOnly, source)->y);
    EXPECT_EQ(kParamFromGlobal, source);
    // Without a name a matrix resolves to the identity, not to zeros, which is why one diagonal
    // and one off-diagonal element are checked.
    const Matrix4x4f* identity = PropertySheet::ResolveMatrixParam(&sheet, globals, -1, source);
    EXPECT_EQ(kParamNoName, source);
    EXPECT_EQ(1.0f, identity->Get(0, 0));
    EXPECT_EQ(0.0f, identity->Get(0, 1));
}

TEST_F(ParamLookupTest, BuiltinNamesReadTheDevice)
{
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    int index = -1;
    ASSERT_TRUE(LookupBuiltinVector("_Time", index));
    // Four different components let the checks below show which one a lookup picked.
    device.GetBuiltinParamValues().SetVector(index, Vector4f(7, 8, 9, 10));
    const int name = FastPropertyName::Intern("_Time");
    sheet.SetFloat(name, 99.0f); // a built-in name never reads the sheet
    int source = 0;
    // Reading a built-in vector as a float gives its first component, so the answer is 7 from the
    // device and not the 99 stored in the sheet.
    EXPECT_EQ(7.0f, *PropertySheet::ResolveFloatParam(&sheet, globals, name, source));
    EXPECT_EQ(kParamFromBuiltin, source);
    EXPECT_EQ(10.0f, PropertySheet::ResolveVectorParam(&sheet, globals, name, source)->w);
}

TEST_F(ParamLookupTest, BuffersCountOnlyWithAHandle)
{
    const int name = FastPropertyName::Intern("_LookupBuffer");
    // A handle of 0 counts as not set. The lookup passes over this entry and goes on to the global
    // sheet, which has 5; otherwise the stored 0 would hide a usable buffer.
    sheet.SetBuffer(name, 0);
    globals.m_Sheet.SetBuffer(name, 5);
    int source = 0;
    EXPECT_EQ(5, *PropertySheet::ResolveBufferParam(&sheet, globals, name, source));
    EXPECT_EQ(kParamFromGlobal, source);
}

// --- Device states -------------------------------------------------------------------------

TEST_F(ParamLookupTest, NamedBlendValuesAreTruncatedAndClamped)
{
    const int factor = FastPropertyName::Intern("_SrcFactor");
    const int mask = FastPropertyName::Intern("_Mask");
    PassState state;
    // The first argument is the constant and the second the property name. With a name given, the
    // sheet's value is used in place of the 0.
    state.m_SrcBlend = MakeFloatVal(0.0f, factor);
    state.m_ColorMask = MakeFloatVal(0.0f, mask);
    struct Case
    {
        float value;
        int factor;
        uint32_t mask;
    };
    // The blend factor is limited to 0..10 and the write mask to 0..15, so 12 becomes factor 10
    // but stays mask 12, and 5.9 becomes 5 for both. NaN and 1e30 are here because converting them
    // straight to an integer is undefined in C++, so they must be dealt with before the cast.
    const Case cases[] = {{12.0f, 10, 12}, {255.0f, 10, 15}, {-3.0f, 0, 0}, {5.9f, 5, 5}, {NAN, 0, 0}, {1e30f, 10, 15}};
    for (const Case& c : cases)
    {
        sheet.SetFloat(factor, c.value);
        sheet.SetFloat(mask, c.value);
        const GfxBlendState blend = BuildBlendState(state, &sheet, globals);
        EXPECT_EQ(c.factor, blend.srcBlend) << c.value;
        EXPECT_EQ(c.mask, blend.renderTargetWriteMask) << c.value;
    }
}

TEST_F(ParamLookupTest, TheGeneralStencilSetupFollowsTheCullMode)
{
    PassState state;
    state.m_Stencil.comp = MakeFloatVal(3.0f); // equal
    state.m_StencilRef = MakeFloatVal(1.0f);

    // The general stencil values go to the faces that are still drawn. With cull mode 1 the
    // comparison 3 reaches the back face alone and the front keeps 8; with cull mode 0 both faces
    // get 3.
    const GfxStencilState cullFront = BuildStencilState(state, 1, &sheet, globals);
    EXPECT_TRUE(cullFront.stencilEnable);
    EXPECT_EQ(3, cullFront.stencilFuncBack);
    EXPECT_EQ(8, cullFront.stencilFuncFront) << "the front face keeps always/keep";

    const GfxStencilState cullOff = BuildStencilState(state, 0, &sheet, globals);
    EXPECT_EQ(3, cullOff.stencilFuncFront);
    EXPECT_EQ(3, cullOff.stencilFuncBack);

    // Nothing switches the stencil on explicitly: it follows from the values a pass sets, so an
    // untouched state leaves it disabled.
    PassState unused;
    EXPECT_FALSE(BuildStencilState(unused, 0, &sheet, globals).stencilEnable);
}

TEST_F(ParamLookupTest, OffsetUnitsSaturateInsteadOfOverflowing)
{
    PassState state;
    // 1e20 does not fit an int and has to stop at INT_MAX. The second value is cut toward zero, so
    // -2.7 gives -2 and not -3.
    state.m_OffsetUnits = MakeFloatVal(1e20f);
    EXPECT_EQ(INT_MAX, BuildRasterState(state, &sheet, globals).depthBias);
    state.m_OffsetUnits = MakeFloatVal(-2.7f);
    EXPECT_EQ(-2, BuildRasterState(state, &sheet, globals).depthBias);
}

TEST_F(ParamLookupTest, StateKeyHashesTheCurrentFloatValues)
{
    const int name = FastPropertyName::Intern("_KeyValue");
    // With no names to hash the key is 0.
    EXPECT_EQ(0u, ComputeStateKey({}, &sheet, globals));

    sheet.SetFloat(name, 1.0f);
    // 1.0f has the bit pattern 0x3F800000, which a little-endian machine stores as 00 00 80 3F.
    // The key is the hash of those raw bytes, so the expected value can be worked out here without
    // the code under test.
    const unsigned char bytes[4] = {0x00, 0x00, 0x80, 0x3F};
    // The seed is part of the result and has to match the one ComputeStateKey uses.
    const uint32_t expected = MurmurHash2A(bytes, 4, 0x9747B28C);
    EXPECT_EQ(expected, ComputeStateKey({name}, &sheet, globals));

    // The same value from the global sheet gives the same key; another value does not.
    PropertySheet empty;
    globals.m_Sheet.SetFloat(name, 1.0f);
    EXPECT_EQ(expected, ComputeStateKey({name}, &empty, globals));
    sheet.SetFloat(name, 2.0f);
    EXPECT_NE(expected, ComputeStateKey({name}, &sheet, globals));
}

TEST_F(ParamLookupTest, StatesAreBuiltOncePerKey)
{
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    const int factor = FastPropertyName::Intern("_KeyedFactor");
    PassState state;
    state.m_SrcBlend = MakeFloatVal(0.0f, factor);
    sheet.SetFloat(factor, 5.0f);
    const PassStateSet& first = state.CreateDeviceStates(7, &sheet, globals);
    ASSERT_NE(nullptr, first.blend);
    EXPECT_EQ(5, first.blend->sourceState.srcBlend);
    // The key picks the cached set and the values are not compared. Under key 7 the factor stays 5
    // although the sheet now says 1, while key 8 builds a set with 1. A caller therefore has to
    // pass a new key whenever a value the state depends on changes.
    sheet.SetFloat(factor, 1.0f);
    EXPECT_EQ(5, state.CreateDeviceStates(7, &sheet, globals).blend->sourceState.srcBlend) << "cached for the key";
    EXPECT_EQ(1, state.CreateDeviceStates(8, &sheet, globals).blend->sourceState.srcBlend);
    EXPECT_EQ(2u, state.GetStateSets().size());
}

TEST_F(ParamLookupTest, StatePropertiesNotDeclaredByTheShaderNeedTheirOwnKey)
{
    const int declared = FastPropertyName::Intern("_DeclaredCull");
    const int undeclared = FastPropertyName::Intern("_UndeclaredZTest");
    PropertySheet shaderSheet;
    shaderSheet.SetFloat(declared, 2.0f);
    PassState state;
    state.m_Cull = MakeFloatVal(0.0f, declared);
    std::vector<int> shaderList;
    state.CollectStateProperties(&shaderSheet, shaderList);
    // The shader's sheet declares _DeclaredCull, so the state needs no key of its own, yet the
    // name still goes on the shader's list.
    EXPECT_FALSE(state.StateNeedsKey());
    EXPECT_EQ(std::vector<int>({declared}), shaderList);

    state.m_ZTest = MakeFloatVal(0.0f, undeclared);
    // This call gets the list that already holds _DeclaredCull. The name must not appear twice,
    // and the undeclared one follows it.
    state.CollectStateProperties(&shaderSheet, shaderList);
    EXPECT_TRUE(state.StateNeedsKey());
    EXPECT_EQ(std::vector<int>({declared, undeclared}), shaderList);
}

// --- Built-in time values ------------------------------------------------------------------

Vector4f BuiltinVector(const BuiltinShaderParamValues& values, const char* name)
{
    int index = -1;
    EXPECT_TRUE(LookupBuiltinVector(name, index)) << name;
    // A failed EXPECT does not leave the function, so an unknown name gets a default vector here
    // instead of reading the values at index -1.
    return index >= 0 ? values.GetVector(index) : Vector4f();
}

TEST(BuiltinTimeValues, TimeTenThroughTheDevice)
{
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    // For a time of 10 the components of _Time are a twentieth of it, the time itself, twice and
    // three times it: 0.5, 10, 20 and 30.
    SetBuiltinTimeValues(10.0f);
    const Vector4f time = BuiltinVector(device.GetBuiltinParamValues(), "_Time");
    EXPECT_EQ(0.5f, time.x);
    EXPECT_EQ(10.0f, time.y);
    EXPECT_EQ(20.0f, time.z);
    EXPECT_EQ(30.0f, time.w);
    // _PiTime.x is what remains after whole multiples of pi are taken off. Three of them fit into
    // 10 and leave about 0.575; the tolerance allows for rounding in the subtraction.
    EXPECT_NEAR(10.0f - 3.0f * 3.14159274f, BuiltinVector(device.GetBuiltinParamValues(), "_PiTime").x, 1e-5f);
    EXPECT_EQ(sinf(10.0f), BuiltinVector(device.GetBuiltinParamValues(), "_SinTime").w);
    SetGfxDevice(nullptr);
}

TEST(BuiltinTimeValues, DeltaTimesAreLimitedAndColourSpaceChoosesTheConstants)
{
    struct Case
    {
        float dt;
        float limited;
    };
    // Delta times are held between 0.005 and 0.2. The lower limit also keeps the reciprocal in y
    // finite: a delta of 0 gives 1 / 0.005 = 200 instead of a division by zero.
    const Case cases[] = {{0.0f, 0.005f}, {1.0f, 0.2f}, {0.1f, 0.1f}};
    BuiltinShaderParamValues values;
    // No device is involved in this test; the values are written straight into this local block.
    values.Reset();
    for (const Case& c : cases)
    {
        WriteBuiltinTimeValues(values, 1.0f, c.dt, c.dt, 0);
        const Vector4f delta = BuiltinVector(values, "orvix_DeltaTime");
        EXPECT_EQ(c.limited, delta.x) << c.dt;
        EXPECT_EQ(1.0f / c.limited, delta.y) << c.dt;
        EXPECT_EQ(c.limited, delta.z) << c.dt;
    }
    EXPECT_EQ(0.5f, BuiltinVector(values, "orvix_ColorSpaceGrey").x);
    EXPECT_EQ(97.00586700f, BuiltinVector(values, "orvix_LightGammaCorrectionConsts").z);
    // The last argument chooses the colour space. The calls above passed 0 and gave a grey of 0.5;
    // with 1 the grey is 0.21404114, which is an sRGB value of 0.5 converted to linear light.
    WriteBuiltinTimeValues(values, 1.0f, 0.1f, 0.1f, 1);
    EXPECT_EQ(0.21404114f, BuiltinVector(values, "orvix_ColorSpaceGrey").x);
    EXPECT_EQ(0.5f, BuiltinVector(values, "orvix_ColorSpaceGrey").w);
    EXPECT_EQ(8.0f, BuiltinVector(values, "orvix_LightGammaCorrectionConsts").z);
    EXPECT_EQ(1.0f - 0.04000205f, BuiltinVector(values, "orvix_ColorSpaceDielectricSpec").w);
}
}

namespace runtime_program_tests
{
// Keeps what a pass hands to the device.
class StateCapturingDevice : public RecordingGfxDevice
{
public:
    // Keeps the pointer and not a copy, so the tests look at the state before they release the
    // pass it came from.
    void SetBlendState(const DeviceBlendState* state, float alphaRef) override
    {
        blend = state;
        lastAlphaRef = alphaRef;
    }
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override
    {
        stencil = state;
        lastStencilRef = stencilRef;
    }
    // A threadable device is handed the programs with their prepared values.
    void SetShadersThreadable(GpuProgram* const programs[kShaderTypeCount], const GpuParameterSet* const[kShaderTypeCount],
                              const uint8_t* const[kShaderTypeCount]) override
    {
        // Counts the call even if the programs in it are null, so a test can tell a hand-over
        // without programs from no hand-over.
        ++shaderCalls;
        vertexProgram = programs[kShaderVertex];
    }

    TextureCombiners* CreateTextureCombiners(int count, const TextureCombinerDesc* descs, const PropertySheet*,
                                             int) override
    {
        ++combinerCreations;
        combinerStages = count;
        // The descriptions are not read when there are no stages.
        firstColorCombiner = count > 0 ? descs[0].colorCombiner : 0;
        // The address of a member serves as a non-null handle. Tests compare it with null and must
        // not read through it as a combiner object.
        return refuseCombiners ? nullptr : reinterpret_cast<TextureCombiners*>(&combinerStages);
    }
    void DeleteTextureCombiners(TextureCombiners*& combiners) override
    {
        // There is nothing to free, since the handle points at a member of this device. The
        // caller's pointer is cleared through the reference.
        ++combinerDeletions;
        combiners = nullptr;
    }
    void SetTextureCombiners(TextureCombiners* combiners, const PropertySheet*, const void*) override
    {
        boundCombiners = combiners;
    }
    void SetFog(const GfxFogParams& fog) override
    {
        lastFog = fog;
        lastFogCall = 1;
    }
    void DisableFog() override { lastFogCall = 0; }

    bool refuseCombiners = false;
    int combinerCreations = 0;
    int combinerDeletions = 0;
    int combinerStages = -1;
    uint32_t firstColorCombiner = 0;
    TextureCombiners* boundCombiners = nullptr;
    const DeviceBlendState* blend = nullptr;
    const DeviceStencilState* stencil = nullptr;
    // These start at -1, which no test passes in as a reference, so finding -1 later means that
    // the setter was not called.
    float lastAlphaRef = -1.0f;
    int lastStencilRef = -1;
    int shaderCalls = 0;
    // A non-null start value that is no real object and must not be dereferenced. A null found
    // here later means the device was handed no vertex program.
    GpuProgram* vertexProgram = reinterpret_cast<GpuProgram*>(1);
    GfxFogParams lastFog = {};
    int lastFogCall = -1; // 1 SetFog, 0 DisableFog
};

TEST(GlintorPassApply, StatesNamingUndeclaredPropertiesFollowTheDrawnSheet)
{
    StateCapturingDevice device;
    SetGfxDevice(&device);
    {
        // The inner block makes the sheet and the globals go out of scope while the device is
        // still installed.
        const int src = FastPropertyName::Intern("_ApplySrc");
        const int ref = FastPropertyName::Intern("_ApplyRef");
        Pass* pass = new Pass(kParserPassNormal);
        pass->m_State.m_SrcBlend = MakeFloatVal(0.0f, src);
        pass->m_State.m_StencilRef = MakeFloatVal(0.0f, ref);
        pass->m_State.m_AlphaRef = MakeFloatVal(0.25f);
        pass->SetupBindings(nullptr);
        std::vector<int> shaderList;
        // Collecting against no shader sheet leaves both names undeclared, so the state has to be
        // keyed by what the drawn sheet holds.
        pass->m_State.CollectStateProperties(nullptr, shaderList);
        ASSERT_TRUE(pass->m_State.StateNeedsKey());

        GlobalShaderState globals;
        PropertySheet sheet;
        // 12 is above the highest blend factor, so the device is expected to get 10, the same
        // limit as when the blend state is built directly.
        sheet.SetFloat(src, 12.0f);
        sheet.SetFloat(ref, 3.0f);
        const VertexInputBindings* bindings = pass->Apply(0, &sheet, globals);
        EXPECT_EQ(&pass->m_Bindings, bindings) << "no vertex program: the pass's own bindings";
        ASSERT_NE(nullptr, device.blend);
        EXPECT_EQ(10, device.blend->sourceState.srcBlend);
        EXPECT_EQ(0.25f, device.lastAlphaRef);
        EXPECT_EQ(3, device.lastStencilRef);
        EXPECT_EQ(1, device.shaderCalls);
        EXPECT_EQ(nullptr, device.vertexProgram);

        sheet.SetFloat(src, 5.9f);
        pass->Apply(0, &sheet, globals);
        EXPECT_EQ(5, device.blend->sourceState.srcBlend) << "a new key for the new value";
        pass->Release();

        // Grab passes return no bindings and leave the call count at 2, the number of Apply calls
        // made on the pass above.
        Pass* grab = new Pass(kParserPassGrab);
        EXPECT_EQ(nullptr, grab->Apply(0, &sheet, globals));
        EXPECT_EQ(2, device.shaderCalls) << "a grab pass sets no programs";
        grab->Release();
    }
    SetGfxDevice(nullptr);
}

// A device recording a display list: it keeps the value sources it is handed.
class RecordingListDevice : public StateCapturingDevice
{
public:
    // Recording is on from construction, so the first Apply already sees a recording device. The
    // plain setters stay inherited, so a call to one of them would still show in blend or
    // lastFogCall.
    RecordingListDevice() { SetRecording(true); }
    void RecordBlendState(const DeviceBlendState*, const RecordedFloat& alphaRef, const PropertySheet*, const void*) override
    {
        recordedAlphaRef = alphaRef;
        ++recordings;
    }
    void RecordColor(const RecordedVector& color, const PropertySheet*, const void*) override
    {
        recordedColor = color;
        ++recordings;
    }
    void RecordFog(int, const RecordedVector&, const RecordedFloat values[3], const PropertySheet*, const void*) override
    {
        // Of the three values the first is kept, which is the fog start.
        recordedFogStart = values[0];
        ++recordings;
    }
    void RecordMaterial(const RecordedVector colors[4], const RecordedFloat& shininess, const PropertySheet*,
                        const void*) override
    {
        // The diffuse colour is the second of the four material colours.
        recordedDiffuse = colors[1];
        recordedShininess = shininess;
        ++recordings;
    }
    // The second member is the name. It starts at -2 because -1 already means a constant without a
    // name, so an entry that was never recorded can be told from a constant.
    RecordedFloat recordedAlphaRef = {-1.0f, -2};
    RecordedVector recordedColor = {};
    RecordedFloat recordedFogStart = {-1.0f, -2};
    RecordedVector recordedDiffuse = {};
    RecordedFloat recordedShininess = {-1.0f, -2};
    int recordings = 0;
};

// While the device records a display list, a pass hands it its values
// unresolved: the property names, and the constants as they are.
TEST(GlintorPassApply, WhileTheDeviceRecordsValuesGoUnresolved)
{
    RecordingListDevice device;
    SetGfxDevice(&device);
    {
        const int ref = FastPropertyName::Intern("_RecordedRef");
        const int diffuse = FastPropertyName::Intern("_RecordedDiffuse");
        const int green = FastPropertyName::Intern("_RecordedGreen");
        Pass* pass = new Pass(kParserPassNormal);
        pass->m_State.m_AlphaRef = MakeFloatVal(0.0f, ref);
        pass->m_State.m_Lighting = true;
        // A colour can be named as a whole, as here, or have its components set one by one. For
        // m_Color below the overall name is -1, x is a constant and y has a name of its own.
        pass->m_State.m_Diffuse.name = diffuse;
        pass->m_State.m_Shininess = MakeFloatVal(0.7f);
        pass->m_State.m_Color.name = -1;
        pass->m_State.m_Color.x = MakeFloatVal(0.25f);
        pass->m_State.m_Color.y = MakeFloatVal(0.0f, green);
        pass->m_State.m_FogMode = 1;
        pass->m_State.m_FogStart = MakeFloatVal(3.0f);
        pass->SetupBindings(nullptr);
        GlobalShaderState globals;
        PropertySheet sheet;
        // The sheet has a value that could be looked up, so getting the name back below shows that
        // the pass did not resolve it.
        sheet.SetFloat(ref, 0.5f);
        pass->Apply(0, &sheet, globals);

        // One recording each for blend, material, colour and fog.
        EXPECT_EQ(4, device.recordings);
        EXPECT_EQ(ref, device.recordedAlphaRef.name);
        EXPECT_EQ(nullptr, device.blend) << "not also the plain form";
        EXPECT_EQ(diffuse, device.recordedDiffuse.name);
        EXPECT_EQ(-1, device.recordedShininess.name);
        EXPECT_EQ(0.7f, device.recordedShininess.value);
        EXPECT_EQ(-1, device.recordedColor.name);
        EXPECT_EQ(0.25f, device.recordedColor.components[0].value);
        EXPECT_EQ(green, device.recordedColor.components[1].name);
        EXPECT_EQ(-1, device.recordedFogStart.name);
        EXPECT_EQ(3.0f, device.recordedFogStart.value);
        EXPECT_EQ(-1, device.lastFogCall) << "the plain fog forms stay unused";
        pass->Release();
    }
    SetGfxDevice(nullptr);
}

// While a render loop owns the stencil a pass hands over only its reference,
// and the loop reads it from the device.
TEST(GlintorPassApply, WithoutPassStencilsAPassHandsOnlyItsReference)
{
    StateCapturingDevice device;
    SetGfxDevice(&device);
    {
        Pass* pass = new Pass(kParserPassNormal);
        pass->m_State.m_StencilRef = MakeFloatVal(6.0f);
        pass->SetupBindings(nullptr);
        GlobalShaderState globals;
        // The switch is shared by all passes, so it is turned on again right after the one Apply
        // that needs it off.
        SetPassStencilFromPass(false);
        pass->Apply(0, nullptr, globals);
        SetPassStencilFromPass(true);
        EXPECT_EQ(nullptr, device.stencil);
        EXPECT_EQ(-1, device.lastStencilRef);
        // The reference still reaches the device by a separate path, although SetStencilState was
        // not called.
        EXPECT_EQ(6, device.GetPassStencilRef());

        // The same pass now binds its full stencil state, so the switch is read at each Apply and
        // not fixed when the pass is set up.
        pass->Apply(0, nullptr, globals);
        EXPECT_NE(nullptr, device.stencil);
        EXPECT_EQ(6, device.lastStencilRef);
        pass->Release();
    }
    SetGfxDevice(nullptr);
}
}

namespace runtime_program_tests
{
TEST(GlintorPassStateSupport, BlendNeedsTheDeviceCapabilities)
{
    // caps refers to the shared capabilities, so the changes below reach the code under test.
    // saved is a copy, which the last statement writes back for later tests.
    GpuCapabilities& caps = GetGraphicsCaps();
    const GpuCapabilities saved = caps;
    caps.hasBlendMinMax = false;
    caps.hasBlendSub = true;
    caps.hasSeparateAlphaBlend = true;
    caps.hasBlendSquare = false;
    struct Case
    {
        float srcBlend, dstBlend, blendOp, blendOpAlpha;
        bool supported;
    };
    const Case cases[] = {
        {1, 0, 0, 0, true},
        {1, 0, 4, 0, false},  // max without min/max blending
        {1, 0, 1, 1, true},   // subtract is there
        {1, 0, 5, 0, false},  // a logical operation
        {3, 0, 0, 0, false},  // source colour as the source factor
        {1, 2, 0, 0, false},  // destination colour as the destination factor
        {5, 10, 0, 0, true},
    };
    for (const Case& c : cases)
    {
        PassState state;
        // Colour and alpha get equal factors, so no row depends on separate alpha factors.
        state.m_SrcBlend = state.m_SrcBlendAlpha = MakeFloatVal(c.srcBlend);
        state.m_DstBlend = state.m_DstBlendAlpha = MakeFloatVal(c.dstBlend);
        state.m_BlendOp = MakeFloatVal(c.blendOp);
        state.m_BlendOpAlpha = MakeFloatVal(c.blendOpAlpha);
        // The device states are built before the support question is asked. A null sheet is
        // enough, since these values are constants without names.
        state.CreateDeviceStates(0, nullptr, GetGlobalShaderState());
        EXPECT_EQ(c.supported, state.IsSupportedByDevice()) << c.srcBlend << " " << c.dstBlend << " " << c.blendOp;
    }

    // Without separate alpha blending the alpha factors must match.
    caps.hasSeparateAlphaBlend = false;
    PassState separate;
    // Colour uses factor 5 and alpha uses 1. They differ, which needs the capability just switched
    // off.
    separate.m_SrcBlend = MakeFloatVal(5);
    separate.m_SrcBlendAlpha = MakeFloatVal(1);
    separate.CreateDeviceStates(0, nullptr, GetGlobalShaderState());
    EXPECT_FALSE(separate.IsSupportedByDevice());
    caps = saved;
}
}

namespace runtime_program_tests
{
// Programs of the "!!GLES3" form that the device refuses when their text
// says "broken".
class TestGpuProgram : public GpuProgram
{
public:
    explicit TestGpuProgram(bool supported) { m_NotSupported = !supported; }
    // Does nothing, because the tests check which program was bound and not what it does.
    void ApplyGpuProgram(const GpuParameterSet&, const uint8_t*) override {}
};

GpuProgram* MakeTestGpuProgram(const char* source, CreateGpuProgramOutput&)
{
    // A refusal still returns an object, which then answers IsSupported with false. "!!GLES3
    // plain" gives a supported program and "!!GLES3 broken" a refused one.
    return new TestGpuProgram(strstr(source, "broken") == nullptr);
}

class VariantFailureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The device is a member of the fixture, so it outlives the test body and is still valid
        // in TearDown.
        SetGfxDevice(&device);
        // The device library's own factory comes back for the next test.
        m_PreviousFactory = GetGLES3GpuProgramFactoryHook().Get();
        // The old hook has to be read before this replaces it, or there would be nothing to put
        // back.
        ReplaceHook(GetGLES3GpuProgramFactoryHook(), &MakeTestGpuProgram);
    }
    void TearDown() override
    {
        // TearDown also runs when an ASSERT has ended the test early, so the error shader cannot
        // stay installed for the next test.
        SetErrorRuntimeShader(nullptr);
        ReplaceHook(GetGLES3GpuProgramFactoryHook(), m_PreviousFactory);
        SetGfxDevice(nullptr);
    }

    // A pass whose vertex program has one variant per (keywords, text).
    static Pass* MakeProgramPass(const std::vector<std::pair<const char*, const char*> >& variants)
    {
        Program* program = new Program(static_cast<int>(variants.size()), kProgramStageVertex);
        for (const auto& v : variants)
        {
            SubProgram* variant = new SubProgram(v.second);
            variant->SetKeywords(Keywords(v.first));
            program->AddSubProgram(variant);
        }
        Pass* pass = new Pass(kParserPassNormal);
        pass->m_State.SetProgram(kProgramStageVertex, program);
        // The pass keeps its own reference to the program, so the local one is given up here and
        // the tests go on using the program through the pass.
        program->Release();
        return pass;
    }

    StateCapturingDevice device;
    GlobalShaderState globals;
    GpuProgramFactory m_PreviousFactory = nullptr;
};

TEST_F(VariantFailureTest, ARefusedVariantIsDroppedAndTheNextBestDrawn)
{
    Pass* pass = MakeProgramPass({{"", "!!GLES3 plain"}, {"FOG_LINEAR", "!!GLES3 broken"}});
    Program* program = pass->m_State.GetProgram(kProgramStageVertex);
    // The request comes from the global keywords, and the best match for it is the variant the
    // device refuses.
    globals.m_Keywords = Keywords("FOG_LINEAR");
    // One Apply does it all: it tries the FOG_LINEAR variant, drops it when the device refuses it,
    // and binds the remaining one in the same call.
    pass->Apply(0, nullptr, globals);
    ASSERT_NE(nullptr, device.vertexProgram);
    EXPECT_TRUE(device.vertexProgram->IsSupported());
    ASSERT_EQ(1, program->GetVariantCount()) << "the refused variant is dropped";
    EXPECT_TRUE(program->GetVariant(0)->GetKeywords() == Keywords(""));
    EXPECT_EQ(device.vertexProgram, program->GetVariant(0)->GetGpuProgram());
    pass->Release();
}

TEST_F(VariantFailureTest, APassWithoutAUsableVariantDrawsWithTheErrorShader)
{
    RuntimeShader* error = new RuntimeShader();
    SubShader* sub = new SubShader();
    // Neither the sub-shader nor its pass is released by this test; deleting error at the end is
    // the whole clean-up.
    sub->AddPass(MakeProgramPass({{"", "!!GLES3 magenta"}}));
    error->AddSubShader(sub);
    SetErrorRuntimeShader(error);

    Pass* pass = MakeProgramPass({{"", "!!GLES3 broken"}});
    // The pass's single variant is refused, so there is no next best and the program bound must
    // come from the error shader's pass.
    pass->Apply(0, nullptr, globals);
    Program* errorProgram = sub->m_Passes[0]->m_State.GetProgram(kProgramStageVertex);
    ASSERT_NE(nullptr, device.vertexProgram);
    EXPECT_EQ(errorProgram->GetVariant(0)->GetGpuProgram(), device.vertexProgram);

    // Without an error shader nothing is bound rather than a refused program.
    SetErrorRuntimeShader(nullptr);
    pass->Apply(0, nullptr, globals);
    EXPECT_EQ(nullptr, device.vertexProgram);
    pass->Release();
    // The shader is deleted after it was uninstalled above, so the shared pointer never refers to
    // a destroyed object.
    delete error;
}
}

namespace runtime_program_tests
{
TEST(GlintorPassApply, FixedFunctionFogFollowsTheSceneUnlessThePassSetsItsOwn)
{
    StateCapturingDevice device;
    SetGfxDevice(&device);
    {
        const int start = FastPropertyName::Intern("_ApplyFogStart");
        struct Case
        {
            int passMode;
            int sceneMode;
            int expectedCall;
            int expectedMode;
        };
        // A pass mode of -1 takes the scene's fog, so scene mode 2 gives SetFog with 2 and scene
        // mode 0 gives DisableFog. Any other pass mode wins over the scene: 0 turns fog off
        // although the scene has mode 2, and 3 is used although the scene has 1.
        const Case cases[] = {
            {-1, 0, 0, 0}, {-1, 2, 1, 2}, {-1, 3, 1, 3}, {0, 2, 0, 0}, {1, 0, 1, 1}, {3, 1, 1, 3},
        };
        for (const Case& c : cases)
        {
            Pass* pass = new Pass(kParserPassNormal);
            pass->m_State.m_FogMode = c.passMode;
            pass->m_State.m_FogStart = MakeFloatVal(0.0f, start);
            pass->m_State.m_FogEnd = MakeFloatVal(40.0f);
            pass->SetupBindings(nullptr);
            GlobalShaderState globals;
            globals.m_FogMode = c.sceneMode;
            PropertySheet sheet;
            sheet.SetFloat(start, 7.0f);
            // The device is shared by all cases, so the marker is cleared before each Apply.
            device.lastFogCall = -1;
            pass->Apply(0, &sheet, globals);
            EXPECT_EQ(c.expectedCall, device.lastFogCall) << "pass " << c.passMode << ", scene " << c.sceneMode;
            // After DisableFog, lastFog still holds the values of an earlier case, so it is
            // compared just when SetFog was expected.
            if (c.expectedCall == 1)
            {
                EXPECT_EQ(c.expectedMode, device.lastFog.mode);
                EXPECT_EQ(7.0f, device.lastFog.start) << "the pass's named start, read from the sheet";
                EXPECT_EQ(40.0f, device.lastFog.end);
            }
            pass->Release();
        }
    }
    SetGfxDevice(nullptr);
}

TEST(GlintorPassApply, FixedFunctionStagesBecomeTheDevicesCombinerState)
{
    StateCapturingDevice device;
    SetGfxDevice(&device);
    {
        Pass* pass = new Pass(kParserPassNormal);
        pass->m_TextureStages.resize(2);
        pass->m_TextureStages[0].m_ColorCombiner = 0x02010103;
        // The first question creates the combiners and the second reuses them, so the creation
        // count stays at 1. Apply later binds what was made here.
        EXPECT_TRUE(pass->IsSupported(nullptr));
        EXPECT_TRUE(pass->IsSupported(nullptr));
        EXPECT_EQ(1, device.combinerCreations) << "made once";
        EXPECT_EQ(2, device.combinerStages);
        EXPECT_EQ(0x02010103u, device.firstColorCombiner);

        GlobalShaderState globals;
        pass->Apply(0, nullptr, globals);
        EXPECT_NE(nullptr, device.boundCombiners);
        // Releasing the pass deletes its combiners through the device, so the device has to be
        // installed still.
        pass->Release();
        EXPECT_EQ(1, device.combinerDeletions);

        // Captures the console from here on, so the message about the refused combiner can be
        // checked.
        CapturedConsole console;
        device.refuseCombiners = true;
        Pass* refused = new Pass(kParserPassNormal);
        EXPECT_FALSE(refused->IsSupported(nullptr));
        EXPECT_TRUE(console.Contains("Invalid texture combiner\n"));
        refused->Release();
        // The count is still the 1 from the first pass: the refused pass got no combiners, so it
        // has none to delete.
        EXPECT_EQ(1, device.combinerDeletions);
    }
    SetGfxDevice(nullptr);
}
}

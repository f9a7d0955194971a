/*
 * Exercises the property sheet, a store of floats, vectors, matrices and textures keyed by
 * interned integer names. A texture entry points at companion vectors named with the suffixes _ST,
 * _TexelSize and _HDR, so much of the checking compares an entry with the vector it shares. The
 * later tests pair a sheet with a GlobalShaderState, whose own sheet is the second place searched.
 * The tests read the sheet's public maps directly, so renaming or restructuring those members
 * breaks them.
 */
#include <gtest/gtest.h>

#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Shaders/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/Shaders/ShaderPropertyName.h"
#include "Runtime/Shaders/Glintor/PropertySheet.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/GfxDevice/RecordingDeviceTestSupport.h"

namespace property_sheet_tests
{
using Glintor::PropertySheet;
using Glintor::SheetTexEnv;
using Glintor::SheetTexture;

// Tests intern the same text repeatedly and rely on getting the same integer back each time, since
// that integer is the map key.
int Name(const char* text)
{
    return FastPropertyName::Intern(text);
}

SheetTexture MakeTexture(int dimension)
{
    // Width 64 and height 32 are powers of two, so their reciprocals are exact floats and the
    // texel size can be compared with plain equality. The last vector is what turns up in the _HDR
    // companion.
    const SheetTexture texture = {TextureID(42), 7, dimension, 64, 32, Vector2f(1.0f / 64, 1.0f / 32),
                                  Vector4f(2, 1, 0, 0)};
    return texture;
}

TEST(PropertySheet, ATextureBringsItsThreeCompanionVectors)
{
    PropertySheet sheet;
    // A null texture still creates the entry and its companions, filled with neutral values such
    // as tiling 1,1 and offset 0,0.
    sheet.SetTexture(Name("_MainTex"), nullptr);
    struct CompanionCase
    {
        const char* name;
        Vector4f value;
    };
    const CompanionCase cases[] = {{"_MainTex_ST", Vector4f(1, 1, 0, 0)},
                                   {"_MainTex_TexelSize", Vector4f(1, 1, 1, 1)},
                                   {"_MainTex_HDR", Vector4f(1, 0.01f, 0, 0)}};
    for (const CompanionCase& c : cases)
    {
        // The presence check comes before the indexing below, because a map-style lookup would
        // insert a missing key and hide its absence. The size check after the loop rules out any
        // further vectors.
        ASSERT_EQ(1u, sheet.m_Vectors.count(Name(c.name))) << c.name;
        EXPECT_EQ(c.value, sheet.m_Vectors[Name(c.name)]) << c.name;
    }
    EXPECT_EQ(3u, sheet.m_Vectors.size());

    // The companion is shared both ways.
    const SheetTexEnv& env = sheet.m_Textures[Name("_MainTex")];
    sheet.SetVector(Name("_MainTex_ST"), Vector4f(2, 3, 4, 5));
    EXPECT_EQ(Vector4f(2, 3, 4, 5), *env.st);
    // Setting the offset replaces only the last two components of the shared vector: (2, 3, 4, 5)
    // becomes (2, 3, 0, 0.5). The binding keeps its own copy of the offset, which must change in
    // step.
    sheet.SetTextureOffset(Name("_MainTex"), Vector2f(0.0f, 0.5f));
    EXPECT_EQ(Vector4f(2, 3, 0, 0.5f), sheet.m_Vectors[Name("_MainTex_ST")]);
    EXPECT_EQ(Vector2f(0.0f, 0.5f), env.binding.m_Offset);

    // Binding a texture fills the texel size and the decode vector.
    const SheetTexture texture = MakeTexture(Glintor::kSheetTexDim2D);
    // Rebinding has to update the existing entry in place, as env still refers to it. The texel
    // size holds the reciprocals first, then the width and height.
    sheet.SetTexture(Name("_MainTex"), &texture);
    EXPECT_EQ(Vector4f(1.0f / 64, 1.0f / 32, 64, 32), sheet.m_Vectors[Name("_MainTex_TexelSize")]);
    EXPECT_EQ(Vector4f(2, 1, 0, 0), sheet.m_Vectors[Name("_MainTex_HDR")]);
    EXPECT_EQ(42u, env.binding.m_TextureID.m_ID);
}

TEST(PropertySheet, TilingAndOffsetSnapToTheirNeutralValues)
{
    struct SnapCase
    {
        Vector2f scale, offset, storedScale, storedOffset;
    };
    // Snapping works on the pair, not on each component. In the second row the scale y of
    // 1.0000005 is kept because x is 2, while both offsets lie close enough to 0 to become 0. The
    // third row, 0.00001 away, is outside the tolerance.
    const SnapCase cases[] = {
        {Vector2f(1.0000005f, 1.0f), Vector2f(0.0f, 0.5f), Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.5f)},
        {Vector2f(2.0f, 1.0000005f), Vector2f(0.0000005f, -0.0000005f), Vector2f(2.0f, 1.0000005f), Vector2f(0.0f, 0.0f)},
        {Vector2f(1.00001f, 1.0f), Vector2f(0.00001f, 0.0f), Vector2f(1.00001f, 1.0f), Vector2f(0.00001f, 0.0f)}};
    for (const SnapCase& c : cases)
    {
        PropertySheet sheet;
        sheet.SetTextureWithScaleOffset(Name("_SnapTex"), nullptr, c.scale, c.offset);
        const Glintor::SheetTextureBinding& binding = sheet.m_Textures[Name("_SnapTex")].binding;
        EXPECT_EQ(c.storedScale, binding.m_Scale);
        EXPECT_EQ(c.storedOffset, binding.m_Offset);
    }
}

TEST(PropertySheet, AWrongDimensionIsReportedTwiceAndStillBound)
{
    CapturedConsole console;
    PropertySheet sheet;
    const int name = Name("_DeclaredTex");
    // The declared dimension has to be set before the bind, since the mismatch is detected while
    // SetTexture runs.
    sheet.GetOrCreateTexture(name).binding.m_DeclaredDimension = Glintor::kSheetTexDim2D;
    const SheetTexture cube = MakeTexture(Glintor::kSheetTexDimCube);
    sheet.SetTexture(name, &cube);
    // Neither expected text contains the other, because one has a colon where the other has the
    // quoted name, so the two checks need two separate messages.
    EXPECT_TRUE(console.Contains("Error assigning cubemap texture to 2D texture property: Dimensions must match"));
    EXPECT_TRUE(
        console.Contains("Error assigning cubemap texture to 2D texture property '_DeclaredTex': Dimensions must match"));
    EXPECT_EQ(Glintor::kSheetTexDimCube, sheet.m_Textures[name].binding.m_BoundDimension);

    // This entry has no declared dimension, so a cubemap is accepted silently. A new capture keeps
    // the earlier errors out of the comparison.
    CapturedConsole quiet;
    sheet.SetTexture(Name("_AnyTex"), &cube);
    EXPECT_EQ("", quiet.Text());
}

TEST(PropertySheet, CopiesPointAtTheirOwnCompanions)
{
    PropertySheet source;
    source.SetTextureScale(Name("_CopyTex"), Vector2f(3, 4));
    source.MarkColor(Name("_CopyColor"));
    // A plain member-wise copy would leave st aimed at the source's vector, and the later write of
    // (5, 6) would then alter the source.
    PropertySheet copy(source);
    EXPECT_EQ(Vector4f(3, 4, 0, 0), *copy.m_Textures[Name("_CopyTex")].st);
    copy.SetTextureScale(Name("_CopyTex"), Vector2f(5, 6));
    EXPECT_EQ(Vector4f(3, 4, 0, 0), source.m_Vectors[Name("_CopyTex_ST")]);
    EXPECT_EQ(Vector4f(5, 6, 0, 0), copy.m_Vectors[Name("_CopyTex_ST")]);
    EXPECT_TRUE(copy.IsColor(Name("_CopyColor")));
    // A colour mark alone is not a property.
    EXPECT_FALSE(copy.HasProperty(Name("_CopyColor")));
    EXPECT_TRUE(copy.HasProperty(Name("_CopyTex")));
}

// A texture whose texel size is a built-in value keeps that companion in the
// device's slot. A sheet that outlives the device (the global sheet across a
// device restart) writes into the next device's slot, not the freed one's.
TEST(PropertySheet, BuiltinCompanionsFollowTheDeviceAcrossARestart)
{
    int slot = -1;
    // The slot indexes the device's vector array below, so a failed lookup must end the test here.
    ASSERT_TRUE(LookupBuiltinVector("_LightTextureB0_TexelSize", slot));
    const int name = Name("_LightTextureB0");
    const SheetTexture texture = MakeTexture(Glintor::kSheetTexDim2D);
    PropertySheet sheet;
    // Both devices live to the end, so the second cannot take the first's address.
    RecordingGfxDevice first;
    SetGfxDevice(&first);
    sheet.SetTexture(name, &texture);
    EXPECT_EQ(&first.GetBuiltinParamValues().vectors[slot], sheet.m_Textures[name].texelSize);
    SetGfxDevice(nullptr);

    RecordingGfxDevice second;
    SetGfxDevice(&second);
    sheet.SetTexture(name, &texture);
    EXPECT_EQ(&second.GetBuiltinParamValues().vectors[slot], sheet.m_Textures[name].texelSize);
    EXPECT_EQ(Vector4f(1.0f / 64, 1.0f / 32, 64, 32), second.GetBuiltinParamValues().vectors[slot]);
    // The devices are locals, so the global pointer is cleared before they are destroyed. The
    // sheet is declared first and therefore outlives both.
    SetGfxDevice(nullptr);
}

TEST(PropertySheet, LerpMovesFloatsAndVectorsTowardsTheEndSheet)
{
    PropertySheet start;
    PropertySheet end;
    start.SetFloat(Name("_LerpF"), 2.0f);
    end.SetFloat(Name("_LerpF"), 6.0f);
    start.SetFloat(Name("_LerpOnlyStart"), 4.0f);
    end.SetFloat(Name("_LerpOnlyEnd"), 8.0f);
    start.SetVector(Name("_LerpV"), Vector4f(0, 4, 8, 12));
    end.SetVector(Name("_LerpV"), Vector4f(4, 8, 12, 16));
    start.SetMatrix(Name("_LerpM"), Matrix4x4f());
    PropertySheet result;
    // At 0.25, 2 to 6 gives 3. A float missing from the end sheet counts as 0 there, so 4 also
    // gives 3. A float found only in the end sheet is dropped, and matrices are not carried over.
    result.Lerp(start, end, 0.25f);
    EXPECT_EQ(3.0f, result.m_Floats[Name("_LerpF")]);
    EXPECT_EQ(3.0f, result.m_Floats[Name("_LerpOnlyStart")]);
    EXPECT_EQ(0u, result.m_Floats.count(Name("_LerpOnlyEnd")));
    EXPECT_EQ(Vector4f(1, 5, 9, 13), result.m_Vectors[Name("_LerpV")]);
    EXPECT_TRUE(result.m_Matrices.empty());
}

TEST(PropertySheet, VectorComponentsStartFromZero)
{
    PropertySheet sheet;
    // The first write creates the vector with its other components at zero; the second keeps the 7
    // already stored.
    sheet.SetVectorComponent(Name("_PartV"), 2, 7.0f);
    EXPECT_EQ(Vector4f(0, 0, 7, 0), sheet.m_Vectors[Name("_PartV")]);
    sheet.SetVectorComponent(Name("_PartV"), 0, 1.0f);
    EXPECT_EQ(Vector4f(1, 0, 7, 0), sheet.m_Vectors[Name("_PartV")]);
}

TEST(PropertySheet, TexturesResolveFromTheSheetItsDefaultThenTheGlobalSheet)
{
    Glintor::GlobalShaderState globals;
    PropertySheet sheet;
    const int name = Name("_ResolveTex");
    const int fallback = Name("_ResolveFallback");
    // The default is stored as a property name, not a texture, and is itself looked up. Only the
    // global sheet binds it, with id 50 to tell it from the cubemap's 42.
    sheet.GetOrCreateTexture(name).binding.m_DefaultTexture = fallback;
    const SheetTexture cube = MakeTexture(Glintor::kSheetTexDimCube);
    SheetTexture flat = MakeTexture(Glintor::kSheetTexDim2D);
    flat.id = TextureID(50);
    globals.m_Sheet.SetTexture(fallback, &flat);

    struct ResolveCase
    {
        const char* what;
        const SheetTexture* bound;
        int dimension;
        uint32_t id;
        int source;
    };
    const ResolveCase cases[] = {
        {"bound and matching", &cube, Glintor::kSheetTexDimCube, 42, Glintor::kParamFromSheet},
        {"bound, any dimension", &cube, Glintor::kSheetTexDimAny, 42, Glintor::kParamFromSheet},
        {"wrong dimension: the declared default", &cube, Glintor::kSheetTexDim2D, 50, Glintor::kParamFromGlobal},
        {"unbound: the declared default", nullptr, Glintor::kSheetTexDim2D, 50, Glintor::kParamFromGlobal},
        {"nothing matches", nullptr, Glintor::kSheetTexDim3D, 0, Glintor::kParamNotFound}};
    // The cases share one sheet, so the declared default has to survive each rebind, including the
    // one to null. In the last row the 2D fallback fails the 3D request too, leaving id 0.
    for (const ResolveCase& c : cases)
    {
        sheet.SetTexture(name, c.bound);
        int dimension = -1;
        int source = -1;
        const TextureID id = PropertySheet::ResolveTextureParam(&sheet, globals, name, c.dimension, dimension, source);
        EXPECT_EQ(c.id, id.m_ID) << c.what;
        EXPECT_EQ(c.source, source) << c.what;
    }
    int dimension = 0;
    int source = 0;
    // A name of -1 is reported as having no name, which is a different result from a valid name
    // that finds nothing.
    EXPECT_EQ(0u, PropertySheet::ResolveTextureParam(&sheet, globals, -1, 2, dimension, source).m_ID);
    EXPECT_EQ(Glintor::kParamNoName, source);
}

TEST(PropertySheet, TextureDimensionsComeFromTheSheetThenTheGlobalSheet)
{
    Glintor::GlobalShaderState globals;
    PropertySheet sheet;
    const SheetTexture cube = MakeTexture(Glintor::kSheetTexDimCube);
    const SheetTexture flat = MakeTexture(Glintor::kSheetTexDim2D);
    sheet.SetTexture(Name("_DimBoth"), &cube);
    globals.m_Sheet.SetTexture(Name("_DimBoth"), &flat);
    globals.m_Sheet.SetTexture(Name("_DimGlobal"), &flat);
    // An entry without a texture reports kSheetTexDimNone, whereas a name in neither sheet gives
    // -1.
    sheet.GetOrCreateTexture(Name("_DimUnbound"));
    struct DimensionCase
    {
        int name;
        int dimension;
    };
    const DimensionCase cases[] = {{Name("_DimBoth"), Glintor::kSheetTexDimCube},
                                   {Name("_DimGlobal"), Glintor::kSheetTexDim2D},
                                   {Name("_DimUnbound"), Glintor::kSheetTexDimNone},
                                   {Name("_DimNowhere"), -1},
                                   {-1, -1}};
    for (const DimensionCase& c : cases)
    {
        // Starting from 99, which no case expects, shows that the call writes -1 itself when the
        // lookup fails.
        int result = 99;
        PropertySheet::ResolveTextureDimension(&sheet, globals, c.name, result);
        EXPECT_EQ(c.dimension, result) << FastPropertyName::NameOf(c.name);
    }
}
}

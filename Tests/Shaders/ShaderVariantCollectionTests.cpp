/*
 * Checks the collection that lists shader variants, each a pass type with a keyword mask, and
 * draws them ahead of use. The fixture parses one shader with three passes and runs on a recording
 * device, so warm-up is judged by the draws and frames the device noted. The tests cover adding,
 * finding and removing variants, their sort order, warm-up and its flag, and copying through the
 * stored forms. A change to the collection clears the warmed-up flag, which the warm-up tests
 * depend on.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Runtime/Serialization/Transfer/ObjectCopy.h"
#include "Runtime/Shaders/Glintor/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderVariantCollection.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Common/ClassesReady.h"
#include "Tests/GfxDevice/RecordingDeviceTestSupport.h"
#include "Tests/Scene/Transfer/SceneTransferSupport.h"

namespace shader_variant_collection_tests
{
// Pass types as the collection numbers them; it accepts 0 to 11. The test shader has no pass for
// kForwardAdd or kMeta, so variants of these can be listed but draw nothing.
enum
{
    kAlways = 0,
    kForwardBase = 4,
    kForwardAdd = 5,
    kShadowCaster = 8,
    kMeta = 11
};

// A forward-base pass, a shadow caster and an always pass, none with programs.
const char* const kModesShader =
    "Shader \"Test/Modes\" { SubShader {\n"
    " Pass { Tags { \"LightMode\" = \"ForwardBase\" } }\n"
    " Pass { Tags { \"LightMode\" = \"ShadowCaster\" } }\n"
    " Pass { }\n"
    "} }\n";

// Names outside the built-in set, such as CHECK_B, get a bit too; the tests need their masks to
// differ from the empty one.
KeywordMask Mask(std::vector<std::string> names)
{
    return KeywordMaskFromNames(names);
}

// Owns the shader and every collection made through NewCollection, so tests destroy neither
// themselves.
class ShaderVariantCollectionTest : public RecordingDeviceTest
{
protected:
    void SetUp() override
    {
        // Parsed before the device is there: the recording device makes no
        // fixed-function state, which would make the program-less passes unsupported.
        EnsureClassesAndMessagesReady();
        shader = Shader::CreateFromText(EngineString(kModesShader));
        RecordingDeviceTest::SetUp();
        ASSERT_NE(nullptr, shader);
        collection = NewCollection();
    }
    void TearDown() override
    {
        // The collections refer to the shader, so they are destroyed before it. The device goes
        // last, after the shader cleanup.
        for (ShaderVariantCollection* made : collections)
            DestroyObjectWithChecks(made);
        // Still null if parsing failed, since teardown also runs after a failed assertion in
        // SetUp.
        if (shader != nullptr)
            DestroyObjectWithChecks(shader);
        CleanupShaders();
        RecordingDeviceTest::TearDown();
    }

    // Takes a new object through the steps it needs before use, in order: instance ID, reset to
    // defaults, then the awake call. The object is also recorded for TearDown.
    ShaderVariantCollection* NewCollection()
    {
        ShaderVariantCollection* made = NewObjectWithLabel<ShaderVariantCollection>(kMemBaseObject);
        Object::AssignNewInstanceID(made);
        made->Reset();
        made->OnCreatedOrLoaded(kAwakeInstantiated);
        collections.push_back(made);
        return made;
    }

    Shader* shader = nullptr;
    // Also listed in collections, so TearDown destroys it through that list only.
    ShaderVariantCollection* collection = nullptr;
    std::vector<ShaderVariantCollection*> collections;
};

TEST_F(ShaderVariantCollectionTest, AddingAVariantTwiceCountsItOnce)
{
    EXPECT_EQ(0, collection->GetShaderCount());
    EXPECT_EQ(0, collection->GetVariantCount());
    EXPECT_TRUE(collection->Add(shader, kForwardBase, Mask({"FOG_LINEAR"})));
    // The same shader, pass type and mask make the same variant, so the second Add returns false
    // and both counts stay at 1.
    EXPECT_FALSE(collection->Add(shader, kForwardBase, Mask({"FOG_LINEAR"})));
    EXPECT_EQ(1, collection->GetShaderCount());
    EXPECT_EQ(1, collection->GetVariantCount());
    EXPECT_TRUE(collection->Contains(shader, kForwardBase, Mask({"FOG_LINEAR"})));
    // These two lookups each differ from the stored variant in one part, first the pass type and
    // then the mask.
    EXPECT_FALSE(collection->Contains(shader, kForwardAdd, Mask({"FOG_LINEAR"})));
    EXPECT_FALSE(collection->Contains(shader, kForwardBase, Mask({})));
}

// Names are trimmed of blanks and tabs; blank names and the order add nothing.
TEST_F(ShaderVariantCollectionTest, KeywordNamesAreTrimmedAndUnordered)
{
    // The first list is added; the second must then be found as the same variant. In the third
    // case a repeated CHECK_A sets a bit that is set already, so order and repeats make no
    // difference.
    struct Case
    {
        std::vector<std::string> first;
        std::vector<std::string> second;
    } cases[] = {
        {{" FOG_LINEAR\t"}, {"FOG_LINEAR"}},
        {{"FOG_LINEAR", "", " \t "}, {"FOG_LINEAR"}},
        {{"CHECK_B", "CHECK_A"}, {"CHECK_A", "CHECK_B", "CHECK_A"}},
        {{"", "\t"}, {}},
    };
    for (const Case& c : cases)
    {
        // The first two cases give the same mask, so without clearing, the second case's first Add
        // would return false.
        collection->Clear();
        EXPECT_TRUE(collection->Add(shader, kAlways, Mask(c.first))) << c.first.size();
        EXPECT_FALSE(collection->Add(shader, kAlways, Mask(c.second))) << c.first.size();
        EXPECT_TRUE(collection->Contains(shader, kAlways, Mask(c.second))) << c.first.size();
    }
    EXPECT_EQ(-1, FindShaderKeyword("")) << "a blank name registers nothing";
}

TEST_F(ShaderVariantCollectionTest, PassTypesOutsideTheLightModesAndNullShadersAreRefused)
{
    // -1 and 12 lie just outside the accepted range; kMeta, 11, is its upper end and is accepted
    // below.
    for (int passType : {-1, 12, 1000})
    {
        EXPECT_FALSE(collection->Add(shader, passType, Mask({}))) << passType;
        EXPECT_FALSE(collection->Contains(shader, passType, Mask({}))) << passType;
        EXPECT_FALSE(collection->Remove(shader, passType, Mask({}))) << passType;
    }
    EXPECT_FALSE(collection->Add(nullptr, kAlways, Mask({})));
    EXPECT_TRUE(collection->Add(shader, kMeta, Mask({})));
    // Only the kMeta variant counts, so the refused calls left nothing behind.
    EXPECT_EQ(1, collection->GetVariantCount());
}

TEST_F(ShaderVariantCollectionTest, RemovingTheLastVariantKeepsTheShaderCounted)
{
    ASSERT_TRUE(collection->Add(shader, kForwardBase, Mask({"FOG_LINEAR"})));
    // The mask must match exactly: removing the variant without keywords does not touch the one
    // with FOG_LINEAR.
    EXPECT_FALSE(collection->Remove(shader, kForwardBase, Mask({})));
    EXPECT_TRUE(collection->Remove(shader, kForwardBase, Mask({"FOG_LINEAR"})));
    EXPECT_FALSE(collection->Remove(shader, kForwardBase, Mask({"FOG_LINEAR"})));
    // The shader's entry stays with an empty variant list, so the shader count remains 1 while the
    // variant count falls to 0.
    EXPECT_EQ(1, collection->GetShaderCount());
    EXPECT_EQ(0, collection->GetVariantCount());
}

// By pass type (signed), then by the mask with word 3 most significant.
TEST_F(ShaderVariantCollectionTest, VariantsAreKeptInTheirOrder)
{
    typedef ShaderVariantCollection::VariantInfo Variant;
    Variant low;
    low.passType = 0;
    // All 32 bits of word 0 are set here, against a single bit of word 3 in the other variant.
    // Comparing from word 0 up would put them the wrong way round.
    low.keywords.words[0] = 0xFFFFFFFFu;
    Variant high = low;
    high.keywords.words[0] = 0;
    high.keywords.words[3] = 1;
    Variant later;
    // Pass type 1 ranks after pass type 0 whatever the masks hold.
    later.passType = 1;
    EXPECT_TRUE(low < high);
    EXPECT_FALSE(high < low);
    EXPECT_TRUE(high < later);
    EXPECT_FALSE(low < low);

    // Added in reverse of the expected order: 8, then 0 with CHECK_B, then 0 without keywords. The
    // list must read 0 without keywords, 0 with CHECK_B, 8.
    ASSERT_TRUE(collection->Add(shader, kShadowCaster, Mask({})));
    ASSERT_TRUE(collection->Add(shader, kAlways, Mask({"CHECK_B"})));
    ASSERT_TRUE(collection->Add(shader, kAlways, Mask({})));
    const std::vector<Variant>& list = collection->GetShaders().begin()->second.variants;
    ASSERT_EQ(3u, list.size());
    EXPECT_TRUE(std::is_sorted(list.begin(), list.end()));
    EXPECT_EQ(kShadowCaster, list.back().passType);
    EXPECT_TRUE(list.front().keywords == Mask({}));
}

// Each listed variant whose light mode a pass has is drawn once; pass
// types no pass has draw nothing; the flag holds until the next change.
TEST_F(ShaderVariantCollectionTest, WarmUpDrawsEachVariantOnceUntilTheNextChange)
{
    ASSERT_TRUE(shader->IsSupported());
    ASSERT_TRUE(collection->Add(shader, kForwardBase, Mask({})));
    ASSERT_TRUE(collection->Add(shader, kForwardBase, Mask({"FOG_LINEAR"})));
    ASSERT_TRUE(collection->Add(shader, kForwardAdd, Mask({})));
    // Warm-up draws with each variant's keywords, so the global ones are saved here to check that
    // they are the same afterwards.
    const KeywordMask globalsBefore = Glintor::GetGlobalShaderState().m_Keywords;
    EXPECT_FALSE(collection->IsWarmedUp());
    ASSERT_FALSE(device.IsInsideFrame());

    collection->WarmUp();
    EXPECT_TRUE(collection->IsWarmedUp());
    // Three variants are listed, but no pass has the forward-add mode, so only the two
    // forward-base ones are drawn.
    EXPECT_EQ(2u, device.GetDraws().size());
    EXPECT_FALSE(device.IsInsideFrame()) << "the frame it opened is closed";
    EXPECT_TRUE(globalsBefore == Glintor::GetGlobalShaderState().m_Keywords);

    collection->WarmUp();
    EXPECT_EQ(2u, device.GetDraws().size()) << "warmed up already";

    // Adding clears the flag, and the next warm-up draws the whole list again, not just the new
    // variant: 2 earlier draws + 2 forward-base + 1 shadow caster = 5.
    ASSERT_TRUE(collection->Add(shader, kShadowCaster, Mask({})));
    EXPECT_FALSE(collection->IsWarmedUp());
    collection->WarmUp();
    EXPECT_EQ(5u, device.GetDraws().size());

    // Clearing also resets the flag. The next warm-up has nothing to draw, so the total stays at
    // 5.
    collection->Clear();
    EXPECT_FALSE(collection->IsWarmedUp());
    collection->WarmUp();
    EXPECT_TRUE(collection->IsWarmedUp()) << "an empty collection is marked too";
    EXPECT_EQ(5u, device.GetDraws().size());
}

TEST_F(ShaderVariantCollectionTest, WarmUpOfPassTypesNoPassHasDrawsNothingAndKeepsAnOpenFrame)
{
    ASSERT_TRUE(collection->Add(shader, kForwardAdd, Mask({})));
    ASSERT_TRUE(collection->Add(shader, kMeta, Mask({})));
    // The frame is opened by the test this time, so warm-up must neither close it nor open
    // another; the test ends it itself.
    device.BeginFrame();
    collection->WarmUp();
    EXPECT_TRUE(collection->IsWarmedUp());
    EXPECT_TRUE(device.GetDraws().empty());
    EXPECT_TRUE(device.IsInsideFrame()) << "a frame it did not open stays open";
    device.EndFrame();
}

TEST_F(ShaderVariantCollectionTest, StoredFormRoundTripsAndListsSortedKeywordNames)
{
    // The names are given out of order to show that the stored text sorts them. Names outlast the
    // process, whereas the index of a keyword that is not built in depends on the order of
    // registration.
    ASSERT_TRUE(collection->Add(shader, kForwardBase, Mask({"CHECK_ZETA", "CHECK_ALPHA"})));
    ASSERT_TRUE(collection->Add(shader, kShadowCaster, Mask({})));
    collection->SetName("Warm");
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    ASSERT_TRUE(WriteObjectToVector(*collection, bytes, 0));
    // The bytes are taken as a string only to search them for the keyword names.
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_NE(std::string::npos, text.find("CHECK_ALPHA CHECK_ZETA"));

    size_t count = 0;
    const SceneTransferTest::RoundTripCase* cases = SceneTransferTest::AllRoundTripCases(count);
    for (size_t i = 0; i < count; ++i)
    {
        // Each way of copying gets a fresh collection, so nothing from the previous case can
        // satisfy the checks. The copy must refer to the same shader object for Contains to find
        // its variants.
        ShaderVariantCollection* copy = NewCollection();
        SceneTransferTest::CopyThrough(*collection, *copy, cases[i]);
        EXPECT_STREQ("Warm", copy->GetName()) << cases[i].label;
        EXPECT_EQ(1, copy->GetShaderCount()) << cases[i].label;
        EXPECT_EQ(2, copy->GetVariantCount()) << cases[i].label;
        EXPECT_TRUE(copy->Contains(shader, kForwardBase, Mask({"CHECK_ALPHA", "CHECK_ZETA"}))) << cases[i].label;
        EXPECT_TRUE(copy->Contains(shader, kShadowCaster, Mask({}))) << cases[i].label;
        EXPECT_FALSE(copy->IsWarmedUp()) << cases[i].label;
    }
}
}

// The tree wind asset: its stored record in every byte order and read path,
// and the hashes it caches.
#include <gtest/gtest.h>

#include "Runtime/Core/Utilities/Hashing/CRC32.h"
#include "Runtime/SceneRendering/Wind/SpeedTreeWindAsset.h"
#include "Tests/Common/ClassesReady.h"
#include "Tests/Scene/Transfer/SceneTransferSupport.h"

namespace tree_wind_asset_tests
{
using namespace SceneTransferTest;

// Each test makes its assets here and must hand them to DestroySingleObject itself. The tests
// change the parameter record directly, write it out or read it back, then compare fields, raw
// bytes and the cached hashes. A direct write doesn't refresh a hash, so SetParamsDirty has to
// follow it.
SpeedTreeWindAsset* NewAsset()
{
    return static_cast<SpeedTreeWindAsset*>(
        Object::CreateByClassID(ClassID_SpeedTreeWindAsset, 0, kMemBaseObject, kCreateObjectDefault));
}

// The hash of an untouched asset must equal a CRC32 over all 1376 bytes of a record that
// ResetParams filled, which ties the cached value to the record's exact layout.
TEST(TreeWindAsset, AFreshAssetHashesTheDefaultRecordAndRehashesOnlyWhenDirty)
{
    EnsureClassesAndMessagesReady();
    SpeedTreeWindAsset* asset = NewAsset();
    ASSERT_NE(nullptr, asset);
    EXPECT_STREQ("SpeedTreeWindAsset", asset->GetClassName());
    SpeedTreeWindParams defaults;
    SpeedTreeWind::ResetParams(defaults);
    EXPECT_EQ(ComputeCRC32(&defaults, 1376), asset->GetParamsHash());

    // Both hashes are read before the field changes, so the cache is already filled when the stale
    // value is checked.
    const uint32_t before = asset->GetParamsHash();
    const uint32_t globalBefore = asset->GetGlobalParamsHash();
    asset->m_Wind.m_Params.m_sParams.m_fGustFrequency = 2.0f;
    EXPECT_EQ(before, asset->GetParamsHash()); // cached until marked
    asset->SetParamsDirty();
    EXPECT_NE(before, asset->GetParamsHash());
    // The global hash doesn't depend on the gust frequency, so it stays equal even after the asset
    // is marked dirty.
    EXPECT_EQ(globalBefore, asset->GetGlobalParamsHash());
    DestroySingleObject(asset);
}

// The changed fields are spread over the record, from the oscillation table to the option flags,
// so a shift or a skipped block in some read path shows up in the comparison.
TEST(TreeWindAsset, RoundTripKeepsEveryStoredValueAndRehashes)
{
    EnsureClassesAndMessagesReady();
    SpeedTreeWindAsset* source = NewAsset();
    ASSERT_NE(nullptr, source);
    source->SetName("Oak wind");
    SpeedTreeWindParams& p = source->m_Wind.m_Params;
    p.m_sParams.Oscillation[9][9] = 4.5f;
    p.m_sParams.BranchLevel2.m_fTwitchFreqScale = 0.125f;
    p.m_sParams.LeafGroup1.m_afTumbleTwist[3] = -2.0f;
    p.m_sParams.m_fGustFallScalar = 7.0f;
    p.BranchWindAnchor[2] = 1.5f;
    p.m_fMaxBranchLevel1Length = 3.0f;
    p.m_Options[ROLLING] = true;
    p.m_Options[BRANCH_DIRECTIONAL_1] = true;
    source->SetParamsDirty();

    // The name, then the 1376 bytes of the record with nothing in between or after.
    dynamic_array<uint8_t> bytes;
    ASSERT_TRUE(WriteObjectToVector(*source, bytes, 0));
    ASSERT_EQ(4u + 8u + 1376u, bytes.size());
    // The record starts at byte 12: a 4-byte length, then the 8 characters of "Oak wind", which
    // need no padding. Oscillation[9][9] is float 103 of the record, 4 floats before the table
    // plus 9 * 10 + 9 within it. The wind anchor starts at 1332, so its third float is 8 bytes on,
    // and the one-byte options start at 1348.
    EXPECT_EQ(4.5f, FloatAt(bytes, 12 + 103 * 4));
    EXPECT_EQ(1.5f, FloatAt(bytes, 12 + 1332 + 8));
    EXPECT_EQ(1, bytes[12 + 1348 + ROLLING]);

    size_t count = 0;
    const RoundTripCase* cases = AllRoundTripCases(count);
    for (size_t i = 0; i < count; ++i)
    {
        SCOPED_TRACE(cases[i].label);
        SpeedTreeWindAsset* copy = NewAsset();
        // Asking for the hash first fills the copy's cache. Without this, the checks below
        // couldn't tell whether reading marks the parameters dirty.
        const uint32_t freshHash = copy->GetParamsHash();
        CopyThrough(*source, *copy, cases[i]);
        EXPECT_STREQ("Oak wind", copy->GetName());
        // Comparing whole records also covers the fields this test never set.
        EXPECT_EQ(0, std::memcmp(&copy->m_Wind.m_Params, &p, sizeof(p)));
        EXPECT_EQ(source->GetParamsHash(), copy->GetParamsHash());
        EXPECT_NE(freshHash, copy->GetParamsHash());
        DestroySingleObject(copy);
    }
    DestroySingleObject(source);
}

// The record is read through a type tree in which one field goes by an unknown name.
TEST(TreeWindAsset, AStoredRecordLackingAFieldKeepsItsValueAndReadsTheRest)
{
    EnsureClassesAndMessagesReady();
    SpeedTreeWindAsset* source = NewAsset();
    source->m_Wind.m_Params.m_sParams.Oscillation[9][9] = 8.0f;
    source->m_Wind.m_Params.m_sParams.m_fGustFallScalar = 3.0f;
    source->m_Wind.m_Params.m_Options[ROLLING] = true;
    dynamic_array<uint8_t> bytes;
    ASSERT_TRUE(WriteObjectToVector(*source, bytes, 0));
    TypeTree stored;
    StoredTreeOf(*source, stored, false);
    TypeTreeIterator node = stored.Root().FindByPath("m_Wind.m_sParams.Oscillation9_9");
    ASSERT_FALSE(node.IsNull());
    // Only the tree changes. The 8.0 is still among the bytes, so the reader has to step over it
    // to find the later fields in their places.
    stored.AddString(stored.GetNode(node.GetIndex()).m_NameStrOffset, "Oscillation9_X");

    SpeedTreeWindAsset* target = NewAsset();
    // A value unlike the source's 8.0 shows whether the field was kept or overwritten.
    target->m_Wind.m_Params.m_sParams.Oscillation[9][9] = 0.25f;
    ReadObjectGuided(*target, stored, bytes, 0);
    EXPECT_EQ(0.25f, target->m_Wind.m_Params.m_sParams.Oscillation[9][9]) << "absent: kept";
    EXPECT_EQ(3.0f, target->m_Wind.m_Params.m_sParams.m_fGustFallScalar);
    EXPECT_TRUE(target->m_Wind.m_Params.m_Options[ROLLING]);
    // The source's record with the one kept value put in must hash like the target, which covers
    // the fields not checked singly.
    SpeedTreeWindParams expected = source->m_Wind.m_Params;
    expected.m_sParams.Oscillation[9][9] = 0.25f;
    EXPECT_EQ(ComputeWindParamsHash(expected), target->GetParamsHash());
    DestroySingleObject(target);
    DestroySingleObject(source);
}

TEST(TreeWindAsset, TheTypeTreeNamesEveryField)
{
    EnsureClassesAndMessagesReady();
    SpeedTreeWindAsset* asset = NewAsset();
    TypeTree tree;
    GenerateTypeTree(*asset, tree, 0);
    // Array elements appear as separate nodes with the index in the name, and each option listed
    // here is found under its own name directly below m_Wind.
    const char* paths[] = {"m_Wind.m_sParams.Oscillation9_9", "m_Wind.m_sParams.BranchLevel1.m_afWhip_9",
                           "m_Wind.m_sParams.LeafGroup2.m_fLeewardScalar", "m_Wind.ROLLING",
                           "m_Wind.m_sParams.m_fGustFallScalar", "m_Wind.BranchWindAnchor2"};
    for (const char* path : paths)
        EXPECT_FALSE(tree.Root().FindByPath(path).IsNull()) << path;
    DestroySingleObject(asset);
}
} // namespace tree_wind_asset_tests

/*
 * Sends muscle clip blobs and clip binding tables through the serializer and checks what comes
 * back. Most blob tests fill a MuscleClipHolder with Populate, write it to bytes, read those into
 * another holder and pass the result to ExpectPopulated, so these two helpers must change
 * together. The sequential reader takes the bytes in the order of the code, while the guided one
 * follows a type tree generated beforehand. Some tests patch the bytes at computed offsets between
 * writing and reading, which ties them to the stored layout. The binding tests also rebuild
 * bindings from the values named in a blob's clip.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <vector>

#include "Runtime/Animation/Clips/AnimationClipBindingConstant.h"
#include "Runtime/Animation/Clips/MuscleClipTransfer.h"
#include "Runtime/Animation/Kernel/Clips/Clip.h"
#include "Runtime/Animation/Kernel/Clips/MuscleClip.h"
#include "Runtime/Animation/Kernel/Shared/TrovelAllocator.h"
#include "Runtime/Animation/Kernel/Clips/ValueArray.h"
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"
#include "Tests/Animation/AnimationTestSupport.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Serialization/TransferTestSupport.h"

namespace muscle_clip_tests
{
using trovel::ClipMuscleConstant;

// The muscle clip fields of a clip, with the clip's own blob allocator.
struct MuscleClipHolder
{
    // The blob and the arrays Populate hangs on it come from this allocator, so they live as long
    // as the holder and no test frees them one by one.
    trovel::memory::ChainedAllocator allocator{4096};
    // Null until Populate or a transfer supplies one. Writing with no blob creates a default that
    // stays here; generating a type tree leaves it null.
    ClipMuscleConstant* blob = nullptr;
    // Populate does not set this. After a write it equals the computed size of the blob, and after
    // a read it is the stored word as it stands, even when that is 0.
    uint32_t size = 0;
    uint32_t trailer = 0; // a field after the blob: found only when the blob's end is where the reader expects

    static const char* GetTypeString() { return "MuscleClipHolder"; }
    // One template serves writing, both readers and tree generation, so the order of these calls
    // is the stored order. The trailer must stay last to do its job.
    template<class T>
    void Transfer(T& t)
    {
        TransferMuscleClip(t, blob, size, allocator);
        t.Transfer(trailer, "m_Trailer");
    }
};

// Copies raw bytes, so T must be trivially copyable. The array is 16-byte aligned and belongs to
// the allocator; the caller has to store the element count separately.
template<class T>
T* Fill(trovel::memory::Allocator& alloc, const std::vector<T>& values)
{
    T* items = static_cast<T*>(alloc.Allocate(values.size() * sizeof(T), 16));
    std::memcpy(items, values.data(), values.size() * sizeof(T));
    return items;
}

// A negative wellKnown means the value has no well-known ID and leaves m_TypeID at 0, as in
// Value(12, -1, kFloatType, 1).
trovel::ValueConstant Value(uint32_t id, int wellKnown, uint32_t type, uint32_t index)
{
    trovel::ValueConstant v;
    v.m_ID = id;
    v.m_TypeID = wellKnown >= 0 ? trovel::GetWellKnownValueID(wellKnown) : 0;
    v.m_Type = type;
    v.m_Index = index;
    return v;
}

// A blob with every kind of field set to something other than its default.
void Populate(MuscleClipHolder& h)
{
    trovel::memory::Allocator& a = h.allocator;
    ClipMuscleConstant* c = trovel::CreateClipMuscleConstant(a);
    h.blob = c;
    h.trailer = 0xABCD1234u;
    c->m_DeltaPose.m_RootX.t = trovel::float4(1, 2, 3, 0);
    c->m_DeltaPose.m_GoalArray[3].m_HintT = trovel::float4(4, 5, 6, 7);
    c->m_DeltaPose.m_GoalArray[1].m_WeightR = 0.25f;
    // Slot 19 is the last of the 20 in this array, so a transfer that stops one element short is
    // noticed.
    c->m_DeltaPose.m_LeftHandPose.m_DoFArray[19] = 0.5f;
    c->m_DeltaPose.m_RightHandPose.m_Grab = 0.75f;
    c->m_DeltaPose.m_DoFArray[51] = -0.5f;
    c->m_RightFootStartX.q = trovel::float4(0, 0.6f, 0, 0.8f);
    c->m_AverageSpeed = trovel::float4(1.5f, 0, 2.5f, 0);
    c->m_StartTime = 0.5f;
    c->m_StopTime = 2.0f;
    c->m_Level = 0.125f;
    c->m_AverageAngularSpeed = 3.0f;
    // The first and last of the 134 slots are set. Slot 1 keeps its default of -1, which
    // ExpectPopulated also checks, so a shifted array would show.
    c->m_IndexArray[0] = 2;
    c->m_IndexArray[133] = 7;
    // The count and the array are separate fields and must agree: two deltas, count 2.
    c->m_ValueArrayDeltaCount = 2;
    c->m_ValueArrayDelta.Set(Fill<trovel::ValueDelta>(a, {{1, 2}, {3, 4}}));
    // m_LoopBlend is left false on purpose of contrast: with m_LoopTime true, mixing up the two
    // flags would show. m_KeepOriginalPositionY starts out true, so false is its changed value.
    c->m_LoopTime = true;
    c->m_HeightFromFeet = true;
    c->m_KeepOriginalPositionY = false;

    trovel::Clip* clip = trovel::CreateEmptyClip(a);
    c->m_Clip.Set(clip);
    // One frame at time 0 with one key of curve 0: the constant 30 (c3).
    clip->m_StreamedClip.dataSize = 7;
    clip->m_StreamedClip.data.Set(Fill<uint32_t>(a, {0, 1, 0, 0, 0, 0, 0x41F00000u}));
    clip->m_StreamedClip.curveCount = 1;
    // Two frames of two curves give 2 * 2 = 4 samples, the size set for the sample array below.
    clip->m_DenseClip.m_FrameCount = 2;
    clip->m_DenseClip.m_CurveCount = 2;
    clip->m_DenseClip.m_SampleRate = 30.0f;
    clip->m_DenseClip.m_BeginTime = 0.25f;
    clip->m_DenseClip.m_SampleArraySize = 4;
    clip->m_DenseClip.m_SampleArray.Set(Fill<float>(a, {0.5f, 1.5f, 2.5f, 3.5f}));
    clip->m_ConstantClip.dataSize = 0; // empty: stored as count 0, read back as null

    trovel::ValueArrayConstant* binding = a.Construct<trovel::ValueArrayConstant>();
    clip->m_Binding.Set(binding);
    // One value per curve: 1 streamed, 2 dense and 0 constant make 3, with indices running from 0
    // to 2.
    binding->m_Count = 3;
    binding->m_ValueArray.Set(Fill<trovel::ValueConstant>(
        a, {Value(11, trovel::kPositionXValue, trovel::kPositionType, 0), Value(12, -1, trovel::kFloatType, 1),
            Value(13, -1, trovel::kFloatType, 2)}));
}

// Floats are compared exactly, which works because they are stored and reloaded without
// arithmetic. A failed ASSERT returns from this helper only, so the calling test continues with
// its next line.
void ExpectPopulated(const ClipMuscleConstant* c)
{
    ASSERT_NE(nullptr, c);
    EXPECT_EQ(3.0f, c->m_DeltaPose.m_RootX.t.z);
    EXPECT_EQ(7.0f, c->m_DeltaPose.m_GoalArray[3].m_HintT.w);
    EXPECT_EQ(0.25f, c->m_DeltaPose.m_GoalArray[1].m_WeightR);
    EXPECT_EQ(0.5f, c->m_DeltaPose.m_LeftHandPose.m_DoFArray[19]);
    EXPECT_EQ(0.75f, c->m_DeltaPose.m_RightHandPose.m_Grab);
    EXPECT_EQ(-0.5f, c->m_DeltaPose.m_DoFArray[51]);
    EXPECT_EQ(0.6f, c->m_RightFootStartX.q.y);
    // Populate does not touch this transform, so the expected 1 is the default surviving the trip.
    EXPECT_EQ(1.0f, c->m_LeftFootStartX.s.w);
    EXPECT_EQ(2.5f, c->m_AverageSpeed.z);
    EXPECT_EQ(0.5f, c->m_StartTime);
    EXPECT_EQ(2.0f, c->m_StopTime);
    EXPECT_EQ(0.125f, c->m_Level);
    EXPECT_EQ(3.0f, c->m_AverageAngularSpeed);
    EXPECT_EQ(2, c->m_IndexArray[0]);
    EXPECT_EQ(-1, c->m_IndexArray[1]);
    EXPECT_EQ(7, c->m_IndexArray[133]);
    ASSERT_EQ(2u, c->m_ValueArrayDeltaCount);
    // The second delta was {3, 4}, so its start is 3.
    EXPECT_EQ(3.0f, c->m_ValueArrayDelta[1].m_Start);
    EXPECT_TRUE(c->m_LoopTime);
    EXPECT_FALSE(c->m_LoopBlend);
    EXPECT_TRUE(c->m_HeightFromFeet);
    EXPECT_FALSE(c->m_KeepOriginalPositionY);

    const trovel::Clip* clip = c->m_Clip.Get();
    ASSERT_NE(nullptr, clip);
    ASSERT_EQ(7u, clip->m_StreamedClip.dataSize);
    EXPECT_EQ(0x41F00000u, clip->m_StreamedClip.data[6]);
    EXPECT_EQ(1u, clip->m_StreamedClip.curveCount);
    EXPECT_EQ(30.0f, clip->m_DenseClip.m_SampleRate);
    EXPECT_EQ(0.25f, clip->m_DenseClip.m_BeginTime);
    ASSERT_EQ(4u, clip->m_DenseClip.m_SampleArraySize);
    EXPECT_EQ(3.5f, clip->m_DenseClip.m_SampleArray[3]);
    EXPECT_EQ(0u, clip->m_ConstantClip.dataSize);
    EXPECT_EQ(nullptr, clip->m_ConstantClip.data.Get());
    const trovel::ValueArrayConstant* binding = clip->m_Binding.Get();
    ASSERT_NE(nullptr, binding);
    ASSERT_EQ(3u, binding->m_Count);
    EXPECT_EQ(trovel::GetWellKnownValueID(trovel::kPositionXValue), binding->m_ValueArray[0].m_TypeID);
    EXPECT_EQ(13u, binding->m_ValueArray[2].m_ID);
    EXPECT_EQ(uint32_t(trovel::kFloatType), binding->m_ValueArray[2].m_Type);
    EXPECT_EQ(2u, binding->m_ValueArray[2].m_Index);
    EXPECT_TRUE(trovel::ClipIsValid(clip));
}

TEST(MuscleClip, NewBlobHoldsTheDefaults)
{
    trovel::memory::ChainedAllocator allocator(4096);
    ClipMuscleConstant* c = trovel::CreateClipMuscleConstant(allocator);
    ASSERT_NE(nullptr, c);
    // The blob has to start on a 16-byte boundary.
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(c) % 16);
    EXPECT_EQ(0.0f, c->m_StartTime);
    EXPECT_EQ(1.0f, c->m_StopTime);
    // A default transform has rotation w 1 and scale 1, so a zero-filled blob would not pass.
    EXPECT_EQ(1.0f, c->m_StartX.q.w);
    EXPECT_EQ(1.0f, c->m_StartX.s.x);
    EXPECT_EQ(0.0f, c->m_AverageSpeed.x);
    EXPECT_TRUE(c->m_Clip.IsNull());
    for (int i = 0; i < trovel::kClipMuscleIndexCount; ++i)
        ASSERT_EQ(-1, c->m_IndexArray[i]) << i;
    EXPECT_EQ(0u, c->m_ValueArrayDeltaCount);
    // These nine flags start false; the tenth, m_KeepOriginalPositionY, is the exception checked
    // after the loop.
    const bool flags[] = {c->m_Mirror, c->m_LoopTime, c->m_LoopBlend, c->m_LoopBlendOrientation, c->m_LoopBlendPositionY,
                          c->m_LoopBlendPositionXZ, c->m_KeepOriginalOrientation, c->m_KeepOriginalPositionXZ,
                          c->m_HeightFromFeet};
    for (bool flag : flags)
        EXPECT_FALSE(flag);
    EXPECT_TRUE(c->m_KeepOriginalPositionY);
}

TEST(MuscleClip, RoundTripInEveryTransferKind)
{
    MuscleClipHolder source;
    Populate(source);
    TypeTree tree;
    GenerateValueTree(source, tree);
    // One tree serves both byte orders, since swapping changes the bytes of a value but not the
    // names, types or order of the fields.
    for (uint32_t flags : {0u, static_cast<uint32_t>(kSwapEndianess)})
    {
        dynamic_array<uint8_t> bytes = WriteSequential(source, flags);
        // Populate left size at 0, so the number compared here was filled in by the transfer.
        EXPECT_EQ(trovel::GetClipMuscleConstantSize(source.blob), source.size);
        MuscleClipHolder sequential;
        // ReadSequential returns how many bytes it used, which must be the whole buffer.
        EXPECT_EQ(bytes.size(), ReadSequential(sequential, bytes, flags));
        ExpectPopulated(sequential.blob);
        EXPECT_EQ(0xABCD1234u, sequential.trailer);
        MuscleClipHolder guided;
        ReadGuided(guided, tree, bytes, flags);
        ExpectPopulated(guided.blob);
        EXPECT_EQ(0xABCD1234u, guided.trailer);
    }
}

TEST(MuscleClip, ReadingInPlaceReplacesTheArrays)
{
    MuscleClipHolder source;
    Populate(source);
    dynamic_array<uint8_t> bytes = WriteSequential(source, 0);
    MuscleClipHolder target;
    // The target already owns a full blob. Its delta count is then set to 0 and one sample to 9,
    // so anything the read failed to replace would fail ExpectPopulated.
    Populate(target);
    target.blob->m_ValueArrayDeltaCount = 0;
    target.blob->m_Clip->m_DenseClip.m_SampleArray[3] = 9.0f;
    ClipMuscleConstant* before = target.blob;
    ReadSequential(target, bytes, 0);
    // The pointer is unchanged: reading into an existing blob fills that blob and does not
    // allocate another.
    EXPECT_EQ(before, target.blob);
    ExpectPopulated(target.blob);
}

TEST(MuscleClip, TypeTreeNamesTheStoredFields)
{
    MuscleClipHolder holder;
    TypeTree tree;
    GenerateValueTree(holder, tree);
    EXPECT_EQ(nullptr, holder.blob); // generating a tree gives the clip no blob
    // In the paths, an array's elements sit under "Array.data", and the target of an OffsetPtr
    // sits under "data".
    const struct
    {
        const char* path;
        const char* type;
    } cases[] = {{"m_MuscleClipSize", "unsigned int"},
                 {"m_MuscleClip", "ClipMuscleConstant"},
                 {"m_MuscleClip.m_DeltaPose", "HumanPose"},
                 {"m_MuscleClip.m_DeltaPose.m_RootX.q", "float4"},
                 {"m_MuscleClip.m_DeltaPose.m_GoalArray", "staticvector"},
                 {"m_MuscleClip.m_DeltaPose.m_GoalArray.Array.data", "HumanGoal"},
                 {"m_MuscleClip.m_DeltaPose.m_GoalArray.Array.data.m_HintWeightT", "float"},
                 {"m_MuscleClip.m_DeltaPose.m_LeftHandPose.m_DoFArray", "staticvector"},
                 {"m_MuscleClip.m_StartX", "xform"},
                 {"m_MuscleClip.m_Clip", "OffsetPtr"},
                 {"m_MuscleClip.m_Clip.data", "Clip"},
                 {"m_MuscleClip.m_Clip.data.m_StreamedClip.data", "vector"},
                 {"m_MuscleClip.m_Clip.data.m_DenseClip.m_SampleArray", "vector"},
                 {"m_MuscleClip.m_Clip.data.m_ConstantClip", "ConstantClip"},
                 {"m_MuscleClip.m_Clip.data.m_Binding.data", "ValueArrayConstant"},
                 {"m_MuscleClip.m_Clip.data.m_Binding.data.m_ValueArray.Array.data.m_Index", "unsigned int"},
                 {"m_MuscleClip.m_IndexArray", "staticvector"},
                 {"m_MuscleClip.m_IndexArray.Array.data", "int"},
                 {"m_MuscleClip.m_ValueArrayDelta.Array.data", "ValueDelta"},
                 {"m_MuscleClip.m_HeightFromFeet", "bool"}};
    for (const auto& c : cases)
    {
        const TypeTreeIterator it = tree.Root().FindByPath(c.path);
        // The lookup yields a null iterator for an unknown path, so this must hold before Type()
        // is asked for.
        ASSERT_FALSE(it.IsNull()) << c.path;
        EXPECT_STREQ(c.type, it.Type()) << c.path;
    }
    // Version 2 is what separates current data from the older form, in which the loop flag is
    // taken from m_LoopBlend.
    EXPECT_EQ(2, tree.Root().FindByPath("m_MuscleClip").GetNode().m_Version);
}

// Stored form of a default blob: size word; pose 896; three xforms 144;
// speed 16; a Clip with nothing in it 36; six floats 24; 134 indices with their
// count 540; empty deltas 4; ten flags and alignment 12; then the trailer.
TEST(MuscleClip, ClipWithoutBlobIsWrittenWithADefaultOne)
{
    MuscleClipHolder holder;
    dynamic_array<uint8_t> bytes = WriteSequential(holder, 0);
    // The parts add up to 1680 bytes. The empty clip's 36 are the stream count and curve count
    // (8), four dense fields (16), and the sample, constant and binding counts (12).
    ASSERT_EQ(4u + 896u + 144u + 16u + 36u + 24u + 540u + 4u + 12u + 4u, bytes.size());
    ASSERT_NE(nullptr, holder.blob); // the written default stays with the clip
    // The default blob starts without a clip, so writing has also supplied an empty clip and,
    // below, an empty binding.
    ASSERT_NE(nullptr, holder.blob->m_Clip.Get());
    EXPECT_NE(nullptr, holder.blob->m_Clip->m_Binding.Get());
    EXPECT_EQ(trovel::GetClipMuscleConstantSize(holder.blob), holder.size);
    const dynamic_array<uint8_t> again = WriteSequential(holder, 0);
    EXPECT_EQ(ToVector(bytes), ToVector(again)); // the stored size covers the whole blob from the first write on
    uint32_t indexCount = 0;
    int32_t lastIndex = 0;
    // The sum is 1120, where the index count sits. The last index follows at 1120 + 4 + 133 * 4 =
    // 1656.
    const size_t indexAt = 4 + 896 + 144 + 16 + 36 + 24;
    std::memcpy(&indexCount, &bytes[indexAt], 4);
    std::memcpy(&lastIndex, &bytes[indexAt + 4 + 133 * 4], 4);
    EXPECT_EQ(134u, indexCount);
    EXPECT_EQ(-1, lastIndex);

    MuscleClipHolder back;
    ReadSequential(back, bytes, 0);
    ASSERT_NE(nullptr, back.blob);
    EXPECT_EQ(1.0f, back.blob->m_StopTime);
    EXPECT_EQ(-1, back.blob->m_IndexArray[60]);
    ASSERT_NE(nullptr, back.blob->m_Clip.Get());
    EXPECT_EQ(0u, trovel::GetClipCurveCount(back.blob->m_Clip.Get()));
    EXPECT_EQ(0u, back.blob->m_Clip->m_Binding->m_Count);
    EXPECT_TRUE(back.blob->m_KeepOriginalPositionY);
}

// Returns a copy with the extra bytes placed before position at, which must not exceed the size.
// Inserting {9} at 2 into {1, 2, 3, 4} gives {1, 2, 9, 3, 4}.
std::vector<uint8_t> Splice(const dynamic_array<uint8_t>& bytes, size_t at, const std::vector<uint8_t>& inserted)
{
    std::vector<uint8_t> out(bytes.begin(), bytes.begin() + at);
    out.insert(out.end(), inserted.begin(), inserted.end());
    out.insert(out.end(), bytes.begin() + at, bytes.end());
    return out;
}

// The bytes are in the machine's own order, so they fit data written with flags 0.
std::vector<uint8_t> FloatBytes(std::vector<float> values)
{
    std::vector<uint8_t> out(values.size() * 4);
    std::memcpy(out.data(), values.data(), out.size());
    return out;
}

TEST(MuscleClip, FixedVectorStoredTooLongKeepsItsCapacityAndReadsOnInPlace)
{
    MuscleClipHolder source;
    Populate(source);
    // This field is stored after the finger array, so it shows whether reading resumed at the
    // right place.
    source.blob->m_DeltaPose.m_LeftHandPose.m_Override = 7.5f;
    dynamic_array<uint8_t> bytes = WriteSequential(source, 0);
    // The left hand's finger array: after the size word, root, look-at and goals, and the grab xform.
    const size_t countAt = 4 + 48 + 16 + 16 + 308 + 48;
    uint32_t count = 0;
    std::memcpy(&count, &bytes[countAt], 4);
    ASSERT_EQ(20u, count);
    // The insertion point is 440 + 4 + 20 * 4 = 524, just past the twentieth float. The count lies
    // before it, so its offset still holds in the longer buffer when it is raised to 22.
    std::vector<uint8_t> longer = Splice(bytes, countAt + 4 + 80, FloatBytes({99.0f, 98.0f}));
    count = 22;
    std::memcpy(&longer[countAt], &count, 4);

    MuscleClipHolder back;
    const dynamic_array<uint8_t> stored = ToBytes(longer);
    // The two surplus floats must be consumed as well. A reader that stopped after 20 would take
    // 99 and 98 for the fields that follow.
    EXPECT_EQ(stored.size(), ReadSequential(back, stored, 0));
    EXPECT_EQ(0.5f, back.blob->m_DeltaPose.m_LeftHandPose.m_DoFArray[19]);
    EXPECT_EQ(7.5f, back.blob->m_DeltaPose.m_LeftHandPose.m_Override);
    ExpectPopulated(back.blob);
}

TEST(MuscleClip, VersionOneLoopFlagLivesInLoopBlend)
{
    for (int version : {1, 2})
    {
        MuscleClipHolder source;
        Populate(source);
        // Only m_LoopBlend is true in the stored data, so a true m_LoopTime after reading can only
        // have come from the version 1 conversion.
        source.blob->m_LoopBlend = true;
        source.blob->m_LoopTime = false;
        TypeTree tree;
        GenerateValueTree(source, tree);
        const TypeTreeNode* node = &tree.Root().FindByPath("m_MuscleClip").GetNode();
        // The lookup gives a const node. Its distance from node 0 is its index, through which the
        // tree hands out a node that can be changed.
        tree.GetNode(size_t(node - &tree.GetNode(0))).m_Version = uint16_t(version);
        // The bytes are the same for both versions; just the version number in the tree differs.
        dynamic_array<uint8_t> bytes = WriteSequential(source, 0);
        MuscleClipHolder guided;
        ReadGuided(guided, tree, bytes, 0);
        // Version 1 copies the blend flag into m_LoopTime, while version 2 keeps the stored false.
        // The blend flag itself stays true in both.
        EXPECT_EQ(version == 1, guided.blob->m_LoopTime) << version;
        EXPECT_EQ(0xABCD1234u, guided.trailer);
        EXPECT_TRUE(guided.blob->m_LoopBlend);
        MuscleClipHolder sequential;
        ReadSequential(sequential, bytes, 0);
        EXPECT_FALSE(sequential.blob->m_LoopTime); // only the guided reader knows the stored version
    }
}

TEST(MuscleClip, StoredSizeZeroStillGivesABlob)
{
    MuscleClipHolder source;
    Populate(source);
    dynamic_array<uint8_t> bytes = WriteSequential(source, 0);
    const uint32_t zero = 0;
    // The size word is the first thing stored, so this overwrites the size and leaves the fields
    // intact.
    std::memcpy(&bytes[0], &zero, 4);
    MuscleClipHolder back;
    ReadSequential(back, bytes, 0);
    // The stored zero is reported unchanged and not recomputed, and it does not stop the fields
    // from being read.
    EXPECT_EQ(0u, back.size);
    ExpectPopulated(back.blob);
}

TEST(MuscleClip, CorruptCountsAreRefusedWithoutReadingPastTheData)
{
    MuscleClipHolder source;
    Populate(source);
    const dynamic_array<uint8_t> bytes = WriteSequential(source, 0);
    // The dense sample count: after the Clip's streamed part (count, 7 words, curve count) and four dense fields.
    const size_t clipAt = 4 + 896 + 144 + 16;
    // clipAt is 1060, and adding 4 + 28 + 4 + 16 gives 1112. Reading the expected 4 there confirms
    // the offset before it is used for damage.
    const size_t sampleCountAt = clipAt + 4 + 28 + 4 + 16;
    uint32_t count = 0;
    std::memcpy(&count, &bytes[sampleCountAt], 4);
    ASSERT_EQ(4u, count);
    // Each case overwrites one count and names the state expected after refusal. With 4-byte
    // elements, 0x40000000 samples would need exactly 2^32 bytes, which wraps to 0 in 32-bit
    // arithmetic. The index count sits at 1060 + 128 for the filled clip + 24 for six floats =
    // 1212; refusing it leaves the indices at -1 and the deltas after it empty.
    const struct
    {
        const char* name;
        size_t at;
        uint32_t value;
        bool (*emptied)(const ClipMuscleConstant*);
    } cases[] = {{"sample count", sampleCountAt, 0x40000000u,
                  [](const ClipMuscleConstant* c) { return c->m_Clip->m_DenseClip.m_SampleArraySize == 0 && c->m_Clip->m_DenseClip.m_SampleArray.IsNull(); }},
                 {"stream count", clipAt, 0xFFFFFFF0u,
                  [](const ClipMuscleConstant* c) { return c->m_Clip->m_StreamedClip.dataSize == 0 && c->m_Clip->m_StreamedClip.data.IsNull(); }},
                 {"index count", clipAt + 128 + 24, 0x7FFFFFFFu,
                  [](const ClipMuscleConstant* c) { return c->m_IndexArray[0] == -1 && c->m_ValueArrayDeltaCount == 0; }}};
    for (const auto& c : cases)
    {
        // Each case damages a fresh copy, so one error does not carry over into the next.
        dynamic_array<uint8_t> corrupt = bytes;
        std::memcpy(&corrupt[c.at], &c.value, 4);
        MuscleClipHolder back;
        // The capture has to exist before the read, since the refusal is recognized by the text it
        // prints.
        CapturedConsole console;
        ReadSequential(back, corrupt, 0);
        EXPECT_FALSE(console.Text().empty()) << c.name;
        ASSERT_NE(nullptr, back.blob) << c.name;
        // Damage to one count must not cost the caller the blob or the clip, only the array
        // concerned and, for the index count, the deltas too.
        ASSERT_NE(nullptr, back.blob->m_Clip.Get()) << c.name;
        EXPECT_TRUE(c.emptied(back.blob)) << c.name;
    }
}

// Generic bindings.

trovel::ValueArrayConstant* MakeBinding(trovel::memory::Allocator& a, const std::vector<trovel::ValueConstant>& values)
{
    trovel::ValueArrayConstant* binding = a.Construct<trovel::ValueArrayConstant>();
    binding->m_Count = uint32_t(values.size());
    // With no values the array pointer stays unset and the count is 0, so nothing is allocated.
    if (!values.empty())
        binding->m_ValueArray.Set(Fill<trovel::ValueConstant>(a, values));
    return binding;
}

TEST(ClipBindingConstant, RebuildsOneBindingPerValueGroup)
{
    trovel::memory::ChainedAllocator a(4096);
    ClipMuscleConstant* blob = trovel::CreateClipMuscleConstant(a);
    blob->m_Clip.Set(trovel::CreateEmptyClip(a));
    // Eight values should become three bindings: 3 for a position, 4 for a rotation and 1 plain
    // float.
    std::vector<trovel::ValueConstant> values;
    for (int i = 0; i < 3; ++i)
        values.push_back(Value(0xAA, trovel::kPositionXValue + i, trovel::kPositionType, 0));
    for (int i = 0; i < 4; ++i)
        values.push_back(Value(0xBB, trovel::kQuaternionXValue + i, trovel::kQuaternionType, 0));
    values.push_back(Value(0xCC, -1, trovel::kFloatType, 0));
    blob->m_Clip->m_Binding.Set(MakeBinding(a, values));

    AnimationClipBindingConstant constant;
    // A binding already in the table shows that appending leaves earlier entries alone, giving 1 +
    // 3 = 4.
    GenericBinding stored;
    stored.path = 5;
    constant.genericBindings.push_back(stored);
    AppendBindingsFromMuscleClip(constant, blob);
    ASSERT_EQ(4u, constant.genericBindings.size());
    EXPECT_EQ(5u, constant.genericBindings[0].path); // read from the file, kept first
    // Transform groups take the value's ID as path. The plain float has no path: its ID becomes
    // the attribute and the class is Animator.
    const struct
    {
        uint32_t path, attribute;
        uint16_t classID;
    } expected[] = {{0xAA, kBindTransformPosition, ClassID_Transform},
                    {0xBB, kBindTransformRotation, ClassID_Transform},
                    {0, 0xCC, ClassID_Animator}};
    for (size_t i = 0; i < 3; ++i)
    {
        const GenericBinding& b = constant.genericBindings[i + 1];
        EXPECT_EQ(expected[i].path, b.path) << i;
        EXPECT_EQ(expected[i].attribute, b.attribute) << i;
        EXPECT_EQ(expected[i].classID, b.classID) << i;
        EXPECT_EQ(0, b.customType);
        EXPECT_EQ(0, b.isPPtrCurve);
        EXPECT_EQ(0, b.script.GetInstanceID());
    }
}

TEST(ClipBindingConstant, ScaleGroupAndCutGroupAtTheEnd)
{
    trovel::memory::ChainedAllocator a(4096);
    ClipMuscleConstant* blob = trovel::CreateClipMuscleConstant(a);
    blob->m_Clip.Set(trovel::CreateEmptyClip(a));
    // Three scale values form a complete group, but the rotation has one value of its four and
    // then the list ends. It must still give one binding, without looking for the other three.
    blob->m_Clip->m_Binding.Set(MakeBinding(a, {Value(1, trovel::kScaleXValue, trovel::kScaleType, 0),
                                                Value(1, trovel::kScaleXValue + 1, trovel::kScaleType, 0),
                                                Value(1, trovel::kScaleXValue + 2, trovel::kScaleType, 0),
                                                Value(2, trovel::kQuaternionXValue, trovel::kQuaternionType, 0)}));
    AnimationClipBindingConstant constant;
    AppendBindingsFromMuscleClip(constant, blob);
    ASSERT_EQ(2u, constant.genericBindings.size());
    EXPECT_EQ(uint32_t(kBindTransformScale), constant.genericBindings[0].attribute);
    EXPECT_EQ(uint32_t(kBindTransformRotation), constant.genericBindings[1].attribute);
}

// Each blob gets one step further than the one before: no blob, no clip, a clip as CreateEmptyClip
// leaves it, and a binding with zero values.
TEST(ClipBindingConstant, NothingToRebuildWithoutBlobClipOrValues)
{
    trovel::memory::ChainedAllocator a(4096);
    ClipMuscleConstant* noClip = trovel::CreateClipMuscleConstant(a);
    ClipMuscleConstant* noBinding = trovel::CreateClipMuscleConstant(a);
    noBinding->m_Clip.Set(trovel::CreateEmptyClip(a));
    ClipMuscleConstant* emptyBinding = trovel::CreateClipMuscleConstant(a);
    emptyBinding->m_Clip.Set(trovel::CreateEmptyClip(a));
    emptyBinding->m_Clip->m_Binding.Set(MakeBinding(a, {}));
    // The cast gives the null the same type as the other entries, which the braced list needs for
    // its element type to be deduced.
    for (const ClipMuscleConstant* blob : {static_cast<ClipMuscleConstant*>(nullptr), noClip, noBinding, emptyBinding})
    {
        AnimationClipBindingConstant constant;
        AppendBindingsFromMuscleClip(constant, blob);
        EXPECT_TRUE(constant.genericBindings.empty());
    }
}

AnimationClipBindingConstant MakeConstant()
{
    AnimationClipBindingConstant constant;
    GenericBinding b;
    b.path = 0x01020304;
    b.attribute = 2;
    b.script.SetInstanceID(0);
    b.classID = 114;
    b.customType = 8;
    b.isPPtrCurve = 1;
    constant.genericBindings.push_back(b);
    // The second binding differs from the first only in its script ID, so the IDs 0, 41 and 42
    // show in which order references are visited.
    b.script.SetInstanceID(41);
    constant.genericBindings.push_back(b);
    constant.pptrCurveMapping.push_back(PPtr<Object>(42));
    return constant;
}

TEST(ClipBindingConstant, BindingTakesTwentyFourUnalignedBytes)
{
    AnimationClipBindingConstant constant = MakeConstant();
    constant.genericBindings.resize_initialized(1);
    constant.pptrCurveMapping.clear();
    dynamic_array<uint8_t> bytes = WriteSequential(constant, 0);
    // With one binding and no mapping, the bytes are two counts of 4 and the binding's 24. Padding
    // would make it longer.
    ASSERT_EQ(4u + 24u + 4u, bytes.size());
    uint16_t classID = 0;
    // Bytes 20 and 21 of the binding hold the class ID, followed by one byte each for the custom
    // type and the curve flag. The leading 4 skips the array count.
    std::memcpy(&classID, &bytes[4 + 20], 2);
    EXPECT_EQ(114, classID);
    EXPECT_EQ(8, bytes[4 + 22]);
    EXPECT_EQ(1, bytes[4 + 23]);

    for (uint32_t flags : {0u, static_cast<uint32_t>(kSwapEndianess)})
    {
        AnimationClipBindingConstant source = MakeConstant();
        // The references are null for this round trip, so afterwards the mapping is checked by its
        // length alone.
        source.genericBindings[1].script.SetInstanceID(0);
        source.pptrCurveMapping[0] = PPtr<Object>();
        TypeTree tree;
        GenerateValueTree(source, tree);
        dynamic_array<uint8_t> written = WriteSequential(source, flags);
        AnimationClipBindingConstant sequential, guided;
        ReadSequential(sequential, written, flags);
        ReadGuided(guided, tree, written, flags);
        for (const AnimationClipBindingConstant* back : {&sequential, &guided})
        {
            // The second binding is the one examined: a wrong stride in the first would shift its
            // fields.
            ASSERT_EQ(2u, back->genericBindings.size());
            EXPECT_EQ(0x01020304u, back->genericBindings[1].path);
            EXPECT_EQ(114, back->genericBindings[1].classID);
            EXPECT_EQ(8, back->genericBindings[1].customType);
            EXPECT_EQ(1u, back->pptrCurveMapping.size());
        }
        EXPECT_STREQ("UInt16", tree.Root().FindByPath("genericBindings.Array.data.classID").Type());
        EXPECT_STREQ("UInt8", tree.Root().FindByPath("genericBindings.Array.data.isPPtrCurve").Type());
        EXPECT_STREQ("PPtr<Object>", tree.Root().FindByPath("genericBindings.Array.data.script").Type());
    }
}

TEST(ClipBindingConstant, RemapVisitsScriptsThenMapping)
{
    AnimationClipBindingConstant constant = MakeConstant();
    AnimationTest::RecordingRemap functor;
    PPtrRemapTransfer remap(0, true);
    remap.SetGenerateIDFunctor(&functor);
    remap.Transfer(constant, "Base");
    // The null script reference with ID 0 is visited too, and both scripts come before the
    // mapping.
    EXPECT_EQ((std::vector<int32_t>{0, 41, 42}), functor.seen);
    // The ID returned by the functor replaces the old one in place, turning 42 into 1042.
    EXPECT_EQ(1042, constant.pptrCurveMapping[0].GetInstanceID());

    constant.Clear();
    EXPECT_TRUE(constant.genericBindings.empty());
    // Clear gives the mapping's storage back, so the capacity is 0 and not just the size.
    EXPECT_EQ(0u, constant.pptrCurveMapping.capacity());
}
}

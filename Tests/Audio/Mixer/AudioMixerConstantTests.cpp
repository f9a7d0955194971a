/*
 * Takes mixer settings from an editable AudioMixerConstantData through Serialize into a byte
 * stream, and through ReadAudioMixerConstant into one allocated block that the lookups then work
 * on. Apart from the hash test, the cases start from MakeMixerData, a small tree with Master at
 * index 0, Music at 1, Drums at 2 below Music, and SFX at 3, and change only the fields under
 * test. CopyAudioMixerConstant leads back from the block to editable data, which closes the round
 * trip. The last two tests feed damaged or shortened streams and expect a refusal together with
 * the console message that reports it.
 */
#include <gtest/gtest.h>

#include "Tests/Audio/Mixer/MixerTestSupport.h"
#include "Tests/Common/CapturedConsole.h"

namespace audio_mixer_constant_tests
{
using namespace MixerTest;

TEST(AudioMixerConstant, NameHashIsStandardCrc32AndCaseSensitive)
{
    // 0xCBF43926 is the published check value of CRC-32 for these nine digits, so a wrong
    // polynomial, start value, bit order or final inversion would show here.
    EXPECT_EQ(0xCBF43926u, MixerNameHash("123456789"));
    EXPECT_NE(MixerNameHash("Music"), MixerNameHash("music"));
    EXPECT_EQ(0u, MixerNameHash(""));
}

TEST(AudioMixerConstant, SequentialAndByteSwappedReadsMatchTheSource)
{
    AudioMixerConstantData data = MakeMixerData();
    // The base data has no effects, so this one lands at index 0, where the checks below look for
    // it. Its GUID is pushed along with it to keep the two arrays the same length.
    AudioMixerConstantData::Effect duck;
    duck.type = kMixerEffectDuckVolume;
    duck.groupConstantIndex = 1;
    duck.bypass = true;
    // The first parameter reads a snapshot slot and the second has none; kNoIndex has to come back
    // as it was written.
    duck.parameterIndices = {kMusicVolume, kNoIndex};
    data.effects.push_back(duck);
    data.effectGUIDs.push_back(Guid(900));
    data.numSideChainBuffers = 1;
    // Types and indices are parallel arrays: type 4 belongs to the music volume slot and type 5 to
    // the drums volume slot.
    data.snapshots[1].transitionTypes = {4, 5};
    data.snapshots[1].transitionIndices = {kMusicVolume, kDrumsVolume};
    AppendName(data.pluginEffectNameBuffer, "Shimmer");

    const std::vector<uint8_t> little = Serialize(data, false);
    const std::vector<uint8_t> big = Serialize(data, true);
    ASSERT_EQ(little.size(), big.size());
    // Swapping must change the bytes but not their number. If both streams were equal, reading the
    // second one would prove nothing about swapping.
    ASSERT_NE(little, big);

    trovel::memory::TrovelAllocator allocator(kMemAudio);
    AudioMixerConstant* a = ReadAudioMixerConstant(little.data(), little.size(), false, "Mix", allocator);
    AudioMixerConstant* b = ReadAudioMixerConstant(big.data(), big.size(), true, "Mix", allocator);
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, b);
    AudioMixerConstantData backA, backB;
    // Serialize works on AudioMixerConstantData, so the blocks are turned back into that form
    // before they are compared as streams.
    CopyAudioMixerConstant(*a, backA);
    CopyAudioMixerConstant(*b, backB);
    // Field for field: both re-serialize to the original stream.
    EXPECT_EQ(little, Serialize(backA));
    EXPECT_EQ(little, Serialize(backB));
    EXPECT_EQ(kMixerEffectDuckVolume, b->effects[0].type);
    EXPECT_TRUE(b->effects[0].bypass);
    EXPECT_EQ(kNoIndex, b->effects[0].parameterIndices[1]);
    EXPECT_FLOAT_EQ(-40.0f, b->snapshots[1].values[kMusicVolume]);
    // Plug-in effect types count up from 1000, so type 1000 is the first name in the buffer. With
    // one name stored, 1001 has no entry and gives null.
    EXPECT_STREQ("Shimmer", GetPluginEffectName(*b, 1000));
    EXPECT_EQ(nullptr, GetPluginEffectName(*b, 1001));
    FreeAudioMixerConstant(a, allocator);
    FreeAudioMixerConstant(b, allocator);
}

TEST(AudioMixerConstant, BlockIsRelocatable)
{
    const std::vector<uint8_t> bytes = Serialize(MakeMixerData());
    // The start of the buffer is later read as an AudioMixerConstant, so it needs an alignment
    // that suits the struct.
    alignas(16) static uint8_t first[8192];
    alignas(16) static uint8_t second[8192];
    // The arena hands out memory from the start of the first buffer, so the constant lies at
    // offset 0 and a copy of the used bytes takes the whole block along.
    trovel::memory::InPlaceAllocator arena(first, sizeof(first));
    ASSERT_NE(nullptr, ReadAudioMixerConstant(bytes.data(), bytes.size(), false, "Mix", arena));
    // More than the bare struct must be in use, which shows that the arrays were placed in the
    // same arena and will be part of the copy.
    ASSERT_GT(arena.GetUsed(), sizeof(AudioMixerConstant));
    // Copy the block byte for byte and spoil the original: the copy resolves
    // to its own arrays.
    std::memcpy(second, first, arena.GetUsed());
    // An absolute address kept in the block would still lead into the first buffer and now read
    // 0xCD bytes. The checks below can pass only if the links move with the block.
    std::memset(first, 0xCD, arena.GetUsed());
    const AudioMixerConstant* moved = reinterpret_cast<const AudioMixerConstant*>(second);
    EXPECT_EQ(4u, moved->groupCount);
    EXPECT_STREQ("Drums", GetGroupName(*moved, 2));
    EXPECT_EQ(1, FindSnapshotFromName(*moved, "Quiet"));
    EXPECT_EQ(0, FindExposedParameterIndex(*moved, "MusicVolume"));
    EXPECT_FLOAT_EQ(-80.0f, moved->snapshots[1].values[kSfxVolume]);
}

TEST(AudioMixerConstant, LookupsByNameAndGuid)
{
    AudioMixerConstantData data = MakeMixerData();
    // The third snapshot repeats the name of the first, so the search for "Normal" has indices 0
    // and 2 to choose from.
    data.snapshots.push_back(Snapshot("Normal", std::vector<float>(kSlotCount, 0.0f)));
    data.snapshotGUIDs.push_back(Guid(520));
    ConstantHolder holder(data);
    const AudioMixerConstant& c = holder.Get();

    EXPECT_EQ(0, FindSnapshotFromName(c, "Normal")); // the lower of two equal hashes
    EXPECT_EQ(1, FindSnapshotFromName(c, "Quiet"));
    EXPECT_EQ(-1, FindSnapshotFromName(c, "quiet"));
    EXPECT_EQ(0, FindExposedParameterIndex(c, "MusicVolume"));
    EXPECT_EQ(-1, FindExposedParameterIndex(c, "musicvolume"));
    EXPECT_EQ(2, FindGroupIndexFromGUID(c, Guid(120)));
    // No group has this GUID, although its first word is the seed of Drums, so the answer is -1
    // and not 2.
    EXPECT_EQ(-1, FindGroupIndexFromGUID(c, MixerGUID{{120, 121, 122, 0}}));
    EXPECT_STREQ("SFX", GetGroupName(c, 3));
}

TEST(AudioMixerConstant, NoExposedParametersMeansNullArrays)
{
    AudioMixerConstantData data = MakeMixerData();
    data.exposedParameterNames.clear();
    data.exposedParameterIndices.clear();
    ConstantHolder holder(data);
    // The array stays null when the count is 0, so a lookup has to go by the count and answer -1
    // without reading a name.
    EXPECT_EQ(0u, holder.Get().exposedParameterCount);
    EXPECT_TRUE(holder.Get().exposedParameterNames.IsNull());
    EXPECT_EQ(-1, FindExposedParameterIndex(holder.Get(), "MusicVolume"));
    EXPECT_EQ(-1, FindExposedParameterIndex(holder.Get(), ""));
}

TEST(AudioMixerConstant, FindMatchingGroupGuidsWalksPaths)
{
    ConstantHolder holder(MakeMixerData());
    // A match brings the groups below it along, parents first: "Music" gives Music and Drums. A
    // path may start at the root, as in "/Master/SFX", or further down, as in "Music/Drums". Case
    // counts, so "music" finds nothing.
    struct Case
    {
        const char* text;
        std::vector<uint32_t> groups; // GUID seeds, in the expected order
    } cases[] = {
        {"Music", {110, 120}},
        {"", {100, 110, 120, 130}},
        {"Master", {100, 110, 120, 130}},
        {"/Master/SFX", {130}},
        {"Music/Drums", {120}},
        {"music", {}},
        {"Nowhere", {}},
    };
    for (const Case& c : cases)
    {
        std::vector<MixerGUID> found;
        FindMatchingGroupGUIDs(holder.Get(), c.text, found);
        // The sizes have to agree before the loop, which uses the positions in found to index the
        // expected seeds.
        ASSERT_EQ(c.groups.size(), found.size()) << c.text;
        for (size_t i = 0; i < found.size(); ++i)
            EXPECT_TRUE(found[i] == Guid(c.groups[i])) << c.text << " #" << i;
    }
}

TEST(AudioMixerConstant, MuteAndSoloFollowAncestors)
{
    // The arrays follow the group order Master, Music, Drums, SFX. Without a solo, a group is
    // muted if it or a group above it is, so muting Music gives {false, true, true, false}. Once a
    // group is soloed, only that group and those below it stay audible: solo on SFX leaves just
    // index 3 unmuted.
    struct Case
    {
        bool mute[4];
        bool solo[4];
        std::vector<bool> muted;
    } cases[] = {
        {{false, false, false, false}, {false, false, false, false}, {false, false, false, false}},
        {{false, true, false, false}, {false, false, false, false}, {false, true, true, false}},
        // Solo on Music: Master and SFX go quiet; the muted Drums under a soloed branch stay audible.
        {{false, false, true, false}, {false, true, false, false}, {true, false, false, true}},
        {{false, false, false, false}, {false, false, false, true}, {true, true, true, false}},
    };
    for (const Case& c : cases)
    {
        AudioMixerConstantData data = MakeMixerData();
        for (int g = 0; g < 4; ++g)
        {
            data.groups[g].mute = c.mute[g];
            data.groups[g].solo = c.solo[g];
        }
        ConstantHolder holder(data);
        std::vector<bool> muted;
        ComputeGroupMuteStates(holder.Get(), muted);
        EXPECT_EQ(c.muted, muted);
    }
}

TEST(AudioMixerConstant, BadInputIsRefusedNamingTheMixer)
{
    // Each entry damages one thing in otherwise valid data, so the refusal can be put down to that
    // entry. The lambdas capture nothing, which lets them convert to the plain function pointer.
    struct Case
    {
        const char* what;
        void (*spoil)(AudioMixerConstantData&);
    } cases[] = {
        {"group parent out of range", [](AudioMixerConstantData& d) { d.groups[2].parentConstantIndex = 9; }},
        {"second root", [](AudioMixerConstantData& d) { d.groups[3].parentConstantIndex = -1; }},
        {"volume slot out of range", [](AudioMixerConstantData& d) { d.groups[1].volumeIndex = kSlotCount; }},
        {"cyclic tree", [](AudioMixerConstantData& d) {
             // Music and Drums name each other as parent. Both indices are in range and Master is
             // still the only root, so a range check and a root count would let this pass; the
             // reader has to notice that the two never lead up to Master.
             d.groups[1].parentConstantIndex = 2;
             d.groups[2].parentConstantIndex = 1;
         }},
        {"self parent", [](AudioMixerConstantData& d) { d.groups[3].parentConstantIndex = 3; }},
        {"effect group out of range", [](AudioMixerConstantData& d) {
             AudioMixerConstantData::Effect e;
             e.type = kMixerEffectReceive;
             // The four groups have indices 0 to 3, which makes 4 the first value out of range.
             e.groupConstantIndex = 4;
             d.effects.push_back(e);
             d.effectGUIDs.push_back(Guid(1));
         }},
        {"send target out of range", [](AudioMixerConstantData& d) {
             AudioMixerConstantData::Effect e;
             e.type = kMixerEffectSend;
             // This send is the only effect in the data, so the only valid effect index is 0 and 3
             // points past the end.
             e.sendTargetEffectIndex = 3;
             d.effects.push_back(e);
             d.effectGUIDs.push_back(Guid(1));
         }},
        {"exposed slot out of range", [](AudioMixerConstantData& d) { d.exposedParameterIndices[0] = 77; }},
        {"snapshot tables differ", [](AudioMixerConstantData& d) { d.snapshots[1].values.pop_back(); }},
        {"transition slot out of range", [](AudioMixerConstantData& d) {
             d.snapshots[0].transitionTypes = {1};
             // Slots run from 0 to kSlotCount - 1, so this index is one past the last.
             d.snapshots[0].transitionIndices = {kSlotCount};
         }},
        {"missing group name", [](AudioMixerConstantData& d) { d.groupNameBuffer.resize(d.groupNameBuffer.size() - 1); }},
    };
    for (const Case& c : cases)
    {
        AudioMixerConstantData data = MakeMixerData();
        c.spoil(data);
        const std::vector<uint8_t> bytes = Serialize(data);
        trovel::memory::TrovelAllocator allocator(kMemAudio);
        // A new capture for each case keeps a message from an earlier one from satisfying the
        // check.
        CapturedConsole console;
        EXPECT_EQ(nullptr, ReadAudioMixerConstant(bytes.data(), bytes.size(), false, "Soundtrack", allocator)) << c.what;
        EXPECT_TRUE(console.Contains("AudioMixer Soundtrack")) << c.what << ": " << console.Text();
    }
}

TEST(AudioMixerConstant, CountsBeyondTheBytesAreRefused)
{
    const std::vector<uint8_t> bytes = Serialize(MakeMixerData());
    trovel::memory::TrovelAllocator allocator(kMemAudio);
    // Every cut short of the whole stream fails cleanly.
    for (size_t cut = 0; cut < bytes.size(); ++cut)
    {
        CapturedConsole console;
        AudioMixerConstantData data;
        // The bytes behind the cut are still in memory, so a parser that ignored the size would
        // succeed and be caught here. A cut of 0, with no bytes at all, has to fail with a message
        // as well.
        EXPECT_FALSE(ParseAudioMixerConstant(bytes.data(), cut, false, "Soundtrack", data)) << cut;
        EXPECT_TRUE(console.Contains("AudioMixer Soundtrack")) << cut;
    }
    // A huge count at the start (the group array) is caught before any allocation.
    std::vector<uint8_t> huge = bytes;
    // In little-endian order the four bytes become 0x7FFFFFFF, or 2147483647, the largest positive
    // signed 32-bit count.
    huge[0] = 0xFF;
    huge[1] = 0xFF;
    huge[2] = 0xFF;
    huge[3] = 0x7F;
    CapturedConsole console;
    EXPECT_EQ(nullptr, ReadAudioMixerConstant(huge.data(), huge.size(), false, "Soundtrack", allocator));
    EXPECT_TRUE(console.Contains("counts beyond the data"));
    // A negative count too.
    huge[3] = 0xFF;
    // All four bytes are now 0xFF, which is -1 as a signed 32-bit count. A check against an upper
    // limit alone would miss it.
    EXPECT_EQ(nullptr, ReadAudioMixerConstant(huge.data(), huge.size(), false, "Soundtrack", allocator));
}
}

/*
 * Exercises procedural textures from package to pixels. A package is serialised and pushed to a
 * linker, where outputs are given formats and selected; linking yields a block from which an
 * engine handle is made. Outputs are then pushed, started, flushed and fetched as records whose
 * pixel buffers the caller frees. The callbacks are plain functions, so they log to globals that
 * have to be reset between tests. Other tests call the package reader, the size calculations and
 * the graph evaluator directly, mostly with malformed or out-of-range input.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Platform/ProceduralKit/ProceduralCompression.h"
#include "Platform/ProceduralKit/ProceduralKit.h"
#include "Platform/ProceduralKit/ProceduralPackage.h"
#include "Tests/Common/ProceduralCheckerPackage.h"

namespace proceduralkit_tests
{
namespace
{
using namespace ProceduralKit;

// The tests rely on its numbers: input 10, named "mix", output 20 of 4x4 pixels, and three nodes
// with the blend last. At mix 0 the checker is black and white, at mix 1 it is red.
Package CheckerPackage()
{
    return MakeBlackWhiteCheckerPackage();
}

// In the repeated push test kind 1 reports a renamed input and kind 0 a renamed output.
struct UIDChange
{
    unsigned kind, oldUID, newUID;
};
std::vector<UIDChange> g_Changes;
void OnUIDChanged(SubstanceLinkerHandle*, unsigned kind, unsigned oldUID, unsigned newUID)
{
    g_Changes.push_back({kind, oldUID, newUID});
}

struct Completed
{
    SubstanceHandle* handle;
    unsigned index;
};
std::vector<Completed> g_Completed;
void OnCompleted(SubstanceHandle* handle, unsigned index, size_t)
{
    g_Completed.push_back({handle, index});
}

// An identity RGBA channel table over one output.
std::vector<uint8_t> Table(unsigned uid, unsigned apply = 0, int invertChannel = -1)
{
    // Four rows of 16 bytes, one per channel, hold the source UID, the source channel, the weight
    // of the inverted value and the weight of the value as it is. The apply word follows at offset
    // 64, which makes 68 bytes.
    std::vector<uint8_t> t(68, 0);
    for (unsigned c = 0; c < 4; ++c)
    {
        // One of the two weights is 1 and the other 0. With invertChannel 1 the green row holds 1
        // and 0, the other rows 0 and 1. The default of -1 matches no channel and leaves all four
        // as they are.
        float inverted = (int)c == invertChannel ? 1.0f : 0.0f, asIs = 1.0f - inverted;
        std::memcpy(&t[c * 16], &uid, 4);
        std::memcpy(&t[c * 16 + 4], &c, 4);
        std::memcpy(&t[c * 16 + 8], &inverted, 4);
        std::memcpy(&t[c * 16 + 12], &asIs, 4);
    }
    std::memcpy(&t[64], &apply, 4);
    return t;
}

class ProceduralKitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The logs are globals and outlive a fixture, so entries from an earlier test would spoil
        // the counts.
        g_Changes.clear();
        g_Completed.clear();
        // Each context comes before the handle made from it, and TearDown releases them the other
        // way round.
        ASSERT_EQ(0, substanceLinkerContextInit(&m_LinkerContext, kProceduralLinkerVersion, kProceduralLinkerPlatform));
        ASSERT_EQ(0, substanceLinkerContextSetCallback(m_LinkerContext, kProceduralLinkerSlotUIDChanged,
                                                       reinterpret_cast<SubstanceCallback>(&OnUIDChanged)));
        ASSERT_EQ(0, substanceLinkerHandleInit(&m_Linker, m_LinkerContext));
        ASSERT_EQ(0, substanceContextInit(&m_Context, this, kProceduralEngineVersion, nullptr));
        ASSERT_EQ(0, substanceContextSetCallback(m_Context, kProceduralSlotOutputCompleted,
                                                 reinterpret_cast<SubstanceCallback>(&OnCompleted)));
    }
    void TearDown() override
    {
        // Stays null in a test that stops before LinkAndInit has made the handle.
        if (m_Handle)
            substanceHandleRelease(m_Handle);
        substanceContextRelease(m_Context);
        substanceLinkerHandleRelease(m_Linker);
        substanceLinkerContextRelease(m_LinkerContext);
    }

    // Pushes the package, formats output 20 with `table` and links; returns the formatted UID.
    unsigned LinkChecker(const std::vector<uint8_t>& table, unsigned mips)
    {
        std::vector<uint8_t> bytes = WritePackage(CheckerPackage());
        EXPECT_EQ(0, substanceLinkerHandlePushAssemblyMemory(m_Linker, bytes.data(), bytes.size()));
        unsigned uid = 0;
        EXPECT_EQ(0, substanceLinkerHandleSetOutputFormat(m_Linker, &uid, 0, mips, 2, table.data()));
        EXPECT_EQ(0, substanceLinkerHandleSelectOutputs(m_Linker, 2, 0));
        // Selects the graph output by its own UID, 20. The formatted output made from it comes
        // along and is computed under the UID returned here.
        EXPECT_EQ(0, substanceLinkerHandleSelectOutputs(m_Linker, 1, 20));
        LinkAndInit();
        return uid;
    }

    // Links what is selected and makes the engine handle from a copy of the result.
    void LinkAndInit()
    {
        // A failed ASSERT leaves only this function, which is why test bodies wrap the call in
        // ASSERT_NO_FATAL_FAILURE.
        const void* data = nullptr;
        size_t size = 0;
        ASSERT_EQ(0, substanceLinkerHandleLink(m_Linker, &data, &size));
        // The copy is a member because the handle is made over these bytes. They stay in place
        // until TearDown has released the handle.
        m_Linked.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
        ASSERT_EQ(0, substanceHandleInit(&m_Handle, m_Context, m_Linked.data(), m_Linked.size(), nullptr));
    }

    // Runs one output through the whole sequence: push, start, flush, fetch. The caller owns the
    // returned pixels and must free them. The record starts zeroed, so a failed fetch leaves the
    // pixels null unless the call wrote them.
    SubstanceOutputRecord Compute(unsigned uid)
    {
        EXPECT_EQ(0, substanceHandlePushOutputs(m_Handle, kProceduralPushByUID, &uid, 1, 0));
        EXPECT_EQ(0, substanceHandleStart(m_Handle, 0));
        EXPECT_EQ(0, substanceHandleFlush(m_Handle));
        SubstanceOutputRecord record{};
        EXPECT_EQ(0, substanceHandleGetOutputs(m_Handle, 2, uid, 1, &record));
        return record;
    }

    SubstanceLinkerContext* m_LinkerContext = nullptr;
    SubstanceLinkerHandle* m_Linker = nullptr;
    SubstanceContext* m_Context = nullptr;
    SubstanceHandle* m_Handle = nullptr;
    std::vector<uint8_t> m_Linked;
};

TEST_F(ProceduralKitTest, CheckerOutputComputesRGBA8WithFullMipChain)
{
    // A mip count of 0 asks for the full chain, here 4x4, 2x2 and 1x1, and the record reports 0 as
    // well.
    unsigned uid = LinkChecker(Table(20), 0);
    SubstanceOutputRecord record = Compute(uid);
    ASSERT_EQ(1u, g_Completed.size());
    EXPECT_EQ(0u, g_Completed[0].index);
    ASSERT_NE(nullptr, record.pixels);
    EXPECT_EQ(4, record.width);
    EXPECT_EQ(4, record.height);
    EXPECT_EQ(0, record.mipmapCount);
    const uint8_t* px = static_cast<const uint8_t*>(record.pixels);
    // 2x2 cells of 2x2 pixels: black top left, white top right.
    EXPECT_EQ(0, px[0]);
    EXPECT_EQ(255, px[3]);
    EXPECT_EQ(255, px[2 * 4]);
    // Offsets are (y * 4 + x) * 4 bytes. This is x 0, y 2, the white lower left cell, and the next
    // check is x 2, y 2, the black lower right one.
    EXPECT_EQ(255, px[(2 * 4) * 4]);
    EXPECT_EQ(0, px[(2 * 4 + 2) * 4]);
    // Level 1 (2x2) repeats the cells, level 2 (1x1) is their grey mean.
    const uint8_t* level1 = px + 4 * 4 * 4;
    EXPECT_EQ(0, level1[0]);
    EXPECT_EQ(255, level1[4]);
    const uint8_t* level2 = level1 + 2 * 2 * 4;
    // Two black and two white pixels average 127.5, which rounds up to 128.
    EXPECT_EQ(128, level2[0]);
    // The sum is 64 + 16 + 4 = 84 bytes, the levels lying one after another as the pointers above
    // assume.
    EXPECT_EQ(4u * 4 * 4 + 2 * 2 * 4 + 4, MipChainBytes(4, 4, 0));
    std::free(record.pixels);
    // The record was handed over: asking again fails.
    SubstanceOutputRecord again{};
    EXPECT_NE(0, substanceHandleGetOutputs(m_Handle, 2, uid, 1, &again));
}

TEST_F(ProceduralKitTest, PushedInputValueDrivesTheBlendAndHintsDoNot)
{
    unsigned uid = LinkChecker(Table(20), 1);
    SubstanceInputDescRecord desc{};
    ASSERT_EQ(0, substanceHandleGetInputDesc(m_Handle, 0, &desc));
    EXPECT_EQ(10u, desc.uid);
    // The package has a single input, so index 1 is already past the end.
    EXPECT_NE(0, substanceHandleGetInputDesc(m_Handle, 1, &desc));

    float full[4] = {1, 0, 0, 0};
    // A hint carries no value, hence the null pointer, and must leave the input at its default.
    ASSERT_EQ(0, substanceHandlePushSetInput(m_Handle, kProceduralPushHint, 0, 0, nullptr, 0));
    SubstanceOutputRecord before = Compute(uid);
    EXPECT_EQ(255, static_cast<uint8_t*>(before.pixels)[2 * 4 + 1]); // white, untouched by the hint
    ASSERT_EQ(0, substanceHandlePushSetInput(m_Handle, 0, 0, 0, full, 0));
    SubstanceOutputRecord after = Compute(uid);
    const uint8_t* px = static_cast<uint8_t*>(after.pixels);
    EXPECT_EQ(255, px[2 * 4 + 0]);
    // Byte 9 is the green of the third pixel, which is white at mix 0. It tells the two apart,
    // since red is 255 in both white and red.
    EXPECT_EQ(0, px[2 * 4 + 1]);
    // Wrong type for the input is refused.
    EXPECT_NE(0, substanceHandlePushSetInput(m_Handle, 0, 0, 4, full, 0));
    std::free(before.pixels);
    std::free(after.pixels);
}

TEST_F(ProceduralKitTest, RepeatedPushGivesFreshUIDsAndKeepsReferences)
{
    std::vector<uint8_t> bytes = WritePackage(CheckerPackage());
    ASSERT_EQ(0, substanceLinkerHandlePushAssemblyMemory(m_Linker, bytes.data(), bytes.size()));
    // The first push finds its UIDs free, so nothing is renamed. The second collides on both 10
    // and 20 and reports the input before the output.
    EXPECT_TRUE(g_Changes.empty());
    ASSERT_EQ(0, substanceLinkerHandlePushAssemblyMemory(m_Linker, bytes.data(), bytes.size()));
    ASSERT_EQ(2u, g_Changes.size());
    EXPECT_EQ(1u, g_Changes[0].kind);
    EXPECT_EQ(10u, g_Changes[0].oldUID);
    EXPECT_EQ(0u, g_Changes[1].kind);
    EXPECT_EQ(20u, g_Changes[1].oldUID);
    unsigned inputUID = g_Changes[0].newUID, outputUID = g_Changes[1].newUID;
    EXPECT_NE(inputUID, outputUID);
    EXPECT_TRUE(inputUID != 10 && inputUID != 20 && outputUID != 10 && outputUID != 20);

    // The second copy's blend reads its own input: setting it leaves the first copy alone.
    std::vector<uint8_t> t1 = Table(20), t2 = Table(outputUID);
    unsigned f1 = 0, f2 = 0;
    // Each copy needs its own formatted output: t1 reads the original output 20, t2 the renamed
    // one.
    ASSERT_EQ(0, substanceLinkerHandleSetOutputFormat(m_Linker, &f1, 0, 1, 2, t1.data()));
    ASSERT_EQ(0, substanceLinkerHandleSetOutputFormat(m_Linker, &f2, 0, 1, 2, t2.data()));
    ASSERT_EQ(0, substanceLinkerHandleSelectOutputs(m_Linker, 1, 20));
    ASSERT_EQ(0, substanceLinkerHandleSelectOutputs(m_Linker, 1, outputUID));
    ASSERT_NO_FATAL_FAILURE(LinkAndInit());
    SubstanceInputDescRecord desc{};
    // Inputs keep push order, so index 1 belongs to the second copy and must carry the UID the
    // callback reported.
    ASSERT_EQ(0, substanceHandleGetInputDesc(m_Handle, 1, &desc));
    ASSERT_EQ(inputUID, desc.uid);
    float full[4] = {1, 0, 0, 0};
    ASSERT_EQ(0, substanceHandlePushSetInput(m_Handle, 0, 1, 0, full, 0));
    // Only the second input was set to 1, so the first checker stays white at the tested pixel
    // while the second has lost its green.
    SubstanceOutputRecord first = Compute(f1), second = Compute(f2);
    EXPECT_EQ(255, static_cast<uint8_t*>(first.pixels)[2 * 4 + 1]);
    EXPECT_EQ(0, static_cast<uint8_t*>(second.pixels)[2 * 4 + 1]);
    std::free(first.pixels);
    std::free(second.pixels);
}

// The engine asks for 1, 7, 11 or 17 for a compressed texture: each gives an
// output stored in that format; a code the engine never sends is refused.
// The first block of the 4x4 checker (black and white cells of 2x2) is
// worked out by hand: white and black end points, black the second (DXT) or
// the mid grey 8 (of 15) in both halves with the widest table, black stepping
// down (ETC, side-by-side halves in individual mode, the first that fits).
TEST_F(ProceduralKitTest, CompressedOutputCodesGiveAnOutputInTheirFormat)
{
    std::vector<uint8_t> bytes = WritePackage(CheckerPackage());
    ASSERT_EQ(0, substanceLinkerHandlePushAssemblyMemory(m_Linker, bytes.data(), bytes.size()));
    std::vector<uint8_t> table = Table(20);
    const struct
    {
        unsigned code;
        std::vector<uint8_t> firstBlock;
    } cases[] = {
        {1, {0xFF, 0xFF, 0x00, 0x00, 0x05, 0x05, 0x50, 0x50}},
        {17, {0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0x00, 0x00, 0x05, 0x05, 0x50, 0x50}},
        {11, {0x88, 0x88, 0x88, 0xFC, 0xCC, 0x33, 0xFF, 0xFF}},
        {7, {}},
    };
    std::vector<unsigned> uids;
    for (const auto& c : cases)
    {
        unsigned uid = 0;
        EXPECT_EQ(0, substanceLinkerHandleSetOutputFormat(m_Linker, &uid, c.code, 1, 2, table.data())) << "code " << c.code;
        EXPECT_NE(0u, uid) << "code " << c.code;
        uids.push_back(uid);
    }
    for (unsigned refused : {2u, 3u, 12u, 33u})
    {
        // The marker value shows that a refused call leaves the caller's UID untouched.
        unsigned uid = 1234;
        EXPECT_EQ(kProceduralErrorFormat, substanceLinkerHandleSetOutputFormat(m_Linker, &uid, refused, 0, 2, table.data()))
            << "code " << refused;
        EXPECT_EQ(1234u, uid);
    }
    ASSERT_EQ(0, substanceLinkerHandleSelectOutputs(m_Linker, 2, 0));
    // One selection of output 20 brings in all four formatted outputs made from it.
    ASSERT_EQ(0, substanceLinkerHandleSelectOutputs(m_Linker, 1, 20));
    ASSERT_NO_FATAL_FAILURE(LinkAndInit());
    for (size_t i = 0; i < uids.size(); ++i)
    {
        SubstanceOutputDescRecord desc{};
        // Outputs are listed in the order their formats were set, so index i matches both cases
        // and uids.
        ASSERT_EQ(0, substanceHandleGetOutputDesc(m_Handle, static_cast<unsigned>(i), &desc));
        EXPECT_EQ(cases[i].code, desc.format);
        SubstanceOutputRecord record = Compute(uids[i]);
        ASSERT_NE(nullptr, record.pixels) << "code " << cases[i].code;
        EXPECT_EQ(4, record.width);
        EXPECT_EQ(4, record.height);
        const uint8_t* data = static_cast<const uint8_t*>(record.pixels);
        if (!cases[i].firstBlock.empty())
        {
            EXPECT_EQ(cases[i].firstBlock, std::vector<uint8_t>(data, data + cases[i].firstBlock.size()))
                << "code " << cases[i].code;
        }
        std::free(record.pixels);
    }

    unsigned uid = 0;
    // Neither a channel table nor a selection may name an output that no package holds.
    std::vector<uint8_t> unknown = Table(999);
    EXPECT_NE(0, substanceLinkerHandleSetOutputFormat(m_Linker, &uid, 0, 0, 2, unknown.data()));
    EXPECT_NE(0, substanceLinkerHandleSelectOutputs(m_Linker, 1, 999));
}

// Stored sizes follow the texture formats, level by level down to 1x1: at
// least one block a level, 8x8 pixels for the 4-bit format.
TEST(ProceduralCompression, ChainSizesFollowTheTextureFormats)
{
    const struct
    {
        // A mip count of 0 means the chain down to 1x1. Code 17 at 2x8 has levels 2x8, 1x4, 1x2
        // and 1x1: the first spans two blocks of 4x4 pixels and the rest one each, so 2 * 16 + 3 *
        // 16 = 80 bytes. Code 7 at 4x4 counts each of its three levels as 8x8 pixels at half a
        // byte, 32 bytes apiece.
        unsigned code;
        int width, height, mips;
        size_t bytes;
    } cases[] = {
        {0, 4, 4, 0, 64 + 16 + 4},  {1, 4, 4, 0, 3 * 8},      {17, 4, 4, 0, 3 * 16},   {7, 4, 4, 0, 3 * 32},
        {11, 4, 4, 0, 3 * 8},       {1, 64, 16, 1, 16 * 4 * 8}, {7, 64, 16, 1, 64 * 16 / 2}, {11, 8, 8, 2, 32 + 8},
        {17, 2, 8, 0, 2 * 16 + 3 * 16}, {7, 16, 16, 2, 128 + 32},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.bytes, ProceduralKit::CompressedChainBytes(c.code, c.width, c.height, c.mips))
            << "code " << c.code << " " << c.width << "x" << c.height;
}

TEST_F(ProceduralKitTest, WeightedChannelTableInvertsOneChannel)
{
    // The weights are applied and green is inverted, so black turns into (0, 255, 0) and white
    // into (255, 0, 255).
    unsigned uid = LinkChecker(Table(20, 1, 1), 1);
    SubstanceOutputRecord record = Compute(uid);
    const uint8_t* px = static_cast<uint8_t*>(record.pixels);
    EXPECT_EQ(0, px[0]);   // black red
    EXPECT_EQ(255, px[1]); // black green, inverted
    EXPECT_EQ(255, px[2 * 4 + 0]);
    EXPECT_EQ(0, px[2 * 4 + 1]);
    std::free(record.pixels);
}

TEST_F(ProceduralKitTest, BakedConstantInputLeavesTheHandleAndKeepsItsValue)
{
    std::vector<uint8_t> bytes = WritePackage(CheckerPackage());
    ASSERT_EQ(0, substanceLinkerHandlePushAssemblyMemory(m_Linker, bytes.data(), bytes.size()));
    // The constant goes in as 32-bit integers, while pushing to a handle takes floats. A 1 here
    // must give the same full red as 1.0 there.
    const int32_t one[4] = {1, 0, 0, 0};
    // Baking happens before linking, because the linked block is what loses the input. An unknown
    // UID such as 77 is refused.
    ASSERT_EQ(0, substanceLinkerHandleSetConstantInput(m_Linker, 10, one));
    EXPECT_NE(0, substanceLinkerHandleSetConstantInput(m_Linker, 77, one));
    std::vector<uint8_t> table = Table(20);
    unsigned uid = 0;
    ASSERT_EQ(0, substanceLinkerHandleSetOutputFormat(m_Linker, &uid, 0, 1, 2, table.data()));
    ASSERT_EQ(0, substanceLinkerHandleSelectOutputs(m_Linker, 1, 20));
    ASSERT_NO_FATAL_FAILURE(LinkAndInit());
    SubstanceInputDescRecord desc{};
    // The only input was baked in, so even index 0 is gone.
    EXPECT_NE(0, substanceHandleGetInputDesc(m_Handle, 0, &desc));
    SubstanceOutputRecord record = Compute(uid);
    EXPECT_EQ(0, static_cast<uint8_t*>(record.pixels)[2 * 4 + 1]); // fully red
    std::free(record.pixels);
}

// Four RGBA pixels with distinct colours, so a swapped pixel or channel would show. It is static,
// so the pointer handed out by OnLock stays valid.
const uint8_t kImage[4 * 4] = {10, 20, 30, 255, 40, 50, 60, 255, 70, 80, 90, 255, 100, 110, 120, 255};
int g_Locks = 0, g_Unlocks = 0;
void OnLock(SubstanceHandle*, size_t, unsigned inputIndex, void*, void* recordPtr)
{
    // Fills the record the engine passes in. The image is 2x2, and its two 16-bit sizes are copied
    // in at byte offsets 4 and 6.
    ++g_Locks;
    auto* record = static_cast<SubstanceTextureInputRecord*>(recordPtr);
    EXPECT_EQ(0u, inputIndex);
    uint16_t two = 2;
    std::memcpy(record->bytes + 4, &two, 2);
    std::memcpy(record->bytes + 6, &two, 2);
    record->bytes[8] = 0;
    record->pixels = kImage;
}
void OnUnlock(SubstanceHandle*, size_t, unsigned, void*)
{
    ++g_Unlocks;
}

TEST_F(ProceduralKitTest, ImageInputIsAskedOfTheHostAndSampled)
{
    Package p;
    Input image;
    image.uid = 5;
    image.type = 5;
    image.name = "albedo";
    p.inputs.push_back(image);
    Output out;
    out.uid = 6;
    // A log2 of 1 gives a 2x2 output, the size of the host image, so sampling maps pixel to pixel
    // and the result can be compared byte for byte.
    out.log2Width = 1;
    out.log2Height = 1;
    Node n;
    n.kind = kNodeImage;
    n.inputUID = 5;
    out.nodes = {n};
    p.outputs.push_back(out);
    std::vector<uint8_t> bytes = WritePackage(p);
    ASSERT_EQ(0, substanceLinkerHandlePushAssemblyMemory(m_Linker, bytes.data(), bytes.size()));
    ASSERT_EQ(0, substanceLinkerHandleSelectOutputs(m_Linker, 1, 6));
    ASSERT_NO_FATAL_FAILURE(LinkAndInit());
    // Set after the handle exists but before Compute, since the image is asked for while the
    // output is computed.
    ASSERT_EQ(0, substanceContextSetCallback(m_Context, kProceduralSlotInputImageLock, reinterpret_cast<SubstanceCallback>(&OnLock)));
    ASSERT_EQ(0, substanceContextSetCallback(m_Context, kProceduralSlotInputImageUnlock,
                                             reinterpret_cast<SubstanceCallback>(&OnUnlock)));
    g_Locks = g_Unlocks = 0;
    // No format was set on this output, so it is computed under its own UID, 6.
    SubstanceOutputRecord record = Compute(6);
    EXPECT_EQ(1, g_Locks);
    EXPECT_EQ(1, g_Unlocks);
    EXPECT_EQ(0, std::memcmp(record.pixels, kImage, sizeof(kImage)));
    std::free(record.pixels);
}

TEST(ProceduralPackage, RoundTripsAndRefusesMalformedData)
{
    Package p = CheckerPackage();
    std::vector<uint8_t> bytes = WritePackage(p);
    Package read;
    std::string error;
    ASSERT_TRUE(ReadPackage(bytes.data(), bytes.size(), read, &error)) << error;
    ASSERT_EQ(1u, read.inputs.size());
    EXPECT_EQ("mix", read.inputs[0].name);
    EXPECT_EQ(1.0f, read.inputs[0].maximum);
    ASSERT_EQ(1u, read.outputs.size());
    EXPECT_EQ(3u, read.outputs[0].nodes.size());
    EXPECT_EQ(kNodeBlend, read.outputs[0].nodes[2].kind);

    Package forward = CheckerPackage();
    // Node 2 names itself as a child. Children have to come earlier in the list, which also rules
    // out cycles.
    forward.outputs[0].nodes[2].childB = 2;
    Package badType = CheckerPackage();
    badType.inputs[0].type = 6;
    Package noNodes = CheckerPackage();
    noNodes.outputs[0].nodes.clear();
    std::vector<uint8_t> badKind = bytes;
    struct Case
    {
        const char* what;
        std::vector<uint8_t> data;
    } cases[] = {
        {"truncated", std::vector<uint8_t>(bytes.begin(), bytes.end() - 3)},
        {"trailing", [&] { auto b = bytes; b.push_back(0); return b; }()},
        {"bad magic", [&] { auto b = bytes; b[0] ^= 1; return b; }()},
        {"forward node", WritePackage(forward)},
        {"unknown input type", WritePackage(badType)},
        {"no nodes", WritePackage(noNodes)},
        {"linked data as package", WriteLinkedData(p)},
        {"empty", {}},
    };
    for (const Case& c : cases)
    {
        // Cleared each round, so the check below sees a message from this call and not from the
        // case before.
        error.clear();
        EXPECT_FALSE(ReadPackage(c.data.data(), c.data.size(), read, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

TEST(ProceduralPackage, HandleInitRefusesCorruptOrMisalignedData)
{
    SubstanceContext* context = nullptr;
    ASSERT_EQ(0, substanceContextInit(&context, nullptr, kProceduralEngineVersion, nullptr));
    Package p = CheckerPackage();
    std::vector<uint8_t> linked = WriteLinkedData(p);
    SubstanceHandle* handle = nullptr;
    EXPECT_EQ(0, substanceHandleInit(&handle, context, linked.data(), linked.size(), nullptr));
    substanceHandleRelease(handle);
    EXPECT_NE(0, substanceHandleInit(&handle, context, linked.data(), linked.size() - 1, nullptr));
    // The handle still held the address from the successful init, so null here means a failed init
    // resets it.
    EXPECT_EQ(nullptr, handle);
    std::vector<uint8_t> shifted(linked.size() + 4);
    // The bytes are the same valid block moved to an odd address, so alignment is the only reason
    // left to refuse them.
    std::memcpy(shifted.data() + 1, linked.data(), linked.size());
    EXPECT_NE(0, substanceHandleInit(&handle, context, shifted.data() + 1, linked.size(), nullptr));
    std::vector<uint8_t> package = WritePackage(p);
    // The package form and the linked form are not interchangeable. The reader test checks the
    // opposite direction.
    EXPECT_NE(0, substanceHandleInit(&handle, context, package.data(), package.size(), nullptr));
    substanceContextRelease(context);
    SubstanceContext* wrong = nullptr;
    EXPECT_NE(0, substanceContextInit(&wrong, nullptr, 0x10003, nullptr));
    SubstanceLinkerContext* linker = nullptr;
    EXPECT_NE(0, substanceLinkerContextInit(&linker, kProceduralLinkerVersion, 18));
}
} // namespace
TEST(ProceduralPackage, OutputSizeInputsOutsideTheLog2RangeAreClampedBeforeConversion)
{
    using namespace ProceduralKit;
    Package package;
    Input size;
    size.uid = 7;
    size.type = 9;
    size.name = "$outputsize";
    package.inputs.push_back(size);
    Output graph;
    // Without the input the output would be 8x8. None of the expected sizes is 8x8, so falling
    // back to the graph's own size would fail every case.
    graph.log2Width = 3;
    graph.log2Height = 3;
    const struct
    {
        float x, y;
        // Each value is limited to 0 to 12, loses its fraction and becomes a power of two: 11.9
        // gives 2^11 = 2048, 0.5 gives 1, 12.5 gives 4096. NaN counts as 0. Limiting has to come
        // before the conversion, because converting a float outside int's range is undefined in
        // C++.
        int width, height;
    } cases[] = {{3.0f, 2.0f, 8, 4},   {3.7e19f, -3.7e19f, 4096, 1}, {std::nanf(""), 12.5f, 1, 4096},
                 {-1.0f, 0.5f, 1, 1}, {11.9f, 1e10f, 2048, 4096}};
    for (const auto& c : cases)
    {
        const float value[4] = {c.x, c.y, 0, 0};
        EvaluationInputs inputs;
        // Returns a pointer to the local array, which lives through the call below, and null for
        // any other UID.
        inputs.value = [&](uint32_t uid) -> const float* { return uid == 7 ? value : nullptr; };
        int width = 0, height = 0;
        OutputSize(graph, inputs, package, width, height);
        EXPECT_EQ(c.width, width) << c.x;
        EXPECT_EQ(c.height, height) << c.y;
    }
}

TEST(ProceduralPackage, NoiseSeedsOutsideIntsRangeAreClampedBeforeConversion)
{
    using namespace ProceduralKit;
    Output graph;
    Node noise;
    noise.kind = kNodeValueNoise;
    noise.param = 5;
    // The seed is read from input 3, which the lambda below answers with the value under test.
    noise.inputUID = 3;
    graph.nodes.push_back(noise);
    auto evaluate = [&](float seed) {
        const float value[4] = {seed, 0, 0, 0};
        EvaluationInputs inputs;
        inputs.value = [&](uint32_t uid) -> const float* { return uid == 3 ? value : nullptr; };
        return EvaluateGraph(graph, 4, 3, inputs);
    };
    // Past the top the seed is the largest int, past the bottom the smallest.
    EXPECT_EQ(evaluate(2147483648.0f), evaluate(3.0e32f));
    EXPECT_EQ(evaluate(-2147483648.0f), evaluate(-3.0e32f));
    // Shows that the seed does change the picture; otherwise the equalities above would hold for
    // any clamping.
    EXPECT_NE(evaluate(3.0e32f), evaluate(-3.0e32f));
    // NaN has no place in the order, so it is given the result of seed 0.
    EXPECT_EQ(evaluate(0.0f), evaluate(std::nanf("")));
}

} // namespace proceduralkit_tests

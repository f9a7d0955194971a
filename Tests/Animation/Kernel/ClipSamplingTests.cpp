/*
 * Samples animation clips built word by word in memory and compares the results with the
 * polynomials and tables they were built from. A test appends frames to a TestClip's stream, calls
 * Link to point the clip at that storage, creates a ClipMemory and evaluates at a series of times.
 * The memory remembers how far the stream has been read, so the order of the times matters: later
 * times read on, earlier ones start over. Further tests hold the shared key table to the results
 * of a player with its own keys, and feed in damaged data, which must be reported and still be
 * sampled without harm.
 */
#include <gtest/gtest.h>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Animation/Kernel/Clips/Clip.h"
#include "Tests/Animation/AnimationTestSupport.h"
#include "Tests/Common/CapturedConsole.h"

namespace clip_sampling_tests
{
using namespace trovel;
using AnimationTest::HeapAllocator;

// One cubic segment of one curve. With d as the time since the key's frame, the value is ((c[0] *
// d + c[1]) * d + c[2]) * d + c[3], so c[3] is the value at the key itself.
struct StreamKey
{
    uint32_t curve;
    float c[4];
};

// Keeps the float's bits, since the stream holds times, counts and coefficients alike as 32-bit
// words. A plain conversion would turn 0.5 into 0.
uint32_t FloatWord(float f)
{
    uint32_t w;
    std::memcpy(&w, &f, 4);
    return w;
}

// Appends one frame: time, key count, then five words per key. A frame of n keys takes 8 + 20n
// bytes, so 28 for one key and 48 for two. A nonzero countOverride is written in place of the true
// count, to make a frame that lies about its length; 0 means no override.
void AddFrame(std::vector<uint32_t>& words, float time, const std::vector<StreamKey>& keys, uint32_t countOverride = 0)
{
    words.push_back(FloatWord(time));
    words.push_back(countOverride != 0 ? countOverride : uint32_t(keys.size()));
    for (const StreamKey& key : keys)
    {
        words.push_back(key.curve);
        for (float c : key.c)
            words.push_back(FloatWord(c));
    }
}

// A clip over storage owned by the fixture (offset pointers may point anywhere).
struct TestClip
{
    std::vector<uint32_t> stream;
    std::vector<float> samples;
    std::vector<float> constants;
    Clip clip;

    TestClip() : clip() {}
    // Points the clip at the vectors' current storage, so it has to run after the last change to
    // them: a vector that grows later may move and leave the clip pointing at freed memory. Sizes
    // are counted in words and floats, not bytes, and an empty vector becomes a null pointer.
    void Link(uint32_t streamedCurves, int32_t frames, uint32_t denseCurves, float rate, float begin)
    {
        clip.m_StreamedClip.curveCount = streamedCurves;
        clip.m_StreamedClip.dataSize = uint32_t(stream.size());
        clip.m_StreamedClip.data.Set(stream.empty() ? nullptr : stream.data());
        clip.m_DenseClip.m_FrameCount = frames;
        clip.m_DenseClip.m_CurveCount = denseCurves;
        clip.m_DenseClip.m_SampleRate = rate;
        clip.m_DenseClip.m_BeginTime = begin;
        clip.m_DenseClip.m_SampleArraySize = uint32_t(samples.size());
        clip.m_DenseClip.m_SampleArray.Set(samples.empty() ? nullptr : samples.data());
        clip.m_ConstantClip.dataSize = uint32_t(constants.size());
        clip.m_ConstantClip.data.Set(constants.empty() ? nullptr : constants.data());
    }
};

// Curve 0: d from t = 0, then 2d^2 + 0.5 from t = 0.5. Curve 1: d^3 + 2 from 0, then 3 - d from 1.
void FillStream(TestClip& c)
{
    // A frame lists only the curves that get a new key. Curve 1 keeps its first key through 0.5,
    // and curve 0 keeps its key of 0.5 through 1.0.
    AddFrame(c.stream, 0.0f, {{0, {0, 0, 1, 0}}, {1, {1, 0, 0, 2}}});
    AddFrame(c.stream, 0.5f, {{0, {0, 2, 0, 0.5f}}});
    AddFrame(c.stream, 1.0f, {{1, {0, 0, -1, 3}}});
    // This closing frame lies beyond the finite times sampled here, so its key does not show in
    // the results.
    AddFrame(c.stream, FLT_MAX, {{0, {0, 0, 0, 0}}});
}

// The pieces meet at the key times: curve 0 is 0.5 on both sides of 0.5, and curve 1 below is 3 on
// both sides of 1.
double StreamCurve0(double t) { return t < 0.5 ? t : 2 * (t - 0.5) * (t - 0.5) + 0.5; }
double StreamCurve1(double t) { return t < 1.0 ? t * t * t + 2 : 3 - (t - 1.0); }

TEST(AnimationClipSampling, StreamedCurvesAtKeyAndMidSegmentTimes)
{
    TestClip c;
    FillStream(c);
    c.Link(2, 0, 0, 0, 0);
    EXPECT_TRUE(ClipIsValid(&c.clip));
    ClipMemory* memory = CreateClipMemory(&c.clip, 2, HeapAllocator());
    ClipOutput* output = CreateClipOutput(2, HeapAllocator());
    // The times hit keys exactly (0, 0.5, 1) and fall between them, and the final 0.1 after 1.5
    // forces a step back to keys already passed.
    for (float t : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 1.5f, 0.1f})
    {
        ClipInput input{t};
        EvaluateClip(&c.clip, &input, memory, output);
        EXPECT_NEAR(StreamCurve0(t), output->m_Values[0], 1e-6) << t;
        EXPECT_NEAR(StreamCurve1(t), output->m_Values[1], 1e-6) << t;
        EXPECT_NEAR(StreamCurve1(t), EvaluateClipCurve(&c.clip, &input, memory, 1), 1e-6) << t;
    }
    DestroyClipOutput(output, HeapAllocator());
    DestroyClipMemory(memory, HeapAllocator());
}

// Curves evaluate four at a time: every count around the block size gives,
// bit for bit, what each curve gives alone, with keys of their own times, and
// an output shorter than the clip is written only up to its count.
TEST(AnimationClipSampling, AllCurvesAtOnceMatchEachCurveAloneBitForBit)
{
    for (uint32_t count : {1u, 3u, 4u, 5u, 8u, 11u})
    {
        TestClip c;
        std::vector<StreamKey> first, second;
        for (uint32_t i = 0; i < count; ++i)
        {
            // Coefficients differ from curve to curve, so a value that lands in the wrong lane of
            // a block of four cannot pass for the right one.
            const float k = 0.37f * float(i + 1);
            first.push_back({i, {k, -2.0f * k, 0.5f + k, float(i)}});
            if (i % 3 == 1)
                second.push_back({i, {-k, 1.25f, k * k, 3.0f - k}});
        }
        AddFrame(c.stream, 0.0f, first);
        // With a single curve no index has remainder 1 when divided by 3, so the frame at 0.3 is
        // left out.
        if (!second.empty())
            AddFrame(c.stream, 0.3f, second);
        AddFrame(c.stream, FLT_MAX, {{0, {0, 0, 0, 0}}});
        c.Link(count, 0, 0, 0, 0);
        ASSERT_TRUE(ClipIsValid(&c.clip));
        ClipMemory* all = CreateClipMemory(&c.clip, int32_t(count), HeapAllocator());
        // The single-curve calls use a memory of their own. Sharing one would let the first call
        // do the seeking for the second.
        ClipMemory* one = CreateClipMemory(&c.clip, int32_t(count), HeapAllocator());
        // Two values past the output's count stay as they were.
        const uint32_t shown = count > 2 ? count - 2 : count;
        std::vector<float> values(count + 2, -7.0f);
        ClipOutput output;
        output.m_Count = shown;
        output.m_Values.Set(values.data());
        for (float t : {0.0f, 0.1f, 0.3f, 0.77f, 2.5f})
        {
            ClipInput input{t};
            EvaluateClip(&c.clip, &input, all, &output);
            for (uint32_t i = 0; i < count + 2; ++i)
            {
                if (i >= shown)
                {
                    EXPECT_EQ(-7.0f, values[i]) << "count " << count << ", curve " << i << " written past the output";
                    continue;
                }
                const float alone = EvaluateClipCurve(&c.clip, &input, one, int32_t(i));
                // Curves 1, 4, 7 and 10 have a second key, stored in that order, so i / 3 finds
                // it: curve 4 is at second[1]. At exactly 0.3 the new key already counts, with d =
                // 0.
                const StreamKey& key = i % 3 == 1 && t >= 0.3f ? second[i / 3] : first[i];
                const float d = t - (i % 3 == 1 && t >= 0.3f ? 0.3f : 0.0f);
                // The results are compared exactly, so this has to multiply and add in the same
                // order as the sampler. Written out as separate powers of d, it could round
                // differently.
                const float expected = ((key.c[0] * d + key.c[1]) * d + key.c[2]) * d + key.c[3];
                EXPECT_EQ(expected, alone) << "count " << count << ", curve " << i << ", t " << t;
                EXPECT_EQ(alone, values[i]) << "count " << count << ", curve " << i << ", t " << t;
            }
        }
        DestroyClipMemory(one, HeapAllocator());
        DestroyClipMemory(all, HeapAllocator());
    }
}

TEST(AnimationClipSampling, ForwardSeeksReadOnlyNewFramesAndBackwardReplays)
{
    TestClip c;
    FillStream(c);
    c.Link(2, 0, 0, 0, 0);
    ClipMemory* memory = CreateClipMemory(&c.clip, 2, HeapAllocator());
    // A new memory starts below any finite time, so the first sample counts as a step forward.
    EXPECT_EQ(-INFINITY, memory->m_CacheTime);
    // At 0.5 the frame of 48 bytes and the one of 28 at that very time are read, 76 in all. 0.7
    // adds nothing, even when asked twice, and 1.2 adds the frame at 1.0, making 104. Going back
    // to 0.2 starts over and reads just the first frame, 48.
    const struct
    {
        float time;
        uint32_t position; // bytes read so far
    } steps[] = {{0.5f, 48 + 28}, {0.7f, 48 + 28}, {0.7f, 48 + 28}, {1.2f, 48 + 28 + 28}, {0.2f, 48}};
    for (const auto& step : steps)
    {
        ClipInput input{step.time};
        // Evaluating one curve still reads whole frames, so the position moves on past keys of the
        // other curve as well.
        EvaluateClipCurve(&c.clip, &input, memory, 0);
        EXPECT_EQ(step.position, memory->m_ReadPosition) << step.time;
        EXPECT_EQ(step.time, memory->m_CacheTime);
    }
    DestroyClipMemory(memory, HeapAllocator());
}

// Players reading the clip's shared key states see, bit for bit, what a
// player keeping its own keys sees, through forward steps, repeats, replays
// from the start (a replay to before the first frame keeps the last keys),
// times that do not compare, and a stream whose last frame is cut short.
TEST(AnimationClipSampling, SharedKeyStatesSampleAsOwnKeysBitForBit)
{
    const uint32_t curves = 6;
    for (bool cut : {false, true})
    {
        TestClip c;
        std::vector<StreamKey> first, second, third;
        for (uint32_t i = 0; i < curves; ++i)
        {
            const float k = 0.29f * float(i + 1);
            first.push_back({i, {k, -k, 0.5f, float(i)}});
            // The second frame has keys for curves 0, 2 and 4, the third for 3, 4 and 5. Curve 1
            // keeps its first key until the closing frame and beyond, and curve 4 changes twice.
            if (i % 2 == 0)
                second.push_back({i, {0.0f, k * k, -1.5f, 2.0f - k}});
            if (i >= 3)
                third.push_back({i, {-k, 0.25f, k, 1.0f}});
        }
        AddFrame(c.stream, 0.1f, first);
        AddFrame(c.stream, 0.4f, second);
        AddFrame(c.stream, 0.9f, third);
        AddFrame(c.stream, FLT_MAX, {{0, {0, 0, 0, 0}}});
        // The closing frame is 7 words long. Taking away 3 leaves its header but not its whole
        // key, so the table must count 3 frames and not 4.
        if (cut)
            c.stream.resize(c.stream.size() - 3);
        c.Link(curves, 0, 0, 0, 0);
        StreamedKeyTable* table = CreateStreamedKeyTable(&c.clip, HeapAllocator());
        ASSERT_NE(nullptr, table);
        EXPECT_EQ(cut ? 3u : 4u, table->m_FrameCount);
        ClipMemory* own = CreateClipMemory(&c.clip, int32_t(curves), HeapAllocator());
        // The table is handed to this memory at creation and is destroyed only after it, at the
        // end of the loop.
        ClipMemory* shared = CreateClipMemory(&c.clip, int32_t(curves), HeapAllocator(), table);
        ClipOutput* ownOut = CreateClipOutput(curves, HeapAllocator());
        ClipOutput* sharedOut = CreateClipOutput(curves, HeapAllocator());
        // 0.0 lies before the first frame at 0.1, and 0.05 goes back there after 1.3. INFINITY
        // passes even the closing frame, and NAN is followed by an ordinary time to see that both
        // players recover alike.
        for (float t : {0.0f, 0.2f, 0.5f, 0.5f, 1.3f, 0.05f, 0.3f, 0.95f, NAN, 0.6f, -1.0f, INFINITY, 0.1f, 2.0f})
        {
            ClipInput input{t};
            EvaluateClip(&c.clip, &input, own, ownOut);
            EvaluateClip(&c.clip, &input, shared, sharedOut);
            // Comparing bytes lets equal NaN results pass, which == would reject, and tells 0 from
            // -0.
            EXPECT_EQ(0, std::memcmp(ownOut->m_Values.Get(), sharedOut->m_Values.Get(), curves * sizeof(float)))
                << "t " << t << (cut ? ", cut stream" : "");
            for (uint32_t i = 0; i < curves; ++i)
            {
                const float a = EvaluateClipCurve(&c.clip, &input, own, int32_t(i));
                const float b = EvaluateClipCurve(&c.clip, &input, shared, int32_t(i));
                EXPECT_EQ(0, std::memcmp(&a, &b, sizeof(float))) << "t " << t << ", curve " << i;
            }
            // A player on shared states must also report the same place in the stream, not only
            // the same values.
            EXPECT_EQ(own->m_ReadPosition, shared->m_ReadPosition) << "t " << t;
        }
        DestroyClipOutput(sharedOut, HeapAllocator());
        DestroyClipOutput(ownOut, HeapAllocator());
        DestroyClipMemory(shared, HeapAllocator());
        DestroyClipMemory(own, HeapAllocator());
        DestroyStreamedKeyTable(table, HeapAllocator());
    }
}

// Without a key of every curve in the first frame a player's keys depend on
// what it played before: no shared states then, nor for a stream without a
// complete frame or one whose states would take too much memory.
TEST(AnimationClipSampling, SharedKeyStatesOnlyForStreamsThatAllowThem)
{
    // Curve 1 has no key before 0.5. A player stepping back to 0.2 would still hold that key,
    // while a new player would hold none, so one state per frame cannot serve both.
    TestClip late;
    AddFrame(late.stream, 0.0f, {{0, {0, 0, 1, 0}}});
    AddFrame(late.stream, 0.5f, {{1, {0, 0, 1, 0}}});
    late.Link(2, 0, 0, 0, 0);
    EXPECT_EQ(nullptr, CreateStreamedKeyTable(&late.clip, HeapAllocator()));

    TestClip broken;
    AddFrame(broken.stream, 0.0f, {{0, {0, 0, 1, 0}}});
    // The only frame loses its last word, which leaves no complete frame to make a state from.
    broken.stream.resize(broken.stream.size() - 1);
    broken.Link(1, 0, 0, 0, 0);
    EXPECT_EQ(nullptr, CreateStreamedKeyTable(&broken.clip, HeapAllocator()));

    TestClip big;
    const uint32_t curves = 64;
    std::vector<StreamKey> keys;
    for (uint32_t i = 0; i < curves; ++i)
        keys.push_back({i, {0, 0, 0, float(i)}});
    // A key block holds four curves, so 64 curves need 16 blocks per frame. This is the number of
    // frames whose blocks alone come to the limit, rounded down.
    const uint32_t frames = kMaxStreamedKeyTableBytes / (curves / 4 * sizeof(StreamedCacheKeyBlock));
    for (uint32_t f = 0; f < frames; ++f)
        AddFrame(big.stream, float(f), keys);
    big.Link(curves, 0, 0, 0, 0);
    EXPECT_EQ(nullptr, CreateStreamedKeyTable(&big.clip, HeapAllocator()));
}

TEST(AnimationClipSampling, DenseAndConstantCurvesFollowStreamedOnes)
{
    TestClip c;
    FillStream(c);
    // Samples are stored frame by frame, with both curves side by side: frame 3 holds 30 and 31.
    for (int frame = 0; frame < 10; ++frame)
        for (int curve = 0; curve < 2; ++curve)
            c.samples.push_back(float(frame * 10 + curve));
    c.constants = {7.0f, 8.0f};
    c.Link(2, 10, 2, 30.0f, 0.0f);
    // Curves are numbered across the three parts in order: 0 and 1 streamed, 2 and 3 dense, 4 and
    // 5 constant.
    ASSERT_EQ(6u, GetClipCurveCount(&c.clip));
    ClipMemory* memory = CreateClipMemory(&c.clip, 6, HeapAllocator());
    EXPECT_EQ(2u, memory->m_ConstantCount);
    ClipOutput* output = CreateClipOutput(6, HeapAllocator());

    // At 30 samples a second, 0.05 is frame 1.5, halfway between 10 and 20, so 15. 1.0 would be
    // frame 30 and 5.0 frame 150, both past the last frame 9, whose values 90 and 91 are held.
    const struct
    {
        float time;
        float dense0, dense1;
    } cases[] = {{1.0f, 90, 91}, {0.05f, 15, 16}, {0.0f, 0, 1}, {5.0f, 90, 91}};
    for (const auto& k : cases)
    {
        ClipInput input{k.time};
        EvaluateClip(&c.clip, &input, memory, output);
        EXPECT_NEAR(StreamCurve0(k.time), output->m_Values[0], 1e-5) << k.time;
        EXPECT_NEAR(k.dense0, output->m_Values[2], 1e-4) << k.time;
        EXPECT_NEAR(k.dense1, output->m_Values[3], 1e-4) << k.time;
        EXPECT_EQ(7.0f, output->m_Values[4]);
        EXPECT_EQ(8.0f, output->m_Values[5]);
        EXPECT_NEAR(k.dense1, EvaluateClipCurve(&c.clip, &input, memory, 3), 1e-4);
    }
    ClipInput input{0.3f};
    EXPECT_EQ(7.0f, EvaluateClipCurve(&c.clip, &input, memory, 4));
    // One past the last curve and a negative index both give 0 instead of reading outside the
    // clip's data.
    EXPECT_EQ(0.0f, EvaluateClipCurve(&c.clip, &input, memory, 6));
    EXPECT_EQ(0.0f, EvaluateClipCurve(&c.clip, &input, memory, -1));
    DestroyClipOutput(output, HeapAllocator());
    DestroyClipMemory(memory, HeapAllocator());
}

TEST(AnimationClipSampling, ClipWithoutStreamedCurvesNeverSeeks)
{
    TestClip c;
    c.constants = {1.5f};
    c.Link(0, 0, 0, 0, 0);
    ClipMemory* memory = CreateClipMemory(&c.clip, 1, HeapAllocator());
    // No streamed curves means no keys are stored at all, so a seek would have nowhere to write.
    // The cache time still at -INFINITY after sampling at 2.0 shows that none took place.
    EXPECT_TRUE(memory->m_Keys.IsNull());
    ClipOutput* output = CreateClipOutput(1, HeapAllocator());
    ClipInput input{2.0f};
    EvaluateClip(&c.clip, &input, memory, output);
    EXPECT_EQ(1.5f, output->m_Values[0]);
    EXPECT_EQ(-INFINITY, memory->m_CacheTime);
    DestroyClipOutput(output, HeapAllocator());
    DestroyClipMemory(memory, HeapAllocator());
}

TEST(AnimationClipSampling, CorruptDataIsReportedAndSampledWithoutOverrun)
{
    struct Case
    {
        const char* name;
        // A plain function pointer, so the builders below cannot capture anything; they get the
        // clip they are to damage and have to call Link themselves, last.
        void (*build)(TestClip&);
        const char* message;
        bool firstKeyAtZero; // curve 0 reads t from time 0 on
    };
    const Case cases[] = {
        {"key count past the end",
         [](TestClip& c) {
             AddFrame(c.stream, 0.0f, {{0, {0, 0, 1, 0}}});
             AddFrame(c.stream, 0.5f, {{1, {0, 0, 0, 9}}}, 1000);
             c.Link(2, 0, 0, 0, 0);
         },
         "holds 1000 keys past the end", true},
        {"curve outside the clip",
         [](TestClip& c) {
             AddFrame(c.stream, 0.0f, {{0, {0, 0, 1, 0}}, {5, {0, 0, 0, 9}}});
             c.Link(2, 0, 0, 0, 0);
         },
         "names curve 5 of 2", true},
        {"cut-off frame header",
         [](TestClip& c) {
             AddFrame(c.stream, 0.0f, {{0, {0, 0, 1, 0}}});
             c.stream.push_back(FloatWord(0.5f));
             c.Link(2, 0, 0, 0, 0);
         },
         "is cut off", true},
        {"dense samples missing",
         [](TestClip& c) {
             c.samples = {1, 2, 3};
             c.Link(0, 10, 2, 30.0f, 0.0f);
         },
         "Dense clip of 10 frames and 2 curves holds 3 samples", false},
        {"frames out of order",
         [](TestClip& c) {
             AddFrame(c.stream, 1.0f, {{0, {0, 0, 1, 0}}});
             AddFrame(c.stream, 0.5f, {{1, {0, 0, 0, 9}}});
             c.Link(2, 0, 0, 0, 0);
         },
         "out of time order", false},
    };
    for (const Case& k : cases)
    {
        TestClip c;
        k.build(c);
        {
            // The capture covers only the validity check, so the message must come from there and
            // not from the sampling that follows.
            CapturedConsole console;
            EXPECT_FALSE(ClipIsValid(&c.clip)) << k.name;
            EXPECT_TRUE(console.Contains(k.message)) << k.name << ": " << console.Text();
        }
        const uint32_t total = GetClipCurveCount(&c.clip);
        ClipMemory* memory = CreateClipMemory(&c.clip, int32_t(total), HeapAllocator());
        ClipOutput* output = CreateClipOutput(total, HeapAllocator());
        // No values are compared in this loop: the calls only have to return without reading or
        // writing out of bounds. The times go forward, back, and through NAN and INFINITY, so the
        // damaged part is reached and then replayed.
        for (float t : {0.25f, 3.0f, 0.1f, NAN, INFINITY})
        {
            ClipInput input{t};
            EvaluateClip(&c.clip, &input, memory, output);
            for (uint32_t i = 0; i < total; ++i)
                EvaluateClipCurve(&c.clip, &input, memory, int32_t(i));
        }
        // After INFINITY this is a step back, so the stream is read again from the start. Where
        // the first frame is sound, curve 0 must give t itself, 0.25, whatever the damage behind
        // it.
        ClipInput input{0.25f};
        EvaluateClip(&c.clip, &input, memory, output);
        if (k.firstKeyAtZero)
        {
            EXPECT_NEAR(0.25f, output->m_Values[0], 1e-6) << k.name; // the intact first frame still counts
        }
        DestroyClipOutput(output, HeapAllocator());
        DestroyClipMemory(memory, HeapAllocator());
    }
}
}

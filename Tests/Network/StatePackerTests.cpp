#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/NetKit/BitStream.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Networking/NetworkViewID.h"
#include "Runtime/Networking/StatePacker.h"

namespace
{
typedef std::vector<unsigned char> Record;

// One of every kind of value, serialized in a fixed order.
struct State
{
    bool flag = false;
    unsigned char byte = 0;
    int16_t small = 0;
    int32_t number = 0;
    float f = 0;
    Vector3f position;
    Quaternionf rotation;
    NetworkViewID view;
    std::string name;
    std::vector<unsigned char> blob = std::vector<unsigned char>(3);

    void Serialize(StatePacker& p)
    {
        p.SerializeBool(flag);
        p.SerializeChar(byte);
        p.SerializeShort(small);
        p.SerializeInt(number);
        p.SerializeFloat(f, 0.5f);
        p.SerializeVector3(position, 0.01f);
        p.SerializeQuaternion(rotation, 0.0f);
        p.SerializeViewID(view);
        p.SerializeString(name);
        p.SerializeBytes(blob);
    }
    bool operator==(const State& o) const
    {
        return flag == o.flag && byte == o.byte && small == o.small && number == o.number && f == o.f &&
               position.x == o.position.x && position.y == o.position.y && position.z == o.position.z &&
               rotation.x == o.rotation.x && rotation.w == o.rotation.w && view == o.view && name == o.name &&
               blob == o.blob;
    }
};

State Sample()
{
    State s;
    s.flag = true;
    s.byte = 200;
    s.small = -1234;
    s.number = -70000;
    s.f = 3.25f;
    s.position = Vector3f(1, 0, -2); // y stays zero: the first delta sends it as unchanged
    s.rotation = Quaternionf(0, 0.5f, 0, 0.75f);
    s.view.id = 77;
    s.name = "player \xC3\xA9";
    s.blob = {1, 2, 3};
    return s;
}

TEST(StatePacker, RoundTripsWithAndWithoutDeltaIncludingZeroFields)
{
    for (bool delta : {false, true})
    {
        State sent = Sample();
        RakNet::BitStream bs;
        Record empty, sentRecord, readRecord;
        {
            StatePacker writer = delta ? StatePacker(bs, empty, sentRecord, false) : StatePacker(bs, false);
            sent.Serialize(writer);
            EXPECT_TRUE(writer.HasChanged());
        }
        State got;
        got.flag = false;
        StatePacker reader = delta ? StatePacker(bs, empty, readRecord, true) : StatePacker(bs, true);
        got.Serialize(reader);
        EXPECT_TRUE(reader.IsOk());
        EXPECT_TRUE(got == sent) << "delta " << delta;
        EXPECT_EQ(0u, bs.GetNumberOfUnreadBits());
        EXPECT_EQ(sentRecord, readRecord);
    }
}

TEST(StatePacker, UnchangedValuesCostOneBitEach)
{
    State s = Sample();
    RakNet::BitStream first;
    Record empty, record1, record2;
    StatePacker w1(first, empty, record1, false);
    s.Serialize(w1);

    RakNet::BitStream second;
    StatePacker w2(second, record1, record2, false);
    s.Serialize(w2);
    EXPECT_FALSE(w2.HasChanged());
    // One bit per value: bool, byte, short, int, float, 3 + 4 floats, view, string, block.
    EXPECT_EQ(15u, second.GetNumberOfBitsUsed());
    EXPECT_EQ(record1, record2);
}

TEST(StatePacker, FloatDriftAddsUpAgainstTheLastValueSent)
{
    const float maxDelta = 0.25f;
    Record previous, next;
    float sent = 0.0f, received = 0.0f;
    Record readPrevious, readNext;
    std::vector<bool> changed;
    for (int call = 1; call <= 3; ++call)
    {
        float value = 0.1f * call; // 0.4 x maxDelta per call
        RakNet::BitStream bs;
        StatePacker writer(bs, previous, next, false);
        writer.SerializeFloat(value, maxDelta);
        changed.push_back(writer.HasChanged());
        previous = next;
        StatePacker reader(bs, readPrevious, readNext, true);
        reader.SerializeFloat(received, maxDelta);
        readPrevious = readNext;
        sent = value;
    }
    EXPECT_EQ((std::vector<bool>{false, false, true}), changed);
    EXPECT_FLOAT_EQ(sent, received);

    // A change of exactly the threshold is not resent.
    Record base, out;
    {
        RakNet::BitStream bs;
        float v = 1.0f;
        StatePacker w(bs, base, out, false);
        w.SerializeFloat(v, 0.0f);
    }
    RakNet::BitStream bs;
    Record out2;
    float v = 1.5f;
    StatePacker w(bs, out, out2, false);
    w.SerializeFloat(v, 0.5f);
    EXPECT_FALSE(w.HasChanged());
    EXPECT_EQ(1u, bs.GetNumberOfBitsUsed());
}

// A pose's delta form written the plain way, one bit at a time: per float a
// change bit, and a changed float's 32 bits most significant first; `last`
// keeps what the reader will hold.
template<int Count>
void WritePoseByHand(RakNet::BitStream& out, const float (&now)[Count], const float (&thresholds)[Count],
                     float (&last)[Count])
{
    for (int f = 0; f < Count; ++f)
    {
        const bool changed = std::fabs(now[f] - last[f]) > thresholds[f];
        out.WriteBit(changed);
        if (!changed)
            continue;
        uint32_t bits;
        memcpy(&bits, &now[f], 4);
        for (int b = 31; b >= 0; --b)
            out.WriteBit(((bits >> b) & 1u) != 0);
        last[f] = now[f];
    }
}

const float kPosition = 0.00001f, kRotation = 0.0001f;

// The one-call form, or the value calls it stands for, over a pose's floats:
// position, rotation, then the vectors at the position's threshold.
void PackTransform(StatePacker& packer, float* f, bool oneCall)
{
    Vector3f position(f[0], f[1], f[2]), scale(f[7], f[8], f[9]);
    Quaternionf rotation(f[3], f[4], f[5], f[6]);
    if (oneCall)
        packer.SerializeTransform(position, rotation, scale, kPosition, kRotation);
    else
    {
        packer.SerializeVector3(position, kPosition);
        packer.SerializeQuaternion(rotation, kRotation);
        packer.SerializeVector3(scale, kPosition);
    }
    const float back[10] = {position.x, position.y, position.z, rotation.x, rotation.y,
                            rotation.z, rotation.w, scale.x,    scale.y,    scale.z};
    memcpy(f, back, sizeof(back));
}

void PackRigidbody(StatePacker& packer, float* f, bool oneCall)
{
    Vector3f position(f[0], f[1], f[2]), velocity(f[7], f[8], f[9]), angular(f[10], f[11], f[12]);
    Quaternionf rotation(f[3], f[4], f[5], f[6]);
    if (oneCall)
        packer.SerializeRigidbody(position, rotation, velocity, angular, kPosition, kRotation);
    else
    {
        packer.SerializeVector3(position, kPosition);
        packer.SerializeQuaternion(rotation, kRotation);
        packer.SerializeVector3(velocity, kPosition);
        packer.SerializeVector3(angular, kPosition);
    }
    const float back[13] = {position.x, position.y, position.z, rotation.x, rotation.y, rotation.z, rotation.w,
                            velocity.x, velocity.y, velocity.z, angular.x,  angular.y,  angular.z};
    memcpy(f, back, sizeof(back));
}

// Every frame written from each starting bit, by the one call and by the value
// calls, against the plain writer; then read back by the one call.
template<int Count>
void CheckPoseFrames(const float (&frames)[3][Count], const float (&thresholds)[Count],
                     void (*pack)(StatePacker&, float*, bool))
{
    for (uint32_t lead = 0; lead < 16; ++lead)
    {
        const bool oneCall = lead >= 8;
        SCOPED_TRACE(lead);
        RakNet::BitStream packed, expected;
        packed.WriteBitsValue(0x55u, lead % 8);
        expected.WriteBitsValue(0x55u, lead % 8);
        Record previous, next;
        float last[Count] = {};
        std::vector<std::vector<float>> held;
        for (const auto& frame : frames)
        {
            float values[Count];
            memcpy(values, frame, sizeof(values));
            StatePacker packer(packed, previous, next, false);
            pack(packer, values, oneCall);
            previous.swap(next);
            WritePoseByHand(expected, frame, thresholds, last);
            ASSERT_EQ(sizeof(last), previous.size());
            EXPECT_EQ(0, memcmp(last, previous.data(), sizeof(last)));
            held.emplace_back(last, last + Count);
        }
        ASSERT_EQ(expected.GetNumberOfBitsUsed(), packed.GetNumberOfBitsUsed());
        EXPECT_EQ(Record(expected.GetData(), expected.GetData() + expected.GetNumberOfBytesUsed()),
                  Record(packed.GetData(), packed.GetData() + packed.GetNumberOfBytesUsed()));

        RakNet::BitStream in(packed.GetData(), packed.GetNumberOfBytesUsed());
        ASSERT_TRUE(in.IgnoreBits(lead % 8));
        Record readPrevious, readNext;
        for (const std::vector<float>& want : held)
        {
            float got[Count] = {};
            StatePacker reader(in, readPrevious, readNext, true);
            pack(reader, got, true);
            readPrevious.swap(readNext);
            EXPECT_TRUE(reader.IsOk());
            EXPECT_EQ(want, std::vector<float>(got, got + Count));
        }
    }
}

TEST(StatePacker, PoseDeltasHaveTheirWireBytesFromAnyBitOffset)
{
    const float p = kPosition, r = kRotation;
    {
        SCOPED_TRACE("Transform");
        // x moves by more than the threshold, y by less, z by exactly it; the
        // rotation turns once; the scale grows by more than the position's
        // threshold but less than the rotation's.
        const float frames[3][10] = {
            {1.0f, 2.0f, 3.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f},
            {1.5f, 2.000005f, 3.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f},
            {-7.25f, 2.0f, 3.0f + 0.00001f, 0.0f, 0.70710677f, 0.0f, 0.70710677f, 1.0f, 1.0f, 1.00005f},
        };
        CheckPoseFrames(frames, {p, p, p, r, r, r, r, p, p, p}, PackTransform);
    }
    {
        SCOPED_TRACE("Rigidbody");
        // The body falls, slows and comes to rest; its spin tilts by less than
        // the rotation's threshold (resent: velocities take the position's),
        // then stops, and a velocity change within the position's threshold
        // is not resent.
        const float frames[3][13] = {
            {0.0f, 5.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, -9.8f, 0.0f, 0.0f, 2.0f, 0.0f},
            {0.0f, 4.5f, 0.0f, 0.0f, 0.38268343f, 0.0f, 0.9238795f, 0.0f, -9.800005f, 0.25f, 0.00005f, 2.0f, 0.0f},
            {0.0f, 4.5f, 0.00001f, 0.0f, 0.38268343f, 0.0f, 0.9238795f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
        };
        CheckPoseFrames(frames, {p, p, p, r, r, r, r, p, p, p, p, p, p}, PackRigidbody);
    }
}

TEST(StatePacker, PoseFirstFramesPinTheirBytes)
{
    // From a byte boundary, a Transform's first frame: x's bit and 1.0f, y's
    // and 2.0f, z's and 3.0f, three zero bits, w's and 1.0f, the scale's three.
    {
        RakNet::BitStream bs;
        Record empty, record;
        float f[10] = {1.0f, 2.0f, 3.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f};
        StatePacker packer(bs, empty, record, false);
        PackTransform(packer, f, true);
        const Record bytes = {0x9F, 0xC0, 0x00, 0x00, 0x50, 0x00, 0x00, 0x00, 0x28, 0x08, 0x00, 0x00, 0x02, 0x7F, 0x00,
                              0x00, 0x01, 0x3F, 0x80, 0x00, 0x00, 0x9F, 0xC0, 0x00, 0x00, 0x4F, 0xE0, 0x00, 0x00, 0x00};
        EXPECT_EQ(bytes, Record(bs.GetData(), bs.GetData() + bs.GetNumberOfBytesUsed()));
    }
    // A rigid body's: x's zero bit, y's bit and 2.0f, four zero bits, w's and
    // 1.0f, velocity x's zero bit, y's bit and -4.0f, four zero bits, angular
    // z's bit and 0.5f: 141 bits.
    {
        RakNet::BitStream bs;
        Record empty, record;
        float f[13] = {0.0f, 2.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, -4.0f, 0.0f, 0.0f, 0.0f, 0.5f};
        StatePacker packer(bs, empty, record, false);
        PackRigidbody(packer, f, true);
        const Record bytes = {0x50, 0x00, 0x00, 0x00, 0x02, 0x7F, 0x00, 0x00, 0x00,
                              0xE0, 0x40, 0x00, 0x00, 0x09, 0xF8, 0x00, 0x00, 0x00};
        EXPECT_EQ(141u, bs.GetNumberOfBitsUsed());
        EXPECT_EQ(bytes, Record(bs.GetData(), bs.GetData() + bs.GetNumberOfBytesUsed()));
    }
}

TEST(StatePacker, AReaderWhoseStreamEndsKeepsThePreviousValues)
{
    State s = Sample();
    RakNet::BitStream full;
    Record empty, record;
    StatePacker w(full, empty, record, false);
    s.Serialize(w);

    State changed = s;
    changed.number = 5;
    changed.name = "other";
    RakNet::BitStream next;
    Record unused;
    StatePacker w2(next, record, unused, false);
    changed.Serialize(w2);

    // Only the first four values' bits arrive.
    RakNet::BitStream truncated(next.GetData(), 1);
    State got = s;
    Record readNext;
    StatePacker reader(truncated, record, readNext, true);
    got.Serialize(reader);
    EXPECT_FALSE(reader.IsOk());
    EXPECT_EQ(s.name, got.name);
    EXPECT_EQ(s.view, got.view);
    EXPECT_EQ(record.size(), readNext.size()) << "the new state still has every field";
}

TEST(StatePacker, WithoutDeltaAShortStreamFails)
{
    RakNet::BitStream bs;
    bs.WriteU16(7);
    StatePacker reader(bs, true);
    int32_t value = 9;
    reader.SerializeInt(value);
    EXPECT_FALSE(reader.IsOk());
}

// Values the wire form cannot carry whole go in a form it can: a string past
// the bound cut to it on a character boundary, a view ID past the compact
// form's range as the unassigned ID; the values after them still read back.
TEST(StatePacker, ValuesPastTheWireFormsBoundsGoInAFormTheyFitAndTheRestFollows)
{
    const std::string cut(4094, 'x');
    for (bool delta : {false, true})
    {
        SCOPED_TRACE(delta ? "delta" : "plain");
        State s = Sample();
        s.name = cut + "\xC3\xA9"; // 4096 bytes: the last character would end past byte 4095
        s.view.type = NetworkViewID::kScene;
        s.view.levelPrefix = kMaxViewIDLevelPrefix + 1;
        Record empty, sent, received;
        RakNet::BitStream out;
        {
            StatePacker writer = delta ? StatePacker(out, empty, sent, false) : StatePacker(out, false);
            s.Serialize(writer);
            EXPECT_TRUE(writer.HasChanged());
        }
        RakNet::BitStream in(out.GetData(), out.GetNumberOfBytesUsed());
        State got;
        StatePacker reader = delta ? StatePacker(in, empty, received, true) : StatePacker(in, true);
        got.Serialize(reader);
        EXPECT_TRUE(reader.IsOk());
        EXPECT_EQ(cut, got.name);
        EXPECT_TRUE(got.view.IsUnassigned());
        EXPECT_EQ(s.blob, got.blob);
        EXPECT_EQ(sent, received) << "both records hold what was sent";
        if (!delta)
            continue;
        // Sent again, the same values count as unchanged against what went.
        RakNet::BitStream again;
        Record next;
        StatePacker writer(again, sent, next, false);
        s.Serialize(writer);
        EXPECT_FALSE(writer.HasChanged());
    }
}
} // namespace

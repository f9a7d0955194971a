#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/RakNet/BitStream.h"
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

// The delta form of a Transform, written the plain way: per float a change
// bit, and a changed float's 32 bits big-endian; the record keeps what the
// reader will hold.
void WriteTransformByHand(RakNet::BitStream& out, const float (&now)[10], float (&last)[10])
{
    for (int f = 0; f < 10; ++f)
    {
        const float threshold = f >= 3 && f < 7 ? 0.0001f : 0.00001f;
        const bool changed = std::fabs(now[f] - last[f]) > threshold;
        out.WriteBit(changed);
        if (changed)
        {
            out.WriteFloat(now[f]);
            last[f] = now[f];
        }
    }
}

TEST(StatePacker, TransformDeltasHaveTheirWireBytesFromAnyBitOffset)
{
    // x moves by more than the threshold, y by less, z by exactly it; the
    // rotation turns once; the scale stays.
    const float frames[3][10] = {
        {1.0f, 2.0f, 3.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f},
        {1.5f, 2.000005f, 3.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f},
        {-7.25f, 2.0f, 3.0f + 0.00001f, 0.0f, 0.70710677f, 0.0f, 0.70710677f, 1.0f, 1.0f, 1.0f},
    };
    for (uint32_t lead = 0; lead < 16; ++lead)
    {
        // The Transform call and the three value calls write the same.
        const bool oneCall = lead >= 8;
        SCOPED_TRACE(lead);
        RakNet::BitStream packed, expected;
        packed.WriteBitsValue(0x55u, lead % 8);
        expected.WriteBitsValue(0x55u, lead % 8);
        Record previous, next;
        float last[10] = {};
        for (const auto& frame : frames)
        {
            Vector3f position(frame[0], frame[1], frame[2]);
            Quaternionf rotation(frame[3], frame[4], frame[5], frame[6]);
            Vector3f scale(frame[7], frame[8], frame[9]);
            StatePacker packer(packed, previous, next, false);
            if (oneCall)
                packer.SerializeTransform(position, rotation, scale, 0.00001f, 0.0001f);
            else
            {
                packer.SerializeVector3(position, 0.00001f);
                packer.SerializeQuaternion(rotation, 0.0001f);
                packer.SerializeVector3(scale, 0.00001f);
            }
            previous.swap(next);
            WriteTransformByHand(expected, frame, last);
            EXPECT_EQ(0, memcmp(last, previous.data(), sizeof(last)));
            ASSERT_EQ(sizeof(last), previous.size());
        }
        ASSERT_EQ(expected.GetNumberOfBitsUsed(), packed.GetNumberOfBitsUsed());
        EXPECT_EQ(Record(expected.GetData(), expected.GetData() + expected.GetNumberOfBytesUsed()),
                  Record(packed.GetData(), packed.GetData() + packed.GetNumberOfBytesUsed()));
    }
    // From a byte boundary the first frame's bytes are these: x's bit and
    // 1.0f, y's and 2.0f, z's and 3.0f, three zero bits, w's and 1.0f, the
    // scale's three.
    RakNet::BitStream bs;
    Record empty, record;
    Vector3f position(1.0f, 2.0f, 3.0f), scale(1.0f, 1.0f, 1.0f);
    Quaternionf rotation(0.0f, 0.0f, 0.0f, 1.0f);
    StatePacker packer(bs, empty, record, false);
    packer.SerializeVector3(position, 0.00001f);
    packer.SerializeQuaternion(rotation, 0.0001f);
    packer.SerializeVector3(scale, 0.00001f);
    const Record bytes = {0x9F, 0xC0, 0x00, 0x00, 0x50, 0x00, 0x00, 0x00, 0x28, 0x08, 0x00, 0x00, 0x02, 0x7F, 0x00,
                          0x00, 0x01, 0x3F, 0x80, 0x00, 0x00, 0x9F, 0xC0, 0x00, 0x00, 0x4F, 0xE0, 0x00, 0x00, 0x00};
    EXPECT_EQ(bytes, Record(bs.GetData(), bs.GetData() + bs.GetNumberOfBytesUsed()));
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

TEST(StatePacker, WithoutDeltaAShortStreamFailsAndAnOverlongStringIsNotWritten)
{
    RakNet::BitStream bs;
    bs.WriteU16(7);
    StatePacker reader(bs, true);
    int32_t value = 9;
    reader.SerializeInt(value);
    EXPECT_FALSE(reader.IsOk());

    RakNet::BitStream out;
    StatePacker writer(out, false);
    std::string tooLong(4096, 'x');
    writer.SerializeString(tooLong);
    EXPECT_FALSE(writer.HasChanged());
    EXPECT_EQ(0u, out.GetNumberOfBitsUsed());
}
} // namespace

#include <gtest/gtest.h>

#include <cstdint>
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

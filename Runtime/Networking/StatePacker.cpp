/*
 * Runs one Serialize call per value for both directions, so writer and reader must make the same
 * calls in the same order. With delta, a value is compared with its entry in the previous record,
 * a change bit says whether its data follows, and the resulting value is appended to the new
 * record. Both records are walked in call order without tags, which is why each call consumes and
 * appends an entry even when nothing was sent or a read failed. Failed reads clear m_Ok and the
 * calls carry on; m_Changed tells a writer whether anything differed.
 */
#include "Runtime/Networking/StatePacker.h"

#include <cmath>
#include <cstring>

#include "Platform/NetKit/BitStream.h"
#include "Platform/NetKit/StringCompressor.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Networking/NetworkViewID.h"

namespace
{
// The longest UTF-8 prefix of text the string form carries, whole characters only.
std::string BoundedText(const std::string& text)
{
    if (text.size() < RakNet::kMaxStringBytes)
        return text;
    // end is the index of the first byte dropped. If that is a continuation byte, the cut would
    // split a character, so end moves back to the lead byte: for a three-byte character with its
    // second byte at end, one step back drops all three.
    size_t end = RakNet::kMaxStringBytes - 1;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0u) == 0x80u)
        --end;
    return text.substr(0, end);
}
}

// m_NewState stays null, and that is what makes Delta() false.
StatePacker::StatePacker(RakNet::BitStream& stream, bool reading) : m_Stream(stream), m_Reading(reading)
{
}

// Keeps pointers to both vectors, so they must outlive the packer. They must also be two different
// vectors, because newState is emptied here while previous is still to be read.
StatePacker::StatePacker(RakNet::BitStream& stream, const std::vector<unsigned char>& previous,
                         std::vector<unsigned char>& newState, bool reading)
    : m_Stream(stream), m_Previous(&previous), m_NewState(&newState), m_Reading(reading)
{
    m_NewState->clear();
    // The new record is as long as the last one unless strings change length.
    m_NewState->reserve(previous.size());
}

// Yields zeros when the record is too short, and still moves the position on, so that later values
// do not pick up bytes of this one. With 6 bytes recorded, a first int reads bytes 0 to 3, and a
// second gets zero and leaves the position at 8.
void StatePacker::TakePrevious(void* out, size_t bytes)
{
    memset(out, 0, bytes);
    if (m_ReadPosition + bytes <= m_Previous->size())
        memcpy(out, m_Previous->data() + m_ReadPosition, bytes);
    m_ReadPosition += bytes;
}

// Returns false with out empty for a missing, zero-length or cut-off block; an empty block and a
// missing one therefore look the same to callers.
bool StatePacker::TakePreviousBlock(std::vector<unsigned char>& out)
{
    out.clear();
    int32_t length = 0;
    TakePrevious(&length, sizeof(length));
    if (length <= 0 || m_ReadPosition + static_cast<size_t>(length) > m_Previous->size())
        return false;
    out.assign(m_Previous->data() + m_ReadPosition, m_Previous->data() + m_ReadPosition + length);
    m_ReadPosition += static_cast<size_t>(length);
    return true;
}

void StatePacker::Record(const void* data, size_t bytes)
{
    const unsigned char* p = static_cast<const unsigned char*>(data);
    m_NewState->insert(m_NewState->end(), p, p + bytes);
}

// Strings and byte blocks vary in size, so the length goes in front for TakePreviousBlock to find
// where the next entry starts.
void StatePacker::RecordBlock(const void* data, size_t bytes)
{
    const int32_t length = static_cast<int32_t>(bytes);
    Record(&length, sizeof(length));
    Record(data, bytes);
}

// Sizes are 1, 2 or 4 bytes. The value goes through an integer of its own width, so the stream's
// fixed-width calls decide the byte order; memcpy avoids alignment and aliasing trouble with the
// untyped pointer.
void StatePacker::WriteNumber(const void* value, size_t bytes)
{
    uint32_t bits = 0;
    if (bytes == 1)
        bits = *static_cast<const uint8_t*>(value);
    else if (bytes == 2)
    {
        uint16_t v;
        memcpy(&v, value, 2);
        bits = v;
    }
    else
        memcpy(&bits, value, 4);
    if (bytes == 1)
        m_Stream.WriteU8(static_cast<uint8_t>(bits));
    else if (bytes == 2)
        m_Stream.WriteU16(static_cast<uint16_t>(bits));
    else
        m_Stream.WriteU32(bits);
}

// For 2 and 4 bytes the value is written only after the read succeeded, so a failure leaves it
// untouched.
bool StatePacker::ReadNumber(void* value, size_t bytes)
{
    if (bytes == 1)
        return m_Stream.ReadU8(*static_cast<uint8_t*>(value));
    if (bytes == 2)
    {
        uint16_t v = 0;
        if (!m_Stream.ReadU16(v))
            return false;
        memcpy(value, &v, 2);
        return true;
    }
    uint32_t v = 0;
    if (!m_Stream.ReadU32(v))
        return false;
    memcpy(value, &v, 4);
    return true;
}

bool StatePacker::ReadChangeBit(bool& changed)
{
    if (m_Stream.ReadBit(changed))
        return true;
    m_Ok = false;
    return false;
}

// Without delta the raw value goes straight through and no record is kept. With delta, the reader
// ends up with either the new value or the previous one, and records whichever it holds.
void StatePacker::SerializeNumber(void* value, size_t bytes, bool isFloat, float maxDelta)
{
    if (!Delta())
    {
        if (!m_Reading)
        {
            WriteNumber(value, bytes);
            m_Changed = true;
        }
        else if (!ReadNumber(value, bytes))
            m_Ok = false;
        return;
    }
    unsigned char previous[4];
    TakePrevious(previous, bytes);
    if (!m_Reading)
    {
        bool same;
        if (isFloat)
        {
            float now, before;
            memcpy(&now, value, 4);
            memcpy(&before, previous, 4);
            same = std::fabs(now - before) <= maxDelta;
        }
        else
            same = memcmp(value, previous, bytes) == 0;
        m_Stream.WriteBit(!same);
        if (same)
            Record(previous, bytes); // drift adds up against the last value sent
        else
        {
            WriteNumber(value, bytes);
            Record(value, bytes);
            m_Changed = true;
        }
        return;
    }
    bool changed = false;
    // A failed change bit has already cleared m_Ok; it is then treated like an unchanged value.
    if (!ReadChangeBit(changed) || !changed)
        memcpy(value, previous, bytes);
    else if (!ReadNumber(value, bytes))
    {
        m_Ok = false;
        memcpy(value, previous, bytes);
    }
    Record(value, bytes);
}

// The value's own bit costs as much as a change bit would, so it is written each time, and the
// previous value serves only to set m_Changed and to stand in after a failed read.
void StatePacker::SerializeBool(bool& value)
{
    unsigned char previous = 0;
    if (Delta())
        TakePrevious(&previous, 1);
    if (!m_Reading)
    {
        m_Stream.WriteBit(value);
        if (!Delta() || previous != (value ? 1 : 0))
            m_Changed = true;
    }
    else
    {
        bool read = false;
        if (m_Stream.ReadBit(read))
            value = read;
        else
        {
            m_Ok = false;
            if (Delta())
                value = previous != 0;
        }
    }
    if (Delta())
    {
        const unsigned char byte = value ? 1 : 0;
        Record(&byte, 1);
    }
}

void StatePacker::SerializeChar(unsigned char& value) { SerializeNumber(&value, 1, false, 0); }
void StatePacker::SerializeShort(int16_t& value) { SerializeNumber(&value, 2, false, 0); }
void StatePacker::SerializeInt(int32_t& value) { SerializeNumber(&value, 4, false, 0); }
// Fixed sizes throughout, so the copies are plain moves: the change bits and
// changed values go out in as few stream writes as fit 57 bits, and the
// record grows once.
template<int Count>
void StatePacker::WriteFloatsDelta(const float (&values)[Count], const float (&maxDeltas)[Count])
{
    // Does for Count floats what SerializeNumber does for one, and must give the same bits,
    // because the reader takes them back one by one through ReadChangeBit and ReadNumber.
    const size_t bytes = Count * 4;
    float before[Count] = {};
    // The position can already lie past the end of a short record, where a plain subtraction would
    // wrap to a huge size.
    const size_t available = m_Previous->size() > m_ReadPosition ? m_Previous->size() - m_ReadPosition : 0;
    // With 10 bytes left for three floats, 10 / 4 * 4 = 8 bytes are copied; the third compares
    // with zero, just as TakePrevious would give the reader.
    if (available >= bytes)
        memcpy(before, m_Previous->data() + m_ReadPosition, bytes);
    else if (available >= 4) // a shorter record compares only the floats it holds whole
        memcpy(before, m_Previous->data() + m_ReadPosition, available / 4 * 4);
    m_ReadPosition += bytes;
    float kept[Count];
    uint64_t pending = 0;
    uint32_t pendingBits = 0;
    // Unrolled, each value's threshold and position in the record are known
    // (up to a rigid body's thirteen floats).
#pragma GCC unroll 13
    for (int i = 0; i < Count; ++i)
    {
        // With a threshold of 0.1 and 1.0 last sent, 1.06 is kept back and 1.0 stays recorded; a
        // following 1.12 is 0.12 away and goes out. Recording 1.06 would hide slow movement for
        // good. A NaN fails the comparison and is sent.
        if (std::fabs(values[i] - before[i]) <= maxDeltas[i])
        {
            kept[i] = before[i]; // drift adds up against the last value sent
            pending <<= 1;
            pendingBits += 1;
            continue;
        }
        // A changed value takes 33 bits, its change bit and the 32 bits of the float. For a vector
        // whose x and z changed, x and y fill 34 bits; z would make 67, so the 34 are written
        // first and z starts a new group.
        if (pendingBits + 33 > 57)
        {
            m_Stream.WriteBitsMSBFirst(pending, pendingBits);
            pending = 0;
            pendingBits = 0;
        }
        uint32_t bits;
        memcpy(&bits, &values[i], 4);
        // The earlier values move up, the 1 at bit 32 is the change bit and the float's bits fill
        // the lower 32. Written from the top bit down, the first value reaches the stream first.
        pending = (pending << 33) | (uint64_t(1) << 32) | bits;
        pendingBits += 33;
        kept[i] = values[i];
        m_Changed = true;
    }
    // At least one bit is pending here, since a flush in the loop is followed at once by the value
    // that caused it.
    m_Stream.WriteBitsMSBFirst(pending, pendingBits);
    const unsigned char* keptBytes = reinterpret_cast<const unsigned char*>(kept);
    m_NewState->insert(m_NewState->end(), keptBytes, keptBytes + bytes);
}

void StatePacker::SerializeFloat(float& value, float maxDelta)
{
    // Only delta writing takes the batched path; reading and full writing go through
    // SerializeNumber.
    if (Delta() && !m_Reading)
    {
        const float values[1] = {value};
        WriteFloatsDelta(values, {maxDelta});
    }
    else
        SerializeNumber(&value, 4, true, maxDelta);
}

void StatePacker::SerializeVector3(Vector3f& value, float maxDelta)
{
    if (Delta() && !m_Reading)
    {
        const float values[3] = {value.x, value.y, value.z};
        WriteFloatsDelta(values, {maxDelta, maxDelta, maxDelta});
        return;
    }
    // Reads by index what the branch above writes as x, y, z, so the two orders must agree.
    for (int i = 0; i < 3; ++i)
        SerializeFloat(value[i], maxDelta);
}

void StatePacker::SerializeQuaternion(Quaternionf& value, float maxDelta)
{
    if (Delta() && !m_Reading)
    {
        const float values[4] = {value.x, value.y, value.z, value.w};
        WriteFloatsDelta(values, {maxDelta, maxDelta, maxDelta, maxDelta});
        return;
    }
    for (int i = 0; i < 4; ++i)
        SerializeFloat(value[i], maxDelta);
}

// Gathers the pose into one array so that WriteFloatsDelta can pack across the members' borders.
// The order of position, rotation, then vectors must match the separate calls below, which the
// reader uses.
template<int Vectors>
void StatePacker::SerializePose(Vector3f& position, Quaternionf& rotation, Vector3f* const (&vectors)[Vectors],
                                float positionDelta, float rotationDelta)
{
    if (!Delta() || m_Reading)
    {
        SerializeVector3(position, positionDelta);
        SerializeQuaternion(rotation, rotationDelta);
        for (Vector3f* vector : vectors)
            SerializeVector3(*vector, positionDelta);
        return;
    }
    // Three floats of position and four of rotation come first: a Transform has 7 + 3 = 10 values,
    // a rigid body 7 + 6 = 13. The second vector starts at index 7 + 3 * 1 = 10.
    const int kCount = 7 + 3 * Vectors;
    float values[kCount] = {position.x, position.y, position.z, rotation.x, rotation.y, rotation.z, rotation.w};
    float maxDeltas[kCount] = {positionDelta, positionDelta, positionDelta, rotationDelta,
                               rotationDelta, rotationDelta, rotationDelta};
    for (int v = 0; v < Vectors; ++v)
    {
        for (int i = 0; i < 3; ++i)
        {
            values[7 + 3 * v + i] = (*vectors[v])[i];
            maxDeltas[7 + 3 * v + i] = positionDelta;
        }
    }
    WriteFloatsDelta(values, maxDeltas);
}

void StatePacker::SerializeTransform(Vector3f& position, Quaternionf& rotation, Vector3f& scale, float positionDelta,
                                     float rotationDelta)
{
    Vector3f* const vectors[1] = {&scale};
    SerializePose(position, rotation, vectors, positionDelta, rotationDelta);
}

void StatePacker::SerializeRigidbody(Vector3f& position, Quaternionf& rotation, Vector3f& velocity,
                                     Vector3f& angularVelocity, float positionDelta, float rotationDelta)
{
    Vector3f* const vectors[2] = {&velocity, &angularVelocity};
    SerializePose(position, rotation, vectors, positionDelta, rotationDelta);
}

void StatePacker::SerializeViewID(NetworkViewID& value)
{
    NetworkViewID previous;
    if (Delta())
    {
        // Three 32-bit fields, 12 bytes, in the order RecordViewID stores them; the two must
        // change together.
        uint32_t fields[3];
        TakePrevious(fields, sizeof(fields));
        previous.levelPrefix = fields[0];
        previous.id = fields[1];
        previous.type = fields[2];
    }
    if (!m_Reading)
    {
        // An ID the compact form cannot carry goes as the unassigned one:
        // left out, its change bit or the next value would be read in its place.
        const NetworkViewID sent = FitsCompactViewID(value) ? value : NetworkViewID();
        const bool send = !Delta() || sent != previous;
        if (Delta())
            m_Stream.WriteBit(send);
        if (send)
        {
            (void)WriteCompactViewID(m_Stream, sent); // fits: checked above
            m_Changed = true;
        }
        // Records what was sent rather than value, so the next comparison is with the ID the
        // reader actually holds.
        RecordViewID(sent);
        return;
    }
    // Starts as true because without delta no change bit is in the stream and the ID itself comes
    // next.
    bool changed = true;
    if (Delta() && (!ReadChangeBit(changed) || !changed))
        value = previous;
    else if (!ReadCompactViewID(m_Stream, value))
    {
        m_Ok = false;
        value = previous;
    }
    RecordViewID(value);
}

void StatePacker::RecordViewID(const NetworkViewID& value)
{
    if (!Delta())
        return;
    const uint32_t fields[3] = {value.levelPrefix, value.id, value.type};
    Record(fields, sizeof(fields));
}

void StatePacker::SerializeString(std::string& value)
{
    std::vector<unsigned char> previousBytes;
    // A missing previous block compares as empty.
    if (Delta())
        (void)TakePreviousBlock(previousBytes);
    const std::string previous(previousBytes.begin(), previousBytes.end());
    if (!m_Reading)
    {
        // Longer text goes cut to the bound: left out, its change bit or the
        // next value would be read in its place.
        const std::string sent = BoundedText(value);
        const bool send = !Delta() || sent != previous;
        if (Delta())
            m_Stream.WriteBit(send);
        if (send && RakNet::StringCompressor::EncodeString(sent, RakNet::kMaxStringBytes, m_Stream))
            m_Changed = true;
        // The cut text is recorded. With the full text recorded instead, an over-long string would
        // differ from its own cut form each time and be sent again though unchanged.
        if (Delta())
            RecordBlock(sent.data(), sent.size());
        return;
    }
    bool changed = true;
    if (Delta() && (!ReadChangeBit(changed) || !changed))
        value = previous;
    else if (!RakNet::StringCompressor::DecodeString(value, RakNet::kMaxStringBytes, m_Stream))
    {
        m_Ok = false;
        // After a failed read, the text falls back to the previous one with delta and to empty
        // without it, so no partly decoded text stays in value.
        value = Delta() ? previous : std::string();
    }
    if (Delta())
        RecordBlock(value.data(), value.size());
}

// The length is not in the stream, so the reader must size block before the call to match the
// writer. An unchanged block instead takes its bytes and size from the previous record.
void StatePacker::SerializeBytes(std::vector<unsigned char>& block)
{
    std::vector<unsigned char> previous;
    if (Delta())
        (void)TakePreviousBlock(previous); // a missing one compares as empty
    if (!m_Reading)
    {
        const bool send = !Delta() || block != previous;
        if (Delta())
            m_Stream.WriteBit(send);
        if (send)
        {
            m_Stream.WriteBytes(block.data(), block.size());
            m_Changed = true;
        }
    }
    else
    {
        bool changed = true;
        if (Delta() && (!ReadChangeBit(changed) || !changed))
            block = previous;
        else
        {
            // Reads into a separate buffer so that a failed read cannot leave block half
            // overwritten; without delta it keeps its old contents.
            std::vector<unsigned char> read(block.size());
            if (m_Stream.ReadBytes(read.data(), read.size()))
                block.swap(read);
            else
            {
                m_Ok = false;
                if (Delta())
                    block = previous;
            }
        }
    }
    // Runs for both directions and after failures too, keeping the entries that follow at their
    // expected places in the next comparison.
    if (Delta())
        RecordBlock(block.data(), block.size());
}

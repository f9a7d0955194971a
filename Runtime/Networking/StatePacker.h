#pragma once
// Writes or reads a network view's synchronised values over a kit bit
// stream. In delta mode each value after the first state costs one bit when
// unchanged, and every value of the call goes into a new state record that
// the next call compares with.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct NetworkViewID;
struct Quaternionf;
struct Vector3f;

namespace RakNet
{
class BitStream;
}

class StatePacker
{
public:
    // Without delta: every value is written in full.
    StatePacker(RakNet::BitStream& stream, bool reading);
    // With delta: previous may be empty (the first state compares with
    // zeros); newState receives this call's values.
    StatePacker(RakNet::BitStream& stream, const std::vector<unsigned char>& previous,
                std::vector<unsigned char>& newState, bool reading);

    void SerializeBool(bool& value);
    void SerializeChar(unsigned char& value);
    void SerializeShort(int16_t& value);
    void SerializeInt(int32_t& value);
    void SerializeFloat(float& value, float maxDelta);
    void SerializeVector3(Vector3f& value, float maxDelta);
    void SerializeQuaternion(Quaternionf& value, float maxDelta);
    // A Transform's position, rotation and scale: the same bits as the three
    // calls, in one pass.
    void SerializeTransform(Vector3f& position, Quaternionf& rotation, Vector3f& scale, float positionDelta,
                            float rotationDelta);
    // A rigid body's position, rotation, velocity and angular velocity, the
    // velocities at the position's threshold: the same bits as the four calls.
    void SerializeRigidbody(Vector3f& position, Quaternionf& rotation, Vector3f& velocity, Vector3f& angularVelocity,
                            float positionDelta, float rotationDelta);
    void SerializeViewID(NetworkViewID& value);
    void SerializeString(std::string& value);
    // Length comes from the caller on both ends (block.size()).
    void SerializeBytes(std::vector<unsigned char>& block);

    bool IsReading() const { return m_Reading; }
    bool HasChanged() const { return m_Changed; }
    bool IsOk() const { return m_Ok; }

private:
    bool Delta() const { return m_NewState != nullptr; }
    void TakePrevious(void* out, size_t bytes);
    [[nodiscard]] bool TakePreviousBlock(std::vector<unsigned char>& out);
    void Record(const void* data, size_t bytes);
    void RecordBlock(const void* data, size_t bytes);
    // A view ID's record entry, with delta only.
    void RecordViewID(const NetworkViewID& value);
    void SerializeNumber(void* value, size_t bytes, bool isFloat, float maxDelta);
    // The common case of every send: a delta of a few floats written out.
    template<int Count>
    void WriteFloatsDelta(const float (&values)[Count], const float (&maxDeltas)[Count]);
    // A position, a rotation and vectors at the position's threshold.
    template<int Vectors>
    void SerializePose(Vector3f& position, Quaternionf& rotation, Vector3f* const (&vectors)[Vectors],
                       float positionDelta, float rotationDelta);
    void WriteNumber(const void* value, size_t bytes);
    [[nodiscard]] bool ReadNumber(void* value, size_t bytes);
    [[nodiscard]] bool ReadChangeBit(bool& changed);

    RakNet::BitStream& m_Stream;
    const std::vector<unsigned char>* m_Previous = nullptr;
    std::vector<unsigned char>* m_NewState = nullptr;
    size_t m_ReadPosition = 0;
    bool m_Reading;
    bool m_Changed = false;
    bool m_Ok = true;
};

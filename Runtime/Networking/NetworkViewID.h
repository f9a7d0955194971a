#pragma once
// A network view's ID and its compact wire form (short forms of 16 bits for
// small IDs, long forms of 32 bits).
#include <cstdint>
#include <string>

namespace RakNet
{
class BitStream;
}

struct NetworkViewID
{
    enum Type
    {
        kAllocated = 0,
        kScene = 1
    };

    uint32_t levelPrefix = 0;
    uint32_t id = 0;
    uint32_t type = kAllocated;

    bool operator==(const NetworkViewID& o) const
    {
        return levelPrefix == o.levelPrefix && id == o.id && type == o.type;
    }
    bool operator!=(const NetworkViewID& o) const { return !(*this == o); }
    bool IsUnassigned() const { return *this == NetworkViewID(); }
    std::string ToString() const;
};

// Largest IDs the compact form can carry.
const uint32_t kMaxAllocatedViewID = (1u << 29) - 1;
const uint32_t kMaxSceneViewID = (1u << 14) - 1;
const uint32_t kMaxViewIDLevelPrefix = (1u << 15) - 1;

// Whether the compact form can carry the ID.
bool FitsCompactViewID(const NetworkViewID& viewID);
// False, writing nothing, for an ID the compact form cannot carry.
[[nodiscard]] bool WriteCompactViewID(RakNet::BitStream& out, const NetworkViewID& viewID);
// False with the unassigned ID when the stream holds too few bits.
[[nodiscard]] bool ReadCompactViewID(RakNet::BitStream& in, NetworkViewID& viewID);

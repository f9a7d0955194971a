/*
 * Turns view IDs into log text and into a compact bit form. Leading bits give the width of the
 * fields and the type, so the reader knows how much to read next; the writer and the reader must
 * therefore agree bit for bit.
 */
#include "Runtime/Networking/NetworkViewID.h"

#include <cstdio>

#include "Platform/NetKit/BitStream.h"

std::string NetworkViewID::ToString() const
{
    // Room enough: the longer text has 24 fixed characters and two numbers of at most 10 digits,
    // 44 in all.
    char text[64];
    if (type == kScene)
        snprintf(text, sizeof(text), "SceneID: %u Level Prefix: %u", id, levelPrefix);
    else
        snprintf(text, sizeof(text), "AllocatedID: %u", id);
    return text;
}

// Scene IDs have the tighter limit because they share the space with the prefix: 16384 is too
// large for a scene ID but fits an allocated one.
bool FitsCompactViewID(const NetworkViewID& v)
{
    if (v.type == NetworkViewID::kScene)
        return v.id <= kMaxSceneViewID && v.levelPrefix <= kMaxViewIDLevelPrefix;
    return v.id <= kMaxAllocatedViewID;
}

bool WriteCompactViewID(RakNet::BitStream& out, const NetworkViewID& v)
{
    if (!FitsCompactViewID(v))
        return false;
    if (v.type == NetworkViewID::kScene)
    {
        // Short is 1 + 1 + 4 + 10 = 16 bits and long 3 + 15 + 14 = 32. ID 5 with prefix 2 goes
        // short; ID 1024 or prefix 16 needs the long form.
        const bool shortForm = v.id < 1024 && v.levelPrefix <= 15;
        out.WriteBit(!shortForm);
        if (!shortForm)
            out.WriteBit(false);
        out.WriteBit(false);
        out.WriteBitsValue(v.levelPrefix, shortForm ? 4 : 15);
        out.WriteBitsValue(v.id, shortForm ? 10 : 14);
        return true;
    }
    // Without a prefix the ID gets all the remaining bits: 2 + 14 = 16 in the short form, 3 + 29 =
    // 32 in the long one.
    const bool shortForm = v.id <= 16383;
    out.WriteBit(!shortForm);
    if (!shortForm)
        out.WriteBit(false);
    out.WriteBit(true);
    out.WriteBitsValue(v.id, shortForm ? 14 : 29);
    return true;
}

bool ReadCompactViewID(RakNet::BitStream& in, NetworkViewID& v)
{
    v = NetworkViewID();
    bool longForm = false, reserved = false, allocated = false;
    // Even the shortest form takes 16 bits, so this one test covers the whole short form.
    if (in.GetNumberOfUnreadBits() < 16)
        return false;
    // The bits were counted above, before each group of reads.
    (void)in.ReadBit(longForm);
    if (!longForm)
    {
        (void)in.ReadBit(allocated);
        v.type = allocated ? NetworkViewID::kAllocated : NetworkViewID::kScene;
        if (allocated)
            return in.ReadBitsValue(v.id, 14);
        return in.ReadBitsValue(v.levelPrefix, 4) && in.ReadBitsValue(v.id, 10);
    }
    (void)in.ReadBit(reserved);
    if (in.GetNumberOfUnreadBits() < (reserved ? 62u : 30u))
        return false;
    (void)in.ReadBit(allocated);
    v.type = allocated ? NetworkViewID::kAllocated : NetworkViewID::kScene;
    if (reserved)
        return true;
    if (allocated)
        return in.ReadBitsValue(v.id, 29);
    return in.ReadBitsValue(v.levelPrefix, 15) && in.ReadBitsValue(v.id, 14);
}

#pragma once
// Shared by the scene transfer suites: writing and reading whole objects in
// both byte orders, with and without a stored type tree.
#include <gtest/gtest.h>
#include <cstring>

#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/Serialization/CachedIO/MemoryCacheReader.h"
#include "Runtime/Serialization/Transfer/ObjectCopy.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"
#include "Runtime/Serialization/TypeTree/TypeTree.h"
#include "Tests/Serialization/TransferTestSupport.h"

namespace SceneTransferTest
{
// The tree as a file stores it: generated, written in blob form, read back.
inline void StoredTreeOf(Object& object, TypeTree& stored, bool bigEndian)
{
    TypeTree generated;
    GenerateTypeTree(object, generated, 0);
    dynamic_array<uint8_t> blob;
    WriteTypeTreeBlob(generated, blob, bigEndian);
    const uint8_t* cursor = blob.data();
    ASSERT_TRUE(ReadTypeTree(stored, cursor, blob.data() + blob.size(), 15, bigEndian));
}

// Reads the object through a stored tree; returns the end position.
inline uint32_t ReadObjectGuided(Object& object, const TypeTree& stored, const dynamic_array<uint8_t>& bytes,
                                 uint32_t flags)
{
    MemoryCacheReader cache(bytes);
    TypeTreeReader reader(stored.Root(), 0, static_cast<uint32_t>(bytes.size()), flags, object.GetMemoryLabel());
    reader.BeginReading(cache);
    object.TransferTypeTreeRead(reader);
    return reader.End();
}

// How a round trip reads the bytes back.
enum ReadPath
{
    kSequentialRead,
    kGuidedRead
};

struct RoundTripCase
{
    bool bigEndian;
    ReadPath path;
    const char* label;
};

inline const RoundTripCase* AllRoundTripCases(size_t& count)
{
    static const RoundTripCase kCases[] = {{false, kSequentialRead, "little-endian sequential"},
                                           {true, kSequentialRead, "big-endian sequential"},
                                           {false, kGuidedRead, "little-endian type tree"},
                                           {true, kGuidedRead, "big-endian type tree"}};
    count = sizeof(kCases) / sizeof(kCases[0]);
    return kCases;
}

inline uint32_t FlagsOf(const RoundTripCase& c) { return c.bigEndian ? static_cast<uint32_t>(kSwapEndianess) : 0u; }

// Writes `source` and reads it into `destination` the way the case says.
inline void CopyThrough(Object& source, Object& destination, const RoundTripCase& c)
{
    const uint32_t flags = FlagsOf(c);
    dynamic_array<uint8_t> bytes;
    ASSERT_TRUE(WriteObjectToVector(source, bytes, flags)) << c.label;
    if (c.path == kSequentialRead)
    {
        ASSERT_TRUE(ReadObjectFromVector(destination, bytes, flags)) << c.label;
        return;
    }
    TypeTree stored;
    StoredTreeOf(source, stored, c.bigEndian);
    CapturedMessages messages;
    // The guided reader stops behind the last field; a trailing alignment is
    // left to whoever reads the next object.
    const uint32_t end = ReadObjectGuided(destination, stored, bytes, flags);
    EXPECT_EQ(AlignPosition4(static_cast<uint32_t>(bytes.size())), AlignPosition4(end)) << c.label;
    EXPECT_EQ(0u, messages.Count()) << c.label << ": " << (messages.Count() ? messages.All()[0] : "");
}

// Objects read from bytes hold links to others; cut them before deleting.
inline void CutLoadedLinks(Object* o)
{
    if (Orvix::GameObject* go = ObjectCast<Orvix::GameObject>(o))
        go->GetComponentContainerInternal().clear();
    if (Transform* t = ObjectCast<Transform>(o))
    {
        t->GetChildrenInternal().clear();
        t->SetParentInternal(nullptr);
    }
    if (Orvix::Component* c = ObjectCast<Orvix::Component>(o))
        c->SetGameObjectInternal(nullptr);
}

inline float FloatAt(const dynamic_array<uint8_t>& bytes, size_t offset)
{
    float value;
    memcpy(&value, bytes.data() + offset, 4);
    return value;
}

inline int32_t IntAt(const dynamic_array<uint8_t>& bytes, size_t offset)
{
    int32_t value;
    memcpy(&value, bytes.data() + offset, 4);
    return value;
}

// A generated node that must carry some meta flags and lack others.
struct NodeFlagsCase
{
    const char* path;
    uint32_t set;
    uint32_t clear;
};

inline void ExpectNodeFlags(const TypeTree& tree, const NodeFlagsCase* cases, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        const TypeTreeIterator node = tree.Root().FindByPath(cases[i].path);
        ASSERT_FALSE(node.IsNull()) << cases[i].path;
        const uint32_t flags = node.GetNode().m_MetaFlag;
        EXPECT_EQ(cases[i].set, flags & cases[i].set) << cases[i].path << " has 0x" << std::hex << flags;
        EXPECT_EQ(0u, flags & cases[i].clear) << cases[i].path << " has 0x" << std::hex << flags;
    }
}

// The node's byte offset inside its object, -1 when none was recorded.
inline int32_t OffsetOf(const TypeTree& tree, const char* path)
{
    TypeTreeIterator node = tree.Root().FindByPath(path);
    return node.IsNull() ? -2 : tree.GetByteOffset(node.GetIndex());
}
}

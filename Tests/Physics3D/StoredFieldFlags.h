#pragma once
// The meta flags a class's type tree gives its stored fields, for the
// transfer suites that pin them.
#include <gtest/gtest.h>
#include <cstdint>

#include "Runtime/Serialization/Transfer/TransferFlags.h"
#include "Tests/Scene/Transfer/SceneTransferSupport.h"

namespace PhysicsTest
{
struct StoredFieldFlags
{
    const char* path; // of the node below the root, "." between levels
    uint32_t metaFlags;
};

// Each named node carries exactly its flags; the alignment bits are the
// layout's business and are left out.
template<class T>
void ExpectStoredFieldFlags(T& object, const StoredFieldFlags* fields, size_t count)
{
    TypeTree tree;
    GenerateTypeTree(object, tree, 0);
    const uint32_t layoutBits = kMetaFlagAlignBytes | kMetaFlagAnyChildUsesAlignBytes;
    for (size_t i = 0; i < count; ++i)
    {
        const TypeTreeIterator node = tree.Root().FindByPath(fields[i].path);
        ASSERT_FALSE(node.IsNull()) << fields[i].path;
        EXPECT_EQ(fields[i].metaFlags, node.GetNode().m_MetaFlag & ~layoutBits) << fields[i].path;
    }
}
}

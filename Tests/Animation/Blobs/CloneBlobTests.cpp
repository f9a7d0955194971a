/*
 * Checks that CloneBlob packs a structure and the array it links to into one block. Two small
 * structures describe their fields through BlobRecord specializations and are cloned in the layout
 * kBlobLayout32, where WordAt and FloatAt read the result at fixed byte offsets. A whole
 * controller is then cloned in the host's layout and judged by its links, its serialized bytes and
 * its size.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <map>
#include <vector>
#include "Runtime/Animation/Blobs/BlobTransfer.h"
#include "Runtime/Animation/Blobs/CloneBlob.h"
#include "Runtime/Animation/Controllers/ControllerConstantTransfer.h"
#include "Runtime/Animation/Kernel/Controller/ControllerConstant.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"
#include "Tests/Animation/AnimationTestSupport.h"
#include "Tests/Animation/Controllers/ControllerTestSupport.h"
#include "Tests/Serialization/TransferTestSupport.h"

namespace clone_blob_tests
{
struct CountedFloats
{
    uint32_t m_Count = 0;
    trovel::OffsetPtr<float> m_Data;
};

// In the 32-bit layout the xform takes 48 bytes, which puts the count at byte 48 and the link at
// 52.
struct XformThenFloats
{
    trovel::xform m_X;
    uint32_t m_Count = 0;
    trovel::OffsetPtr<float> m_Data;
};
}

namespace blobtransfer
{
using clone_blob_tests::CountedFloats;
using clone_blob_tests::XformThenFloats;
// An explicit specialization must be declared in a namespace enclosing the template, and before
// the first use that would instantiate it. That is why blobtransfer is reopened here, ahead of the
// tests.
template<>
const char* BlobRecord<CountedFloats>::GetTypeString() { return "CountedFloats"; }
template<>
template<class TransferFunction>
void BlobRecord<CountedFloats>::Transfer(TransferFunction& transfer)
{
    TransferBlobValueArray<float>(transfer, record->m_Count, record->m_Data, "m_Data");
}

template<>
const char* BlobRecord<XformThenFloats>::GetTypeString() { return "XformThenFloats"; }
template<>
template<class TransferFunction>
void BlobRecord<XformThenFloats>::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(record->m_X, "m_X");
    TransferBlobValueArray<float>(transfer, record->m_Count, record->m_Data, "m_Data");
}
}

namespace clone_blob_tests
{
using namespace trovel;

// Copying the bytes reads a word at any offset, whatever its alignment and the type stored there.
uint32_t WordAt(const void* blob, size_t at)
{
    uint32_t word;
    std::memcpy(&word, static_cast<const uint8_t*>(blob) + at, 4);
    return word;
}

float FloatAt(const void* blob, size_t at)
{
    float value;
    std::memcpy(&value, static_cast<const uint8_t*>(blob) + at, 4);
    return value;
}

TEST(CloneBlob, CountAndLinkToTwoFloatsIsTwentyBytes)
{
    float values[2] = {1.5f, -2.0f};
    CountedFloats root;
    root.m_Count = 2;
    root.m_Data.Set(values);
    memory::TrovelAllocator& heap = AnimationTest::HeapAllocator();
    uint32_t size = 0;
    void* blob = CloneBlob(&root, heap, size, kBlobLayout32);
    ASSERT_NE(nullptr, blob);
    // 4 bytes of count, 8 of link and 2 * 4 of floats. The link at byte 4 holds a distance from
    // its own position, so 8 leads to byte 12, right behind the root. The word at byte 8 is the
    // link's upper half.
    EXPECT_EQ(20u, size);
    EXPECT_EQ(2u, WordAt(blob, 0));
    EXPECT_EQ(8u, WordAt(blob, 4));
    EXPECT_EQ(0u, WordAt(blob, 8));
    EXPECT_EQ(1.5f, FloatAt(blob, 12));
    EXPECT_EQ(-2.0f, FloatAt(blob, 16));
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(blob) % 16);
    heap.Deallocate(blob);
}

TEST(CloneBlob, XformFirstPadsTheRootToItsAlignment)
{
    float values[2] = {3.0f, 4.0f};
    XformThenFloats root;
    root.m_X.t = float4(1, 2, 3, 0);
    root.m_Count = 2;
    root.m_Data.Set(values);
    memory::TrovelAllocator& heap = AnimationTest::HeapAllocator();
    uint32_t size = 0;
    void* blob = CloneBlob(&root, heap, size, kBlobLayout32);
    ASSERT_NE(nullptr, blob);
    // The root's fields end at 48 + 4 + 8 = 60 and are padded to 64, a multiple of 16; the floats
    // follow and end at 72. The link at byte 52 therefore holds 12 to reach 64.
    EXPECT_EQ(72u, size);
    EXPECT_EQ(2.0f, FloatAt(blob, 4));
    EXPECT_EQ(1.0f, FloatAt(blob, 28)); // q.w of the identity rotation
    EXPECT_EQ(2u, WordAt(blob, 48));
    EXPECT_EQ(12u, WordAt(blob, 52));
    EXPECT_EQ(0u, WordAt(blob, 56));
    // These four bytes are the padding, which must be zero and not leftover memory.
    EXPECT_EQ(0u, WordAt(blob, 60));
    EXPECT_EQ(3.0f, FloatAt(blob, 64));
    EXPECT_EQ(4.0f, FloatAt(blob, 68));
    heap.Deallocate(blob);
}

TEST(CloneBlob, EmptyArrayClonesToANullLink)
{
    // Count 0 and a null link: nothing follows the 12-byte root, and a stored distance of 0 stands
    // for null.
    CountedFloats root;
    memory::TrovelAllocator& heap = AnimationTest::HeapAllocator();
    uint32_t size = 0;
    void* blob = CloneBlob(&root, heap, size, kBlobLayout32);
    ASSERT_NE(nullptr, blob);
    EXPECT_EQ(12u, size);
    EXPECT_EQ(0u, WordAt(blob, 4));
    heap.Deallocate(blob);
}

TEST(CloneBlob, RefusingAllocatorStillReportsTheSize)
{
    float values[2] = {1.0f, 2.0f};
    CountedFloats root;
    root.m_Count = 2;
    root.m_Data.Set(values);
    alignas(16) uint8_t buffer[64];
    // One byte short of the 20 needed. The size is reported all the same, so a caller can find the
    // room and try again.
    memory::InPlaceAllocator tooSmall(buffer, 19);
    uint32_t size = 0;
    EXPECT_EQ(nullptr, CloneBlob(&root, tooSmall, size, kBlobLayout32));
    EXPECT_EQ(20u, size);
    // The buffer's 16-byte alignment lets the clone start at its first byte and fit exactly.
    // Nothing is deallocated, since the buffer is on the stack.
    memory::InPlaceAllocator exact(buffer, 20);
    EXPECT_EQ(static_cast<void*>(buffer), CloneBlob(&root, exact, size, kBlobLayout32));
}

// A host-layout copy is a blob this process can use: one block whose links
// resolve inside it, storing the same bytes as the original.
TEST(CloneBlob, HostCopyOfAControllerIsWholeAndStoresTheSame)
{
    controller_test_support::ControllerHolder source;
    std::map<uint32_t, EngineString> paths;
    source.blob = controller_test_support::MakeFixture(source.allocator, paths);
    ASSERT_NE(nullptr, source.blob);
    memory::TrovelAllocator& heap = AnimationTest::HeapAllocator();
    uint32_t size = 0;
    void* copy = CloneControllerConstant(source.blob, heap, size);
    ASSERT_NE(nullptr, copy);
    controller_test_support::ControllerHolder cloned;
    cloned.blob = static_cast<ControllerConstant*>(copy);
    EXPECT_EQ(nullptr, FindControllerConstantFault(cloned.blob));
    const uint8_t* begin = static_cast<const uint8_t*>(copy);
    // A state reached through two arrays of links. Its address must lie from copy up to, but not
    // including, copy + size; a link left pointing into the original would fall outside.
    const StateConstant* blend = cloned.blob->m_StateMachineArray[0]->m_StateConstantArray[2].Get();
    EXPECT_GE(reinterpret_cast<const uint8_t*>(blend), begin);
    EXPECT_LT(reinterpret_cast<const uint8_t*>(blend), begin + size);
    EXPECT_EQ(ToVector(WriteSequential(source, 0)), ToVector(WriteSequential(cloned, 0)));
    // The block came from the heap allocator and goes back to it below, so the holder lets go of
    // it first.
    cloned.blob = nullptr;
    heap.Deallocate(copy);
    // The 32-bit size is what a controller stores with its blob.
    EXPECT_LT(GetControllerConstantSize(source.blob), size);
    EXPECT_GT(GetControllerConstantSize(source.blob), 0u);
}
}

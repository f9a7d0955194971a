#pragma once
#include <cstdint>

// Transfer flags: the u32 word every transfer object carries. Each bit is
// defined here once; class transfers test them by name.
enum TransferInstructionFlags : uint32_t
{
    kNoTransferInstructionFlags = 0,
    // References are (m_FileID, m_PathID) pairs local to the file and go
    // through the persistent manager; without it a reference is its instance ID.
    kReadWriteFromSerializedFile = 0x1,
    // Nodes whose meta flags hold kMetaFlagNoIndex get index -1.
    kOmitIndexForMarkedFields = 0x20,
    // The data is byte-reversed (a big-endian file): every multi-byte value is swapped.
    kSwapEndianess = 0x200,
    // Type tree built to compare with a stored one.
    kBuildTypeTreeForComparison = 0x2000,
    // Copying or cloning through memory: classes leave out the links that must not be copied.
    kPerformCopyThroughMemory = 0x4000,
    // References read in file-local form resolve through the persistent manager's thread-safe path.
    kThreadedReferenceResolution = 0x800000
};

// Field meta flags: given to BeginTransfer and PushMetaFlag, stored in type-tree nodes.
enum TransferMetaFlags : uint32_t
{
    kNoTransferMetaFlags = 0,
    // Both children of a reference and the "Array" node of a string.
    kMetaFlagHideInEditor = 0x1,
    // The reference is followed by the ID collector.
    kMetaFlagStrongPPtr = 0x40,
    // The node takes no index when kOmitIndexForMarkedFields is set.
    kMetaFlagNoIndex = 0x1000,
    // Align after this field: the position is rounded up to a multiple of 4.
    kMetaFlagAlignBytes = 0x4000,
    // Some descendant aligns, so the size cannot be taken from byte sizes alone.
    kMetaFlagAnyChildUsesAlignBytes = 0x8000,
    // A component's m_GameObject reference (given together with 0x40 and 0x1).
    kMetaFlagGameObjectLink = 0x10000,
    // A vector or quaternion value: the node of a Vector2f/3f/4f, Quaternionf or AABB member.
    kMetaFlagVectorValue = 0x200000
};

// Rounds an absolute position up to a multiple of 4.
inline uint32_t AlignPosition4(uint32_t position) { return (position + 3u) & ~3u; }

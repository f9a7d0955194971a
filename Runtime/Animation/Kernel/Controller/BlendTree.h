#pragma once
#include <cstdint>
#include "Runtime/Animation/Kernel/Shared/OffsetPtr.h"

namespace trovel
{
namespace memory { class Allocator; }
struct ValueArrayConstant;
struct ValueArray;
struct ClipMuscleConstant;

struct float2
{
    float x, y;
};

enum BlendTreeNodeType
{
    kBlendSimple1D = 0,
    kBlendSimpleDirectional2D = 1,
    kBlendFreeformDirectional2D = 2,
    kBlendFreeformCartesian2D = 3,
    kBlendDirect = 4
};

enum { kBlendTreeNoClip = 0xFFFFFFFFu };

struct MotionNeighborList
{
    uint32_t m_NeighborCount;
    OffsetPtr<uint32_t> m_NeighborArray; // child indices
};

struct Blend1dDataConstant
{
    uint32_t m_ChildThresholdCount;
    OffsetPtr<float> m_ChildThresholdArray; // one per child, ascending
};

// The pair arrays hold child count squared entries, pair (i, j) at j x count + i.
struct Blend2dDataConstant
{
    uint32_t m_ChildPositionCount;
    OffsetPtr<float2> m_ChildPositionArray;
    uint32_t m_ChildMagnitudeCount;
    OffsetPtr<float> m_ChildMagnitudeArray;
    uint32_t m_ChildPairVectorCount;
    OffsetPtr<float2> m_ChildPairVectorArray;
    uint32_t m_ChildPairAvgMagInvCount;
    OffsetPtr<float> m_ChildPairAvgMagInvArray;
    uint32_t m_ChildNeighborListCount;
    OffsetPtr<MotionNeighborList> m_ChildNeighborListArray;
};

struct BlendDirectDataConstant
{
    uint32_t m_ChildBlendEventIDCount;
    OffsetPtr<uint32_t> m_ChildBlendEventIDArray; // parameter per child, kBlendTreeNoClip for none
    bool m_NormalizedBlendValues;
};

struct BlendTreeNodeConstant
{
    uint32_t m_BlendType; // BlendTreeNodeType
    uint32_t m_BlendEventID;
    uint32_t m_BlendEventYID;
    uint32_t m_ChildCount;
    OffsetPtr<uint32_t> m_ChildIndices; // node indices, each after this node
    OffsetPtr<Blend1dDataConstant> m_Blend1dData;
    OffsetPtr<Blend2dDataConstant> m_Blend2dData;
    OffsetPtr<BlendDirectDataConstant> m_BlendDirectData;
    uint32_t m_ClipID; // a leaf's clip index; kBlendTreeNoClip for an inner node
    float m_Duration;  // the leaf's duration scale
    float m_CycleOffset;
    bool m_Mirror;
};

// Node 0 is the root; every node comes before its children.
struct BlendTreeConstant
{
    uint32_t m_NodeCount;
    OffsetPtr<OffsetPtr<BlendTreeNodeConstant> > m_NodeArray;
};

struct BlendTreeInput
{
    OffsetPtr<const ValueArrayConstant> m_Constant; // the parameters
    OffsetPtr<const ValueArray> m_Values;           // null until set
};

struct BlendTreeNodeOutput
{
    float m_BlendValue; // weight
    uint32_t m_ID;      // clip ID; kBlendTreeNoClip for an unused record
    float m_TimeScale;
    bool m_Mirror;
    float m_CycleOffset;

    BlendTreeNodeOutput() : m_BlendValue(0.0f), m_ID(0), m_TimeScale(1.0f), m_Mirror(false), m_CycleOffset(0.0f) {}
};

struct BlendTreeOutput
{
    uint32_t m_MaxBlendedClip; // capacity
    OffsetPtr<BlendTreeNodeOutput> m_OutputBlendArray;
    float m_Duration;
};

// Scratch of one evaluation, n entries each: n covers the node count and the largest child count.
struct BlendTreeWorkspace
{
    uint32_t m_Count;
    OffsetPtr<float> m_NodeWeights;
    OffsetPtr<float> m_ChildWeights;
    OffsetPtr<float> m_ChildScratch;
    OffsetPtr<float2> m_ChildInputVectors;
};

BlendTreeInput* CreateBlendTreeInput(memory::Allocator& alloc);
void DestroyBlendTreeInput(BlendTreeInput* input, memory::Allocator& alloc);
BlendTreeOutput* CreateBlendTreeOutput(uint32_t capacity, memory::Allocator& alloc);
void DestroyBlendTreeOutput(BlendTreeOutput* output, memory::Allocator& alloc);
BlendTreeWorkspace* CreateBlendTreeWorkspace(uint32_t count, memory::Allocator& alloc);
void DestroyBlendTreeWorkspace(BlendTreeWorkspace* workspace, memory::Allocator& alloc);

// The most leaves that can carry weight at once (0 for an empty tree): the output's capacity.
uint32_t GetBlendTreeMaxLeafCount(const BlendTreeConstant* tree);

// Turns the parameters into weighted leaves and the blended duration. Leaf k
// (in node order, weighted or not) takes its clip length from
// clipTable[clipOffset + k] (0 for a null entry, an entry past the table's
// clipCount or no table). A node whose parameter is missing gives its
// children no weight.
void EvaluateBlendTree(const BlendTreeConstant* tree, const BlendTreeInput* input, BlendTreeOutput* output,
                       BlendTreeWorkspace* workspace, const ClipMuscleConstant* const* clipTable, uint32_t clipCount,
                       uint32_t clipOffset);

// The child weights of one node of types 0-3 from the parameter values.
void ComputeBlendNodeWeights(const BlendTreeNodeConstant* node, BlendTreeWorkspace* workspace, float* weights, float x,
                             float y);
}

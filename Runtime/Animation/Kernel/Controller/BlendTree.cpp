/*
 * Turns parameter values into a weighted list of clips and one blended duration. Evaluation is a
 * single pass over the node array: the root starts with weight 1, each inner node splits its
 * weight among its children by its blend type, and each leaf with weight becomes an output record.
 * The pass has no recursion and depends on parents being stored before their children. The
 * workspace carries node weights between steps and lends scratch space to the weight functions, so
 * one workspace serves one evaluation at a time. The output's capacity is fixed at creation, and a
 * separate recursive count over the tree tells how large it needs to be.
 */
#include "Runtime/Animation/Kernel/Controller/BlendTree.h"

#include <algorithm>
#include <cmath>
#include "Runtime/Animation/Kernel/Clips/MuscleClip.h"
#include "Runtime/Animation/Kernel/Shared/TrovelAllocator.h"
#include "Runtime/Animation/Kernel/Clips/ValueArray.h"

namespace trovel
{
namespace
{
const float kBlendTreePi = 3.14159265358979f;

// The comparison is exact because it guards divisions by length: only a vector at the origin has
// no direction at all.
bool IsBlendOrigin(const float2& v)
{
    return v.x == 0.0f && v.y == 0.0f;
}

float BlendLength(const float2& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}

// A float parameter's value; false when the input has no float of that ID.
bool FindBlendParameter(const BlendTreeInput* input, uint32_t id, float& value)
{
    const ValueArrayConstant* constant = input->m_Constant.Get();
    const ValueArray* values = input->m_Values.Get();
    // The lookup has two steps: the ID gives a place in the description list, and the description
    // gives the place among the floats.
    const int32_t index = FindValueIndex(constant, id);
    if (index < 0 || values == nullptr)
        return false;
    const ValueConstant& description = constant->m_ValueArray[index];
    // A parameter of another type, or a float index past the stored values, counts as missing, so
    // the array is not read out of range.
    if (description.m_Type != kFloatType || description.m_Index >= values->m_FloatCount)
        return false;
    value = values->m_FloatValues[description.m_Index];
    return true;
}

// The hat function of child i over the thresholds. Two equal thresholds
// around the value leave the lower child 0, so the higher one takes it whole.
void ComputeSimple1DWeights(const float* thresholds, uint32_t count, float* weights, float value)
{
    if (count == 0)
        return;
    // Clamping gives the end children full weight outside the range. The empty case has to leave
    // first, since count - 1 would wrap around.
    const float b = std::min(std::max(value, thresholds[0]), thresholds[count - 1]);
    for (uint32_t i = 0; i < count; ++i)
    {
        const float t = thresholds[i];
        float w;
        // With thresholds 0, 1, 3 and value 2.5, child 0 gets 0 because threshold 1 is already
        // below the value, child 1 gets (2.5 - 3) / (1 - 3) = 0.25 and child 2 gets (2.5 - 1) / (3
        // - 1) = 0.75. At most two neighbouring children have weight, which MaxLeafCountBelow
        // relies on.
        if (t <= b)
        {
            if (i + 1 == count)
                w = 1.0f;
            else if (thresholds[i + 1] < b)
                w = 0.0f;
            else
            {
                const float span = t - thresholds[i + 1];
                w = span != 0.0f ? (b - thresholds[i + 1]) / span : 0.0f;
            }
        }
        else if (i == 0)
            w = 1.0f;
        else if (thresholds[i - 1] > b)
            w = 0.0f;
        else
            w = (b - thresholds[i - 1]) / (t - thresholds[i - 1]);
        weights[i] = w;
    }
}

// Finds the nearest child direction on each side of the point, then writes the point as a mix of
// those two children and the centre.
void ComputeSimpleDirectionalWeights(const float2* positions, uint32_t count, float* weights, const float2& p)
{
    std::fill(weights, weights + count, 0.0f);
    if (count == 0)
        return;
    if (count == 1)
    {
        weights[0] = 1.0f;
        return;
    }
    int32_t centre = -1;
    // The origin has no direction to compare with, so the first child placed there takes
    // everything, or all children share equally when there is none.
    if (IsBlendOrigin(p))
    {
        for (uint32_t i = 0; i < count; ++i)
            if (IsBlendOrigin(positions[i]))
            {
                weights[i] = 1.0f;
                return;
            }
        std::fill(weights, weights + count, 1.0f / float(count));
        return;
    }
    // a is the best child with the point on its counter-clockwise side, b the best of the rest,
    // including one lying exactly in the point's direction. The low starting values let a child
    // with a negative dot product be chosen as well.
    int32_t a = -1, b = -1;
    float bestA = -100000.0f, bestB = -100000.0f;
    for (uint32_t i = 0; i < count; ++i)
    {
        const float2& pos = positions[i];
        if (IsBlendOrigin(pos))
        {
            if (centre >= 0)
                return; // two centre children: no weights at all
            centre = int32_t(i);
            continue;
        }
        // Children are compared by direction alone, so their distance does not matter. When two
        // share a direction, the first one is kept.
        const float length = BlendLength(pos);
        const float2 d = {pos.x / length, pos.y / length};
        const float cross = d.x * p.y - d.y * p.x;
        const float dot = d.x * p.x + d.y * p.y;
        if (cross > 0.0f)
        {
            if (dot > bestA)
            {
                bestA = dot;
                a = int32_t(i);
            }
        }
        else if (dot > bestB)
        {
            bestB = dot;
            b = int32_t(i);
        }
    }
    // If one side has no child, the centre share stays 1 and the whole weight goes through the
    // last step below.
    float c = 1.0f;
    if (a >= 0 && b >= 0)
    {
        const float2& pa = positions[a];
        const float2& pb = positions[b];
        const float determinant = pb.x * pa.y - pb.y * pa.x;
        if (determinant != 0.0f) // parallel directions span nothing: the centre takes it all
        {
            // Solves p = wa x pa + wb x pb by Cramer's rule. With pa = (1, 0), pb = (0, 1) and p =
            // (0.25, 0.5), wa is 0.25, wb is 0.5 and the centre keeps 0.25.
            float wb = (p.x * pa.y - p.y * pa.x) / determinant;
            float wa = (pb.x * p.y - pb.y * p.x) / determinant;
            c = 1.0f - wa - wb;
            // The point lies beyond the line between the two children, so they are rescaled to sum
            // to 1. For p = (1, 1) in the same setup both weights are 1, the centre would be -1,
            // and the result is 0.5, 0.5 and 0.
            if (c < 0.0f)
            {
                const float sum = wa + wb;
                wa /= sum;
                wb /= sum;
                c = 0.0f;
            }
            else if (c > 1.0f)
            {
                wa = wb = 0.0f;
                c = 1.0f;
            }
            weights[a] = wa;
            weights[b] = wb;
        }
    }
    // Without a centre child its share is spread over all children, a and b included, so the total
    // stays 1. With four children and a share of 0.25, each one gains 0.0625.
    if (centre >= 0)
        weights[centre] = c;
    else
        for (uint32_t i = 0; i < count; ++i)
            weights[i] += c / float(count);
}

// Divides by the sum when it is above 0; else every child gets an equal share.
void NormalizeBlendWeights(float* weights, uint32_t count)
{
    float sum = 0.0f;
    for (uint32_t i = 0; i < count; ++i)
        sum += weights[i];
    for (uint32_t i = 0; i < count; ++i)
        weights[i] = sum > 0.0f ? weights[i] / sum : 1.0f / float(count);
}

// Each child starts with its full weight and every neighbour may only lower it, so the strictest
// neighbour decides. The first loop fills inputs with the point relative to each child, and it
// must finish first because the second loop also reads the entries of neighbours.
void ComputeFreeformWeights(const Blend2dDataConstant* data, uint32_t count, bool directional, float2* inputs,
                            float* weights, const float2& p)
{
    const float2* positions = data->m_ChildPositionArray.Get();
    const float2* pairs = data->m_ChildPairVectorArray.Get();
    const float* pairScalars = data->m_ChildPairAvgMagInvArray.Get();
    const MotionNeighborList* neighbours = data->m_ChildNeighborListArray.Get();
    const float pLength = BlendLength(p);
    for (uint32_t i = 0; i < count; ++i)
    {
        const float2& pos = positions[i];
        if (directional)
        {
            float angle = 0.0f;
            if (!IsBlendOrigin(p) && !IsBlendOrigin(pos))
            {
                const float cosine = (pos.x * p.x + pos.y * p.y) / (BlendLength(pos) * pLength);
                // Rounding can push the cosine slightly past 1 in size, where acos gives NaN,
                // hence the clamp. acos also loses the side, which the cross product below
                // restores as the sign of the angle.
                angle = std::acos(std::min(std::max(cosine, -1.0f), 1.0f));
                if (pos.x * p.y - pos.y * p.x < 0.0f)
                    angle = -angle;
            }
            inputs[i] = {angle, pLength - data->m_ChildMagnitudeArray[i]};
        }
        else
            inputs[i] = {p.x - pos.x, p.y - pos.y};
    }
    // Neighbour lists are optional. Without them no pair limits apply: a cartesian node shares its
    // weight equally, and a directional one goes by angle alone.
    const bool hasNeighbours = data->m_ChildNeighborListCount >= count && neighbours != nullptr;
    for (uint32_t i = 0; i < count; ++i)
    {
        // A directional child fades with its angle to the point: full weight straight ahead, half
        // at a right angle, none directly behind.
        float weight = directional ? 1.0f - std::fabs(inputs[i].x) / kBlendTreePi : 1.0f;
        const uint32_t neighbourCount = hasNeighbours ? neighbours[i].m_NeighborCount : 0;
        for (uint32_t n = 0; n < neighbourCount && weight > 0.0f; ++n)
        {
            const uint32_t j = neighbours[i].m_NeighborArray[n];
            // An index past the child count would read outside the pair arrays, so that neighbour
            // is skipped.
            if (j >= count || (!directional && j == i))
                continue;
            const float2 pair = pairs[j * count + i];
            const float s = pairScalars[j * count + i];
            float h;
            if (directional)
            {
                // A child at the origin has no angle of its own, so the angle between the point
                // and the other child replaces the stored one. With the point itself at the
                // origin, the pair's angle is used on both sides of the product.
                float a = pair.x;
                float v = inputs[i].x;
                if (IsBlendOrigin(positions[i]))
                    a = inputs[j].x;
                else if (IsBlendOrigin(positions[j]))
                    a = inputs[i].x;
                else if (a == 0.0f || IsBlendOrigin(p))
                    v = a;
                // The divisor is computed after the substitutions above, since they can turn its
                // angle term into 0.
                const float denominator = a * a + pair.y * pair.y;
                if (denominator == 0.0f)
                    continue; // no spread between the two: no constraint
                h = 1.0f - (a * v + pair.y * s * inputs[i].y) / denominator;
            }
            else
                h = 1.0f - (inputs[i].x * pair.x + inputs[i].y * pair.y) * s;
            // At the child's own position the inputs are 0 and h is 1, so nothing is taken away.
            // In the cartesian case a pair vector (2, 0) with scalar 0.25 and input (1, 0) gives h
            // = 1 - 2 x 0.25 = 0.5. An h of 0 or less also ends the loop through its weight test.
            weight = h > 0.0f ? std::min(weight, h) : 0.0f;
        }
        weights[i] = std::max(weight, 0.0f);
    }
    // The separate minimums need not add up to 1, so they are scaled here. If every child was
    // reduced to 0, they all share equally.
    NormalizeBlendWeights(weights, count);
}

// Each child has a parameter of its own here instead of a position in a shared blend space. A
// child without an entry, with the no-clip ID or with a missing parameter gets 0 while its
// siblings keep their weights.
void ComputeDirectWeights(const BlendTreeNodeConstant* node, const BlendTreeInput* input, float* weights)
{
    const BlendDirectDataConstant* data = node->m_BlendDirectData.Get();
    const uint32_t count = node->m_ChildCount;
    float sum = 0.0f;
    for (uint32_t k = 0; k < count; ++k)
    {
        float v = 0.0f;
        if (data != nullptr && k < data->m_ChildBlendEventIDCount)
        {
            const uint32_t id = data->m_ChildBlendEventIDArray[k];
            if (id == kBlendTreeNoClip || !FindBlendParameter(input, id, v))
                v = 0.0f;
        }
        weights[k] = std::max(0.0f, v);
        sum += v;
    }
    // Normalising only scales down: 1.5 and 0.5 become 0.75 and 0.25, while 0.5 and 0.25 stay as
    // they are. Without the flag the weights may add up to more than 1.
    if (data != nullptr && data->m_NormalizedBlendValues && sum > 1.0f)
        for (uint32_t k = 0; k < count; ++k)
            weights[k] /= sum;
}

uint32_t MaxLeafCountBelow(const BlendTreeConstant* tree, uint32_t index)
{
    const BlendTreeNodeConstant* node = tree->m_NodeArray[index].Get();
    const uint32_t own = node->m_ClipID != kBlendTreeNoClip ? 1 : 0;
    uint32_t result = own;
    uint32_t previous = 0;
    for (uint32_t k = 0; k < node->m_ChildCount; ++k)
    {
        const uint32_t child = node->m_ChildIndices[k];
        // Children come after their parent; anything else would loop.
        const uint32_t count = child > index && child < tree->m_NodeCount ? MaxLeafCountBelow(tree, child) : 0;
        // A 1D node weights at most two adjacent children, so the largest neighbouring pair
        // counts. Children with 1, 3 and 2 leaves give max(1, 4, 5) = 5, whereas the other types
        // may weight them all and give 6.
        if (node->m_BlendType == kBlendSimple1D)
            result = std::max(result, count + previous);
        else
            result += count;
        previous = count;
    }
    return result;
}
}

BlendTreeInput* CreateBlendTreeInput(memory::Allocator& alloc)
{
    return alloc.Construct<BlendTreeInput>();
}

void DestroyBlendTreeInput(BlendTreeInput* input, memory::Allocator& alloc)
{
    alloc.Deallocate(input);
}

BlendTreeOutput* CreateBlendTreeOutput(uint32_t capacity, memory::Allocator& alloc)
{
    BlendTreeOutput* output = alloc.Construct<BlendTreeOutput>();
    if (output == nullptr)
        return nullptr;
    // Set before the records are allocated, so if that fails the output is still usable with a
    // capacity of 0, and evaluation writes no records to it.
    output->m_MaxBlendedClip = 0;
    output->m_Duration = 0.0f;
    BlendTreeNodeOutput* records = alloc.ConstructArray<BlendTreeNodeOutput>(capacity);
    if (records != nullptr)
    {
        output->m_OutputBlendArray.Set(records);
        output->m_MaxBlendedClip = capacity;
    }
    return output;
}

void DestroyBlendTreeOutput(BlendTreeOutput* output, memory::Allocator& alloc)
{
    if (output == nullptr)
        return;
    // The records go first, because the pointer to them is stored inside the output.
    alloc.Deallocate(output->m_OutputBlendArray.Get());
    alloc.Deallocate(output);
}

BlendTreeWorkspace* CreateBlendTreeWorkspace(uint32_t count, memory::Allocator& alloc)
{
    BlendTreeWorkspace* workspace = alloc.Construct<BlendTreeWorkspace>();
    if (workspace == nullptr)
        return nullptr;
    // The count stays 0 until all four arrays are known to exist. Evaluation compares it with the
    // node count, so a partly built workspace is turned down there, while the pointers already
    // stored let the destroy function find what was allocated.
    workspace->m_Count = 0;
    float* nodeWeights = alloc.ConstructArray<float>(count);
    float* childWeights = alloc.ConstructArray<float>(count);
    float* scratch = alloc.ConstructArray<float>(count);
    float2* vectors = alloc.ConstructArray<float2>(count);
    workspace->m_NodeWeights.Set(nodeWeights);
    workspace->m_ChildWeights.Set(childWeights);
    workspace->m_ChildScratch.Set(scratch);
    workspace->m_ChildInputVectors.Set(vectors);
    if (count != 0 && nodeWeights != nullptr && childWeights != nullptr && scratch != nullptr && vectors != nullptr)
        workspace->m_Count = count;
    return workspace;
}

void DestroyBlendTreeWorkspace(BlendTreeWorkspace* workspace, memory::Allocator& alloc)
{
    if (workspace == nullptr)
        return;
    // All four arrays must be released before the workspace that holds their pointers.
    alloc.Deallocate(workspace->m_NodeWeights.Get());
    alloc.Deallocate(workspace->m_ChildWeights.Get());
    alloc.Deallocate(workspace->m_ChildScratch.Get());
    alloc.Deallocate(workspace->m_ChildInputVectors.Get());
    alloc.Deallocate(workspace);
}

uint32_t GetBlendTreeMaxLeafCount(const BlendTreeConstant* tree)
{
    // The recursion reads its node without checking, so a null or empty tree has to be caught
    // here.
    return tree != nullptr && tree->m_NodeCount != 0 ? MaxLeafCountBelow(tree, 0) : 0;
}

// The weights buffer needs one entry per child, and so do the workspace's input vectors for the
// freeform types. A 1D node ignores y.
void ComputeBlendNodeWeights(const BlendTreeNodeConstant* node, BlendTreeWorkspace* workspace, float* weights, float x,
                             float y)
{
    const uint32_t count = node->m_ChildCount;
    switch (node->m_BlendType)
    {
        case kBlendSimple1D:
        {
            const Blend1dDataConstant* data = node->m_Blend1dData.Get();
            if (data != nullptr && data->m_ChildThresholdCount >= count)
                ComputeSimple1DWeights(data->m_ChildThresholdArray.Get(), count, weights, x);
            else
                std::fill(weights, weights + count, 0.0f);
            break;
        }
        case kBlendSimpleDirectional2D:
        case kBlendFreeformDirectional2D:
        case kBlendFreeformCartesian2D:
        {
            const Blend2dDataConstant* data = node->m_Blend2dData.Get();
            const bool freeform = node->m_BlendType != kBlendSimpleDirectional2D;
            // Pair data is stored for every ordered pair, hence count x count. Data that is too
            // short gives every child 0 instead of being read past its end. Neighbour lists are
            // not required here because ComputeFreeformWeights can work without them.
            const bool complete = data != nullptr && data->m_ChildPositionCount >= count &&
                                  (!freeform || (data->m_ChildMagnitudeCount >= count &&
                                                 data->m_ChildPairVectorCount >= count * count &&
                                                 data->m_ChildPairAvgMagInvCount >= count * count));
            const float2 p = {x, y};
            if (!complete)
                std::fill(weights, weights + count, 0.0f);
            else if (!freeform)
                ComputeSimpleDirectionalWeights(data->m_ChildPositionArray.Get(), count, weights, p);
            else
                ComputeFreeformWeights(data, count, node->m_BlendType == kBlendFreeformDirectional2D,
                                       workspace->m_ChildInputVectors.Get(), weights, p);
            break;
        }
        // Direct nodes end up here with zeros, as their weights come from ComputeDirectWeights,
        // which needs the parameters and not just x and y.
        default:
            std::fill(weights, weights + count, 0.0f);
            break;
    }
}

void EvaluateBlendTree(const BlendTreeConstant* tree, const BlendTreeInput* input, BlendTreeOutput* output,
                       BlendTreeWorkspace* workspace, const ClipMuscleConstant* const* clipTable, uint32_t clipCount,
                       uint32_t clipOffset)
{
    BlendTreeNodeOutput* records = output->m_OutputBlendArray.Get();
    // Clears the whole capacity, so entries past the last one written cannot show clips from an
    // earlier evaluation.
    for (uint32_t r = 0; r < output->m_MaxBlendedClip; ++r)
        records[r].m_ID = kBlendTreeNoClip;
    output->m_Duration = 0.0f;
    const uint32_t nodeCount = tree != nullptr ? tree->m_NodeCount : 0;
    // The node weights need one entry per node. If they do not fit, the result is no clips and a
    // duration of 1, the same as for a tree in which no leaf has weight.
    if (nodeCount == 0 || workspace->m_Count < nodeCount)
    {
        output->m_Duration = 1.0f;
        return;
    }
    float* nodeWeights = workspace->m_NodeWeights.Get();
    float* childWeights = workspace->m_ChildWeights.Get();
    // Only the root is seeded. Every other node's weight must be written by its parent before the
    // loop reaches it, so the parent-first order keeps old workspace contents from being read.
    nodeWeights[0] = 1.0f;

    uint32_t leaf = 0;
    uint32_t written = 0;
    float total = 0.0f;
    float duration = 0.0f;
    for (uint32_t n = 0; n < nodeCount; ++n)
    {
        const BlendTreeNodeConstant* node = tree->m_NodeArray[n].Get();
        const float weight = nodeWeights[n];
        if (node->m_ClipID != kBlendTreeNoClip)
        {
            if (weight > 0.0f && written < output->m_MaxBlendedClip)
            {
                BlendTreeNodeOutput& record = records[written++];
                record.m_BlendValue = weight;
                record.m_ID = node->m_ClipID;
                // The time scale is the inverse of the duration scale: a leaf stretched to twice
                // its length plays at 0.5. A duration scale of 0 would divide by zero and gives 1
                // instead.
                record.m_TimeScale = node->m_Duration != 0.0f ? 1.0f / node->m_Duration : 1.0f;
                record.m_Mirror = node->m_Mirror;
                record.m_CycleOffset = node->m_CycleOffset;
                // A controller's leaves may reach past a clip list stored shorter than it.
                const uint64_t entry = uint64_t(clipOffset) + leaf;
                // The sum is made in 64 bits so that a large offset cannot wrap around to a valid
                // entry.
                const ClipMuscleConstant* clip = clipTable != nullptr && entry < clipCount ? clipTable[entry] : nullptr;
                const float clipLength = clip != nullptr ? clip->m_StopTime - clip->m_StartTime : 0.0f;
                // The absolute value keeps the length positive for a negative duration scale. A
                // clip of 2 seconds with scale 1.5 and weight 0.5 adds 1.5.
                duration += std::fabs(clipLength * node->m_Duration) * weight;
                total += weight;
            }
            // Counted for unweighted leaves too, so a leaf keeps the same clip table entry
            // whatever the parameters are.
            ++leaf;
            continue;
        }
        const uint32_t count = node->m_ChildCount;
        if (count == 0)
            continue;
        // The scratch arrays cannot hold this many children. Their node weights must still be set
        // to 0, or the loop would later read leftovers for them.
        if (count > workspace->m_Count)
        {
            for (uint32_t k = 0; k < count; ++k)
                if (node->m_ChildIndices[k] < nodeCount)
                    nodeWeights[node->m_ChildIndices[k]] = 0.0f;
            continue;
        }
        // A missing parameter gives the node's children no weight.
        bool found = true;
        if (node->m_BlendType == kBlendDirect)
            ComputeDirectWeights(node, input, childWeights);
        else
        {
            float x = 0.0f, y = 0.0f;
            // A 1D node needs only the first parameter. The 2D types need both, and one missing
            // parameter takes the weight from the whole node.
            found = FindBlendParameter(input, node->m_BlendEventID, x) &&
                    (node->m_BlendType == kBlendSimple1D || FindBlendParameter(input, node->m_BlendEventYID, y));
            if (found)
                ComputeBlendNodeWeights(node, workspace, childWeights, x, y);
        }
        for (uint32_t k = 0; k < count; ++k)
        {
            const uint32_t child = node->m_ChildIndices[k];
            // Weights multiply down the tree: a child share of 0.4 under a node of weight 0.5
            // gives 0.2. The 0 for a missing parameter is written explicitly because childWeights
            // was not filled in that case.
            if (child < nodeCount)
                nodeWeights[child] = found ? childWeights[k] * weight : 0.0f;
        }
    }
    // A total below 1 is scaled back up, so a lone 2-second clip at weight 0.5 gives 1 / 0.5 = 2
    // seconds and not 1. The zero total is handled first to avoid dividing by it.
    if (total == 0.0f)
        duration = 1.0f;
    else if (total < 1.0f)
        duration /= total;
    output->m_Duration = duration;
}
}

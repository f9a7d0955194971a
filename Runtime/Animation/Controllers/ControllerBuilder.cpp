/*
 * Turns an authored ControllerDescription into a ControllerConstant built in the caller's
 * allocator. BuildControllerConstant checks the parameter types, groups synchronized layers under
 * the layer they follow, builds one state machine per layer that is not synchronized, then the
 * layer records, and the parameters last. A BuildContext carries the allocator, the description,
 * the path map and the error text down through the state machine, motion and tree builders. A
 * failure is reported by writing the error and returning null or false, which the callers pass
 * straight up; what was already allocated or entered in the path map stays there.
 */
#include "Runtime/Animation/Controllers/ControllerBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include "Runtime/Animation/Kernel/Controller/BlendTree.h"
#include "Runtime/Animation/Kernel/Controller/ControllerConstant.h"
#include "Runtime/Animation/Kernel/Shared/TrovelAllocator.h"
#include "Runtime/Animation/Kernel/Clips/ValueArray.h"
#include "Runtime/Core/Utilities/Hashing/CRC32.h"

using namespace trovel;

namespace
{
// Records get at least 4-byte alignment: a type that needs 1 is raised to 4, one that needs 8
// keeps 8.
template<class T>
T* BuilderConstruct(memory::Allocator& allocator)
{
    return allocator.Construct<T>(std::max<size_t>(4, alignof(T)));
}

template<class T>
T* BuilderArray(memory::Allocator& allocator, size_t count)
{
    return allocator.ConstructArray<T>(count, std::max<size_t>(4, alignof(T)));
}

// Stores a list of records as an array of links plus its count. For an empty list the count
// becomes 0 and the array link is left as its record was constructed, with nothing allocated.
template<class T>
void SetLinks(OffsetPtr<OffsetPtr<T> >& array, uint32_t& count, const std::vector<T*>& records, memory::Allocator& allocator)
{
    count = static_cast<uint32_t>(records.size());
    if (records.empty())
        return;
    // The links are set one by one in the allocated array itself, so each is written at the
    // address where it stays.
    OffsetPtr<T>* links = BuilderArray<OffsetPtr<T> >(allocator, records.size());
    for (size_t i = 0; i < records.size(); ++i)
        links[i].Set(records[i]);
    array.Set(links);
}

// What the builders share during one build. It owns nothing: each member refers to an object of
// BuildControllerConstant's caller, so writes to `paths` and `error` are seen there directly.
struct BuildContext
{
    memory::Allocator& allocator;
    const ControllerDescription& description;
    std::map<uint32_t, EngineString>& paths;
    std::string& error;
};

// Hashes a text and records it under that hash in the path map. A text met twice keeps one entry,
// and if two texts share a hash the later one replaces the earlier.
uint32_t Remember(BuildContext& context, const std::string& text)
{
    const uint32_t hash = ControllerNameHash(text);
    context.paths[hash] = EngineString(text.c_str());
    return hash;
}

// Builds a transition's condition records and links them in description order. On an unknown
// parameter it returns false before SetLinks runs, so `array` and `count` are not touched.
bool BuildConditions(BuildContext& context, const std::vector<ControllerDescription::Condition>& conditions,
                     OffsetPtr<OffsetPtr<ConditionConstant> >& array, uint32_t& count)
{
    std::vector<ConditionConstant*> records;
    for (const ControllerDescription::Condition& condition : conditions)
    {
        // The search compares names, not hashes, so a condition cannot pass because its
        // parameter's hash happens to equal another's.
        bool known = false;
        for (const ControllerDescription::Parameter& parameter : context.description.parameters)
            known = known || parameter.name == condition.parameter;
        if (!known)
        {
            context.error = "a condition names the unknown parameter \"" + condition.parameter + "\"";
            return false;
        }
        ConditionConstant* record = BuilderConstruct<ConditionConstant>(context.allocator);
        record->m_ConditionMode = condition.mode;
        // The same hash of the same name becomes the parameter's m_ID in BuildParameters, which is
        // what ties the condition to its value.
        record->m_EventID = ControllerNameHash(condition.parameter);
        record->m_EventThreshold = condition.threshold;
        records.push_back(record);
    }
    SetLinks(array, count, records, context.allocator);
    return true;
}

typedef ControllerDescription::BlendNode BlendNode;

// Copies a vector into the allocator and returns the run, writing its length through `count`.
// Callers therefore set the link and the count in one statement. Unlike SetLinks it asks for an
// array even when the vector is empty.
template<class T>
T* CopyToBlob(memory::Allocator& allocator, const std::vector<T>& values, uint32_t& count)
{
    count = static_cast<uint32_t>(values.size());
    T* run = BuilderArray<T>(allocator, values.size());
    std::copy(values.begin(), values.end(), run);
    return run;
}

float2 NodePosition(const BlendNode& node)
{
    return {node.position[0], node.position[1]};
}

float PositionLength(const float2& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}

// The pair data the 2D kinds weigh each child against every other child by,
// pair (i, j) at j x count + i: cartesian, the vector from i to j and the
// inverse of its squared length; directional, the signed angle from i to j
// and the magnitude change over their average magnitude, and that average's
// inverse. Children at the origin have no direction: their angle is 0.
Blend2dDataConstant* Build2dData(BuildContext& context, const std::vector<BlendNode>& nodes, const BlendNode& parent)
{
    // BuildTree sends every accepted kind but the 1D one here, so 2D kinds other than this one
    // take the cartesian branch below. The child indices must have been range-checked before the
    // call, because they index `nodes` directly.
    const bool directional = parent.type == kBlendFreeformDirectional2D;
    const size_t count = parent.children.size();
    // From here on a child is known by its place in the parent's child list, not by its node
    // index; positions, magnitudes, pairs and neighbour lists share that numbering.
    std::vector<float2> positions;
    std::vector<float> magnitudes;
    for (uint32_t child : parent.children)
    {
        positions.push_back(NodePosition(nodes[child]));
        magnitudes.push_back(PositionLength(positions.back()));
    }
    // One entry per ordered pair, so 3 children take 9. The diagonal, a child paired with itself,
    // keeps these zeros because the loop skips it.
    std::vector<float2> pairs(count * count, float2{0.0f, 0.0f});
    std::vector<float> scalars(count * count, 0.0f);
    for (size_t j = 0; j < count; ++j)
    {
        for (size_t i = 0; i < count; ++i)
        {
            if (i == j)
                continue;
            const float2& a = positions[i];
            const float2& b = positions[j];
            // With 3 children, the pair from i = 0 to j = 2 lands at 2 * 3 + 0 = 6, and the
            // reverse pair at 0 * 3 + 2 = 2.
            const size_t at = j * count + i;
            if (!directional)
            {
                // For a = (1, 0) and b = (1, 2) the vector is (0, 2), the squared length 4 and the
                // stored inverse 0.25.
                pairs[at] = {b.x - a.x, b.y - a.y};
                const float squared = pairs[at].x * pairs[at].x + pairs[at].y * pairs[at].y;
                // Two children at the same position have squared length 0; they store 0 instead of
                // dividing by it.
                scalars[at] = squared > 0.0f ? 1.0f / squared : 0.0f;
                continue;
            }
            float angle = 0.0f;
            if (magnitudes[i] > 0.0f && magnitudes[j] > 0.0f)
            {
                const float cosine = (a.x * b.x + a.y * b.y) / (magnitudes[i] * magnitudes[j]);
                // Rounding can push the cosine of two parallel vectors slightly past 1 or -1,
                // where acos returns NaN, so it is clamped first.
                angle = std::acos(std::min(std::max(cosine, -1.0f), 1.0f));
                // The sign of the cross product gives the turning direction. From (1, 0) to (0, 1)
                // it is 1 and the angle stays +pi/2; the reverse pair has -1 and gets -pi/2. For
                // opposite vectors it is 0, so the angle stays positive.
                if (a.x * b.y - a.y * b.x < 0.0f)
                    angle = -angle;
            }
            // Magnitudes 1 and 3 average 2, so the stored inverse is 0.5 and the magnitude change
            // (3 - 1) * 0.5 = 1. If both are 0, the inverse and the change are 0 too.
            const float average = (magnitudes[i] + magnitudes[j]) * 0.5f;
            scalars[at] = average > 0.0f ? 1.0f / average : 0.0f;
            // This reads scalars[at], so the inverse has to be stored first.
            pairs[at] = {angle, (magnitudes[j] - magnitudes[i]) * scalars[at]};
        }
    }
    Blend2dDataConstant* data = BuilderConstruct<Blend2dDataConstant>(context.allocator);
    data->m_ChildPositionArray.Set(CopyToBlob(context.allocator, positions, data->m_ChildPositionCount));
    data->m_ChildMagnitudeArray.Set(CopyToBlob(context.allocator, magnitudes, data->m_ChildMagnitudeCount));
    data->m_ChildPairVectorArray.Set(CopyToBlob(context.allocator, pairs, data->m_ChildPairVectorCount));
    data->m_ChildPairAvgMagInvArray.Set(CopyToBlob(context.allocator, scalars, data->m_ChildPairAvgMagInvCount));
    // Every child is weighed against all the others.
    MotionNeighborList* lists = BuilderArray<MotionNeighborList>(context.allocator, count);
    data->m_ChildNeighborListCount = static_cast<uint32_t>(count);
    data->m_ChildNeighborListArray.Set(lists);
    // With 3 children, child 1 gets the list {0, 2}. A sole child gets an empty list.
    for (size_t i = 0; i < count; ++i)
    {
        std::vector<uint32_t> others;
        for (size_t j = 0; j < count; ++j)
            if (j != i)
                others.push_back(static_cast<uint32_t>(j));
        lists[i].m_NeighborArray.Set(CopyToBlob(context.allocator, others, lists[i].m_NeighborCount));
    }
    return data;
}

// One motion set's tree, its leaf clips in node order recorded in `leaves`.
// Null, with the reason, for nodes that do not make a tree the runtime reads.
BlendTreeConstant* BuildTree(BuildContext& context, const std::vector<BlendNode>& nodes, const std::string& where,
                             LeafInfoConstant& leaves)
{
    // `clips` gathers the leaves' clip indices and `records` one entry per node. The records keep
    // node order, which is why child indices can be copied into the blob unchanged.
    std::vector<uint32_t> clips;
    std::vector<BlendTreeNodeConstant*> records;
    for (size_t n = 0; n < nodes.size(); ++n)
    {
        const BlendNode& source = nodes[n];
        BlendTreeNodeConstant* node = BuilderConstruct<BlendTreeNodeConstant>(context.allocator);
        // The no-clip marker also stands for "no parameter" in the two event fields. A leaf keeps
        // it in both, a 1D node in the Y field, and an inner node in m_ClipID.
        node->m_BlendEventID = kBlendTreeNoClip;
        node->m_BlendEventYID = kBlendTreeNoClip;
        node->m_ClipID = kBlendTreeNoClip;
        node->m_Duration = 1.0f;
        records.push_back(node);
        if (source.motion >= 0)
        {
            // The runtime finds a leaf's clip by its place among the state's leaves.
            if (!clips.empty() && uint32_t(source.motion) != clips.front() + clips.size())
            {
                context.error = "the leaves of " + where + " do not play consecutive entries of the clip list";
                return nullptr;
            }
            // The duration below is the inverse of the time scale, so 0 has to be refused before
            // the division.
            if (source.timeScale == 0.0f)
            {
                context.error = "a leaf of " + where + " has the time scale 0";
                return nullptr;
            }
            node->m_ClipID = static_cast<uint32_t>(source.motion);
            // A leaf played at time scale 2 has the duration 0.5, one at 0.5 has 2. Inner nodes
            // keep the 1 set above.
            node->m_Duration = 1.0f / source.timeScale;
            clips.push_back(node->m_ClipID);
            // A leaf is finished here; its type, parameters and children are not looked at.
            continue;
        }
        // The test relies on the order of the enumerators: the 1D and 2D kinds must have values up
        // to kBlendFreeformCartesian2D, and kinds not built here must come after it.
        if (source.type > kBlendFreeformCartesian2D)
        {
            context.error = "node " + std::to_string(n) + " of " + where + " has the blend type " +
                            std::to_string(source.type) + ", which is none of the 1D and 2D kinds";
            return nullptr;
        }
        // Requiring a child to come after its parent rules out cycles and a node that is its own
        // child. The upper bound is what lets the threshold loop and Build2dData index `nodes`
        // without a test of their own.
        for (uint32_t child : source.children)
        {
            if (child <= n || child >= nodes.size())
            {
                context.error = "node " + std::to_string(n) + " of " + where + " has a child that is not a later node";
                return nullptr;
            }
        }
        node->m_BlendType = source.type;
        // The hash is taken without Remember; the name's text enters the path map when
        // BuildParameters handles the parameter itself.
        node->m_BlendEventID = ControllerNameHash(source.parameter);
        if (source.type != kBlendSimple1D)
            node->m_BlendEventYID = ControllerNameHash(source.parameterY);
        node->m_ChildIndices.Set(CopyToBlob(context.allocator, source.children, node->m_ChildCount));
        if (source.type == kBlendSimple1D)
        {
            std::vector<float> thresholds;
            for (uint32_t child : source.children)
                thresholds.push_back(nodes[child].threshold);
            // Equal neighbours pass, so 0, 0.5, 0.5 is accepted while 0, 1, 0.5 is refused.
            if (!std::is_sorted(thresholds.begin(), thresholds.end()))
            {
                context.error = "the thresholds of node " + std::to_string(n) + " of " + where + " are not in ascending order";
                return nullptr;
            }
            Blend1dDataConstant* data = BuilderConstruct<Blend1dDataConstant>(context.allocator);
            data->m_ChildThresholdArray.Set(CopyToBlob(context.allocator, thresholds, data->m_ChildThresholdCount));
            node->m_Blend1dData.Set(data);
        }
        else
            node->m_Blend2dData.Set(Build2dData(context, nodes, source));
    }
    // Leaves playing clips 5, 6 and 7 give the offset 5 and the IDs {5, 6, 7}; a tree without
    // leaves gives the offset 0 and no IDs.
    leaves.m_IndexOffset = clips.empty() ? 0 : clips.front();
    leaves.m_IDArray.Set(CopyToBlob(context.allocator, clips, leaves.m_IDCount));
    BlendTreeConstant* tree = BuilderConstruct<BlendTreeConstant>(context.allocator);
    SetLinks(tree->m_NodeArray, tree->m_NodeCount, records, context.allocator);
    return tree;
}

// A state's motion per motion set (the owning layer's, then each
// synchronized layer's): a tree of its own, a one-leaf tree for a clip, or
// none (no nodes).
bool BuildMotions(BuildContext& context, StateConstant* state, const std::vector<std::vector<BlendNode> >& motions,
                  const std::string& where)
{
    // The index array and the leaf array have one entry per motion set, while the tree array has
    // entries only for sets that have a motion.
    const uint32_t sets = static_cast<uint32_t>(motions.size());
    state->m_BlendTreeCount = sets;
    int32_t* index = BuilderArray<int32_t>(context.allocator, sets);
    LeafInfoConstant* leaves = BuilderArray<LeafInfoConstant>(context.allocator, sets);
    state->m_BlendTreeConstantIndexArray.Set(index);
    state->m_LeafInfoArray.Set(leaves);
    std::vector<BlendTreeConstant*> trees;
    for (uint32_t set = 0; set < sets; ++set)
    {
        // Sets holding a tree, nothing and a tree end up with the indices 0, -1, 1 and two linked
        // trees. A set without motion keeps its leaf record as constructed.
        index[set] = -1;
        if (motions[set].empty())
            continue;
        BlendTreeConstant* tree = BuildTree(context, motions[set], where, leaves[set]);
        // BuildTree has already written the reason to the context's error.
        if (tree == nullptr)
            return false;
        index[set] = static_cast<int32_t>(trees.size());
        trees.push_back(tree);
    }
    SetLinks(state->m_BlendTreeConstantArray, state->m_BlendTreeConstantCount, trees, context.allocator);
    return true;
}

// Wraps a single clip as a one-leaf tree, so BuildMotions handles clips and authored trees alike.
// The leaf keeps the default time scale 1. A negative index gives an empty list, which
// BuildMotions takes as no motion.
std::vector<BlendNode> ClipMotion(int32_t clip)
{
    std::vector<BlendNode> nodes;
    if (clip >= 0)
    {
        nodes.resize(1);
        nodes[0].motion = clip;
    }
    return nodes;
}

// `synced`: the synchronized layers that play this layer's machine, in set order.
StateMachineConstant* BuildStateMachine(BuildContext& context, const ControllerDescription::Layer& layer,
                                        const std::vector<const ControllerDescription::Layer*>& synced)
{
    const uint32_t stateCount = static_cast<uint32_t>(layer.states.size());
    // A layer without states passes whatever its defaultState is, since there is no index to check
    // it against.
    if (stateCount != 0 && layer.defaultState >= stateCount)
    {
        context.error = "layer \"" + layer.name + "\" has no default state " + std::to_string(layer.defaultState);
        return nullptr;
    }
    StateMachineConstant* machine = BuilderConstruct<StateMachineConstant>(context.allocator);
    machine->m_DefaultState = layer.defaultState;
    // Set 0 belongs to the owning layer and the synchronized layers follow from 1;
    // BuildControllerConstant numbers its layers' motion sets the same way.
    machine->m_MotionSetCount = static_cast<uint32_t>(1 + synced.size());
    std::vector<StateConstant*> states;
    for (size_t s = 0; s < layer.states.size(); ++s)
    {
        const ControllerDescription::State& source = layer.states[s];
        StateConstant* state = BuilderConstruct<StateConstant>(context.allocator);
        // State "Run" of layer "Base" enters two texts in the path map, "Run" here and "Base.Run"
        // for the path.
        state->m_NameID = Remember(context, source.name);
        state->m_PathID = Remember(context, layer.name + "." + source.name);
        state->m_FullPathID = state->m_PathID;
        state->m_Speed = source.speed;
        // An authored tree wins over the state's single clip. This first entry is the owning
        // layer's motion set, so it must go in before the followers'.
        std::vector<std::vector<BlendNode> > motions(1, source.tree.empty() ? ClipMotion(source.motion) : source.tree);
        // The followers are visited in the order that defines their set numbers. A follower whose
        // list is shorter than the states, say 2 entries for 3 states, has no motion for the rest.
        for (const ControllerDescription::Layer* follower : synced)
            motions.push_back(ClipMotion(s < follower->syncedMotions.size() ? follower->syncedMotions[s] : -1));
        if (!BuildMotions(context, state, motions, "state \"" + source.name + "\" of layer \"" + layer.name + "\""))
            return nullptr;
        states.push_back(state);
    }
    // Transitions are first sorted by source state and linked after the loop, because SetLinks
    // needs each list complete. Within a state they keep the description's order.
    std::vector<std::vector<TransitionConstant*> > own(stateCount);
    std::vector<TransitionConstant*> any;
    for (const ControllerDescription::Transition& source : layer.transitions)
    {
        // With 3 states, `from` may be -1 to 2 and `to` 0 to 2. The check must precede the name
        // lookups below, which index the states. In a layer without states no transition can pass.
        if (source.from >= int32_t(stateCount) || source.from < -1 || source.to < 0 || source.to >= int32_t(stateCount))
        {
            context.error = "a transition of layer \"" + layer.name + "\" names a missing state";
            return nullptr;
        }
        TransitionConstant* transition = BuilderConstruct<TransitionConstant>(context.allocator);
        if (!BuildConditions(context, source.conditions, transition->m_ConditionConstantArray,
                             transition->m_ConditionConstantCount))
            return nullptr;
        transition->m_DestinationState = static_cast<uint32_t>(source.to);
        // A transition from any state to "Run" in layer "Base" is remembered as "Base.Any -> Run".
        const std::string from = source.from < 0 ? "Any" : layer.states[size_t(source.from)].name;
        transition->m_FullPathID = Remember(context, layer.name + "." + from + " -> " + layer.states[size_t(source.to)].name);
        transition->m_TransitionDuration = source.duration;
        transition->m_TransitionOffset = source.offset;
        transition->m_HasExitTime = source.hasExitTime;
        transition->m_ExitTime = source.exitTime;
        transition->m_CanTransitionToSelf = source.canTransitionToSelf;
        if (source.from < 0)
            any.push_back(transition);
        else
            own[size_t(source.from)].push_back(transition);
    }
    // `states` and `own` are both indexed by the state's place in the layer, so each list meets
    // its own state.
    for (uint32_t s = 0; s < stateCount; ++s)
        SetLinks(states[s]->m_TransitionConstantArray, states[s]->m_TransitionConstantCount, own[s], context.allocator);
    SetLinks(machine->m_StateConstantArray, machine->m_StateConstantCount, states, context.allocator);
    SetLinks(machine->m_AnyStateTransitionConstantArray, machine->m_AnyStateTransitionConstantCount, any, context.allocator);
    return machine;
}

// Splits the parameters by type into packed runs of defaults. A value's m_Index is its place
// within the run of its type: float, int, bool, float get 0, 0, 0, 1.
void BuildParameters(BuildContext& context, ControllerConstant* controller)
{
    const std::vector<ControllerDescription::Parameter>& parameters = context.description.parameters;
    ValueArrayConstant* layout = BuilderConstruct<ValueArrayConstant>(context.allocator);
    ValueArray* defaults = BuilderConstruct<ValueArray>(context.allocator);
    // Both records are linked before the early return, so a controller without parameters still
    // has a layout, with count 0, and a defaults record.
    controller->m_Values.Set(layout);
    controller->m_DefaultValues.Set(defaults);
    layout->m_Count = static_cast<uint32_t>(parameters.size());
    if (parameters.empty())
        return;
    ValueConstant* values = BuilderArray<ValueConstant>(context.allocator, parameters.size());
    layout->m_ValueArray.Set(values);
    std::vector<uint8_t> bools;
    std::vector<int32_t> ints;
    std::vector<float> floats;
    for (size_t i = 0; i < parameters.size(); ++i)
    {
        const ControllerDescription::Parameter& parameter = parameters[i];
        values[i].m_ID = Remember(context, parameter.name);
        values[i].m_Type = parameter.type;
        if (parameter.type == kFloatType)
        {
            values[i].m_Index = static_cast<uint32_t>(floats.size());
            floats.push_back(parameter.defaultValue);
        }
        else if (parameter.type == kIntType)
        {
            values[i].m_Index = static_cast<uint32_t>(ints.size());
            // The cast drops the fraction: 2.7 becomes 2 and -2.7 becomes -2.
            ints.push_back(static_cast<int32_t>(parameter.defaultValue));
        }
        else
        {
            // Bools and triggers share this run. BuildControllerConstant has already refused types
            // outside the four known ones, so nothing else reaches this branch.
            values[i].m_Index = static_cast<uint32_t>(bools.size());
            bools.push_back(parameter.defaultValue != 0.0f ? 1 : 0);
        }
    }
    // An empty run is not allocated and its count and link stay as constructed; the same holds for
    // the ints and floats below.
    if (!bools.empty())
    {
        // Allocated directly with alignment 1, since BuilderArray would raise it to 4.
        uint8_t* run = static_cast<uint8_t*>(context.allocator.Allocate(bools.size(), 1));
        std::memcpy(run, bools.data(), bools.size());
        defaults->m_BoolCount = static_cast<uint32_t>(bools.size());
        defaults->m_BoolValues.Set(run);
    }
    if (!ints.empty())
    {
        int32_t* run = BuilderArray<int32_t>(context.allocator, ints.size());
        std::memcpy(run, ints.data(), ints.size() * sizeof(int32_t));
        defaults->m_IntCount = static_cast<uint32_t>(ints.size());
        defaults->m_IntValues.Set(run);
    }
    if (!floats.empty())
    {
        float* run = BuilderArray<float>(context.allocator, floats.size());
        std::memcpy(run, floats.data(), floats.size() * sizeof(float));
        defaults->m_FloatCount = static_cast<uint32_t>(floats.size());
        defaults->m_FloatValues.Set(run);
    }
}
}

uint32_t ControllerNameHash(const std::string& name)
{
    return name.empty() ? 0 : ComputeCRC32(name.data(), name.size());
}

ControllerConstant* BuildControllerConstant(const ControllerDescription& description, memory::Allocator& allocator,
                                            std::map<uint32_t, EngineString>& paths, std::string& error)
{
    for (const ControllerDescription::Parameter& parameter : description.parameters)
    {
        // This comes before any building because BuildParameters treats whatever is neither float
        // nor int as a bool.
        if (parameter.type != kFloatType && parameter.type != kIntType && parameter.type != kBoolType &&
            parameter.type != kTriggerType)
        {
            error = "parameter \"" + parameter.name + "\" has the unknown type " + std::to_string(parameter.type);
            return nullptr;
        }
    }
    BuildContext context = {allocator, description, paths, error};
    ControllerConstant* controller = BuilderConstruct<ControllerConstant>(allocator);
    const std::vector<ControllerDescription::Layer>& sources = description.layers;
    // Per layer the synchronized layers that follow it, in layer order.
    std::vector<std::vector<const ControllerDescription::Layer*> > followers(sources.size());
    // The followers are gathered before any machine is built, because a machine needs a motion set
    // for each of them.
    for (const ControllerDescription::Layer& source : sources)
    {
        if (source.syncedLayer < 0)
            continue;
        // The second test refuses chains, and also a layer synchronized with itself, since its own
        // syncedLayer is then not negative. The range test must come first, as the second indexes
        // the layers.
        if (static_cast<size_t>(source.syncedLayer) >= sources.size() || sources[size_t(source.syncedLayer)].syncedLayer >= 0)
        {
            error = "layer \"" + source.name + "\" is synchronized with a missing or synchronized layer";
            return nullptr;
        }
        // The stored pointer is into the description's own layer vector; its address is what
        // identifies the layer when its set number is looked up below.
        followers[size_t(source.syncedLayer)].push_back(&source);
    }
    std::vector<LayerConstant*> layers;
    std::vector<StateMachineConstant*> machines;
    // Maps a layer to its machine's index. If layer 1 is synchronized with layer 0 and layer 2
    // stands alone, layers 0 and 2 get machines 0 and 1; the entry of layer 1 stays 0 and is not
    // read.
    std::vector<uint32_t> machineOfLayer(sources.size(), 0);
    for (size_t i = 0; i < sources.size(); ++i)
    {
        if (sources[i].syncedLayer >= 0)
            continue;
        StateMachineConstant* machine = BuildStateMachine(context, sources[i], followers[i]);
        if (machine == nullptr)
            return nullptr;
        machineOfLayer[i] = static_cast<uint32_t>(machines.size());
        machines.push_back(machine);
    }
    // A second pass is needed because a layer may be synchronized with one that comes later, whose
    // machine index is known only after the loop above.
    for (const ControllerDescription::Layer& source : sources)
    {
        LayerConstant* layer = BuilderConstruct<LayerConstant>(allocator);
        if (source.syncedLayer < 0)
            layer->m_StateMachineIndex = machineOfLayer[size_t(&source - sources.data())];
        else
        {
            const std::vector<const ControllerDescription::Layer*>& set = followers[size_t(source.syncedLayer)];
            layer->m_StateMachineIndex = machineOfLayer[size_t(source.syncedLayer)];
            // The first follower gets set 1 and the second set 2, as set 0 is the owning layer's.
            // The search finds the layer because the grouping loop put that same address in the
            // list.
            layer->m_StateMachineMotionSetIndex =
                static_cast<uint32_t>(std::find(set.begin(), set.end(), &source) - set.begin()) + 1;
            layer->m_SyncedLayerAffectsTiming = source.syncedLayerAffectsTiming;
        }
        layer->m_Binding = Remember(context, source.name);
        layer->m_DefaultWeight = source.defaultWeight;
        // The description has no mask, so each layer is given the full body.
        layer->m_BodyMask = HumanPoseMask::Full();
        layers.push_back(layer);
    }
    SetLinks(controller->m_LayerArray, controller->m_LayerCount, layers, allocator);
    SetLinks(controller->m_StateMachineArray, controller->m_StateMachineCount, machines, allocator);
    BuildParameters(context, controller);
    return controller;
}

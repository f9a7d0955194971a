#include "Runtime/Animation/Controllers/ControllerBuilder.h"

#include <algorithm>
#include <cstring>
#include "Runtime/Animation/Kernel/Controller/BlendTree.h"
#include "Runtime/Animation/Kernel/Controller/ControllerConstant.h"
#include "Runtime/Animation/Kernel/Shared/TrovelAllocator.h"
#include "Runtime/Animation/Kernel/Clips/ValueArray.h"
#include "Runtime/Core/Utilities/Hashing/CRC32.h"

using namespace trovel;

namespace
{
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

template<class T>
void SetLinks(OffsetPtr<OffsetPtr<T> >& array, uint32_t& count, const std::vector<T*>& records, memory::Allocator& allocator)
{
    count = static_cast<uint32_t>(records.size());
    if (records.empty())
        return;
    OffsetPtr<T>* links = BuilderArray<OffsetPtr<T> >(allocator, records.size());
    for (size_t i = 0; i < records.size(); ++i)
        links[i].Set(records[i]);
    array.Set(links);
}

struct BuildContext
{
    memory::Allocator& allocator;
    const ControllerDescription& description;
    std::map<uint32_t, EngineString>& paths;
    std::string& error;
};

uint32_t Remember(BuildContext& context, const std::string& text)
{
    const uint32_t hash = ControllerNameHash(text);
    context.paths[hash] = EngineString(text.c_str());
    return hash;
}

bool BuildConditions(BuildContext& context, const std::vector<ControllerDescription::Condition>& conditions,
                     OffsetPtr<OffsetPtr<ConditionConstant> >& array, uint32_t& count)
{
    std::vector<ConditionConstant*> records;
    for (const ControllerDescription::Condition& condition : conditions)
    {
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
        record->m_EventID = ControllerNameHash(condition.parameter);
        record->m_EventThreshold = condition.threshold;
        records.push_back(record);
    }
    SetLinks(array, count, records, context.allocator);
    return true;
}

// A state playing one clip per motion set (the owning layer's, then each
// synchronized layer's): per set a one-leaf blend tree whose clip ID is the
// clip's index in the list, found there at the same position.
void BuildMotions(BuildContext& context, StateConstant* state, const std::vector<int32_t>& motions)
{
    const uint32_t sets = static_cast<uint32_t>(motions.size());
    state->m_BlendTreeCount = sets;
    int32_t* index = BuilderArray<int32_t>(context.allocator, sets);
    LeafInfoConstant* leaves = BuilderArray<LeafInfoConstant>(context.allocator, sets);
    state->m_BlendTreeConstantIndexArray.Set(index);
    state->m_LeafInfoArray.Set(leaves);
    std::vector<BlendTreeConstant*> trees;
    for (uint32_t set = 0; set < sets; ++set)
    {
        index[set] = -1;
        if (motions[set] < 0)
            continue;
        index[set] = static_cast<int32_t>(trees.size());
        const uint32_t clip = static_cast<uint32_t>(motions[set]);
        uint32_t* ids = BuilderArray<uint32_t>(context.allocator, 1);
        ids[0] = clip;
        leaves[set].m_IDCount = 1;
        leaves[set].m_IDArray.Set(ids);
        leaves[set].m_IndexOffset = clip;
        BlendTreeNodeConstant* leaf = BuilderConstruct<BlendTreeNodeConstant>(context.allocator);
        leaf->m_BlendType = kBlendSimple1D;
        leaf->m_BlendEventID = kBlendTreeNoClip;
        leaf->m_BlendEventYID = kBlendTreeNoClip;
        leaf->m_ClipID = clip;
        leaf->m_Duration = 1.0f;
        BlendTreeConstant* tree = BuilderConstruct<BlendTreeConstant>(context.allocator);
        SetLinks(tree->m_NodeArray, tree->m_NodeCount, std::vector<BlendTreeNodeConstant*>{leaf}, context.allocator);
        trees.push_back(tree);
    }
    SetLinks(state->m_BlendTreeConstantArray, state->m_BlendTreeConstantCount, trees, context.allocator);
}

// `synced`: the synchronized layers that play this layer's machine, in set order.
StateMachineConstant* BuildStateMachine(BuildContext& context, const ControllerDescription::Layer& layer,
                                        const std::vector<const ControllerDescription::Layer*>& synced)
{
    const uint32_t stateCount = static_cast<uint32_t>(layer.states.size());
    if (stateCount != 0 && layer.defaultState >= stateCount)
    {
        context.error = "layer \"" + layer.name + "\" has no default state " + std::to_string(layer.defaultState);
        return nullptr;
    }
    StateMachineConstant* machine = BuilderConstruct<StateMachineConstant>(context.allocator);
    machine->m_DefaultState = layer.defaultState;
    machine->m_MotionSetCount = static_cast<uint32_t>(1 + synced.size());
    std::vector<StateConstant*> states;
    for (size_t s = 0; s < layer.states.size(); ++s)
    {
        const ControllerDescription::State& source = layer.states[s];
        StateConstant* state = BuilderConstruct<StateConstant>(context.allocator);
        state->m_NameID = Remember(context, source.name);
        state->m_PathID = Remember(context, layer.name + "." + source.name);
        state->m_FullPathID = state->m_PathID;
        state->m_Speed = source.speed;
        std::vector<int32_t> motions(1, source.motion);
        for (const ControllerDescription::Layer* follower : synced)
            motions.push_back(s < follower->syncedMotions.size() ? follower->syncedMotions[s] : -1);
        BuildMotions(context, state, motions);
        states.push_back(state);
    }
    std::vector<std::vector<TransitionConstant*> > own(stateCount);
    std::vector<TransitionConstant*> any;
    for (const ControllerDescription::Transition& source : layer.transitions)
    {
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
    for (uint32_t s = 0; s < stateCount; ++s)
        SetLinks(states[s]->m_TransitionConstantArray, states[s]->m_TransitionConstantCount, own[s], context.allocator);
    SetLinks(machine->m_StateConstantArray, machine->m_StateConstantCount, states, context.allocator);
    SetLinks(machine->m_AnyStateTransitionConstantArray, machine->m_AnyStateTransitionConstantCount, any, context.allocator);
    return machine;
}

void BuildParameters(BuildContext& context, ControllerConstant* controller)
{
    const std::vector<ControllerDescription::Parameter>& parameters = context.description.parameters;
    ValueArrayConstant* layout = BuilderConstruct<ValueArrayConstant>(context.allocator);
    ValueArray* defaults = BuilderConstruct<ValueArray>(context.allocator);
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
            ints.push_back(static_cast<int32_t>(parameter.defaultValue));
        }
        else
        {
            values[i].m_Index = static_cast<uint32_t>(bools.size());
            bools.push_back(parameter.defaultValue != 0.0f ? 1 : 0);
        }
    }
    if (!bools.empty())
    {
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
    for (const ControllerDescription::Layer& source : sources)
    {
        if (source.syncedLayer < 0)
            continue;
        if (static_cast<size_t>(source.syncedLayer) >= sources.size() || sources[size_t(source.syncedLayer)].syncedLayer >= 0)
        {
            error = "layer \"" + source.name + "\" is synchronized with a missing or synchronized layer";
            return nullptr;
        }
        followers[size_t(source.syncedLayer)].push_back(&source);
    }
    std::vector<LayerConstant*> layers;
    std::vector<StateMachineConstant*> machines;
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
    for (const ControllerDescription::Layer& source : sources)
    {
        LayerConstant* layer = BuilderConstruct<LayerConstant>(allocator);
        if (source.syncedLayer < 0)
            layer->m_StateMachineIndex = machineOfLayer[size_t(&source - sources.data())];
        else
        {
            const std::vector<const ControllerDescription::Layer*>& set = followers[size_t(source.syncedLayer)];
            layer->m_StateMachineIndex = machineOfLayer[size_t(source.syncedLayer)];
            layer->m_StateMachineMotionSetIndex =
                static_cast<uint32_t>(std::find(set.begin(), set.end(), &source) - set.begin()) + 1;
            layer->m_SyncedLayerAffectsTiming = source.syncedLayerAffectsTiming;
        }
        layer->m_Binding = Remember(context, source.name);
        layer->m_DefaultWeight = source.defaultWeight;
        layer->m_BodyMask = HumanPoseMask::Full();
        layers.push_back(layer);
    }
    SetLinks(controller->m_LayerArray, controller->m_LayerCount, layers, allocator);
    SetLinks(controller->m_StateMachineArray, controller->m_StateMachineCount, machines, allocator);
    BuildParameters(context, controller);
    return controller;
}

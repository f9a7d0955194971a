#include "Runtime/Animation/Controllers/ControllerBuilder.h"

#include <cstring>
#include "Runtime/Animation/Kernel/BlendTree.h"
#include "Runtime/Animation/Kernel/ControllerConstant.h"
#include "Runtime/Animation/Kernel/TrovelAllocator.h"
#include "Runtime/Animation/Kernel/ValueArray.h"
#include "Runtime/Core/Utilities/CRC32.h"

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

// A state playing one clip: a one-leaf blend tree whose clip ID is the clip's
// index in the list, found there at the same position.
void BuildMotion(BuildContext& context, StateConstant* state, const ControllerDescription::State& source)
{
    state->m_BlendTreeCount = 1;
    int32_t* index = BuilderArray<int32_t>(context.allocator, 1);
    LeafInfoConstant* leaves = BuilderArray<LeafInfoConstant>(context.allocator, 1);
    state->m_BlendTreeConstantIndexArray.Set(index);
    state->m_LeafInfoArray.Set(leaves);
    index[0] = -1;
    if (source.motion < 0)
        return;
    index[0] = 0;
    const uint32_t clip = static_cast<uint32_t>(source.motion);
    uint32_t* ids = BuilderArray<uint32_t>(context.allocator, 1);
    ids[0] = clip;
    leaves[0].m_IDCount = 1;
    leaves[0].m_IDArray.Set(ids);
    leaves[0].m_IndexOffset = clip;
    BlendTreeNodeConstant* leaf = BuilderConstruct<BlendTreeNodeConstant>(context.allocator);
    leaf->m_BlendType = kBlendSimple1D;
    leaf->m_BlendEventID = kBlendTreeNoClip;
    leaf->m_BlendEventYID = kBlendTreeNoClip;
    leaf->m_ClipID = clip;
    leaf->m_Duration = 1.0f;
    BlendTreeConstant* tree = BuilderConstruct<BlendTreeConstant>(context.allocator);
    SetLinks(tree->m_NodeArray, tree->m_NodeCount, std::vector<BlendTreeNodeConstant*>{leaf}, context.allocator);
    SetLinks(state->m_BlendTreeConstantArray, state->m_BlendTreeConstantCount, std::vector<BlendTreeConstant*>{tree},
             context.allocator);
}

StateMachineConstant* BuildStateMachine(BuildContext& context, const ControllerDescription::Layer& layer)
{
    const uint32_t stateCount = static_cast<uint32_t>(layer.states.size());
    if (stateCount != 0 && layer.defaultState >= stateCount)
    {
        context.error = "layer \"" + layer.name + "\" has no default state " + std::to_string(layer.defaultState);
        return nullptr;
    }
    StateMachineConstant* machine = BuilderConstruct<StateMachineConstant>(context.allocator);
    machine->m_DefaultState = layer.defaultState;
    machine->m_MotionSetCount = 1;
    std::vector<StateConstant*> states;
    for (const ControllerDescription::State& source : layer.states)
    {
        StateConstant* state = BuilderConstruct<StateConstant>(context.allocator);
        state->m_NameID = Remember(context, source.name);
        state->m_PathID = Remember(context, layer.name + "." + source.name);
        state->m_FullPathID = state->m_PathID;
        state->m_Speed = source.speed;
        BuildMotion(context, state, source);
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
    std::vector<LayerConstant*> layers;
    std::vector<StateMachineConstant*> machines;
    for (const ControllerDescription::Layer& source : description.layers)
    {
        StateMachineConstant* machine = BuildStateMachine(context, source);
        if (machine == nullptr)
            return nullptr;
        LayerConstant* layer = BuilderConstruct<LayerConstant>(allocator);
        layer->m_StateMachineIndex = static_cast<uint32_t>(machines.size());
        layer->m_Binding = Remember(context, source.name);
        layer->m_DefaultWeight = source.defaultWeight;
        layer->m_BodyMask = HumanPoseMask::Full();
        machines.push_back(machine);
        layers.push_back(layer);
    }
    SetLinks(controller->m_LayerArray, controller->m_LayerCount, layers, allocator);
    SetLinks(controller->m_StateMachineArray, controller->m_StateMachineCount, machines, allocator);
    BuildParameters(context, controller);
    return controller;
}

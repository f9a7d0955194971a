#include "Tools/DataBuilder/Animation/ControllerSources.h"

#include <algorithm>
#include <map>
#include <vector>
#include "Runtime/Animation/Controllers/AnimatorController.h"
#include "Runtime/Animation/Controllers/ControllerBuilder.h"
#include "Runtime/Animation/Controllers/ControllerConstantTransfer.h"
#include "Runtime/Animation/Kernel/Controller/ControllerConstant.h"
#include "Runtime/Animation/Kernel/Clips/ValueArray.h"
#include "Runtime/Core/Objects/Object.h"

namespace
{
// The fields "controller" makes; "fields" cannot give them too.
const char* const kControllerMadeFields[] = {"m_ControllerSize", "m_Controller", "m_TOS", "m_AnimationClips",
                                             "m_StateMachineBehaviours", "m_StateMachineBehaviourVectorDescription"};

// The behaviours states name, in order of first use, and which of them each state runs.
struct StateBehaviours
{
    std::vector<SourceValue> references;
    StateMachineBehaviourVectorDescription description;
};

bool ReadStateBehaviours(const SourceValue& entry, const std::string& layerName, const std::string& stateName,
                         int32_t layerIndex, const std::string& what, StateBehaviours& behaviours, std::string& problem)
{
    SourceValue::const_iterator list = entry.find("behaviours");
    if (list == entry.end())
        return true;
    if (!list->is_array())
    {
        problem = "\"behaviours\" of " + what + " expects a list of references to script objects";
        return false;
    }
    StateRange range;
    range.m_StartIndex = static_cast<uint32_t>(behaviours.description.m_StateMachineBehaviourIndices.size());
    for (const SourceValue& reference : *list)
    {
        if (!reference.is_object())
        {
            problem = "\"behaviours\" of " + what + " expects references to script objects, got " +
                      DescribeSourceValue(reference);
            return false;
        }
        std::vector<SourceValue>::iterator known =
            std::find(behaviours.references.begin(), behaviours.references.end(), reference);
        const uint32_t index = static_cast<uint32_t>(known - behaviours.references.begin());
        if (known == behaviours.references.end())
            behaviours.references.push_back(reference);
        behaviours.description.m_StateMachineBehaviourIndices.push_back(index);
    }
    range.m_Count = static_cast<uint32_t>(list->size());
    if (range.m_Count == 0)
        return true;
    StateKey key;
    key.m_StateID = ControllerNameHash(layerName + "." + stateName);
    key.m_LayerIndex = layerIndex;
    behaviours.description.m_StateMachineBehaviourRanges.push_back(std::make_pair(key, range));
    return true;
}

bool CheckKeys(const SourceValue& value, std::initializer_list<const char*> allowed, const std::string& what,
               std::string& problem)
{
    if (!value.is_object())
    {
        problem = what + " expects an object, got " + DescribeSourceValue(value);
        return false;
    }
    for (SourceValue::const_iterator it = value.begin(); it != value.end(); ++it)
    {
        bool known = false;
        for (const char* key : allowed)
            known = known || it.key() == key;
        if (!known)
        {
            problem = "unknown key \"" + it.key() + "\" in " + what;
            return false;
        }
    }
    return true;
}

bool ReadString(const SourceValue& object, const char* key, const std::string& what, bool required, std::string& out,
                std::string& problem)
{
    SourceValue::const_iterator it = object.find(key);
    if (it == object.end())
    {
        if (required)
            problem = what + " needs \"" + key + "\"";
        return !required;
    }
    if (!it->is_string() || it->get<std::string>().empty())
    {
        problem = "\"" + std::string(key) + "\" of " + what + " expects a name";
        return false;
    }
    out = it->get<std::string>();
    return true;
}

bool ReadNumber(const SourceValue& object, const char* key, const std::string& what, float& out, bool& given,
                std::string& problem)
{
    SourceValue::const_iterator it = object.find(key);
    given = it != object.end();
    if (!given)
        return true;
    if (it->is_boolean())
        out = it->get<bool>() ? 1.0f : 0.0f;
    else if (it->is_number())
        out = it->get<float>();
    else
    {
        problem = "\"" + std::string(key) + "\" of " + what + " expects a number";
        return false;
    }
    return true;
}

bool ReadFlag(const SourceValue& object, const char* key, const std::string& what, bool& out, std::string& problem)
{
    SourceValue::const_iterator it = object.find(key);
    if (it == object.end())
        return true;
    if (!it->is_boolean())
    {
        problem = "\"" + std::string(key) + "\" of " + what + " expects true or false";
        return false;
    }
    out = it->get<bool>();
    return true;
}

bool ReadList(const SourceValue& object, const char* key, const std::string& what, const SourceValue*& out,
              std::string& problem)
{
    static const SourceValue kEmpty = SourceValue::array();
    SourceValue::const_iterator it = object.find(key);
    out = &kEmpty;
    if (it == object.end())
        return true;
    if (!it->is_array())
    {
        problem = "\"" + std::string(key) + "\" of " + what + " expects a list";
        return false;
    }
    out = &*it;
    return true;
}

bool ReadParameters(const SourceValue& list, ControllerDescription& description, std::string& problem)
{
    static const struct { const char* name; uint32_t type; } kTypes[] = {
        {"Float", trovel::kFloatType}, {"Int", trovel::kIntType}, {"Bool", trovel::kBoolType}, {"Trigger", trovel::kTriggerType}};
    for (size_t i = 0; i < list.size(); ++i)
    {
        const std::string what = "parameter " + std::to_string(i);
        if (!CheckKeys(list[i], {"name", "type", "default"}, what, problem))
            return false;
        ControllerDescription::Parameter parameter;
        std::string type;
        bool given = false;
        if (!ReadString(list[i], "name", what, true, parameter.name, problem) ||
            !ReadString(list[i], "type", what, true, type, problem) ||
            !ReadNumber(list[i], "default", what, parameter.defaultValue, given, problem))
            return false;
        bool known = false;
        for (const auto& entry : kTypes)
        {
            if (type == entry.name)
            {
                parameter.type = entry.type;
                known = true;
            }
        }
        if (!known)
        {
            problem = "\"type\" of " + what + " is Float, Int, Bool or Trigger, not \"" + type + "\"";
            return false;
        }
        for (const ControllerDescription::Parameter& other : description.parameters)
        {
            if (other.name == parameter.name)
            {
                problem = "the parameter \"" + parameter.name + "\" is given twice";
                return false;
            }
        }
        description.parameters.push_back(parameter);
    }
    return true;
}

bool FindState(const ControllerDescription::Layer& layer, const std::string& name, int32_t& index, std::string& problem)
{
    for (size_t s = 0; s < layer.states.size(); ++s)
    {
        if (layer.states[s].name == name)
        {
            index = int32_t(s);
            return true;
        }
    }
    problem = "layer \"" + layer.name + "\" has no state \"" + name + "\"";
    return false;
}

bool ReadConditions(const SourceValue& list, const std::string& what, ControllerDescription::Transition& transition,
                    std::string& problem)
{
    static const struct { const char* name; uint32_t mode; } kModes[] = {
        {"If", trovel::kConditionModeIf},         {"IfNot", trovel::kConditionModeIfNot},
        {"Greater", trovel::kConditionModeGreater}, {"Less", trovel::kConditionModeLess},
        {"Equals", trovel::kConditionModeEquals},   {"NotEqual", trovel::kConditionModeNotEqual}};
    for (size_t c = 0; c < list.size(); ++c)
    {
        const std::string conditionWhat = "condition " + std::to_string(c) + " of " + what;
        if (!CheckKeys(list[c], {"parameter", "mode", "threshold"}, conditionWhat, problem))
            return false;
        ControllerDescription::Condition condition;
        std::string mode;
        bool given = false;
        if (!ReadString(list[c], "parameter", conditionWhat, true, condition.parameter, problem) ||
            !ReadString(list[c], "mode", conditionWhat, true, mode, problem) ||
            !ReadNumber(list[c], "threshold", conditionWhat, condition.threshold, given, problem))
            return false;
        bool known = false;
        for (const auto& entry : kModes)
        {
            if (mode == entry.name)
            {
                condition.mode = entry.mode;
                known = true;
            }
        }
        if (!known)
        {
            problem = "\"mode\" of " + conditionWhat + " is If, IfNot, Greater, Less, Equals or NotEqual, not \"" + mode + "\"";
            return false;
        }
        transition.conditions.push_back(condition);
    }
    return true;
}

bool ReadLayer(const SourceValue& source, size_t index, ControllerDescription& description,
               std::vector<SourceValue>& motions, StateBehaviours& behaviours, std::string& problem)
{
    const std::string what = "layer " + std::to_string(index);
    if (!CheckKeys(source, {"name", "defaultState", "states", "transitions"}, what, problem))
        return false;
    ControllerDescription::Layer layer;
    const SourceValue* states = nullptr;
    const SourceValue* transitions = nullptr;
    std::string defaultState;
    if (!ReadString(source, "name", what, true, layer.name, problem) ||
        !ReadString(source, "defaultState", what, false, defaultState, problem) ||
        !ReadList(source, "states", what, states, problem) || !ReadList(source, "transitions", what, transitions, problem))
        return false;
    for (size_t s = 0; s < states->size(); ++s)
    {
        const SourceValue& entry = (*states)[s];
        const std::string stateWhat = "state " + std::to_string(s) + " of " + what;
        if (!CheckKeys(entry, {"name", "motion", "speed", "behaviours"}, stateWhat, problem))
            return false;
        ControllerDescription::State state;
        bool given = false;
        if (!ReadString(entry, "name", stateWhat, true, state.name, problem) ||
            !ReadNumber(entry, "speed", stateWhat, state.speed, given, problem))
            return false;
        int32_t unused = 0;
        std::string ignored;
        if (FindState(layer, state.name, unused, ignored))
        {
            problem = "the state \"" + state.name + "\" is given twice in " + what;
            return false;
        }
        SourceValue::const_iterator motion = entry.find("motion");
        if (motion != entry.end() && !motion->is_null())
        {
            if (!motion->is_object())
            {
                problem = "\"motion\" of " + stateWhat + " expects a reference to an AnimationClip";
                return false;
            }
            std::vector<SourceValue>::iterator known = std::find(motions.begin(), motions.end(), *motion);
            state.motion = int32_t(known - motions.begin());
            if (known == motions.end())
                motions.push_back(*motion);
        }
        if (!ReadStateBehaviours(entry, layer.name, state.name, static_cast<int32_t>(index), stateWhat, behaviours,
                                 problem))
            return false;
        layer.states.push_back(state);
    }
    if (!defaultState.empty())
    {
        int32_t found = 0;
        if (!FindState(layer, defaultState, found, problem))
            return false;
        layer.defaultState = uint32_t(found);
    }
    for (size_t t = 0; t < transitions->size(); ++t)
    {
        const SourceValue& entry = (*transitions)[t];
        const std::string transitionWhat = "transition " + std::to_string(t) + " of " + what;
        if (!CheckKeys(entry, {"from", "to", "duration", "offset", "exitTime", "canTransitionToSelf", "conditions"},
                       transitionWhat, problem))
            return false;
        ControllerDescription::Transition transition;
        std::string from, to;
        bool given = false;
        const SourceValue* conditions = nullptr;
        if (!ReadString(entry, "from", transitionWhat, true, from, problem) ||
            !ReadString(entry, "to", transitionWhat, true, to, problem) ||
            !ReadNumber(entry, "duration", transitionWhat, transition.duration, given, problem) ||
            !ReadNumber(entry, "offset", transitionWhat, transition.offset, given, problem) ||
            !ReadNumber(entry, "exitTime", transitionWhat, transition.exitTime, transition.hasExitTime, problem) ||
            !ReadFlag(entry, "canTransitionToSelf", transitionWhat, transition.canTransitionToSelf, problem) ||
            !ReadList(entry, "conditions", transitionWhat, conditions, problem))
            return false;
        if (from == "Any")
            transition.from = -1;
        else if (!FindState(layer, from, transition.from, problem))
            return false;
        if (!FindState(layer, to, transition.to, problem) || !ReadConditions(*conditions, transitionWhat, transition, problem))
            return false;
        if (!transition.hasExitTime && transition.conditions.empty())
        {
            problem = transitionWhat + " has neither an exit time nor conditions, so it could never be taken";
            return false;
        }
        layer.transitions.push_back(transition);
    }
    description.layers.push_back(layer);
    return true;
}
}

bool MakeControllerSource(Object& object, const SourceValue& controller, const SourceValue* givenFields,
                          SourceValue& fields, std::string& problem)
{
    AnimatorController* target = ObjectCast<AnimatorController>(&object);
    if (target == nullptr)
    {
        problem = "\"controller\" is only for an AnimatorController";
        return false;
    }
    if (!CheckKeys(controller, {"parameters", "layers"}, "\"controller\"", problem))
        return false;
    ControllerDescription description;
    std::vector<SourceValue> motions;
    const SourceValue* parameters = nullptr;
    const SourceValue* layers = nullptr;
    if (!ReadList(controller, "parameters", "\"controller\"", parameters, problem) ||
        !ReadList(controller, "layers", "\"controller\"", layers, problem) || !ReadParameters(*parameters, description, problem))
        return false;
    StateBehaviours behaviours;
    for (size_t l = 0; l < layers->size(); ++l)
        if (!ReadLayer((*layers)[l], l, description, motions, behaviours, problem))
            return false;

    std::map<uint32_t, EngineString> paths;
    trovel::ControllerConstant* blob = BuildControllerConstant(description, target->GetBlobAllocator(), paths, problem);
    if (blob == nullptr)
        return false;
    if (!target->SetControllerConstant(blob, CompleteControllerConstant(blob, target->GetBlobAllocator())))
    {
        problem = "the compiled controller does not hold together";
        return false;
    }
    target->SetTOS(paths);
    // The ranges are stored in state-key order; the references are set with the fields.
    std::vector<std::pair<StateKey, StateRange> >& ranges = behaviours.description.m_StateMachineBehaviourRanges;
    std::sort(ranges.begin(), ranges.end(),
              [](const std::pair<StateKey, StateRange>& a, const std::pair<StateKey, StateRange>& b) {
                  return a.first < b.first;
              });
    target->SetStateMachineBehaviours(StateMachineBehaviourVector(kMemAnimation), behaviours.description);

    fields = SourceValue::object();
    if (givenFields != nullptr)
    {
        if (!givenFields->is_object())
        {
            problem = "\"fields\" expects an object";
            return false;
        }
        for (const char* made : kControllerMadeFields)
        {
            if (givenFields->find(made) != givenFields->end())
            {
                problem = "\"" + std::string(made) + "\" comes from \"controller\" and cannot be given as a field";
                return false;
            }
        }
        fields = *givenFields;
    }
    SourceValue clips = SourceValue::array();
    for (const SourceValue& motion : motions)
        clips.push_back(motion);
    fields["m_AnimationClips"] = clips;
    SourceValue behaviourList = SourceValue::array();
    for (const SourceValue& reference : behaviours.references)
        behaviourList.push_back(reference);
    fields["m_StateMachineBehaviours"] = behaviourList;
    return true;
}

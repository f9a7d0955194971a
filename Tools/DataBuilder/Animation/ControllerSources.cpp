/*
 * Turns the "controller" source of an AnimatorController into a ControllerDescription, has that
 * built into the constant the object holds, and hands back the object's fields as a source value.
 * MakeControllerSource drives it: parameters first, then the layers in order, then the constant,
 * then the fields. All layers share two growing lists, clip references and behaviour references.
 * States and blend leaves store indices into them, so entries may be added at the end but not
 * moved or removed. A reader that fails returns false with the reason in `problem`, and the first
 * failure ends the whole read.
 */
#include "Tools/DataBuilder/Animation/ControllerSources.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>
#include "Runtime/Animation/Controllers/AnimatorController.h"
#include "Runtime/Animation/Controllers/ControllerBuilder.h"
#include "Runtime/Animation/Controllers/ControllerConstantTransfer.h"
#include "Runtime/Animation/Kernel/Controller/BlendTree.h"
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
    // Holds no duplicates: a reference's place here is the number that
    // m_StateMachineBehaviourIndices stores for it.
    std::vector<SourceValue> references;
    // Its ranges stand in reading order until MakeControllerSource sorts them by key.
    StateMachineBehaviourVectorDescription description;
};

// Gives the state one unbroken run of the shared index list and records that run as its range. If
// the first state lists A, B and the second B, C, the references become A, B, C, the indices 0, 1,
// 1, 2, and the ranges (start 0, count 2) and (start 2, count 2). `what` serves only the error
// texts; the key is made from the layer and state names.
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
    // Taken before the loop appends, so it is the place of this state's first index.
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
        // Computed before the push_back, which may invalidate `known`. For a new reference `known`
        // is the end, so the index equals the old size, which is exactly where the push_back puts
        // it.
        const uint32_t index = static_cast<uint32_t>(known - behaviours.references.begin());
        if (known == behaviours.references.end())
            behaviours.references.push_back(reference);
        behaviours.description.m_StateMachineBehaviourIndices.push_back(index);
    }
    range.m_Count = static_cast<uint32_t>(list->size());
    // An empty list behaves like a missing key: the state gets no range at all, rather than one of
    // count 0.
    if (range.m_Count == 0)
        return true;
    StateKey key;
    // The hash covers the layer name, a dot and the state name, such as "Base.Run", so renaming
    // either one changes the key.
    key.m_StateID = ControllerNameHash(layerName + "." + stateName);
    key.m_LayerIndex = layerIndex;
    behaviours.description.m_StateMachineBehaviourRanges.push_back(std::make_pair(key, range));
    return true;
}

// Refuses misspelt or misplaced keys, which would otherwise be ignored silently. It also
// establishes that the value is an object, which the readers called after it rely on for their
// find calls. A missing key passes here; whether it is required is up to the reader of that key.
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

// A missing optional key succeeds and leaves `out` as it was. A key that is present must hold a
// non-empty string even when it is optional, so a caller can take an empty `out` to mean "not
// given", as ReadLayer does for "defaultState".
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

// Leaves `out` alone when the key is missing, so the caller's default stands, and reports in
// `given` whether the key was there. Booleans read as 1 or 0, which lets a Bool parameter write
// its default as true. Finiteness is not checked here; callers that depend on it test the result
// themselves.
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

// A missing key keeps the caller's default. Unlike ReadNumber this does not convert: 0 or 1 is
// refused for a flag.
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

// On success `out` points either into `object` or at a shared empty list, so callers can loop over
// it without a null check. It copies nothing: the pointer is good only while `object` lives
// unchanged.
bool ReadList(const SourceValue& object, const char* key, const std::string& what, const SourceValue*& out,
              std::string& problem)
{
    // Static because `out` may still point at it after the return.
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

// A name a source gives for one of a fixed set of values.
struct NamedValue
{
    const char* name;
    uint32_t value;
};

// The key is required and its name must match a table entry exactly, case included. The table goes
// in by reference so that Count is deduced from it and cannot disagree with its length.
template<size_t Count>
bool ReadNamedValue(const SourceValue& object, const char* key, const std::string& what, const NamedValue (&table)[Count],
                    uint32_t& out, std::string& problem)
{
    std::string name;
    if (!ReadString(object, key, what, true, name, problem))
        return false;
    std::string choices;
    for (size_t i = 0; i < Count; ++i)
    {
        if (name == table[i].name)
        {
            out = table[i].value;
            return true;
        }
        // Collects the names passed over, so the list is complete only when none matched. For the
        // four parameter types it reads "Float, Int, Bool or Trigger": nothing before index 0, "
        // or " before index 3 because 3 + 1 equals Count, and ", " before the others.
        choices += std::string(i == 0 ? "" : i + 1 == Count ? " or " : ", ") + table[i].name;
    }
    problem = "\"" + std::string(key) + "\" of " + what + " is " + choices + ", not \"" + name + "\"";
    return false;
}

// Has to run before any layer is read, because blend trees look their parameters up in
// `description`. The default is held as a float whatever the type, and a missing one keeps the
// value Parameter starts with.
bool ReadParameters(const SourceValue& list, ControllerDescription& description, std::string& problem)
{
    static const NamedValue kTypes[] = {
        {"Float", trovel::kFloatType}, {"Int", trovel::kIntType}, {"Bool", trovel::kBoolType}, {"Trigger", trovel::kTriggerType}};
    for (size_t i = 0; i < list.size(); ++i)
    {
        const std::string what = "parameter " + std::to_string(i);
        if (!CheckKeys(list[i], {"name", "type", "default"}, what, problem))
            return false;
        ControllerDescription::Parameter parameter;
        bool given = false;
        if (!ReadString(list[i], "name", what, true, parameter.name, problem) ||
            !ReadNamedValue(list[i], "type", what, kTypes, parameter.type, problem) ||
            !ReadNumber(list[i], "default", what, parameter.defaultValue, given, problem))
            return false;
        // Names must be unique because conditions and blend trees refer to parameters by name.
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

// The index is the state's place in `layer.states`, so it finds only states already appended. On
// failure `index` is left unchanged and `problem` is overwritten, which matters to a caller that
// expects the name to be absent.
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

// Appends the conditions in source order. "parameter" and "mode" are required, while a missing
// "threshold" keeps the default of Condition, since modes such as If can be written without one.
bool ReadConditions(const SourceValue& list, const std::string& what, ControllerDescription::Transition& transition,
                    std::string& problem)
{
    static const NamedValue kModes[] = {
        {"If", trovel::kConditionModeIf},         {"IfNot", trovel::kConditionModeIfNot},
        {"Greater", trovel::kConditionModeGreater}, {"Less", trovel::kConditionModeLess},
        {"Equals", trovel::kConditionModeEquals},   {"NotEqual", trovel::kConditionModeNotEqual}};
    for (size_t c = 0; c < list.size(); ++c)
    {
        const std::string conditionWhat = "condition " + std::to_string(c) + " of " + what;
        if (!CheckKeys(list[c], {"parameter", "mode", "threshold"}, conditionWhat, problem))
            return false;
        ControllerDescription::Condition condition;
        bool given = false;
        if (!ReadString(list[c], "parameter", conditionWhat, true, condition.parameter, problem) ||
            !ReadNamedValue(list[c], "mode", conditionWhat, kModes, condition.mode, problem) ||
            !ReadNumber(list[c], "threshold", conditionWhat, condition.threshold, given, problem))
            return false;
        transition.conditions.push_back(condition);
    }
    return true;
}

typedef ControllerDescription::BlendNode BlendNode;

// The 1D kind places its children by "threshold" and takes one parameter; the other three place
// them by "position" and also need "parameterY".
const NamedValue kBlendTypes[] = {
    {"1D", trovel::kBlendSimple1D},
    {"SimpleDirectional2D", trovel::kBlendSimpleDirectional2D},
    {"FreeformDirectional2D", trovel::kBlendFreeformDirectional2D},
    {"FreeformCartesian2D", trovel::kBlendFreeformCartesian2D}};

// A state's or a child's "motion" is a blend tree when it names its kind.
bool IsBlendTreeSource(const SourceValue& motion)
{
    // The "blend" key alone decides. Any other object is taken as a clip reference, and a null
    // motion gives false because it is not an object.
    return motion.is_object() && motion.find("blend") != motion.end();
}

// Accepts only a Float parameter that ReadParameters has already stored. Names are unique there,
// so the first match settles the answer and the search stops on a wrong type.
bool ReadBlendParameter(const SourceValue& tree, const char* key, const std::string& what,
                        const ControllerDescription& description, std::string& out, std::string& problem)
{
    if (!ReadString(tree, key, what, true, out, problem))
        return false;
    for (const ControllerDescription::Parameter& parameter : description.parameters)
    {
        if (parameter.name != out)
            continue;
        if (parameter.type == trovel::kFloatType)
            return true;
        problem = "\"" + std::string(key) + "\" of " + what + " names \"" + out + "\", which is not a Float parameter";
        return false;
    }
    problem = "\"" + std::string(key) + "\" of " + what + " names the unknown parameter \"" + out + "\"";
    return false;
}

// Reads where a child stands in its parent's blend space: one threshold under a 1D parent, two
// coordinates under a 2D one. The field that does not apply keeps its default.
bool ReadChildPlace(const SourceValue& child, const BlendNode& parent, const std::string& what, BlendNode& node,
                    std::string& problem)
{
    if (parent.type == trovel::kBlendSimple1D)
    {
        bool given = false;
        if (!ReadNumber(child, "threshold", what, node.threshold, given, problem))
            return false;
        // ReadNumber treats a missing key as success, so `given` has to be tested to make the
        // threshold required. NaN must go too: it would pass the ascending order test in
        // ReadBlendTree, since comparisons with it are false.
        if (!given || !std::isfinite(node.threshold))
        {
            problem = what + " needs a \"threshold\", a finite number";
            return false;
        }
        return true;
    }
    SourceValue::const_iterator position = child.find("position");
    // The order of the tests matters: the key must exist before it is dereferenced, and the value
    // must be a list of two before its elements are looked at.
    if (position == child.end() || !position->is_array() || position->size() != 2 || !(*position)[0].is_number() ||
        !(*position)[1].is_number())
    {
        problem = what + " needs a \"position\", two numbers";
        return false;
    }
    node.position[0] = (*position)[0].get<float>();
    node.position[1] = (*position)[1].get<float>();
    if (!std::isfinite(node.position[0]) || !std::isfinite(node.position[1]))
    {
        problem = "\"position\" of " + what + " is not finite";
        return false;
    }
    return true;
}

// Deeper nesting is refused: the reading recurses once per level, and each
// level's error text names every level above it.
const int kMaxBlendTreeDepth = 64;

// Appends the tree `source` and its subtrees to `nodes` in node order (each
// node before its children), and each leaf's clip reference to `clips` in
// that order; a leaf's motion is its place in `clips`. `depth`: the trees
// above this one.
bool ReadBlendTree(const SourceValue& source, const std::string& what, int depth, const ControllerDescription& description,
                   std::vector<BlendNode>& nodes, std::vector<SourceValue>& clips, std::string& problem)
{
    // A state's own tree has depth 0, so depths 0 to 63 are read and the 65th level is refused.
    // Testing this first stops the recursion before anything of the deeper tree is read.
    if (depth >= kMaxBlendTreeDepth)
    {
        problem = "blend trees nest at most " + std::to_string(kMaxBlendTreeDepth) + " deep; " + what + " is deeper";
        return false;
    }
    if (!CheckKeys(source, {"blend", "parameter", "parameterY", "children"}, what, problem))
        return false;
    BlendNode tree;
    if (!ReadNamedValue(source, "blend", what, kBlendTypes, tree.type, problem))
        return false;
    const bool twoD = tree.type != trovel::kBlendSimple1D;
    // Tested separately because CheckKeys lets "parameterY" through for all kinds; without this a
    // 1D tree would drop it silently.
    if (!twoD && source.find("parameterY") != source.end())
    {
        problem = "\"parameterY\" of " + what + " is for the 2D kinds only";
        return false;
    }
    const SourceValue* children = nullptr;
    if (!ReadBlendParameter(source, "parameter", what, description, tree.parameter, problem) ||
        (twoD && !ReadBlendParameter(source, "parameterY", what, description, tree.parameterY, problem)) ||
        !ReadList(source, "children", what, children, problem))
        return false;
    if (children->empty())
    {
        problem = "\"children\" of " + what + " is empty: a blend tree needs at least one child";
        return false;
    }
    // Kept as an index, not a reference, because appending children and subtrees can reallocate
    // `nodes`. The tree goes in before its children, and the parent's loop counts on that when it
    // records where a subtree will start.
    const size_t own = nodes.size();
    nodes.push_back(tree);
    for (size_t c = 0; c < children->size(); ++c)
    {
        const SourceValue& child = (*children)[c];
        const std::string childWhat = "child " + std::to_string(c) + " of " + what;
        // The allowed place key follows the parent's kind, so a "threshold" under a 2D tree or a
        // "position" under a 1D one is an unknown key.
        if (!CheckKeys(child, {"motion", twoD ? "position" : "threshold", "timeScale"}, childWhat, problem))
            return false;
        BlendNode place;
        bool given = false;
        if (!ReadChildPlace(child, nodes[own], childWhat, place, problem) ||
            !ReadNumber(child, "timeScale", childWhat, place.timeScale, given, problem))
            return false;
        // Only zero and values that are not finite are refused; a negative scale passes.
        if (place.timeScale == 0.0f || !std::isfinite(place.timeScale))
        {
            problem = "\"timeScale\" of " + childWhat + " is not a finite number other than 0";
            return false;
        }
        // This reference points into `nodes`, so it must not be used once a node has been
        // appended. It is taken afresh for each child, and its uses all come before the appends
        // below.
        const std::vector<uint32_t>& siblings = nodes[own].children;
        // Equal thresholds are allowed: 0, 0.5, 0.5 passes, while 0.5 followed by 0.2 is refused.
        // Comparing with the last sibling is enough, as the earlier ones are in order already.
        if (!twoD && !siblings.empty() && place.threshold < nodes[siblings.back()].threshold)
        {
            problem = "\"threshold\" of " + childWhat + " is below the one before it: thresholds go in ascending order";
            return false;
        }
        // Compares the new child with all earlier ones, by exact float equality; points that are
        // merely close are accepted. The `twoD` in the loop condition skips this for 1D trees.
        for (size_t s = 0; twoD && s < siblings.size(); ++s)
        {
            if (nodes[siblings[s]].position[0] == place.position[0] && nodes[siblings[s]].position[1] == place.position[1])
            {
                problem = "\"position\" of " + childWhat + " is that of child " + std::to_string(s) +
                          ": the children of a 2D blend tree stand apart";
                return false;
            }
        }
        SourceValue::const_iterator motion = child.find("motion");
        if (motion == child.end() || !motion->is_object())
        {
            problem = childWhat + " needs a \"motion\": a reference to an AnimationClip, or a blend tree";
            return false;
        }
        // Recorded before the child exists, which works because a leaf and a subtree both put
        // their own node at the current end. For children A, a tree of B and C, and D, the nodes
        // are 0 root, 1 A, 2 tree, 3 B, 4 C, 5 D. The root's children are 1, 2, 5, the inner
        // tree's are 3, 4, and the leaves' motions run from 0 to 3.
        nodes[own].children.push_back(static_cast<uint32_t>(nodes.size()));
        if (IsBlendTreeSource(*motion))
        {
            // `given` still tells about "timeScale", the last number read into it. Even an
            // explicit 1 is refused here, because the scale is not passed on to the subtree.
            if (given)
            {
                problem = "\"timeScale\" of " + childWhat + " is for a clip; the leaves of its blend tree take their own";
                return false;
            }
            const size_t subtree = nodes.size();
            if (!ReadBlendTree(*motion, "the blend tree of " + childWhat, depth + 1, description, nodes, clips, problem))
                return false;
            // The recursion makes the subtree's node from its own source, which knows nothing of
            // its place in the parent. The place is copied in afterwards, and later siblings need
            // it there for the order and distance tests above.
            nodes[subtree].threshold = place.threshold;
            nodes[subtree].position[0] = place.position[0];
            nodes[subtree].position[1] = place.position[1];
            continue;
        }
        // Counts within this state's tree only; ReadLayer shifts it to the shared list. Repeated
        // clips are not merged here, so two leaves with the same clip get two entries.
        place.motion = static_cast<int32_t>(clips.size());
        clips.push_back(*motion);
        nodes.push_back(place);
    }
    return true;
}

// The clip list entry of the first of `clips`: a run of the list that holds
// them in order already, or the end, where they are added.
int32_t PlaceLeafClips(const std::vector<SourceValue>& clips, std::vector<SourceValue>& motions)
{
    // Only a complete, unbroken run is reused, so that one offset can shift all the leaves of a
    // tree. With A, B, C in the list, the clips B, C give 1 and add nothing, while C, D give 3 and
    // the list becomes A, B, C, C, D: the overlap at the end is not used.
    std::vector<SourceValue>::iterator run = std::search(motions.begin(), motions.end(), clips.begin(), clips.end());
    // Must come before the insert, which may invalidate `run`. When no run is found this is the
    // old size, the place of the first added clip.
    const int32_t first = static_cast<int32_t>(run - motions.begin());
    if (run == motions.end())
        motions.insert(motions.end(), clips.begin(), clips.end());
    return first;
}

// States are read before the default state and the transitions, because both are turned from names
// into indices of `layer.states`. The layer joins `description` only once it is complete, but
// `motions` and `behaviours` grow along the way and are not rolled back on failure, so the caller
// has to give up on the whole controller then.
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
        // Here finding the name is the error and not finding it is the normal case, so the index
        // and the message of FindState are thrown away.
        int32_t unused = 0;
        std::string ignored;
        if (FindState(layer, state.name, unused, ignored))
        {
            problem = "the state \"" + state.name + "\" is given twice in " + what;
            return false;
        }
        SourceValue::const_iterator motion = entry.find("motion");
        if (motion != entry.end() && IsBlendTreeSource(*motion))
        {
            std::vector<SourceValue> clips;
            if (!ReadBlendTree(*motion, "the blend tree of state \"" + state.name + "\" of layer \"" + layer.name + "\"", 0,
                               description, state.tree, clips, problem))
                return false;
            // Turns the tree's own clip numbers into places in the shared list: with `first` at 3,
            // leaves 0 and 1 become 3 and 4. Inner nodes are skipped by the sign test, which
            // relies on the default motion of BlendNode being negative.
            const int32_t first = PlaceLeafClips(clips, motions);
            for (BlendNode& node : state.tree)
                if (node.motion >= 0)
                    node.motion += first;
        }
        else if (motion != entry.end() && !motion->is_null())
        {
            if (!motion->is_object())
            {
                problem = "\"motion\" of " + stateWhat + " expects a reference to an AnimationClip or a blend tree";
                return false;
            }
            // A single clip can share any equal entry, one added for a blend leaf included. The
            // index is taken before the push_back, as that may invalidate `known`. A missing or
            // null motion does not get here and keeps the default of State.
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
    // Without a name the default that Layer starts with stands.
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
        // "exitTime" reports its presence straight into hasExitTime, so an exit time of 0 still
        // counts as one. For "duration" and "offset" the presence is ignored and a missing key
        // means the default.
        if (!ReadString(entry, "from", transitionWhat, true, from, problem) ||
            !ReadString(entry, "to", transitionWhat, true, to, problem) ||
            !ReadNumber(entry, "duration", transitionWhat, transition.duration, given, problem) ||
            !ReadNumber(entry, "offset", transitionWhat, transition.offset, given, problem) ||
            !ReadNumber(entry, "exitTime", transitionWhat, transition.exitTime, transition.hasExitTime, problem) ||
            !ReadFlag(entry, "canTransitionToSelf", transitionWhat, transition.canTransitionToSelf, problem) ||
            !ReadList(entry, "conditions", transitionWhat, conditions, problem))
            return false;
        // "Any" is a reserved word for the source of a transition and is stored as -1. It has no
        // such meaning in "to", where it is looked up like any other state name.
        if (from == "Any")
            transition.from = -1;
        else if (!FindState(layer, from, transition.from, problem))
            return false;
        if (!FindState(layer, to, transition.to, problem) || !ReadConditions(*conditions, transitionWhat, transition, problem))
            return false;
        // Has to follow ReadConditions, which fills the list tested here.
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

// `givenFields` may be null, when the source has no other fields. `fields` receives the given
// fields plus the clip and behaviour lists, for the caller to apply to the object. The object is
// changed before the given fields are checked, so after a false return it may already hold the new
// constant.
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
    // The target's own allocator is used both to build the constant and to complete it, and the
    // finished constant is then handed to the target. A null result means the build failed and
    // left its reason in `problem`.
    trovel::ControllerConstant* blob = BuildControllerConstant(description, target->GetBlobAllocator(), paths, problem);
    if (blob == nullptr)
        return false;
    // The completing step is an argument, so it has run by the time SetControllerConstant is
    // entered.
    if (!target->SetControllerConstant(blob, CompleteControllerConstant(blob, target->GetBlobAllocator())))
    {
        problem = "the compiled controller does not hold together";
        return false;
    }
    target->SetTOS(paths);
    // The ranges are stored in state-key order; the references are set with the fields.
    std::vector<std::pair<StateKey, StateRange> >& ranges = behaviours.description.m_StateMachineBehaviourRanges;
    // Sorting moves only the key and range pairs. The index list stays as it is, so the start and
    // count in each range still pick out the same behaviours. It must happen before the
    // description is handed over below.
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
        // These names are refused rather than overwritten, so that a value written in the source
        // does not vanish without a message.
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
    // The order must be kept: the motions of states and blend leaves in the built constant are
    // indices into this list. It is written even when empty.
    SourceValue clips = SourceValue::array();
    for (const SourceValue& motion : motions)
        clips.push_back(motion);
    fields["m_AnimationClips"] = clips;
    // Kept in order of first use for the same reason: the indices already given to the target
    // count from the start of this list.
    SourceValue behaviourList = SourceValue::array();
    for (const SourceValue& reference : behaviours.references)
        behaviourList.push_back(reference);
    fields["m_StateMachineBehaviours"] = behaviourList;
    return true;
}

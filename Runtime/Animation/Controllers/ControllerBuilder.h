#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>
#include "Runtime/Core/Utilities/Strings/EngineString.h"

namespace trovel
{
struct ControllerConstant;
namespace memory { class Allocator; }
}

// A controller as authored: parameters, and per layer one state machine of
// states (each playing one clip of the controller's clip list, a blend tree
// over its clips, or nothing) with its transitions. Compiled into the controller blob; the
// data builder and tests make controllers this way.
struct ControllerDescription
{
    struct Parameter
    {
        std::string name;
        uint32_t type = 1; // 1 float, 3 int, 4 bool, 9 trigger
        float defaultValue = 0.0f;
    };
    struct Condition
    {
        std::string parameter;
        uint32_t mode = 1; // 1 If, 2 IfNot, 3 Greater, 4 Less, 6 Equals, 7 NotEqual
        float threshold = 0.0f;
    };
    struct Transition
    {
        int32_t from = -1; // a state index, -1 for any state
        int32_t to = 0;
        float duration = 0.0f;
        float offset = 0.0f;
        bool hasExitTime = false;
        float exitTime = 0.9f;
        bool canTransitionToSelf = false;
        std::vector<Condition> conditions;
    };
    // A node of a state's blend tree. A leaf plays entry `motion` of the
    // clip list; an inner node shares its weight out over `children` (nodes
    // after it) by `type` (a trovel::BlendTreeNodeType of the 1D or 2D
    // kinds) from the Float parameter `parameter` and, in 2D, `parameterY`.
    // A child's place in its parent's blend is its `threshold` (1D,
    // ascending over the children) or its `position` (2D, distinct).
    struct BlendNode
    {
        int32_t motion = -1; // a leaf's clip; -1 for an inner node
        uint32_t type = 0;
        std::string parameter;
        std::string parameterY;
        std::vector<uint32_t> children;
        float threshold = 0.0f;
        float position[2] = {0.0f, 0.0f};
        float timeScale = 1.0f; // a leaf's playback speed factor, not 0
    };
    struct State
    {
        std::string name;
        int32_t motion = -1; // index in the clip list, -1 for none; unused with a tree
        // The state's blend tree, node 0 the root; empty for `motion`. Its
        // leaves, in node order, play consecutive entries of the clip list
        // (the runtime finds a leaf's clip by its place among them).
        std::vector<BlendNode> tree;
        float speed = 1.0f;
        float duration = 1.0f; // the clip's length in seconds
    };
    struct Layer
    {
        std::string name;
        std::vector<State> states;
        uint32_t defaultState = 0;
        std::vector<Transition> transitions;
        float defaultWeight = 1.0f;
        // A synchronized layer plays the state machine of layer `syncedLayer`
        // (its own states and transitions are not used) with motions of its
        // own: `syncedMotions`, one per state of that layer (-1 or missing:
        // none). With `syncedLayerAffectsTiming` its clips weigh in on the
        // shared states' durations by the layer's weight.
        int32_t syncedLayer = -1;
        std::vector<int32_t> syncedMotions;
        bool syncedLayerAffectsTiming = false;
    };
    std::vector<Parameter> parameters;
    std::vector<Layer> layers;
};

// The name hash of parameters, states and layers: zlib's CRC-32 of the text.
uint32_t ControllerNameHash(const std::string& name);

// Lays the blob out in `allocator`. A state's name hash is that of its name,
// its path and full path hashes those of "<layer>.<state>"; every hash with
// its text goes to `paths`. Null, with the reason in `error`, for a
// description that names a missing state or parameter, or a blend tree
// that does not hold together.
trovel::ControllerConstant* BuildControllerConstant(const ControllerDescription& description,
                                                   trovel::memory::Allocator& allocator,
                                                   std::map<uint32_t, EngineString>& paths, std::string& error);

/*
 * Turns the parsed source of an animation clip into a filled AnimationClip, or returns false with
 * the reason in `problem`. ReadAnimationClipSource checks the settings, gathers curves into
 * property groups and reads the events, then takes one of two paths. A legacy clip gets position,
 * rotation, scale and float curves; any other clip gets a muscle clip whose moving groups are
 * streamed as cubic segments and whose still groups become constants. One numbering, streamed
 * curves first and constants after them, ties together the bindings, values, muscle indices and
 * start/stop deltas, so these must be built from the same group order.
 */
#include "Tools/DataBuilder/Animation/AnimationClipSources.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <vector>
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Clips/GenericBindingCache.h"
#include "Runtime/Animation/Curves/CurveTools.h"
#include "Runtime/Animation/Kernel/Clips/AnimationSetCurveNames.h"
#include "Runtime/Animation/Kernel/Clips/Clip.h"
#include "Runtime/Animation/Kernel/Clips/MuscleClip.h"
#include "Runtime/Animation/Kernel/Avatar/RootMotion.h"
#include "Runtime/Animation/Kernel/Clips/ValueArray.h"
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Utilities/Hashing/CRC32.h"
#include "Runtime/GfxDevice/Shaders/ShaderPropertyName.h"
#include "Runtime/Meshes/Renderers/RendererAnimationBinding.h"

namespace
{
// Slopes are in value per unit of time. ReadKeys lets only finite numbers in and keeps a curve's
// keys in strictly rising time, which the segment maths relies on.
struct SourceKey
{
    float time, value, inSlope, outSlope;
};

// One property group: a transform's position, rotation or scale (3, 4 and 3
// curves), or one float of a component.
struct SourceGroup
{
    std::string path;
    // For a transform group this is the text of whichever component came first in the source, so
    // it does not stand for the whole group.
    std::string property; // as the source gives it
    // Path hash, class, attribute and custom type together identify the group; ReadGroups merges
    // curves that agree in all four.
    GenericBinding binding;
    int componentCount = 1;
    std::vector<std::vector<SourceKey> > components; // keys per component; empty: the default
    float defaults[4] = {0, 0, 0, 0};
    int muscleSlot = -1; // an Animator curve of the animation set's names
};

std::string Quote(const std::string& text)
{
    return "\"" + text + "\"";
}

// Also rejects a value that is not an object, so callers can go on to look up members. Refusing
// unknown keys turns a misspelt optional key into an error instead of a silently used default.
bool OnlyKeys(const SourceValue& value, std::initializer_list<const char*> allowed, const std::string& what, std::string& problem)
{
    if (!value.is_object())
    {
        problem = what + " expects an object";
        return false;
    }
    for (SourceValue::const_iterator it = value.begin(); it != value.end(); ++it)
    {
        if (std::find_if(allowed.begin(), allowed.end(), [&](const char* k) { return it.key() == k; }) == allowed.end())
        {
            problem = "unknown key " + Quote(it.key()) + " in " + what;
            return false;
        }
    }
    return true;
}

// A null pointer counts as a failure, so the result of Member can be passed in directly. `out` is
// written only on success.
bool FiniteNumber(const SourceValue* value, float& out)
{
    if (value == nullptr || !value->is_number())
        return false;
    const double d = value->get<double>();
    // The range is checked as a double because a value such as 1e39 is finite there but does not
    // fit in a float.
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
        return false;
    out = static_cast<float>(d);
    return true;
}

// Null means the key is absent. Otherwise the pointer refers into `object` and lasts no longer
// than it does.
const SourceValue* Member(const SourceValue& object, const char* key)
{
    SourceValue::const_iterator it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// Transform properties: m_LocalPosition.x and its kin.
bool ParseTransformProperty(const std::string& property, uint32_t& attribute, int& component)
{
    static const struct { const char* stem; uint32_t attribute; const char* components; } kStems[] = {
        {"m_LocalPosition.", kBindTransformPosition, "xyz"},
        {"m_LocalRotation.", kBindTransformRotation, "xyzw"},
        {"m_LocalScale.", kBindTransformScale, "xyz"},
    };
    for (const auto& stem : kStems)
    {
        const size_t length = std::strlen(stem.stem);
        if (property.compare(0, length, stem.stem) != 0)
            continue;
        // Exactly one character may follow the stem: m_LocalRotation.w has its w at index 16 and
        // yields component 3, while m_LocalRotation.xy is refused.
        if (property.size() != length + 1)
            return false;
        const char* at = std::strchr(stem.components, property[length]);
        if (at == nullptr)
            return false;
        attribute = stem.attribute;
        component = static_cast<int>(at - stem.components);
        return true;
    }
    return false;
}

// "<Class>.<field>": the class by its engine name, the field path after the
// first '.'. Material values name a property of the renderer's materials,
// with an optional component after a second '.'.
bool ParseComponentProperty(const std::string& property, GenericBinding& binding, int& muscleSlot, std::string& problem)
{
    // Only the first dot splits, so Light.m_Color.r gives the class name Light and the field
    // m_Color.r. A missing dot, a leading dot or nothing after the dot is refused.
    const size_t dot = property.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 >= property.size())
    {
        problem = "the property " + Quote(property) + " is neither a transform property nor \"<Class>.<field>\"";
        return false;
    }
    const std::string className = property.substr(0, dot);
    const std::string field = property.substr(dot + 1);
    const int classID = Object::GetClassIDByName(className.c_str());
    if (classID == -1)
    {
        problem = "unknown class " + Quote(className) + " in the property " + Quote(property);
        return false;
    }
    if (classID == ClassID_Transform)
    {
        problem = "the transform property " + Quote(property) + " is named m_LocalPosition, m_LocalRotation or m_LocalScale and a component";
        return false;
    }
    binding.classID = static_cast<uint16_t>(classID);
    if (classID == ClassID_Material)
    {
        // Animated into the renderer's own property block: a float, or one
        // colour (r g b a) or vector (x y z w) component.
        if (!GenerateMaterialPropertyAttribute(("material." + field).c_str(), false, binding.attribute))
        {
            problem = "the material property " + Quote(property) + " ends in neither x, y, z, w nor r, g, b, a";
            return false;
        }
        // This replaces the material's class ID set above, since the value is bound on the
        // renderer. The custom type then keeps the binding apart from a plain renderer field whose
        // attribute happens to be equal.
        binding.classID = ClassID_Renderer;
        binding.customType = kRendererMaterialPropertyBinding;
        return true;
    }
    static const std::string kBlendShapePrefix = "blendShape.";
    if (classID == ClassID_SkinnedMeshRenderer && field.compare(0, kBlendShapePrefix.size(), kBlendShapePrefix) == 0)
    {
        // Only the channel name is hashed: for SkinnedMeshRenderer.blendShape.Smile the attribute
        // is the CRC32 of Smile. On other classes the prefix has no special meaning here and the
        // whole field is hashed below.
        const std::string channel = field.substr(kBlendShapePrefix.size());
        if (channel.empty())
        {
            problem = "the blend-shape property " + Quote(property) + " names no channel";
            return false;
        }
        binding.customType = kBindBlendShape;
        binding.attribute = ComputeCRC32(channel.data(), channel.size());
        return true;
    }
    binding.attribute = ComputeCRC32(field.data(), field.size());
    if (classID == ClassID_Animator)
    {
        // A negative index means the field is not one of the animation set's curves. The binding
        // then stays a plain Animator float and gets no entry in the muscle clip's index array.
        muscleSlot = trovel::FindAnimationSetCurveIndex(binding.attribute);
        if (muscleSlot >= 0)
            binding.customType = kBindMuscleCurve;
    }
    return true;
}

// Appends to `out`, which the caller passes in empty. Success leaves at least one key there, so
// ReadGroups can take an empty list to mean that a component has not been given.
bool ReadKeys(const SourceValue& keys, std::vector<SourceKey>& out, const std::string& label, std::string& problem)
{
    if (!keys.is_array() || keys.empty())
    {
        problem = label + ": \"keys\" expects a list of one or more [time, value, inSlope, outSlope]";
        return false;
    }
    for (size_t k = 0; k < keys.size(); ++k)
    {
        const SourceValue& key = keys[k];
        SourceKey parsed;
        if (!key.is_array() || key.size() != 4 || !FiniteNumber(&key[0], parsed.time) || !FiniteNumber(&key[1], parsed.value) ||
            !FiniteNumber(&key[2], parsed.inSlope) || !FiniteNumber(&key[3], parsed.outSlope))
        {
            problem = label + ": key " + std::to_string(k) + " expects [time, value, inSlope, outSlope] of finite numbers";
            return false;
        }
        // Times are compared after conversion to float, so two source times that differ only
        // beyond float precision count as equal and are refused. Equal times would give a segment
        // of zero length and a division by zero in SegmentCoefficients.
        if (!out.empty() && !(parsed.time > out.back().time))
        {
            problem = label + ": key " + std::to_string(k) + " is not later than the key before it";
            return false;
        }
        out.push_back(parsed);
    }
    return true;
}

bool IsConstant(const std::vector<SourceKey>& keys)
{
    for (const SourceKey& key : keys)
    {
        if (key.value != keys.front().value || key.inSlope != 0.0f || key.outSlope != 0.0f)
            return false;
    }
    return true;
}

// One moving component makes the whole group animated, which keeps its components next to each
// other in the curve numbering.
bool GroupIsConstant(const SourceGroup& group)
{
    for (const std::vector<SourceKey>& keys : group.components)
        if (!IsConstant(keys))
            return false;
    return true;
}

// The cubic of the Hermite segment from a to b, in the stream's order:
// value(d) = ((c0 d + c1) d + c2) d + c3 for d from a's time.
void SegmentCoefficients(const SourceKey& a, const SourceKey& b, float coefficients[4])
{
    // The slopes are scaled to the segment's length, and dividing by powers of dt brings the cubic
    // back to source time. From value 0 at time 1 to value 8 at time 3 with flat slopes, dt is 2
    // and the coefficients are -2, 6, 0, 0; at d = 2 that gives ((-2 * 2 + 6) * 2 + 0) * 2 + 0 =
    // 8.
    const float dt = b.time - a.time;
    const float m0 = a.outSlope * dt, m1 = b.inSlope * dt;
    const float cubic = 2.0f * (a.value - b.value) + m0 + m1;
    const float square = 3.0f * (b.value - a.value) - 2.0f * m0 - m1;
    coefficients[0] = cubic / (dt * dt * dt);
    coefficients[1] = square / (dt * dt);
    coefficients[2] = a.outSlope;
    coefficients[3] = a.value;
}

// Keeps the float's bits unchanged, since the stream mixes floats and integers in one array of
// 32-bit words.
uint32_t FloatWord(float f)
{
    uint32_t w;
    std::memcpy(&w, &f, sizeof(w));
    return w;
}

// Null stands for an empty list as well as for a failed allocation. The items are copied as raw
// bytes at 4-byte alignment, so T must be trivially copyable and need no stricter alignment.
template<class T>
T* CopyToBlob(trovel::memory::Allocator& allocator, const std::vector<T>& items)
{
    if (items.empty())
        return nullptr;
    T* block = static_cast<T*>(allocator.Allocate(items.size() * sizeof(T), 4));
    if (block != nullptr)
        std::memcpy(block, items.data(), items.size() * sizeof(T));
    return block;
}

// The streamed curves as frames: one frame per distinct key time holding the
// segment that starts there (a curve's last key holds its value), the first
// frame holding every curve, and the sentinel frame at +infinity.
std::vector<uint32_t> BuildStream(const std::vector<const std::vector<SourceKey>*>& curves)
{
    // The map sorts the frames by time and merges keys that share one. Curves are visited in
    // rising order, so the entries within a frame rise by curve index too.
    std::map<float, std::vector<std::pair<uint32_t, size_t> > > frames; // time -> (curve, key)
    float first = std::numeric_limits<float>::infinity();
    for (uint32_t c = 0; c < curves.size(); ++c)
        first = std::min(first, curves[c]->front().time);
    for (uint32_t c = 0; c < curves.size(); ++c)
    {
        const std::vector<SourceKey>& keys = *curves[c];
        // A curve that begins late still needs an entry in the first frame. With curve 0 keyed at
        // 0 and 1 and curve 1 keyed at 0.5 and 1, the frame at 0 has two entries, the one at 0.5
        // has one, the one at 1 has two and the sentinel has two.
        if (keys.front().time > first)
            frames[first].push_back(std::make_pair(c, static_cast<size_t>(-1))); // holds the first value until then
        for (size_t k = 0; k < keys.size(); ++k)
            frames[keys[k].time].push_back(std::make_pair(c, k));
    }
    std::vector<uint32_t> words;
    auto appendFrame = [&](float time, const std::vector<std::pair<uint32_t, size_t> >& keys, bool sentinel) {
        // A frame is its time, its entry count and five words per entry: the curve index and four
        // coefficients. A frame with two entries takes 2 + 2 * 5 = 12 words.
        words.push_back(FloatWord(time));
        words.push_back(static_cast<uint32_t>(keys.size()));
        for (const std::pair<uint32_t, size_t>& key : keys)
        {
            const std::vector<SourceKey>& curve = *curves[key.first];
            float coefficients[4] = {0, 0, 0, 0};
            // The marker for a held first value is tested before the next-key check, because
            // static_cast<size_t>(-1) + 1 wraps to 0 and would pass as a valid index. The holding
            // cases set only the last coefficient, which makes the cubic a constant.
            if (sentinel)
                coefficients[3] = curve.back().value;
            else if (key.second == static_cast<size_t>(-1))
                coefficients[3] = curve.front().value;
            else if (key.second + 1 < curve.size())
                SegmentCoefficients(curve[key.second], curve[key.second + 1], coefficients);
            else
                coefficients[3] = curve[key.second].value;
            words.push_back(key.first);
            for (float c : coefficients)
                words.push_back(FloatWord(c));
        }
    };
    for (const auto& frame : frames)
        appendFrame(frame.first, frame.second, false);
    std::vector<std::pair<uint32_t, size_t> > all;
    for (uint32_t c = 0; c < curves.size(); ++c)
        all.push_back(std::make_pair(c, curves[c]->size() - 1));
    // Without streamed curves the result stays empty, with no lone sentinel frame.
    if (!curves.empty())
        appendFrame(std::numeric_limits<float>::infinity(), all, true);
    return words;
}

// The array starts as zeros, so positions and component floats need nothing here. Rotation becomes
// the identity 0, 0, 0, 1 and scale becomes 1 on each axis.
void DefaultsOf(SourceGroup& group)
{
    if (group.binding.classID == ClassID_Transform && group.binding.attribute == kBindTransformRotation)
        group.defaults[3] = 1.0f;
    if (group.binding.classID == ClassID_Transform && group.binding.attribute == kBindTransformScale)
        group.defaults[0] = group.defaults[1] = group.defaults[2] = 1.0f;
}

// Groups keep the order in which they first appear. Transform components may come in any order and
// some may be absent: m_LocalPosition.y alone creates a group of three curves, with x and z filled
// in at the end. After success no component's key list is empty, which later steps rely on when
// they call front() and back().
bool ReadGroups(const SourceValue& curves, std::vector<SourceGroup>& groups, std::string& problem)
{
    if (!curves.is_array())
    {
        problem = "\"curves\" expects a list";
        return false;
    }
    for (size_t i = 0; i < curves.size(); ++i)
    {
        const SourceValue& curve = curves[i];
        std::string label = "curve " + std::to_string(i);
        if (!OnlyKeys(curve, {"path", "property", "keys"}, label, problem))
            return false;
        const SourceValue* path = Member(curve, "path");
        const SourceValue* property = Member(curve, "property");
        const SourceValue* keys = Member(curve, "keys");
        if (path == nullptr || !path->is_string() || property == nullptr || !property->is_string() || keys == nullptr)
        {
            problem = label + " expects \"path\" and \"property\" strings and \"keys\"";
            return false;
        }
        const std::string pathText = path->get<std::string>();
        const std::string propertyText = property->get<std::string>();
        label += " (" + Quote(pathText) + " " + Quote(propertyText) + ")";
        SourceGroup probe;
        probe.path = pathText;
        probe.property = propertyText;
        probe.binding.path = ComputeCRC32(pathText.data(), pathText.size());
        uint32_t attribute = 0;
        int component = 0;
        // A property refused here is tried as a component property next, and the message from that
        // attempt is the one reported.
        if (ParseTransformProperty(propertyText, attribute, component))
        {
            probe.binding.classID = ClassID_Transform;
            probe.binding.attribute = attribute;
            probe.componentCount = attribute == kBindTransformRotation ? 4 : 3;
        }
        else if (!ParseComponentProperty(propertyText, probe.binding, probe.muscleSlot, problem))
        {
            problem = label + ": " + problem;
            return false;
        }
        SourceGroup* group = nullptr;
        for (SourceGroup& existing : groups)
        {
            const GenericBinding& a = existing.binding;
            if (a.path == probe.binding.path && a.classID == probe.binding.classID && a.attribute == probe.binding.attribute &&
                a.customType == probe.binding.customType)
                group = &existing;
        }
        if (group == nullptr)
        {
            probe.components.resize(probe.componentCount);
            DefaultsOf(probe);
            groups.push_back(probe);
            // The pointer refers into the vector and is used only within this pass, before another
            // push_back can move the groups.
            group = &groups.back();
        }
        // For a property that is not a transform's, `component` stays 0, so a second curve for the
        // same field also finds a filled list and ends here.
        if (!group->components[component].empty())
        {
            problem = label + " is given twice";
            return false;
        }
        if (!ReadKeys(*keys, group->components[component], label, problem))
            return false;
    }
    // Components a source leaves out hold their defaults.
    for (SourceGroup& group : groups)
        for (int c = 0; c < group.componentCount; ++c)
            if (group.components[c].empty())
                group.components[c].push_back(SourceKey{0.0f, group.defaults[c], 0.0f, 0.0f});
    return true;
}

bool ReadEvents(const SourceValue& events, AnimationClip& clip, std::string& problem)
{
    if (!events.is_array())
    {
        problem = "\"events\" expects a list";
        return false;
    }
    // Events are gathered first and handed over together, so a bad entry leaves the clip's own
    // events as they were.
    std::vector<AnimationEvent> read;
    for (size_t i = 0; i < events.size(); ++i)
    {
        const SourceValue& entry = events[i];
        const std::string label = "event " + std::to_string(i);
        if (!OnlyKeys(entry, {"time", "function", "float", "int", "string"}, label, problem))
            return false;
        AnimationEvent event;
        const SourceValue* function = Member(entry, "function");
        // A missing time arrives as null and fails in FiniteNumber, so it gets the same message as
        // one of the wrong type.
        if (!FiniteNumber(Member(entry, "time"), event.time) || function == nullptr || !function->is_string() ||
            function->get<std::string>().empty())
        {
            problem = label + " expects a finite \"time\" and a \"function\" name";
            return false;
        }
        event.functionName = function->get<std::string>().c_str();
        // The parameters from here on are optional; an absent key leaves the field as
        // AnimationEvent's constructor set it.
        if (const SourceValue* number = Member(entry, "float"))
        {
            if (!FiniteNumber(number, event.floatParameter))
            {
                problem = label + ": \"float\" expects a finite number";
                return false;
            }
        }
        if (const SourceValue* number = Member(entry, "int"))
        {
            if (!number->is_number_integer() || number->get<int64_t>() < std::numeric_limits<int32_t>::min() ||
                number->get<int64_t>() > std::numeric_limits<int32_t>::max())
            {
                problem = label + ": \"int\" expects a whole number of 32 bits";
                return false;
            }
            event.intParameter = static_cast<int32_t>(number->get<int64_t>());
        }
        if (const SourceValue* text = Member(entry, "string"))
        {
            if (!text->is_string())
            {
                problem = label + ": \"string\" expects a string";
                return false;
            }
            event.data = text->get<std::string>().c_str();
        }
        read.push_back(event);
    }
    clip.SetEvents(read.data(), read.size());
    return true;
}
AnimationCurve CurveOfKeys(const std::vector<SourceKey>& keys)
{
    AnimationCurve curve;
    for (const SourceKey& key : keys)
    {
        Keyframe frame(key.time, key.value);
        frame.inSlope = key.inSlope;
        frame.outSlope = key.outSlope;
        curve.AddKey(frame);
    }
    // Clamping holds the end values outside the keys, as the stream does before a curve's first
    // key and after its last one.
    curve.SetPreInfinityInternal(kInternalWrapModeClamp);
    curve.SetPostInfinityInternal(kInternalWrapModeClamp);
    return curve;
}

// Every curve's value at the clip's start and stop, in the muscle clip's
// numbering (streamed, then constant).
std::vector<trovel::ValueDelta> CurveEnds(const std::vector<const std::vector<SourceKey>*>& streamed,
                                          const std::vector<float>& constants, float start, float stop)
{
    // Streamed curves are evaluated because the clip's range may begin before or end after their
    // own keys, while a constant is the same at both ends. With two streamed curves, entry 2
    // belongs to the first constant.
    std::vector<trovel::ValueDelta> ends;
    ends.reserve(streamed.size() + constants.size());
    for (const std::vector<SourceKey>* keys : streamed)
    {
        AnimationCurve curve = CurveOfKeys(*keys);
        ends.push_back({curve.Evaluate(start), curve.Evaluate(stop)});
    }
    for (float value : constants)
        ends.push_back({value, value});
    return ends;
}

// A humanoid clip's body and feet at its start, and the pose difference from
// its stop back to its start that closes a blended loop.
void SetHumanStartAndDelta(trovel::ClipMuscleConstant& muscle, const std::vector<trovel::ValueDelta>& ends)
{
    // ValuesToHumanPose takes a plain array of values, so the pairs are split into two arrays that
    // keep the curve numbering. The caller has filled the muscle's index array by this point.
    std::vector<float> first, last;
    for (const trovel::ValueDelta& end : ends)
    {
        first.push_back(end.m_Start);
        last.push_back(end.m_Stop);
    }
    trovel::HumanPose startPose, stopPose;
    trovel::ValuesToHumanPose(&muscle, first.data(), startPose);
    trovel::ValuesToHumanPose(&muscle, last.data(), stopPose);
    muscle.m_StartX = startPose.m_RootX;
    muscle.m_LeftFootStartX = startPose.m_GoalArray[0].m_X;
    muscle.m_RightFootStartX = startPose.m_GoalArray[1].m_X;
    trovel::SubtractHumanPose(&muscle.m_DeltaPose, &startPose, &stopPose);
}

// The returned reference lasts only until the next record is added to the same list.
template<class Record>
Record& NewTransformRecord(std::vector<Record>& records, const std::string& path)
{
    records.push_back(Record());
    records.back().path = path.c_str();
    records.back().curve.SetPreInfinityInternal(kInternalWrapModeClamp);
    records.back().curve.SetPostInfinityInternal(kInternalWrapModeClamp);
    return records.back();
}

// A legacy clip keeps its curves as the legacy component binds them: one
// position, rotation or scale curve per transform, one float curve per
// component field. Animator floats mean nothing there.
bool StoreLegacyCurves(const std::vector<SourceGroup>& groups, AnimationClip& clip, std::string& problem)
{
    for (const SourceGroup& group : groups)
    {
        if (group.binding.classID == ClassID_Transform)
        {
            const uint32_t attribute = group.binding.attribute;
            for (int c = 0; c < group.componentCount; ++c)
            {
                const AnimationCurve component = CurveOfKeys(group.components[c]);
                if (attribute == kBindTransformRotation)
                {
                    // Component 0 adds the record and the later ones fill that same record through
                    // back(), so the components must be visited from 0 upwards with nothing else
                    // added in between.
                    QuaternionCurve& record = c == 0 ? NewTransformRecord(clip.GetRotationCurves(), group.path)
                                                     : clip.GetRotationCurves().back();
                    SetCurveComponent(component, c, record.curve);
                }
                else
                {
                    std::vector<Vector3Curve>& records =
                        attribute == kBindTransformPosition ? clip.GetPositionCurves() : clip.GetScaleCurves();
                    Vector3Curve& record = c == 0 ? NewTransformRecord(records, group.path) : records.back();
                    SetCurveComponent(component, c, record.curve);
                }
            }
            continue;
        }
        if (group.binding.classID == ClassID_Animator)
        {
            problem = "the property " + Quote(group.property) + " drives an Animator, which a legacy clip cannot";
            return false;
        }
        // The property passed ParseComponentProperty earlier, so a first dot with text on both
        // sides is certain to exist.
        const size_t dot = group.property.find('.');
        FloatCurve record;
        record.path = group.path.c_str();
        record.attribute = group.property.substr(dot + 1).c_str();
        record.classID = Object::GetClassIDByName(group.property.substr(0, dot).c_str());
        record.curve = CurveOfKeys(group.components[0]);
        clip.GetFloatCurves().push_back(record);
    }
    return true;
}

// The clip's "legacy", "sampleRate" and "loop", where the source gives them.
bool ReadClipSettings(const SourceValue& source, bool& legacy, float& sampleRate, bool& loop, std::string& problem)
{
    // An absent key leaves the caller's value alone, so the defaults of these settings are the
    // ones in ReadAnimationClipSource.
    if (const SourceValue* flag = Member(source, "legacy"))
    {
        if (!flag->is_boolean())
        {
            problem = "\"legacy\" expects true or false";
            return false;
        }
        legacy = flag->get<bool>();
    }
    if (const SourceValue* rate = Member(source, "sampleRate"))
    {
        if (!FiniteNumber(rate, sampleRate) || !(sampleRate > 0.0f))
        {
            problem = "\"sampleRate\" expects a number above 0";
            return false;
        }
    }
    if (const SourceValue* flag = Member(source, "loop"))
    {
        if (!flag->is_boolean())
        {
            problem = "\"loop\" expects true or false";
            return false;
        }
        loop = flag->get<bool>();
    }
    return true;
}

// Per group its binding, and per component its value and the time its keys span.
void BindClipGroups(const std::vector<const SourceGroup*>& ordered, AnimationClip& clip,
                    std::vector<trovel::ValueConstant>& values, float& start, float& stop)
{
    for (const SourceGroup* group : ordered)
    {
        // A group adds one generic binding but one value per component, so a position and a single
        // float make 2 bindings and 4 values.
        clip.GetBindingConstant().genericBindings.push_back(group->binding);
        for (int c = 0; c < group->componentCount; ++c)
        {
            // Keys of still curves widen the range too, and so does the key at time 0 of a
            // component filled in with its default.
            const std::vector<SourceKey>& keys = group->components[c];
            start = std::min(start, keys.front().time);
            stop = std::max(stop, keys.back().time);
            trovel::ValueConstant value;
            if (group->binding.classID == ClassID_Transform)
            {
                // A transform value is identified by its path hash, with the type ID telling the
                // component apart. Other values use the attribute hash as their ID.
                value.m_ID = group->binding.path;
                const int first = group->binding.attribute == kBindTransformPosition ? trovel::kPositionXValue
                                  : group->binding.attribute == kBindTransformRotation ? trovel::kQuaternionXValue
                                                                                        : trovel::kScaleXValue;
                // Adding c relies on the x, y, z and w value constants following one another in
                // that order.
                value.m_TypeID = trovel::GetWellKnownValueID(first + c);
                value.m_Type = group->binding.attribute == kBindTransformPosition ? trovel::kPositionType
                               : group->binding.attribute == kBindTransformRotation ? trovel::kQuaternionType
                                                                                     : trovel::kScaleType;
            }
            else
            {
                value.m_ID = group->binding.attribute;
                value.m_Type = trovel::kFloatType;
            }
            values.push_back(value);
        }
    }
}

// Curve indices: every component of the streamed groups, then of the constant ones.
void IndexClipCurves(const std::vector<const SourceGroup*>& ordered,
                     std::vector<const std::vector<SourceKey>*>& streamedCurves, std::vector<float>& constants,
                     std::vector<std::pair<int, int32_t> >& slots)
{
    // Two walks over the same list are needed, because a constant's index starts where the
    // streamed curves end and so depends on their final count. `ordered` already lists animated
    // groups first, so these indices match the order of the values made by BindClipGroups.
    for (const SourceGroup* group : ordered)
    {
        if (!GroupIsConstant(*group))
        {
            // Taken before the group's curves are appended, so it is the index of the group's
            // first curve. A muscle group has one component, which makes this the index of its
            // only curve.
            const int32_t firstIndex = static_cast<int32_t>(streamedCurves.size());
            for (const std::vector<SourceKey>& keys : group->components)
                streamedCurves.push_back(&keys);
            if (group->muscleSlot >= 0)
                slots.push_back(std::make_pair(group->muscleSlot, firstIndex));
        }
    }
    // With a streamed rotation and a constant position, the rotation has indices 0 to 3 and the
    // position 4 to 6; a constant muscle curve after them gets 4 + 3 = 7.
    for (const SourceGroup* group : ordered)
    {
        if (!GroupIsConstant(*group))
            continue;
        if (group->muscleSlot >= 0)
            slots.push_back(std::make_pair(group->muscleSlot, static_cast<int32_t>(streamedCurves.size() + constants.size())));
        // One value per curve is enough, since IsConstant has found all keys equal and flat.
        for (const std::vector<SourceKey>& keys : group->components)
            constants.push_back(keys.front().value);
    }
}

}

// On false the clip may already hold part of the source: events are stored before the curves, and
// legacy curves are stored group by group until one is refused.
bool ReadAnimationClipSource(const SourceValue& source, AnimationClip& clip, std::string& problem)
{
    if (!OnlyKeys(source, {"sampleRate", "loop", "legacy", "curves", "events"}, "\"clip\"", problem))
        return false;
    bool legacy = false;
    float sampleRate = 60.0f;
    bool loop = false;
    if (!ReadClipSettings(source, legacy, sampleRate, loop, problem))
        return false;
    std::vector<SourceGroup> groups;
    if (const SourceValue* curves = Member(source, "curves"))
    {
        if (!ReadGroups(*curves, groups, problem))
            return false;
    }
    if (const SourceValue* events = Member(source, "events"))
    {
        if (!ReadEvents(*events, clip, problem))
            return false;
    }
    // The legacy path returns from inside this block, so such a clip never gets a muscle clip or
    // the bindings built below.
    if (legacy)
    {
        clip.SetSampleRate(sampleRate);
        clip.SetWrapMode(loop ? 2 : 0);
        clip.SetLegacy(true);
        if (!StoreLegacyCurves(groups, clip, problem))
            return false;
        // Comes after the settings and all the curves, so the notification covers the finished
        // clip.
        clip.NotifyClipChanged(true);
        return true;
    }

    // Animated groups are streamed, groups that hold one value are constants;
    // the bindings follow the curves' order: streamed, then constant.
    std::vector<const SourceGroup*> ordered;
    // Within a pass the groups keep their source order. The list holds pointers into `groups`, and
    // streamedCurves later points at key lists inside them, so `groups` must not change from here
    // on.
    for (int pass = 0; pass < 2; ++pass)
        for (const SourceGroup& group : groups)
            if (GroupIsConstant(group) == (pass == 1))
                ordered.push_back(&group);
    std::vector<const std::vector<SourceKey>*> streamedCurves;
    std::vector<float> constants;
    float start = std::numeric_limits<float>::infinity(), stop = -std::numeric_limits<float>::infinity();
    // BindClipGroups appends to the clip's bindings, so entries from an earlier fill have to go
    // first or the bindings would no longer line up with the values.
    clip.GetBindingConstant().Clear();
    std::vector<trovel::ValueConstant> values;
    std::vector<std::pair<int, int32_t> > slots; // (muscle slot, curve index)
    BindClipGroups(ordered, clip, values, start, stop);
    IndexClipCurves(ordered, streamedCurves, constants, slots);
    // With no groups the range would remain +infinity to -infinity, so it is set to an empty clip
    // at time 0.
    if (groups.empty())
        start = stop = 0.0f;

    trovel::memory::ChainedAllocator& allocator = clip.GetBlobAllocator();
    trovel::ClipMuscleConstant* muscle = trovel::CreateClipMuscleConstant(allocator);
    trovel::Clip* kernelClip = trovel::CreateEmptyClip(allocator);
    if (muscle == nullptr || kernelClip == nullptr)
    {
        problem = "out of memory for the muscle clip";
        return false;
    }
    muscle->m_Clip.Set(kernelClip);
    // The stream, constants, value list and deltas are all placed in memory from the clip's own
    // blob allocator, because the vectors they are built in end with this function.
    const std::vector<uint32_t> stream = BuildStream(streamedCurves);
    kernelClip->m_StreamedClip.curveCount = static_cast<uint32_t>(streamedCurves.size());
    kernelClip->m_StreamedClip.dataSize = static_cast<uint32_t>(stream.size());
    kernelClip->m_StreamedClip.data.Set(CopyToBlob(allocator, stream));
    kernelClip->m_ConstantClip.dataSize = static_cast<uint32_t>(constants.size());
    kernelClip->m_ConstantClip.data.Set(CopyToBlob(allocator, constants));
    trovel::ValueArrayConstant* binding = allocator.Construct<trovel::ValueArrayConstant>();
    if (binding != nullptr)
    {
        binding->m_Count = static_cast<uint32_t>(values.size());
        binding->m_ValueArray.Set(CopyToBlob(allocator, values));
        kernelClip->m_Binding.Set(binding);
    }
    // A slot at or above the limit has no place in the index array. Its curve stays in the clip
    // and keeps its number, but no muscle index points to it.
    for (const std::pair<int, int32_t>& slot : slots)
        if (slot.first < trovel::kClipMuscleIndexCount)
            muscle->m_IndexArray[slot.first] = slot.second;
    muscle->m_StartTime = start;
    muscle->m_StopTime = stop;
    muscle->m_LoopTime = loop;
    // Needs the final start and stop times and the finished curve numbering, so it follows both.
    const std::vector<trovel::ValueDelta> deltas = CurveEnds(streamedCurves, constants, start, stop);
    muscle->m_ValueArrayDeltaCount = static_cast<uint32_t>(deltas.size());
    muscle->m_ValueArrayDelta.Set(CopyToBlob(allocator, deltas));
    // A clip without muscle curves has no human pose to derive, so the start values and pose
    // difference stay as they were created.
    if (!slots.empty())
        SetHumanStartAndDelta(*muscle, deltas);
    // The size is computed once the last array is attached and the start values are set, so it is
    // measured on the finished muscle clip.
    clip.SetMuscleClip(muscle, static_cast<uint32_t>(trovel::GetClipMuscleConstantSize(muscle)));
    clip.SetSampleRate(sampleRate);
    clip.SetLegacy(false);
    // The assembled clip is checked together with its bindings as the last step. By then the clip
    // already holds the muscle clip, so the caller has to go by the return value.
    const char* fault = FindMuscleClipFault(muscle, clip.GetBindingConstant());
    if (fault != nullptr)
    {
        problem = std::string("the muscle clip came out invalid (") + fault + ")";
        return false;
    }
    return true;
}

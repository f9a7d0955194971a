#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>
#include "Runtime/Core/Managers/Interfaces/IAnimationBinding.h"
#include "Runtime/Core/Startup/EngineService.h"

class AnimationClip;
class Object;
class Transform;
namespace Orvix { class GameObject; }

// Turns the name a curve gives its property (a path below a root transform,
// a class ID, an attribute and, for scripts, a script) into a handle on the
// property, and writes floats through it. Main thread.

// Bind kinds: BoundCurve::bindType's low 4 bits; bits 28-31 hold a material
// value's component. A material property's name ID stays whole in
// BoundCurve::propertyName: built-in names use the top bits of the ID.
enum CurveBindKind
{
    kCurveUnbound = 0,
    kCurveTransformPosition = 1,
    kCurveTransformRotation = 2,
    kCurveTransformScale = 3,
    kCurveFloat = 5,
    kCurveBool = 6,
    kCurveBlendShape = 7,
    kCurveGameObjectActive = 8,
    kCurveMaterialReference = 9,
    kCurveSpriteReference = 10,
    kCurveMaterialFloat = 11,
    kCurveMaterialColor = 12,
    kCurveMaterialScaleOffset = 13
};

inline int GetCurveBindKind(const BoundCurve& bound) { return bound.bindType & 0xF; }

struct CurveID
{
    const char* path = "";      // '/'-separated below the root; empty for the root
    int classID = 0;
    const char* attribute = "";
    Object* script = nullptr;   // the script asset of a script component, else null
    int32_t hash = 0;
};

// h(path) xor h(attribute) xor 4 with h the ELF hash over signed bytes; 0 and
// 1 come out as 2 (they mark empty and deleted slots of the binder's set).
int32_t ComputeCurveIDHash(const char* path, const char* attribute);

// Resolves the object (the transform's game object, its first component of
// the class, for materials its first renderer) and its property. False when
// either is missing; `bound` is then unbound.
[[nodiscard]] bool BindCurve(const CurveID& id, Transform& root, BoundCurve& bound);
// The curve IDs of a set of clips, each with its binding index (0, 1, 2 ...
// in the order first added). Equal IDs share one index.
class CurveIDSet
{
public:
    // The binding index of the ID, adding it when new.
    int Add(const CurveID& id);
    size_t size() const { return m_Entries.size(); }
    const CurveID& GetID(size_t index) const { return m_Entries[index].id; }

private:
    struct Entry
    {
        CurveID id;
        std::string path, attribute; // owned copies behind id's texts
    };
    std::vector<Entry> m_Entries;
    std::unordered_multimap<int32_t, size_t> m_ByHash;
};

// Adds the IDs of a clip's rotation, position, scale and float curves, the
// hash computed once and kept in the curve record. Object-reference curves
// are not added: legacy animation does not drive them.
void AddClipCurveIDs(CurveIDSet& set, AnimationClip& clip);
// Binds every ID of the set below the root into `bound` (by binding index);
// `affected` gets the topmost bound transforms, each once, in hierarchy
// order; `changeMask` 1 for positions, 2 for rotations, 8 for scales.
void BindCurves(const CurveIDSet& set, Transform& root, std::vector<BoundCurve>& bound,
                std::vector<Transform*>& affected, int& changeMask);
// The property part alone.
[[nodiscard]] bool BindProperty(int classID, Object& object, const char* attribute, BoundCurve& bound);
// Writes a float into a bound property of kind 5 to 13; false when a
// material property cannot be written (no such material).
[[nodiscard]] bool SetBoundFloat(const BoundCurve& bound, float value);
// After a write to a plain field (kinds 5 and 6): the object refreshes what
// it derives from its fields.
void NotifyBoundObject(const BoundCurve& bound, int mode);

// A field that curves can drive: found by the CRC32 of its path of field
// names joined by '.', at a byte offset inside the object.
// A field whose type-tree node carries this flag is never animated.
const uint32_t kMetaFlagNotAnimatable = 0x800000;

struct AnimatableProperty
{
    uint32_t attributeID;
    uint32_t offset;
    int32_t kind; // kCurveFloat, kCurveBool, kCurveMaterialReference or kCurveSpriteReference
    int32_t classID;
};
// The object's field with that ID; null when its class has none. The list of
// a class is built from its type tree on first use and kept.
const AnimatableProperty* FindAnimatableProperty(Object& object, uint32_t attributeID);

// Script components belong to the scripting module, which installs these:
// the first script component of a game object running a script (by the
// script's instance ID), and a float or bool field of a component's script
// instance (offset from the script object). Without them scripts bind nothing.
struct ScriptBindingHooks
{
    Object* (*findComponent)(Orvix::GameObject& gameObject, int scriptInstanceID);
    bool (*findField)(Object& component, uint32_t attributeID, AnimatableProperty& field);
};
EngineHookSlot<const ScriptBindingHooks*>& GetScriptBindingHook();
Object* FindScriptComponent(Orvix::GameObject& gameObject, int scriptInstanceID);
// The address of the component's script field and its kind (kCurveFloat or kCurveBool); null for none.
void* FindScriptField(Object& component, uint32_t attributeID, int32_t& kind);
// Forgets every list (module shutdown).
void ClearAnimatablePropertyCache();

// Parses a material attribute ("[n]." prefix for material n, a property name,
// then nothing for a float, '.' and x/y/z/w or r/g/b/a for a component, or
// '.' and s/o for a texture's scale or offset). False when it names nothing.
[[nodiscard]] bool ParseMaterialAttribute(const char* attribute, int& materialIndex, int& kind, int& propertyName, int& component);

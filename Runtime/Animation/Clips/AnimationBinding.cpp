/*
 * Turns curve names into handles on animated properties and writes floats through those handles.
 * CurveIDSet gives each distinct name an index; BindCurves walks the set, and for each name
 * BindCurve finds the object before BindProperty picks the property on it. SetBoundFloat unpacks
 * what BindProperty packed into targetPointer and bindType, so the two have to change together.
 * Plain fields come from per-class tables that are built from type trees on first use and shared
 * by later lookups, while script fields come through an installed hook. A float or bool field is
 * written straight into memory, which is why NotifyBoundObject exists as a separate step after the
 * write.
 */
#include "Runtime/Animation/Clips/AnimationBinding.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <vector>
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Utilities/Hashing/CRC32.h"
#include "Runtime/GfxDevice/Shaders/ShaderPropertyName.h"
#include "Runtime/Meshes/Skinning/BlendShapeData.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Meshes/Renderers/Renderer.h"
#include "Runtime/Meshes/Skinning/SkinnedMeshRenderer.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/Serialization/TypeTree/TypeTree.h"
#include "Runtime/Serialization/TypeTree/TypeTreeGenerator.h"
#include "Runtime/Shaders/Material.h"

namespace
{
// Values within this of zero read as false.
const float kBoundBoolThreshold = 0.001f;
// A UInt8 field carrying this meta flag is a bool.
const uint32_t kMetaFlagTreatAsBool = 0x100;
// Fields carrying this meta flag are never animated.

uint32_t ElfHash(const char* text)
{
    // The top four bits are folded into bits 4 to 7 and then cleared, so the result stays below
    // 2^28. For "ab" the value goes from 0x61 to 0x610 + 0x62 = 0x672.
    uint32_t h = 0;
    for (const char* p = text; *p != '\0'; ++p)
    {
        // Going through signed char makes bytes from 0x80 up count as negative whether or not
        // plain char is signed; without it, names with such bytes would hash differently between
        // platforms.
        h = (h << 4) + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*p)));
        const uint32_t top = h & 0xF0000000u;
        h ^= top | (top >> 24);
    }
    return h;
}

typedef std::map<int, std::vector<AnimatableProperty> > PropertyListMap;
PropertyListMap& PropertyLists()
{
    // Allocated once and never deleted, so the map is still there while static objects are
    // destroyed. Map nodes stay in place, so adding the list of one class leaves pointers into
    // another's list valid.
    static PropertyListMap* lists = new PropertyListMap();
    return *lists;
}

// The animatable fields of a type tree, depth first; each field's ID goes on
// from its parent's with '.' and its name (the root contributes nothing).
void CollectAnimatableProperties(const TypeTree& tree, int classID, std::vector<AnimatableProperty>& out)
{
    // Indexed by level. A parent comes before its children, so slot level - 1 holds the parent's
    // CRC when a child is reached. A field x inside m_Center is hashed as "m_Center", "." and "x",
    // the same bytes as the text "m_Center.x" that BindProperty hashes whole.
    std::vector<uint32_t> pathCRCs(64, 0); // running CRC per level
    std::vector<bool> pathEmpty(64, true);
    size_t blockedLevel = 0; // inside a field marked not animatable: everything below it too
    for (size_t i = 1; i < tree.GetNodeCount(); ++i)
    {
        const TypeTreeNode& node = tree.GetNode(i);
        const size_t level = node.m_Level;
        if (level == 0 || level >= pathCRCs.size())
            continue;
        // With a block at level 2, nodes at level 3 and deeper are passed over until one at level
        // 2 or above it in the tree lifts the block. Zero can mean "no block" because level 0
        // never gets this far.
        if (blockedLevel != 0 && level > blockedLevel)
            continue;
        blockedLevel = 0;
        const char* name = tree.GetString(node.m_NameStrOffset);
        const char* type = tree.GetString(node.m_TypeStrOffset);
        if (name == nullptr || type == nullptr)
            continue;
        uint32_t crc = level > 1 ? pathCRCs[level - 1] : CRC32Init();
        if (level > 1 && !pathEmpty[level - 1])
            crc = CRC32Update(crc, ".", 1);
        crc = CRC32Update(crc, name, std::strlen(name));
        // Stored before the checks below, because children need this CRC even when the field
        // itself is not added to the list.
        pathCRCs[level] = crc;
        pathEmpty[level] = false;
        if ((node.m_MetaFlag & kMetaFlagNotAnimatable) != 0 || node.m_IsArray != 0)
        {
            blockedLevel = level;
            continue;
        }
        // A field without a byte offset cannot be addressed and is left out, but no block is set,
        // so its children are still considered.
        const int32_t offset = tree.GetByteOffset(i);
        if (offset < 0)
            continue;
        int32_t kind = kCurveUnbound;
        if (std::strcmp(type, "float") == 0)
            kind = kCurveFloat;
        else if (std::strcmp(type, "bool") == 0 || (std::strcmp(type, "UInt8") == 0 && (node.m_MetaFlag & kMetaFlagTreatAsBool) != 0))
            kind = kCurveBool;
        else if (std::strcmp(type, "PPtr<Material>") == 0)
            kind = kCurveMaterialReference;
        else if (std::strcmp(type, "PPtr<Sprite>") == 0)
            kind = kCurveSpriteReference;
        if (kind != kCurveUnbound)
            out.push_back({CRC32Finish(crc), static_cast<uint32_t>(offset), kind, classID});
    }
    // FindAnimatableProperty searches this list by bisection, which needs it in ascending ID
    // order.
    std::sort(out.begin(), out.end(),
              [](const AnimatableProperty& a, const AnimatableProperty& b) { return a.attributeID < b.attributeID; });
}

// The child of each '/'-separated name in turn. Paths stay below the root:
// no "..", no absolute paths.
Transform* FindBelow(Transform& root, const char* path)
{
    // An empty path never enters the loop and gives the root itself. For "Hips/Spine" the first
    // pass looks for a child named "Hips" and the second looks below it for "Spine".
    Transform* current = &root;
    const char* p = path;
    while (*p != '\0' && current != nullptr)
    {
        const char* end = std::strchr(p, '/');
        const size_t length = end != nullptr ? static_cast<size_t>(end - p) : std::strlen(p);
        Transform* next = nullptr;
        for (size_t c = 0; c < current->GetChildrenCount(); ++c)
        {
            Transform& child = current->GetChild(c);
            const char* name = child.GetGameObjectPtr() != nullptr ? child.GetGameObject().GetName() : "";
            // Comparing the lengths first keeps "Arm" from matching a child called "ArmLeft". The
            // first match in child order wins, and there is no return to a later sibling of the
            // same name if the rest of the path is not found below the first.
            if (std::strlen(name) == length && std::strncmp(name, p, length) == 0)
            {
                next = &child;
                break;
            }
        }
        current = next;
        p = end != nullptr ? end + 1 : p + length;
    }
    return current;
}

// For material kinds targetPointer holds a material index and not an address. The index is checked
// against the renderer's material count at every write, because that count can change after
// binding.
Orvix::Material* BoundMaterial(const BoundCurve& bound)
{
    Renderer* renderer = ObjectCast<Renderer>(bound.targetObject);
    const int index = static_cast<int>(reinterpret_cast<intptr_t>(bound.targetPointer));
    if (renderer == nullptr || index < 0 || index >= renderer->GetMaterialCount())
        return nullptr;
    return renderer->GetAndInstantiateMaterial(index);
}
}

// A null text hashes like an empty one. The result is never 0, so callers use a stored hash of 0
// to mean "not computed yet". An empty path with the attribute "ab" gives 0 ^ 0x672 ^ 4 = 0x676.
int32_t ComputeCurveIDHash(const char* path, const char* attribute)
{
    const uint32_t hash = ElfHash(path != nullptr ? path : "") ^ ElfHash(attribute != nullptr ? attribute : "") ^ 4u;
    return hash == 0 || hash == 1 ? 2 : static_cast<int32_t>(hash);
}

// The returned pointer leads into the cached list and is valid until ClearAnimatablePropertyCache
// runs.
const AnimatableProperty* FindAnimatableProperty(Object& object, uint32_t attributeID)
{
    const int classID = object.GetClassID();
    PropertyListMap& lists = PropertyLists();
    PropertyListMap::iterator it = lists.find(classID);
    if (it == lists.end())
    {
        TypeTree tree;
        GenerateTypeTree(object, tree, 0);
        // The entry is kept even if no field qualifies, so a class without animatable fields has
        // its type tree generated only once.
        it = lists.insert(std::make_pair(classID, std::vector<AnimatableProperty>())).first;
        CollectAnimatableProperties(tree, classID, it->second);
    }
    const std::vector<AnimatableProperty>& list = it->second;
    std::vector<AnimatableProperty>::const_iterator at = std::lower_bound(
        list.begin(), list.end(), attributeID, [](const AnimatableProperty& p, uint32_t id) { return p.attributeID < id; });
    return at != list.end() && at->attributeID == attributeID ? &*at : nullptr;
}

void ClearAnimatablePropertyCache()
{
    PropertyLists().clear();
}

// While the slot is empty, FindScriptComponent and FindScriptField both return null and script
// curves stay unbound.
ORVIX_DEFINE_HOOK_SLOT(ScriptBinding, const ScriptBindingHooks*)

Object* FindScriptComponent(Orvix::GameObject& gameObject, int scriptInstanceID)
{
    const ScriptBindingHooks* hooks = GetScriptBindingHook().Get();
    return hooks != nullptr ? hooks->findComponent(gameObject, scriptInstanceID) : nullptr;
}

void* FindScriptField(Object& component, uint32_t attributeID, int32_t& kind)
{
    // The hook fills in this record; its offset counts from the start of the script instance, not
    // from the component. The caller's kind is written only when a field was found.
    AnimatableProperty field;
    uint8_t* instance = reinterpret_cast<uint8_t*>(component.GetCachedScriptingObject());
    const ScriptBindingHooks* hooks = GetScriptBindingHook().Get();
    if (hooks == nullptr || instance == nullptr || !hooks->findField(component, attributeID, field))
        return nullptr;
    kind = field.kind;
    return instance + field.offset;
}

// Example: "[2]._MainTex.s.y" gives material 2, the name "_MainTex", the scale and offset kind and
// component 1. The outputs may already be partly written when false is returned, so use them only
// after true.
bool ParseMaterialAttribute(const char* attribute, int& materialIndex, int& kind, int& propertyName, int& component)
{
    materialIndex = 0;
    const char* p = attribute;
    if (p[0] == '[')
    {
        char* end = nullptr;
        const long index = std::strtol(p + 1, &end, 10);
        // The tests run left to right, so end[1] is read only once end[0] is known to be ']' and
        // not the end of the text. No digits, a negative index or one above 65535 makes the whole
        // attribute invalid.
        if (end == p + 1 || end[0] != ']' || end[1] != '.' || index < 0 || index > 0xFFFF)
            return false;
        materialIndex = static_cast<int>(index);
        p = end + 2;
    }
    const char* dot = std::strchr(p, '.');
    const size_t length = dot != nullptr ? static_cast<size_t>(dot - p) : std::strlen(p);
    if (length == 0)
        return false;
    const std::string name(p, length);
    component = 0;
    if (dot == nullptr)
        kind = kCurveMaterialFloat;
    else
    {
        const char selector = dot[1];
        const size_t total = std::strlen(attribute);
        // The attribute has at least one character here, since an empty property name was refused
        // above.
        const char last = attribute[total - 1];
        const bool selectorIsLast = dot + 1 == attribute + total - 1;
        kind = kCurveMaterialColor;
        switch (selector)
        {
            case 'x': component = 0; break;
            case 'r':
                if (!selectorIsLast)
                    return false;
                component = 0;
                break;
            case 'g': case 'y': component = 1; break;
            case 'b': case 'z': component = 2; break;
            case 'a': case 'w': component = 3; break;
            // Scale and offset share one four-part value: scale x and y are components 0 and 1,
            // offset x and y are 2 and 3. The axis is taken from the last character of the
            // attribute.
            case 's':
                kind = kCurveMaterialScaleOffset;
                component = last == 'x' ? 0 : 1;
                break;
            case 'o':
                kind = kCurveMaterialScaleOffset;
                component = last == 'x' ? 2 : 3;
                break;
            default: return false;
        }
    }
    propertyName = FastPropertyName::Intern(name.c_str());
    return propertyName != -1;
}

// Skinned mesh renderers, game objects, transforms and materials are settled in their own
// branches, so their attributes never reach the field tables below. targetObject is not set here;
// BindCurve fills it in, and SetBoundFloat needs it for blend shapes, the active state and
// materials.
bool BindProperty(int classID, Object& object, const char* attribute, BoundCurve& bound)
{
    bound.targetPointer = nullptr;
    bound.bindType = kCurveUnbound;
    if (classID == ClassID_SkinnedMeshRenderer)
    {
        // "blendShape." and a channel name of the renderer's mesh; the
        // channel index rides above the kind.
        static const char kPrefix[] = "blendShape.";
        SkinnedMeshRenderer* renderer = ObjectCast<SkinnedMeshRenderer>(&object);
        if (renderer == nullptr || std::strncmp(attribute, kPrefix, sizeof(kPrefix) - 1) != 0)
            return false;
        const Mesh* mesh = renderer->GetMesh();
        const int channel = mesh != nullptr ? mesh->GetBlendShapeData().GetChannelIndex(attribute + sizeof(kPrefix) - 1) : -1;
        if (channel < 0)
            return false;
        // Channel 5 is stored as 7 | (5 << 4) = 0x57; SetBoundFloat shifts right by 4 to get the 5
        // back.
        bound.bindType = kCurveBlendShape | (channel << 4);
        bound.targetPointer = renderer;
        return true;
    }
    if (classID == ClassID_GameObject)
    {
        if (std::strcmp(attribute, "m_IsActive") != 0)
            return false;
        // targetPointer stays null for this kind, as the write goes through targetObject and
        // SetActive.
        bound.bindType = kCurveGameObjectActive;
        return true;
    }
    if (classID == ClassID_Transform)
    {
        Transform* transform = ObjectCast<Transform>(&object);
        if (transform == nullptr)
            return false;
        if (std::strcmp(attribute, "m_LocalPosition") == 0)
            bound.bindType = kCurveTransformPosition;
        else if (std::strcmp(attribute, "m_LocalRotation") == 0)
            bound.bindType = kCurveTransformRotation;
        else if (std::strcmp(attribute, "m_LocalScale") == 0)
            bound.bindType = kCurveTransformScale;
        else
            return false;
        bound.targetPointer = transform;
        return true;
    }
    if (classID == ClassID_Material)
    {
        int materialIndex, kind, propertyName, component;
        if (!ParseMaterialAttribute(attribute, materialIndex, kind, propertyName, component))
            return false;
        // The material index travels in the pointer itself and must not be dereferenced. A
        // colour's blue component is stored as 12 | (2 << 28) = 0x2000000C.
        bound.targetPointer = reinterpret_cast<void*>(static_cast<intptr_t>(materialIndex));
        bound.bindType = kind | (component << 28);
        bound.propertyName = propertyName;
        return true;
    }
    const uint32_t attributeID = ComputeCRC32(attribute, std::strlen(attribute));
    if (classID == ClassID_MonoBehaviour)
    {
        int32_t kind = kCurveUnbound;
        if (void* field = FindScriptField(object, attributeID, kind))
        {
            bound.targetPointer = field;
            bound.bindType = kind;
            return true;
        }
    }
    // For scripts too: the component's own fields (m_Enabled).
    const AnimatableProperty* property = FindAnimatableProperty(object, attributeID);
    if (property == nullptr)
        return false;
    // The handle is a raw address inside the object, so it is good only as long as the object
    // lives.
    bound.targetPointer = reinterpret_cast<uint8_t*>(&object) + property->offset;
    bound.bindType = property->kind;
    return true;
}

bool BindCurve(const CurveID& id, Transform& root, BoundCurve& bound)
{
    bound = BoundCurve();
    Transform* transform = FindBelow(root, id.path != nullptr ? id.path : "");
    if (transform == nullptr || transform->GetGameObjectPtr() == nullptr)
        return false;
    Orvix::GameObject& gameObject = transform->GetGameObject();
    Object* target = nullptr;
    // A material curve names a game object, not a material, so its target is the renderer, and the
    // material is looked up through it at write time.
    if (id.classID == ClassID_Material)
        target = gameObject.QueryComponentByType(ClassID_Renderer);
    else if (id.classID == ClassID_GameObject)
        target = &gameObject;
    else if (id.classID == ClassID_MonoBehaviour)
        target = FindScriptComponent(gameObject, id.script != nullptr ? id.script->GetInstanceID() : 0);
    else
        target = gameObject.QueryComponentByType(id.classID);
    if (target == nullptr || !BindProperty(id.classID, *target, id.attribute, bound))
    {
        // Clears whatever BindProperty wrote before it gave up, so a failed curve looks the same
        // as one that was never bound.
        bound = BoundCurve();
        return false;
    }
    bound.targetObject = target;
    bound.targetInstanceID = target->GetInstanceID();
    return true;
}

bool SetBoundFloat(const BoundCurve& bound, float value)
{
    // 0.0005 counts as off, and 0.5 and -0.5 both count as on. NaN fails both comparisons and so
    // counts as off.
    const bool on = value > kBoundBoolThreshold || value < -kBoundBoolThreshold;
    switch (GetCurveBindKind(bound))
    {
        case kCurveFloat:
            *static_cast<float*>(bound.targetPointer) = value;
            return true;
        case kCurveBool:
            *static_cast<uint8_t*>(bound.targetPointer) = on ? 1 : 0;
            return true;
        case kCurveBlendShape:
        {
            SkinnedMeshRenderer* renderer = ObjectCast<SkinnedMeshRenderer>(bound.targetObject);
            if (renderer == nullptr)
                return false;
            // The shift is done unsigned so that no sign bit is drawn into the channel index.
            renderer->SetBlendShapeWeight(static_cast<int>(static_cast<uint32_t>(bound.bindType) >> 4), value);
            return true;
        }
        case kCurveGameObjectActive:
        {
            Orvix::GameObject* gameObject = ObjectCast<Orvix::GameObject>(bound.targetObject);
            if (gameObject == nullptr)
                return false;
            gameObject->SetActive(on);
            return true;
        }
        case kCurveMaterialFloat:
        case kCurveMaterialColor:
        case kCurveMaterialScaleOffset:
        {
            Orvix::Material* material = BoundMaterial(bound);
            if (material == nullptr)
                return false;
            const int name = bound.propertyName;
            const int component = (bound.bindType >> 28) & 0xF;
            if (GetCurveBindKind(bound) == kCurveMaterialFloat)
                material->SetFloat(name, value);
            else if (GetCurveBindKind(bound) == kCurveMaterialColor)
                material->SetColorComponent(name, component, value);
            else
                material->SetTextureScaleOffsetComponent(name, component, value);
            return true;
        }
        // Transform, material reference and sprite reference kinds end up here: a single float
        // cannot be written to them through this function.
        default:
            return false;
    }
}

void NotifyBoundObject(const BoundCurve& bound, int mode)
{
    const int kind = GetCurveBindKind(bound);
    // Only these two kinds are written straight to memory. The others go through a method of the
    // target, which can react by itself.
    if ((kind == kCurveFloat || kind == kCurveBool) && bound.targetObject != nullptr)
        bound.targetObject->OnCreatedOrLoaded(static_cast<AwakeFromLoadMode>(mode));
}

int CurveIDSet::Add(const CurveID& id)
{
    const int32_t hash = id.hash != 0 ? id.hash : ComputeCurveIDHash(id.path, id.attribute);
    // The hash only narrows the search. Different IDs may share one, so class, script and both
    // texts are compared before an index is reused.
    auto range = m_ByHash.equal_range(hash);
    for (auto it = range.first; it != range.second; ++it)
    {
        const Entry& entry = m_Entries[it->second];
        if (entry.id.classID == id.classID && entry.id.script == id.script && entry.path == id.path &&
            entry.attribute == id.attribute)
            return static_cast<int>(it->second);
    }
    Entry entry;
    entry.path = id.path != nullptr ? id.path : "";
    entry.attribute = id.attribute != nullptr ? id.attribute : "";
    // This copies the caller's text pointers too; the loop below replaces them with pointers to
    // the entry's own strings, so the caller's texts may go away after the call.
    entry.id = id;
    entry.id.hash = hash;
    // Growing the vector can move every entry, and with it the characters of short strings, so all
    // entries are repointed and not just the new one. References obtained from GetID do not
    // survive this.
    m_Entries.push_back(entry);
    // The texts point into the entry's own strings, wherever the vector moves them.
    for (Entry& e : m_Entries)
    {
        e.id.path = e.path.c_str();
        e.id.attribute = e.attribute.c_str();
    }
    m_ByHash.insert(std::make_pair(hash, m_Entries.size() - 1));
    return static_cast<int>(m_Entries.size() - 1);
}

namespace
{
template<class Record>
void AddTransformCurveIDs(CurveIDSet& set, std::vector<Record>& records, const char* attribute)
{
    for (Record& record : records)
    {
        CurveID id;
        id.path = record.path.c_str();
        id.classID = ClassID_Transform;
        id.attribute = attribute;
        if (record.hash == 0)
            record.hash = ComputeCurveIDHash(id.path, attribute);
        id.hash = record.hash;
        set.Add(id);
    }
}

void CollectAffected(Transform& transform, const std::set<Transform*>& animated, std::vector<Transform*>& affected)
{
    // The search stops at a bound transform, so bound transforms below it are not listed
    // separately.
    if (animated.count(&transform) != 0)
    {
        affected.push_back(&transform);
        return;
    }
    for (size_t c = 0; c < transform.GetChildrenCount(); ++c)
        CollectAffected(transform.GetChild(c), animated, affected);
}
}

void AddClipCurveIDs(CurveIDSet& set, AnimationClip& clip)
{
    // The order of these calls fixes the binding indices. Two rotation curves, one position curve
    // and one float curve, all with different IDs, get 0, 1, 2 and 3 in an empty set.
    AddTransformCurveIDs(set, clip.GetRotationCurves(), "m_LocalRotation");
    AddTransformCurveIDs(set, clip.GetPositionCurves(), "m_LocalPosition");
    AddTransformCurveIDs(set, clip.GetScaleCurves(), "m_LocalScale");
    for (FloatCurve& curve : clip.GetFloatCurves())
    {
        CurveID id;
        id.path = curve.path.c_str();
        id.classID = curve.classID;
        id.attribute = curve.attribute.c_str();
        id.script = Object::IDToPointer(curve.script.GetInstanceID());
        if (curve.hash == 0)
            curve.hash = ComputeCurveIDHash(id.path, id.attribute);
        id.hash = curve.hash;
        set.Add(id);
    }
}

void BindCurves(const CurveIDSet& set, Transform& root, std::vector<BoundCurve>& bound, std::vector<Transform*>& affected,
                int& changeMask)
{
    // Each ID keeps its slot even when binding fails, so bound[i] always belongs to the set's ID
    // i.
    bound.assign(set.size(), BoundCurve());
    affected.clear();
    changeMask = 0;
    std::set<Transform*> animated;
    for (size_t i = 0; i < set.size(); ++i)
    {
        if (!BindCurve(set.GetID(i), root, bound[i]))
            continue;
        const int kind = GetCurveBindKind(bound[i]);
        if (kind == kCurveTransformPosition || kind == kCurveTransformRotation || kind == kCurveTransformScale)
        {
            // A transform with several bound curves enters the set once. Position and scale curves
            // together give a changeMask of 1 | 8 = 9.
            animated.insert(static_cast<Transform*>(bound[i].targetPointer));
            changeMask |= kind == kCurveTransformPosition ? 1 : kind == kCurveTransformRotation ? 2 : 8;
        }
    }
    CollectAffected(root, animated, affected);
}

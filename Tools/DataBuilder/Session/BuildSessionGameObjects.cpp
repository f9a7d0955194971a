/*
 * Turns the JSON description of a game object tree into engine objects, with prefab instances
 * expanded in place, and fills the network manager's table of networked prefabs. MakeGameObject
 * and MakePrefabInstance call each other down the tree, and MakeComponents gives each game object
 * its transform and components. Field values are not written here: they are queued in m_Pending
 * with the scope that resolves their references, so a field can name an object made later. Queue
 * order matters, as a prefab's own fields go in before the instance's name and overrides. Failures
 * go through Fail and end the walk with false.
 */
#include "Tools/DataBuilder/Animation/ControllerSources.h"
#include "Tools/DataBuilder/Session/BuildSession.h"
#include "Tools/DataBuilder/Session/BuildSessionInternal.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "Runtime/Animation/Avatars/AvatarBuilder.h"
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Terrain/SplatDatabase.h"
#include "Runtime/Core/Managers/ManagerLoading.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Objects/StandInClasses.h"
#include "Runtime/Core/Utilities/Strings/Word.h"
#include "Runtime/Loading/BuiltinResources.h"
#include "Runtime/Meshes/Renderers/SpriteRenderer.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Behaviours/MonoScriptCache.h"
#include "Runtime/Mono/Interop/ScriptingInvocation.h"
#include "Runtime/Navigation/NavMeshData.h"
#include "Runtime/Networking/NetworkManager.h"
#include "Runtime/Networking/NetworkView.h"
#include "Runtime/Core/Utilities/Hashing/SpookyHash.h"
#include "Runtime/Scene/Lifecycle/AddComponent.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/GameObject/GameObjectCreation.h"
#include "Runtime/Scene/GameObject/GameObjectLookup.h"
#include "Runtime/Scene/GameObject/GameObjectUtilityHelpers.h"
#include "Runtime/Scene/Scripting/ScriptComponentBridge.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"
#include "Runtime/Scene/GameObject/StandInComponents.h"
#include "Runtime/Scene/Managers/TagManager.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/Serialization/SerializedFile/SerializedFileFormat.h"
#include "Runtime/Serialization/TypeTree/TypeTreeGenerator.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Device/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/Shaders/GpuProgram.h"
#include "Runtime/Shaders/Glintor/ParserObjects.h"
#include "Runtime/TextRendering/Font.h"
#include "Tools/DataBuilder/Session/AssetsFolder.h"
#include "Tools/DataBuilder/Baking/GISources.h"
#include "Tools/DataBuilder/Baking/OcclusionSources.h"
#include "Tools/DataBuilder/Meshes/GltfImport.h"
#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/Navigation/NavMeshSources.h"
#include "Tools/DataBuilder/Sources/SourceFields.h"

using Orvix::GameObject;
using namespace BuildSessionShared;

namespace
{
// A component a script requires (with the engine's attribute) that the game
// object lacks, described for the source's author; empty when none is
// missing. Scripts are added without the additions a player's AddComponent
// makes, and a script without its required component would fail at run time.
std::string MissingRequiredComponent(GameObject& go)
{
    // Looks at the components already on the game object, not at the source, so a requirement can
    // be met by the Transform or by another script. Stops at the first missing one, so an author
    // who lacks two sees them one build at a time.
    IScriptComponentBridge& bridge = GetScriptComponentBridge();
    dynamic_array<ScriptingClassPtr> types(kMemTempAlloc);
    for (size_t i = 0; i < go.GetComponentCount(); ++i)
    {
        const MonoBehaviour* behaviour = ObjectCast<MonoBehaviour>(&go.GetComponentAtIndex(i));
        if (behaviour == nullptr || behaviour->GetClass() == nullptr)
            continue;
        // The list is reused from script to script, so it is emptied before the bridge fills it
        // again.
        types.clear();
        bridge.GetRequiredComponentTypes(behaviour->GetClass(), types);
        for (ScriptingClassPtr type : types)
        {
            if (type == nullptr)
                continue;
            bool present = false;
            for (size_t c = 0; c < go.GetComponentCount() && !present; ++c)
                present = IsComponentOfScriptClass(go.GetComponentAtIndex(c), type);
            if (present)
                continue;
            const std::string typeName = ScriptingClassGetName(type);
            std::string entry;
            // The hint shows the entry to paste into the source: an engine class goes under
            // "class" by its short name, while a script goes under "script" by its full name,
            // namespace included, as MakeComponents expects.
            if (EngineComponentClassOf(type) >= 0)
                entry = "{ \"class\": \"" + typeName + "\" }";
            else if (ClassIsOrDerives(type, bridge.GetManagedClassForClassID(ClassID_MonoBehaviour)))
                entry = std::string("{ \"script\": \"") + ScriptingClassGetFullName(type).c_str() + "\" }";
            else
                continue; // the player's AddComponent passes it over too
            return "script " + Quoted(behaviour->GetScriptFullName().c_str()) + " requires a " + typeName +
                   " component, which the game object lacks: list " + entry + " among its components";
        }
    }
    return std::string();
}
} // namespace

// Makes one game object and, by recursion, its children. The order is fixed: create, name, add
// components, attach to the parent, queue fields, adopt, then children. Components come before
// attaching because MakeComponents adds the Transform that SetParent works on. A null parent makes
// a root. The made pointer may be null, and is written before the children are built, so a caller
// has to look at the result first.
bool BuildSession::MakeGameObject(const SourceValue& entry, Transform* parent, Scope& scope, Unit& unit,
                                  const std::string& parentPath, std::vector<std::string>& prefabStack,
                                  GameObject** made)
{
    std::string problem;
    // Sent on before the key check, since a prefab instance allows other keys ("overrides", for
    // one) than a plain game object.
    if (entry.is_object() && entry.find("prefab") != entry.end())
        return MakePrefabInstance(entry, parent, scope, unit, parentPath, prefabStack, made);
    const std::string where = parentPath.empty() ? "a game object" : "a child of " + Quoted(parentPath);
    if (!CheckSourceKeys(entry, {"name", "id", "fields", "components", "children"}, "a game object", problem))
        return Fail(scope.file, where, problem);
    const SourceValue* name = FindKey(entry, "name");
    if (name == nullptr || !name->is_string())
        return Fail(scope.file, where, "\"name\" expects the game object's name");
    const std::string& nameText = name->get_ref<const std::string&>();
    // The path only serves messages. A root "Car" with a child "Wheel" gives "Car/Wheel", and a
    // bad entry under that child is reported as a child of "Car/Wheel".
    const std::string path = parentPath.empty() ? nameText : parentPath + "/" + nameText;
    const std::string label = "game object " + Quoted(path);

    GameObject* go = CreateGameObjectWithComponents(nameText.c_str(), false, 0, nullptr);
    if (go == nullptr)
        return Fail(scope.file, label, "the game object cannot be made");
    // A game object has to be reachable either from m_Roots or through its parent's transform. A
    // root is listed at once; one with a parent is listed only if a step fails before it is
    // attached. A new failure exit above the SetParent call needs the same push.
    if (parent == nullptr)
        m_Roots.push_back(go);
    if (!RegisterLocalName(entry, go, scope, label))
    {
        if (parent != nullptr)
            m_Roots.push_back(go); // not under its parent yet
        return false;
    }
    if (!MakeComponents(*go, FindKey(entry, "components"), scope, unit, label))
    {
        if (parent != nullptr)
            m_Roots.push_back(go); // not under its parent yet
        return false;
    }
    if (parent != nullptr && !go->GetTransformComponent()->SetParent(parent, kLocalPositionStays))
    {
        m_Roots.push_back(go);
        return Fail(scope.file, label, "the game object cannot be put under its parent");
    }

    // Made inactive, so that nothing of it runs in the builder; the stored
    // flag is true unless the source says otherwise.
    m_OwnedValues.push_back(SourceValue::object({{"m_IsActive", true}}));
    SourceValue& fields = m_OwnedValues.back();
    if (const SourceValue* given = FindKey(entry, "fields"))
    {
        if (!given->is_object())
            return Fail(scope.file, label, std::string("\"fields\" expects an object, got ") + DescribeSourceValue(*given));
        // Given fields are copied over the default, so {"m_IsActive": false} replaces the true set
        // above, while a source that leaves the key out keeps it.
        for (SourceValue::const_iterator it = given->begin(); it != given->end(); ++it)
            fields[it.key()] = *it;
    }
    // Queued after the fields of its own components, which MakeComponents has already put in, and
    // before those of its children.
    m_Pending.push_back(PendingFields{go, &fields, &scope, &unit, label});

    // Done once the component list is complete, so the loop reaches the Transform as well as the
    // listed components. Children are adopted later, in their own calls, which puts a parent ahead
    // of its children.
    Adopt(go, unit);
    for (size_t i = 0; i < go->GetComponentCount(); ++i)
        Adopt(&go->GetComponentAtIndex(i), unit);
    if (made != nullptr)
        *made = go;

    // Children share the scope, so an "id" must be seen as belonging to the whole source file, not
    // to a branch of the tree. They also share the unit and the prefab stack.
    if (const SourceValue* children = FindKey(entry, "children"))
    {
        if (!children->is_array())
            return Fail(scope.file, label, "\"children\" expects a list of game objects");
        for (const SourceValue& child : *children)
            if (!MakeGameObject(child, go->GetTransformComponent(), scope, unit, path, prefabStack, nullptr))
                return false;
    }
    return true;
}

// Adds the Transform first, then the listed components in source order, registering each one's
// local name and queueing its fields. A null list is valid and leaves a game object with just a
// Transform; an empty list ends the same way.
bool BuildSession::MakeComponents(GameObject& go, const SourceValue* components, Scope& scope, Unit& unit,
                                  const std::string& label)
{
    std::string problem;
    if (components != nullptr && !components->is_array())
        return Fail(scope.file, label, "\"components\" expects a list of components");
    // Every game object has a transform: the first component when it is one,
    // else a plain Transform.
    int transformClass = ClassID_Transform;
    if (components != nullptr && !components->empty() && (*components)[0].is_object())
    {
        const SourceValue* name = FindKey((*components)[0], "class");
        const int classID = name != nullptr ? Object::GetClassIDByName(name->is_string() ? name->get<std::string>().c_str() : "") : -1;
        if (classID != -1 && !IsStandInClass(classID) && !IsStandInComponentClass(classID) &&
            Object::IsDerivedFromClassID(classID, ClassID_Transform))
            transformClass = classID;
    }
    EngineString addError;
    if (AddComponent(go, transformClass, &addError) == nullptr)
        return Fail(scope.file, label, std::string("its Transform cannot be added: ") + addError.c_str());
    if (components == nullptr)
        return true;

    for (size_t i = 0; i < components->size(); ++i)
    {
        const SourceValue& entry = (*components)[i];
        const std::string where = label + ", component " + std::to_string(i);
        if (!CheckSourceKeys(entry, {"class", "script", "id", "fields"}, "a component", problem))
            return Fail(scope.file, where, problem);
        // A script component names its class with "script" ("Namespace.Class"); its
        // fields are the script's serialized fields, set the same way.
        if (const SourceValue* script = FindKey(entry, "script"))
        {
            // The label is built before the script's name is known to be a string, so any other
            // value shows as "?" in messages.
            const std::string scriptLabel =
                label + ", script " + (script->is_string() ? Quoted(script->get<std::string>()) : std::string("?"));
            if (FindKey(entry, "class") != nullptr)
                return Fail(scope.file, scriptLabel, "a component has \"class\" or \"script\", not both");
            const SourceValue* fields = FindKey(entry, "fields");
            // MakeScriptComponent has to be the one that decides the script, so a source may not
            // write this field as well.
            if (fields != nullptr && fields->is_object() && fields->find("m_Script") != fields->end())
                return Fail(scope.file, scriptLabel, "field m_Script: the builder sets it from \"script\"");
            Object* component = MakeScriptComponent(go, *script, problem);
            if (component == nullptr)
                return Fail(scope.file, scriptLabel, problem);
            if (!RegisterLocalName(entry, component, scope, scriptLabel))
                return false;
            // Unlike a game object's fields, a component's are not copied: the entry points into
            // the loaded source, which must stay in place until the queue has been worked off.
            if (fields != nullptr)
                m_Pending.push_back(PendingFields{component, fields, &scope, &unit, scriptLabel});
            continue;
        }
        std::string className;
        const int classID = FindEntryClass(entry, className, problem);
        if (classID == -1)
            return Fail(scope.file, where, problem);
        const std::string componentLabel = label + ", component " + className;
        if (!Object::IsDerivedFromClassID(classID, ClassID_Component))
            return Fail(scope.file, componentLabel, Quoted(className) + " is no component");
        // Turned away because script components are made by MakeScriptComponent, from a class
        // name, and not by AddComponent from a class ID.
        if (Object::IsDerivedFromClassID(classID, ClassID_MonoBehaviour))
            return Fail(scope.file, componentLabel, "a script component names its class with \"script\"");
        Object* component = nullptr;
        if (Object::IsDerivedFromClassID(classID, ClassID_Transform))
        {
            // The Transform was added before the loop, so entry 0 only picks it up to give it an
            // id and fields. With a list such as a Camera followed by a Transform, the peek finds
            // no transform and adds a plain one, then the second entry fails here.
            if (i != 0)
                return Fail(scope.file, componentLabel, "a game object's Transform is its first component");
            component = go.GetTransformComponent();
        }
        else
        {
            addError.clear();
            component = AddComponent(go, classID, &addError);
            if (component == nullptr)
                return Fail(scope.file, componentLabel, std::string("cannot be added: ") + addError.c_str());
        }
        if (!RegisterLocalName(entry, component, scope, componentLabel))
            return false;
        const SourceValue* fields = FindKey(entry, "fields");
        if (fields != nullptr)
            m_Pending.push_back(PendingFields{component, fields, &scope, &unit, componentLabel});
        // Noted with its unit when the source's fields have no "m_Materials" key. The key alone
        // decides: a renderer whose source writes an empty list there is not noted.
        if (ObjectCast<SpriteRenderer>(component) != nullptr &&
            !(fields != nullptr && fields->is_object() && fields->find("m_Materials") != fields->end()))
            m_SpriteRenderersWithoutMaterials.push_back(std::make_pair(component, &unit));
    }
    // Checked once every component is there: a required one may come after
    // the script that needs it.
    const std::string missing = MissingRequiredComponent(go);
    return missing.empty() || Fail(scope.file, label, missing);
}

// Expands a prefab file in place of the entry: its root is built under the given parent and in the
// caller's unit, so the objects belong to the scene or asset that holds the instance. Names and
// overrides then come from the outer file. Called from MakeGameObject once the "prefab" key is
// known to exist, which the const lookup below relies on.
bool BuildSession::MakePrefabInstance(const SourceValue& entry, Transform* parent, Scope& scope, Unit& unit,
                                      const std::string& parentPath, std::vector<std::string>& prefabStack,
                                      GameObject** made)
{
    std::string problem;
    const SourceValue& prefab = entry["prefab"];
    const std::string label = "prefab instance of " + (prefab.is_string() ? Quoted(prefab.get<std::string>()) : "?") +
                              (parentPath.empty() ? std::string() : " under " + Quoted(parentPath));
    if (!CheckSourceKeys(entry, {"prefab", "name", "id", "overrides", "children"}, "a prefab instance", problem))
        return Fail(scope.file, label, problem);
    if (!prefab.is_string())
        return Fail(scope.file, label, "\"prefab\" expects the path of a .prefab.json file");
    const std::string path = prefab.get<std::string>();
    if (!m_Assets.CheckPath(path, problem))
        return Fail(scope.file, label, problem);
    if (!EndsWith(path, kPrefabSuffix))
        return Fail(scope.file, label, Quoted(path) + " is no prefab (prefabs end in .prefab.json)");
    // The stack holds the prefabs being expanded right now, so using one prefab twice side by side
    // is fine. If a.prefab.json holds b.prefab.json, which holds a.prefab.json again, the stack is
    // a, b when the second a arrives, and the message reads a -> b -> a. Without this test the
    // recursion would not end.
    if (std::find(prefabStack.begin(), prefabStack.end(), path) != prefabStack.end())
    {
        std::string cycle;
        for (const std::string& step : prefabStack)
            cycle += step + " -> ";
        return Fail(scope.file, label, "a cycle of prefabs: " + cycle + path);
    }
    const SourceValue* source = m_Assets.Load(path, problem);
    if (source == nullptr)
        return FailToLoad(path, problem, scope.file, label);
    if (!CheckSourceKeys(*source, {"root"}, "a prefab", problem) || FindKey(*source, "root") == nullptr)
        return Fail(path, "", problem.empty() ? "\"root\" is missing" : problem);

    // Each instance gets a scope of its own, so two instances of one prefab can define the same
    // ids without a clash, and errors inside name the prefab's file. Queued fields and the
    // reference below point at this element, while nested instances add more, so m_Scopes must not
    // move its elements as it grows.
    m_Scopes.push_back(Scope{path, {}});
    Scope& inner = m_Scopes.back();
    GameObject* go = nullptr;
    prefabStack.push_back(path);
    const bool ok = MakeGameObject((*source)["root"], parent, inner, unit, parentPath, prefabStack, &go);
    // Popped before the result is looked at, so the stack is balanced on failure too. It also
    // means that children added to the instance further down are checked against the outer files,
    // not against this prefab.
    prefabStack.pop_back();
    if (!ok)
        return false;
    if (const SourceValue* name = FindKey(entry, "name"))
    {
        if (!name->is_string())
            return Fail(scope.file, label, "\"name\" expects the game object's name");
        // After the prefab's own fields, which may name the root too.
        m_OwnedValues.push_back(SourceValue::object({{"m_Name", *name}}));
        m_Pending.push_back(PendingFields{go, &m_OwnedValues.back(), &scope, &unit, label});
        // Set right away as well as queued, because the path built for added children reads
        // GetName. A prefab root "Tree" placed as "Oak" under "Forest" gives "Forest/Oak".
        go->SetName(name->get<std::string>().c_str()); // for the labels of what follows
    }
    // The instance's id goes into the outer file's scope. Ids written inside the prefab stay in
    // the inner one, so outer references reach the root by this id and not by the prefab's own
    // names.
    if (!RegisterLocalName(entry, go, scope, label))
        return false;
    if (const SourceValue* overrides = FindKey(entry, "overrides"))
    {
        if (!overrides->is_object())
            return Fail(scope.file, label, "\"overrides\" expects an object of fields by local name in the prefab");
        // After the prefab's own fields, and resolved in the file that writes them.
        for (SourceValue::const_iterator it = overrides->begin(); it != overrides->end(); ++it)
        {
            // Looks only at names in the prefab's own scope. Of a prefab nested inside it, the
            // root can be overridden when that nested entry has an id, but the ids within the
            // nested file are out of reach.
            std::map<std::string, Object*>::const_iterator target = inner.ids.find(it.key());
            if (target == inner.ids.end())
                return Fail(scope.file, label, "dangling reference: \"overrides\" names " + Quoted(it.key()) +
                                                   ", which " + path + " does not define");
            m_Pending.push_back(PendingFields{target->second, &*it, &scope, &unit,
                                              label + ", override of " + Quoted(it.key())});
        }
    }
    if (made != nullptr)
        *made = go;
    // Children added to the instance, in the file that writes them.
    if (const SourceValue* children = FindKey(entry, "children"))
    {
        if (!children->is_array())
            return Fail(scope.file, label, "\"children\" expects a list of game objects");
        const std::string instancePath = parentPath.empty() ? go->GetName() : parentPath + "/" + go->GetName();
        // Built with the outer scope, so their references resolve in the file that lists them, and
        // queued after the overrides.
        for (const SourceValue& child : *children)
            if (!MakeGameObject(child, go->GetTransformComponent(), scope, unit, instancePath, prefabStack, nullptr))
                return false;
    }
    return true;
}

// The GUID comes from the prefab's source path, so two players built from the
// same sources name each prefab alike. The table is a manager's, so its
// prefabs count as the first level's, like any manager reference.
void BuildSession::ListNetworkPrefabs()
{
    NetworkManager* network = nullptr;
    // The loop does not stop at a match: if m_Managers held more than one network manager, the
    // last would get the table.
    for (Object* manager : m_Managers)
        if (NetworkManager* found = ObjectCast<NetworkManager>(manager))
            network = found;
    if (network == nullptr)
        return;
    std::vector<NetworkPrefabEntry>& table = network->GetAssetToPrefab();
    // Rebuilt from nothing, so entries the manager already had do not survive and a second call
    // adds no duplicates.
    table.clear();
    for (const std::pair<const std::string, Unit*>& entry : m_AssetUnits)
    {
        Unit& unit = *entry.second;
        GameObject* root = ObjectCast<GameObject>(unit.main);
        if (!EndsWith(unit.path, kPrefabSuffix) || root == nullptr)
            continue;
        // A view on any object of the unit counts, so a prefab whose root has none is still listed
        // when a child carries one.
        const bool networked = std::any_of(unit.objects.begin(), unit.objects.end(),
                                           [](Object* object) { return ObjectCast<NetworkView>(object) != nullptr; });
        if (!networked)
            continue;
        // Both words start from a fixed zero, which leaves the path as the one thing the hash
        // depends on. Moving or renaming the prefab's file therefore changes its GUID.
        uint64_t words[2] = {0, 0};
        ComputeSpookyHash128(unit.path.data(), unit.path.size(), &words[0], &words[1]);
        NetworkPrefabEntry prefab;
        // Splits two 64-bit words into four 32-bit ones, low half first: i = 0 and 1 take the low
        // and high halves of words[0], i = 2 and 3 those of words[1]. With words[0] =
        // 0x1111111122222222, data[0] is 0x22222222 and data[1] is 0x11111111.
        for (int i = 0; i < 4; ++i)
            prefab.first.data[i] = static_cast<uint32_t>(words[i / 2] >> (32 * (i % 2)));
        prefab.second = root;
        table.push_back(prefab);
        // Needs at least one level in m_Levels. As uses is a set, a prefab the first level already
        // references is not entered twice.
        m_Levels[0]->uses.insert(&unit);
    }
}

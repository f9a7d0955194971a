/*
 * Turns script class names from the project's sources into script assets and the behaviours that
 * use them. FindOrMakeScript starts the managed runtime on first need, looks the class up in the
 * listed assemblies and gets one shared asset per class from MakeScriptAsset. The behaviour is
 * then made from that asset, on a game object or as a free-standing object, and its source fields
 * wait in m_Pending. ReadScriptSettings has to run before the first lookup, because the assembly
 * list and the execution orders are read from members it fills. Command-line scripts take a path
 * of their own without a lookup, and HashScriptProperties needs the behaviours to exist already.
 */
#include "Tools/DataBuilder/Animation/ControllerSources.h"
#include "Tools/DataBuilder/Session/BuildSession.h"
#include "Tools/DataBuilder/Session/BuildSessionInternal.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <cmath>
#include <string>

#include "Runtime/Animation/Avatars/AvatarBuilder.h"
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Terrain/SplatDatabase.h"
#include "Runtime/Core/Managers/ManagerLoading.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Utilities/Hashing/SpookyHash.h"
#include "Runtime/Core/Utilities/Strings/Word.h"
#include "Runtime/FileSystems/FileHelpers.h"
#include "Runtime/Loading/BuiltinResources.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Embedding/MonoManager.h"
#include "Runtime/Mono/Embedding/MonoRuntime.h"
#include "Runtime/Mono/Behaviours/MonoScript.h"
#include "Runtime/Mono/Behaviours/MonoScriptCache.h"
#include "Runtime/Mono/Interop/ScriptingInvocation.h"
#include "Runtime/Navigation/NavMeshData.h"
#include "Runtime/Scene/Lifecycle/AddComponent.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/GameObject/GameObjectCreation.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"
#include "Runtime/Scene/Managers/TagManager.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/Serialization/SerializedFile/SerializedFileFormat.h"
#include "Runtime/Serialization/TypeTree/TypeTree.h"
#include "Runtime/Serialization/TypeTree/TypeTreeGenerator.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Device/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/Shaders/GpuProgram.h"
#include "Runtime/Shaders/Glintor/ParserObjects.h"
#include "Runtime/Shaders/Glintor/ShaderErrors.h"
#include "Runtime/TextRendering/Font.h"
#include "Tools/DataBuilder/Baking/GISources.h"
#include "Tools/DataBuilder/Baking/OcclusionSources.h"
#include "Tools/DataBuilder/Meshes/GltfImport.h"
#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/Navigation/NavMeshSources.h"
#include "Tools/DataBuilder/Sources/SourceFields.h"

using Orvix::GameObject;
using namespace BuildSessionShared;

// A script object in an asset file: "script" names a scriptable object's class
// and "fields" its serialized fields.
bool BuildSession::MakeAssetScriptObject(Unit& unit, const SourceValue& entry, const SourceValue& script,
                                         std::string label)
{
    // The label is passed by value and grows here, so every later message names the script too,
    // and the copy queued with the fields keeps it. A value that is not a string shows as "?" and
    // is refused further down, in MakeScriptObject.
    label += ", script " + (script.is_string() ? Quoted(script.get<std::string>()) : std::string("?"));
    // These keys belong to other kinds of entries. Refusing them tells the writer at once, where
    // silently skipping them would give an object that lacks what the entry asked for.
    for (const char* key : {"class", "fontFile", "source", "clip", "controller", "mixer", "terrain", "avatar", "probes"})
        if (FindKey(entry, key) != nullptr)
            return Fail(unit.path, label, "a script object has \"script\", \"id\", \"name\" and \"fields\" only, not \"" + std::string(key) + "\"");
    const SourceValue* builtin = FindKey(entry, "builtin");
    // The flag and the key have to agree. A built-in unit without "builtin" gets the first
    // message, and an ordinary unit that has the key gets the second.
    if (unit.builtin != (builtin != nullptr))
        return Fail(unit.path, label, unit.builtin ? "\"builtin\" names the built-in resource this object is"
                                                   : "\"builtin\" is only for files in DefaultResources/");
    // A "fields" value that is not an object passes this test and is queued as it stands. Only
    // m_Script is looked for here, since a value from the source would compete with the reference
    // that SetScript stores.
    const SourceValue* fields = FindKey(entry, "fields");
    if (fields != nullptr && fields->is_object() && fields->find("m_Script") != fields->end())
        return Fail(unit.path, label, "field m_Script: the builder sets it from \"script\"");
    std::string problem;
    Object* object = nullptr;
    if (builtin != nullptr)
    {
        object = MakeBuiltinScriptObject(unit, *builtin, script, problem);
        if (object == nullptr)
            return Fail(unit.path, label, problem);
    }
    else
        object = MakeScriptObject(script, problem);
    if (object == nullptr)
        return Fail(unit.path, label, problem);
    // The first object adopted through this path becomes the unit's main one, and later entries of
    // the same file leave it alone.
    Adopt(object, unit);
    if (unit.main == nullptr)
        unit.main = object;
    if (const SourceValue* objectName = FindKey(entry, "name"))
    {
        if (!objectName->is_string())
            return Fail(unit.path, label, "\"name\" expects the object's name");
        object->SetName(objectName->get<std::string>().c_str());
    }
    // The name is registered before the fields are queued, so an entry whose registration fails
    // leaves nothing in m_Pending.
    if (!RegisterLocalName(entry, object, *unit.scope, label))
        return false;
    // Fields are not applied yet. The queue gets pointers to the source value, the scope and the
    // unit, so all three have to stay in place until the pending entries are worked off.
    if (fields != nullptr)
        m_Pending.push_back(PendingFields{object, fields, unit.scope, &unit, label});
    return true;
}

// A built-in script object (the game skin): it and its script asset are
// rows of the default resources, the script asset named after the class.
Object* BuildSession::MakeBuiltinScriptObject(Unit& unit, const SourceValue& builtin, const SourceValue& script,
                                              std::string& problem)
{
    // A value that is not a string becomes an empty row name and goes through the same lookup and
    // message as an unknown name.
    const std::string rowName = builtin.is_string() ? builtin.get<std::string>() : std::string();
    const int64_t objectID = FindBuiltinRow(rowName, "MonoBehaviour");
    if (objectID == 0)
    {
        problem = "no built-in resource " + Quoted(rowName) + " of class MonoBehaviour";
        return nullptr;
    }
    // The behaviour is first made like any other script object, which finds the class and binds an
    // instance. The shared asset it then points to supplies the names for the copy below. When the
    // making fails, the problem text is already filled in.
    Object* object = MakeScriptObject(script, problem);
    MonoBehaviour* behaviour = ObjectCast<MonoBehaviour>(object);
    MonoScript* general = behaviour != nullptr ? behaviour->GetScript().Dereference() : nullptr;
    if (general == nullptr)
        return nullptr;
    const std::string className = general->GetScriptClassName().c_str();
    const int64_t scriptID = FindBuiltinRow(className, "MonoScript");
    if (scriptID == 0)
    {
        problem = "no built-in script asset is named " + Quoted(className);
        return nullptr;
    }
    // Both rows must be free in every registered unit. A second built-in object of the same class
    // therefore fails on the script row, even when its own row name differs, and the message names
    // whichever of the two was taken.
    for (const std::pair<const std::string, Unit*>& other : m_AssetUnits)
        for (int64_t used : other.second->builtinIDs)
            if (used == objectID || used == scriptID)
            {
                problem = "the built-in resource " + Quoted(used == objectID ? rowName : className) + " is made twice";
                return nullptr;
            }
    // The default resources refer to no other file: the script asset is a
    // copy of its own in the same file.
    MonoScript* own = NewObjectWithLabel<MonoScript>(kMemBaseObject);
    // Until the object is in m_Singles nothing else holds it, so a failed ID assignment deletes it
    // here. Exits after that point leave it to the list.
    if (own == nullptr || Object::AssignNewInstanceID(own) == nullptr)
    {
        if (own != nullptr)
            DeleteObjectWithoutCleanup(own);
        problem = "the script asset cannot be made";
        return nullptr;
    }
    m_Singles.push_back(own);
    own->SetScriptText(EngineString());
    // The copy repeats class, namespace and assembly of the shared asset, so both describe the
    // same class. The names are set before the manager and OnCreatedOrLoaded see the asset.
    own->Init(general->m_ClassName.c_str(), general->m_Namespace.c_str(), general->m_AssemblyName.c_str());
    own->SetName(className.c_str());
    own->m_IsEditorScript = false;
    if (m_MonoManager != nullptr)
        m_MonoManager->AddScript(own);
    own->OnCreatedOrLoaded(kAwakeDefault);
    // From here the behaviour refers to the copy in its own file and no longer to the shared asset
    // it was created with.
    behaviour->SetScript(PPtr<MonoScript>(own));
    Adopt(own, unit);
    // The IDs are pushed in the order in which the two objects are adopted: the script asset just
    // above, the behaviour by the caller after this method returns.
    unit.builtinIDs.push_back(scriptID);
    unit.builtinIDs.push_back(objectID);
    StandInForBuiltinRow(*own, scriptID);
    StandInForBuiltinRow(*object, objectID);
    return object;
}

// --- Scripts ----------------------------------------------------------------------------

bool BuildSession::ReadScriptSettings(const SourceValue& settings)
{
    // Without the key the list stays empty, and FindOrMakeScript then refuses component scripts.
    // The order given here is also the order in which classes are searched.
    if (const SourceValue* assemblies = FindKey(settings, "assemblies"))
    {
        if (!assemblies->is_array())
            return Fail(kProjectSettingsPath, "\"assemblies\"", "expects a list of assembly file names");
        for (size_t i = 0; i < assemblies->size(); ++i)
        {
            const SourceValue& name = (*assemblies)[i];
            const std::string object = "\"assemblies\"[" + std::to_string(i) + "]";
            // A value of another type becomes empty text and so fails the first test below. The
            // message then describes the value itself instead of quoting a name.
            const std::string text = name.is_string() ? name.get<std::string>() : std::string();
            // A file of "Managed": the player loads nothing outside it.
            if (text.empty() || text.find('/') != std::string::npos || text.find('\\') != std::string::npos ||
                text == "." || text == ".." || !EndsWith(text, ".dll"))
                return Fail(kProjectSettingsPath, object,
                            "expects the file name of an assembly in Managed/ (\"Assembly-CSharp.dll\"), got " +
                                (name.is_string() ? Quoted(text) : DescribeSourceValue(name)));
            // StartScripting puts this assembly at index 0 of its own list and maps the others
            // back by subtracting one, so it has no place among the game's assemblies.
            if (text == kBuilderEngineAssemblyEntries[0])
                return Fail(kProjectSettingsPath, object, "the engine assembly is always listed first");
            if (std::find(m_GameAssemblies.begin(), m_GameAssemblies.end(), text) != m_GameAssemblies.end())
                return Fail(kProjectSettingsPath, object, Quoted(text) + " is listed twice");
            m_GameAssemblies.push_back(text);
        }
    }
    if (const SourceValue* orders = FindKey(settings, "scriptExecutionOrder"))
    {
        if (!orders->is_object())
            return Fail(kProjectSettingsPath, "\"scriptExecutionOrder\"",
                        "expects an object of orders by script class (\"Namespace.Class\": -100)");
        for (SourceValue::const_iterator it = orders->begin(); it != orders->end(); ++it)
        {
            // The type test comes first, so the number is read only when it is an integer. The
            // bounds are those of int32_t: -100 and 2147483647 pass, while 1.5, "5" and 2147483648
            // are refused.
            const bool whole = it->is_number_integer() &&
                               it->get<int64_t>() >= std::numeric_limits<int32_t>::min() &&
                               it->get<int64_t>() <= std::numeric_limits<int32_t>::max();
            if (!whole)
                return Fail(kProjectSettingsPath, "\"scriptExecutionOrder\", " + Quoted(it.key()),
                            std::string("expects a whole number (int), got ") + DescribeSourceValue(*it));
            // The key is stored as written and matched against "Namespace.Class" without an
            // assembly. No check is made here that such a class exists, so an order for an unknown
            // class simply finds no use.
            m_ExecutionOrders[it.key()] = int(it->get<int64_t>());
        }
    }
    return true;
}

// A folder given in the options wins over the one below the data folder.
std::string BuildSession::ManagedFolder() const
{
    return m_Options.managedFolder.empty() ? m_DataFolder + "/" + kBuilderManagedFolder
                                           : std::string(m_Options.managedFolder.c_str());
}

// Runs its work once: after a success the flag makes later calls return at once, and after a
// failure the flag stays false. It needs the scripting manager and the assembly list to be there
// already.
bool BuildSession::StartScripting(std::string& problem)
{
    if (m_ScriptingStarted)
        return true;
    if (m_MonoManager == nullptr)
    {
        problem = "the scripting manager was not made";
        return false;
    }
    // The manager reads "Managed/<name>" from the engine's current folder: a
    // given folder is named "Managed" too, and its parent is made current.
    const std::string managed = ManagedFolder();
    const std::string managedParent = std::filesystem::path(managed).parent_path().string();
    // Index 0 is the engine's assembly and the game's follow in settings order. Entry i of this
    // list is thus entry i - 1 of "assemblies".
    std::vector<std::string> needed(1, kBuilderEngineAssemblyEntries[0]);
    needed.insert(needed.end(), m_GameAssemblies.begin(), m_GameAssemblies.end());
    // The files are checked before the runtime is touched, so a missing one is reported by its
    // name rather than as a general load failure. The error_code form makes a missing folder count
    // as a missing file instead of throwing.
    for (size_t i = 0; i < needed.size(); ++i)
    {
        std::error_code failure;
        if (std::filesystem::is_regular_file(managed + "/" + needed[i], failure))
            continue;
        problem = "the assembly " + Quoted(needed[i]) + " is not in " + managed;
        // A missing engine assembly, or any gap when the build does not install the folder itself,
        // goes back as text for the caller to place. Otherwise the settings entry is blamed
        // directly: with two game assemblies listed, a miss at i = 2 is reported as
        // "assemblies"[1].
        if (i == 0 || !m_Options.installManagedFolder)
            return false;
        // A project build makes its folder itself, so one it lacks is the
        // settings' mistake, whichever source first needs scripts.
        return Fail(kProjectSettingsPath, "\"assemblies\"[" + std::to_string(i - 1) + "]",
                    Quoted(needed[i]) + " is none of the assemblies the project build makes: the engine's and, when "
                                        "there are .cs files below Assets/, Assembly-CSharp.dll from them");
    }
    // Once per process: the runtime cannot be started again after it ends.
    if (!IsScriptingRuntimeInitialized())
    {
        std::vector<EngineString> paths(1, EngineString(managed.c_str()));
        if (!InitializeScriptingRuntime(paths, managed.c_str()))
        {
            problem = "the managed runtime cannot be started on " + managed;
            return false;
        }
    }
    // The current folder belongs to the whole process, so it is put back right after the load and
    // before the result is tested. A failed load thus leaves relative paths elsewhere working as
    // before.
    const EngineString previous = SetCurrentDirectory(managedParent.c_str());
    const MonoManager::AssemblyLoadResult loaded = m_MonoManager->ReloadAssembly();
    SetCurrentDirectory(previous.c_str());
    if (loaded != MonoManager::kEverythingLoaded)
    {
        problem = "the assemblies in " + managed + " cannot be loaded (see the log above)";
        return false;
    }
    m_ScriptingStarted = true;
    return true;
}

// Gives one asset per class. The key joins assembly and full name, for example
// "Game.dll:Demo.Player", so classes of the same name in two assemblies stay apart while repeated
// uses share one object.
MonoScript* BuildSession::MakeScriptAsset(const std::string& className, const std::string& namespaze,
                                          const std::string& assembly, bool resolve, std::string& problem)
{
    const std::string key = assembly + ":" + (namespaze.empty() ? className : namespaze + "." + className);
    std::map<std::string, MonoScript*>::const_iterator known = m_ScriptsByName.find(key);
    if (known != m_ScriptsByName.end())
        return known->second;
    MonoScript* script = NewObjectWithLabel<MonoScript>(kMemBaseObject);
    if (script == nullptr || Object::AssignNewInstanceID(script) == nullptr)
    {
        if (script != nullptr)
            DeleteObjectWithoutCleanup(script);
        problem = "the script asset cannot be made";
        return nullptr;
    }
    // The asset enters the lists and the name map before it is initialised, so it is already held
    // by the session whatever follows.
    m_Singles.push_back(script);
    m_AllObjects.push_back(script);
    m_ScriptsByName[key] = script;
    script->SetScriptText(EngineString());
    script->Init(className.c_str(), namespaze.c_str(), assembly.c_str());
    script->SetName(className.c_str());
    script->m_IsEditorScript = false;
    const std::string fullName = namespaze.empty() ? className : namespaze + "." + className;
    // Orders are looked up by full name alone, so the same class name in two assemblies gets the
    // same order. A class that the settings do not mention gets 0.
    std::map<std::string, int>::const_iterator order = m_ExecutionOrders.find(fullName);
    script->m_ExecutionOrder = order != m_ExecutionOrders.end() ? order->second : 0;
    if (m_MonoManager != nullptr)
        m_MonoManager->AddScript(script);
    // The class lookup path asks for this step because it reads the script type straight
    // afterwards. The command-line path skips it, since it works from the given names only.
    if (resolve)
        script->OnCreatedOrLoaded(kAwakeDefault);
    return script;
}

namespace
{
// The script classes of the assemblies that have the name of `fullName`'s
// class in another namespace or case, quoted ("OrvixEngine.EventSystems.EventSystem"
// for "EventSystem"); empty when none. The engine's assembly looks.
std::string ScriptClassesOfTheSameName(const std::string& fullName, const std::vector<std::string>& assemblies)
{
    // The managed method receives the file names as one string joined by bare commas, such as
    // "A.dll,B.dll".
    std::string files;
    for (const std::string& assembly : assemblies)
        files += (files.empty() ? "" : ",") + assembly;
    // The hint only improves an error message that is given anyway. A missing method, an exception
    // or a null result therefore all end in an empty string and do not hide the real problem.
    ScriptingInvocation hint(kBuilderEngineAssemblyEntries[0], "OrvixEngine", "ScriptClassHints", "SameNameElsewhere");
    if (hint.method.method == nullptr)
        return std::string();
    hint.AddString(fullName.c_str());
    hint.AddString(files.c_str());
    ScriptingObjectPtr result = hint.CheckAndInvoke();
    if (hint.exception != nullptr || result == nullptr)
        return std::string();
    return ScriptingStringToUtf8(reinterpret_cast<ScriptingStringPtr>(result)).c_str();
}
}

namespace
{
// The assemblies of the managed folder that are not searched, in byte order
// and separated by ", ": a class not found is most often in one that
// "assemblies" leaves out (the project's own Assembly-CSharp.dll, the UI's).
// The engine's core assembly holds no game components and is left out.
std::string UnlistedAssemblies(const std::string& managed, const std::vector<std::string>& searched)
{
    std::vector<std::string> unlisted;
    std::error_code failure;
    // The error_code overloads keep a missing or unreadable folder from throwing. The loop then
    // ends, and whatever was collected so far is used.
    for (std::filesystem::directory_iterator it(managed, failure), end; !failure && it != end; it.increment(failure))
    {
        const std::string name = it->path().filename().string();
        if (it->path().extension() == ".dll" && name != kBuilderEngineAssemblyEntries[0] &&
            std::find(searched.begin(), searched.end(), name) == searched.end())
            unlisted.push_back(name);
    }
    // A directory iterator gives its entries in no fixed order, so sorting keeps the message the
    // same from run to run.
    std::sort(unlisted.begin(), unlisted.end());
    std::string text;
    for (const std::string& name : unlisted)
        text += (text.empty() ? "" : ", ") + name;
    return text;
}
}

// The first assembly that has the class decides the result. If the class there is of the wrong
// kind, the search stops with a message about the kind and does not go on to the next assembly.
MonoScript* BuildSession::FindOrMakeScript(const std::string& fullName, bool forAsset, std::string& problem)
{
    // Script objects may be of the engine's own classes (the default resources'
    // GUISkin), which need no game assembly; components are always the game's.
    if (!forAsset && m_GameAssemblies.empty())
    {
        problem = "a script class is looked up in the assemblies that \"assemblies\" of ProjectSettings.json lists, "
                  "and it lists none";
        return nullptr;
    }
    if (!StartScripting(problem))
        return nullptr;
    // The split is at the last dot: "A.B.C" gives namespace "A.B" and class "C", and a name
    // without a dot has an empty namespace.
    const size_t dot = fullName.rfind('.');
    const std::string namespaze = dot == std::string::npos ? std::string() : fullName.substr(0, dot);
    const std::string className = dot == std::string::npos ? fullName : fullName.substr(dot + 1);
    std::string searched;
    // Script objects may also be of the engine's own scriptable classes (a GUISkin).
    std::vector<std::string> assemblies = m_GameAssemblies;
    // The engine's assembly is searched last, so a game class of the same full name is found
    // first.
    if (forAsset)
        assemblies.push_back(kBuilderEngineAssemblyEntries[0]);
    for (const std::string& assembly : assemblies)
    {
        // The runtime is asked before an asset is made. A name that is not found thus leaves no
        // script asset behind in the session's lists.
        if (m_MonoManager->GetScriptingClass(className.c_str(), namespaze.c_str(), assembly.c_str()) == nullptr)
        {
            searched += (searched.empty() ? "" : ", ") + assembly;
            continue;
        }
        MonoScript* script = MakeScriptAsset(className, namespaze, assembly, true, problem);
        if (script == nullptr)
            return nullptr;
        // Checked on every use: the same class may be named as a component and as an asset.
        const int wanted = forAsset ? kScriptTypeScriptableObject : kScriptTypeMonoBehaviour;
        if (script->GetScriptType() == wanted)
            return script;
        if (script->GetScriptType() == kScriptTypeScriptableObject)
            problem = Quoted(fullName) + " is a scriptable object, not a component";
        else if (script->GetScriptType() == kScriptTypeMonoBehaviour)
            problem = Quoted(fullName) + " is a component script: it belongs on a game object in a scene or prefab";
        else
            problem = GetValidityMessage(script->GetScriptType(), fullName.c_str()).c_str();
        return nullptr;
    }
    // The managed folder is scanned only when there is no better hint. A message names either a
    // similar class or the unlisted assemblies, not both.
    const std::string hint = ScriptClassesOfTheSameName(fullName, assemblies);
    const std::string unlisted = hint.empty() ? UnlistedAssemblies(ManagedFolder(), assemblies) : std::string();
    problem = "unknown script class " + Quoted(fullName) + " (looked up in " + searched +
              (hint.empty() ? "" : "; did you mean " + hint + "?") +
              (unlisted.empty() ? "" : "; \"assemblies\" of ProjectSettings.json does not list " + unlisted) + ")";
    return nullptr;
}

// With instantiate the script is bound and its constructor runs. Without it only the reference is
// stored, which needs no managed runtime. The caller has to place the returned component in an
// object list itself.
Object* BuildSession::AddScriptBehaviour(GameObject& go, MonoScript& script, bool instantiate, std::string& problem)
{
    Object* object = Object::CreateByClassID(ClassID_MonoBehaviour, 0, kMemBaseObject, kCreateObjectDefault);
    MonoBehaviour* behaviour = ObjectCast<MonoBehaviour>(object);
    if (behaviour == nullptr)
    {
        // An object that was created but is no MonoBehaviour still has to be held somewhere, so it
        // goes into the session's list before the failure is returned.
        if (object != nullptr)
            m_Singles.push_back(object);
        problem = "the script component cannot be made";
        return nullptr;
    }
    // The reset comes before SetScript, so it cannot overwrite values that the script's
    // constructor has set.
    behaviour->Reset();
    go.AddComponentInternal(behaviour);
    if (instantiate)
    {
        // The script's constructor runs here, so the fields a source leaves
        // out keep the values a new instance has. The game object is inactive:
        // no message reaches the script in the builder.
        behaviour->SetScript(PPtr<MonoScript>(&script));
        if (!behaviour->IsInstanceBound())
        {
            problem = "an instance of " + Quoted(script.GetFullName().c_str()) + " cannot be made (see the log above)";
            return nullptr;
        }
    }
    else
        behaviour->SetScriptReference(PPtr<MonoScript>(&script));
    // Only the first behaviour of each script is remembered. It serves HashScriptProperties as the
    // sample for the whole class.
    if (m_FirstBehaviourOf.find(&script) == m_FirstBehaviourOf.end())
        m_FirstBehaviourOf[&script] = behaviour;
    return behaviour;
}

Object* BuildSession::MakeScriptComponent(GameObject& go, const SourceValue& script, std::string& problem)
{
    // The type is tested first, so the string reference is taken only from a value that is a
    // string. The empty name is refused here, before it could reach the class lookup.
    if (!script.is_string() || script.get_ref<const std::string&>().empty())
    {
        problem = std::string("\"script\" expects a script class name (\"Namespace.Class\"), got ") +
                  DescribeSourceValue(script);
        return nullptr;
    }
    MonoScript* asset = FindOrMakeScript(script.get<std::string>(), false, problem);
    return asset != nullptr ? AddScriptBehaviour(go, *asset, true, problem) : nullptr;
}

// Makes a behaviour without a game object. The class must be a scriptable object, which the true
// passed to FindOrMakeScript demands, and the engine's own classes are allowed as well.
Object* BuildSession::MakeScriptObject(const SourceValue& script, std::string& problem)
{
    if (!script.is_string() || script.get_ref<const std::string&>().empty())
    {
        problem = std::string("\"script\" expects a script class name (\"Namespace.Class\"), got ") +
                  DescribeSourceValue(script);
        return nullptr;
    }
    MonoScript* asset = FindOrMakeScript(script.get<std::string>(), true, problem);
    if (asset == nullptr)
        return nullptr;
    MonoBehaviour* behaviour = ObjectCast<MonoBehaviour>(
        Object::CreateByClassID(ClassID_MonoBehaviour, 0, kMemBaseObject, kCreateObjectDefault));
    if (behaviour == nullptr)
    {
        problem = "the script object cannot be made";
        return nullptr;
    }
    // No game object holds this behaviour, so the session's list takes it before the binding can
    // fail.
    m_Singles.push_back(behaviour);
    behaviour->Reset();
    // The script's constructor runs here, so the fields a source leaves out keep a new instance's values.
    behaviour->SetScript(PPtr<MonoScript>(asset));
    if (!behaviour->IsInstanceBound())
    {
        problem = "an instance of " + Quoted(asset->GetFullName().c_str()) + " cannot be made (see the log above)";
        return nullptr;
    }
    if (m_FirstBehaviourOf.find(asset) == m_FirstBehaviourOf.end())
        m_FirstBehaviourOf[asset] = behaviour;
    return behaviour;
}

// Adds behaviours to root objects of the first level, which must be built by now. The managed
// runtime is not started: class, namespace and assembly are stored as the options give them.
bool BuildSession::AddCommandLineScripts()
{
    for (const DataBuilderScript& request : m_Options.scripts)
    {
        const std::string label = "--script " + std::string(request.gameObject.c_str());
        GameObject* go = nullptr;
        for (Object* object : m_Levels[0]->objects)
        {
            GameObject* candidate = ObjectCast<GameObject>(object);
            // Only objects without a parent count, so a child of the same name is passed over.
            // Among several roots of that name the first in the level's list is taken.
            if (candidate != nullptr && candidate->GetTransformComponent()->GetParent() == nullptr &&
                request.gameObject == candidate->GetName())
            {
                go = candidate;
                break;
            }
        }
        if (go == nullptr)
            return Fail("the command line", label, "the first level has no root game object of that name");
        std::string problem;
        MonoScript* script = MakeScriptAsset(request.className.c_str(), request.namespaze.c_str(),
                                             request.assembly.c_str(), false, problem);
        Object* behaviour = script != nullptr ? AddScriptBehaviour(*go, *script, false, problem) : nullptr;
        if (behaviour == nullptr)
            return Fail("the command line", label, problem);
        static_cast<MonoBehaviour*>(behaviour)->SetEnabled(request.enabled);
        // Stored right after its game object's other components.
        std::vector<Object*>& objects = m_Levels[0]->objects;
        // The object came from this very list, so the search succeeds and the step past it is
        // valid. In the list [go, Transform, Camera, other] the walk ends at index 3 and the
        // behaviour lands before "other". A second request for the same object then lands after
        // the first, as that is a component too.
        std::vector<Object*>::iterator at = std::find(objects.begin(), objects.end(), go) + 1;
        while (at != objects.end() && ObjectCast<Orvix::Component>(*at) != nullptr)
            ++at;
        objects.insert(at, behaviour);
        m_AllObjects.push_back(behaviour);
    }
    return true;
}

// Stores in each script asset a 128-bit hash of its serialized layout. One behaviour per script is
// enough, because the type tree describes fields and not the values of one instance.
void BuildSession::HashScriptProperties()
{
    for (const std::pair<MonoScript* const, Object*>& entry : m_FirstBehaviourOf)
    {
        // The cast needs no check, as both places that fill the map store a MonoBehaviour.
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(entry.second);
        if (!behaviour->IsInstanceBound())
            continue; // a command-line script: not looked up, no layout known
        TypeTree tree;
        GenerateTypeTree(*behaviour, tree, 0);
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        WriteTypeTreeBlob(tree, bytes, false);
        // SpookyHash reads its two output words as seeds on entry. Starting both at zero makes the
        // result depend on the bytes alone, so the same layout hashes alike in each build.
        uint64_t low = 0, high = 0;
        ComputeSpookyHash128(bytes.data(), bytes.size(), &low, &high);
        entry.first->m_PropertiesHash.hashData.u64[0] = low;
        entry.first->m_PropertiesHash.hashData.u64[1] = high;
    }
}

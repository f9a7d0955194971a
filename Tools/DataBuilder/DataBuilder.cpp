#include "Tools/DataBuilder/DataBuilder.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/GameManager.h"
#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Managers/ManagerLoading.h"
#include "Runtime/Core/Managers/ModuleRegistration.h"
#include "Runtime/Core/Messages/MessageHandlerTable.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Utilities/FileSystemServices.h"
#include "Runtime/Core/Utilities/Folders.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"
#include "Runtime/Core/Utilities/Word.h"
#include "Runtime/Core/Utilities/dynamic_array.h"
#include "Runtime/FileSystems/FileHelpers.h"
#include "Runtime/Loading/PreloadData.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scene/DestroyObject.h"
#include "Runtime/Scene/GameObject.h"
#include "Runtime/Scene/GameObjectCreation.h"
#include "Runtime/Scene/Transform.h"
#include "Runtime/Serialization/PersistentManager.h"
#include "Runtime/Serialization/SerializedFileWriter.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Settings/PlayerSettings.h"

using Orvix::GameObject;

const char* const kDataBuilderMainDataName = "mainData";
const char* const kDataBuilderSharedAssetsName = "sharedassets0.assets";
const char* const kDataBuilderFirstLevelPath = "Assets/Board.scene";

namespace
{
// The global managers "mainData" stores, in stored order (table order): the
// six the player's start-up must find in the file (indices 0, 1, 10, 6, 11
// and 17), plus the tag and time managers, which carry project settings, and
// the scripting manager, which names the assemblies and scripts. Every other
// global manager the player creates from code with its defaults, which is all
// a stored copy would hold.
const int kStoredManagerIndices[] = {kPlayerSettingsIndex,   kInputManagerIndex, kTagManagerIndex,
                                     kMonoManagerIndex,      kGraphicsSettingsIndex, kTimeManagerIndex,
                                     kBuildSettingsIndex,    kQualitySettingsIndex, kRuntimeInitializeOnLoadManagerIndex};
// The scripting manager's two engine entries: the engine assembly and the
// placeholder that is never loaded.
const char* const kEngineAssemblyEntries[] = {"OrvixEngine.dll", ""};

const DataBuilderSceneNode kFirstLevel[] = {
    {"Board", -1, {0.0f, 0.0f, 0.0f}},
    {"Cell 0", 0, {-1.0f, 0.0f, 0.0f}},
    {"Cell 1", 0, {0.0f, 0.0f, 0.0f}},
    {"Cell 2", 0, {1.0f, 0.0f, 0.0f}},
    {"Marker", 3, {0.0f, 0.5f, 0.0f}},
    {"Scoreboard", -1, {0.0f, 3.0f, -2.0f}},
};

bool g_EngineInitialized = false;

// Everything one build makes. Release() leaves the process as it was: the
// objects lose their file identities (so later loads of the files make new
// objects) and are destroyed.
class MadeObjects
{
public:
    MadeObjects() : m_All(kMemTempAlloc), m_MainData(kMemTempAlloc), m_Roots(kMemTempAlloc), m_Singles(kMemTempAlloc) {}
    ~MadeObjects() { Release(); }

    // A manager or an asset: destroyed on its own.
    void AddSingle(Object* object)
    {
        m_All.push_back(object);
        m_Singles.push_back(object);
    }
    // A game object that heads a hierarchy: destroyed with everything below it.
    void AddRoot(GameObject* root) { m_Roots.push_back(root); }
    // Made here (destroyed with its hierarchy) and stored in "mainData" in this order.
    void AddToMainData(Object* object, bool single)
    {
        if (single)
            AddSingle(object);
        else
            m_All.push_back(object);
        m_MainData.push_back(object);
    }
    const dynamic_array<Object*>& MainData() const { return m_MainData; }

    void Release()
    {
        PersistentManager& persistentManager = GetPersistentManager();
        for (Object* object : m_All)
            ForgetFileIdentity(persistentManager, *object);
        for (GameObject* root : m_Roots)
            DestroyObjectWithChecks(root);
        for (Object* object : m_Singles)
            DestroySingleObject(object);
        m_All.clear();
        m_MainData.clear();
        m_Roots.clear();
        m_Singles.clear();
    }

private:
    static void ForgetFileIdentity(PersistentManager& persistentManager, Object& object)
    {
        // A failed write leaves its objects unstored; there is nothing to forget then.
        if (object.IsPersistent())
            persistentManager.DetachObject(object.GetInstanceID(), false);
    }

    dynamic_array<Object*> m_All; // every object made, once
    dynamic_array<Object*> m_MainData;
    dynamic_array<GameObject*> m_Roots;
    dynamic_array<Object*> m_Singles;
};

bool MakeManagers(MadeObjects& made, const DataBuilderOptions& options, EngineString& error)
{
    const ManagerContext& context = GetManagerContext();
    for (int index : kStoredManagerIndices)
    {
        const int classID = context.m_ManagerClassIDs[index];
        GameManager* manager = classID != -1 ? CreateManagerFromCode(classID) : nullptr;
        if (manager == nullptr)
        {
            error = Format("the global manager %s (table index %d) cannot be created", GetManagerClassName(index), index);
            return false;
        }
        made.AddToMainData(manager, true);

        if (PlayerSettings* settings = dynamic_cast<PlayerSettings*>(manager))
        {
            settings->companyName = "Orvix";
            settings->productName = "Orvix";
        }
        else if (MonoManager* scripting = dynamic_cast<MonoManager*>(manager))
        {
            scripting->m_AssemblyNames.clear();
            for (const char* entry : kEngineAssemblyEntries)
                scripting->m_AssemblyNames.push_back(EngineString(entry));
            for (const EngineString& assembly : options.assemblies)
                scripting->m_AssemblyNames.push_back(assembly);
        }
        else if (BuildSettings* build = dynamic_cast<BuildSettings*>(manager))
        {
            // Level 0's data file is "mainData" whatever its path says.
            build->levels.clear();
            build->levels.push_back(EngineString(kDataBuilderFirstLevelPath));
            build->m_Version = kExpectedEngineVersion;
            build->OnCreatedOrLoaded(kAwakeDefault);
        }
    }
    return true;
}

// One script asset per class, shared by every component of that class; each
// listed in the scripting manager. Stored after the level.
bool MakeScripts(MadeObjects& made, const DataBuilderOptions& options, const dynamic_array<GameObject*>& nodes,
                 EngineString& error)
{
    MonoManager* scripting = dynamic_cast<MonoManager*>(GetManagerFromContext(kMonoManagerIndex));
    std::vector<MonoScript*> scripts;
    for (const DataBuilderScript& request : options.scripts)
    {
        GameObject* go = nullptr;
        for (size_t i = 0; i < nodes.size(); ++i)
        {
            if (request.gameObject == kFirstLevel[i].name)
                go = nodes[i];
        }
        if (go == nullptr)
        {
            error = Format("no game object \"%s\" takes the script %s", request.gameObject.c_str(), request.className.c_str());
            return false;
        }
        MonoScript* script = nullptr;
        for (MonoScript* existing : scripts)
        {
            if (existing->m_ClassName == request.className && existing->m_Namespace == request.namespaze &&
                existing->m_AssemblyName == request.assembly)
                script = existing;
        }
        if (script == nullptr)
        {
            script = NewObjectWithLabel<MonoScript>(kMemBaseObject);
            if (script == nullptr || Object::AssignNewInstanceID(script) == nullptr)
            {
                error = Format("the script asset of %s cannot be created", request.className.c_str());
                return false;
            }
            script->Init(request.className.c_str(), request.namespaze.c_str(), request.assembly.c_str());
            script->SetName(request.className.c_str());
            scripts.push_back(script);
            if (scripting != nullptr)
                scripting->AddScript(script);
        }
        Object* object = Object::CreateByClassID(ClassID_MonoBehaviour, 0, kMemBaseObject, kCreateObjectDefault);
        MonoBehaviour* component = dynamic_cast<MonoBehaviour*>(object);
        if (component == nullptr)
        {
            if (object != nullptr)
                made.AddSingle(object);
            error = Format("the script component %s cannot be created", request.className.c_str());
            return false;
        }
        component->Reset();
        component->SetEnabled(request.enabled);
        component->SetScriptReference(PPtr<MonoScript>(script));
        go->AddComponentInternal(component);
        made.AddToMainData(component, false);
    }
    for (MonoScript* script : scripts)
        made.AddToMainData(script, true);
    return true;
}

bool MakeFirstLevel(MadeObjects& made, const DataBuilderOptions& options, EngineString& error)
{
    dynamic_array<GameObject*> nodes(kMemTempAlloc);
    for (const DataBuilderSceneNode& node : kFirstLevel)
    {
        GameObject* go = CreateGameObject(node.name, "Transform", nullptr);
        Transform* transform = go != nullptr ? go->GetTransformComponent() : nullptr;
        if (transform == nullptr)
        {
            if (go != nullptr)
                made.AddRoot(go);
            error = Format("the game object \"%s\" cannot be created", node.name);
            return false;
        }
        if (node.parent < 0)
            made.AddRoot(go);
        else if (!transform->SetParent(nodes[node.parent]->GetTransformComponent(), kLocalPositionStays))
        {
            made.AddRoot(go);
            error = Format("the game object \"%s\" cannot be put under \"%s\"", node.name, kFirstLevel[node.parent].name);
            return false;
        }
        transform->SetLocalPosition(Vector3f(node.position[0], node.position[1], node.position[2]));
        nodes.push_back(go);
        made.AddToMainData(go, false);
        made.AddToMainData(transform, false);
    }
    return MakeScripts(made, options, nodes, error);
}

bool WriteDataFile(const char* name, const EngineString& folder, Object* const* objects, size_t count,
                   EngineString& error)
{
    PersistentManager& persistentManager = GetPersistentManager();
    // The files are known under the names the player opens them by, so any
    // reference between them is stored with those names.
    const EngineString path = JoinPath(folder, name);
    persistentManager.SetPathRedirect(name, nullptr);
    persistentManager.SetPathRedirect(name, path.c_str());
    const bool written = persistentManager.WriteFile(name, objects, count, SerializedFileWriterOptions());
    persistentManager.SetPathRedirect(name, nullptr);
    if (!written)
        error = Format("\"%s\" could not be written", path.c_str());
    return written;
}

bool BuildFiles(const EngineString& folder, const DataBuilderOptions& options, EngineString& error)
{
    MadeObjects made;
    if (!MakeManagers(made, options, error) || !MakeFirstLevel(made, options, error))
        return false;
    if (!WriteDataFile(kDataBuilderMainDataName, folder, made.MainData().data(), made.MainData().size(), error))
        return false;

    // Nothing of the first level refers to an asset yet, so its preload data lists none.
    Object* object = Object::CreateByClassID(ClassID_PreloadData, 0, kMemBaseObject, kCreateObjectDefault);
    if (object != nullptr)
        made.AddSingle(object);
    PreloadData* preloadData = dynamic_cast<PreloadData*>(object);
    if (preloadData == nullptr)
    {
        error = "the preload data cannot be created";
        return false;
    }
    preloadData->Reset();
    Object* const stored[] = {preloadData};
    return WriteDataFile(kDataBuilderSharedAssetsName, folder, stored, 1, error);
}
}

const DataBuilderSceneNode* GetDataBuilderScene(size_t& count)
{
    count = sizeof(kFirstLevel) / sizeof(kFirstLevel[0]);
    return kFirstLevel;
}

void InitializeDataBuilderEngine()
{
    if (g_EngineInitialized)
        return;
    g_EngineInitialized = true;
    RegisterAllClasses();
    Object::InitializeAllClasses();
    CreateMessageHandlerTable();
    InitializeManagerClassIDs();
    RegisterModulesOnce();
    RunModuleCallbacks(kModuleStartList, nullptr);
    Object::CallInitializeClassCallbacks();
    Object::CallPostInitializeClassCallbacks();
    BuildMessageHandlerTable();
}

void ShutdownDataBuilderEngine()
{
    if (!g_EngineInitialized)
        return;
    g_EngineInitialized = false;
    Object::CallCleanupClassCallbacks();
    RunModuleCallbacks(kModuleCleanupList, nullptr);
    CleanupMessageHandlerTable();
}

bool BuildPlayerData(const char* dataFolder, EngineString& error, const DataBuilderOptions& options)
{
    error.clear();
    EngineString folder;
    if (dataFolder == nullptr || dataFolder[0] == 0)
        error = "no data folder was given";
    else if (GetPersistentManagerPtr() == nullptr)
        error = "the persistent manager does not exist";
    else if (!CreateDirectoryRecursive(folder = PathToAbsolute(dataFolder)))
        error = Format("the folder \"%s\" cannot be made", folder.c_str());
    else if (BuildFiles(folder, options, error))
        return true;
    else
    {
        // Half-written data must not pass for a build.
        for (const char* name : {kDataBuilderMainDataName, kDataBuilderSharedAssetsName})
        {
            const EngineString path = JoinPath(folder, name);
            if (FileExists(path.c_str()))
                DeleteFileOrDirectory(path.c_str());
        }
    }
    const EngineString message = Format("Building the player data failed: %s", error.c_str());
    ErrorString(message.c_str());
    return false;
}

bool ParseDataBuilderOptions(int argc, const char* const* argv, DataBuilderOptions& options, EngineString& error)
{
    for (int i = 0; i < argc; ++i)
    {
        const EngineString flag(argv[i]);
        if (i + 1 >= argc || (flag != "--assembly" && flag != "--script" && flag != "--disabled-script"))
        {
            error = Format("unknown or incomplete argument \"%s\"", argv[i]);
            return false;
        }
        const EngineString value(argv[++i]);
        if (flag == "--assembly")
        {
            options.assemblies.push_back(value);
            continue;
        }
        // <GameObject>=<Namespace.Class>@<file>
        const size_t equals = value.find('=');
        const size_t at = value.rfind('@');
        if (equals == EngineString::npos || at == EngineString::npos || at < equals)
        {
            error = Format("\"%s\" is not <GameObject>=<Namespace.Class>@<Assembly.dll>", value.c_str());
            return false;
        }
        DataBuilderScript script;
        script.gameObject = value.substr(0, equals);
        const EngineString fullName = value.substr(equals + 1, at - equals - 1);
        const size_t dot = fullName.rfind('.');
        script.namespaze = dot != EngineString::npos ? fullName.substr(0, dot) : EngineString();
        script.className = dot != EngineString::npos ? fullName.substr(dot + 1) : fullName;
        script.assembly = value.substr(at + 1);
        script.enabled = flag == "--script";
        options.scripts.push_back(script);
    }
    return true;
}

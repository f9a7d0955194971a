/*
 * Turns the project settings and the sources they lead to into engine objects, then decides which
 * output file stores each of them. MakeAll first creates managers, levels and assets and queues
 * their fields in m_Pending; ApplyPendingFields then works the queue off, and each reference it
 * resolves may make a further asset unit and is noted in the using unit's `uses`. The navigation,
 * GI and occlusion bakes need those fields set, and AssignOwners needs the finished `uses`. LayOut
 * relies on the owners and must follow a successful Make. Errors meet in m_Error, where the first
 * one stays, and Release destroys what was made.
 */
#include "Tools/DataBuilder/Animation/ControllerSources.h"
#include "Tools/DataBuilder/Session/BuildSession.h"
#include "Tools/DataBuilder/Session/BuildSessionInternal.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <cmath>
#include <string>

#include "Runtime/Animation/Avatars/AvatarBuilder.h"
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Terrain/SplatDatabase.h"
#include "Runtime/Core/Managers/GameManager.h"
#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Managers/ManagerLoading.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Objects/StandInClasses.h"
#include "Runtime/Core/Utilities/Strings/Word.h"
#include "Runtime/Loading/BuiltinResources.h"
#include "Runtime/Loading/PreloadData.h"
#include "Runtime/Loading/ResourceManager.h"
#include "Runtime/Meshes/Renderers/SpriteRenderer.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Embedding/MonoManager.h"
#include "Runtime/Mono/Embedding/MonoRuntime.h"
#include "Runtime/Mono/Behaviours/MonoScript.h"
#include "Runtime/Mono/Behaviours/MonoScriptCache.h"
#include "Runtime/Mono/Interop/ScriptingInvocation.h"
#include "Runtime/Navigation/NavMeshData.h"
#include "Runtime/Navigation/NavMeshSettings.h"
#include "Runtime/Scene/Lifecycle/AddComponent.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/GameObject/GameObjectCreation.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"
#include "Runtime/Scene/GameObject/StandInComponents.h"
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
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Textures/Texture/Sprite.h"
#include "Runtime/Textures/Texture/Texture2D.h"
#include "Runtime/TextRendering/Font.h"
#include "Tools/DataBuilder/Session/AssetsFolder.h"
#include "Tools/DataBuilder/Audio/AudioSources.h"
#include "Runtime/GfxDevice/Shaders/ShaderPropertyName.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightProbes.h"
#include "Runtime/SceneRendering/Settings/LightmapSettings.h"
#include "Tools/DataBuilder/Baking/GISources.h"
#include "Tools/DataBuilder/Baking/OcclusionSources.h"
#include "Runtime/SceneRendering/Settings/SceneSettings.h"
#include "Tools/DataBuilder/Meshes/TerrainSources.h"
#include "Tools/DataBuilder/Meshes/GltfImport.h"
#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/Graphics/ImageSources.h"
#include "Tools/DataBuilder/Navigation/NavMeshSources.h"
#include "Tools/DataBuilder/Sources/SourceFields.h"

using Orvix::GameObject;
using namespace BuildSessionShared;

namespace
{
// The global managers "mainData" always stores: those the player's start-up
// must find in the file, the tag and time managers (project settings), the
// scripting manager (assemblies and scripts) and the Resources container.
// ProjectSettings.json may add any other.
const int kAlwaysStoredManagers[] = {kPlayerSettingsIndex,   kInputManagerIndex,   kTagManagerIndex, kMonoManagerIndex,
                                     kGraphicsSettingsIndex, kTimeManagerIndex,    kBuildSettingsIndex,
                                     kQualitySettingsIndex,  kResourceManagerIndex, kNetworkManagerIndex,
                                     kMasterServerInterfaceIndex, kRuntimeInitializeOnLoadManagerIndex};

// Fields the builder sets itself, which sources cannot name.
struct BuilderOwnedField
{
    int classID;
    const char* field;
    const char* why;
};
// MakeManagers looks these up by class and field and refuses the project settings when one is
// named. `why` is printed right after "field <name>: ", so it has to read on from there.
const BuilderOwnedField kBuilderOwnedFields[] = {
    {ClassID_BuildSettings, "levels", "the builder sets it from \"levels\" of ProjectSettings.json"},
    {ClassID_BuildSettings, "m_Version", "the builder sets it to the engine's version"},
    {ClassID_MonoManager, "m_AssemblyNames", "the builder sets it from \"assemblies\" of ProjectSettings.json"},
    {ClassID_MonoManager, "m_Scripts", "the builder lists the scripts the script components use"},
    {ClassID_NetworkManager, "m_AssetToPrefab", "the builder lists the prefabs that hold a NetworkView"},
};
}

namespace BuildSessionShared
{
bool EndsWith(const std::string& text, const char* suffix)
{
    const size_t length = strlen(suffix);
    // The length test must come first: for a text shorter than the suffix the subtraction would
    // wrap around to a huge position.
    return text.size() >= length && text.compare(text.size() - length, length, suffix) == 0;
}

bool StartsWith(const std::string& text, const char* prefix)
{
    // compare cuts the range to the text's own length, so a text shorter than the prefix is merely
    // unequal.
    return text.compare(0, strlen(prefix), prefix) == 0;
}

std::string Quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

// An object of a source with only the keys it may have. False with the reason.
bool CheckSourceKeys(const SourceValue& value, std::initializer_list<const char*> allowed, const char* what,
                     std::string& problem)
{
    // This test comes first because the loop below reads it.key(), which only an object's iterator
    // has.
    if (!value.is_object())
    {
        problem = std::string(what) + " expects an object, got " + DescribeSourceValue(value);
        return false;
    }
    for (SourceValue::const_iterator it = value.begin(); it != value.end(); ++it)
    {
        bool known = false;
        std::string names;
        for (const char* key : allowed)
        {
            // The allowed names are gathered in the same pass as the test, so a misspelt key is
            // reported together with the keys that would have been accepted.
            known = known || it.key() == key;
            names += (names.empty() ? "" : ", ") + std::string(key);
        }
        if (!known)
        {
            problem = "unknown key " + Quoted(it.key()) + " in " + what + " (keys: " + names + ")";
            return false;
        }
    }
    return true;
}

const SourceValue* FindKey(const SourceValue& object, const char* key)
{
    // The result points into `object` and lives only as long as it does. A value that is no object
    // has no keys, so the answer is null for it as well.
    SourceValue::const_iterator it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// The class ID of a class a source names, when the engine builds it. -1 with the reason.
int FindBuiltClass(const SourceValue& name, std::string& problem)
{
    if (!name.is_string())
    {
        problem = std::string("\"class\" expects a class name, got ") + DescribeSourceValue(name);
        return -1;
    }
    const std::string& text = name.get_ref<const std::string&>();
    const int classID = Object::GetClassIDByName(text.c_str());
    if (classID == -1)
    {
        problem = "unknown class " + Quoted(text);
        return -1;
    }
    // Tested before the abstract check, so that a class the engine merely stands in for is
    // reported as not built yet. A class without a record is reported below together with the
    // abstract ones.
    if (IsStandInClass(classID) || IsStandInComponentClass(classID))
    {
        problem = "the class " + Quoted(text) + " is not built in this engine yet";
        return -1;
    }
    const ClassRecord* record = Object::GetClassRecord(classID);
    if (record == nullptr || record->isAbstract)
    {
        problem = "the class " + Quoted(text) + " is abstract";
        return -1;
    }
    return classID;
}

// The class of a component or asset entry: its "class", built.
int FindEntryClass(const SourceValue& entry, std::string& className, std::string& problem)
{
    const SourceValue* name = FindKey(entry, "class");
    if (name == nullptr)
    {
        problem = "\"class\" is missing";
        return -1;
    }
    const int classID = FindBuiltClass(*name, problem);
    // `className` is written only for a class that can be built; on -1 it keeps its old value and
    // `problem` has the reason.
    if (classID != -1)
        className = name->get<std::string>();
    return classID;
}
}

namespace
{
// The manager-table index of a global manager class; -1 when it has none.
int GlobalManagerIndexOf(int classID)
{
    const ManagerContext& context = GetManagerContext();
    // Slots of the table may hold -1, as MakeManagers allows for, so a caller has to refuse the
    // class ID -1 before asking; otherwise an empty slot would match.
    for (int index = 0; index < kGlobalManagerCount; ++index)
        if (context.m_ManagerClassIDs[index] == classID)
            return index;
    return -1;
}

// "Assets/Scenes/Board.scene" for "Scenes/Board.scene.json": the level's path
// as BuildSettings lists it, whose display name is "Board".
std::string LevelPathOf(const std::string& source)
{
    // The source has to end in ".json", or the cut would remove the wrong characters or wrap
    // around. MakeAll checks the scene suffix before MakeLevel calls this.
    return "Assets/" + source.substr(0, source.size() - strlen(".json"));
}

// The Resources container key of a file: its path below the folder without
// the suffix, lower-cased (the container is looked up in lower case).
std::string ResourceKeyOf(const std::string& folder, const std::string& path)
{
    // The 1 skips the "/" behind the folder. For folder "Resources" and path
    // "Resources/Data/Waves.asset.json" this leaves "Data/Waves.asset.json", and the steps below
    // make it "data/waves".
    std::string key = path.substr(folder.size() + 1);
    // The last branch takes whatever is no glTF, image or prefab for an asset file. That holds
    // because MakeAll passes on only these four kinds; a new kind needs a branch of its own here.
    if (IsGltfSourcePath(key))
        key = key.substr(0, key.rfind('.'));
    else if (IsImageSourcePath(key))
        key = StripImageSuffix(key);
    else
        key = key.substr(0, key.size() - (EndsWith(key, kPrefabSuffix) ? strlen(kPrefabSuffix) : strlen(kAssetSuffix)));
    for (char& c : key)
        c = ToLowerASCII(c);
    return key;
}
}

// A script may check the values its sources gave it: an instance method
// "CheckAuthoredData" without parameters that returns a text. A text that is
// not empty (or a check that throws) fails the build, so data the game could
// not tell apart at run time never reaches the player.
namespace
{
// Runs a check that answers a text: a text that is not empty, or a check
// that throws, is the reason the behaviour is refused.
bool CheckRejected(ScriptingInvocation& check, MonoBehaviour& behaviour, const char* threw, std::string& reason)
{
    check.logContext = &behaviour;
    ScriptingObjectPtr result = check.CheckAndInvoke();
    // The exception is looked at before the result, since a check that threw has given no answer
    // to read.
    if (check.exception != nullptr)
    {
        reason = threw;
        return true;
    }
    // A null result is read as an empty text, so a check that returns null accepts the behaviour.
    const EngineString text =
        result != nullptr ? ScriptingStringToUtf8(reinterpret_cast<ScriptingStringPtr>(result)) : EngineString();
    if (text.empty())
        return false;
    reason = text.c_str();
    return true;
}

// True means refused. A behaviour without an instance or a class, or whose class has no
// "CheckAuthoredData", has nothing to run and is accepted.
bool AuthoredDataRejected(MonoBehaviour& behaviour, std::string& reason)
{
    ScriptingObjectPtr instance = behaviour.GetInstance();
    ScriptingClassPtr klass = behaviour.GetClass();
    if (instance == nullptr || klass == nullptr)
        return false;
    ScriptingInvocation check(klass, "CheckAuthoredData");
    if (check.method.method == nullptr)
        return false;
    check.object = instance;
    return CheckRejected(check, behaviour, "its check of the authored values threw (the log has the exception)", reason);
}

// The stored calls of a script's events (a button's m_OnClick) name a public
// method of their target for their arguments: one that does not would do
// nothing when the event fires, without a word. The engine's assembly checks
// (OrvixEngine.Events.PersistentCallCheck).
bool StoredCallsRejected(MonoBehaviour& behaviour, std::string& reason)
{
    ScriptingObjectPtr instance = behaviour.GetInstance();
    if (instance == nullptr)
        return false;
    // Unlike the check above, this method belongs to a class of the engine's assembly and gets the
    // behaviour's instance as its argument. When the method is not found, the behaviour is
    // accepted.
    ScriptingInvocation check(kBuilderEngineAssemblyEntries[0], "OrvixEngine.Events", "PersistentCallCheck", "Check");
    if (check.method.method == nullptr)
        return false;
    check.AddObject(instance);
    return CheckRejected(check, behaviour, "the check of its events' stored calls threw (the log has the exception)",
                         reason);
}
}

// Values a class gives a meaning only within a range: a layer is 0-31, a tag
// one the project's tag manager knows.
static bool GameObjectFieldOutOfRange(const Object& object, const std::vector<Object*>& managers, std::string& reason)
{
    // True means a value is out of range. Objects other than game objects pass, so
    // ApplyPendingFields can call this for whatever it has just filled.
    const GameObject* go = ObjectCast<GameObject>(&object);
    if (go == nullptr)
        return false;
    if (go->GetLayer() >= uint32_t(kLayerCount))
    {
        reason = "field m_Layer: " + std::to_string(go->GetLayer()) + " is no layer (0-31)";
        return true;
    }
    const TagManager* tags = nullptr;
    // The assignment in the condition stops at the first tag manager and leaves `tags` null when
    // there is none; the tag is then not checked. MakeManagers queues its fields before the levels
    // queue theirs, so the project's tags are known by the time a scene's game object gets here.
    for (const Object* manager : managers)
        if ((tags = ObjectCast<TagManager>(manager)) != nullptr)
            break;
    if (tags != nullptr && tags->TagToString(go->GetTag()).empty())
    {
        reason = "field m_Tag: " + std::to_string(go->GetTag()) +
                 " is no tag (the built-in ones, or 20000 and up for the project's tags in order)";
        return true;
    }
    return false;
}

namespace
{
// Enumerations stored as plain numbers: the values their class knows. A
// light of type 9 would build and then draw as nothing.
struct LightEnumField
{
    // The field's name as sources write it, used in the error message. `low` and `high` are both
    // valid values, and `meaning` lists what lies between them.
    const char* name;
    int (*read)(const Light&);
    int low;
    int high;
    const char* meaning;
};

// A row's `read` has no captures and so converts to a plain function pointer. A further light
// enumeration needs only a row here, as the check walks the whole table.
const LightEnumField kLightEnumFields[] = {
    {"m_Type", [](const Light& light) { return light.GetType(); }, 0, 3, "0 spot, 1 directional, 2 point, 3 area"},
    {"m_Shadows.m_Type", [](const Light& light) { return light.GetShadows(); }, 0, 2, "0 none, 1 hard, 2 soft"},
    {"m_RenderMode", [](const Light& light) { return light.GetRenderMode(); }, 0, 2,
     "0 auto, 1 important, 2 not important"},
};
}

static bool EnumFieldOutOfRange(const Object& object, std::string& reason)
{
    const Light* light = ObjectCast<Light>(&object);
    if (light == nullptr)
        return false;
    for (const LightEnumField& field : kLightEnumFields)
    {
        const int value = field.read(*light);
        // For a light with m_Type 9 the first row gives 9 > 3, and the reason reads "field m_Type:
        // 9 is not one of the values (0 spot, 1 directional, 2 point, 3 area)".
        if (value < field.low || value > field.high)
        {
            reason = std::string("field ") + field.name + ": " + std::to_string(value) + " is not one of the values (" +
                     field.meaning + ")";
            return true;
        }
    }
    return false;
}

// A material's saved property that its shader does not declare is never
// read: the material draws with the shader's default (a white texture, say).
template<class Map>
static bool FirstUndeclared(const Map& saved, const std::set<std::string>& declared, const char* mapName, std::string& field)
{
    // A template because the three property maps hold different value types; only their keys are
    // read. The first key without a name, or with one that is not in `declared`, ends the search
    // and is written to `field`.
    for (const typename Map::value_type& entry : saved)
    {
        const char* name = FastPropertyName::NameOf(entry.first);
        if (name == nullptr || declared.count(name) == 0)
        {
            field = std::string("m_SavedProperties.") + mapName + " \"" + (name != nullptr ? name : "?") + "\"";
            return true;
        }
    }
    return false;
}

// Hands the field code's references on to the session together with the entry being filled, since
// a local name means something only in that entry's scope and a use is noted on that entry's unit.
// It keeps references to both, so neither may go away while it is in use.
class BuildSessionResolver : public SourceReferenceResolver
{
public:
    BuildSessionResolver(BuildSession& session, BuildSession::PendingFields& pending)
        : m_Session(session), m_Pending(pending) {}
    bool Resolve(const SourceValue& value, int expectedClassID, Object*& out, std::string& problem) override
    {
        return m_Session.ResolveReference(m_Pending, value, expectedClassID, out, problem);
    }

private:
    BuildSession& m_Session;
    BuildSession::PendingFields& m_Pending;
};

BuildSession::BuildSession(AssetsFolder& assets, const DataBuilderOptions& options, const std::string& dataFolder,
                           const BuiltinResourceRow* rows, size_t rowCount)
    : m_Assets(assets), m_Options(options), m_DataFolder(dataFolder), m_Rows(rows), m_RowCount(rowCount)
{
}

// The output files that LayOut fills hold plain pointers to the session's objects, so they have to
// be written before the session goes.
BuildSession::~BuildSession()
{
    Release();
}

// Keeps only the first error, so a caller further up may report its own without hiding the cause.
// The constant false lets callers write "return Fail(...)". With an object the text reads
// "Scenes/Board.scene.json: occlusion: ...", without one the middle part is left out.
bool BuildSession::Fail(const std::string& file, const std::string& object, const std::string& problem)
{
    if (m_Error.empty())
        m_Error = file + ": " + (object.empty() ? std::string() : object + ": ") + problem;
    return false;
}

bool BuildSession::RegisterLocalName(const SourceValue& entry, Object* object, Scope& scope, const std::string& label)
{
    const SourceValue* id = FindKey(entry, "id");
    // A local name is optional; without one the object simply cannot be the target of a "ref".
    if (id == nullptr)
        return true;
    if (!id->is_string() || id->get_ref<const std::string&>().empty())
        return Fail(scope.file, label, "\"id\" expects a local name");
    // insert leaves an existing entry alone and says so in `second`. Names need to be unique
    // within one scope only, so two scenes may use the same one.
    if (!scope.ids.insert(std::make_pair(id->get<std::string>(), object)).second)
        return Fail(scope.file, label, "duplicate local name " + Quoted(id->get<std::string>()));
    return true;
}

bool BuildSession::FailToLoad(const std::string& path, const std::string& problem, const std::string& file,
                              const std::string& object)
{
    // The reason names the file: a file that is there but broken is reported as itself.
    if (m_Assets.IsFile(path) && m_Error.empty())
        m_Error = problem;
    // Without a referring file nothing is added here. Otherwise Fail names the place that asked
    // for the path, which takes effect only when the file itself was missing, because m_Error is
    // already set for a broken one.
    if (file.empty())
        return false;
    return Fail(file, object, problem);
}

// Lists the object for storage with its unit, in the order of the calls. It does not arrange for
// its destruction: the caller also has to put the object into m_Singles, or its root game object
// into m_Roots, for Release to find it.
void BuildSession::Adopt(Object* object, Unit& unit)
{
    unit.objects.push_back(object);
    m_AllObjects.push_back(object);
}

void BuildSession::StandInForBuiltinRow(Object& object, int64_t localID)
{
    const int classID = object.GetClassID();
    // A row has to match in both local ID and class. The first match registers the object under
    // the row's name and notes the instance ID that was there before; an object without a row is
    // left as it is.
    for (size_t r = 0; r < m_RowCount; ++r)
        if (m_Rows[r].localID == localID && Object::GetClassIDByName(m_Rows[r].className) == classID)
        {
            const int previous =
                GetDefaultResourceManager().BeginStandIn(m_Rows[r].name, classID, localID, object.GetInstanceID());
            m_RowStandIns.push_back(RowStandIn{m_Rows[r].name, classID, previous});
            return;
        }
}

void BuildSession::Release()
{
    // Game objects go first, while the script assets and managers in m_Singles still exist.
    for (GameObject* root : m_Roots)
        DestroyObjectWithChecks(root);
    // Later objects first: script assets before the scripting manager.
    for (std::vector<Object*>::reverse_iterator it = m_Singles.rbegin(); it != m_Singles.rend(); ++it)
        DestroySingleObject(*it);
    for (std::vector<RowStandIn>::reverse_iterator it = m_RowStandIns.rbegin(); it != m_RowStandIns.rend(); ++it)
        GetDefaultResourceManager().EndStandIn(it->name, it->classID, it->previousInstanceID);
    // With the lists emptied, a second call, such as the destructor's after an explicit Release,
    // finds nothing left to destroy.
    m_RowStandIns.clear();
    m_Roots.clear();
    m_Singles.clear();
    m_AllObjects.clear();
    m_Managers.clear();
    m_ScriptsByName.clear();
    m_FirstBehaviourOf.clear();
    m_DeclaredShaders.clear();
    m_MonoManager = nullptr;
}

bool BuildSession::Make(std::string& error)
{
    const bool made = MakeAll();
    error = m_Error;
    return made;
}

bool BuildSession::MakeAll()
{
    std::string problem;
    const SourceValue* settings = m_Assets.Load(kProjectSettingsPath, problem);
    // Set directly and not through Fail, since the reason from Load already carries the file's
    // name.
    if (settings == nullptr)
        return m_Error = problem, false;
    if (!CheckSourceKeys(*settings, {"levels", "resourceFolders", "managers", "assemblies", "scriptExecutionOrder"},
                         "the project settings", problem))
        return Fail(kProjectSettingsPath, "", problem);
    if (!ReadScriptSettings(*settings))
        return false;

    const SourceValue* levels = FindKey(*settings, "levels");
    if (levels == nullptr || !levels->is_array() || levels->empty())
        return Fail(kProjectSettingsPath, "\"levels\"", "expects a list of one or more scene paths");
    // The level units exist before anything else is made, because the managers' fields are queued
    // for m_Levels[0]. m_Levels keeps pointers to these units while more are added, so m_Units
    // must be a container that does not move its elements when it grows.
    for (size_t k = 0; k < levels->size(); ++k)
    {
        m_Units.emplace_back();
        m_Units.back().level = int(k);
        m_Levels.push_back(&m_Units.back());
    }

    // Comes before the levels so that the managers' fields stand ahead of the scenes' in the queue
    // and m_MonoManager is set when the scenes are made.
    if (!MakeManagers(*settings))
        return false;
    for (size_t k = 0; k < levels->size(); ++k)
    {
        const SourceValue& path = (*levels)[k];
        const std::string object = "\"levels\"[" + std::to_string(k) + "]";
        if (!path.is_string())
            return Fail(kProjectSettingsPath, object, std::string("expects a scene path, got ") + DescribeSourceValue(path));
        const std::string& text = path.get_ref<const std::string&>();
        if (!m_Assets.CheckPath(text, problem))
            return Fail(kProjectSettingsPath, object, problem);
        if (!EndsWith(text, kSceneSuffix))
            return Fail(kProjectSettingsPath, object, Quoted(text) + " is no scene (scenes end in .scene.json)");
        // Only the levels before this one have their path filled in, by MakeLevel. Each level has
        // its own unit and file, so one scene cannot serve as two of them.
        for (size_t earlier = 0; earlier < k; ++earlier)
            if (m_Levels[earlier]->path == text)
                return Fail(kProjectSettingsPath, object, Quoted(text) + " is listed twice");
        if (!MakeLevel(int(k), text))
            return false;
    }

    if (!AddCommandLineScripts())
        return false;

    if (!MakeBuiltinMeshes() || !MakeShaders())
        return false;
    // The default resources, then the Resources folders: both are built whole.
    std::vector<std::string> files;
    // A false answer is no error at this point: a build may do without default resources, and the
    // loop is then skipped.
    if (m_Assets.ListFiles("DefaultResources", files, problem))
    {
        for (const std::string& path : files)
        {
            if (EndsWith(path, kShaderSuffix))
                continue; // made with the other shaders
            // The 5 is the length of ".json": what is left must be an image's path for the file to
            // count as that image's fields. Any other .json file has to pass the suffix test
            // below.
            if (EndsWith(path, ".json") && IsImageSourcePath(path.substr(0, path.size() - 5)))
                continue; // an image's fields, read with it
            if (!EndsWith(path, kAssetSuffix) && !IsImageSourcePath(path))
                return Fail(path, "", "DefaultResources/ holds only asset files (.asset.json), shaders (.shader) and "
                                      "images of built-in textures");
            if (FindOrMakeAssetUnit(path, problem) == nullptr)
                return Fail(path, "", problem);
        }
    }
    if (const SourceValue* folders = FindKey(*settings, "resourceFolders"))
    {
        if (!folders->is_array())
            return Fail(kProjectSettingsPath, "\"resourceFolders\"", "expects a list of folders");
        for (size_t i = 0; i < folders->size(); ++i)
        {
            const SourceValue& folder = (*folders)[i];
            const std::string object = "\"resourceFolders\"[" + std::to_string(i) + "]";
            if (!folder.is_string())
                return Fail(kProjectSettingsPath, object, std::string("expects a folder, got ") + DescribeSourceValue(folder));
            const std::string& name = folder.get_ref<const std::string&>();
            // ListFiles empties `files` first, so the default resources from above do not leak
            // into this list.
            if (!m_Assets.ListFiles(name, files, problem))
                return Fail(kProjectSettingsPath, object, problem);
            for (const std::string& path : files)
            {
                // Other files in a Resources folder are passed over without an error, unlike in
                // DefaultResources/, where a stray file stops the build.
                if (!EndsWith(path, kAssetSuffix) && !EndsWith(path, kPrefabSuffix) && !IsGltfSourcePath(path)
                    && !IsImageSourcePath(path))
                    continue;
                Unit* unit = FindOrMakeAssetUnit(path, problem);
                if (unit == nullptr)
                    return Fail(path, "", problem);
                if (unit->builtin)
                    return Fail(kProjectSettingsPath, object, "a Resources folder cannot lie in DefaultResources/");
                // Folders may overlap, and a file then gets an entry for each:
                // Resources/UI/Icon.asset.json has the key "ui/icon" from the folder "Resources"
                // and "icon" from "Resources/UI". Both entries share one unit.
                m_ResourceEntries.push_back(ResourceEntry{ResourceKeyOf(name, path), unit});
            }
        }
    }

    // The steps from here on build on one another. The default sprite material can be given only
    // once it is known which renderers name none, the bakes read settings and objects whose fields
    // must be in place, and the owners come last because the steps before them may still add uses.
    if (!ApplyPendingFields())
        return false;
    GiveSpriteRenderersTheDefaultMaterial();
    for (Unit* level : m_Levels)
        if (level->navigation != nullptr && !MakeNavigation(*level))
            return false;
    for (Unit* level : m_Levels)
        if (level->lightmapSettings != nullptr && !MakeRealtimeGI(*level))
            return false;
    for (Unit* level : m_Levels)
        if (!MakeOcclusion(*level))
            return false;
    HashScriptProperties();
    ListNetworkPrefabs();
    AssignOwners();
    return true;
}

bool BuildSession::MakeManagers(const SourceValue& settings)
{
    std::string problem;
    // A set, so a manager that is both always stored and named in the settings is made once, and
    // the managers come out in ascending table order whatever order the settings use.
    std::set<int> indices(std::begin(kAlwaysStoredManagers), std::end(kAlwaysStoredManagers));
    std::map<int, const SourceValue*> fieldsOf;
    if (const SourceValue* managers = FindKey(settings, "managers"))
    {
        if (!managers->is_object())
            return Fail(kProjectSettingsPath, "\"managers\"",
                        std::string("expects an object of manager fields by class, got ") + DescribeSourceValue(*managers));
        for (SourceValue::const_iterator it = managers->begin(); it != managers->end(); ++it)
        {
            const std::string object = "manager " + it.key();
            // The key is wrapped in a value so that it passes the same class checks as a "class"
            // entry of a source.
            const int classID = FindBuiltClass(SourceValue(it.key()), problem);
            if (classID == -1)
                return Fail(kProjectSettingsPath, object, problem);
            const int index = GlobalManagerIndexOf(classID);
            if (index == -1)
                return Fail(kProjectSettingsPath, object, Quoted(it.key()) + " is no global manager");
            if (classID == ClassID_ResourceManager)
                return Fail(kProjectSettingsPath, object, "the builder makes it from the Resources folders");
            if (it->is_object())
                for (const BuilderOwnedField& owned : kBuilderOwnedFields)
                    if (owned.classID == classID && it->find(owned.field) != it->end())
                        return Fail(kProjectSettingsPath, object, std::string("field ") + owned.field + ": " + owned.why);
            indices.insert(index);
            // Points into the settings that m_Assets keeps loaded, so it stays valid until the
            // queue reaches this manager.
            fieldsOf[index] = &*it;
        }
    }
    m_Scopes.push_back(Scope{kProjectSettingsPath, {}});
    // The queued fields keep the address of this scope, so m_Scopes must not move its elements
    // when the levels add theirs.
    Scope& scope = m_Scopes.back();
    const ManagerContext& context = GetManagerContext();
    for (int index : indices)
    {
        const int classID = context.m_ManagerClassIDs[index];
        // An index whose slot holds -1 has no class to create and ends in the error below.
        GameManager* manager = classID != -1 ? CreateManagerFromCode(classID) : nullptr;
        if (manager == nullptr)
            return Fail(kProjectSettingsPath, "", std::string("the global manager ") + GetManagerClassName(index) +
                                                       " cannot be made");
        if (MonoManager* scripting = ObjectCast<MonoManager>(manager))
        {
            m_MonoManager = scripting;
            // The list is built anew: the engine's assemblies, then the game's from the project
            // settings, then those from the options.
            scripting->m_AssemblyNames.clear();
            for (const char* entry : kBuilderEngineAssemblyEntries)
                scripting->m_AssemblyNames.push_back(EngineString(entry));
            for (const std::string& assembly : m_GameAssemblies)
                scripting->m_AssemblyNames.push_back(EngineString(assembly.c_str()));
            for (const EngineString& assembly : m_Options.assemblies)
                scripting->m_AssemblyNames.push_back(assembly);
        }
        // m_Managers and m_ManagerIndices grow together, so equal positions belong to the same
        // manager. The managers are not adopted by a unit; LayOutLevelFiles puts them at the head
        // of "mainData" itself.
        m_Managers.push_back(manager);
        m_ManagerIndices.push_back(index);
        m_Singles.push_back(manager);
        m_AllObjects.push_back(manager);
        // What the managers reference is loaded with "mainData": the first level's.
        std::map<int, const SourceValue*>::const_iterator fields = fieldsOf.find(index);
        if (fields != fieldsOf.end())
            m_Pending.push_back(PendingFields{manager, fields->second, &scope, m_Levels[0],
                                              std::string("manager ") + GetManagerClassName(index)});
    }
    return true;
}

bool BuildSession::MakeLevel(int levelIndex, const std::string& path)
{
    std::string problem;
    const SourceValue* scene = m_Assets.Load(path, problem);
    if (scene == nullptr)
        return FailToLoad(path, problem, kProjectSettingsPath, "\"levels\"[" + std::to_string(levelIndex) + "]");
    // The unit was reserved by MakeAll and is filled here. From now on its path also serves the
    // duplicate check for the levels that follow.
    Unit& unit = *m_Levels[levelIndex];
    unit.path = path;
    // Grows by one for each level in the order of the settings, so a position in m_LevelPaths is
    // the level's index in BuildSettings.
    m_LevelPaths.push_back(LevelPathOf(path));
    m_Scopes.push_back(Scope{path, {}});
    // The local names of this scene are collected in this scope, which both the queued fields and
    // the navigation lookup use later.
    unit.scope = &m_Scopes.back();
    if (!CheckSourceKeys(*scene, {"gameObjects", "renderSettings", "lightmapSettings", "navigation"}, "a scene", problem))
        return Fail(path, "", problem);
    const SourceValue* gameObjects = FindKey(*scene, "gameObjects");
    if (gameObjects != nullptr && !gameObjects->is_array())
        return Fail(path, "\"gameObjects\"", "expects a list of game objects");
    std::vector<std::string> prefabStack;
    if (gameObjects != nullptr)
        for (const SourceValue& entry : *gameObjects)
            if (!MakeGameObject(entry, nullptr, *unit.scope, unit, std::string(), prefabStack, nullptr))
                return false;
    // The level's render settings follow its game objects.
    if (const SourceValue* renderSettings = FindKey(*scene, "renderSettings"))
    {
        GameManager* settings = CreateManagerFromCode(ClassID_RenderSettings);
        if (settings == nullptr)
            return Fail(path, "\"renderSettings\"", "the render settings cannot be made");
        m_Singles.push_back(settings);
        // Adopted after the game objects, so the settings are stored behind them. Their fields
        // wait in the queue like the others, because they may refer to objects and assets.
        Adopt(settings, unit);
        m_Pending.push_back(PendingFields{settings, renderSettings, unit.scope, &unit, "\"renderSettings\""});
    }
    if (const SourceValue* lightmapSettings = FindKey(*scene, "lightmapSettings"))
    {
        // The mapping is written by MakeRealtimeGI, so a value from the source would be
        // overwritten without notice; it is refused instead. A value that is no object has no
        // field to look for.
        if (lightmapSettings->is_object() && lightmapSettings->find("m_EnlightenSceneMapping") != lightmapSettings->end())
            return Fail(path, "\"lightmapSettings\"",
                        "field m_EnlightenSceneMapping: the builder bakes it when realtime lightmaps are on");
        // Remembered on the unit as well as adopted, since a non-null pointer is what makes
        // MakeAll call MakeRealtimeGI for this level.
        unit.lightmapSettings = ObjectCast<LightmapSettings>(CreateManagerFromCode(ClassID_LightmapSettings));
        if (unit.lightmapSettings == nullptr)
            return Fail(path, "\"lightmapSettings\"", "the lightmap settings cannot be made");
        m_Singles.push_back(unit.lightmapSettings);
        Adopt(unit.lightmapSettings, unit);
        m_Pending.push_back(PendingFields{unit.lightmapSettings, lightmapSettings, unit.scope, &unit, "\"lightmapSettings\""});
    }
    // Only the pointer is kept here, null for a scene without navigation. The bake has to wait
    // until the fields of the objects it names have been applied.
    unit.navigation = FindKey(*scene, "navigation");
    return true;
}

// Realtime lightmaps on: one GI system over the level's mesh renderers,
// its files beside the level data and its mapping in the settings.
bool BuildSession::MakeRealtimeGI(Unit& unit)
{
    // The flag is one of the fields from the source, so it can be trusted only after
    // ApplyPendingFields has run. With it off, the level gets no files and keeps its mapping as it
    // is.
    if (!unit.lightmapSettings->GetGISettings().m_EnableRealtimeLightmaps)
        return true;
    GIBakeResult result;
    std::string problem;
    if (!BakeLevelGI(unit.objects, LevelPathOf(unit.path), unit.lightmapSettings->GetLightProbes(), result, problem))
        return Fail(unit.path, "\"lightmapSettings\"", "realtime GI: " + problem);
    // The baked files are raw bytes and not engine objects, so they go to m_RawFiles and take no
    // part in the layout by owner.
    for (const GIBakeFile& file : result.files)
        m_RawFiles.push_back(BuildRawFile{GIBakeFilePath(file), file.bytes});
    unit.lightmapSettings->GetEnlightenSceneMapping() = result.mapping;
    return true;
}

// Occlusion areas in the level: its cells, portals and static renderers in
// the level's scene settings.
bool BuildSession::MakeOcclusion(Unit& unit)
{
    OcclusionBakeResult result;
    std::string problem;
    if (!BakeLevelOcclusion(unit.objects, result, problem))
        return Fail(unit.path, "occlusion", problem);
    // An empty block is a level with nothing to cull by: no scene settings are made for it, and
    // that is a success.
    if (result.block.empty())
        return true;
    SceneSettings* settings = ObjectCast<SceneSettings>(CreateManagerFromCode(ClassID_SceneSettings));
    if (settings == nullptr)
        return Fail(unit.path, "occlusion", "the scene settings cannot be made");
    settings->SetOcclusionData(result.block, result.rendererInstanceIDs, result.portalInstanceIDs);
    m_Singles.push_back(settings);
    // Adopted after the bake, so the settings themselves are not among the objects the bake looked
    // at. They go to the end of the level's file.
    Adopt(settings, unit);
    return true;
}

bool BuildSession::MakeNavigation(Unit& unit)
{
    NavMeshData* data = ObjectCast<NavMeshData>(Object::CreateByClassID(ClassID_NavMeshData, 0, kMemBaseObject, kCreateObjectDefault));
    if (data == nullptr)
        return Fail(unit.path, "\"navigation\"", "the navigation data cannot be made");
    ResetAndAwakeNewObject(*data);
    // Registered before the bake, so that Release also destroys the data when the bake fails.
    m_Singles.push_back(data);
    Adopt(data, unit);
    std::string object, problem;
    const Scope& scope = *unit.scope;
    // Finds only names of this scene's own scope and answers null for others. The lambda refers to
    // the scope without copying it, which is enough because it is used only within this call.
    NavigationNameLookup lookup = [&scope](const std::string& name) -> Object* {
        std::map<std::string, Object*>::const_iterator found = scope.ids.find(name);
        return found != scope.ids.end() ? found->second : nullptr;
    };
    if (!BakeSceneNavigation(*unit.navigation, lookup, *data, object, problem))
        return Fail(unit.path, object, problem);
    NavMeshSettings* settings = ObjectCast<NavMeshSettings>(CreateManagerFromCode(ClassID_NavMeshSettings));
    if (settings == nullptr)
        return Fail(unit.path, "\"navigation\"", "the navigation settings cannot be made");
    // The settings refer to the data, and both are adopted by the same unit, so they end up in the
    // same level file and the link needs no entry in `uses`.
    settings->SetNavMeshData(PPtr<NavMeshData>(data));
    m_Singles.push_back(settings);
    Adopt(settings, unit);
    return true;
}

bool BuildSession::ResolveReference(PendingFields& pending, const SourceValue& value, int expectedClassID, Object*& out,
                                    std::string& problem)
{
    const char* forms = "a reference is {\"ref\": local name}, {\"asset\": path}, {\"asset\": path, \"ref\": local name}, "
                        "{\"builtin\": built-in resource name} or null";
    if (!value.is_object() || value.empty())
    {
        problem = std::string("expects a reference, got ") + DescribeSourceValue(value) + " (" + forms + ")";
        return false;
    }
    // An empty object was refused above, so after this check at least one of the three keys is
    // present. The code at the end relies on that.
    if (!CheckSourceKeys(value, {"ref", "asset", "builtin"}, "a reference", problem))
        return false;
    if (const SourceValue* builtin = FindKey(value, "builtin"))
    {
        // A built-in name stands for itself and cannot be combined with "ref" or "asset", hence
        // the test for a single key.
        if (value.size() != 1 || !builtin->is_string())
        {
            problem = std::string("{\"builtin\": name} names a built-in resource by itself: ") + forms;
            return false;
        }
        Unit* unit = nullptr;
        out = FindBuiltinObject(builtin->get<std::string>(), expectedClassID, unit, problem);
        if (out == nullptr)
            return false;
        // The use is what later puts this unit's objects on a level's preload list or among a
        // resource's dependencies. A unit does not list itself.
        if (unit != pending.unit)
            pending.unit->uses.insert(unit);
        return true;
    }
    const SourceValue* ref = FindKey(value, "ref");
    const SourceValue* asset = FindKey(value, "asset");
    if ((ref != nullptr && !ref->is_string()) || (asset != nullptr && !asset->is_string()))
    {
        problem = std::string("names and paths are strings: ") + forms;
        return false;
    }
    Scope* scope = pending.scope;
    if (asset != nullptr)
    {
        const std::string path = asset->get<std::string>();
        // May make the unit now and append its fields to m_Pending, while the current entry is
        // still being filled.
        Unit* unit = FindOrMakeAssetUnit(path, problem);
        if (unit == nullptr)
            return false;
        // The built-in resources are a file of their own that does not depend on a project, so
        // their units may refer only to one another.
        if (pending.unit->builtin && !unit->builtin)
        {
            problem = "the default resources cannot use " + Quoted(path) + ", which is not in DefaultResources/";
            return false;
        }
        if (unit != pending.unit)
            pending.unit->uses.insert(unit);
        // A path without a local name means the unit's main object; with one, the name is looked
        // up in the scope of that file and no longer in that of the referring one.
        if (ref == nullptr)
        {
            out = unit->main;
            return true;
        }
        scope = unit->scope;
    }
    // `ref` cannot be null here: "builtin" has returned, and an "asset" without a "ref" has too,
    // so "ref" is the key that is left.
    const std::string name = ref->get<std::string>();
    std::map<std::string, Object*>::const_iterator found = scope->ids.find(name);
    if (found == scope->ids.end())
    {
        problem = "dangling reference: " + scope->file + " has no object " + Quoted(name);
        return false;
    }
    out = found->second;
    return true;
}

Object* BuildSession::FindBuiltinObject(const std::string& name, int expectedClassID, Unit*& found, std::string& problem)
{
    // Tells a name that exists with another class from one that does not exist, which give
    // different errors.
    bool named = false;
    for (size_t r = 0; r < m_RowCount; ++r)
    {
        if (name != m_Rows[r].name)
            continue;
        named = true;
        const int rowClassID = Object::GetClassIDByName(m_Rows[r].className);
        // Several rows may share a name, such as a font and its material, so a row of the wrong
        // class only moves the search on. An expected class of -1 accepts the first row of that
        // name.
        if (expectedClassID != -1 && !Object::IsDerivedFromClassID(rowClassID, expectedClassID))
            continue;
        // The built-in units list each object's row beside it.
        for (Unit& unit : m_Units)
        {
            if (!unit.builtin)
                continue;
            // `builtinIDs` runs parallel to `objects`, and the second bound covers a unit that
            // lists fewer IDs. The class is compared along with the ID, so an object counts only
            // when it agrees with the whole row.
            for (size_t i = 0; i < unit.objects.size() && i < unit.builtinIDs.size(); ++i)
                if (unit.builtinIDs[i] == m_Rows[r].localID &&
                    strcmp(Object::GetClassNameByID(unit.objects[i]->GetClassID()), m_Rows[r].className) == 0)
                {
                    found = &unit;
                    return unit.objects[i];
                }
        }
        problem = "the built-in resource " + Quoted(name) + " is not in this build's default resources";
        return nullptr;
    }
    // Reached only with a real expected class: with -1 the first row of the name would already
    // have returned, either its object or the error above.
    if (named)
    {
        problem = "the built-in resource " + Quoted(name) + " is no " + Object::GetClassNameByID(expectedClassID);
        return nullptr;
    }
    // A font and its material share a row name: each name is listed once.
    std::set<std::string> names;
    for (size_t r = 0; r < m_RowCount; ++r)
        names.insert(m_Rows[r].name);
    std::string list;
    for (const std::string& row : names)
        list += (list.empty() ? "" : ", ") + row;
    problem = "no built-in resource is named " + Quoted(name) + " (the built-in resources: " + list + ")";
    return nullptr;
}

bool BuildSession::MaterialPropertyUndeclared(const Object& object, std::string& reason) const
{
    const Orvix::Material* material = ObjectCast<Orvix::Material>(&object);
    if (material == nullptr)
        return false;
    // The shader is itself a field of the material, so this check makes sense only after the
    // material's fields have been applied.
    std::map<int, DeclaredShader>::const_iterator shader = m_DeclaredShaders.find(material->GetShaderInstanceID());
    if (shader == m_DeclaredShaders.end())
        return false; // no shader, or a built-in one the builder did not make
    const std::set<std::string>& declared = shader->second.properties;
    const OrvixPropertySheet& saved = material->GetSavedProperties();
    std::string field;
    // Each call stops at the first undeclared name and fills `field`, and the && chain goes on
    // only while nothing was found. With "_Gloss" undeclared among the floats, `field` becomes
    // m_SavedProperties.m_Floats "_Gloss".
    if (!FirstUndeclared(saved.m_TexEnvs, declared, "m_TexEnvs", field) &&
        !FirstUndeclared(saved.m_Floats, declared, "m_Floats", field) &&
        !FirstUndeclared(saved.m_Colors, declared, "m_Colors", field))
        return false;
    std::string list;
    for (const std::string& name : declared)
        list += (list.empty() ? "" : ", ") + name;
    reason = "field " + field + ": the shader \"" + shader->second.name + "\" declares no such property (its properties: " +
             (list.empty() ? std::string("none") : list) + ")";
    return true;
}

bool BuildSession::ApplyPendingFields()
{
    // Objects of asset files are made while the fields that first use them
    // are set, and queue their own fields behind.
    while (!m_Pending.empty())
    {
        // A copy, not a reference: the entry is popped at once, and resolving its references can
        // push new entries onto the same queue.
        PendingFields pending = m_Pending.front();
        m_Pending.pop_front();
        BuildSessionResolver resolver(*this, pending);
        std::string problem;
        // The fields are set first, and the three checks then read the values from the object. The
        // || chain stops at the first failure, so `problem` holds that reason.
        if (!ApplySourceFields(*pending.object, *pending.fields, resolver, problem) ||
            GameObjectFieldOutOfRange(*pending.object, m_Managers, problem) || EnumFieldOutOfRange(*pending.object, problem) ||
            MaterialPropertyUndeclared(*pending.object, problem))
            return Fail(pending.scope->file, pending.label, problem);
        MonoBehaviour* behaviour = ObjectCast<MonoBehaviour>(pending.object);
        // Runs when this behaviour's own fields are set. Objects it refers to may still be waiting
        // in the queue with their fields unset, so a check can count only on the behaviour's own
        // values.
        if (behaviour != nullptr &&
            (StoredCallsRejected(*behaviour, problem) || AuthoredDataRejected(*behaviour, problem)))
            return Fail(pending.scope->file, pending.label, problem);
        // Catches an error that was recorded on the way although the calls above reported success.
        if (!m_Error.empty())
            return false;
    }
    // A dynamic font's texture is stored as the font's empty glyph texture,
    // so it loads as a valid texture before the font first fills it.
    for (Object* object : m_Singles)
    {
        TextRenderingPrivate::Font* font = ObjectCast<TextRenderingPrivate::Font>(object);
        if (font != nullptr && font->IsDynamic() && ObjectCast<Texture2D>(static_cast<Texture*>(font->GetTexture())) != nullptr &&
            !font->ClearDynamicTexture())
            return Fail(kDefaultResourcesFolder, font->GetName(), "the font's glyph texture cannot be made");
        // A sprite written without vertices would draw nothing in a sprite renderer.
        if (Sprite* sprite = ObjectCast<Sprite>(object))
            sprite->GiveRectMeshWhenEmpty();
    }
    return true;
}

// A sprite renderer made in code gets the default sprite material, but the
// build makes its scenes before that material: the ones whose sources name
// none get it here. A build without it (no DefaultResources/) leaves them.
void BuildSession::GiveSpriteRenderersTheDefaultMaterial()
{
    for (const std::pair<Object*, Unit*>& entry : m_SpriteRenderersWithoutMaterials)
    {
        SpriteRenderer* renderer = ObjectCast<SpriteRenderer>(entry.first);
        // The test comes after the fields were applied: a renderer whose source set another number
        // of materials, or a material in the first slot, keeps what it has.
        if (renderer == nullptr || renderer->GetMaterialCount() != 1 || renderer->GetMaterial(0).GetInstanceID() != 0)
            continue;
        Unit* unit = nullptr;
        std::string problem;
        Orvix::Material* material =
            ObjectCast<Orvix::Material>(FindBuiltinObject(kSpriteDefaultMaterialName, ClassID_Material, unit, problem));
        // Without the default material here there is none for the remaining renderers either, so
        // the loop ends and does not count as a failure.
        if (material == nullptr)
            break;
        renderer->SetMaterial(PPtr<Orvix::Material>(material), 0);
        // Noted by hand, because this reference did not pass through ResolveReference. Without it
        // the renderer's level would not preload the material.
        entry.second->uses.insert(unit);
    }
    m_SpriteRenderersWithoutMaterials.clear();
}

namespace
{
// Calls `visit` once for `start` and once for each unit it uses, directly or
// through others (the uses may form cycles).
template<class Visit>
void VisitReachedUnits(BuildSession::Unit* start, Visit visit)
{
    std::vector<BuildSession::Unit*> pending(1, start);
    std::set<BuildSession::Unit*> seen;
    while (!pending.empty())
    {
        BuildSession::Unit* unit = pending.back();
        pending.pop_back();
        // A unit can be pushed several times before it is popped, so the test is made here. For A
        // using B and B using A: A is visited, then B, then the second A is skipped and the list
        // is empty.
        if (!seen.insert(unit).second)
            continue;
        visit(unit);
        pending.insert(pending.end(), unit->uses.begin(), unit->uses.end());
    }
}
}

void BuildSession::AssignOwners()
{
    // The order of the three passes is the rule of precedence: default resources, then Resources
    // folders, then the first level that reaches a unit. A texture used by levels 0 and 2 belongs
    // to level 0; if a Resources asset uses it too, it belongs to the Resources instead.
    for (Unit& unit : m_Units)
        if (unit.builtin)
            unit.owner = kOwnerBuiltin;
    // From each start, every unit it reaches that is not owned yet becomes `owner`'s.
    auto claim = [](Unit* start, int owner) {
        // The walk goes on through units that already have an owner, so what lies behind them is
        // claimed as well. A unit no start reaches stays at kOwnerNone and is written to no file.
        VisitReachedUnits(start, [owner](Unit* unit) {
            if (unit->owner == kOwnerNone)
                unit->owner = owner;
        });
    };
    for (const ResourceEntry& entry : m_ResourceEntries)
        claim(entry.unit, kOwnerResources);
    for (Unit* level : m_Levels)
        claim(level, level->level);
}

namespace
{
void AppendOwned(const std::vector<BuildSession::Unit*>& sorted, BuildOutputFile& file, int owner)
{
    // The objects come in the order of `sorted`, that is by path, and within a unit in the order
    // they were adopted.
    for (BuildSession::Unit* unit : sorted)
        if (unit->owner == owner)
            file.objects.insert(file.objects.end(), unit->objects.begin(), unit->objects.end());
}

// The objects of every unit `start` uses, directly or through others, in
// the order they are stored.
std::vector<Object*> ReachedObjects(BuildSession::Unit* start, std::map<Object*, std::pair<size_t, int64_t> >& place)
{
    std::vector<Object*> objects;
    VisitReachedUnits(start, [start, &objects](BuildSession::Unit* unit) {
        // The start's own objects are left out: callers want what it needs from elsewhere, also
        // when a cycle leads back to it.
        if (unit != start)
            objects.insert(objects.end(), unit->objects.begin(), unit->objects.end());
    });
    // The visiting order carries no meaning, so the objects are sorted by file and then by ID
    // within the file. `place` is not const because operator[] may insert.
    std::sort(objects.begin(), objects.end(), [&place](Object* a, Object* b) { return place[a] < place[b]; });
    return objects;
}
}

// The builder's own fields of the managers.
void BuildSession::SetBuilderOwnedFields()
{
    for (Object* manager : m_Managers)
    {
        if (BuildSettings* build = ObjectCast<BuildSettings>(manager))
        {
            // Emptied first, so the list holds exactly the levels of this build, in their order.
            build->levels.clear();
            for (const std::string& path : m_LevelPaths)
                build->levels.push_back(EngineString(path.c_str()));
            build->m_Version = kExpectedEngineVersion;
            // Called after both fields are set, so that the settings take up the new values.
            build->OnCreatedOrLoaded(kAwakeDefault);
        }
    }
}

// Per level its file and its preload file ("mainData" and its preload
// file first), each level's preload data in `preloads`.
bool BuildSession::LayOutLevelFiles(const std::vector<Unit*>& sorted, std::vector<BuildOutputFile>& files,
                                    std::vector<PreloadData*>& preloads, std::string& error)
{
    // Level files are numbered one behind the levels, the shared files are not. Three levels give
    // mainData, sharedassets0.assets, level0, sharedassets1.assets, level1 and
    // sharedassets2.assets.
    for (size_t k = 0; k < m_Levels.size(); ++k)
    {
        BuildOutputFile level;
        if (k == 0)
        {
            level.pathName = level.fileName = "mainData";
            // The managers stand at the head of the file, before the first level's own objects, in
            // the order MakeManagers made them.
            level.objects = m_Managers;
        }
        else
            level.pathName = level.fileName = "level" + std::to_string(k - 1);
        level.objects.insert(level.objects.end(), m_Levels[k]->objects.begin(), m_Levels[k]->objects.end());
        if (k == 0)
        {
            // Script assets are loaded with the managers, whichever level uses them.
            std::vector<MonoScript*> scripts;
            for (const std::pair<const std::string, MonoScript*>& entry : m_ScriptsByName)
                scripts.push_back(entry.second);
            // Sorted by assembly, namespace and class, so a script's place in the file follows
            // from its name alone.
            std::sort(scripts.begin(), scripts.end(), [](const MonoScript* a, const MonoScript* b) {
                if (a->m_AssemblyName != b->m_AssemblyName)
                    return a->m_AssemblyName < b->m_AssemblyName;
                if (a->m_Namespace != b->m_Namespace)
                    return a->m_Namespace < b->m_Namespace;
                return a->m_ClassName < b->m_ClassName;
            });
            level.objects.insert(level.objects.end(), scripts.begin(), scripts.end());
        }

        Object* object = Object::CreateByClassID(ClassID_PreloadData, 0, kMemBaseObject, kCreateObjectDefault);
        PreloadData* preload = ObjectCast<PreloadData>(object);
        // Registered for Release before the cast is judged, so an object of an unexpected class is
        // destroyed as well.
        if (object != nullptr)
        {
            m_Singles.push_back(object);
            m_AllObjects.push_back(object);
        }
        if (preload == nullptr)
        {
            error = "the preload data cannot be made";
            return false;
        }
        preload->Reset();
        // `preloads` gets one entry per level in order, and LayOut indexes it by level. The asset
        // lists stay empty until LayOut knows where each object is stored.
        preloads.push_back(preload);
        BuildOutputFile shared;
        shared.pathName = shared.fileName = "sharedassets" + std::to_string(k) + ".assets";
        // The preload data is the first object of its file; the assets this level owns follow it.
        shared.objects.push_back(preload);
        AppendOwned(sorted, shared, int(k));

        // "mainData" first, then its preload file: the order the player reads them.
        files.push_back(level);
        files.push_back(shared);
    }
    return true;
}

// The resource manager's assets by key and, per unit, what they depend on.
bool BuildSession::ListResources(std::map<Object*, std::pair<size_t, int64_t> >& place, std::string& error)
{
    ResourceManager* resourceManager = nullptr;
    for (Object* manager : m_Managers)
        if (ResourceManager* found = ObjectCast<ResourceManager>(manager))
            resourceManager = found;
    if (resourceManager == nullptr)
    {
        error = "the resource manager was not made";
        return false;
    }
    // A unit with several keys is added once under each of them, but its dependencies must be
    // listed only once.
    std::set<Unit*> rowsMade;
    for (const ResourceEntry& entry : m_ResourceEntries)
    {
        // A prefab is found by its root game object; an asset file by each of its objects.
        std::vector<Object*> entries;
        // A prefab's components and children are not offered under the key, only its root.
        if (ObjectCast<GameObject>(entry.unit->main) != nullptr)
            entries.push_back(entry.unit->main);
        else
            entries = entry.unit->objects;
        for (Object* object : entries)
            resourceManager->AddAsset(entry.key.c_str(), object->GetInstanceID());
        if (!rowsMade.insert(entry.unit).second)
            continue;
        const std::vector<Object*> dependencies = ReachedObjects(entry.unit, place);
        // A unit that uses nothing outside itself needs no row.
        if (dependencies.empty())
            continue;
        // Each object that can be looked up gets a row of its own with the same list, because the
        // dependencies are known per unit and not per object.
        for (Object* object : entries)
        {
            ResourceManager_Dependency row;
            row.m_Object = PPtr<Object>(object->GetInstanceID());
            for (Object* dependency : dependencies)
                row.m_Dependencies.push_back(PPtr<Object>(dependency->GetInstanceID()));
            resourceManager->GetDependentAssets().push_back(row);
        }
    }
    return true;
}

bool BuildSession::LayOut(std::vector<BuildOutputFile>& files, std::string& error)
{
    files.clear();
    SetBuilderOwnedFields();

    std::vector<Unit*> sorted;
    // A level of -1 marks the asset units. The level units are left out, as LayOutLevelFiles
    // writes their objects straight into the level files.
    for (Unit& unit : m_Units)
        if (unit.level == -1)
            sorted.push_back(&unit);
    // Units are made in the order references happen to lead to them; sorting by path keeps that
    // order out of the output.
    std::sort(sorted.begin(), sorted.end(), [](const Unit* a, const Unit* b) { return a->path < b->path; });

    std::vector<PreloadData*> preloads;
    if (!LayOutLevelFiles(sorted, files, preloads, error))
        return false;
    BuildOutputFile resources;
    resources.pathName = resources.fileName = "resources.assets";
    AppendOwned(sorted, resources, kOwnerResources);
    files.push_back(resources);

    BuildOutputFile builtin;
    builtin.pathName = kBuiltinResourcesPathName;
    builtin.fileName = "orvix default resources";
    for (Unit* unit : sorted)
    {
        if (unit->owner != kOwnerBuiltin)
            continue;
        builtin.objects.insert(builtin.objects.end(), unit->objects.begin(), unit->objects.end());
        // Only this file has explicit path IDs, which run parallel to its objects, so the built-in
        // resources keep the IDs of their rows.
        builtin.pathIDs.insert(builtin.pathIDs.end(), unit->builtinIDs.begin(), unit->builtinIDs.end());
    }
    files.push_back(builtin);

    LayOutAudioData(files);

    // Where each object will be stored: lists of assets follow that order.
    std::map<Object*, std::pair<size_t, int64_t> > place;
    // The pairs refer to positions in `files`, so the lists must be complete by now; moving or
    // inserting an object later would make them wrong. Without explicit IDs they count from 1: the
    // third object of the first file gets (0, 3).
    for (size_t f = 0; f < files.size(); ++f)
        for (size_t i = 0; i < files[f].objects.size(); ++i)
            place[files[f].objects[i]] =
                std::make_pair(f, files[f].pathIDs.empty() ? int64_t(i + 1) : files[f].pathIDs[i]);

    // Each level preloads every asset it uses, wherever it is stored.
    for (size_t k = 0; k < m_Levels.size(); ++k)
        for (Object* asset : ReachedObjects(m_Levels[k], place))
            preloads[k]->m_Assets.push_back(PPtr<Object>(asset->GetInstanceID()));

    // Comes last because the dependency lists are sorted by `place`. The resource manager is
    // already listed in "mainData", but `files` holds pointers, so what is added to it now is
    // still part of the output.
    return ListResources(place, error);
}


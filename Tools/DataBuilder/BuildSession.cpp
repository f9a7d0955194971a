/*
 * Builds the engine objects that the source files describe and arranges them into the output files
 * of the player's data. MakeAll makes managers, levels, built-in resources and assets in that
 * order, grouping objects in a Unit and their local names in a Scope. Field values are queued in
 * m_Pending while objects are made; ApplyPendingFields sets them afterwards, when references can
 * be resolved, and makes further assets as they are named. The bakes, script hashes and owners
 * follow, since they read the finished objects. LayOut needs a successful Make and decides files,
 * storage order and preload lists. Fail keeps the first problem, which Make hands out.
 */
#include "Tools/DataBuilder/BuildSession.h"
#include "Tools/DataBuilder/AnimationClipSources.h"
#include "Tools/DataBuilder/ControllerSources.h"
#include "Tools/DataBuilder/MetalPrograms.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <limits>
#include <cmath>
#include <string>

#include "Runtime/Animation/Avatars/Avatar.h"
#include "Runtime/Animation/Avatars/AvatarBuilder.h"
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Terrain/SplatDatabase.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Audio/mixer/AudioMixer.h"
#include "Runtime/Core/Managers/GameManager.h"
#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Managers/ManagerLoading.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Objects/StandInClasses.h"
#include "Runtime/Core/Utilities/SpookyHash.h"
#include "Runtime/Core/Utilities/Word.h"
#include "Runtime/FileSystems/FileHelpers.h"
#include "Runtime/Loading/BuiltinResources.h"
#include "Runtime/Loading/PreloadData.h"
#include "Runtime/Loading/ResourceManager.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Navigation/NavMeshData.h"
#include "Runtime/Navigation/NavMeshSettings.h"
#include "Runtime/Scene/AddComponent.h"
#include "Runtime/Scene/DestroyObject.h"
#include "Runtime/Scene/GameObject.h"
#include "Runtime/Scene/GameObjectCreation.h"
#include "Runtime/Scene/ScriptingHelpers.h"
#include "Runtime/Scene/StandInComponents.h"
#include "Runtime/Scene/TagManager.h"
#include "Runtime/Scene/Transform.h"
#include "Runtime/Serialization/SerializedFileFormat.h"
#include "Runtime/Serialization/TypeTree.h"
#include "Runtime/Serialization/TypeTreeGenerator.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Platform/UIKit/OrvixGLES.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Shaders/Glintor/ParserObjects.h"
#include "Runtime/Shaders/Glintor/ShaderErrors.h"
#include "Runtime/Shaders/Glintor/ShaderLookup.h"
#include "Runtime/Shaders/Glintor/ShaderParser.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/TextRendering/Font.h"
#include "Tools/DataBuilder/AssetsFolder.h"
#include "Tools/DataBuilder/AudioMixerSources.h"
#include "Tools/DataBuilder/AudioSources.h"
#include "Runtime/GfxDevice/ShaderPropertyName.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightProbes.h"
#include "Runtime/SceneRendering/LightmapSettings.h"
#include "Tools/DataBuilder/GISources.h"
#include "Tools/DataBuilder/OcclusionSources.h"
#include "Runtime/SceneRendering/SceneSettings.h"
#include "Tools/DataBuilder/LightProbeSources.h"
#include "Tools/DataBuilder/TerrainSources.h"
#include "Tools/DataBuilder/BuiltinMeshes.h"
#include "Tools/DataBuilder/GltfImport.h"
#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/FontSources.h"
#include "Tools/DataBuilder/ImageSources.h"
#include "Tools/DataBuilder/NavMeshSources.h"
#include "Tools/DataBuilder/SourceFields.h"

using Orvix::GameObject;

namespace
{
const char kProjectSettingsPath[] = "ProjectSettings.json";
const char kDefaultResourcesFolder[] = "DefaultResources/";
const char kShaderSuffix[] = ".shader";
const char kSceneSuffix[] = ".scene.json";
const char kPrefabSuffix[] = ".prefab.json";
const char kAssetSuffix[] = ".asset.json";
// Added to an output file's name to name the companion that holds its audio bytes:
// "sharedassets0.assets" gives "sharedassets0.assets.resS".
const char kResourceImageSuffix[] = ".resS";

// Owners of asset files: a level index, or one of these.
enum
{
    // All three are negative, so they cannot collide with a level index, which starts at 0. This
    // one marks a unit that no level and no Resources folder has reached; LayOut puts such a unit
    // in no file.
    kOwnerNone = -3,
    kOwnerBuiltin = -2,
    kOwnerResources = -1
};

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
    // Compared for equality in MakeManagers, so an entry covers exactly this class and not the
    // classes derived from it.
    int classID;
    const char* field;
    // Ends the error message after the field's name, so it has to read as the reason for the
    // refusal.
    const char* why;
};
// Checked before the managers' fields are queued. LayOut would overwrite a source's "levels",
// while a source's "m_AssemblyNames" would overwrite the builder's list, because queued fields are
// applied after MakeManagers has filled it. Refusing both spares the author a value that has no
// effect or breaks script loading.
const BuilderOwnedField kBuilderOwnedFields[] = {
    {ClassID_BuildSettings, "levels", "the builder sets it from \"levels\" of ProjectSettings.json"},
    {ClassID_BuildSettings, "m_Version", "the builder sets it to the engine's version"},
    {ClassID_MonoManager, "m_AssemblyNames", "the builder sets it from \"assemblies\" of ProjectSettings.json"},
    {ClassID_MonoManager, "m_Scripts", "the builder lists the scripts the script components use"},
};

// The scripting manager's first two entries: the engine assembly and a
// placeholder that is never loaded; the game's assemblies follow.
const char* const kBuilderEngineAssemblyEntries[] = {"OrvixEngine.dll", ""};
// Joined to the data folder in StartScripting when the options name no managed folder.
const char kBuilderManagedFolder[] = "Managed";

// The length test has to come first: for a text shorter than the suffix, text.size() - length
// would wrap around to a huge offset.
bool EndsWith(const std::string& text, const char* suffix)
{
    const size_t length = strlen(suffix);
    return text.size() >= length && text.compare(text.size() - length, length, suffix) == 0;
}

// compare cuts the range at the end of the text, so a text shorter than the prefix is an ordinary
// mismatch and needs no length test.
bool StartsWith(const std::string& text, const char* prefix)
{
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
    // Anything that is not an object is refused here, so callers can go on to look up keys without
    // testing the type again.
    if (!value.is_object())
    {
        problem = std::string(what) + " expects an object, got " + DescribeSourceValue(value);
        return false;
    }
    for (SourceValue::const_iterator it = value.begin(); it != value.end(); ++it)
    {
        bool known = false;
        // The list of allowed keys is collected in the same pass as the search, so that the
        // message for a misspelt key can show what would have been accepted.
        std::string names;
        for (const char* key : allowed)
        {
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

// Gives a pointer into the object itself, so the result lives only as long as that source value
// stays in place. Null means that the key is absent; a key written with the value null still gives
// a pointer, whose type the caller has to check.
const SourceValue* FindKey(const SourceValue& object, const char* key)
{
    SourceValue::const_iterator it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// `count` finite numbers of a list into `out` (its other lanes kept).
bool ReadNumbers(const SourceValue& value, int count, trovel::float4& out, const std::string& what, std::string& problem)
{
    // The length must match exactly: a rotation with 3 numbers is refused rather than filled up,
    // which would turn it into another rotation.
    if (!value.is_array() || value.size() != size_t(count))
    {
        problem = what + " expects a list of " + std::to_string(count) + " numbers";
        return false;
    }
    // Lanes are written as they are read, so a bad third number leaves the first two changed. The
    // caller gives up the whole bone in that case.
    for (int i = 0; i < count; ++i)
    {
        if (!value[size_t(i)].is_number() || !std::isfinite(value[size_t(i)].get<double>()))
        {
            problem = what + " expects finite numbers";
            return false;
        }
        out[i] = value[size_t(i)].get<float>();
    }
    return true;
}

// One node of an avatar's hierarchy and its children, made as game objects
// below `parent` (null for the root) and listed as skeleton bones.
Orvix::GameObject* MakeAvatarNode(const SourceValue& node, Orvix::GameObject* parent, HumanDescription& description,
                                  std::string& problem)
{
    // Errors travel through `problem`, not through the result: the loop over the children ignores
    // what the nested call returns and tests the text instead. The text must therefore be empty
    // when the root node is started.
    if (!CheckSourceKeys(node, {"name", "position", "rotation", "scale", "children"}, "an avatar node", problem))
        return nullptr;
    const SourceValue* name = FindKey(node, "name");
    if (name == nullptr || !name->is_string())
    {
        problem = "an avatar node expects a \"name\"";
        return nullptr;
    }
    // Keys that the node leaves out keep the values a new bone description has.
    SkeletonBoneDescription bone;
    bone.name = name->get<std::string>();
    // Ties each key to the amount of numbers it takes and to the member it fills, so one loop can
    // read all three. Position and scale read 3 numbers into a vector of 4, whose last lane is
    // left as it was.
    const struct
    {
        const char* key;
        int count;
        trovel::float4* out;
    } parts[] = {{"position", 3, &bone.position}, {"rotation", 4, &bone.rotation}, {"scale", 3, &bone.scale}};
    for (const auto& part : parts)
        if (const SourceValue* value = FindKey(node, part.key))
            if (!ReadNumbers(*value, part.count, *part.out, Quoted(part.key) + " of " + Quoted(bone.name), problem))
                return nullptr;
    // The squared length is tested, so the limit 1e-12 stands for a length of 1e-6. A quaternion
    // near zero has no direction to normalise; other lengths are accepted, as the transform below
    // receives the normalised value.
    const trovel::float4 q = bone.rotation;
    if (q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w < 1e-12f)
    {
        problem = "\"rotation\" of " + Quoted(bone.name) + " is not a rotation";
        return nullptr;
    }
    // Listed before the children are visited, so a parent stands ahead of its descendants in the
    // skeleton.
    description.skeleton.push_back(bone);
    Orvix::GameObject* go = CreateGameObjectWithComponents(bone.name.c_str(), true, 0, "Transform", nullptr);
    if (go == nullptr)
    {
        problem = "the avatar's game objects cannot be made";
        return nullptr;
    }
    Transform& transform = go->GetTransform();
    // The parent comes first and the local pose after it, since the node's values are meant
    // relative to that parent.
    if (parent != nullptr)
        transform.SetParent(&parent->GetTransform(), kLocalPositionStays);
    transform.SetLocalPosition(Vector3f(bone.position.x, bone.position.y, bone.position.z));
    transform.SetLocalRotation(NormalizeSafe(Quaternionf(q.x, q.y, q.z, q.w)));
    transform.SetLocalScale(Vector3f(bone.scale.x, bone.scale.y, bone.scale.z));
    if (const SourceValue* children = FindKey(node, "children"))
    {
        // Setting the text is enough: the loop below then does not start, and the end of the
        // function treats this like the failure of a child.
        if (!children->is_array())
            problem = "\"children\" of " + Quoted(bone.name) + " expects a list of nodes";
        for (size_t i = 0; problem.empty() && i < children->size(); ++i)
            MakeAvatarNode((*children)[i], go, description, problem);
    }
    // Only the root is destroyed, after the recursion has unwound, because the other nodes hang
    // below it. A nested node returns its object even when something failed; the root call notices
    // the text and cleans up for all.
    if (!problem.empty() && parent == nullptr)
    {
        DestroyObjectWithChecks(go);
        return nullptr;
    }
    return go;
}

// An Avatar's "avatar": the hierarchy under "root" in its reference pose,
// built as a human avatar when "human" maps its transforms to human bones,
// else as a generic one with an optional "rootMotion" transform.
bool ReadAvatarSource(const SourceValue& source, Avatar& avatar, std::string& problem)
{
    if (!CheckSourceKeys(source, {"root", "human", "rootMotion"}, "\"avatar\"", problem))
        return false;
    const SourceValue* rootNode = FindKey(source, "root");
    if (rootNode == nullptr)
    {
        problem = "\"avatar\" expects a \"root\" node";
        return false;
    }
    HumanDescription description;
    const SourceValue* human = FindKey(source, "human");
    const SourceValue* rootMotion = FindKey(source, "rootMotion");
    if (human != nullptr && rootMotion != nullptr)
    {
        problem = "\"rootMotion\" is for generic avatars, not with \"human\"";
        return false;
    }
    if (rootMotion != nullptr && !rootMotion->is_string())
    {
        problem = "\"rootMotion\" expects a transform name";
        return false;
    }
    if (human != nullptr && !human->is_array())
    {
        problem = "\"human\" expects a list of {\"bone\", \"human\"}";
        return false;
    }
    // The null test sits in the loop condition, so a generic avatar skips the loop and its list of
    // human bones stays empty.
    for (size_t i = 0; human != nullptr && i < human->size(); ++i)
    {
        const SourceValue& entry = (*human)[i];
        if (!CheckSourceKeys(entry, {"bone", "human"}, "a human bone", problem))
            return false;
        const SourceValue* bone = FindKey(entry, "bone");
        const SourceValue* humanName = FindKey(entry, "human");
        if (bone == nullptr || humanName == nullptr || !bone->is_string() || !humanName->is_string())
        {
            problem = "a human bone expects \"bone\" and \"human\" names";
            return false;
        }
        HumanBoneDescription mapped;
        mapped.boneName = bone->get<std::string>();
        mapped.humanName = humanName->get<std::string>();
        description.human.push_back(mapped);
    }
    // The nodes become real game objects just long enough for the avatar builder to read their
    // hierarchy and pose. The call also fills description.skeleton, so it has to run before the
    // description is handed on.
    Orvix::GameObject* root = MakeAvatarNode(*rootNode, nullptr, description, problem);
    if (root == nullptr)
        return false;
    // The builders answer with a text, and an empty one means success. It replaces `problem`,
    // which is known to be empty at this point because the hierarchy was made.
    problem = human != nullptr ? BuildHumanAvatar(avatar, *root, description)
                               : BuildGenericAvatar(avatar, *root, rootMotion != nullptr ? rootMotion->get<std::string>() : "");
    // The temporary hierarchy goes away whether the avatar was built or not, so it is in no list
    // that Release walks.
    DestroyObjectWithChecks(root);
    return problem.empty();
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
    // The engine knows these names but has no working class behind them. The lookup above
    // therefore succeeds, and the refusal needs a message of its own so that the author does not
    // hunt for a spelling mistake.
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
    // className is written only on success. Callers use it for labels and to match rows of the
    // built-in resources, so they must test the ID first.
    const int classID = FindBuiltClass(*name, problem);
    if (classID != -1)
        className = name->get<std::string>();
    return classID;
}

// The manager-table index of a global manager class; -1 when it has none.
int GlobalManagerIndexOf(int classID)
{
    const ManagerContext& context = GetManagerContext();
    // IDs are compared for equality, so naming a base class of a manager does not find the
    // manager.
    for (int index = 0; index < kGlobalManagerCount; ++index)
        if (context.m_ManagerClassIDs[index] == classID)
            return index;
    return -1;
}

// "Assets/Scenes/Board.scene" for "Scenes/Board.scene.json": the level's path
// as BuildSettings lists it, whose display name is "Board".
std::string LevelPathOf(const std::string& source)
{
    // Relies on the caller having checked for the ending ".scene.json": the 5 characters of
    // ".json" are cut and ".scene" stays.
    return "Assets/" + source.substr(0, source.size() - strlen(".json"));
}

// The Resources container key of a file: its path below the folder without
// the suffix, lower-cased (the container is looked up in lower case).
std::string ResourceKeyOf(const std::string& folder, const std::string& path)
{
    // The extra character is the slash after the folder. For the folder "Res", the file
    // "Res/Fx/Spark.prefab.json" becomes "Fx/Spark.prefab.json", then "Fx/Spark", and at last the
    // key "fx/spark".
    std::string key = path.substr(folder.size() + 1);
    // The last branch takes for granted that the file ends in one of the two JSON suffixes.
    // MakeAll ensures that by skipping other files before it asks for a key.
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

// The local names that a "ref" can reach. Each source file has a scope, and each expansion of a
// prefab gets a new one, so two instances of the same prefab can both define "Door" without a
// clash.
struct BuildSession::Scope
{
    std::string file; // the source the local names are written in
    // The objects are borrowed; they belong to the session's m_Roots and m_Singles, or to the game
    // object they sit on.
    std::map<std::string, Object*> ids;
};

// The objects made from one source: a level's scene, an asset file or a
// prefab used as an asset.
struct BuildSession::Unit
{
    std::string path;
    // Place in "levels", or -1 for any other unit. LayOut sorts the units with -1 by path and
    // takes the levels in their own order.
    int level = -1;
    // Stored in the default resources file. Such a unit may name by path only other units of that
    // kind, which ResolveReference enforces.
    bool builtin = false;
    // Stays null for the generated built-in meshes, which no source can name by path and which
    // have no queued fields.
    Scope* scope = nullptr;
    Object* main = nullptr; // what a reference by path gives
    // In storage order: outside the default resources an object's path ID follows from its
    // position in the file's list, which is joined from these.
    std::vector<Object*> objects;
    // Runs parallel to `objects`: entry i is the path ID of objects[i]. Code that adopts an object
    // into a built-in unit must push its ID as well, in the same order.
    std::vector<int64_t> builtinIDs; // per object, for the default resources
    // Holds direct edges only. AssignOwners and LayOut follow them further and keep a set of
    // visited units, because files may refer to each other in a circle.
    std::set<Unit*> uses;             // asset files referenced directly
    // Set by AssignOwners and read by LayOut: a level index, or one of the negative values above.
    int owner = kOwnerNone;
    // Points into the loaded scene source; null when the scene has no such key.
    const SourceValue* navigation = nullptr; // a level's "navigation", baked after the fields
    LightmapSettings* lightmapSettings = nullptr; // a level's "lightmapSettings"
};

// Field values waiting for their object. ApplyPendingFields takes them in the order they were
// queued, so of two entries for the same field the later one wins.
struct BuildSession::PendingFields
{
    Object* object;
    // Points into a loaded source or into m_OwnedValues, either of which has to keep the value in
    // place until the queue is empty.
    const SourceValue* fields;
    // Scope and unit can come from different files: the fields inside a prefab use the prefab's
    // names, while the assets they reference count for the level the instance stands in.
    Scope* scope; // where "ref" names are looked up
    Unit* unit;   // who uses the assets the fields reference
    // Names the object in an error message, after the file of the scope.
    std::string label;
};

// A script may check the values its sources gave it: an instance method
// "CheckAuthoredData" without parameters that returns a text. A text that is
// not empty (or a check that throws) fails the build, so data the game could
// not tell apart at run time never reaches the player.
namespace
{
bool AuthoredDataRejected(MonoBehaviour& behaviour, std::string& reason)
{
    ScriptingObjectPtr instance = behaviour.GetInstance();
    ScriptingClassPtr klass = behaviour.GetClass();
    // Without a bound instance there is nothing to call, so the values count as accepted.
    if (instance == nullptr || klass == nullptr)
        return false;
    ScriptingInvocation check(klass, "CheckAuthoredData");
    // The check is optional: a script that does not have the method passes.
    if (check.method.method == nullptr)
        return false;
    check.object = instance;
    check.logContext = &behaviour;
    ScriptingObjectPtr result = check.CheckAndInvoke();
    // The exception is tested before the result, since a check that threw has no text to give. The
    // values are then rejected, because a check that could not finish has vouched for nothing.
    if (check.exception != nullptr)
    {
        reason = "its check of the authored values threw (the log has the exception)";
        return true;
    }
    if (result == nullptr)
        return false;
    const EngineString text = ScriptingStringToUtf8(reinterpret_cast<ScriptingStringPtr>(result));
    // An empty text means the same as null: the script has no objection.
    if (text.empty())
        return false;
    reason = text.c_str();
    return true;
}
}

// Values a class gives a meaning only within a range: a layer is 0-31, a tag
// one the project's tag manager knows.
static bool GameObjectFieldOutOfRange(const Object& object, const std::vector<Object*>& managers, std::string& reason)
{
    // Called for each object whose fields were set; anything that is not a game object passes at
    // once.
    const GameObject* go = ObjectCast<GameObject>(&object);
    if (go == nullptr)
        return false;
    // Compared as an unsigned number, so one upper bound is enough: 31 passes and 32 is refused.
    if (go->GetLayer() >= uint32_t(kLayerCount))
    {
        reason = "field m_Layer: " + std::to_string(go->GetLayer()) + " is no layer (0-31)";
        return true;
    }
    // Managers are queued before the first level is made and the queue is served in order, so the
    // tag manager already holds the project's own tags when a game object arrives here.
    const TagManager* tags = nullptr;
    // The assignment inside the condition leaves `tags` null again when no manager matches, so the
    // test after the loop can rely on it.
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
    const char* name;
    // A plain function pointer, which the lambdas in the table convert to because they capture
    // nothing. It reads the value back from the light, so what is tested is what will be stored.
    int (*read)(const Light&);
    // Both bounds belong to the accepted range.
    int low;
    int high;
    const char* meaning;
};

// A value that is added to one of these enumerations needs its range and its text extended here,
// or sources that use it are refused. The field names appear only in messages and should match the
// names that sources write.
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
    // Stops at the first field out of range, so the author sees one problem at a time.
    for (const LightEnumField& field : kLightEnumFields)
    {
        const int value = field.read(*light);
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
    for (const typename Map::value_type& entry : saved)
    {
        // The maps are keyed by an interned form of the name, which is turned back into text to
        // compare it with the shader's declarations. A key that has no text counts as undeclared
        // and is shown as "?".
        const char* name = FastPropertyName::NameOf(entry.first);
        if (name == nullptr || declared.count(name) == 0)
        {
            field = std::string("m_SavedProperties.") + mapName + " \"" + (name != nullptr ? name : "?") + "\"";
            return true;
        }
    }
    return false;
}

// Carries references that ApplySourceFields meets back to the session, together with the queue
// entry being applied. That entry decides the scope in which names are looked up and the unit on
// which the use is recorded. It holds references only, so it must not outlive the entry;
// ApplyPendingFields makes a new one for each.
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

// Stores the arguments and makes nothing yet; the work begins with Make.
BuildSession::BuildSession(AssetsFolder& assets, const DataBuilderOptions& options, const std::string& dataFolder,
                           const BuiltinResourceRow* rows, size_t rowCount)
    : m_Assets(assets), m_Options(options), m_DataFolder(dataFolder), m_Rows(rows), m_RowCount(rowCount)
{
}

// The objects die with the session, so the object lists that LayOut fills are usable only while
// the session exists.
BuildSession::~BuildSession()
{
    Release();
}

// Returns false in all cases, so that callers can write "return Fail(...)". Only the first problem
// is kept: when the failure passes through outer callers that call Fail too, they add nothing. The
// message has the form "file: object: problem", and an empty object drops out together with its
// colon.
bool BuildSession::Fail(const std::string& file, const std::string& object, const std::string& problem)
{
    if (m_Error.empty())
        m_Error = file + ": " + (object.empty() ? std::string() : object + ": ") + problem;
    return false;
}

// An entry without "id" is accepted and simply cannot be named by a "ref". Names have to be unique
// within their scope, since a second object under the same name could not be told from the first.
bool BuildSession::RegisterLocalName(const SourceValue& entry, Object* object, Scope& scope, const std::string& label)
{
    const SourceValue* id = FindKey(entry, "id");
    if (id == nullptr)
        return true;
    if (!id->is_string() || id->get_ref<const std::string&>().empty())
        return Fail(scope.file, label, "\"id\" expects a local name");
    // insert leaves the map unchanged when the name exists and reports that in `second`, so the
    // search and the insertion are one step.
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
    // Has no effect when the error was set just above. For a file that does not exist, it blames
    // the place that names it instead.
    return Fail(file, object, problem);
}

// Lists the object for storage and in m_AllObjects. It does not settle who destroys it: the object
// must also hang below an entry of m_Roots or stand in m_Singles.
void BuildSession::Adopt(Object* object, Unit& unit)
{
    unit.objects.push_back(object);
    m_AllObjects.push_back(object);
}

void BuildSession::Release()
{
    // Destroying a root takes its components and children along. Hence only objects without a
    // parent may stand in m_Roots, and none of their components in m_Singles, or they would be
    // destroyed twice.
    for (GameObject* root : m_Roots)
        DestroyObjectWithChecks(root);
    // Later objects first: script assets before the scripting manager.
    for (std::vector<Object*>::reverse_iterator it = m_Singles.rbegin(); it != m_Singles.rend(); ++it)
        DestroySingleObject(*it);
    // With the lists emptied, a second call finds nothing to destroy; the destructor calls this
    // whether or not it has run before.
    m_Roots.clear();
    m_Singles.clear();
    m_AllObjects.clear();
    m_Managers.clear();
    m_ScriptsByName.clear();
    m_FirstBehaviourOf.clear();
    m_DeclaredShaders.clear();
    m_MonoManager = nullptr;
}

// The text is copied in either case. It is the first problem recorded, which can come from a file
// deep below the step that returned false.
bool BuildSession::Make(std::string& error)
{
    const bool made = MakeAll();
    error = m_Error;
    return made;
}

// The order of the steps matters throughout: each one uses lists that earlier ones have filled.
// The first failure ends the build, and what was made so far stays in the lists for Release.
bool BuildSession::MakeAll()
{
    std::string problem;
    const SourceValue* settings = m_Assets.Load(kProjectSettingsPath, problem);
    if (settings == nullptr)
        return m_Error = problem, false;
    if (!CheckSourceKeys(*settings, {"levels", "resourceFolders", "managers", "assemblies", "scriptExecutionOrder"},
                         "the project settings", problem))
        return Fail(kProjectSettingsPath, "", problem);
    // Has to precede MakeManagers, which copies the assembly names read here into the scripting
    // manager. The execution orders are needed as soon as the first script asset is made.
    if (!ReadScriptSettings(*settings))
        return false;

    const SourceValue* levels = FindKey(*settings, "levels");
    if (levels == nullptr || !levels->is_array() || levels->empty())
        return Fail(kProjectSettingsPath, "\"levels\"", "expects a list of one or more scene paths");
    // All level units exist before anything else is made, because the managers' queued fields and
    // the shaders are charged to m_Levels[0]. Pointers to the units are kept, so m_Units must not
    // move its elements when it grows.
    for (size_t k = 0; k < levels->size(); ++k)
    {
        m_Units.emplace_back();
        m_Units.back().level = int(k);
        m_Levels.push_back(&m_Units.back());
    }

    // Ahead of the levels, for two reasons: script components need m_MonoManager to look up their
    // class, and the managers' fields have to stand at the front of the queue.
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
        // The earlier units received their path in MakeLevel, so only those before k are compared.
        for (size_t earlier = 0; earlier < k; ++earlier)
            if (m_Levels[earlier]->path == text)
                return Fail(kProjectSettingsPath, object, Quoted(text) + " is listed twice");
        if (!MakeLevel(int(k), text))
            return false;
    }

    // Needs the game objects of the first level, which it searches by name. These components get
    // no queued fields, so the place relative to the queue does not matter.
    if (!AddCommandLineScripts())
        return false;

    // Both come before the queue is worked off: a reference to a .shader path is only looked up,
    // not loaded on demand, and {"builtin": name} searches the units made so far.
    if (!MakeBuiltinMeshes() || !MakeShaders())
        return false;
    // The default resources, then the Resources folders: both are built whole.
    std::vector<std::string> files;
    if (m_Assets.ListFiles("DefaultResources", files, problem))
    {
        for (const std::string& path : files)
        {
            if (EndsWith(path, kShaderSuffix))
                continue; // made with the other shaders
            // Cutting the 5 characters of ".json" turns "Grid.png.json" into "Grid.png", which is
            // then tested as an image path.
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
            if (!m_Assets.ListFiles(name, files, problem))
                return Fail(kProjectSettingsPath, object, problem);
            for (const std::string& path : files)
            {
                // Unlike DefaultResources/, these folders may hold other files, such as the fields
                // beside an image or raw source data. They are passed over without an error.
                if (!EndsWith(path, kAssetSuffix) && !EndsWith(path, kPrefabSuffix) && !IsGltfSourcePath(path)
                    && !IsImageSourcePath(path))
                    continue;
                // A file that two of the listed folders reach is made once and gets an entry for
                // each, with a key relative to the folder in question.
                Unit* unit = FindOrMakeAssetUnit(path, problem);
                if (unit == nullptr)
                    return Fail(path, "", problem);
                if (unit->builtin)
                    return Fail(kProjectSettingsPath, object, "a Resources folder cannot lie in DefaultResources/");
                m_ResourceEntries.push_back(ResourceEntry{ResourceKeyOf(name, path), unit});
            }
        }
    }

    // Assets that lie outside the folders above are made in here, at the moment a field first
    // names them. Files in Assets/ that nothing names are not built, apart from shaders.
    if (!ApplyPendingFields())
        return false;
    // The bakes follow the fields because they read transforms, meshes and settings from the
    // finished objects rather than from the sources.
    for (Unit* level : m_Levels)
        if (level->navigation != nullptr && !MakeNavigation(*level))
            return false;
    for (Unit* level : m_Levels)
        if (level->lightmapSettings != nullptr && !MakeRealtimeGI(*level))
            return false;
    // No key in the scene asks for this bake, so each level is tried; one without occlusion areas
    // comes back unchanged.
    for (Unit* level : m_Levels)
        if (!MakeOcclusion(*level))
            return false;
    HashScriptProperties();
    // Has to be last, when the `uses` sets are complete: MakeShaders fills them for shaders and
    // ResolveReference for the fields.
    AssignOwners();
    return true;
}

bool BuildSession::MakeManagers(const SourceValue& settings)
{
    std::string problem;
    // A set of table indices, so a manager that is both always stored and named in the settings is
    // made once. It also yields the managers in ascending index order, which MakeScriptMapper
    // later relies on to insert its own.
    std::set<int> indices(std::begin(kAlwaysStoredManagers), std::end(kAlwaysStoredManagers));
    // Keyed by table index like the set above, so the loop that makes the managers can find the
    // values for each.
    std::map<int, const SourceValue*> fieldsOf;
    if (const SourceValue* managers = FindKey(settings, "managers"))
    {
        if (!managers->is_object())
            return Fail(kProjectSettingsPath, "\"managers\"",
                        std::string("expects an object of manager fields by class, got ") + DescribeSourceValue(*managers));
        for (SourceValue::const_iterator it = managers->begin(); it != managers->end(); ++it)
        {
            const std::string object = "manager " + it.key();
            // The key is wrapped in a source value so that it passes through the same checks as a
            // "class" written in a scene.
            const int classID = FindBuiltClass(SourceValue(it.key()), problem);
            if (classID == -1)
                return Fail(kProjectSettingsPath, object, problem);
            const int index = GlobalManagerIndexOf(classID);
            if (index == -1)
                return Fail(kProjectSettingsPath, object, Quoted(it.key()) + " is no global manager");
            // The container is filled by LayOut, which knows the keys and the dependencies of each
            // entry; a source's values would be mixed with them.
            if (classID == ClassID_ResourceManager)
                return Fail(kProjectSettingsPath, object, "the builder makes it from the Resources folders");
            // A value that is not an object has no fields to look through here; it is queued as it
            // is and left for ApplySourceFields to judge.
            if (it->is_object())
                for (const BuilderOwnedField& owned : kBuilderOwnedFields)
                    if (owned.classID == classID && it->find(owned.field) != it->end())
                        return Fail(kProjectSettingsPath, object, std::string("field ") + owned.field + ": " + owned.why);
            indices.insert(index);
            fieldsOf[index] = &*it;
        }
    }
    // No names are ever registered in this scope, since manager entries have no "id". Manager
    // fields can therefore reference assets and built-in resources, while a "ref" on its own is
    // reported as dangling.
    m_Scopes.push_back(Scope{kProjectSettingsPath, {}});
    Scope& scope = m_Scopes.back();
    const ManagerContext& context = GetManagerContext();
    for (int index : indices)
    {
        const int classID = context.m_ManagerClassIDs[index];
        // An index whose table entry is -1 has no class to make and ends up in the same error as a
        // manager that could not be created.
        GameManager* manager = classID != -1 ? CreateManagerFromCode(classID) : nullptr;
        if (manager == nullptr)
            return Fail(kProjectSettingsPath, "", std::string("the global manager ") + GetManagerClassName(index) +
                                                       " cannot be made");
        if (MonoManager* scripting = ObjectCast<MonoManager>(manager))
        {
            m_MonoManager = scripting;
            // The list is rebuilt in a fixed order: the two entries of the builder, then the
            // assemblies from the project settings, then those from the options.
            scripting->m_AssemblyNames.clear();
            for (const char* entry : kBuilderEngineAssemblyEntries)
                scripting->m_AssemblyNames.push_back(EngineString(entry));
            for (const std::string& assembly : m_GameAssemblies)
                scripting->m_AssemblyNames.push_back(EngineString(assembly.c_str()));
            for (const EngineString& assembly : m_Options.assemblies)
                scripting->m_AssemblyNames.push_back(assembly);
        }
        // m_Managers and m_ManagerIndices run parallel, so entry i of the one describes entry i of
        // the other.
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
    Unit& unit = *m_Levels[levelIndex];
    unit.path = path;
    // Levels are made one after another, so entry k belongs to level k. LayOut copies this list
    // into the build settings.
    m_LevelPaths.push_back(LevelPathOf(path));
    m_Scopes.push_back(Scope{path, {}});
    unit.scope = &m_Scopes.back();
    if (!CheckSourceKeys(*scene, {"gameObjects", "renderSettings", "lightmapSettings", "navigation"}, "a scene", problem))
        return Fail(path, "", problem);
    const SourceValue* gameObjects = FindKey(*scene, "gameObjects");
    if (gameObjects != nullptr && !gameObjects->is_array())
        return Fail(path, "\"gameObjects\"", "expects a list of game objects");
    // Holds the paths of the prefabs that are being expanded, outermost first. At the top of a
    // scene there are none.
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
        // From here on Release destroys it, even when a later step of this level fails.
        m_Singles.push_back(settings);
        Adopt(settings, unit);
        m_Pending.push_back(PendingFields{settings, renderSettings, unit.scope, &unit, "\"renderSettings\""});
    }
    if (const SourceValue* lightmapSettings = FindKey(*scene, "lightmapSettings"))
    {
        // A given mapping would be overwritten by MakeRealtimeGI or would stay beside lightmaps it
        // does not belong to, so it is refused before it is queued.
        if (lightmapSettings->is_object() && lightmapSettings->find("m_EnlightenSceneMapping") != lightmapSettings->end())
            return Fail(path, "\"lightmapSettings\"",
                        "field m_EnlightenSceneMapping: the builder bakes it when realtime lightmaps are on");
        // Also remembered on the unit, because MakeRealtimeGI has to read the switches after the
        // queued fields were applied.
        unit.lightmapSettings = ObjectCast<LightmapSettings>(CreateManagerFromCode(ClassID_LightmapSettings));
        if (unit.lightmapSettings == nullptr)
            return Fail(path, "\"lightmapSettings\"", "the lightmap settings cannot be made");
        m_Singles.push_back(unit.lightmapSettings);
        Adopt(unit.lightmapSettings, unit);
        m_Pending.push_back(PendingFields{unit.lightmapSettings, lightmapSettings, unit.scope, &unit, "\"lightmapSettings\""});
    }
    // Only remembered here: the bake looks up objects by their local names and needs their final
    // fields, so it runs after the queue.
    unit.navigation = FindKey(*scene, "navigation");
    return true;
}

// Realtime lightmaps on: one GI system over the level's mesh renderers,
// its files beside the level data and its mapping in the settings.
bool BuildSession::MakeRealtimeGI(Unit& unit)
{
    // Read from the object and not from the source, so the class's own default counts when the
    // scene leaves the field out.
    if (!unit.lightmapSettings->GetGISettings().m_EnableRealtimeLightmaps)
        return true;
    GIBakeResult result;
    std::string problem;
    if (!BakeLevelGI(unit.objects, LevelPathOf(unit.path), unit.lightmapSettings->GetLightProbes(), result, problem))
        return Fail(unit.path, "\"lightmapSettings\"", "realtime GI: " + problem);
    // These files are not made of engine objects, so they are kept apart from the lists that
    // LayOut fills.
    for (const GIBakeFile& file : result.files)
        m_RawFiles.push_back(BuildRawFile{GIBakeFilePath(file), file.bytes});
    // The mapping is set directly on the object; the level's fields have been applied by now, so
    // nothing queued can overwrite it.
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
    // The scene settings are made only when there is something to store, so a level without
    // occlusion areas gets no such object.
    if (result.block.empty())
        return true;
    SceneSettings* settings = ObjectCast<SceneSettings>(CreateManagerFromCode(ClassID_SceneSettings));
    if (settings == nullptr)
        return Fail(unit.path, "occlusion", "the scene settings cannot be made");
    // The two lists translate the block's user indices back to objects: the renderers first, then
    // the portals.
    settings->SetOcclusionData(result.block, result.rendererInstanceIDs, result.portalInstanceIDs);
    m_Singles.push_back(settings);
    Adopt(settings, unit);
    return true;
}

bool BuildSession::MakeNavigation(Unit& unit)
{
    NavMeshData* data = ObjectCast<NavMeshData>(Object::CreateByClassID(ClassID_NavMeshData, 0, kMemBaseObject, kCreateObjectDefault));
    if (data == nullptr)
        return Fail(unit.path, "\"navigation\"", "the navigation data cannot be made");
    ResetAndAwakeNewObject(*data);
    // Handed to m_Singles and to the level before the bake, so a failed bake leaves no object
    // without an owner.
    m_Singles.push_back(data);
    Adopt(data, unit);
    std::string object, problem;
    const Scope& scope = *unit.scope;
    // Names in "navigation" are the local names of the scene itself. An unknown one gives null,
    // and what that means is left to the bake.
    NavigationNameLookup lookup = [&scope](const std::string& name) -> Object* {
        std::map<std::string, Object*>::const_iterator found = scope.ids.find(name);
        return found != scope.ids.end() ? found->second : nullptr;
    };
    if (!BakeSceneNavigation(*unit.navigation, lookup, *data, object, problem))
        return Fail(unit.path, object, problem);
    NavMeshSettings* settings = ObjectCast<NavMeshSettings>(CreateManagerFromCode(ClassID_NavMeshSettings));
    if (settings == nullptr)
        return Fail(unit.path, "\"navigation\"", "the navigation settings cannot be made");
    // Data and settings both belong to the level's unit, the data first, so the settings refer to
    // an object of the same file.
    settings->SetNavMeshData(PPtr<NavMeshData>(data));
    m_Singles.push_back(settings);
    Adopt(settings, unit);
    return true;
}

// Makes one game object with its components, puts it under its parent, queues its fields and then
// recurses into the children. Until it hangs under its parent nobody owns it, which is why a
// failure before that point adds it to m_Roots for Release. `parentPath` serves the labels only.
// `made` may be null when the caller does not need the object.
bool BuildSession::MakeGameObject(const SourceValue& entry, Transform* parent, Scope& scope, Unit& unit,
                                  const std::string& parentPath, std::vector<std::string>& prefabStack,
                                  GameObject** made)
{
    std::string problem;
    // A prefab instance has other keys, so it branches off before they are checked.
    // MakePrefabInstance comes back to this method with the prefab's root.
    if (entry.is_object() && entry.find("prefab") != entry.end())
        return MakePrefabInstance(entry, parent, scope, unit, parentPath, prefabStack, made);
    const std::string where = parentPath.empty() ? "a game object" : "a child of " + Quoted(parentPath);
    if (!CheckSourceKeys(entry, {"name", "id", "fields", "components", "children"}, "a game object", problem))
        return Fail(scope.file, where, problem);
    const SourceValue* name = FindKey(entry, "name");
    if (name == nullptr || !name->is_string())
        return Fail(scope.file, where, "\"name\" expects the game object's name");
    const std::string& nameText = name->get_ref<const std::string&>();
    // The names from the root down, joined with slashes: a child "Row" of "Board" is reported as
    // "Board/Row".
    const std::string path = parentPath.empty() ? nameText : parentPath + "/" + nameText;
    const std::string label = "game object " + Quoted(path);

    GameObject* go = CreateGameObjectWithComponents(nameText.c_str(), false, 0, nullptr);
    if (go == nullptr)
        return Fail(scope.file, label, "the game object cannot be made");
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
    // A failed move leaves the object without a parent, so it is treated as a root for its
    // destruction.
    if (parent != nullptr && !go->GetTransformComponent()->SetParent(parent, kLocalPositionStays))
    {
        m_Roots.push_back(go);
        return Fail(scope.file, label, "the game object cannot be put under its parent");
    }

    // Made inactive, so that nothing of it runs in the builder; the stored
    // flag is true unless the source says otherwise.
    m_OwnedValues.push_back(SourceValue::object({{"m_IsActive", true}}));
    // The queue keeps a pointer to this value and the lines below still change it, so
    // m_OwnedValues must hold its elements in place while it grows.
    SourceValue& fields = m_OwnedValues.back();
    if (const SourceValue* given = FindKey(entry, "fields"))
    {
        if (!given->is_object())
            return Fail(scope.file, label, std::string("\"fields\" expects an object, got ") + DescribeSourceValue(*given));
        // The source's values are laid over the default above, so a written "m_IsActive": false
        // replaces the true.
        for (SourceValue::const_iterator it = given->begin(); it != given->end(); ++it)
            fields[it.key()] = *it;
    }
    m_Pending.push_back(PendingFields{go, &fields, &scope, &unit, label});

    // The game object is listed directly before its components. AddCommandLineScripts depends on
    // this order to find the place behind the last component.
    Adopt(go, unit);
    for (size_t i = 0; i < go->GetComponentCount(); ++i)
        Adopt(&go->GetComponentAtIndex(i), unit);
    if (made != nullptr)
        *made = go;

    // Children are listed after their parent and its components, so a unit's objects stand in
    // depth-first order. They share the scope, the unit and the prefab stack of the parent.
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

// Makes the components in the order in which the source lists them, because AddComponent appends.
// Values are queued, not set, as they may refer to objects that are made later. On failure the
// components added so far stay on the game object and go with it.
bool BuildSession::MakeComponents(GameObject& go, const SourceValue* components, Scope& scope, Unit& unit,
                                  const std::string& label)
{
    std::string problem;
    if (components != nullptr && !components->is_array())
        return Fail(scope.file, label, "\"components\" expects a list of components");
    // Every game object has a transform: the first component when it is one,
    // else a plain Transform.
    int transformClass = ClassID_Transform;
    // Only a look ahead at the first entry. A name that is unknown, not built or of another kind
    // leaves the plain Transform in place, and the loop below, which visits this entry again,
    // reports what is wrong with it.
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
    // Without a list the game object keeps just the transform added above.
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
            // A "script" that is not a string is shown as "?" here; MakeScriptComponent then
            // refuses it with a proper message.
            const std::string scriptLabel =
                label + ", script " + (script->is_string() ? Quoted(script->get<std::string>()) : std::string("?"));
            if (FindKey(entry, "class") != nullptr)
                return Fail(scope.file, scriptLabel, "a component has \"class\" or \"script\", not both");
            // The component already has its script when the queued fields are applied, so an
            // m_Script among them would replace it under a bound instance.
            const SourceValue* fields = FindKey(entry, "fields");
            if (fields != nullptr && fields->is_object() && fields->find("m_Script") != fields->end())
                return Fail(scope.file, scriptLabel, "field m_Script: the builder sets it from \"script\"");
            Object* component = MakeScriptComponent(go, *script, problem);
            if (component == nullptr)
                return Fail(scope.file, scriptLabel, problem);
            if (!RegisterLocalName(entry, component, scope, scriptLabel))
                return false;
            // Queued after the component was made, so values that the source does not mention keep
            // what the script's constructor gave them.
            if (fields != nullptr)
                m_Pending.push_back(PendingFields{component, fields, &scope, &unit, scriptLabel});
            // Script components are complete at this point; the rest of the loop is for the
            // engine's own classes.
            continue;
        }
        std::string className;
        const int classID = FindEntryClass(entry, className, problem);
        if (classID == -1)
            return Fail(scope.file, where, problem);
        const std::string componentLabel = label + ", component " + className;
        if (!Object::IsDerivedFromClassID(classID, ClassID_Component))
            return Fail(scope.file, componentLabel, Quoted(className) + " is no component");
        if (Object::IsDerivedFromClassID(classID, ClassID_MonoBehaviour))
            return Fail(scope.file, componentLabel, "a script component names its class with \"script\"");
        Object* component = nullptr;
        // The transform was added before the loop, so this entry makes nothing and only lends it
        // an "id" and fields. Further down the list it would be a second transform, which is
        // refused.
        if (Object::IsDerivedFromClassID(classID, ClassID_Transform))
        {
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
        if (const SourceValue* fields = FindKey(entry, "fields"))
            m_Pending.push_back(PendingFields{component, fields, &scope, &unit, componentLabel});
    }
    return true;
}

// Expands the prefab's root in place, as part of `unit`, so each instance is a full copy and not a
// link to a stored prefab. Two scopes are in play: names written in the prefab go to `inner`,
// while the instance's "id", its overrides and its added children are resolved in `scope`, the
// file that writes them.
bool BuildSession::MakePrefabInstance(const SourceValue& entry, Transform* parent, Scope& scope, Unit& unit,
                                      const std::string& parentPath, std::vector<std::string>& prefabStack,
                                      GameObject** made)
{
    std::string problem;
    // Subscripting a constant value needs the key to exist; MakeGameObject has tested that before
    // it called.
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
    // The stack holds only the prefabs being expanded at this moment. The same prefab may stand
    // twice side by side, but A inside B inside A is stopped with "A -> B -> A", where the
    // recursion would otherwise not end.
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

    m_Scopes.push_back(Scope{path, {}});
    // Still used for the overrides after nested prefabs have added scopes of their own, so
    // m_Scopes must not move its elements when it grows.
    Scope& inner = m_Scopes.back();
    GameObject* go = nullptr;
    prefabStack.push_back(path);
    const bool ok = MakeGameObject((*source)["root"], parent, inner, unit, parentPath, prefabStack, &go);
    // Removed before the result is tested, so the stack is right on both paths. Children added to
    // the instance below are no part of the prefab and may use it again.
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
        go->SetName(name->get<std::string>().c_str()); // for the labels of what follows
    }
    // Registers the prefab's root under the instance's name in the outer file. Inside the prefab
    // the root may have another "id", which lives in the other scope.
    if (!RegisterLocalName(entry, go, scope, label))
        return false;
    if (const SourceValue* overrides = FindKey(entry, "overrides"))
    {
        if (!overrides->is_object())
            return Fail(scope.file, label, "\"overrides\" expects an object of fields by local name in the prefab");
        // After the prefab's own fields, and resolved in the file that writes them.
        for (SourceValue::const_iterator it = overrides->begin(); it != overrides->end(); ++it)
        {
            // Finds the names that the prefab file itself defines. Those inside a prefab nested in
            // it live in a scope of their own and are out of reach, though the nested instance's
            // "id" can be named.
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
        // GetName already gives the instance's own name when it has one, because it was set on the
        // object above.
        const std::string instancePath = parentPath.empty() ? go->GetName() : parentPath + "/" + go->GetName();
        for (const SourceValue& child : *children)
            if (!MakeGameObject(child, go->GetTransformComponent(), scope, unit, instancePath, prefabStack, nullptr))
                return false;
    }
    return true;
}

// Gives the one unit that belongs to a path, so all references to a file share its objects. Null
// means failure: the reason is in `problem`, or it is already recorded in m_Error, in which case a
// later Fail of the caller changes nothing.
BuildSession::Unit* BuildSession::FindOrMakeAssetUnit(const std::string& path, std::string& problem)
{
    std::map<std::string, Unit*>::const_iterator known = m_AssetUnits.find(path);
    if (known != m_AssetUnits.end())
        return known->second;
    if (!m_Assets.CheckPath(path, problem))
        return nullptr;
    if (IsGltfSourcePath(path))
        return MakeGltfUnit(path, problem);
    // Images and glTF files have no JSON list of objects, so they branch off before the suffix
    // tests below.
    if (IsImageSourcePath(path))
        return MakeImageUnit(path, problem);
    // Every shader file is made before any reference is resolved.
    if (EndsWith(path, kShaderSuffix))
    {
        problem = "no shader file " + Quoted(path) + " in Assets/" +
                  (m_Options.engineAssetsFolder.empty() ? std::string() : " nor among the engine's shaders");
        return nullptr;
    }
    const bool prefab = EndsWith(path, kPrefabSuffix);
    if (!prefab && !EndsWith(path, kAssetSuffix))
    {
        problem = Quoted(path) + " is no asset (assets end in .asset.json or .prefab.json)";
        return nullptr;
    }
    // The folder alone decides this; nothing inside the file says that it belongs to the default
    // resources.
    const bool builtin = StartsWith(path, kDefaultResourcesFolder);
    if (builtin && prefab)
    {
        problem = "DefaultResources/ holds only asset files (.asset.json)";
        return nullptr;
    }
    const SourceValue* source = m_Assets.Load(path, problem);
    if (source == nullptr)
    {
        // A missing file is the referring field's fault, a broken one its own.
        if (m_Assets.IsFile(path))
            FailToLoad(path, problem, std::string(), std::string());
        return nullptr;
    }

    m_Units.emplace_back();
    // The address is kept in m_AssetUnits and in the `uses` sets of other units, which is another
    // reason why m_Units must keep its elements in place.
    Unit& unit = m_Units.back();
    unit.path = path;
    unit.builtin = builtin;
    m_Scopes.push_back(Scope{path, {}});
    unit.scope = &m_Scopes.back();
    // Known before its objects are made, so that they may refer to their own file.
    m_AssetUnits[path] = &unit;
    if (prefab)
    {
        if (!CheckSourceKeys(*source, {"root"}, "a prefab", problem) || FindKey(*source, "root") == nullptr)
        {
            Fail(path, "", problem.empty() ? "\"root\" is missing" : problem);
            return nullptr;
        }
        // Starts with the file itself, so a prefab that contains an instance of itself is caught
        // at that first instance.
        std::vector<std::string> prefabStack(1, path);
        GameObject* root = nullptr;
        if (!MakeGameObject((*source)["root"], nullptr, *unit.scope, unit, std::string(), prefabStack, &root))
            return nullptr;
        // A reference by path gives the root game object. Other objects of the prefab are reached
        // with "ref" and their local names.
        unit.main = root;
    }
    else if (!MakeAssetObjects(unit, *source))
        return nullptr;
    return &unit;
}

// One mesh per glTF mesh; the first is what a reference by path gives, the
// others are named by "ref" with their mesh names.
BuildSession::Unit* BuildSession::MakeGltfUnit(const std::string& path, std::string& problem)
{
    // Tested first, so a missing file is blamed on the field that names it: only `problem` is set.
    // The failures further down go through Fail and blame the file itself.
    if (!m_Assets.IsFile(path))
    {
        problem = "there is no mesh source " + Quoted(path);
        return nullptr;
    }
    if (StartsWith(path, kDefaultResourcesFolder))
    {
        Fail(path, "", "DefaultResources/ holds only asset files (.asset.json)");
        return nullptr;
    }
    // The file is read before a unit exists, so a broken one adds nothing to the session's lists.
    std::vector<GltfMeshData> meshes;
    if (!ReadGltfMeshes(m_Assets.FullPath(path), meshes, problem))
    {
        Fail(path, "", problem);
        return nullptr;
    }
    m_Units.emplace_back();
    Unit& unit = m_Units.back();
    unit.path = path;
    m_Scopes.push_back(Scope{path, {}});
    unit.scope = &m_Scopes.back();
    m_AssetUnits[path] = &unit;
    for (const GltfMeshData& data : meshes)
    {
        Object* object = Object::CreateByClassID(ClassID_Mesh, 0, kMemBaseObject, kCreateObjectDefault);
        if (object == nullptr)
        {
            Fail(path, "mesh " + Quoted(data.name), "the mesh cannot be made");
            return nullptr;
        }
        ResetAndAwakeNewObject(*object);
        // Owned before it is filled, so the failures below can return without destroying it
        // themselves.
        m_Singles.push_back(object);
        Adopt(object, unit);
        Mesh* mesh = ObjectCast<Mesh>(object);
        if (mesh == nullptr || !FillMeshFromGltf(data, *mesh))
        {
            Fail(path, "mesh " + Quoted(data.name), "the mesh refuses the data (the log says why)");
            return nullptr;
        }
        unit.scope->ids[data.name] = object;
        if (unit.main == nullptr)
            unit.main = object;
    }
    return &unit;
}

// The texture is made and filled first, and the unit follows only when that worked. A failed image
// therefore leaves a texture for Release to destroy, but no unit and no entry in m_AssetUnits.
BuildSession::Unit* BuildSession::MakeImageUnit(const std::string& path, std::string& problem)
{
    Object* object = Object::CreateByClassID(ClassID_Texture2D, 0, kMemBaseObject, kCreateObjectDefault);
    Texture2D* texture = ObjectCast<Texture2D>(object);
    if (texture == nullptr)
    {
        problem = Quoted(path) + ": the texture cannot be made";
        return nullptr;
    }
    ResetAndAwakeNewObject(*object);
    m_Singles.push_back(object);
    const SourceValue* fields = nullptr;
    // Also looks for the image's field values and returns them in `fields`, which stays null when
    // there are none.
    if (!MakeTextureFromImageSource(m_Assets, path, *texture, fields, problem))
    {
        FailToLoad(path, problem, std::string(), std::string());
        return nullptr;
    }
    // The texture is named after its file: what follows the last slash, less the image suffix. A
    // path without a slash is used whole.
    const size_t slash = path.rfind('/');
    texture->SetName(StripImageSuffix(slash == std::string::npos ? path : path.substr(slash + 1)).c_str());
    m_Units.emplace_back();
    Unit& unit = m_Units.back();
    unit.path = path;
    m_Scopes.push_back(Scope{path, {}});
    unit.scope = &m_Scopes.back();
    m_AssetUnits[path] = &unit;
    Adopt(object, unit);
    unit.main = object;
    // An image in DefaultResources/ is the built-in texture its path names.
    if (StartsWith(path, kDefaultResourcesFolder))
    {
        unit.builtin = true;
        // The row's name is the path below DefaultResources/, so placing the image under the right
        // name is all that ties it to its ID.
        const int64_t builtinID = FindBuiltinRow(path.substr(strlen(kDefaultResourcesFolder)), "Texture2D");
        if (builtinID == 0)
        {
            Fail(path, "", "no built-in texture is named " + Quoted(path.substr(strlen(kDefaultResourcesFolder))));
            return nullptr;
        }
        unit.builtinIDs.push_back(builtinID);
    }
    // Queued like other fields, so references among them are resolved when the objects exist.
    if (fields != nullptr)
        m_Pending.push_back(PendingFields{object, fields, unit.scope, &unit, "the texture"});
    return &unit;
}

// Name and class form the key together, since rows of different classes may share a name. The
// result 0 means that there is no such row, so the table must not use 0 as an ID.
int64_t BuildSession::FindBuiltinRow(const std::string& name, const char* className) const
{
    for (size_t r = 0; r < m_RowCount; ++r)
        if (name == m_Rows[r].name && strcmp(m_Rows[r].className, className) == 0)
            return m_Rows[r].localID;
    return 0;
}

bool BuildSession::MakeBuiltinMeshes()
{
    // Not an asset file: nothing refers to it by path. Its name sorts before
    // any source path, so the meshes lead the default resources.
    m_Units.emplace_back();
    Unit& unit = m_Units.back();
    unit.path = "(built-in meshes)";
    unit.builtin = true;
    // The order of the rows becomes the order of the objects in this unit.
    for (size_t r = 0; r < m_RowCount; ++r)
    {
        // The one generated texture, the soft round falloff.
        const bool soft = strcmp(m_Rows[r].className, "Texture2D") == 0 && strcmp(m_Rows[r].name, "Soft.psd") == 0;
        // Rows that have no generator are passed over here. A file in DefaultResources/ supplies
        // them when it names them with "builtin".
        if (!soft && (strcmp(m_Rows[r].className, "Mesh") != 0 || !IsGeneratedBuiltinMesh(m_Rows[r].name)))
            continue;
        Object* object = Object::CreateByClassID(soft ? ClassID_Texture2D : ClassID_Mesh, 0, kMemBaseObject, kCreateObjectDefault);
        if (object == nullptr)
            return Fail(unit.path, m_Rows[r].name, soft ? "the texture cannot be made" : "the mesh cannot be made");
        ResetAndAwakeNewObject(*object);
        m_Singles.push_back(object);
        Adopt(object, unit);
        // Pushed in step with Adopt and before anything can fail, so that objects and IDs stay
        // parallel.
        unit.builtinIDs.push_back(m_Rows[r].localID);
        if (soft)
        {
            // The cast holds because the object was created with the class ID of a Texture2D when
            // `soft` is set.
            if (!MakeSoftFalloffTexture(static_cast<Texture2D&>(*object)))
                return Fail(unit.path, m_Rows[r].name, "the texture cannot be generated (the log says why)");
            continue;
        }
        Mesh* mesh = ObjectCast<Mesh>(object);
        if (mesh == nullptr || !MakeBuiltinMesh(m_Rows[r].name, *mesh))
            return Fail(unit.path, m_Rows[r].name, "the mesh cannot be generated (the log says why)");
    }
    return true;
}

namespace
{
// The fallback, the dependency targets and the shaders of UsePass references ("Shader/PASS").
void CollectNamedShaders(const Glintor::ParserShader& parsed, std::vector<std::string>& out)
{
    // The names are collected as they are written, duplicates included; MakeShaders sorts out
    // which of them it has made and lists each target once.
    if (!parsed.m_FallbackName.empty())
        out.push_back(parsed.m_FallbackName);
    for (const std::pair<std::string, std::string>& dependency : parsed.m_Dependencies)
        out.push_back(dependency.second);
    for (const Glintor::ParserSubShader* sub : parsed.m_SubShaders)
        for (const Glintor::ParserBasePass* pass : sub->m_Passes)
        {
            // Split at the last slash, since shader names contain slashes themselves:
            // "Fx/Glow/BLUR" gives the shader "Fx/Glow". A name without a slash, or with one only
            // at its start, has no shader part and is skipped.
            const size_t slash = pass->m_Name.rfind('/');
            if (pass->m_Kind == Glintor::kParserPassUse && slash != std::string::npos && slash > 0)
                out.push_back(pass->m_Name.substr(0, slash));
        }
}
}

namespace
{
// An OpenGL ES 3 device on Mesa (surfaceless) that compiles the shaders'
// programs; made on first use, taken down with the shader step. A device
// that runs already (a builder inside a test) is used and left running.
class ProgramCompiler
{
public:
    ~ProgramCompiler()
    {
        if (m_Started)
        {
            DestroyGfxDevice();
            DestroyMainGLESContext();
        }
    }

    // False when a "!!GLES3" program of the shader does not compile and link.
    bool CompileAll(const Glintor::ParserShader& parsed)
    {
        for (const Glintor::ParserSubShader* sub : parsed.m_SubShaders)
            for (const Glintor::ParserBasePass* base : sub->m_Passes)
            {
                // The cast below is valid for this kind of pass only, so the test is more than a
                // shortcut.
                if (base->m_Kind != Glintor::kParserPassNormal)
                    continue;
                const Glintor::ParserPass& pass = static_cast<const Glintor::ParserPass&>(*base);
                // A pass may lack some of its lists. Programs are told apart by the first 7
                // characters of their text, the length of "!!GLES3"; programs with another
                // beginning are not compiled.
                for (const Glintor::ParserProgramList* list : pass.m_Programs)
                    if (list != nullptr)
                        for (const Glintor::ParserSubProgram* program : *list)
                            if (program->m_Source.compare(0, 7, "!!GLES3") == 0 && !Compile(program->m_Source))
                                return false;
            }
        return true;
    }

private:
    bool Compile(const std::string& source)
    {
        // Asked only when the first program turns up, so a build whose shaders contain none needs
        // no graphics device. A device that cannot be started is reported like a program that does
        // not compile.
        if (!IsGfxDevicePresent())
        {
            SetHeadlessDisplaySize(16, 16);
            // Set only for a device that was started here, and the destructor goes by it. A device
            // found running leaves it false.
            m_Started = StartGraphicsDevice(kRenderingAPIOpenGLES3);
            if (!m_Started)
                return false;
        }
        CreateGpuProgramOutput output;
        GpuProgram* program = GetGfxDevice().CreateGpuProgram(source.c_str(), output);
        // Both tests are needed: a program object may be returned that the device then cannot use.
        const bool compiled = program != nullptr && program->IsSupported();
        // The program served only as a test, so it is given back before the answer is returned.
        if (program != nullptr)
            GetGfxDevice().DestroyGpuProgram(program);
        return compiled;
    }

    bool m_Started = false;
};
}

namespace
{
// The text the builder stores must parse on the Metal device as on OpenGL ES.
bool ParsesForMetal(const std::string& text, std::string& problem)
{
    Glintor::ShaderErrors errors;
    // The parsed tree is not kept: what counts is whether it came into being and which errors were
    // listed on the way.
    Glintor::ParserShader* parsed = Glintor::ParseShaderText(text.data(), text.size(), kGfxRendererMetal, errors);
    const bool parsedWhole = parsed != nullptr;
    delete parsed;
    // A tree may be returned although errors were listed, so either sign alone would let a faulty
    // text through.
    if (parsedWhole && errors.entries.empty())
        return true;
    problem = errors.entries.empty() ? std::string("it cannot be parsed")
                                     : "line " + std::to_string(errors.entries.begin()->line) + ": " + errors.entries.begin()->message;
    return false;
}
}

// Works in two passes. The first parses, test-compiles and stores each .shader file below Assets/;
// the second links shaders to the ones they name, which is possible only when all of them are
// known. A shader is built whether or not something refers to it.
bool BuildSession::MakeShaders()
{
    // Lives as long as this method, so the device started for the first program serves all shaders
    // and is taken down on every way out.
    ProgramCompiler compiler;
    std::vector<std::string> files;
    std::string problem;
    if (!m_Assets.ListFiles("", files, problem))
        return Fail("", "", problem);
    // Fetched when the first shader needs it. Without shaders no mapper is added to the managers.
    ScriptMapper* mapper = nullptr;
    // What the second pass needs to know about each shader, in the order of the files. `named`
    // holds the shaders it refers to, by name.
    struct MadeShader
    {
        Shader* shader;
        Unit* unit;
        std::string name;
        std::vector<std::string> named;
    };
    std::vector<MadeShader> made;
    for (const std::string& path : files)
    {
        if (!EndsWith(path, kShaderSuffix))
            continue;
        if (!m_Assets.CheckPath(path, problem))
            return Fail(path, "", problem);
        std::ifstream in(m_Assets.FullPath(path), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        // A file that could not be opened leaves the stream failed without having reached its end,
        // which is the case caught here.
        if (!in.good() && !in.eof())
            return Fail(path, "", "the file cannot be read");
        const std::string text = bytes.str();

        // The engine's own parser decides: any problem it lists fails the build.
        Glintor::ShaderErrors errors;
        Glintor::ParserShader* parsed = Glintor::ParseShaderText(text.data(), text.size(), kGfxRendererOpenGLES30, errors);
        const bool parsedWhole = parsed != nullptr;
        const std::string name = parsedWhole ? parsed->m_Name : std::string();
        std::vector<std::string> named; // the shaders it falls back to, uses passes of or depends on
        // A text that was not parsed counts as compiled, so that the parse error further down is
        // the one reported.
        const bool compiled = !parsedWhole || compiler.CompileAll(*parsed);
        DeclaredShader declared;
        declared.name = name;
        if (parsedWhole)
        {
            // Everything that is needed later is copied out here, because the parsed tree is
            // deleted a few lines below.
            CollectNamedShaders(*parsed, named);
            for (const Glintor::ParserProperty& property : parsed->m_Properties)
                declared.properties.insert(property.m_Name);
        }
        delete parsed;
        if (!compiled)
            return Fail(path, "", "a GLES3 program does not compile on OpenGL ES 3 (the log has the compiler's message)");
        // Errors and a missing tree are separate signs of failure. A tree without errors is the
        // only result that passes.
        if (!errors.entries.empty() || !parsedWhole)
        {
            if (errors.entries.empty())
                return Fail(path, "", "the shader text cannot be parsed");
            const Glintor::ShaderErrorEntry& first = *errors.entries.begin();
            return Fail(path, "line " + std::to_string(first.line), first.message);
        }

        m_Units.emplace_back();
        Unit& unit = m_Units.back();
        unit.path = path;
        unit.builtin = StartsWith(path, kDefaultResourcesFolder);
        // A shader file names no objects inside it; references give the shader itself.
        m_Scopes.push_back(Scope{path, {}});
        unit.scope = &m_Scopes.back();
        // The only way other files find a shader: FindOrMakeAssetUnit refuses a .shader path that
        // has no entry in this map.
        m_AssetUnits[path] = &unit;
        if (unit.builtin)
        {
            const std::string rowName = path.substr(strlen(kDefaultResourcesFolder));
            int64_t builtinID = 0;
            // Stops at the first match by letting the ID end the loop, which is possible because 0
            // stands for "not found yet".
            for (size_t r = 0; r < m_RowCount && builtinID == 0; ++r)
                if (rowName == m_Rows[r].name && strcmp(m_Rows[r].className, "Shader") == 0)
                    builtinID = m_Rows[r].localID;
            if (builtinID == 0)
                return Fail(path, "", "no built-in shader is named " + Quoted(rowName));
            unit.builtinIDs.push_back(builtinID);
        }
        Object* object = Object::CreateByClassID(ClassID_Shader, 0, kMemBaseObject, kCreateObjectDefault);
        Shader* shader = ObjectCast<Shader>(object);
        if (shader == nullptr)
            return Fail(path, "", "the shader cannot be made");
        // Stored as text: the player parses it for its own device when it loads it.
        std::string stored;
        if (!AddMetalPrograms(text, stored, problem))
            return Fail(path, "", "a GLES3 program has no Metal form: " + problem);
        // Parses the very text that will be stored, with the Metal programs added, so a mistake in
        // the added part shows up in the build and not on the device.
        if (!ParsesForMetal(stored, problem))
            return Fail(path, "", "the shader with its Metal programs does not parse: " + problem);
        object->Reset();
        object->ResetDefaults();
        shader->SetScriptRaw(EngineString(stored.c_str(), stored.size()));
        m_Singles.push_back(object);
        Adopt(object, unit);
        unit.main = object;

        if (mapper == nullptr && !MakeScriptMapper(mapper))
            return false;
        // Registered under the name in the shader's text, not under its path; that is also the
        // name that other shaders use in the second pass.
        mapper->AddShader(shader->GetInstanceID(), name.c_str());
        // The mapper is loaded with "mainData": the first level's.
        m_Levels[0]->uses.insert(&unit);
        // Keyed by instance ID because that is how a material knows its shader.
        // MaterialPropertyUndeclared reads this once the materials' fields are applied.
        m_DeclaredShaders[shader->GetInstanceID()] = declared;
        made.push_back(MadeShader{shader, &unit, name, named});
    }

    // Written baked: the player resolves those names among the dependencies only.
    for (MadeShader& source : made)
    {
        for (const std::string& wanted : source.named)
        {
            // Shaders may be referred to by a name they no longer have. The lookup gives the
            // current name, or null when there is none, and a target matches by either.
            const char* renamed = Glintor::LookupRenamedShader(wanted.c_str());
            for (const MadeShader& target : made)
            {
                if (target.name != wanted && (renamed == nullptr || target.name != renamed))
                    continue;
                Shader::DependencyList& list = source.shader->GetDependencies();
                const int id = target.shader->GetInstanceID();
                // One shader can be named as the fallback and by several passes; it is listed
                // once.
                if (std::none_of(list.begin(), list.end(), [id](const PPtr<Shader>& p) { return p.GetInstanceID() == id; }))
                    list.push_back(PPtr<Shader>(target.shader));
                // Records the use for AssignOwners and for the preload lists, so the target is
                // loaded along with the shader that names it.
                source.unit->uses.insert(target.unit);
                // The first match in file order is taken. A name that matches no shader of this
                // build is left without an entry and is not an error.
                break;
            }
        }
    }
    return true;
}

bool BuildSession::MakeScriptMapper(ScriptMapper*& out)
{
    // A mapper that the project settings asked for is already among the managers and is used as it
    // is.
    for (Object* manager : m_Managers)
        if ((out = ObjectCast<ScriptMapper>(manager)) != nullptr)
            return true;
    out = ObjectCast<ScriptMapper>(CreateManagerFromCode(ClassID_ScriptMapper));
    if (out == nullptr)
        return Fail(kProjectSettingsPath, "", "the global manager ScriptMapper cannot be made");
    // Managers stay in the order of their table index.
    size_t at = 0;
    // Finds the first manager with an index that is not lower. Were the mapper's index 7, managers
    // with the indices 2, 5 and 9 would give position 2, just before the 9.
    while (at < m_ManagerIndices.size() && m_ManagerIndices[at] < kScriptMapperIndex)
        ++at;
    // The managers and their indices run parallel, so both lists take the insertion at the same
    // place.
    m_Managers.insert(m_Managers.begin() + at, out);
    m_ManagerIndices.insert(m_ManagerIndices.begin() + at, kScriptMapperIndex);
    m_Singles.push_back(out);
    m_AllObjects.push_back(out);
    return true;
}

// A script object in an asset file: "script" names a scriptable object's class
// and "fields" its serialized fields.
bool BuildSession::MakeAssetScriptObject(Unit& unit, const SourceValue& entry, const SourceValue& script,
                                         std::string label)
{
    // The label is a copy, so the addition stays with this object.
    label += ", script " + (script.is_string() ? Quoted(script.get<std::string>()) : std::string("?"));
    // These keys fill objects of particular engine classes and have no meaning for a script
    // object. Refusing them keeps a misplaced key from being ignored.
    for (const char* key : {"class", "fontFile", "source", "clip", "controller", "mixer", "terrain", "avatar", "probes"})
        if (FindKey(entry, key) != nullptr)
            return Fail(unit.path, label, "a script object has \"script\", \"id\", \"name\" and \"fields\" only, not \"" + std::string(key) + "\"");
    const SourceValue* builtin = FindKey(entry, "builtin");
    // Both sides have to agree: an object in DefaultResources/ needs a row that gives it its ID,
    // and elsewhere an ID would have no use.
    if (unit.builtin != (builtin != nullptr))
        return Fail(unit.path, label, unit.builtin ? "\"builtin\" names the built-in resource this object is"
                                                   : "\"builtin\" is only for files in DefaultResources/");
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
    // Covers both branches, so the code below can count on an object.
    if (object == nullptr)
        return Fail(unit.path, label, problem);
    // For a built-in object the script asset was adopted just before and both IDs were pushed in
    // that order. The object has to follow now, with nothing in between, to stand beside its own
    // ID.
    Adopt(object, unit);
    // The script object itself answers a reference by path, not the script asset that may precede
    // it in the list.
    if (unit.main == nullptr)
        unit.main = object;
    if (const SourceValue* objectName = FindKey(entry, "name"))
    {
        if (!objectName->is_string())
            return Fail(unit.path, label, "\"name\" expects the object's name");
        object->SetName(objectName->get<std::string>().c_str());
    }
    if (!RegisterLocalName(entry, object, *unit.scope, label))
        return false;
    if (fields != nullptr)
        m_Pending.push_back(PendingFields{object, fields, unit.scope, &unit, label});
    return true;
}

// A built-in script object (the game skin): it and its script asset are
// rows of the default resources, the script asset named after the class.
Object* BuildSession::MakeBuiltinScriptObject(Unit& unit, const SourceValue& builtin, const SourceValue& script,
                                              std::string& problem)
{
    const std::string rowName = builtin.is_string() ? builtin.get<std::string>() : std::string();
    // The row is looked up before anything is made, so a wrong name costs no object.
    const int64_t objectID = FindBuiltinRow(rowName, "MonoBehaviour");
    if (objectID == 0)
    {
        problem = "no built-in resource " + Quoted(rowName) + " of class MonoBehaviour";
        return nullptr;
    }
    Object* object = MakeScriptObject(script, problem);
    MonoBehaviour* behaviour = ObjectCast<MonoBehaviour>(object);
    // MakeScriptObject has bound the object to the shared script asset of its class. That asset is
    // used here as the model for a copy.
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
    // Walks all known files, the current one included, since a unit is entered in the map before
    // its objects are made. Two objects with the same ID could not both be stored in the default
    // resources.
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
    // An object that got no instance ID is not yet known to the engine, so it is deleted directly
    // and is never put into m_Singles.
    if (own == nullptr || Object::AssignNewInstanceID(own) == nullptr)
    {
        if (own != nullptr)
            DeleteObjectWithoutCleanup(own);
        problem = "the script asset cannot be made";
        return nullptr;
    }
    m_Singles.push_back(own);
    own->SetScriptText(EngineString());
    // The names have to be in place before the manager hears of the script and before
    // OnCreatedOrLoaded runs; MakeScriptAsset keeps the same order.
    own->Init(general->m_ClassName.c_str(), general->m_Namespace.c_str(), general->m_AssemblyName.c_str());
    own->SetName(className.c_str());
    own->m_IsEditorScript = false;
    if (m_MonoManager != nullptr)
        m_MonoManager->AddScript(own);
    own->OnCreatedOrLoaded(kAwakeDefault);
    // Moves the object from the shared asset to the copy, so that its script lies in the same file
    // as itself.
    behaviour->SetScript(PPtr<MonoScript>(own));
    Adopt(own, unit);
    // The script's ID goes first because the script was adopted first. The caller adopts the
    // object next, to match the second ID.
    unit.builtinIDs.push_back(scriptID);
    unit.builtinIDs.push_back(objectID);
    return object;
}

// Makes the objects of one asset file in the order listed, and the first one becomes what a
// reference by path gives. An entry is either a script object or an engine class. Keys such as
// "clip" or "mixer" fill the object at once from their own description, while plain fields wait in
// the queue because they may hold references.
bool BuildSession::MakeAssetObjects(Unit& unit, const SourceValue& source)
{
    std::string problem;
    if (!CheckSourceKeys(source, {"objects"}, "an asset file", problem))
        return Fail(unit.path, "", problem);
    const SourceValue* objects = FindKey(source, "objects");
    if (objects == nullptr || !objects->is_array() || objects->empty())
        return Fail(unit.path, "", "\"objects\" expects a list of one or more objects");
    for (size_t i = 0; i < objects->size(); ++i)
    {
        const SourceValue& entry = (*objects)[i];
        std::string label = "object " + std::to_string(i);
        if (!CheckSourceKeys(entry, {"class", "id", "name", "builtin", "fontFile", "fields", "source", "clip", "controller", "mixer", "terrain", "avatar", "probes", "script"},
                             "an asset object",
                             problem))
            return Fail(unit.path, label, problem);
        // Script objects have their own rules for the remaining keys, so they leave the loop body
        // here.
        if (const SourceValue* script = FindKey(entry, "script"))
        {
            if (!MakeAssetScriptObject(unit, entry, *script, label))
                return false;
            continue;
        }
        std::string className;
        const int classID = FindEntryClass(entry, className, problem);
        if (classID == -1)
            return Fail(unit.path, label, problem);
        label += " (" + className + ")";
        if (Object::IsDerivedFromClassID(classID, ClassID_GameObject) ||
            Object::IsDerivedFromClassID(classID, ClassID_Component))
            return Fail(unit.path, label, "game objects and components belong in scenes and prefabs");
        // The managers are singletons made by MakeManagers; a second one in an asset file would
        // compete with it.
        if (Object::IsDerivedFromClassID(classID, ClassID_GameManager))
            return Fail(unit.path, label, "managers belong in ProjectSettings.json");
        if (classID == ClassID_PreloadData)
            return Fail(unit.path, label, "the builder makes the preload data");
        if (classID == ClassID_MonoScript)
            return Fail(unit.path, label, "the builder makes script assets for the script components that use them");

        int64_t builtinID = 0;
        const SourceValue* builtin = FindKey(entry, "builtin");
        if (unit.builtin != (builtin != nullptr))
            return Fail(unit.path, label, unit.builtin ? "\"builtin\" names the built-in resource this object is"
                                                       : "\"builtin\" is only for files in DefaultResources/");
        if (builtin != nullptr)
        {
            const std::string rowName = builtin->is_string() ? builtin->get<std::string>() : std::string();
            // Name and class must both match, because a row name may occur once for each of
            // several classes.
            for (size_t r = 0; r < m_RowCount && builtinID == 0; ++r)
                if (rowName == m_Rows[r].name && className == m_Rows[r].className)
                    builtinID = m_Rows[r].localID;
            if (builtinID == 0)
                return Fail(unit.path, label, "no built-in resource " + Quoted(rowName) + " of class " + className);
            if (classID == ClassID_Mesh && IsGeneratedBuiltinMesh(rowName.c_str()))
                return Fail(unit.path, label, "the builder makes the built-in mesh " + Quoted(rowName) + " itself");
            // Each ID may be taken once in the whole build, as it becomes the object's path ID in
            // the default resources. The current file is searched too, which catches a repetition
            // inside it.
            for (const std::pair<const std::string, Unit*>& other : m_AssetUnits)
                for (int64_t used : other.second->builtinIDs)
                    if (used == builtinID)
                        return Fail(unit.path, label, "the built-in resource " + Quoted(rowName) + " is made twice");
        }

        Object* object = Object::CreateByClassID(classID, 0, kMemBaseObject, kCreateObjectDefault);
        if (object == nullptr)
            return Fail(unit.path, label, "the object cannot be made");
        ResetAndAwakeNewObject(*object);
        m_Singles.push_back(object);
        Adopt(object, unit);
        // Only built-in units fill this list; the test near the top has made sure that in such a
        // unit no object is without an ID.
        if (builtin != nullptr)
            unit.builtinIDs.push_back(builtinID);
        if (unit.main == nullptr)
            unit.main = object;
        if (const SourceValue* fontFile = FindKey(entry, "fontFile"))
        {
            TextRenderingPrivate::Font* font = ObjectCast<TextRenderingPrivate::Font>(object);
            if (font == nullptr)
                return Fail(unit.path, label, "\"fontFile\" is only for a Font");
            if (!fontFile->is_string())
                return Fail(unit.path, label, "\"fontFile\" expects the file name of an installed font");
            // Goes straight into the font's data member, which is why the field values of the
            // entry play no part here.
            if (!ReadInstalledFontFile(fontFile->get<std::string>(), font->m_FontData, problem))
                return Fail(unit.path, label, problem);
        }
        if (const SourceValue* objectName = FindKey(entry, "name"))
        {
            if (!objectName->is_string())
                return Fail(unit.path, label, "\"name\" expects the object's name");
            object->SetName(objectName->get<std::string>().c_str());
        }
        if (!RegisterLocalName(entry, object, *unit.scope, label))
            return false;
        if (const SourceValue* source = FindKey(entry, "source"))
        {
            // The fields are passed along only to be checked against the values that the audio
            // file decides. They are queued further down like those of other objects.
            if (!MakeAudioSource(*object, *source, FindKey(entry, "fields"), problem))
                return Fail(unit.path, label, problem);
        }
        if (const SourceValue* clipSource = FindKey(entry, "clip"))
        {
            AnimationClip* clip = ObjectCast<AnimationClip>(object);
            if (clip == nullptr)
                return Fail(unit.path, label, "\"clip\" is only for an AnimationClip");
            if (!ReadAnimationClipSource(*clipSource, *clip, problem))
                return Fail(unit.path, label, problem);
        }
        if (const SourceValue* avatarSource = FindKey(entry, "avatar"))
        {
            // The cast tests the class that the entry named, so the key is refused on any object
            // that could not take it.
            Avatar* avatar = ObjectCast<Avatar>(object);
            if (avatar == nullptr)
                return Fail(unit.path, label, "\"avatar\" is only for an Avatar");
            if (!ReadAvatarSource(*avatarSource, *avatar, problem))
                return Fail(unit.path, label, problem);
        }
        if (const SourceValue* terrain = FindKey(entry, "terrain"))
        {
            TerrainData* data = ObjectCast<TerrainData>(object);
            if (data == nullptr)
                return Fail(unit.path, label, "\"terrain\" is only for a TerrainData");
            // Collects what the terrain description refers to in other files. Such values cannot
            // be set here and go through the queue like written fields.
            SourceValue references;
            if (!ReadTerrainSource(m_Assets, *terrain, *data, references, problem))
                return Fail(unit.path, label, problem);
            // The alphamaps are stored beside the data, which references them.
            for (const PPtr<Texture2D>& alphamap : data->GetSplatDatabase().m_AlphaTextures)
                if (Texture2D* texture = alphamap)
                {
                    // The alphamaps are made while the terrain is read and belong to the session
                    // from here on, so that Release destroys them.
                    m_Singles.push_back(texture);
                    Adopt(texture, unit);
                }
            if (!references.empty())
            {
                // Copied into m_OwnedValues because the local value ends with this block, while
                // the queue keeps a pointer until later.
                m_OwnedValues.push_back(references);
                m_Pending.push_back(PendingFields{object, &m_OwnedValues.back(), unit.scope, &unit, label});
            }
        }
        if (const SourceValue* probeSource = FindKey(entry, "probes"))
        {
            LightProbes* probes = ObjectCast<LightProbes>(object);
            if (probes == nullptr)
                return Fail(unit.path, label, "\"probes\" is only for a LightProbes");
            if (!ReadLightProbesSource(*probeSource, *probes, problem))
                return Fail(unit.path, label, problem);
        }
        if (const SourceValue* mixerSource = FindKey(entry, "mixer"))
        {
            // Adds the mixer's groups and snapshots to the same unit, so one entry of the source
            // can give many objects.
            if (!MakeAudioMixer(*object, *mixerSource, unit, problem))
                return Fail(unit.path, label, problem);
        }
        if (const SourceValue* controller = FindKey(entry, "controller"))
        {
            // The given fields go into MakeControllerSource, and what it hands back is queued in
            // their place. The `else` below keeps them from being queued a second time.
            SourceValue fields;
            if (!MakeControllerSource(*object, *controller, FindKey(entry, "fields"), fields, problem))
                return Fail(unit.path, label, problem);
            m_OwnedValues.push_back(fields);
            m_Pending.push_back(PendingFields{object, &m_OwnedValues.back(), unit.scope, &unit, label});
        }
        else if (const SourceValue* fields = FindKey(entry, "fields"))
            m_Pending.push_back(PendingFields{object, fields, unit.scope, &unit, label});
    }
    return true;
}

// The clip's data is the source file's bytes, stored in the resource file
// beside the file the clip is written in (LayOut); its format fields come
// from decoding them, so sources cannot give them too.
bool BuildSession::MakeAudioSource(Object& object, const SourceValue& source, const SourceValue* fields, std::string& problem)
{
    AudioClip* clip = ObjectCast<AudioClip>(&object);
    if (clip == nullptr)
    {
        problem = "\"source\" is only for an AudioClip";
        return false;
    }
    if (!source.is_string())
    {
        problem = "\"source\" expects the path of an audio file below Assets/";
        return false;
    }
    // Looks for fields that repeat what decoding the file will find out. Since fields are applied
    // later, they would otherwise overwrite the true format.
    if (fields != nullptr && fields->is_object())
    {
        for (size_t i = 0; i < kAudioSourceFormatFieldCount; ++i)
        {
            if (fields->find(kAudioSourceFormatFields[i]) != fields->end())
            {
                problem = Quoted(kAudioSourceFormatFields[i]) + " comes from \"source\" and cannot be given as a field";
                return false;
            }
        }
    }
    std::vector<unsigned char> bytes;
    if (!ReadAudioSource(m_Assets, source.get<std::string>(), *clip, bytes, problem))
        return false;
    // Swapped in rather than copied, as sound files can be large. The bytes wait here, keyed by
    // clip, until LayOutAudioData knows which file the clip is stored in.
    m_AudioBytes[clip].swap(bytes);
    return true;
}

// The mixer's constant is compiled from the description; its groups and
// snapshots become objects of the same file, tied to it by their GUIDs.
bool BuildSession::MakeAudioMixer(Object& object, const SourceValue& source, Unit& unit, std::string& problem)
{
    AudioMixer* mixer = ObjectCast<AudioMixer>(&object);
    if (mixer == nullptr)
    {
        problem = "\"mixer\" is only for an AudioMixer";
        return false;
    }
    audiomixer::AudioMixerConstantData data;
    AudioMixerSourceLayout layout;
    if (!CompileAudioMixerSource(source, data, layout, problem))
        return false;
    std::vector<uint8_t> bytes;
    audiomixer::WriteAudioMixerConstant(data, false, bytes);
    // The description is written out and read back by the mixer itself, so a description that the
    // engine would not accept fails in the build.
    if (!mixer->SetConstantFromBytes(bytes.data(), bytes.size()))
    {
        problem = "the mixer's description does not hold together";
        return false;
    }
    // Groups and snapshots are made alike: owned by the session, stored in the mixer's own file
    // and named from the layout. The result is null only when the object could not be created.
    auto make = [&](int classID, const std::string& name) {
        Object* made = Object::CreateByClassID(classID, 0, kMemBaseObject, kCreateObjectDefault);
        if (made != nullptr)
        {
            ResetAndAwakeNewObject(*made);
            m_Singles.push_back(made);
            Adopt(made, unit);
            made->SetName(name.c_str());
        }
        return made;
    };
    std::vector<AudioMixerGroup*> groups;
    for (size_t g = 0; g < layout.groupNames.size(); ++g)
    {
        AudioMixerGroup* group = ObjectCast<AudioMixerGroup>(make(ClassID_AudioMixerGroup, layout.groupNames[g]));
        if (group == nullptr)
        {
            problem = "the mixer's groups cannot be made";
            return false;
        }
        group->m_AudioMixer = mixer;
        // The GUIDs in the compiled data and the names in the layout run parallel; the ID is what
        // links this object to its part of the constant.
        std::memcpy(group->m_GroupID.data, data.groupGUIDs[g].data, sizeof(group->m_GroupID.data));
        // A negative parent means none. A parent has to come earlier in the layout than its
        // children, because `groups` holds only what was made so far.
        if (layout.groupParents[g] >= 0)
            groups[static_cast<size_t>(layout.groupParents[g])]->m_Children.push_back(group);
        groups.push_back(group);
    }
    // The first group is the master and, further down, the first snapshot is the one to start
    // with. The layout must therefore contain at least one of each.
    mixer->m_MasterGroup = groups[0];
    for (size_t s = 0; s < layout.snapshotNames.size(); ++s)
    {
        AudioMixerSnapshot* snapshot = ObjectCast<AudioMixerSnapshot>(make(ClassID_AudioMixerSnapshot, layout.snapshotNames[s]));
        if (snapshot == nullptr)
        {
            problem = "the mixer's snapshots cannot be made";
            return false;
        }
        snapshot->m_AudioMixer = mixer;
        std::memcpy(snapshot->m_SnapshotID.data, data.snapshotGUIDs[s].data, sizeof(snapshot->m_SnapshotID.data));
        mixer->m_Snapshots.push_back(snapshot);
    }
    mixer->m_StartSnapshot = mixer->m_Snapshots[0];
    return true;
}

void BuildSession::LayOutAudioData(std::vector<BuildOutputFile>& files)
{
    // Ranges start on 16-byte boundaries, in the file's object order.
    const size_t kAlignment = 16;
    // Runs when the objects have been given to their files: both the resource file's name and the
    // offsets depend on where a clip is stored. A file without clips keeps an empty image.
    for (BuildOutputFile& file : files)
    {
        for (Object* object : file.objects)
        {
            std::map<Object*, std::vector<unsigned char> >::const_iterator found = m_AudioBytes.find(object);
            if (found == m_AudioBytes.end())
                continue;
            // Rounds the size up to the next multiple of 16 and fills the gap with zeros: 20 bytes
            // give (20 + 15) / 16 * 16 = 32, while 32 stays 32.
            file.resourceImage.resize((file.resourceImage.size() + kAlignment - 1) / kAlignment * kAlignment);
            AudioClip* clip = static_cast<AudioClip*>(object);
            clip->m_Resource.m_Source = (file.fileName + kResourceImageSuffix).c_str();
            // Taken after the padding and before the bytes are added, so it is the start of this
            // clip's range.
            clip->m_Resource.m_Offset = file.resourceImage.size();
            clip->m_Resource.m_Size = found->second.size();
            file.resourceImage.insert(file.resourceImage.end(), found->second.begin(), found->second.end());
        }
    }
}

// Turns a written reference into an object and records on the pending unit which other unit it
// uses. These records decide ownership and preloading, so a way of finding an object that skipped
// them would leave the asset out of the lists that LayOut builds.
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
    if (!CheckSourceKeys(value, {"ref", "asset", "builtin"}, "a reference", problem))
        return false;
    if (const SourceValue* builtin = FindKey(value, "builtin"))
    {
        // A built-in resource is found by its name alone; a second key beside it would have to be
        // ignored, so it is refused.
        if (value.size() != 1 || !builtin->is_string())
        {
            problem = std::string("{\"builtin\": name} names a built-in resource by itself: ") + forms;
            return false;
        }
        Unit* unit = nullptr;
        out = FindBuiltinObject(builtin->get<std::string>(), expectedClassID, unit, problem);
        if (out == nullptr)
            return false;
        // A file that refers to itself gets no entry in its own set.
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
        // May make the asset at this moment, which adds units, scopes and queue entries while this
        // call is running. That is why `pending` must be a copy and not an element of the queue.
        Unit* unit = FindOrMakeAssetUnit(path, problem);
        if (unit == nullptr)
            return false;
        if (pending.unit->builtin && !unit->builtin)
        {
            problem = "the default resources cannot use " + Quoted(path) + ", which is not in DefaultResources/";
            return false;
        }
        if (unit != pending.unit)
            pending.unit->uses.insert(unit);
        // The path alone means the file's main object. With a "ref" beside it, the name is looked
        // up in that file's scope instead of the writer's.
        if (ref == nullptr)
        {
            out = unit->main;
            return true;
        }
        scope = unit->scope;
    }
    // `ref` cannot be null here: the value is not empty and holds only known keys, and the cases
    // "builtin" and "asset" alone have returned above.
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

// Looks for the row first and then for the object that was made for it. `found` receives the
// object's unit so that the caller can record the use; it is written only on success.
Object* BuildSession::FindBuiltinObject(const std::string& name, int expectedClassID, Unit*& found, std::string& problem)
{
    bool named = false;
    for (size_t r = 0; r < m_RowCount; ++r)
    {
        if (name != m_Rows[r].name)
            continue;
        named = true;
        const int rowClassID = Object::GetClassIDByName(m_Rows[r].className);
        // Several rows may share a name, and the expected class picks among them. With -1 any
        // class will do and the first row of that name is taken.
        if (expectedClassID != -1 && !Object::IsDerivedFromClassID(rowClassID, expectedClassID))
            continue;
        // The built-in units list each object's row beside it.
        for (Unit& unit : m_Units)
        {
            if (!unit.builtin)
                continue;
            // Both lists are read at the same index, so the loop ends with the shorter one.
            for (size_t i = 0; i < unit.objects.size() && i < unit.builtinIDs.size(); ++i)
                if (unit.builtinIDs[i] == m_Rows[r].localID &&
                    strcmp(Object::GetClassNameByID(unit.objects[i]->GetClassID()), m_Rows[r].className) == 0)
                {
                    found = &unit;
                    return unit.objects[i];
                }
        }
        // The first row that fits decides. When no unit has made it, the search ends here and does
        // not go on to other rows.
        problem = "the built-in resource " + Quoted(name) + " is not in this build's default resources";
        return nullptr;
    }
    // Separates a known name of the wrong class from an unknown name. This point is reached only
    // when rows were skipped for their class, so expectedClassID is not -1 and has a name to show.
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
    // The material's fields have been applied by now, so this is the shader it will be stored
    // with.
    std::map<int, DeclaredShader>::const_iterator shader = m_DeclaredShaders.find(material->GetShaderInstanceID());
    if (shader == m_DeclaredShaders.end())
        return false; // no shader, or a built-in one the builder did not make
    const std::set<std::string>& declared = shader->second.properties;
    const OrvixPropertySheet& saved = material->GetSavedProperties();
    std::string field;
    // Textures, floats and colours are tried in turn, and the first undeclared name found is the
    // one reported.
    if (!FirstUndeclared(saved.m_TexEnvs, declared, "m_TexEnvs", field) &&
        !FirstUndeclared(saved.m_Floats, declared, "m_Floats", field) &&
        !FirstUndeclared(saved.m_Colors, declared, "m_Colors", field))
        return false;
    // Listing what the shader does declare lets the author spot a misspelt name from the message
    // alone.
    std::string list;
    for (const std::string& name : declared)
        list += (list.empty() ? "" : ", ") + name;
    reason = "field " + field + ": the shader \"" + shader->second.name + "\" declares no such property (its properties: " +
             (list.empty() ? std::string("none") : list) + ")";
    return true;
}

// Works off the queue until nothing is left, then finishes the fonts. Since new entries may be
// added in between, the end is known only when the queue is empty; each file is made once, so
// circular references do not keep it going.
bool BuildSession::ApplyPendingFields()
{
    // Objects of asset files are made while the fields that first use them
    // are set, and queue their own fields behind.
    while (!m_Pending.empty())
    {
        // Copied and taken off before it is applied, because applying it may add to the queue.
        // First in, first out is also what lets an instance's name and overrides win over the
        // fields of its prefab.
        PendingFields pending = m_Pending.front();
        m_Pending.pop_front();
        BuildSessionResolver resolver(*this, pending);
        std::string problem;
        // The range checks read the object after its fields were set, so they judge what will be
        // stored. The first check that objects ends the chain, and `problem` holds its text alone.
        if (!ApplySourceFields(*pending.object, *pending.fields, resolver, problem) ||
            GameObjectFieldOutOfRange(*pending.object, m_Managers, problem) || EnumFieldOutOfRange(*pending.object, problem) ||
            MaterialPropertyUndeclared(*pending.object, problem))
            return Fail(pending.scope->file, pending.label, problem);
        MonoBehaviour* behaviour = ObjectCast<MonoBehaviour>(pending.object);
        // The script's own check comes last, so it sees only values that the builder has already
        // accepted.
        if (behaviour != nullptr && AuthoredDataRejected(*behaviour, problem))
            return Fail(pending.scope->file, pending.label, problem);
        // Making a referenced file may have recorded an error of its own. It ends the build even
        // when this entry itself was applied.
        if (!m_Error.empty())
            return false;
    }
    // A dynamic font's texture is stored as the font's empty glyph texture,
    // so it loads as a valid texture before the font first fills it.
    for (Object* object : m_Singles)
    {
        // Anything that is not a dynamic font with a 2D texture is left alone, static fonts
        // included.
        TextRenderingPrivate::Font* font = ObjectCast<TextRenderingPrivate::Font>(object);
        if (font != nullptr && font->IsDynamic() && ObjectCast<Texture2D>(static_cast<Texture*>(font->GetTexture())) != nullptr &&
            !font->ClearDynamicTexture())
            return Fail(kDefaultResourcesFolder, font->GetName(), "the font's glyph texture cannot be made");
    }
    return true;
}

void BuildSession::AssignOwners()
{
    // Marked before any claim runs, so no level and no Resources folder can take over a built-in
    // unit.
    for (Unit& unit : m_Units)
        if (unit.builtin)
            unit.owner = kOwnerBuiltin;
    // Breadth first from each start: what is not owned yet becomes `owner`'s.
    auto claim = [](Unit* start, int owner) {
        // The order of the visits has no influence, because a claim gives the same owner to all it
        // reaches. The set of seen units ends the walk when files refer to each other in a circle.
        std::vector<Unit*> todo(1, start);
        std::set<Unit*> seen;
        while (!todo.empty())
        {
            Unit* unit = todo.back();
            todo.pop_back();
            if (!seen.insert(unit).second)
                continue;
            // The first claim wins. A unit that is owned already is still walked through, as the
            // files it uses may have no owner yet.
            if (unit->owner == kOwnerNone)
                unit->owner = owner;
            for (Unit* used : unit->uses)
                todo.push_back(used);
        }
    };
    // The order of the claims decides shared assets. What a Resources entry and a level both use
    // goes to the resources; what levels 0 and 2 use goes to level 0, whose file is loaded first.
    for (const ResourceEntry& entry : m_ResourceEntries)
        claim(entry.unit, kOwnerResources);
    for (Unit* level : m_Levels)
        claim(level, level->level);
}

// Needs a Make that succeeded: owners, `uses` and the managers must be complete. It also makes the
// preload objects and fills the Resources container. Failures are reported in `error` directly and
// do not pass through Fail.
bool BuildSession::LayOut(std::vector<BuildOutputFile>& files, std::string& error)
{
    files.clear();
    // The builder's own fields of the managers.
    for (Object* manager : m_Managers)
    {
        if (BuildSettings* build = ObjectCast<BuildSettings>(manager))
        {
            // Emptied first, as the list is appended to, and written here so that it follows
            // m_LevelPaths whatever the manager held before.
            build->levels.clear();
            for (const std::string& path : m_LevelPaths)
                build->levels.push_back(EngineString(path.c_str()));
            build->m_Version = kExpectedEngineVersion;
            build->OnCreatedOrLoaded(kAwakeDefault);
        }
    }

    std::vector<Unit*> sorted;
    for (Unit& unit : m_Units)
        if (unit.level == -1)
            sorted.push_back(&unit);
    // By path, so the order in the files does not depend on the order in which references happened
    // to be met. Levels are left out because they follow the project's list.
    std::sort(sorted.begin(), sorted.end(), [](const Unit* a, const Unit* b) { return a->path < b->path; });
    auto appendOwned = [&sorted](BuildOutputFile& file, int owner) {
        for (Unit* unit : sorted)
            if (unit->owner == owner)
                file.objects.insert(file.objects.end(), unit->objects.begin(), unit->objects.end());
    };

    std::vector<PreloadData*> preloads;
    for (size_t k = 0; k < m_Levels.size(); ++k)
    {
        // The first level is stored in "mainData" and the numbers then lag by one: level 1 goes to
        // "level0" and level 2 to "level1". The companion files keep the level's own index, so
        // "sharedassets1.assets" belongs to "level0".
        BuildOutputFile level;
        if (k == 0)
        {
            level.pathName = level.fileName = "mainData";
            // The managers stand at the head of the file in the order of their table index, ahead
            // of the first level's objects.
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
            // Ordered by assembly, then namespace, then class, each compared on its own, so the
            // order does not depend on which level used a script first.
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
        // Owned as soon as it exists, so the failure below needs no clean-up.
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
        preloads.push_back(preload);
        BuildOutputFile shared;
        shared.pathName = shared.fileName = "sharedassets" + std::to_string(k) + ".assets";
        // Goes in ahead of the assets, which makes it the first object of its file, with path ID
        // 1.
        shared.objects.push_back(preload);
        appendOwned(shared, int(k));

        // "mainData" first, then its preload file: the order the player reads them.
        files.push_back(level);
        files.push_back(shared);
    }
    BuildOutputFile resources;
    resources.pathName = resources.fileName = "resources.assets";
    appendOwned(resources, kOwnerResources);
    files.push_back(resources);

    BuildOutputFile builtin;
    // The only file here whose path name and file name differ, and the only one with path IDs of
    // its own.
    builtin.pathName = kBuiltinResourcesPathName;
    builtin.fileName = "orvix default resources";
    for (Unit* unit : sorted)
    {
        if (unit->owner != kOwnerBuiltin)
            continue;
        // Objects and IDs are appended side by side from parallel lists, so pathIDs[i] stays the
        // ID of objects[i].
        builtin.objects.insert(builtin.objects.end(), unit->objects.begin(), unit->objects.end());
        builtin.pathIDs.insert(builtin.pathIDs.end(), unit->builtinIDs.begin(), unit->builtinIDs.end());
    }
    files.push_back(builtin);

    // The object lists are final from here on. Clips receive their offsets in that order, and
    // inserting objects afterwards would not be reflected in the data.
    LayOutAudioData(files);

    // Where each object will be stored: lists of assets follow that order.
    std::map<Object*, std::pair<size_t, int64_t> > place;
    // A file without its own IDs numbers its objects from 1. The pairs compare by file first and
    // by ID second, so sorting by them gives the order in which the files are written and read.
    for (size_t f = 0; f < files.size(); ++f)
        for (size_t i = 0; i < files[f].objects.size(); ++i)
            place[files[f].objects[i]] =
                std::make_pair(f, files[f].pathIDs.empty() ? int64_t(i + 1) : files[f].pathIDs[i]);
    // Collects the objects of all units reachable over `uses`, but not those of the start itself,
    // even when a circle leads back to it.
    auto reachedObjects = [&place](Unit* start) {
        std::vector<Unit*> todo(start->uses.begin(), start->uses.end());
        std::set<Unit*> seen;
        std::vector<Object*> objects;
        while (!todo.empty())
        {
            Unit* unit = todo.back();
            todo.pop_back();
            // Skipping the start also skips its edges, which costs nothing because they were the
            // first entries of the list.
            if (unit == start || !seen.insert(unit).second)
                continue;
            objects.insert(objects.end(), unit->objects.begin(), unit->objects.end());
            todo.insert(todo.end(), unit->uses.begin(), unit->uses.end());
        }
        std::sort(objects.begin(), objects.end(), [&place](Object* a, Object* b) { return place[a] < place[b]; });
        return objects;
    };

    // Each level preloads every asset it uses, wherever it is stored.
    for (size_t k = 0; k < m_Levels.size(); ++k)
        for (Object* asset : reachedObjects(m_Levels[k]))
            preloads[k]->m_Assets.push_back(PPtr<Object>(asset->GetInstanceID()));

    ResourceManager* resourceManager = nullptr;
    for (Object* manager : m_Managers)
        if (ResourceManager* found = ObjectCast<ResourceManager>(manager))
            resourceManager = found;
    if (resourceManager == nullptr)
    {
        error = "the resource manager was not made";
        return false;
    }
    // A unit listed under two keys gets an entry for each key but its dependency rows only once.
    std::set<Unit*> rowsMade;
    for (const ResourceEntry& entry : m_ResourceEntries)
    {
        // A prefab is found by its root game object; an asset file by each of its objects.
        std::vector<Object*> entries;
        if (ObjectCast<GameObject>(entry.unit->main) != nullptr)
            entries.push_back(entry.unit->main);
        else
            entries = entry.unit->objects;
        // Several objects can share a key, since all objects of an asset file are entered under
        // the file's path.
        for (Object* object : entries)
            resourceManager->AddAsset(entry.key.c_str(), object->GetInstanceID());
        if (!rowsMade.insert(entry.unit).second)
            continue;
        const std::vector<Object*> dependencies = reachedObjects(entry.unit);
        // An entry that uses no other file gets no row.
        if (dependencies.empty())
            continue;
        for (Object* object : entries)
        {
            // Each object of the entry carries the full list, because the uses are known per file
            // and not per object.
            ResourceManager_Dependency row;
            row.m_Object = PPtr<Object>(object->GetInstanceID());
            for (Object* dependency : dependencies)
                row.m_Dependencies.push_back(PPtr<Object>(dependency->GetInstanceID()));
            resourceManager->GetDependentAssets().push_back(row);
        }
    }
    return true;
}

// --- Scripts ----------------------------------------------------------------------------

bool BuildSession::ReadScriptSettings(const SourceValue& settings)
{
    // Both keys are optional. Without assemblies the build still works as long as no source names
    // a script class.
    if (const SourceValue* assemblies = FindKey(settings, "assemblies"))
    {
        if (!assemblies->is_array())
            return Fail(kProjectSettingsPath, "\"assemblies\"", "expects a list of assembly file names");
        for (size_t i = 0; i < assemblies->size(); ++i)
        {
            const SourceValue& name = (*assemblies)[i];
            const std::string object = "\"assemblies\"[" + std::to_string(i) + "]";
            // A value that is not a string becomes an empty text, which the test below refuses;
            // the message then shows what was written instead.
            const std::string text = name.is_string() ? name.get<std::string>() : std::string();
            // A file of "Managed": the player loads nothing outside it.
            if (text.empty() || text.find('/') != std::string::npos || text.find('\\') != std::string::npos ||
                text == "." || text == ".." || !EndsWith(text, ".dll"))
                return Fail(kProjectSettingsPath, object,
                            "expects the file name of an assembly in Managed/ (\"Assembly-CSharp.dll\"), got " +
                                (name.is_string() ? Quoted(text) : DescribeSourceValue(name)));
            // MakeManagers puts this entry at the front of the list by itself, so naming it here
            // would load it twice.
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
            // The range is tested on the 64-bit number before it is narrowed: 3000000000 is a
            // whole number but does not fit an int, and would otherwise turn into another order.
            const bool whole = it->is_number_integer() &&
                               it->get<int64_t>() >= std::numeric_limits<int32_t>::min() &&
                               it->get<int64_t>() <= std::numeric_limits<int32_t>::max();
            if (!whole)
                return Fail(kProjectSettingsPath, "\"scriptExecutionOrder\", " + Quoted(it.key()),
                            std::string("expects a whole number (int), got ") + DescribeSourceValue(*it));
            // Stored by full class name without an assembly, so classes of the same name in two
            // assemblies share the order.
            m_ExecutionOrders[it.key()] = int(it->get<int64_t>());
        }
    }
    return true;
}

// Called when the first script class is looked up, so a project without scripts needs neither a
// managed folder nor the runtime. After a success, later calls return at once.
bool BuildSession::StartScripting(std::string& problem)
{
    if (m_ScriptingStarted)
        return true;
    if (m_MonoManager == nullptr)
    {
        problem = "the scripting manager was not made";
        return false;
    }
    if (m_GameAssemblies.empty())
    {
        problem = "a script class is looked up in the assemblies that \"assemblies\" of ProjectSettings.json lists, "
                  "and it lists none";
        return false;
    }
    // The manager reads "Managed/<name>" from the engine's current folder: a
    // given folder is named "Managed" too, and its parent is made current.
    const std::string managed = m_Options.managedFolder.empty() ? m_DataFolder + "/" + kBuilderManagedFolder
                                                                : std::string(m_Options.managedFolder.c_str());
    // For "Out/Data/Managed" this is "Out/Data", the folder from which "Managed/<name>" can be
    // found.
    const std::string managedParent = std::filesystem::path(managed).parent_path().string();
    // The files are tested one by one up front, so a missing assembly is named in the message and
    // not just reported as a failed load. The placeholder entry has no file and is left out.
    std::vector<std::string> needed(1, kBuilderEngineAssemblyEntries[0]);
    needed.insert(needed.end(), m_GameAssemblies.begin(), m_GameAssemblies.end());
    for (const std::string& name : needed)
    {
        // With an error code to write to, the test does not throw; a path that cannot be read
        // counts as a missing file.
        std::error_code failure;
        if (!std::filesystem::is_regular_file(managed + "/" + name, failure))
        {
            problem = "the assembly " + Quoted(name) + " is not in " + managed;
            return false;
        }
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
    // The current folder is changed only around the reload and restored before the result is
    // looked at, so a failed load does not leave the process in another folder.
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

// Gives one asset for each class and assembly, made on first use. With `resolve` false the asset
// carries the names alone and its class is not looked up.
MonoScript* BuildSession::MakeScriptAsset(const std::string& className, const std::string& namespaze,
                                          const std::string& assembly, bool resolve, std::string& problem)
{
    // For example "Game.dll:Ui.Button", or "Game.dll:Button" without a namespace. The assembly is
    // part of the key, since two assemblies may define the same class.
    const std::string key = assembly + ":" + (namespaze.empty() ? className : namespaze + "." + className);
    std::map<std::string, MonoScript*>::const_iterator known = m_ScriptsByName.find(key);
    if (known != m_ScriptsByName.end())
        return known->second;
    MonoScript* script = NewObjectWithLabel<MonoScript>(kMemBaseObject);
    if (script == nullptr || Object::AssignNewInstanceID(script) == nullptr)
    {
        // Without an instance ID the object is in none of the session's lists, so it has to be
        // deleted on the spot.
        if (script != nullptr)
            DeleteObjectWithoutCleanup(script);
        problem = "the script asset cannot be made";
        return nullptr;
    }
    m_Singles.push_back(script);
    m_AllObjects.push_back(script);
    m_ScriptsByName[key] = script;
    script->SetScriptText(EngineString());
    script->Init(className.c_str(), namespaze.c_str(), assembly.c_str());
    script->SetName(className.c_str());
    script->m_IsEditorScript = false;
    const std::string fullName = namespaze.empty() ? className : namespaze + "." + className;
    std::map<std::string, int>::const_iterator order = m_ExecutionOrders.find(fullName);
    // Scripts that the settings do not mention get the order 0.
    script->m_ExecutionOrder = order != m_ExecutionOrders.end() ? order->second : 0;
    if (m_MonoManager != nullptr)
        m_MonoManager->AddScript(script);
    // Left out for scripts from the command line: AddCommandLineScripts does not start the
    // runtime, so there is no loaded assembly to look in.
    if (resolve)
        script->OnCreatedOrLoaded(kAwakeDefault);
    return script;
}

MonoScript* BuildSession::FindOrMakeScript(const std::string& fullName, bool forAsset, std::string& problem)
{
    if (!StartScripting(problem))
        return nullptr;
    // Split at the last dot, as namespaces contain dots themselves: "Game.Ui.Button" gives the
    // namespace "Game.Ui" and the class "Button".
    const size_t dot = fullName.rfind('.');
    const std::string namespaze = dot == std::string::npos ? std::string() : fullName.substr(0, dot);
    const std::string className = dot == std::string::npos ? fullName : fullName.substr(dot + 1);
    std::string searched;
    // Script objects may also be of the engine's own scriptable classes (a GUISkin).
    std::vector<std::string> assemblies = m_GameAssemblies;
    // Added at the end, so a class of the game is found before an engine class of the same name.
    if (forAsset)
        assemblies.push_back(kBuilderEngineAssemblyEntries[0]);
    for (const std::string& assembly : assemblies)
    {
        if (m_MonoManager->GetScriptingClass(className.c_str(), namespaze.c_str(), assembly.c_str()) == nullptr)
        {
            // Collected for the final message, which tells the author where the class was looked
            // for.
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
        // The first assembly that has the class settles the matter: a class of the wrong kind is
        // an error, and the remaining assemblies are not tried.
        return nullptr;
    }
    problem = "unknown script class " + Quoted(fullName) + " (looked up in " + searched + ")";
    return nullptr;
}

Object* BuildSession::AddScriptBehaviour(GameObject& go, MonoScript& script, bool instantiate, std::string& problem)
{
    Object* object = Object::CreateByClassID(ClassID_MonoBehaviour, 0, kMemBaseObject, kCreateObjectDefault);
    MonoBehaviour* behaviour = ObjectCast<MonoBehaviour>(object);
    if (behaviour == nullptr)
    {
        // It is on no game object yet, so nothing else would destroy it.
        if (object != nullptr)
            m_Singles.push_back(object);
        problem = "the script component cannot be made";
        return nullptr;
    }
    behaviour->Reset();
    // From here the game object owns the behaviour and destroys it. It must not go into m_Singles
    // as well, which is the difference from a script object in an asset file.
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
    // The first behaviour of each script is remembered as a sample of its field layout for
    // HashScriptProperties.
    if (m_FirstBehaviourOf.find(&script) == m_FirstBehaviourOf.end())
        m_FirstBehaviourOf[&script] = behaviour;
    return behaviour;
}

Object* BuildSession::MakeScriptComponent(GameObject& go, const SourceValue& script, std::string& problem)
{
    if (!script.is_string() || script.get_ref<const std::string&>().empty())
    {
        problem = std::string("\"script\" expects a script class name (\"Namespace.Class\"), got ") +
                  DescribeSourceValue(script);
        return nullptr;
    }
    MonoScript* asset = FindOrMakeScript(script.get<std::string>(), false, problem);
    // Here `false` asks for a component script, so a scriptable object of that name is refused.
    return asset != nullptr ? AddScriptBehaviour(go, *asset, true, problem) : nullptr;
}

Object* BuildSession::MakeScriptObject(const SourceValue& script, std::string& problem)
{
    if (!script.is_string() || script.get_ref<const std::string&>().empty())
    {
        problem = std::string("\"script\" expects a script class name (\"Namespace.Class\"), got ") +
                  DescribeSourceValue(script);
        return nullptr;
    }
    // With `true` the engine's own assembly is searched too, and the class has to be a scriptable
    // object.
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
    // There is no game object to own it, so it goes into m_Singles before anything below can fail.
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

bool BuildSession::AddCommandLineScripts()
{
    for (const DataBuilderScript& request : m_Options.scripts)
    {
        const std::string label = "--script " + std::string(request.gameObject.c_str());
        GameObject* go = nullptr;
        // Only the first level is searched and only objects without a parent count. When two roots
        // share the name, the first in the list is taken.
        for (Object* object : m_Levels[0]->objects)
        {
            GameObject* candidate = ObjectCast<GameObject>(object);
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
        // Goes straight to MakeScriptAsset, past the class lookup: the request names the assembly
        // itself, and the class is not checked against it.
        MonoScript* script = MakeScriptAsset(request.className.c_str(), request.namespaze.c_str(),
                                             request.assembly.c_str(), false, problem);
        Object* behaviour = script != nullptr ? AddScriptBehaviour(*go, *script, false, problem) : nullptr;
        if (behaviour == nullptr)
            return Fail("the command line", label, problem);
        static_cast<MonoBehaviour*>(behaviour)->SetEnabled(request.enabled);
        // Stored right after its game object's other components.
        std::vector<Object*>& objects = m_Levels[0]->objects;
        // The search cannot miss, because the game object was taken from this very list. The
        // result points just behind it.
        std::vector<Object*>::iterator at = std::find(objects.begin(), objects.end(), go) + 1;
        // A game object's components directly follow it, so this stops at the next game object or
        // at the end. A second script for the same object lands behind the first.
        while (at != objects.end() && ObjectCast<Orvix::Component>(*at) != nullptr)
            ++at;
        objects.insert(at, behaviour);
        m_AllObjects.push_back(behaviour);
    }
    return true;
}

void BuildSession::HashScriptProperties()
{
    // One behaviour for each script is enough, as the hash describes the layout of the serialized
    // fields and not their values.
    for (const std::pair<MonoScript* const, Object*>& entry : m_FirstBehaviourOf)
    {
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(entry.second);
        if (!behaviour->IsInstanceBound())
            continue; // a command-line script: not looked up, no layout known
        TypeTree tree;
        GenerateTypeTree(*behaviour, tree, 0);
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        WriteTypeTreeBlob(tree, bytes, false);
        // Both halves start from a fixed value, so the same layout gives the same hash in each
        // build.
        uint64_t low = 0, high = 0;
        ComputeSpookyHash128(bytes.data(), bytes.size(), &low, &high);
        entry.first->m_PropertiesHash.hashData.u64[0] = low;
        entry.first->m_PropertiesHash.hashData.u64[1] = high;
    }
}

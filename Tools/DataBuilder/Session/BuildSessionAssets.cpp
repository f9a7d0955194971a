/*
 * Turns asset source files into live engine objects, grouped in units that later references and
 * the layout work from. FindOrMakeAssetUnit is the way in by path: it returns the unit already
 * listed in m_AssetUnits, or picks a maker by the file's suffix. The makers adopt their objects
 * into the unit and name them in its scope, but only queue field values in m_Pending, since these
 * may refer to objects that do not exist yet. Sound bytes wait in m_AudioBytes until
 * LayOutAudioData, which needs the objects already assigned to output files.
 */
#include "Tools/DataBuilder/Session/BuildSession.h"
#include "Tools/DataBuilder/Session/BuildSessionInternal.h"
#include "Tools/DataBuilder/Animation/AnimationClipSources.h"
#include "Tools/DataBuilder/Animation/ControllerSources.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <cmath>
#include <string>

#include "Runtime/Animation/Avatars/Avatar.h"
#include "Runtime/Animation/Avatars/AvatarBuilder.h"
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Terrain/SplatDatabase.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Audio/mixer/AudioMixer.h"
#include "Runtime/Core/Managers/ManagerLoading.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Utilities/Strings/Word.h"
#include "Runtime/Loading/BuiltinResources.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Mono/Embedding/MonoRuntime.h"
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
#include "Runtime/Serialization/TypeTree/TypeTreeGenerator.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Device/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/Shaders/GpuProgram.h"
#include "Runtime/Shaders/Glintor/ParserObjects.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Textures/Texture/Texture2D.h"
#include "Runtime/TextRendering/Font.h"
#include "Tools/DataBuilder/Session/AssetsFolder.h"
#include "Tools/DataBuilder/Audio/AudioMixerSources.h"
#include "Tools/DataBuilder/Audio/AudioSources.h"
#include "Runtime/Lighting/LightProbes.h"
#include "Runtime/SceneRendering/Settings/LightmapSettings.h"
#include "Tools/DataBuilder/Baking/GISources.h"
#include "Tools/DataBuilder/Baking/OcclusionSources.h"
#include "Tools/DataBuilder/Baking/LightProbeSources.h"
#include "Tools/DataBuilder/Meshes/TerrainSources.h"
#include "Tools/DataBuilder/Meshes/BuiltinMeshes.h"
#include "Tools/DataBuilder/Meshes/GltfImport.h"
#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/Graphics/FontSources.h"
#include "Tools/DataBuilder/Graphics/ImageSources.h"
#include "Tools/DataBuilder/Navigation/NavMeshSources.h"
#include "Tools/DataBuilder/Sources/SourceFields.h"

using Orvix::GameObject;
using namespace BuildSessionShared;

namespace
{
// `count` finite numbers of a list into `out` (its other lanes kept).
bool ReadNumbers(const SourceValue& value, int count, trovel::float4& out, const std::string& what, std::string& problem)
{
    // The length must match exactly: with a count of 3, [1, 2, 3] fills x, y and z and leaves w
    // alone, while [1, 2] and [1, 2, 3, 4] are refused.
    if (!value.is_array() || value.size() != size_t(count))
    {
        problem = what + " expects a list of " + std::to_string(count) + " numbers";
        return false;
    }
    for (int i = 0; i < count; ++i)
    {
        // A bad entry ends the loop with the earlier lanes already overwritten, so a caller must
        // discard `out` when this returns false.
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
    if (!CheckSourceKeys(node, {"name", "position", "rotation", "scale", "children"}, "an avatar node", problem))
        return nullptr;
    const SourceValue* name = FindKey(node, "name");
    if (name == nullptr || !name->is_string())
    {
        problem = "an avatar node expects a \"name\"";
        return nullptr;
    }
    SkeletonBoneDescription bone;
    bone.name = name->get<std::string>();
    // The table points into `bone`, so a part the node leaves out keeps the default of
    // SkeletonBoneDescription, and a part it gives is written straight into the bone.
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
    const trovel::float4 q = bone.rotation;
    // The squared length is tested because a quaternion of nearly zero length has no direction to
    // normalize. [0, 0, 0, 0] is refused here; [0, 0, 0, 2] has squared length 4, passes, and
    // reaches the transform as [0, 0, 0, 1].
    if (q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w < 1e-12f)
    {
        problem = "\"rotation\" of " + Quoted(bone.name) + " is not a rotation";
        return nullptr;
    }
    // Listed before the children are visited, so the skeleton comes out parents first: a root with
    // children A and B, where A has a child A1, gives root, A, A1, B.
    description.skeleton.push_back(bone);
    Orvix::GameObject* go = CreateGameObjectWithComponents(bone.name.c_str(), true, 0, "Transform", nullptr);
    if (go == nullptr)
    {
        problem = "the avatar's game objects cannot be made";
        return nullptr;
    }
    Transform& transform = go->GetTransform();
    // Attached before the local values are set, so that the position, rotation and scale below are
    // given relative to the final parent.
    if (parent != nullptr)
        transform.SetParent(&parent->GetTransform(), kLocalPositionStays);
    transform.SetLocalPosition(Vector3f(bone.position.x, bone.position.y, bone.position.z));
    transform.SetLocalRotation(NormalizeSafe(Quaternionf(q.x, q.y, q.z, q.w)));
    transform.SetLocalScale(Vector3f(bone.scale.x, bone.scale.y, bone.scale.z));
    if (const SourceValue* children = FindKey(node, "children"))
    {
        if (!children->is_array())
            problem = "\"children\" of " + Quoted(bone.name) + " expects a list of nodes";
        // The children's return values are ignored because failure travels through `problem`: the
        // first message ends the loop here and in the callers above. This needs `problem` to be
        // empty when the root call starts, or no child would be made.
        for (size_t i = 0; problem.empty() && i < children->size(); ++i)
            MakeAvatarNode((*children)[i], go, description, problem);
    }
    // Only the root cleans up. An inner node that fails below itself still returns its object,
    // attached to its parent, so destroying the root takes the whole half-made hierarchy with it.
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
    // The shape of "human" and "rootMotion" is checked before any game object is made, so these
    // early returns have nothing to destroy.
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
    // The null test belongs to the loop condition so that a generic avatar skips the loop. An
    // empty "human" list also adds no bones, yet still selects the human builder below, which goes
    // by the key being there.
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
    // Fills the skeleton list of `description` as a side effect, so it has to run before the human
    // builder reads it. On null the reason is in `problem` and nothing is left alive.
    Orvix::GameObject* root = MakeAvatarNode(*rootNode, nullptr, description, problem);
    if (root == nullptr)
        return false;
    // Both builders return the reason as text, with an empty string for success, so this
    // assignment also decides the result below.
    problem = human != nullptr ? BuildHumanAvatar(avatar, *root, description)
                               : BuildGenericAvatar(avatar, *root, rootMotion != nullptr ? rootMotion->get<std::string>() : "");
    // The hierarchy is scaffolding for the builders and belongs to no unit, so it is destroyed
    // whether or not the avatar was built.
    DestroyObjectWithChecks(root);
    return problem.empty();
}
}

// Null comes back in two ways. When the reference is at fault, as with a wrong suffix or a missing
// mesh source, `problem` says why and the caller reports it against the referring field. When the
// file itself is broken, Fail has already recorded the error under its own path, and `problem` may
// be empty. Callers therefore cannot take an empty `problem` for success and must test the
// pointer.
BuildSession::Unit* BuildSession::FindOrMakeAssetUnit(const std::string& path, std::string& problem)
{
    // A unit that is still being made is found too, with the objects it has so far; its `main` can
    // still be null, as a prefab's is until its whole hierarchy exists.
    std::map<std::string, Unit*>::const_iterator known = m_AssetUnits.find(path);
    if (known != m_AssetUnits.end())
        return known->second;
    if (!m_Assets.CheckPath(path, problem))
        return nullptr;
    if (IsGltfSourcePath(path))
        return MakeGltfUnit(path, problem);
    if (IsImageSourcePath(path))
        return MakeImageUnit(path, problem);
    // Every shader file is made before any reference is resolved.
    if (EndsWith(path, kShaderSuffix))
    {
        // Reaching this point means the path was not in m_AssetUnits, so the message can say
        // outright that no such shader exists. It mentions the engine's shaders only when a folder
        // for them was given.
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
    // The folder alone decides whether a unit holds built-in resources; FindAssetBuiltinID later
    // holds each plain asset object to that choice.
    const bool builtin = StartsWith(path, kDefaultResourcesFolder);
    if (builtin && prefab)
    {
        problem = "DefaultResources/ holds only asset files (.asset.json)";
        return nullptr;
    }
    const SourceValue* source = m_Assets.Load(path, problem);
    if (source == nullptr)
    {
        // Passing empty names leaves a missing file for the referring field to report, while a
        // file that is there but does not load is reported as itself.
        FailToLoad(path, problem, std::string(), std::string());
        return nullptr;
    }

    // Units and scopes live in deques because appending to a deque does not move its elements.
    // Making this unit can add others, and the pointers held in m_AssetUnits, in pending fields
    // and in `unit.scope` have to survive that; a vector would break them.
    m_Units.emplace_back();
    Unit& unit = m_Units.back();
    unit.path = path;
    unit.builtin = builtin;
    m_Scopes.push_back(Scope{path, {}});
    unit.scope = &m_Scopes.back();
    // Known before its objects are made, so that they may refer to their own file.
    m_AssetUnits[path] = &unit;
    if (prefab)
    {
        // A wrong key fills `problem`, but a missing "root" leaves it empty, which is why the
        // message below chooses between the two.
        if (!CheckSourceKeys(*source, {"root"}, "a prefab", problem) || FindKey(*source, "root") == nullptr)
        {
            Fail(path, "", problem.empty() ? "\"root\" is missing" : problem);
            return nullptr;
        }
        // The prefab's own path is the first entry of the stack that is handed down to the nested
        // instances.
        std::vector<std::string> prefabStack(1, path);
        GameObject* root = nullptr;
        if (!MakeGameObject((*source)["root"], nullptr, *unit.scope, unit, std::string(), prefabStack, &root))
            return nullptr;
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
    // A missing file is left to the caller through `problem`, whereas the failures after this
    // point are recorded against the file with Fail.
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
    std::vector<GltfMeshData> meshes;
    // The file is read before the unit is registered, so a source that cannot be read leaves no
    // unit behind in m_AssetUnits.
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
        // Listed and adopted before the mesh is filled, so the session already holds the object if
        // the data is refused.
        m_Singles.push_back(object);
        Adopt(object, unit);
        Mesh* mesh = ObjectCast<Mesh>(object);
        if (mesh == nullptr || !FillMeshFromGltf(data, *mesh))
        {
            Fail(path, "mesh " + Quoted(data.name), "the mesh refuses the data (the log says why)");
            return nullptr;
        }
        // With two meshes of the same name, the later one takes the name in the scope. The unit's
        // main object is unaffected, as it stays the first mesh.
        unit.scope->ids[data.name] = object;
        if (unit.main == nullptr)
            unit.main = object;
    }
    return &unit;
}

// The texture is made and read first and the unit registered after, so a failed image never
// appears in m_AssetUnits. This order is possible because nothing in an image refers back to its
// own file while it is read.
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
    // Entered ahead of the read, so that a texture whose source fails is still held by the
    // session.
    m_Singles.push_back(object);
    const SourceValue* fields = nullptr;
    if (!MakeTextureFromImageSource(m_Assets, path, *texture, fields, problem))
    {
        FailToLoad(path, problem, std::string(), std::string());
        return nullptr;
    }
    const size_t slash = path.rfind('/');
    // The name is the last part of the path without its image suffix: for "Textures/Wood.png" the
    // slash is at 8 and "Wood.png" is what gets stripped. A path with no slash is used whole.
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
        // What follows the folder prefix is looked up with its suffix still on, because the
        // table's names carry theirs, as "Soft.psd" does.
        const int64_t builtinID = FindBuiltinRow(path.substr(strlen(kDefaultResourcesFolder)), "Texture2D");
        if (builtinID == 0)
        {
            Fail(path, "", "no built-in texture is named " + Quoted(path.substr(strlen(kDefaultResourcesFolder))));
            return nullptr;
        }
        unit.builtinIDs.push_back(builtinID);
        StandInForBuiltinRow(*object, builtinID);
    }
    // `fields` stays null when the image brings none. Otherwise the queue keeps the bare pointer,
    // so the values it points to must live until the pending fields are applied.
    if (fields != nullptr)
        m_Pending.push_back(PendingFields{object, fields, unit.scope, &unit, "the texture"});
    return &unit;
}

// Name and class must both match, as one name can stand for several rows: "Arial.ttf" is a font
// and also its material. The comparison is case-sensitive, the first match wins, and 0 is free to
// mean "none" only as long as no row uses it as its ID.
int64_t BuildSession::FindBuiltinRow(const std::string& name, const char* className) const
{
    for (size_t r = 0; r < m_RowCount; ++r)
        if (name == m_Rows[r].name && strcmp(m_Rows[r].className, className) == 0)
            return m_Rows[r].localID;
    return 0;
}

// Walks the built-in table in row order and makes the rows that the builder generates. The unit
// gets no scope and no entry in m_AssetUnits, so code that searches that map does not see these
// objects.
bool BuildSession::MakeBuiltinMeshes()
{
    // Not an asset file: nothing refers to it by path. Its name sorts before
    // any source path, so the meshes lead the default resources.
    m_Units.emplace_back();
    Unit& unit = m_Units.back();
    unit.path = "(built-in meshes)";
    unit.builtin = true;
    for (size_t r = 0; r < m_RowCount; ++r)
    {
        // The one generated texture, the soft round falloff.
        const bool soft = strcmp(m_Rows[r].className, "Texture2D") == 0 && strcmp(m_Rows[r].name, "Soft.psd") == 0;
        // Other rows are passed over without an error; an asset file in DefaultResources/ can
        // provide them by naming the row in "builtin".
        if (!soft && (strcmp(m_Rows[r].className, "Mesh") != 0 || !IsGeneratedBuiltinMesh(m_Rows[r].name)))
            continue;
        Object* object = Object::CreateByClassID(soft ? ClassID_Texture2D : ClassID_Mesh, 0, kMemBaseObject, kCreateObjectDefault);
        if (object == nullptr)
            return Fail(unit.path, m_Rows[r].name, soft ? "the texture cannot be made" : "the mesh cannot be made");
        ResetAndAwakeNewObject(*object);
        m_Singles.push_back(object);
        Adopt(object, unit);
        // One ID is added for each object adopted here, in the same order, which keeps the two
        // lists in step.
        unit.builtinIDs.push_back(m_Rows[r].localID);
        StandInForBuiltinRow(*object, m_Rows[r].localID);
        if (soft)
        {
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

// Stops at the first object that fails, which has already reported itself. The objects made before
// it stay in the session's lists.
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
        if (!MakeAssetObject(unit, (*objects)[i], i, problem))
            return false;
    }
    // Done after the whole list so that names given by "id" are already in the scope. insert does
    // not replace an entry: if an object has the id "Music" and a mixer group is also called
    // "Music", the name keeps meaning the object. Between two made names the first one wins.
    for (const std::pair<std::string, Object*>& made : unit.madeNames)
        unit.scope->ids.insert(made);
    return true;
}

// One object of an asset file, with its source files and fields.
bool BuildSession::MakeAssetObject(Unit& unit, const SourceValue& entry, size_t i, std::string& problem)
{
    std::string label = "object " + std::to_string(i);
    if (!CheckSourceKeys(entry, {"class", "id", "name", "builtin", "fontFile", "fields", "source", "clip", "controller", "mixer", "terrain", "avatar", "probes", "script"},
                         "an asset object",
                         problem))
        return Fail(unit.path, label, problem);
    // Handled before the class lookup, so an entry with "script" takes its own path and skips the
    // checks below.
    if (const SourceValue* script = FindKey(entry, "script"))
        return MakeAssetScriptObject(unit, entry, *script, label);
    std::string className;
    const int classID = FindEntryClass(entry, className, problem);
    if (classID == -1)
        return Fail(unit.path, label, problem);
    // From here on messages name the class as well, as in "object 2 (Material)"; the index counts
    // from 0.
    label += " (" + className + ")";
    // These tests use derivation, so one test covers a whole family of classes. They come before
    // creation, so a refused entry leaves no object behind.
    if (Object::IsDerivedFromClassID(classID, ClassID_GameObject) ||
        Object::IsDerivedFromClassID(classID, ClassID_Component))
        return Fail(unit.path, label, "game objects and components belong in scenes and prefabs");
    if (Object::IsDerivedFromClassID(classID, ClassID_GameManager))
        return Fail(unit.path, label, "managers belong in ProjectSettings.json");
    if (classID == ClassID_PreloadData)
        return Fail(unit.path, label, "the builder makes the preload data");
    if (classID == ClassID_MonoScript)
        return Fail(unit.path, label, "the builder makes script assets for the script components that use them");

    int64_t builtinID = 0;
    const SourceValue* builtin = FindKey(entry, "builtin");
    // Reports its own failure, so no second Fail is needed. It also has to precede the push to
    // `unit.builtinIDs` below, or the object's own ID would count as a duplicate.
    if (!FindAssetBuiltinID(unit, builtin, classID, className, label, builtinID))
        return false;

    Object* object = Object::CreateByClassID(classID, 0, kMemBaseObject, kCreateObjectDefault);
    if (object == nullptr)
        return Fail(unit.path, label, "the object cannot be made");
    // Before its awake, which may already ask for it (a font refreshes the text meshes).
    if (builtin != nullptr)
        StandInForBuiltinRow(*object, builtinID);
    ResetAndAwakeNewObject(*object);
    m_Singles.push_back(object);
    Adopt(object, unit);
    if (builtin != nullptr)
        unit.builtinIDs.push_back(builtinID);
    // The first object made is what a reference by path alone gives; later ones need a local name.
    if (unit.main == nullptr)
        unit.main = object;
    return ReadAssetObjectSources(*object, unit, entry, label, problem);
}

// The local ID of the built-in resource row "builtin" names (0 without
// one): only in DefaultResources/, a row of the object's class, not a mesh
// the builder makes itself, and made once.
bool BuildSession::FindAssetBuiltinID(Unit& unit, const SourceValue* builtin, int classID, const std::string& className,
                                      const std::string& label, int64_t& builtinID)
{
    // The two conditions have to agree: a built-in unit needs "builtin" on the object, and any
    // other unit must not have it. The mixed cases fail, with the message chosen by the kind of
    // unit.
    if (unit.builtin != (builtin != nullptr))
        return Fail(unit.path, label, unit.builtin ? "\"builtin\" names the built-in resource this object is"
                                                   : "\"builtin\" is only for files in DefaultResources/");
    if (builtin != nullptr)
    {
        const std::string rowName = builtin->is_string() ? builtin->get<std::string>() : std::string();
        // The loop runs only while `builtinID` is 0, so the caller must pass it in as 0. It stops
        // at the first row with the object's name and class.
        for (size_t r = 0; r < m_RowCount && builtinID == 0; ++r)
            if (rowName == m_Rows[r].name && className == m_Rows[r].className)
                builtinID = m_Rows[r].localID;
        if (builtinID == 0)
            return Fail(unit.path, label, "no built-in resource " + Quoted(rowName) + " of class " + className);
        // The generated meshes sit in a unit outside m_AssetUnits, so the duplicate search below
        // would not find them; this test refuses them by name.
        if (classID == ClassID_Mesh && IsGeneratedBuiltinMesh(rowName.c_str()))
            return Fail(unit.path, label, "the builder makes the built-in mesh " + Quoted(rowName) + " itself");
        // The unit being made is already in the map, so two objects claiming the same row are
        // caught within one file as well as across files.
        for (const std::pair<const std::string, Unit*>& other : m_AssetUnits)
            for (int64_t used : other.second->builtinIDs)
                if (used == builtinID)
                    return Fail(unit.path, label, "the built-in resource " + Quoted(rowName) + " is made twice");
    }
    return true;
}

// What an asset object reads beside its fields: its font file, name, local
// name, sound, clip, avatar, terrain, probes, mixer or controller source.
bool BuildSession::ReadAssetObjectSources(Object& object, Unit& unit, const SourceValue& entry, const std::string& label,
                                          std::string& problem)
{
    if (const SourceValue* fontFile = FindKey(entry, "fontFile"))
    {
        TextRenderingPrivate::Font* font = ObjectCast<TextRenderingPrivate::Font>(&object);
        if (font == nullptr)
            return Fail(unit.path, label, "\"fontFile\" is only for a Font");
        if (!fontFile->is_string())
            return Fail(unit.path, label, "\"fontFile\" expects the file name of an installed font");
        if (!ReadInstalledFontFile(fontFile->get<std::string>(), font->m_FontData, problem))
            return Fail(unit.path, label, problem);
    }
    if (const SourceValue* objectName = FindKey(entry, "name"))
    {
        if (!objectName->is_string())
            return Fail(unit.path, label, "\"name\" expects the object's name");
        object.SetName(objectName->get<std::string>().c_str());
    }
    // Reports its own failure, as the plain return shows. It runs before the pending fields are
    // applied, so fields of this or another object in the file can use the local name.
    if (!RegisterLocalName(entry, &object, *unit.scope, label))
        return false;
    // The entry's "fields" are passed along only to be checked against what the audio file
    // decides; they are still queued at the end like those of other objects.
    if (const SourceValue* source = FindKey(entry, "source"))
    {
        if (!MakeAudioSource(object, *source, FindKey(entry, "fields"), problem))
            return Fail(unit.path, label, problem);
    }
    if (const SourceValue* clipSource = FindKey(entry, "clip"))
    {
        AnimationClip* clip = ObjectCast<AnimationClip>(&object);
        if (clip == nullptr)
            return Fail(unit.path, label, "\"clip\" is only for an AnimationClip");
        if (!ReadAnimationClipSource(*clipSource, *clip, problem))
            return Fail(unit.path, label, problem);
    }
    if (const SourceValue* avatarSource = FindKey(entry, "avatar"))
    {
        Avatar* avatar = ObjectCast<Avatar>(&object);
        if (avatar == nullptr)
            return Fail(unit.path, label, "\"avatar\" is only for an Avatar");
        if (!ReadAvatarSource(*avatarSource, *avatar, problem))
            return Fail(unit.path, label, problem);
    }
    if (const SourceValue* terrain = FindKey(entry, "terrain"))
    {
        TerrainData* data = ObjectCast<TerrainData>(&object);
        if (data == nullptr)
            return Fail(unit.path, label, "\"terrain\" is only for a TerrainData");
        // Receives the parts of the terrain description that point to other assets. They cannot be
        // resolved yet, so they are queued like ordinary fields.
        SourceValue references;
        if (!ReadTerrainSource(m_Assets, *terrain, *data, references, problem))
            return Fail(unit.path, label, problem);
        // The alphamaps are stored beside the data, which references them.
        for (const PPtr<Texture2D>& alphamap : data->GetSplatDatabase().m_AlphaTextures)
            if (Texture2D* texture = alphamap)
            {
                // The terrain reader made these textures, and no entry of the file stands for
                // them. Without this step they would belong to no unit.
                m_Singles.push_back(texture);
                Adopt(texture, unit);
            }
        if (!references.empty())
        {
            // The queue stores a pointer to the value, so the local has to be copied into
            // m_OwnedValues first. That is a deque, so later additions do not move the element.
            m_OwnedValues.push_back(references);
            m_Pending.push_back(PendingFields{&object, &m_OwnedValues.back(), unit.scope, &unit, label});
        }
    }
    if (const SourceValue* probeSource = FindKey(entry, "probes"))
    {
        LightProbes* probes = ObjectCast<LightProbes>(&object);
        if (probes == nullptr)
            return Fail(unit.path, label, "\"probes\" is only for a LightProbes");
        if (!ReadLightProbesSource(*probeSource, *probes, problem))
            return Fail(unit.path, label, problem);
    }
    if (const SourceValue* mixerSource = FindKey(entry, "mixer"))
    {
        if (!MakeAudioMixer(object, *mixerSource, unit, problem))
            return Fail(unit.path, label, problem);
    }
    if (const SourceValue* controller = FindKey(entry, "controller"))
    {
        // The controller reader is given the entry's own "fields" and hands back the set to apply,
        // so only that result is queued. The plain "fields" branch is an else for this reason: an
        // object with a controller goes through one path or the other.
        SourceValue fields;
        if (!MakeControllerSource(object, *controller, FindKey(entry, "fields"), fields, problem))
            return Fail(unit.path, label, problem);
        m_OwnedValues.push_back(fields);
        m_Pending.push_back(PendingFields{&object, &m_OwnedValues.back(), unit.scope, &unit, label});
    }
    else if (const SourceValue* fields = FindKey(entry, "fields"))
        m_Pending.push_back(PendingFields{&object, fields, unit.scope, &unit, label});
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
    if (fields != nullptr && fields->is_object())
    {
        // Refused rather than ignored, because a field applied later would overwrite what was
        // decoded from the audio and no longer match the stored bytes.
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
    // Swapped in instead of copied, as clips can be large. The key is the object itself, which is
    // how LayOutAudioData finds the bytes again.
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
    // Fills two matching results: `data` with the constant and its GUIDs, `layout` with names and
    // parent indices. The loops below use one index for both, so entry g must mean the same group
    // in each.
    if (!CompileAudioMixerSource(source, data, layout, problem))
        return false;
    std::vector<uint8_t> bytes;
    audiomixer::WriteAudioMixerConstant(data, false, bytes);
    // The constant goes through its stored byte form and is read back by the mixer, so a
    // description the mixer would not load is refused now.
    if (!mixer->SetConstantFromBytes(bytes.data(), bytes.size()))
    {
        problem = "the mixer's description does not hold together";
        return false;
    }
    // Makes a group or snapshot and enters it in the session and the mixer's unit at once, so
    // objects made before a later failure are still held. Null means the object could not be
    // created.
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
        std::memcpy(group->m_GroupID.data, data.groupGUIDs[g].data, sizeof(group->m_GroupID.data));
        // A parent has to come before its children in the layout, because `groups` holds only what
        // has been made so far. With parents -1, 0, 0, 1, group 3 is added to the children of
        // group 1, and -1 marks a group without a parent.
        if (layout.groupParents[g] >= 0)
            groups[static_cast<size_t>(layout.groupParents[g])]->m_Children.push_back(group);
        groups.push_back(group);
        // Kept aside rather than put in the scope directly, so that MakeAssetObjects can let
        // explicit ids take precedence.
        unit.madeNames.push_back(std::make_pair(layout.groupNames[g], group));
    }
    // The first group is the master, which relies on the compiled layout holding at least one
    // group.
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
        unit.madeNames.push_back(std::make_pair(layout.snapshotNames[s], snapshot));
    }
    // The start snapshot is the first one listed, so the layout must hold at least one. Fields
    // queued for the mixer are applied after this and can set another.
    mixer->m_StartSnapshot = mixer->m_Snapshots[0];
    return true;
}

// Gives each clip its place in the resource data of its output file. It changes the clips
// themselves, so it must run once the file names and object lists are final and before the objects
// are written.
void BuildSession::LayOutAudioData(std::vector<BuildOutputFile>& files)
{
    // Ranges start on 16-byte boundaries, in the file's object order.
    const size_t kAlignment = 16;
    for (BuildOutputFile& file : files)
    {
        for (Object* object : file.objects)
        {
            // Only clips made from a "source" are keys here, which is what makes the cast to
            // AudioClip below valid. A file without such clips keeps an empty image, and so gets
            // no companion file.
            std::map<Object*, std::vector<unsigned char> >::const_iterator found = m_AudioBytes.find(object);
            if (found == m_AudioBytes.end())
                continue;
            // Rounds the size up to the next multiple of 16 and pads with zeros. After a first
            // clip of 20 bytes, (20 + 15) / 16 * 16 is 32, so the second starts at 32; a size
            // already at 32 stays 32. Nothing is padded after the last clip.
            file.resourceImage.resize((file.resourceImage.size() + kAlignment - 1) / kAlignment * kAlignment);
            AudioClip* clip = static_cast<AudioClip*>(object);
            clip->m_Resource.m_Source = (file.fileName + kResourceImageSuffix).c_str();
            // Read after the padding and before the bytes are appended, so it is the start of this
            // clip's range. The size is the clip's own length without padding.
            clip->m_Resource.m_Offset = file.resourceImage.size();
            clip->m_Resource.m_Size = found->second.size();
            file.resourceImage.insert(file.resourceImage.end(), found->second.begin(), found->second.end());
        }
    }
}

#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>
#include "Tools/DataBuilder/Sources/SourceValue.h"

class AssetsFolder;
class MonoManager;
class MonoScript;
class PreloadData;
class Object;
class ScriptMapper;
struct BuiltinResourceRow;
struct DataBuilderOptions;
namespace Orvix
{
class GameObject;
}
class Transform;

// One data file of the build: its name (as the player opens it and as other
// files name it), where the builder writes it, and its objects in path-ID
// order. `pathIDs` is empty for dense IDs from 1, else one ID per object.
struct BuildOutputFile
{
    std::string pathName;
    std::string fileName; // below the data folder
    std::vector<Object*> objects;
    std::vector<int64_t> pathIDs;
    // The companion "<fileName>.resS" with the clips' sound data; empty: none.
    std::vector<unsigned char> resourceImage;
};

// A file of the build written as it is (baked data the player reads by
// name), below the data folder.
struct BuildRawFile
{
    std::string fileName;
    std::vector<uint8_t> bytes;
};

// Makes every object of a build from the sources and lays them out in data
// files; the writing is the caller's. Main thread.
//
// Path IDs follow the sources (the order is documented in Assets/SourceFormat.md):
//  - "mainData": the stored global managers in manager-table order, then the
//    first level's objects, then the script assets by assembly, namespace and
//    class; "level{k-1}": level k's objects. A level's objects
//    are its game objects depth first in source order, each followed by its
//    components in the game object's order, then its children; a prefab
//    instance stands where it is written, in the prefab's own order.
//  - "sharedassets{k}.assets": PreloadData at 1, then the assets level k is the
//    first to use, by source path, each file's objects in source order.
//  - "resources.assets": the assets of the Resources folders and what they
//    use, by source path.
//  - "orvix default resources": the generated built-in meshes and soft texture, then the
//    objects of Assets/DefaultResources/, at the local IDs of the engine's
//    built-in table.
class BuildSession
{
public:
    // `dataFolder` holds "Managed", where script classes are looked up.
    BuildSession(AssetsFolder& assets, const DataBuilderOptions& options, const std::string& dataFolder,
                 const BuiltinResourceRow* rows, size_t rowCount);
    ~BuildSession();

    // Reads the sources and makes the objects. False with a one-line reason.
    bool Make(std::string& error);
    // The files in writing order (after Make).
    bool LayOut(std::vector<BuildOutputFile>& files, std::string& error);

    // Destroys everything made (the caller detaches file identities first).
    void Release();
    const std::vector<Object*>& GetAllObjects() const { return m_AllObjects; }
    const std::vector<BuildRawFile>& GetRawFiles() const { return m_RawFiles; }

    struct Scope;
    struct Unit;
    struct PendingFields;

private:
    bool MakeAll();
    bool MakeManagers(const SourceValue& settings);
    bool MakeLevel(int levelIndex, const std::string& path);
    // The level's baked NavMeshData and the NavMeshSettings that references it, after its objects' fields.
    bool MakeNavigation(Unit& unit);
    bool MakeRealtimeGI(Unit& unit);
    bool MakeOcclusion(Unit& unit);
    bool MakeGameObject(const SourceValue& entry, Transform* parent, Scope& scope, Unit& unit,
                        const std::string& parentPath, std::vector<std::string>& prefabStack,
                        Orvix::GameObject** made);
    bool MakePrefabInstance(const SourceValue& entry, Transform* parent, Scope& scope, Unit& unit,
                            const std::string& parentPath, std::vector<std::string>& prefabStack,
                            Orvix::GameObject** made);
    bool MakeComponents(Orvix::GameObject& go, const SourceValue* components, Scope& scope, Unit& unit,
                        const std::string& label);
    // A script component: the class must be a script class of a listed assembly.
    Object* MakeScriptComponent(Orvix::GameObject& go, const SourceValue& script, std::string& problem);
    // A behaviour of `script` added to `go`; with `instantiate`, its script instance is made.
    Object* AddScriptBehaviour(Orvix::GameObject& go, MonoScript& script, bool instantiate, std::string& problem);
    bool ReadScriptSettings(const SourceValue& settings);
    // Hosts the managed runtime (once per process) and loads the listed
    // assemblies from the data folder's "Managed" into the scripting manager.
    bool StartScripting(std::string& problem);
    // Where the game's assemblies are read from.
    std::string ManagedFolder() const;
    // The script asset of a class of the game's assemblies: a component
    // script, or with `forAsset` a scriptable object's.
    MonoScript* FindOrMakeScript(const std::string& fullName, bool forAsset, std::string& problem);
    // A script object of an asset file (no game object), its instance made.
    Object* MakeScriptObject(const SourceValue& script, std::string& problem);
    // The script asset of a class, made once; with `resolve`, its class is
    // looked up in the loaded assemblies.
    MonoScript* MakeScriptAsset(const std::string& className, const std::string& namespaze,
                                const std::string& assembly, bool resolve, std::string& problem);
    bool AddCommandLineScripts();
    // Each script's properties hash: the layout its behaviours are stored with.
    void HashScriptProperties();
    bool MakeAssetObjects(Unit& unit, const SourceValue& source);
    bool MakeAssetObject(Unit& unit, const SourceValue& entry, size_t i, std::string& problem);
    bool FindAssetBuiltinID(Unit& unit, const SourceValue* builtin, int classID, const std::string& className,
                            const std::string& label, int64_t& builtinID);
    bool ReadAssetObjectSources(Object& object, Unit& unit, const SourceValue& entry, const std::string& label,
                                std::string& problem);
    bool MakeAssetScriptObject(Unit& unit, const SourceValue& entry, const SourceValue& script, std::string label);
    Object* MakeBuiltinScriptObject(Unit& unit, const SourceValue& builtin, const SourceValue& script, std::string& problem);
    // The local ID of the built-in table's row of that name and class; 0 when there is none.
    int64_t FindBuiltinRow(const std::string& name, const char* className) const;
    // An AudioClip's "source": an audio file below Assets/ (AudioSources.h).
    bool MakeAudioSource(Object& object, const SourceValue& source, const SourceValue* fields, std::string& problem);
    bool MakeAudioMixer(Object& object, const SourceValue& source, Unit& unit, std::string& problem);
    // Places the clips' sound data in the resource file beside each output file.
    void LayOutAudioData(std::vector<BuildOutputFile>& files);
    // The meshes of the built-in table's rows that the builder generates.
    bool MakeBuiltinMeshes();
    // Every "*.shader" file: parsed, made a shader asset and listed in the script mapper.
    bool MakeShaders();
    // The script mapper among the managers, made when the settings name none.
    bool MakeScriptMapper(ScriptMapper*& out);
    Unit* FindOrMakeAssetUnit(const std::string& path, std::string& problem);
    Unit* MakeGltfUnit(const std::string& path, std::string& problem);
    // An image source: one Texture2D (ImageSources.h).
    Unit* MakeImageUnit(const std::string& path, std::string& problem);
    bool ApplyPendingFields();
    void GiveSpriteRenderersTheDefaultMaterial();
    bool ResolveReference(PendingFields& pending, const SourceValue& value, int expectedClassID, Object*& out,
                          std::string& problem);
    // The object of the built-in resource row `name` made by this build; of
    // the rows of that name ("Arial.ttf" is a font and its material), the one
    // of class `expectedClassID` (or derived from it) when it is known.
    // `unit` receives the unit that holds it.
    Object* FindBuiltinObject(const std::string& name, int expectedClassID, Unit*& unit, std::string& problem);
    // Every built prefab holding a network view goes into the network
    // manager's table, so Network.Instantiate can name it to the other peers.
    void ListNetworkPrefabs();
    void AssignOwners();
    void SetBuilderOwnedFields();
    bool LayOutLevelFiles(const std::vector<Unit*>& sorted, std::vector<BuildOutputFile>& files,
                          std::vector<PreloadData*>& preloads, std::string& error);
    bool ListResources(std::map<Object*, std::pair<size_t, int64_t> >& place, std::string& error);
    void Adopt(Object* object, Unit& unit);
    // Points the built-in table's row at `object` for the rest of the build:
    // engine code that asks for a built-in resource meanwhile (text meshes
    // asking for the default font when a font is made) gets the object being
    // built, where it would read a file this process does not have.
    void StandInForBuiltinRow(Object& object, int64_t localID);
    // The entry's "id", when it has one, names the object in the scope.
    bool RegisterLocalName(const SourceValue& entry, Object* object, Scope& scope, const std::string& label);

    bool Fail(const std::string& file, const std::string& object, const std::string& problem);
    // A source that cannot be loaded: `problem` starts with its path. A file
    // that is there but broken is reported as itself; a missing one is the
    // fault of the field that names it, `file` and `object`, or, when those
    // are empty, of the caller's referring field, which reports it.
    bool FailToLoad(const std::string& path, const std::string& problem, const std::string& file,
                    const std::string& object);

    friend class BuildSessionResolver;

    AssetsFolder& m_Assets;
    const DataBuilderOptions& m_Options;
    std::string m_DataFolder;
    const BuiltinResourceRow* m_Rows;
    size_t m_RowCount;
    std::string m_Error;
    struct RowStandIn
    {
        const char* name; // the row's
        int classID;
        int previousInstanceID;
    };
    std::vector<RowStandIn> m_RowStandIns; // put back by Release

    std::deque<Scope> m_Scopes;
    std::deque<Unit> m_Units;
    std::map<std::string, Unit*> m_AssetUnits; // by source path
    std::deque<PendingFields> m_Pending;
    std::deque<SourceValue> m_OwnedValues; // values the builder adds (a game object's m_IsActive)

    std::vector<int> m_ManagerIndices;     // stored managers, table order
    std::vector<Object*> m_Managers;       // in that order
    std::vector<Unit*> m_Levels;           // by level index
    std::vector<std::string> m_LevelPaths; // as BuildSettings lists them
    struct ResourceEntry
    {
        std::string key;
        Unit* unit;
    };
    std::vector<ResourceEntry> m_ResourceEntries;

    // Scripts: the game's assemblies ("assemblies"), execution orders by
    // full class name, and one script asset per class.
    std::vector<std::string> m_GameAssemblies;
    std::map<std::string, int> m_ExecutionOrders;
    std::map<std::string, MonoScript*> m_ScriptsByName;
    std::map<MonoScript*, Object*> m_FirstBehaviourOf;
    MonoManager* m_MonoManager = nullptr;
    bool m_ScriptingStarted = false;

    std::map<Object*, std::vector<unsigned char> > m_AudioBytes; // AudioClips made from a "source", with its bytes
    std::vector<Object*> m_AllObjects;          // everything made, once
    std::vector<BuildRawFile> m_RawFiles;
    std::vector<Orvix::GameObject*> m_Roots;    // hierarchies, destroyed whole
    std::vector<Object*> m_Singles;             // managers and assets
    // Sprite renderers whose sources name no materials, with their units:
    // they draw with the default sprite material, made with the default resources.
    std::vector<std::pair<Object*, Unit*> > m_SpriteRenderersWithoutMaterials;
    // The shaders made, by instance ID: the name each declares and the
    // properties of its Properties block (materials may set only those).
    struct DeclaredShader
    {
        std::string name;
        std::set<std::string> properties;
    };
    std::map<int, DeclaredShader> m_DeclaredShaders;
    bool MaterialPropertyUndeclared(const Object& object, std::string& reason) const;
};

#pragma once
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>
#include "Tools/DataBuilder/Session/BuildSession.h"
#include "Tools/DataBuilder/Sources/SourceValue.h"

class LightmapSettings;

// What the files that build a session's parts share; not for use outside
// Tools/DataBuilder/Session/BuildSession*.cpp.
namespace BuildSessionShared
{
const char kProjectSettingsPath[] = "ProjectSettings.json";
const char kDefaultResourcesFolder[] = "DefaultResources/";
const char kShaderSuffix[] = ".shader";
const char kSceneSuffix[] = ".scene.json";
const char kPrefabSuffix[] = ".prefab.json";
const char kAssetSuffix[] = ".asset.json";
const char kResourceImageSuffix[] = ".resS";

// Owners of asset files: a level index, or one of these.
enum
{
    kOwnerNone = -3,
    kOwnerBuiltin = -2,
    kOwnerResources = -1
};

// The scripting manager's first two entries: the engine assembly and a
// placeholder that is never loaded; the game's assemblies follow.
const char* const kBuilderEngineAssemblyEntries[] = {"OrvixEngine.dll", ""};
const char kBuilderManagedFolder[] = "Managed";

bool EndsWith(const std::string& text, const char* suffix);
bool StartsWith(const std::string& text, const char* prefix);
std::string Quoted(const std::string& text);
// An object of a source with only the keys it may have. False with the reason.
bool CheckSourceKeys(const SourceValue& value, std::initializer_list<const char*> allowed, const char* what,
                     std::string& problem);
const SourceValue* FindKey(const SourceValue& object, const char* key);
// The class ID of a class a source names, when the engine builds it. -1 with the reason.
int FindBuiltClass(const SourceValue& name, std::string& problem);
// The class of a component or asset entry: its "class", built.
int FindEntryClass(const SourceValue& entry, std::string& className, std::string& problem);
}

struct BuildSession::Scope
{
    std::string file; // the source the local names are written in
    std::map<std::string, Object*> ids;
};

// The objects made from one source: a level's scene, an asset file or a
// prefab used as an asset.
struct BuildSession::Unit
{
    std::string path;
    int level = -1;
    bool builtin = false;
    Scope* scope = nullptr;
    Object* main = nullptr; // what a reference by path gives
    std::vector<Object*> objects;
    std::vector<int64_t> builtinIDs; // per object, for the default resources
    std::set<Unit*> uses;             // asset files referenced directly
    int owner = BuildSessionShared::kOwnerNone;
    const SourceValue* navigation = nullptr; // a level's "navigation", baked after the fields
    LightmapSettings* lightmapSettings = nullptr; // a level's "lightmapSettings"
    // Objects an asset source makes besides its own (a mixer's groups, then
    // its snapshots), named in the scope once the file is read unless an
    // "id" of the file already has the name.
    std::vector<std::pair<std::string, Object*> > madeNames;
};

struct BuildSession::PendingFields
{
    Object* object;
    const SourceValue* fields;
    Scope* scope; // where "ref" names are looked up
    Unit* unit;   // who uses the assets the fields reference
    std::string label;
};

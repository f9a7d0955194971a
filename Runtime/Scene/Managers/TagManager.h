#pragma once
#include "Runtime/Serialization/Transfer/SerializeMacros.h"
#include <cstdint>
#include <vector>
#include "Runtime/Core/Managers/GameManager.h"
#include "Runtime/Core/Utilities/Strings/EngineString.h"

// Game objects store a tag number and a layer index, renderers and canvases a
// sorting layer's unique ID; the tag manager owns the names behind them.

enum
{
    kLayerCount = 32,
    kFirstUserLayer = 8,       // layers 0-7 are built in; files cannot rename them
    kFirstUserTag = 20000,     // user tags are numbered from here in file order
    kLastWrittenUserTag = 30000 // tags above this number are not written back
};

// Built-in tag numbers.
enum
{
    kUntagged = 0,
    kRespawnTag = 1,
    kFinishTag = 2,
    kEditorOnlyTag = 3,
    kMainCameraTag = 5,
    kPlayerTag = 6,
    kGameControllerTag = 7
};

// One entry of the ordered sorting-layer list. The entry's position relative
// to the entry with unique ID 0 is its drawing order.
struct SortingLayerEntry
{
    EngineString name; // empty in a new entry
    uint32_t uniqueID; // stable across reorders; 0 always means "Default"
    bool flag;         // copied with the entry, never serialized

    SortingLayerEntry() : uniqueID(1), flag(false) {}
    SortingLayerEntry(const char* entryName, uint32_t id) : name(entryName), uniqueID(id), flag(false) {}
};

typedef std::vector<SortingLayerEntry, stl_allocator<SortingLayerEntry, kMemManager, 16> > SortingLayerVector;
typedef std::vector<EngineString, stl_allocator<EngineString, kMemManager, 16> > TagNameVector;

struct TagNameToNumberMap;
struct TagNumberToNameMap;
struct LayerNameToIndexMap;

// Class 78, global manager 2: tags, layers and sorting layers. Main thread only.
//
// Reading a file runs Reset, then RegisterUserTags, the user-layer
// registration and SetSortingLayers with the stored fields, in that order.
// Nothing adds a tag, layer or sorting layer at run time.
class TagManager : public GlobalGameManager
{
public:
    explicit TagManager(MemLabelIdentifier label);
    ~TagManager() override;

    ORVIX_DECLARE_CLASS_ID(TagManager)
    // The serialized fields; bodies in TagManagerTransfer.cpp.
    DECLARE_OBJECT_SERIALIZE()
    bool GetClassQueryFlag() const override { return true; }

    // Empties every vocabulary, leaves one sorting layer "Default" (ID 0) and
    // registers the built-in tags and layers.
    void Reset() override;

    // -1 for an unknown name.
    int StringToTag(const char* name) const;
    // A process-wide empty string for an unknown number.
    const EngineString& TagToString(int tag) const;
    // -1 for an unknown or empty name.
    int NameToLayer(const char* name) const;
    // Index 0-31; any other index (negative ones too) logs
    // "Layer index out of bounds" and answers the empty string.
    const EngineString& LayerToString(int layer) const;

    // "Default" for 0, the entry's name, else "<unknown layer>".
    EngineString GetSortingLayerNameFromUniqueID(uint32_t uniqueID) const;
    // Exact, case-sensitive match; 0 for an empty or unknown name.
    uint32_t GetSortingLayerUniqueIDFromName(const char* name) const;
    // Position relative to the default entry (negative: drawn before it);
    // 0 for ID 0 and for an unknown ID.
    int GetSortingLayerValueFromUniqueID(uint32_t uniqueID) const;
    bool IsSortingLayerUniqueIDValid(uint32_t uniqueID) const;

    const SortingLayerVector& GetSortingLayers() const { return m_SortingLayers; }
    int GetDefaultSortingLayerIndex() const { return m_DefaultSortingLayerIndex; }

    // Reset and loading only. A duplicate is a plain log message with this
    // manager as context; the first registration wins.
    void RegisterDefaultTag(int tag, const char* name);
    void RegisterDefaultLayer(int layer, const char* name);

    // --- Loading -----------------------------------------------------------
    // Stored user tags, in file order: each non-empty name takes the next
    // number from 20000.
    void RegisterUserTags(const EngineString* names, size_t count);
    // The stored list of all layer names (index order). Only indices 8-31 are
    // registered, so the built-in names always win; missing entries keep the
    // current names.
    void RegisterUserLayers(const EngineString* names, size_t count);
    // One stored layer name (older files keep one field per layer); ignored
    // below index 8.
    void RegisterUserLayer(int layer, const char* name);
    // Replaces the sorting layers; inserts "Default" (ID 0) at the front when
    // the list lacks ID 0, then finds the default index.
    void SetSortingLayers(const SortingLayerEntry* entries, size_t count);

    // --- Writing -----------------------------------------------------------
    // The names of the tags numbered 20000-30000, in number order.
    void CollectUserTagNames(TagNameVector& outNames) const;

private:
    TagNameToNumberMap* m_TagNameToNumber;
    TagNumberToNameMap* m_TagNumberToName;
    LayerNameToIndexMap* m_LayerNameToIndex;
    EngineString m_LayerNames[kLayerCount]; // empty for an unnamed layer
    SortingLayerVector m_SortingLayers;
    int m_DefaultSortingLayerIndex; // position of the entry with unique ID 0
};

// The manager of the table (index 2); null while the table has none.
TagManager* GetTagManager();

// Forwards to the table's manager; without one they give the unknown answers.
int StringToTag(const char* name);
const EngineString& TagToString(int tag);
int NameToLayer(const char* name);
const EngineString& LayerToString(int layer);
EngineString GetSortingLayerNameFromUniqueID(uint32_t uniqueID);
uint32_t GetSortingLayerUniqueIDFromName(const char* name);
bool IsSortingLayerUniqueIDValid(uint32_t uniqueID);

void RegisterClass_TagManager();

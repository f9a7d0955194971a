/*
 * Keeps the two-way vocabularies between names and numbers for tags and layers, plus the ordered
 * list of sorting layers. Reset empties everything and registers the built-in names first; user
 * names read from a file are then added through the same two registration methods, where the first
 * owner of a name or number keeps it. Lookups read that state without changing it and answer a
 * fixed fallback for anything unknown. The free functions at the end fetch the current manager on
 * each call and give the same fallbacks when there is none.
 */
#include "Runtime/Scene/Managers/TagManager.h"

#include <cstring>
#include <map>
#include <new>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Objects/ClassRegistration.h"

// The maps live behind pointers so that users of the header see no <map>.
struct TagNameToNumberMap : std::map<EngineString, int, std::less<EngineString>,
                                     stl_allocator<std::pair<const EngineString, int>, kMemManager, 16> >
{
};
struct TagNumberToNameMap : std::map<int, EngineString, std::less<int>,
                                     stl_allocator<std::pair<const int, EngineString>, kMemManager, 16> >
{
};
struct LayerNameToIndexMap : std::map<EngineString, int, std::less<EngineString>,
                                      stl_allocator<std::pair<const EngineString, int>, kMemManager, 16> >
{
};

namespace
{
// Pairs a fixed number with a literal name, for tags and layers alike.
struct BuiltinName
{
    int number;
    const char* name;
};

// Registration order matters only for duplicate reports; it is kept as stored.
const BuiltinName kBuiltinTags[] = {
    {kUntagged, "Untagged"},
    {kRespawnTag, "Respawn"},
    {kFinishTag, "Finish"},
    {kEditorOnlyTag, "EditorOnly"},
    {kMainCameraTag, "MainCamera"},
    {kGameControllerTag, "GameController"},
    {kPlayerTag, "Player"},
};

// Layers 3, 6 and 7 are built in but unnamed.
const BuiltinName kBuiltinLayers[] = {
    {0, "Default"},
    {1, "TransparentFX"},
    {2, "Ignore Raycast"},
    {4, "Water"},
    {5, "UI"},
};

// Shared by Reset, SetSortingLayers and the lookup of ID 0, so the default layer has one spelling
// throughout.
const char* const kDefaultSortingLayerName = "Default";
const char* const kUnknownSortingLayerName = "<unknown layer>";

// Lets lookups that return a reference answer "no name" without referring to a temporary; the
// local static is built on first use and outlives the call.
const EngineString& EmptyString()
{
    static const EngineString empty;
    return empty;
}

// Allocates and constructs in two steps so that the map object itself is charged to the manager
// label; the result must go back through DeleteManagerMap, not through delete.
template<class T>
T* NewManagerMap()
{
    void* memory = ORVIX_MALLOC(kMemManager, sizeof(T));
    return new (memory) T();
}

// T has to be the exact wrapper struct, because std::map has no virtual destructor. The label
// matches the one used for the allocation.
template<class T>
void DeleteManagerMap(T* map)
{
    if (map == nullptr)
        return;
    map->~T();
    ORVIX_FREE(kMemManager, map);
}

// One unsigned comparison covers both ends: -1 becomes 4294967295, which is not below 32, so
// negative indices fail as well.
bool IsLayerIndexInRange(int layer)
{
    return static_cast<unsigned int>(layer) < static_cast<unsigned int>(kLayerCount);
}

void ReportLayerIndexOutOfBounds()
{
    ErrorString("Layer index out of bounds");
}
}

// The maps start empty and no built-in name is known yet; those appear only once Reset has run.
TagManager::TagManager(MemLabelIdentifier label)
    : GlobalGameManager(label),
      m_TagNameToNumber(NewManagerMap<TagNameToNumberMap>()),
      m_TagNumberToName(NewManagerMap<TagNumberToNameMap>()),
      m_LayerNameToIndex(NewManagerMap<LayerNameToIndexMap>()),
      m_DefaultSortingLayerIndex(0)
{
}

TagManager::~TagManager()
{
    DeleteManagerMap(m_TagNameToNumber);
    DeleteManagerMap(m_TagNumberToName);
    DeleteManagerMap(m_LayerNameToIndex);
}

// Clearing has to precede registration: names left from an earlier load would otherwise keep their
// numbers and make the built-in ones count as duplicates.
void TagManager::Reset()
{
    GlobalGameManager::Reset();

    m_TagNameToNumber->clear();
    m_TagNumberToName->clear();
    m_LayerNameToIndex->clear();
    for (int i = 0; i < kLayerCount; ++i)
        m_LayerNames[i].clear();

    m_SortingLayers.clear();
    // From here on the list holds an entry with ID 0, which the default index refers to.
    m_SortingLayers.push_back(SortingLayerEntry(kDefaultSortingLayerName, 0));
    m_DefaultSortingLayerIndex = 0;

    for (const BuiltinName& tag : kBuiltinTags)
        RegisterDefaultTag(tag.number, tag.name);
    for (const BuiltinName& layer : kBuiltinLayers)
        RegisterDefaultLayer(layer.number, layer.name);
}

// The two maps are filled independently, so a repeated name is refused in one and still stored in
// the other. A user tag "Player" numbered 20000 logs a message, StringToTag("Player") stays 6, and
// TagToString(20000) gives "Player".
void TagManager::RegisterDefaultTag(int tag, const char* name)
{
    if (name == nullptr)
        name = "";

    // insert leaves an existing entry untouched and reports false in second, which is how the
    // first registration wins. A repeated empty name stays silent.
    if (!m_TagNameToNumber->insert(std::make_pair(EngineString(name), tag)).second && name[0] != '\0')
    {
        EngineString message("Default GameObject Tag: ");
        message += name;
        message += " already registered";
        ReportMessageAtLine(message.c_str(), kLogModeLog, __LINE__, GetInstanceID());
    }

    if (!m_TagNumberToName->insert(std::make_pair(tag, EngineString(name))).second)
    {
        EngineString message("Default GameObject Tag for name: ");
        message += name;
        message += " already registered";
        ReportMessageAtLine(message.c_str(), kLogModeLog, __LINE__, GetInstanceID());
    }
}

void TagManager::RegisterDefaultLayer(int layer, const char* name)
{
    // Must come before the array access further down, which has no bounds check of its own.
    if (!IsLayerIndexInRange(layer))
    {
        ReportLayerIndexOutOfBounds();
        return;
    }
    if (name == nullptr)
        name = "";

    // Unnamed layers enter the name map too, so NameToLayer("") answers the
    // first unnamed user layer read; only a repeated real name is reported.
    if (!m_LayerNameToIndex->insert(std::make_pair(EngineString(name), layer)).second && name[0] != '\0')
    {
        EngineString message("Default GameObject BitMask: ");
        message += name;
        message += " already registered";
        ReportMessageAtLine(message.c_str(), kLogModeLog, __LINE__, GetInstanceID());
    }

    // An empty slot counts as free, so a layer registered without a name can still receive one
    // later; a real name is never overwritten. Two layers may carry the same name, and NameToLayer
    // then answers the one registered first.
    if (m_LayerNames[layer].empty())
    {
        m_LayerNames[layer] = name;
    }
    else
    {
        EngineString message("Default GameObject BitMask for name: ");
        message += name;
        message += " already registered";
        ReportMessageAtLine(message.c_str(), kLogModeLog, __LINE__, GetInstanceID());
    }
}

// Empty names use up no number: "Enemy", "", "Boss" become 20000 and 20001. A duplicate name does
// use one, since the counter advances before the outcome is known.
void TagManager::RegisterUserTags(const EngineString* names, size_t count)
{
    int next = kFirstUserTag;
    for (size_t i = 0; i < count; ++i)
    {
        if (names[i].empty())
            continue;
        RegisterDefaultTag(next++, names[i].c_str());
    }
}

void TagManager::RegisterUserLayers(const EngineString* names, size_t count)
{
    for (int layer = kFirstUserLayer; layer < kLayerCount; ++layer)
    {
        // With a list of 10 names, layers 8 and 9 take theirs from the list and layers 10 to 31
        // are registered again under their current names.
        const EngineString& name = static_cast<size_t>(layer) < count ? names[layer] : m_LayerNames[layer];
        // Copied first: registering may assign to the very string it reads.
        EngineString copy(name);
        RegisterDefaultLayer(layer, copy.c_str());
    }
}

// Index 7 is dropped silently, while index 32 passes this test and is logged as out of bounds by
// RegisterDefaultLayer.
void TagManager::RegisterUserLayer(int layer, const char* name)
{
    if (layer < kFirstUserLayer)
        return;
    RegisterDefaultLayer(layer, name);
}

// The entries must not point into m_SortingLayers itself, because vector::assign does not allow a
// range from its own elements.
void TagManager::SetSortingLayers(const SortingLayerEntry* entries, size_t count)
{
    m_SortingLayers.assign(entries, entries + count);

    // The size serves as the "not found" mark. It also covers an empty list, where the loop never
    // runs and the default entry is inserted.
    size_t defaultIndex = m_SortingLayers.size();
    for (size_t i = 0; i < m_SortingLayers.size(); ++i)
    {
        if (m_SortingLayers[i].uniqueID == 0)
        {
            defaultIndex = i;
            break;
        }
    }
    if (defaultIndex == m_SortingLayers.size())
    {
        m_SortingLayers.insert(m_SortingLayers.begin(), SortingLayerEntry(kDefaultSortingLayerName, 0));
        defaultIndex = 0;
    }
    m_DefaultSortingLayerIndex = static_cast<int>(defaultIndex);
}

void TagManager::CollectUserTagNames(TagNameVector& outNames) const
{
    outNames.clear();
    // The map is ordered by number, so the walk starts at the first user tag, skips the built-in
    // ones and can stop at the first number past the limit.
    TagNumberToNameMap::const_iterator it = m_TagNumberToName->lower_bound(kFirstUserTag);
    for (; it != m_TagNumberToName->end() && it->first <= kLastWrittenUserTag; ++it)
        outNames.push_back(it->second);
}

int TagManager::StringToTag(const char* name) const
{
    if (name == nullptr)
        return -1;
    TagNameToNumberMap::const_iterator it = m_TagNameToNumber->find(EngineString(name));
    return it != m_TagNameToNumber->end() ? it->second : -1;
}

// The reference points into the map's node: later registrations leave it valid, but Reset destroys
// it.
const EngineString& TagManager::TagToString(int tag) const
{
    TagNumberToNameMap::const_iterator it = m_TagNumberToName->find(tag);
    return it != m_TagNumberToName->end() ? it->second : EmptyString();
}

int TagManager::NameToLayer(const char* name) const
{
    if (name == nullptr)
        return -1;
    LayerNameToIndexMap::const_iterator it = m_LayerNameToIndex->find(EngineString(name));
    return it != m_LayerNameToIndex->end() ? it->second : -1;
}

const EngineString& TagManager::LayerToString(int layer) const
{
    if (!IsLayerIndexInRange(layer))
    {
        ReportLayerIndexOutOfBounds();
        return EmptyString();
    }
    return m_LayerNames[layer];
}

// ID 0 answers "Default" whatever name its stored entry has. The result is a copy, so it survives
// a replacement of the list.
EngineString TagManager::GetSortingLayerNameFromUniqueID(uint32_t uniqueID) const
{
    if (uniqueID == 0)
        return EngineString(kDefaultSortingLayerName);
    for (const SortingLayerEntry& entry : m_SortingLayers)
    {
        if (entry.uniqueID == uniqueID)
            return entry.name;
    }
    return EngineString(kUnknownSortingLayerName);
}

// The default layer and an unknown name both give 0. When entries share a name, the earliest in
// the list answers.
uint32_t TagManager::GetSortingLayerUniqueIDFromName(const char* name) const
{
    if (name == nullptr || name[0] == '\0')
        return 0;
    for (const SortingLayerEntry& entry : m_SortingLayers)
    {
        if (entry.name == name)
            return entry.uniqueID;
    }
    return 0;
}

// For stored IDs 7, 0, 9 the default index is 1, so 7 gives 0 - 1 = -1, and 9 gives 2 - 1 = 1.
int TagManager::GetSortingLayerValueFromUniqueID(uint32_t uniqueID) const
{
    if (uniqueID == 0)
        return 0;
    for (size_t i = 0; i < m_SortingLayers.size(); ++i)
    {
        if (m_SortingLayers[i].uniqueID == uniqueID)
            return static_cast<int>(i) - m_DefaultSortingLayerIndex;
    }
    return 0;
}

bool TagManager::IsSortingLayerUniqueIDValid(uint32_t uniqueID) const
{
    if (uniqueID == 0)
        return true;
    for (const SortingLayerEntry& entry : m_SortingLayers)
    {
        if (entry.uniqueID == uniqueID)
            return true;
    }
    return false;
}

// --- Table access -------------------------------------------------------------

TagManager* GetTagManager()
{
    // A stand-in may still sit in the slot when the class is not registered
    // from this library; only a real TagManager answers.
    return ObjectCast<TagManager>(GetManagerFromContext(kTagManagerIndex));
}

int StringToTag(const char* name)
{
    TagManager* manager = GetTagManager();
    return manager ? manager->StringToTag(name) : -1;
}

const EngineString& TagToString(int tag)
{
    TagManager* manager = GetTagManager();
    return manager ? manager->TagToString(tag) : EmptyString();
}

int NameToLayer(const char* name)
{
    TagManager* manager = GetTagManager();
    return manager ? manager->NameToLayer(name) : -1;
}

const EngineString& LayerToString(int layer)
{
    TagManager* manager = GetTagManager();
    if (manager != nullptr)
        return manager->LayerToString(layer);
    // The range is checked here as well, so a bad index is logged even when no manager exists.
    if (!IsLayerIndexInRange(layer))
        ReportLayerIndexOutOfBounds();
    return EmptyString();
}

EngineString GetSortingLayerNameFromUniqueID(uint32_t uniqueID)
{
    TagManager* manager = GetTagManager();
    if (manager != nullptr)
        return manager->GetSortingLayerNameFromUniqueID(uniqueID);
    return EngineString(uniqueID == 0 ? kDefaultSortingLayerName : kUnknownSortingLayerName);
}

uint32_t GetSortingLayerUniqueIDFromName(const char* name)
{
    TagManager* manager = GetTagManager();
    return manager ? manager->GetSortingLayerUniqueIDFromName(name) : 0;
}

bool IsSortingLayerUniqueIDValid(uint32_t uniqueID)
{
    TagManager* manager = GetTagManager();
    // Without a manager only the default layer's ID counts as valid, matching the name lookup
    // above.
    return manager ? manager->IsSortingLayerUniqueIDValid(uniqueID) : uniqueID == 0;
}

// --- Class registration ---------------------------------------------------------

namespace
{
Object* TagManagerFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<TagManager>(label);
}
}

void RegisterClass_TagManager()
{
    // The registration below names this class as its base, so its record is requested first if it
    // is still absent.
    if (Object::GetClassRecord(ClassID_GlobalGameManager) == nullptr)
        RegisterClassByID(ClassID_GlobalGameManager);
    Object::RegisterClass(ClassID_TagManager, ClassID_GlobalGameManager, "TagManager", sizeof(TagManager),
                          &TagManagerFactory, false, false);
}

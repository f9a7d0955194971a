/*
 * Fills the manager table at start-up, rebuilds it after level loads and destroys level managers.
 * Start-up gathers global managers from a file or from the caller's objects into a list sorted by
 * class ID, then looks up each table entry in that list. Preloading fills a small set and stops at
 * the first gap, while the full load creates what is missing and then checks the table against the
 * registered objects. Both depend on the class IDs already being set in the manager context.
 */
#include "Runtime/Core/Managers/ManagerLoading.h"

#include <algorithm>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/GameManager.h"
#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Objects/PersistentManagerServices.h"
#include "Runtime/Core/Utilities/Strings/Word.h"

namespace
{
// Keeps IDs instead of a pointer, so an entry never dangles when its object is deleted.
struct LoadedManager
{
    int classID;
    int instanceID;
};

// Loaded global managers sorted by class ID; entries are resolved again on
// every lookup, so a manager deleted meanwhile counts as absent.
class LoadedManagerList
{
public:
    LoadedManagerList() : m_Entries(kMemManager) {}

    // Drops null and anything that is not a global manager, so callers can pass mixed objects. The
    // list is unsorted after this, so Sort must run before the next Find.
    void Add(Object* object)
    {
        if (object != nullptr && object->IsDerivedFrom(ClassID_GlobalGameManager))
            m_Entries.push_back(LoadedManager{object->GetClassID(), object->GetInstanceID()});
    }

    void Sort()
    {
        // The stable sort keeps load order among managers of one class. Class IDs 5, 3, 5 become
        // 3, 5, 5, and Find(5) then returns whichever 5 was added first.
        std::stable_sort(m_Entries.begin(), m_Entries.end(),
                         [](const LoadedManager& a, const LoadedManager& b) { return a.classID < b.classID; });
    }

    GameManager* Find(int classID) const
    {
        // The binary search yields the first entry whose class ID is not below the one asked for,
        // so the exact match still has to be checked. A manager of a derived class is not found
        // under its base class ID.
        const LoadedManager* it = std::lower_bound(m_Entries.begin(), m_Entries.end(), classID,
                                                   [](const LoadedManager& e, int id) { return e.classID < id; });
        if (it == m_Entries.end() || it->classID != classID)
            return nullptr;
        return ObjectCast<GameManager>(Object::IDToPointerThreadSafe(it->instanceID, false));
    }

private:
    dynamic_array<LoadedManager> m_Entries;
};

// The global managers stored in a file, read through the persistent manager.
void LoadManagersOfFile(const char* fileName, LoadedManagerList& out)
{
    IPersistentManagerServices& persistentManager = GetPersistentManagerServices();
    // The lock spans the listing and the ID lookups, so both see the same state of the file. There
    // is no early return before Unlock, and any exit added here must release it too.
    persistentManager.Lock();
    dynamic_array<int64_t> pathIDs(kMemManager);
    dynamic_array<int> classIDs(kMemManager);
    persistentManager.ListFileObjects(fileName, pathIDs, classIDs);
    // The two arrays run in parallel; the shorter one bounds the loop.
    for (size_t i = 0; i < pathIDs.size() && i < classIDs.size(); ++i)
    {
        // Filtering on the stored class ID first means that no instance ID is requested for other
        // objects in the file.
        if (!Object::IsDerivedFromClassID(classIDs[i], ClassID_GlobalGameManager))
            continue;
        // An instance ID of 0 stands for no object and is skipped.
        int instanceID = persistentManager.InstanceIDForLocalID(fileName, pathIDs[i]);
        if (instanceID != 0)
            out.Add(Object::IDToPointerThreadSafe(instanceID, false));
    }
    persistentManager.Unlock();
    out.Sort();
}

void CollectManagers(Object* const* loaded, size_t count, LoadedManagerList& out)
{
    for (size_t i = 0; i < count; ++i)
        out.Add(loaded[i]);
    out.Sort();
}

// The order decides which failure is reported first, and the position in this list appears in the
// error text as i.
const int kPreloadSet[] = {kPlayerSettingsIndex, kInputManagerIndex, kBuildSettingsIndex,
                           kGraphicsSettingsIndex, kQualitySettingsIndex, kRuntimeInitializeOnLoadManagerIndex};

// Returns an empty string on success. On failure the entries before the failing one stay set, the
// failing one is null and later ones are untouched.
EngineString Preload(const LoadedManagerList& loaded)
{
    ManagerContext& context = GetManagerContext();
    for (int position = 0; position < int(sizeof(kPreloadSet) / sizeof(kPreloadSet[0])); ++position)
    {
        int index = kPreloadSet[position];
        int classID = context.m_ManagerClassIDs[index];
        // An unregistered class (-1) is treated like a missing manager, so it fails the preload as
        // well.
        GameManager* manager = classID != -1 ? loaded.Find(classID) : nullptr;
        SetManagerInContext(index, manager);
        // The null test must come first, as the class check dereferences the manager. If
        // GraphicsSettings is absent, the message names index 6 and i=3.
        if (manager == nullptr || !manager->IsDerivedFrom(classID))
            return Format("Could..... not preload global game manager #%i   i=%i", index, position);
    }
    return EngineString();
}

// Registered managers grouped by exact class: the objects of one class ID.
void ManagersOfClass(const dynamic_array<Object*>& all, int classID, dynamic_array<Object*>& out)
{
    // The caller reuses one output array for every class, so it is emptied here first.
    out.clear();
    for (size_t i = 0; i < all.size(); ++i)
    {
        if (all[i]->GetClassID() == classID)
            out.push_back(all[i]);
    }
}

// Every entry with a class becomes the single registered manager of that
// class, or null; global entries report what is missing or doubled.
EngineString ValidateManagerTable()
{
    ManagerContext& context = GetManagerContext();
    dynamic_array<Object*> all(kMemManager);
    // Queried once for all classes, and after PlayerLoad has created its missing managers, so
    // those are part of the check.
    Object::FindAllDerivedObjectPointers(ClassID_GameManager, &all, true);
    dynamic_array<Object*> ofClass(kMemManager);
    EngineString report;
    for (int index = 0; index < kManagerCount; ++index)
    {
        int classID = context.m_ManagerClassIDs[index];
        if (classID == -1)
            continue;
        ManagersOfClass(all, classID, ofClass);
        // Anything other than exactly one object clears the entry, so a doubled manager leaves
        // null and not an arbitrary pick.
        SetManagerInContext(index, ofClass.size() == 1 ? ObjectCast<GameManager>(ofClass[0]) : nullptr);
        // Level managers may be absent or doubled at this point without being reported; only their
        // entry becomes null.
        if (index >= kGlobalManagerCount)
            continue;
        if (ofClass.empty())
        {
            // Findings are appended one after another, for example " Missing TimeManager Too many
            // instances of AudioManager". An empty report means success.
            report += " Missing ";
            report += Object::GetClassNameByID(classID);
        }
        else if (ofClass.size() > 1)
        {
            report += " Too many instances of ";
            report += Object::GetClassNameByID(classID);
        }
    }
    return report;
}

EngineString PlayerLoad(const LoadedManagerList& loaded)
{
    ManagerContext& context = GetManagerContext();
    for (int index = 0; index < kGlobalManagerCount; ++index)
    {
        int classID = context.m_ManagerClassIDs[index];
        // An unregistered class is not an error here: the entry is cleared, and the validation
        // skips it too.
        if (classID == -1)
        {
            SetManagerInContext(index, nullptr);
            continue;
        }
        GameManager* manager = loaded.Find(classID);
        if (manager == nullptr)
        {
            // Creation can also fail and give null; the entry is then left for the validation
            // below to settle.
            manager = CreateManagerFromCode(classID);
            PrintConsoleLog("Loading manager failed, creating from code %d\n", classID);
        }
        SetManagerInContext(index, manager);
    }

    // The validation writes the table again from the registered objects, so its result replaces
    // what the loop stored. On failure the table is not rolled back.
    EngineString report = ValidateManagerTable();
    if (!report.empty())
        return Format("PlayerLoadGlobalManagers: %s\n", report.c_str());
    // Reached only when the validation found nothing to report.
    GetPersistentManagerServices().ReserveLowInstanceIDs();
    return EngineString();
}
}

// Returns a manager that is ready for use but does not enter it in the table; the callers do that.
GameManager* CreateManagerFromCode(int classID)
{
    Object* object = Object::CreateByClassID(classID, 0, kMemManager, kCreateObjectDefault);
    if (object == nullptr)
        return nullptr;
    GameManager* manager = ObjectCast<GameManager>(object);
    if (manager == nullptr)
    {
        // The class could be created but is not a manager, so the new object is destroyed here,
        // since no caller would ever receive it.
        DeleteObjectLocked(object);
        return nullptr;
    }
    // Defaults are set before the created-or-loaded step, so that step sees initialised values.
    manager->Reset();
    manager->OnCreatedOrLoaded(kAwakeDefault);
    manager->SetName(Object::GetClassNameByID(classID));
    return manager;
}

bool PreloadGlobalManagers(const char* fileName, EngineString& outError)
{
    LoadedManagerList loaded;
    LoadManagersOfFile(fileName, loaded);
    // outError is always overwritten and ends up empty on success.
    outError = Preload(loaded);
    return outError.empty();
}

bool PreloadGlobalManagersFromObjects(Object* const* loaded, size_t count, EngineString& outError)
{
    LoadedManagerList list;
    CollectManagers(loaded, count, list);
    outError = Preload(list);
    return outError.empty();
}

bool PlayerLoadGlobalManagers(const char* fileName, EngineString& outError)
{
    LoadedManagerList loaded;
    LoadManagersOfFile(fileName, loaded);
    outError = PlayerLoad(loaded);
    return outError.empty();
}

bool PlayerLoadGlobalManagersFromObjects(Object* const* loaded, size_t count, EngineString& outError)
{
    LoadedManagerList list;
    CollectManagers(loaded, count, list);
    outError = PlayerLoad(list);
    return outError.empty();
}

// More lenient than the start-up validation: it covers level managers too, creates missing ones
// and keeps one of several duplicates after logging an error.
void RebuildManagerTable()
{
    ManagerContext& context = GetManagerContext();
    dynamic_array<Object*> all(kMemManager);
    Object::FindAllDerivedObjectPointers(ClassID_GameManager, &all, true);
    dynamic_array<Object*> ofClass(kMemManager);
    for (int index = 0; index < kManagerCount; ++index)
    {
        int classID = context.m_ManagerClassIDs[index];
        if (classID == -1)
        {
            // Clears whatever the entry held before, as there is no class to look for.
            SetManagerInContext(index, nullptr);
            continue;
        }
        ManagersOfClass(all, classID, ofClass);
        if (ofClass.size() > 1)
        {
            EngineString message("Multiple managers are loaded of type: ");
            message += Object::GetClassNameByID(classID);
            ErrorString(message.c_str());
        }
        // Of several, the one with the lowest instance ID stays.
        SetManagerInContext(index, ofClass.empty() ? CreateManagerFromCode(classID) : ObjectCast<GameManager>(ofClass[0]));
    }
}

void CollectLevelManagerIDs(dynamic_array<int>& outInstanceIDs, bool filter)
{
    for (int index = 0; index < kManagerCount; ++index)
    {
        // The cast gives null for an empty entry and for a global manager, so walking the whole
        // table yields level managers only.
        const LevelGameManager* manager = ObjectCast<LevelGameManager>(GetManagerFromContext(index));
        if (manager == nullptr)
            continue;
        if (filter && !manager->IsCollectedByLevelLoad())
            continue;
        // Appends without clearing, so IDs already in the caller's array are kept.
        outInstanceIDs.push_back(manager->GetInstanceID());
    }
}

void DestroyLevelManagers()
{
    dynamic_array<int> instanceIDs(kMemManager);
    // IDs are gathered before anything is destroyed, so the table is not being walked while
    // objects go away. No filter is used, so managers that level loads skip are destroyed as well.
    CollectLevelManagerIDs(instanceIDs, false);
    // A level manager is neither a component nor a game object, so the
    // checked destroy comes down to destroying the single object.
    for (size_t i = 0; i < instanceIDs.size(); ++i)
        DestroySingleObject(Object::IDToPointer(instanceIDs[i]));
}

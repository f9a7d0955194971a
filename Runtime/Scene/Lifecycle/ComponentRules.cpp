/*
 * Answers which component classes a class needs beside it, which ones it cannot share a game
 * object with and which may occur more than once, and decides from that whether a component may be
 * added or removed. The constant rows of class IDs are expanded over derived classes into
 * per-class lists at the first query, and later queries are lookups by exact class ID. Adding
 * consults the conflict lists and the multiple-allowed set; removing consults the required lists
 * and, for script components, the types the script bridge reports. Everything shares one heap
 * object, made on demand and freed by DestroyComponentRules, which ends the life of every list
 * reference handed out.
 */
#include "Runtime/Scene/Lifecycle/ComponentRules.h"

#include <algorithm>
#include <map>
#include <new>
#include <set>

#include "Runtime/Core/Allocator/STLAllocator.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Scene/GameObject/Component.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/GameObject/GameObjectLookup.h"
#include "Runtime/Scene/GameObject/GameObjectUtilityHelpers.h"
#include "Runtime/Scene/Scripting/ScriptComponentBridge.h"

using Orvix::Component;
using Orvix::GameObject;

namespace
{
// A std::map keeps its nodes in place, so a list reference given to a caller stays valid while
// lists for other classes are inserted.
typedef std::map<int, dynamic_array<int>, std::less<int>, stl_allocator<std::pair<const int, dynamic_array<int> >, kMemBaseObject> >
    ClassListMap;
typedef std::set<int, std::less<int>, stl_allocator<int, kMemBaseObject> > ClassSet;

struct ComponentRules
{
    ClassListMap required;
    ClassListMap conflicting;
    ClassSet multipleAllowed;
    // Separate from creation: CreateComponentRules leaves the tables empty, and the first query
    // fills them.
    bool built = false;
};

ComponentRules* s_ComponentRules = nullptr;
}

void CreateComponentRules()
{
    // An existing object is kept, so GetComponentRules can call this before each query without
    // losing lists already handed out.
    if (s_ComponentRules != nullptr)
        return;
    void* memory = MallocInternal(sizeof(ComponentRules), 16, kMemBaseObject, 0, "", __LINE__);
    if (memory != nullptr)
        s_ComponentRules = new (memory) ComponentRules();
}

void DestroyComponentRules()
{
    if (s_ComponentRules == nullptr)
        return;
    // The object was built by placement new, so its destructor must run by hand, while the memory
    // is still held, for the maps to free their nodes.
    s_ComponentRules->~ComponentRules();
    FreeWithLabel(s_ComponentRules, kMemBaseObject);
    // Back to null, so a later query creates and fills a new set instead of using freed memory.
    s_ComponentRules = nullptr;
}

namespace
{
// One row of a rule table: every class of `classes` (and every class derived
// from it) gets the `targets`, in order. Lists end at the first 0 (class 0 is
// Object, never a component).
struct ComponentRuleRow
{
    int classes[15];
    // A row may use all four slots, as {54, 56, 57, 75} does; it then has no closing 0 and the
    // loop bound in AddRuleRows ends it.
    int targets[4];
};

// A class named in several rows collects their targets in row order: 230 gets 4 from the first
// row, then 50 from the second. Only direct needs are listed; the needs of a target are not
// followed.
const ComponentRuleRow kRequiredRows[] = {
    {{25, 33, 12, 15, 76, 198, 199, 20, 108, 212, 54, 50, 53, 230}, {4}},
    {{230, 247}, {50}},
    {{133, 82, 81, 167}, {4}},
    {{169, 168, 170, 164, 165, 166}, {180}},
    {{102}, {4, 23}},
    {{56}, {4}},
    {{57, 75}, {54}},
    {{124, 92}, {20}},
    {{122}, {4}},
    {{223}, {224}},
    {{183}, {4, 137}},
};

// The lookup starts from the class being added, so a pair barred in both orders needs a row on
// each side, as 33 and 212 have.
const ComponentRuleRow kConflictRows[] = {
    {{33}, {102, 212}},
    {{102}, {33}},
    {{23}, {212}},
    {{212}, {33, 23}},
    {{54, 56, 57, 75}, {50, 53, 230}},
    {{50, 53, 230}, {54, 56, 57, 75}},
    {{246}, {54, 56, 57}},
    {{248}, {54, 56, 248}},
};

// Unlike the rows above, these IDs are not expanded: a class derived from one of them counts only
// if it is listed itself.
const int kMultipleAllowed[] = {231, 232, 233, 234, 235, 247, 59, 138, 144, 153, 145, 82,
                                191, 45,  114, 148, 65,  135, 136, 64, 58, 61, 68, 60};

void AddRuleRows(ClassListMap& table, const ComponentRuleRow* rows, size_t rowCount)
{
    dynamic_array<int> derived(kMemTempAlloc);
    for (size_t r = 0; r < rowCount; ++r)
    {
        for (size_t c = 0; c < 15 && rows[r].classes[c] != 0; ++c)
        {
            derived.clear();
            Object::ListDerivedClassIDs(rows[r].classes[c], derived, false);
            for (size_t d = 0; d < derived.size(); ++d)
            {
                ClassListMap::iterator it = table.find(derived[d]);
                if (it == table.end())
                    it = table.insert(std::make_pair(derived[d], dynamic_array<int>(kMemBaseObject))).first;
                dynamic_array<int>& list = it->second;
                for (size_t t = 0; t < 4 && rows[r].targets[t] != 0; ++t)
                {
                    // A class can be reached more than once, by its own ID and through a base
                    // class; a target already present is skipped and keeps its first position.
                    if (std::find(list.begin(), list.end(), rows[r].targets[t]) == list.end())
                        list.push_back(rows[r].targets[t]);
                }
            }
        }
    }
}

ComponentRules& GetComponentRules()
{
    CreateComponentRules();
    ComponentRules& rules = *s_ComponentRules;
    if (!rules.built)
    {
        rules.built = true;
        AddRuleRows(rules.required, kRequiredRows, sizeof(kRequiredRows) / sizeof(kRequiredRows[0]));
        AddRuleRows(rules.conflicting, kConflictRows, sizeof(kConflictRows) / sizeof(kConflictRows[0]));
        for (int classID : kMultipleAllowed)
            rules.multipleAllowed.insert(classID);
    }
    return rules;
}

// A class without rules gets an empty list inserted, so there is always a list to refer to; even a
// query can therefore change the map.
const dynamic_array<int>& ListOf(ClassListMap& table, int classID)
{
    ClassListMap::iterator it = table.find(classID);
    if (it == table.end())
        it = table.insert(std::make_pair(classID, dynamic_array<int>(kMemBaseObject))).first;
    return it->second;
}
}

const dynamic_array<int>& GetRequiredComponents(int classID)
{
    return ListOf(GetComponentRules().required, classID);
}

const dynamic_array<int>& GetConflictingComponents(int classID)
{
    return ListOf(GetComponentRules().conflicting, classID);
}

bool IsMultipleAllowed(int classID)
{
    const ClassSet& allowed = GetComponentRules().multipleAllowed;
    return allowed.find(classID) != allowed.end();
}

Component* FindConflictingComponent(const GameObject& go, int classID)
{
    const dynamic_array<int>& conflicts = GetConflictingComponents(classID);
    if (conflicts.empty())
        return nullptr;
    // Gives back the component that stands in the way, not just a yes or no.
    return go.FindConflictingComponent(conflicts.data(), conflicts.size());
}

// Being allowed several times lifts only the first check; the conflict list is still consulted.
bool CanAddComponentOfClass(const GameObject& go, int classID)
{
    if (go.QueryComponentByType(classID) != nullptr && !IsMultipleAllowed(classID))
        return false;
    return FindConflictingComponent(go, classID) == nullptr;
}

// --- Removing ----------------------------------------------------------------------------

bool CanRemoveComponent(const Component& component, int replacementClassID, EngineString* error)
{
    GameObject* go = component.GetGameObjectPtr();
    // This refusal leaves `error` untouched, unlike the two below, which write a message.
    if (go == nullptr || go->GetComponentIndex(&component) < 0)
        return false;
    const int classID = component.GetClassID();
    if (classID == ClassID_Transform)
    {
        SetError(error, FormatText("Can't destroy Transform component of '%s'. If you want to destroy the game object, please call "
                                   "'Destroy' on the game object instead. Destroying the transform component is not allowed.",
                                   go->GetName()));
        return false;
    }

    IScriptComponentBridge& bridge = GetScriptComponentBridge();
    const bool isScript = classID == ClassID_MonoBehaviour;
    ScriptingClassPtr ownScript = isScript ? bridge.GetScriptClass(component) : nullptr;
    // -1 means that nothing takes the component's place. A replacement is weighed only against the
    // script requirements below.
    ScriptingClassPtr replacementClass =
        replacementClassID != -1 ? bridge.GetManagedClassForClassID(replacementClassID) : nullptr;

    EngineString dependents;
    dynamic_array<ScriptingClassPtr> types(kMemTempAlloc);
    for (size_t i = 0; i < go->GetComponentCount(); ++i)
    {
        const Component& other = go->GetComponentAtIndex(i);
        const dynamic_array<int>& required = GetRequiredComponents(go->GetComponentClassIDAtIndex(i));
        // With a 54 being removed, a 57 on the same game object lists 54 as required, so its class
        // name joins the dependents.
        if (std::find(required.begin(), required.end(), classID) != required.end())
        {
            if (!dependents.empty())
                dependents += ", ";
            dependents += other.GetClassName();
        }
        if (go->GetComponentClassIDAtIndex(i) != ClassID_MonoBehaviour)
            continue;
        ScriptingClassPtr otherScript = bridge.GetScriptClass(other);
        if (otherScript == nullptr)
            continue;
        types.clear();
        bridge.GetRequiredComponentTypes(otherScript, types);
        for (size_t t = 0; t < types.size(); ++t)
        {
            ScriptingClassPtr type = types[t];
            if (type == nullptr || !IsComponentOfScriptClass(component, type))
                continue;
            if (replacementClassID != -1 && ClassIsOrDerives(replacementClass, type))
                continue;
            bool satisfiedElsewhere = false;
            for (size_t k = 0; k < go->GetComponentCount() && !satisfiedElsewhere; ++k)
            {
                const Component& candidate = go->GetComponentAtIndex(k);
                // Neither the component about to go nor the script that has the requirement may
                // count as the one that meets it.
                if (&candidate != &component && &candidate != &other)
                    satisfiedElsewhere = IsComponentOfScriptClass(candidate, type);
            }
            if (satisfiedElsewhere)
                continue;
            if (!dependents.empty())
                dependents += ", ";
            dependents += ScriptClassName(otherScript);
            dependents += " (Script)";
        }
    }

    // Another component of the same kind would keep the dependents satisfied.
    int standIns = 0;
    // The component itself is counted too. Scripts match by script class, since they all share one
    // class ID; others match by exact class ID.
    for (size_t i = 0; i < go->GetComponentCount(); ++i)
    {
        if (isScript)
        {
            if (go->GetComponentClassIDAtIndex(i) == ClassID_MonoBehaviour &&
                bridge.GetScriptClass(go->GetComponentAtIndex(i)) == ownScript)
                ++standIns;
        }
        else if (go->GetComponentClassIDAtIndex(i) == classID)
        {
            ++standIns;
        }
    }

    // One 54 beside a 57 gives a count of 1 and is refused; with two, the count is 2 and either
    // may go, despite the dependents collected.
    if (standIns < 2 && !dependents.empty())
    {
        EngineString name = isScript ? EngineString(ScriptClassName(ownScript)) + " (Script)" : EngineString(component.GetClassName());
        SetError(error, FormatText("Can't remove %s because %s depends on it", name.c_str(), dependents.c_str()));
        return false;
    }
    // Clears text left from an earlier call, so after success the message is empty.
    if (error != nullptr)
        error->clear();
    return true;
}

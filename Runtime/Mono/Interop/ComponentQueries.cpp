/*
 * Finds the components of game objects that have a given managed type and hands them back as
 * managed objects. The type becomes a ComponentQueryKey by way of the tag on its class: tagged
 * engine classes are tested by class ID, untagged ones by the script class of a MonoBehaviour.
 * Queries with options run through ComponentSearch, which gathers native pointers in
 * ComponentMatches; they are turned into managed objects after the walk has ended. The fast paths
 * for engine classes skip the gathering and ask the game object directly, while the batch fill
 * runs its own loop over many objects.
 */
#include "Runtime/Mono/Interop/ComponentQueries.h"

#include <cstring>
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Behaviours/MonoScript.h"
#include "Runtime/Mono/Embedding/MonoManager.h"
#include "Runtime/Mono/Interop/CommonScriptingClasses.h"
#include "Runtime/Mono/Interop/ScriptingObjectQueries.h"
#include "Runtime/Mono/Interop/ScriptingObjects.h"
#include "Runtime/Scene/Behaviour/Behaviour.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"
#include "Runtime/Scene/Transform/Transform.h"

using Orvix::GameObject;

namespace
{
enum ComponentQueryKind
{
    kQueryByClassID = 0,
    kQueryExactClassID = 1,
    kQueryScriptClass = 2
};

// The test a query applies to a component. The kind decides which field counts: classID is -1 for
// script queries, and klass may be null for engine ones, whose tests do not read it.
struct ComponentQueryKey
{
    int kind;
    int classID;
    ScriptingClassPtr klass;

    // The index must be below the component count. The class ID is read first, so a component of
    // the wrong kind is turned down without touching the component itself.
    bool Matches(GameObject& go, size_t index) const
    {
        const int componentClassID = go.GetComponentClassIDAtIndex(index);
        switch (kind)
        {
            case kQueryByClassID: return Object::IsDerivedFromClassID(componentClassID, classID);
            case kQueryExactClassID: return componentClassID == classID;
            default:
            {
                // This test is what makes the cast below valid. It compares for the exact ID, as
                // script components carry that one.
                if (componentClassID != ClassID_MonoBehaviour)
                    return false;
                ScriptingClassPtr scriptClass = static_cast<MonoBehaviour&>(go.GetComponentAtIndex(index)).GetClass();
                // A behaviour without a class matches nothing. Equality is tested first, as the
                // cheap and common answer, before the class chain is walked.
                return scriptClass != nullptr && (scriptClass == klass || ScriptingClassIsSubclassOf(scriptClass, klass));
            }
        }
    }
};

// A script component is represented by its own script instance, any other component by the managed
// object of its native one.
ScriptingObjectPtr ManagedComponent(Orvix::Component& component)
{
    if (MonoBehaviour* behaviour = ObjectCast<MonoBehaviour>(component))
        return behaviour->GetInstance();
    return ObjectToScriptingObject(&component);
}

// The engine word of a class: classID * 4 + 1, plus 2 for the exact flag.
ComponentQueryKey KeyOfTag(uintptr_t tag, ScriptingClassPtr klass)
{
    // Bit 0 marks an engine class and bit 1 the exact test. For class ID 20 the tag is 81, or 83
    // when exact, and shifting either right by two gives 20 again. An untagged class falls through
    // to the script test.
    if ((tag & 1) != 0)
        return {(tag & 2) != 0 ? kQueryExactClassID : kQueryByClassID, static_cast<int>(tag >> 2), klass};
    return {kQueryScriptClass, -1, klass};
}

ComponentQueryKey KeyOfClass(ScriptingClassPtr klass)
{
    return KeyOfTag(ScriptingClassGetTag(klass), klass);
}

ScriptingObjectPtr FirstComponentOfEngineClass(GameObject& gameObject, const ComponentQueryKey& key)
{
    Orvix::Component* component = key.kind == kQueryExactClassID ? gameObject.QueryComponentExactClassID(key.classID)
                                                                  : gameObject.QueryComponentByType(key.classID);
    return component != nullptr ? ManagedComponent(*component) : nullptr;
}

// The matches of one query. Most queries find a few components of one game
// object: those stay in the inline slots, and only a longer result takes
// memory from the temporary allocator.
class ComponentMatches
{
public:
    ComponentMatches() : m_Overflow(kMemTempAlloc) {}

    void push_back(Orvix::Component* component)
    {
        // With eight inline slots, the ninth match (index 8) becomes element 0 of the overflow
        // array, which is why the index operator subtracts kInlineCount. Inline slots at or past
        // m_Count are never set, so readers must stay below size().
        if (m_Count < kInlineCount)
            m_Inline[m_Count] = component;
        else
            m_Overflow.push_back(component);
        ++m_Count;
    }
    size_t size() const { return m_Count; }
    bool empty() const { return m_Count == 0; }
    Orvix::Component* operator[](size_t index) const
    {
        return index < kInlineCount ? m_Inline[index] : m_Overflow[index - kInlineCount];
    }

private:
    static const size_t kInlineCount = 8;
    Orvix::Component* m_Inline[kInlineCount];
    size_t m_Count = 0;
    dynamic_array<Orvix::Component*> m_Overflow; // the matches past the inline ones
};

// One walk over a game object and, if asked, its children or parents. It keeps a reference to the
// request, which therefore has to outlive the search.
struct ComponentSearch
{
    const ComponentQueryRequest& request;
    ComponentQueryKey key;
    ComponentMatches matches;

    // A behaviour switched off, when only the enabled ones are asked for:
    // scripts test enabled, then isActiveAndEnabled.
    bool IsLeftOut(Orvix::Component& component) const
    {
        if (!request.enabledOnly)
            return false;
        // A component that is not a Behaviour has no enabled state and is never left out.
        const Behaviour* behaviour = ObjectCast<Behaviour>(&component);
        return behaviour != nullptr && (!behaviour->GetEnabled() || !behaviour->IsAddedToManager());
    }

    // Answers true when a single search found its match.
    bool Visit(GameObject& go)
    {
        // An inactive object is passed over, but the walk still goes on to its children or
        // parents, where activity is tested again per object.
        if (request.includeInactive || go.IsActiveInHierarchy())
        {
            for (size_t i = 0; i < go.GetComponentCount(); ++i)
            {
                if (!key.Matches(go, i) || IsLeftOut(go.GetComponentAtIndex(i)))
                    continue;
                matches.push_back(&go.GetComponentAtIndex(i));
                if (request.single)
                    return true;
            }
        }
        if (!request.recursive)
            return false;
        Transform* transform = go.GetTransformComponent();
        if (transform == nullptr)
            return false;
        if (request.direction == 0)
        {
            for (size_t i = 0; i < transform->GetChildrenCount(); ++i)
            {
                GameObject* child = transform->GetChild(i).GetGameObjectPtr();
                // The true answer travels up through all levels of the recursion, so a single
                // search stops at the first match. An object's own components come before those of
                // its children, and a child's whole subtree before the next child.
                if (child != nullptr && Visit(*child))
                    return true;
            }
            return false;
        }
        // The object itself was tested above, so the climb starts at its parent. It is a loop and
        // not a recursion, and an inactive ancestor is skipped without ending it.
        for (Transform* parent = transform->GetParent(); parent != nullptr; parent = parent->GetParent())
        {
            GameObject* ancestor = parent->GetGameObjectPtr();
            if (ancestor == nullptr || (!request.includeInactive && !ancestor->IsActiveInHierarchy()))
                continue;
            for (size_t i = 0; i < ancestor->GetComponentCount(); ++i)
            {
                if (!key.Matches(*ancestor, i))
                    continue;
                matches.push_back(&ancestor->GetComponentAtIndex(i));
                if (request.single)
                    return true;
            }
        }
        return false;
    }
};

// The matches to the front of the array as far as it reaches, the rest
// cleared. A slot that already holds its value is not written: an array
// refilled with what it held costs no stores through the collector's barrier.
void StoreMatches(ScriptingArrayPtr items, const ComponentMatches& matches)
{
    const size_t length = items != nullptr ? GetScriptingArrayLength(items) : 0;
    ScriptingObjectPtr* current =
        length > 0 ? static_cast<ScriptingObjectPtr*>(GetScriptingArrayElementPtr(items, 0, sizeof(void*))) : nullptr;
    // With 3 matches and an array of 5, slots 0 to 2 take the matches and slots 3 and 4 become
    // null, so no stale object is kept alive there. With an array of 2 the third match is dropped.
    // A null array has length 0 and nothing is stored.
    for (size_t i = 0; i < length; ++i)
    {
        ScriptingObjectPtr value = i < matches.size() ? ManagedComponent(*matches[i]) : nullptr;
        if (current[i] != value)
            ScriptingArraySetObject(items, i, value);
    }
}

// The list's item array is reused when it is long enough: the matches go to
// the front, the rest is cleared, and the size and version follow.
void FillList(ScriptingObjectPtr list, const ComponentMatches& matches, ScriptingClassPtr elementClass)
{
    const ManagedListSlots slots = GetManagedListSlots(list);
    char* itemsSlot = slots.items;
    if (itemsSlot == nullptr)
        return;
    ScriptingArrayPtr items = nullptr;
    memcpy(&items, itemsSlot, sizeof(items));
    // An item array of 8 is kept for up to 8 matches; for 9 a new one of exactly 9 is made. A list
    // without an array gets one even for no matches.
    if (items == nullptr || GetScriptingArrayLength(items) < matches.size())
    {
        // The new array takes the element type of the old one, so the list keeps an array of the
        // type it was built with. The caller's element class serves a list that has no array yet.
        ScriptingClassPtr itemClass = items != nullptr ? ScriptingClassGetElementType(ScriptingObjectGetClass(reinterpret_cast<ScriptingObjectPtr>(items)))
                                                       : elementClass;
        items = ScriptingArrayNew(itemClass, sizeof(void*), matches.size());
        // The list keeps its old array and count when no new array could be made.
        if (items == nullptr)
            return;
        // Through the write barrier: a young array held by an older list.
        ScriptingStoreReference(reinterpret_cast<ScriptingObjectPtr*>(itemsSlot), reinterpret_cast<ScriptingObjectPtr>(items));
    }
    StoreMatches(items, matches);
    // Set last, when the array is in place and long enough, so the count never exceeds the item
    // array.
    SetManagedListCount(slots, matches.size());
}
}

namespace
{
// The query with the class of its type and the key of that class found.
ScriptingObjectPtr RunComponentQuery(const ComponentQueryRequest& request, ScriptingClassPtr klass,
                                     const ComponentQueryKey& key)
{
    ComponentSearch search = {request, key, ComponentMatches()};
    // The game object is dereferenced without a test: GetComponents has turned a null one away,
    // and the fast path passes the address of a reference.
    search.Visit(*request.gameObject);
    if (request.single)
        return search.matches.empty() ? nullptr : ManagedComponent(*search.matches[0]);

    ScriptingClassPtr elementClass = request.arrayOfRequestedType ? klass : GetMonoManager().GetCommonClasses().component;
    if (request.resultList != nullptr)
    {
        FillList(request.resultList, search.matches, elementClass);
        return nullptr;
    }
    ScriptingArrayPtr array = ScriptingArrayNew(elementClass, sizeof(void*), search.matches.size());
    // The array was made to the exact number of matches, so there is no tail to clear as in
    // StoreMatches.
    for (size_t i = 0; i < search.matches.size(); ++i)
        ScriptingArraySetObject(array, i, ManagedComponent(*search.matches[i]));
    return reinterpret_cast<ScriptingObjectPtr>(array);
}
}

ScriptingObjectPtr GetComponents(const ComponentQueryRequest& request)
{
    // The type is tested before the game object, so a null type raises even when the object is
    // null too.
    if (request.type == nullptr)
    {
        RaiseArgumentException("Type cannot be null.");
        return nullptr;
    }
    if (request.gameObject == nullptr)
        return nullptr;
    ScriptingClassPtr klass = ScriptingClassFromSystemType(request.type);
    return RunComponentQuery(request, klass, KeyOfClass(klass));
}

int FillComponentsOfAll(GameObject* const* objects, size_t count, ScriptingObjectPtr type, bool enabledOnly,
                        ScriptingArrayPtr results, int32_t* counts)
{
    if (type == nullptr)
    {
        RaiseArgumentException("Type cannot be null.");
        return -1;
    }
    ScriptingClassPtr klass = ScriptingClassFromSystemType(type);
    const ComponentQueryKey key = KeyOfClass(klass);
    // The objects of one batch are mostly alike: the last script class's
    // answer is kept, where each test of an interface walks the class.
    ScriptingClassPtr lastScriptClass = nullptr;
    // Holds the answer for lastScriptClass. That starts null, and components without a script
    // class are skipped before the comparison, so the first real class always causes a test.
    bool lastScriptClassMatches = false;
    ComponentMatches matches;
    for (size_t i = 0; i < count; ++i)
    {
        // The matches of all objects lie one after another in one list. For objects with 2, 0 and
        // 3 matches this is 0, 2 and 2, and the counts become 2, 0 and 3, from which a caller can
        // find where each object's share starts.
        const size_t before = matches.size();
        GameObject* go = objects[i];
        for (size_t c = 0; go != nullptr && c < go->GetComponentCount(); ++c)
        {
            const int classID = go->GetComponentClassIDAtIndex(c);
            Orvix::Component& component = go->GetComponentAtIndex(c);
            if (key.kind == kQueryScriptClass)
            {
                if (classID != ClassID_MonoBehaviour)
                    continue;
                ScriptingClassPtr scriptClass = static_cast<MonoBehaviour&>(component).GetClass();
                if (scriptClass == nullptr)
                    continue;
                if (scriptClass != lastScriptClass)
                {
                    lastScriptClass = scriptClass;
                    lastScriptClassMatches = scriptClass == klass || ScriptingClassIsSubclassOf(scriptClass, klass);
                }
                if (!lastScriptClassMatches)
                    continue;
            }
            else if (!key.Matches(*go, c))
            {
                continue;
            }
            // As the single queries leave a behaviour out (ComponentSearch::IsLeftOut).
            if (enabledOnly && Object::IsDerivedFromClassID(classID, ClassID_Behaviour))
            {
                // The class ID test above makes this cast valid, in place of the ObjectCast that
                // IsLeftOut uses.
                const Behaviour& behaviour = static_cast<const Behaviour&>(component);
                if (!behaviour.GetEnabled() || !behaviour.IsAddedToManager())
                    continue;
            }
            matches.push_back(&component);
        }
        counts[i] = static_cast<int32_t>(matches.size() - before);
    }
    StoreMatches(results, matches);
    // The number found, not the number stored: a result above the array's length tells the caller
    // that matches were dropped.
    return static_cast<int>(matches.size());
}

int GetComponentQueryKey(ScriptingObjectPtr type)
{
    return type != nullptr ? static_cast<int>(ScriptingClassGetTag(ScriptingClassFromSystemType(type))) : 0;
}

ScriptingObjectPtr GetComponentFastPath(GameObject& gameObject, ScriptingObjectPtr type, int queryKey)
{
    // The low bit tells a usable engine key from 0. The class can stay null here, because the
    // engine look-up reads just the kind and the class ID.
    if (type != nullptr && (queryKey & 1) != 0)
        return FirstComponentOfEngineClass(gameObject, KeyOfTag(static_cast<uintptr_t>(queryKey), nullptr));
    return GetComponentFastPath(gameObject, type);
}

ScriptingObjectPtr GetComponentFastPath(GameObject& gameObject, ScriptingObjectPtr type)
{
    ScriptingClassPtr klass = ScriptingClassFromSystemType(type);
    const ComponentQueryKey key = KeyOfClass(klass);
    if (type != nullptr && key.kind != kQueryScriptClass)
        return FirstComponentOfEngineClass(gameObject, key);
    if (type == nullptr)
    {
        RaiseArgumentException("Type cannot be null.");
        return nullptr;
    }
    // Only script types get this far. includeInactive is set because the object's own components
    // count even when it is inactive; recursive stays false, so children and parents are not
    // visited.
    ComponentQueryRequest request;
    request.gameObject = &gameObject;
    request.type = type;
    request.single = true;
    request.includeInactive = true;
    return RunComponentQuery(request, klass, key);
}

ScriptingObjectPtr GetComponentByName(GameObject& gameObject, const char* name)
{
    if (name == nullptr)
        return nullptr;
    // Engine names come first, so a script that shares its name with an engine component class is
    // not reached. An engine class that does not derive from Component falls through to the script
    // look-up.
    const int classID = Object::GetClassIDByName(name);
    if (classID >= 0 && Object::IsDerivedFromClassID(classID, ClassID_Component))
    {
        Orvix::Component* component = gameObject.QueryComponentByType(classID);
        return component != nullptr ? ManagedComponent(*component) : nullptr;
    }
    ScriptingClassPtr klass = nullptr;
    MonoManager* manager = GetMonoManagerPtr();
    if (MonoScript* script = manager != nullptr ? manager->FindScriptByClassName(name) : nullptr)
        klass = script->GetClass();
    // When no script gives a class, the name is compared with the full script names of the
    // object's own behaviours. The loop does not stop at a hit, so the last behaviour of that name
    // decides the class. An empty name is kept out of this comparison.
    if (klass == nullptr && name[0] != '\0')
    {
        for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
        {
            MonoBehaviour* behaviour = ObjectCast<MonoBehaviour>(gameObject.GetComponentAtIndex(i));
            if (behaviour == nullptr)
                continue;
            if (strcmp(behaviour->GetScriptFullName().c_str(), name) == 0)
                klass = behaviour->GetClass();
        }
    }
    if (klass == nullptr)
        return nullptr;
    // A second pass, as the class may belong to a base: naming a base script finds the first
    // behaviour of that class or of one derived from it.
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        MonoBehaviour* behaviour = ObjectCast<MonoBehaviour>(gameObject.GetComponentAtIndex(i));
        if (behaviour == nullptr)
            continue;
        ScriptingClassPtr own = behaviour->GetClass();
        if (own != nullptr && (own == klass || ScriptingClassIsSubclassOf(own, klass)))
            return behaviour->GetInstance();
    }
    return nullptr;
}

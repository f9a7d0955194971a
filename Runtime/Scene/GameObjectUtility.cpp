/*
 * Creates and destroys game objects and components, and looks them up by class, script or tag. An
 * add request first goes through CollectComponentsToAdd, which applies the rule tables and puts
 * requirements in order without attaching anything; ProduceAndAttachComponent then creates each
 * entry. Destruction makes its checks, deactivates and runs callbacks on the calling thread, then
 * puts the objects in a DeleteBatch, which cleans them up and leaves the deleting to a background
 * thread or does it on the spot. Callbacks can destroy the component being worked on, so its
 * instance ID is looked up again after them.
 */
#include "Runtime/Scene/GameObjectUtility.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>

#include "Runtime/Core/Allocator/STLAllocator.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Messages/MessageDescriptor.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Objects/PersistentManagerServices.h"
#include "Runtime/Core/Threads/CommandStreamBuffer.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/RuntimeInitialize.h"
#include "Runtime/Scene/Behaviour.h"
#include "Runtime/Scene/Component.h"
#include "Runtime/Scene/GameObject.h"
#include "Runtime/Scene/ScriptComponentBridge.h"
#include "Runtime/Scene/ScriptingHelpers.h"
#include "Runtime/Scene/TagManager.h"
#include "Runtime/Scene/Transform.h"

using Orvix::Component;
using Orvix::GameObject;

namespace
{
// --- Text helpers ------------------------------------------------------------------

EngineString FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Formats into the stack buffer first and uses a string of the full size only for longer text.
// vsnprintf returns the length without the terminator, so a result of 1023 still fits, while 1024
// takes the second pass.
EngineString FormatText(const char* format, ...)
{
    char local[1024];
    va_list args;
    va_start(args, format);
    const int n = vsnprintf(local, sizeof(local), format, args);
    va_end(args);
    // A negative result is a formatting error and gives an empty text.
    if (n < 0)
        return EngineString();
    if (static_cast<size_t>(n) < sizeof(local))
        return EngineString(local, static_cast<size_t>(n));
    EngineString text;
    text.resize(static_cast<size_t>(n));
    // The first pass used up the argument list, so it has to be started again before the second
    // one.
    va_start(args, format);
    // The size passed counts the terminator; with n alone the last character would be cut off.
    vsnprintf(&text[0], static_cast<size_t>(n) + 1, format, args);
    va_end(args);
    return text;
}

// Lets callers pass null when they do not want the reason of a refusal.
void SetError(EngineString* error, const EngineString& text)
{
    if (error != nullptr)
        *error = text;
}

// The line numbers of these reports are part of their contract (scripts and
// tools match on them), so each call names its own.
void ReportErrorAtLine(const char* message, int line, int context)
{
    ReportMessage(message, 0, "", line, kLogModeError, context, 0, 0);
}

// Never null, because the result goes straight into %s arguments; a class ID without a name gives
// an empty string.
const char* ClassNameOf(int classID)
{
    const char* name = Object::GetClassNameByID(classID);
    return name != nullptr ? name : "";
}

// A class without a record counts as abstract, so it is refused before anything tries to create
// it.
bool IsAbstractClass(int classID)
{
    const ClassRecord* record = Object::GetClassRecord(classID);
    return record == nullptr || record->isAbstract;
}

// A class counts as derived from itself. Null on either side is no match, so a component without a
// managed class simply fails the test.
bool ClassIsOrDerives(ScriptingClassPtr klass, ScriptingClassPtr base)
{
    if (klass == nullptr || base == nullptr)
        return false;
    return klass == base || ScriptingClassIsSubclassOf(klass, base);
}

// Looks up the ID and never reads through the pointer, which may already be freed when this is
// asked. Comparing the result with the pointer also rejects an ID that now leads to a different
// object.
bool StillExists(int instanceID, const Object* object)
{
    return instanceID != 0 && Object::IDToPointer(instanceID) == object;
}

GameObject* GameObjectOfTransform(const Transform& transform)
{
    return transform.GetGameObjectPtr();
}

// --- Component rule tables ------------------------------------------------------------

typedef std::map<int, dynamic_array<int>, std::less<int>, stl_allocator<std::pair<const int, dynamic_array<int> >, kMemBaseObject> >
    ClassListMap;
typedef std::set<int, std::less<int>, stl_allocator<int, kMemBaseObject> > ClassSet;

// Both maps are keyed by the class being added and hold the class IDs it needs or refuses. They
// are already expanded to derived classes, so a lookup needs no walk up the hierarchy.
struct ComponentRules
{
    ClassListMap required;
    ClassListMap conflicting;
    // Holds exact class IDs: unlike the two maps, this set is not expanded to derived classes.
    ClassSet multipleAllowed;
    // Becomes true when GetComponentRules fills the tables, which happens at the first lookup and
    // not when the object is created.
    bool built = false;
};

ComponentRules* s_ComponentRules = nullptr;

// Does nothing when the object exists, because it is called by the initialiser and again by each
// GetComponentRules, whichever comes first.
void CreateComponentRules()
{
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
    // The object was built with placement new, so the destructor is called by hand and the memory
    // goes back under the label it was allocated with.
    s_ComponentRules->~ComponentRules();
    FreeWithLabel(s_ComponentRules, kMemBaseObject);
    // With the pointer null again, a later CreateComponentRules makes a new object whose tables
    // are filled afresh.
    s_ComponentRules = nullptr;
}

RuntimeInitializeAndCleanup s_ComponentRulesInitialize(CreateComponentRules, DestroyComponentRules, 0);

// One row of a rule table: every class of `classes` (and every class derived
// from it) gets the `targets`, in order. Lists end at the first 0 (class 0 is
// Object, never a component).
struct ComponentRuleRow
{
    // The longest row below uses 14 of the 15 slots and initialisation zeroes the rest, which
    // gives the end mark. A completely full row would work too, since the loops also stop at the
    // array size.
    int classes[15];
    int targets[4];
};

// All targets of a row are needed, not one of them, and they are added in the order given. A class
// named in several rows collects from each: 230 gets 4 from the first row and then 50 from the
// second.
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

// The lookup is made only for the class being added, so a conflict that should hold in either
// order of adding needs a row on each side: {33} names 102 and {102} names 33. The last row names
// 248 as its own conflict, which refuses a second one.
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

const int kMultipleAllowed[] = {231, 232, 233, 234, 235, 247, 59, 138, 144, 153, 145, 82,
                                191, 45,  114, 148, 65,  135, 136, 64, 58, 61, 68, 60};

// Derived classes are listed once, at the time of the call. A class has to be registered by then
// to inherit the rules of its base, so the first rule lookup must not come before the class
// registration.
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
                    // A class can be reached more than once, by name in two rows or through a base
                    // class. A target already in the list keeps its first position and is not
                    // repeated.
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
    // The flag is part of the object, so tables created again after a cleanup are filled again.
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

// A class without rules gets an empty list inserted, so callers always receive a reference they
// can keep while other classes are looked up. The price is that even a query can change the map,
// so queries must not run on two threads at once.
const dynamic_array<int>& ListOf(ClassListMap& table, int classID)
{
    ClassListMap::iterator it = table.find(classID);
    if (it == table.end())
        it = table.insert(std::make_pair(classID, dynamic_array<int>(kMemBaseObject))).first;
    return it->second;
}

// --- Add requests -------------------------------------------------------------------------

struct AddEntry
{
    // All scripts share ClassID_MonoBehaviour here; scriptClass tells them apart.
    int classID;
    ScriptingClassPtr scriptClass; // script components only
};
typedef dynamic_array<AddEntry> AddList;

// The managed class an add entry stands for: its script, or its engine class's.
ScriptingClassPtr ManagedClassOfEntry(const AddEntry& entry)
{
    if (entry.scriptClass != nullptr)
        return entry.scriptClass;
    return GetScriptComponentBridge().GetManagedClassForClassID(entry.classID);
}

const char* ScriptClassName(ScriptingClassPtr klass)
{
    return klass != nullptr ? ScriptingClassGetName(klass) : "";
}

// The abstract-requirement refusal: names every concrete class that would do.
EngineString AbstractRequirementText(int requiredClassID, const GameObject& go)
{
    dynamic_array<int> concrete(kMemTempAlloc);
    Object::ListDerivedClassIDs(requiredClassID, concrete, true);
    // Collects text such as 'BoxCollider' or 'SphereCollider'; it stays empty when the registry
    // lists no concrete class.
    EngineString names;
    for (size_t i = 0; i < concrete.size(); ++i)
    {
        if (i != 0)
            names += " or ";
        names += '\'';
        names += ClassNameOf(concrete[i]);
        names += '\'';
    }
    return FormatText("Adding component failed. Add required component of type %s to the game object '%s' first.",
                      names.c_str(), go.GetName());
}

bool CollectComponentsToAdd(GameObject& go, int classID, ScriptingClassPtr scriptClass, AddList& addList, AddList& pending,
                            EngineString* error)
{
    // Walks the requirements depth first. A class enters `pending` on the way in, which ends
    // cycles, and `addList` on the way out, which puts requirements before their users. Class 102
    // with the targets {4, 23}, on a game object that has neither, gives the add list 4, 23, 102
    // when no check refuses. Nothing is attached here, so a refusal at any depth leaves the game
    // object as it was; the contents of both lists are then of no use.
    const char* className = ClassNameOf(classID);
    if (!Object::IsDerivedFromClassID(classID, ClassID_Component))
    {
        SetError(error, FormatText("Can't add component because '%s' is not derived from Component.", className));
        return false;
    }

    if (Component* existing = FindConflictingComponent(go, classID))
    {
        SetError(error, FormatText("Can't add component '%s' to %s because it conflicts with the existing '%s' derived component!",
                                   className, go.GetName(), existing->GetClassName()));
        return false;
    }

    const dynamic_array<int>& conflicts = GetConflictingComponents(classID);
    // Classes queued earlier in the same request are not on the game object yet, so the conflict
    // list has to be compared with them separately. A queued class derived from a conflicting one
    // counts too.
    for (size_t p = 0; p < pending.size(); ++p)
    {
        for (size_t c = 0; c < conflicts.size(); ++c)
        {
            if (Object::IsDerivedFromClassID(pending[p].classID, conflicts[c]))
            {
                SetError(error, FormatText("Can't add component '%s' to %s because it conflicts with the '%s' derived component!",
                                           className, go.GetName(), ClassNameOf(conflicts[c])));
                return false;
            }
        }
    }

    // The conflict half of this test has already passed above, so a failure here means a component
    // of the kind is present and the class does not allow several.
    if (!CanAddComponentOfClass(go, classID))
    {
        SetError(error, FormatText("Can't add component '%s' to %s because such a component is already added to the game object!",
                                   className, go.GetName()));
        return false;
    }

    // Hide flag 8 (bit 17 of the flags word) on a persistent object: a generated prefab.
    if (go.IsPersistent() && (go.GetHideFlags() & 8) != 0)
    {
        SetError(error, FormatText("Can't add component '%s' to %s because the game object is a generated prefab and can only be "
                                   "modified through an AssetPostprocessor.",
                                   className, go.GetName()));
        return false;
    }

    // Requirements are tested for this before the recursion, with a text that lists usable
    // classes, so this refusal is for the class the caller asked for.
    if (IsAbstractClass(classID))
    {
        SetError(error, FormatText("Cannot add component of type '%s' because it is abstract. Add component of type that is derived "
                                   "from '%s' instead.",
                                   className, className));
        return false;
    }

    const AddEntry self = {classID, scriptClass};
    // Entered before the recursion: a requirement that needs this class in turn finds it here and
    // stops, where it would otherwise recurse without end.
    pending.push_back(self);

    // Requirements enter the add list before the component that needs them.
    // Map nodes stay put when the recursion adds entries for other classes.
    const dynamic_array<int>& required = GetRequiredComponents(classID);
    for (size_t r = 0; r < required.size(); ++r)
    {
        const int requiredClassID = required[r];
        if (go.QueryComponentByType(requiredClassID) != nullptr)
            continue;
        bool satisfied = false;
        // A class already queued by this request satisfies the requirement as well, derived
        // classes included. This is what keeps a requirement shared by two classes from being
        // added twice.
        for (size_t p = 0; p < pending.size() && !satisfied; ++p)
            satisfied = Object::IsDerivedFromClassID(pending[p].classID, requiredClassID);
        if (satisfied)
            continue;
        if (IsAbstractClass(requiredClassID))
        {
            SetError(error, AbstractRequirementText(requiredClassID, go));
            return false;
        }
        if (!CollectComponentsToAdd(go, requiredClassID, nullptr, addList, pending, error))
            return false;
    }

    // Engine classes are complete at this point. Script components have had their table
    // requirements queued and go on to the rules that come from the script class itself.
    if (classID != ClassID_MonoBehaviour)
    {
        addList.push_back(self);
        return true;
    }

    // Script components: the script must be usable.
    IScriptComponentBridge& bridge = GetScriptComponentBridge();
    const char* scriptName = ScriptClassName(scriptClass);
    // A script class without a record skips the usability check, but its instance restriction and
    // its required types still apply.
    Object* record = scriptClass != nullptr ? bridge.FindScriptRecordForClass(scriptClass) : nullptr;
    if (record != nullptr)
    {
        // Zero means usable. An editor script gets its own text whatever the nonzero code is, and
        // a code without a branch of its own falls through to the last text.
        const int code = bridge.GetScriptCheckCode(record);
        if (code != 0)
        {
            EngineString text;
            if (bridge.IsEditorScript(record))
                text = FormatText("Can't add script behaviour %s because it is an editor script. To attach a script it needs to be "
                                  "outside the 'Editor' folder.",
                                  scriptName);
            else if (code == -5)
                text = FormatText("Can't add script behaviour %s. The script can't be an interface!", scriptName);
            else if (code == -4)
                text = FormatText("Can't add script behaviour %s. The script class can't be abstract!", scriptName);
            else if (code == -1)
                text = FormatText("Script %s has not finished compilation yet. Please wait until compilation of the script has "
                                  "finished and try again.",
                                  scriptName);
            else if (code == -3)
                text = FormatText("Can't add script behaviour %s. The scripts file name does not match the name of the class "
                                  "defined in the script!",
                                  scriptName);
            else if (code == -6)
                text = FormatText("Can't add script behaviour %s. Generic MonoBehaviours are not supported!", scriptName);
            else
                text = FormatText("Can't add script behaviour %s. The script needs to derive from MonoBehaviour!", scriptName);
            SetError(error, text);
            return false;
        }
    }

    // A class may forbid several instances of itself (and of its subclasses).
    ScriptingClassPtr restricting = scriptClass != nullptr ? bridge.GetSingleInstanceRestriction(scriptClass) : nullptr;
    if (restricting != nullptr)
    {
        for (size_t i = 0; i < go.GetComponentCount(); ++i)
        {
            if (go.GetComponentClassIDAtIndex(i) != ClassID_MonoBehaviour)
                continue;
            ScriptingClassPtr existing = bridge.GetScriptClass(go.GetComponentAtIndex(i));
            if (!ClassIsOrDerives(existing, restricting))
                continue;
            EngineString text = FormatText("Can't add '%s' to %s because a '%s' is already added to the game object!", scriptName,
                                           go.GetName(), ScriptClassName(existing));
            // Names the restricting class as well when the script found is a subclass of it, since
            // the first sentence mentions only the subclass.
            if (restricting != existing)
                text += FormatText("\nA GameObject can only contain one '%s' component", ScriptClassName(restricting));
            SetError(error, text);
            return false;
        }
    }

    dynamic_array<ScriptingClassPtr> types(kMemTempAlloc);
    if (scriptClass != nullptr)
        bridge.GetRequiredComponentTypes(scriptClass, types);
    for (size_t t = 0; t < types.size(); ++t)
    {
        ScriptingClassPtr type = types[t];
        if (type == nullptr)
            continue;
        bool satisfied = false;
        // `pending` already contains this script, so a script that requires its own class or one
        // of its bases is satisfied by itself.
        for (size_t p = 0; p < pending.size() && !satisfied; ++p)
            satisfied = ClassIsOrDerives(ManagedClassOfEntry(pending[p]), type);
        // Components already attached are compared through their managed class, so one test covers
        // engine classes and scripts.
        for (size_t i = 0; i < go.GetComponentCount() && !satisfied; ++i)
            satisfied = IsComponentOfScriptClass(go.GetComponentAtIndex(i), type);
        if (satisfied)
            continue;

        // -1 means the type has not been resolved to an engine component. A type in the engine
        // namespace is looked up by name; one that gives no component class is tried as a script,
        // like a type from other namespaces. A type that has no script record either is skipped
        // and does not refuse the request.
        int requiredClassID = -1;
        ScriptingClassPtr requiredScript = nullptr;
        const char* ns = ScriptingClassGetNamespace(type);
        if (ns != nullptr && strcmp(ns, "OrvixEngine") == 0)
        {
            const int engineClassID = Object::GetClassIDByName(ScriptingClassGetName(type));
            if (engineClassID >= 0 && Object::IsDerivedFromClassID(engineClassID, ClassID_Component))
                requiredClassID = engineClassID;
        }
        if (requiredClassID < 0)
        {
            if (bridge.FindScriptRecordForClass(type) == nullptr)
                continue;
            requiredClassID = ClassID_MonoBehaviour;
            requiredScript = type;
        }
        if (IsAbstractClass(requiredClassID))
        {
            SetError(error, AbstractRequirementText(requiredClassID, go));
            return false;
        }
        if (!CollectComponentsToAdd(go, requiredClassID, requiredScript, addList, pending, error))
            return false;
    }

    // Added last, after the requirements from the table and from the script class are in the list.
    addList.push_back(self);
    return true;
}

// Adds the names until a null pointer ends the list; without that null, va_arg would read past the
// arguments. A name that fails is reported and the following ones are still tried. The caller
// starts and ends `names`.
void AddComponentsFromList(GameObject& go, const char* first, va_list names)
{
    // Only the first name reports with this line number; after one round the later number stays
    // for the rest of the list.
    int line = 675;
    for (const char* name = first; name != nullptr; name = va_arg(names, const char*))
    {
        EngineString error;
        if (AddComponentByName(go, name, &error) == nullptr)
            ReportErrorAtLine(error.c_str(), line, go.GetInstanceID());
        line = 683;
    }
}

// Returns a game object without components, not even a Transform; the callers add those.
// Activation comes last, when the name and hide flags are set and OnCreatedOrLoaded has run.
GameObject* NewGameObject(const char* name, bool activate, bool setHideFlags, int hideFlags)
{
    Object* object = Object::CreateByClassID(ClassID_GameObject, 0, kMemBaseObject, kCreateObjectDefault);
    GameObject* go = dynamic_cast<GameObject*>(object);
    // Covers a failed creation as well as an object whose C++ type is not GameObject.
    if (go == nullptr)
    {
        DestroySingleObject(object);
        return nullptr;
    }
    if (setHideFlags)
        go->SetHideFlags(hideFlags);
    go->Reset();
    go->SetName(name);
    go->OnCreatedOrLoaded(kAwakeInstantiated);
    if (activate)
        go->Activate();
    return go;
}
}

// --- Creation ----------------------------------------------------------------------------

GameObject* CreateGameObjectWithComponents(const char* name, bool activate, int hideFlags, const char* firstComponent, ...)
{
    // Hide flags are set even when they are 0. Components are attached after this call, so with
    // `activate` true they join a game object that is already active.
    GameObject* go = NewGameObject(name, activate, true, hideFlags);
    if (go == nullptr)
        return nullptr;
    va_list names;
    va_start(names, firstComponent);
    AddComponentsFromList(*go, firstComponent, names);
    va_end(names);
    return go;
}

GameObject* CreateGameObject(const char* name, const char* firstComponent, ...)
{
    // Always activated, and the hide flags stay as creation left them.
    GameObject* go = NewGameObject(name, true, false, 0);
    if (go == nullptr)
        return nullptr;
    va_list names;
    va_start(names, firstComponent);
    AddComponentsFromList(*go, firstComponent, names);
    va_end(names);
    return go;
}

GameObject* Internal_CreateGameObject(const char* name)
{
    // A null name selects the default; the closing nullptr ends the component list.
    return CreateGameObject(name != nullptr ? name : "New Game Object", "Transform", nullptr);
}

void AddComponentsByName(GameObject& go, const char* firstComponent, ...)
{
    // An empty list is allowed and adds nothing.
    if (firstComponent == nullptr)
        return;
    va_list names;
    va_start(names, firstComponent);
    AddComponentsFromList(go, firstComponent, names);
    va_end(names);
}

// --- Adding ------------------------------------------------------------------------------

Component* ProduceAndAttachComponent(GameObject& go, int classID, ScriptingClassPtr scriptClass, Object* scriptRecord,
                                     EngineString* error)
{
    // Null together with an empty error means the component was made but one of its own callbacks
    // destroyed it. The other null results leave a text.
    if (error != nullptr)
        error->clear();
    // Only a second plain Transform is refused. A RectTransform added beside a Transform, or the
    // reverse, goes on and is settled by EnsureSingleTransform below.
    if (classID == ClassID_Transform && go.QueryComponentExactClassID(ClassID_Transform) != nullptr)
    {
        SetError(error, FormatText("Can't add a %s component because one is already added.", "Transform"));
        return nullptr;
    }
    Object* object = Object::CreateByClassID(classID, 0, kMemBaseObject, kCreateObjectDefault);
    // The registry decides what a class derives from; an object that is still a
    // core stand-in is no Component in memory and must not be attached.
    Component* component = dynamic_cast<Component*>(object);
    if (component == nullptr)
    {
        DestroySingleObject(object);
        SetError(error, FormatText("Can't add component because the component '%s' can't be produced.", ClassNameOf(classID)));
        return nullptr;
    }
    // Taken while the component is certain to exist; after a callback the pointer alone can no
    // longer show whether it does.
    const int instanceID = component->GetInstanceID();
    component->Reset();
    go.AddComponentInternal(component);
    // Waking the component runs its code, and scripts may destroy it there.
    if (!StillExists(instanceID, component))
        return nullptr;

    if (classID == ClassID_MonoBehaviour)
    {
        GetScriptComponentBridge().SetScript(*component, scriptRecord, scriptClass);
        if (!StillExists(instanceID, component))
            return nullptr;
    }

    // This second reset runs with the component attached and, for a script, with its class set,
    // which the first one could not have.
    component->Reset();
    if (!StillExists(instanceID, component))
        return nullptr;
    component->ResetDefaults();
    if (classID == ClassID_Transform || classID == ClassID_RectTransform)
        go.EnsureSingleTransform(classID == ClassID_Transform ? Orvix::kMergeKeepLaterTransform : Orvix::kMergeKeepRectTransform,
                                 true);
    component->OnCreatedOrLoaded(kAwakeInstantiated);
    return component;
}

// Attaches the class together with what it requires. The requested class is the last entry of the
// add list, so the result of the last round is the component the caller asked for. When collecting
// refuses, nothing has been attached.
Component* AddComponent(GameObject& go, int classID, ScriptingClassPtr scriptClass, EngineString* error)
{
    if (error != nullptr)
        error->clear();
    AddList addList(kMemTempAlloc);
    AddList pending(kMemTempAlloc);
    if (!CollectComponentsToAdd(go, classID, scriptClass, addList, pending, error))
        return nullptr;

    Component* last = nullptr;
    for (size_t i = 0; i < addList.size(); ++i)
    {
        // ProduceAndAttachComponent clears the string it is given, so a local one is used and
        // appended; passing `error` directly would lose the texts of earlier entries. The loop
        // goes on after a failure, so a returned component can come with a non-empty error about a
        // requirement.
        EngineString creationError;
        last = ProduceAndAttachComponent(go, addList[i].classID, addList[i].scriptClass, nullptr, &creationError);
        if (error != nullptr && !creationError.empty())
            *error += creationError;
    }
    return last;
}

Component* AddComponentByName(GameObject& go, const char* className, EngineString* error)
{
    // A null name is treated as an empty one, so the lookups and the error texts need no special
    // case.
    if (className == nullptr)
        className = "";
    // The prefix is 12 characters long: "OrvixEngine.Camera" is looked up as "Camera".
    if (strncmp(className, "OrvixEngine.", 12) == 0)
        className += 12;
    const int classID = Object::GetClassIDByName(className);
    // An engine component wins over a script of the same name. An engine class that is no
    // component does not end the search, since a script may still carry that name.
    if (classID >= 0 && Object::IsDerivedFromClassID(classID, ClassID_Component))
        return AddComponent(go, classID, nullptr, error);

    IScriptComponentBridge& bridge = GetScriptComponentBridge();
    Object* record = bridge.FindScriptRecordByClassName(className);
    if (record != nullptr)
        return AddComponent(go, ClassID_MonoBehaviour, bridge.GetScriptRecordClass(record), error);

    // Neither lookup succeeded; the class ID tells an unknown name from an engine class that is no
    // component.
    if (classID < 0)
        SetError(error, FormatText("Can't add component because class '%s' doesn't exist!", className));
    else
        SetError(error, FormatText("Can't add component because '%s' is not derived from Component.", className));
    return nullptr;
}

ScriptingObjectPtr AddComponentWithType(GameObject& go, ScriptingObjectPtr systemType)
{
    IScriptComponentBridge& bridge = GetScriptComponentBridge();
    ScriptingClassPtr klass = bridge.SystemTypeToClass(systemType);
    if (klass == nullptr)
    {
        ReportMessage("AddComponent asking for invalid type", 0, "", 56, kLogModeWarning, 0, 0, 0);
        return nullptr;
    }

    EngineString error;
    Component* component = nullptr;
    ScriptingClassPtr scriptBase = GetOrvixEngineClass("MonoBehaviour", true);
    if (ClassIsOrDerives(klass, scriptBase))
    {
        // CollectComponentsToAdd looks for the record to read the check code, so it is created
        // before the request starts.
        if (bridge.FindScriptRecordForClass(klass) == nullptr)
            bridge.CreateScriptRecordForClass(klass);
        component = AddComponent(go, ClassID_MonoBehaviour, klass, &error);
    }
    else
    {
        const char* name = ScriptingClassGetName(klass);
        const int classID = Object::GetClassIDByName(name != nullptr ? name : "");
        // Only an unknown name stops here. A known class that is no component passes on and is
        // refused by AddComponent with its own text.
        if (classID < 0)
        {
            EngineString text = FormatText("AddComponent asking for \"%s\" which is not a Orvix engine type.", name != nullptr ? name : "");
            ReportMessage(text.c_str(), 0, "", 67, kLogModeWarning, 0, 0, 0);
            return nullptr;
        }
        component = AddComponent(go, classID, nullptr, &error);
    }
    // The error can be empty at this point, because a component destroyed by its own callback also
    // comes back as null.
    if (component == nullptr)
    {
        ReportMessage(error.c_str(), 0, "", 87, kLogModeLog, go.GetInstanceID(), 0, 0);
        return nullptr;
    }
    return bridge.ObjectToScriptingObject(component);
}

Component* AddComponentInternal(GameObject& go, const char* className)
{
    EngineString error;
    Component* component = AddComponentByName(go, className, &error);
    if (component == nullptr)
        ReportMessage(error.c_str(), 0, "", 37, kLogModeLog, go.GetInstanceID(), 0, 0);
    return component;
}

// Gives the class's own requirements and those inherited from its bases, but not the requirements
// of those requirements; CollectComponentsToAdd follows that chain. The reference points into the
// rule tables and ends with them.
const dynamic_array<int>& GetRequiredComponents(int classID)
{
    return ListOf(GetComponentRules().required, classID);
}

const dynamic_array<int>& GetConflictingComponents(int classID)
{
    return ListOf(GetComponentRules().conflicting, classID);
}

// Looks for exactly this class ID: a class derived from a listed one is not covered unless it is
// listed itself.
bool IsMultipleAllowed(int classID)
{
    const ClassSet& allowed = GetComponentRules().multipleAllowed;
    return allowed.find(classID) != allowed.end();
}

// Reads the conflicts listed for the class to be added, not those listed for the components
// already present. Null means there is no conflict.
Component* FindConflictingComponent(const GameObject& go, int classID)
{
    const dynamic_array<int>& conflicts = GetConflictingComponents(classID);
    if (conflicts.empty())
        return nullptr;
    return go.FindConflictingComponent(conflicts.data(), conflicts.size());
}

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
    // This refusal leaves `error` as it was; the later ones write a text.
    if (go == nullptr || go->GetComponentIndex(&component) < 0)
        return false;
    const int classID = component.GetClassID();
    // Compares the exact class, so a RectTransform passes here; DestroyComponentWithChecks has a
    // separate refusal for it.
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
    // A replacement ID of -1 means the component goes away without a successor.
    ScriptingClassPtr replacementClass =
        replacementClassID != -1 ? bridge.GetManagedClassForClassID(replacementClassID) : nullptr;

    EngineString dependents;
    dynamic_array<ScriptingClassPtr> types(kMemTempAlloc);
    for (size_t i = 0; i < go->GetComponentCount(); ++i)
    {
        const Component& other = go->GetComponentAtIndex(i);
        const dynamic_array<int>& required = GetRequiredComponents(go->GetComponentClassIDAtIndex(i));
        // The table stores the required class and the comparison is exact: the dependency is found
        // only when the component's own class ID is in the list.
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
            // A planned replacement that is of the required type, or derives from it, takes over
            // the dependency of this script.
            if (replacementClassID != -1 && ClassIsOrDerives(replacementClass, type))
                continue;
            // Looks for another component that also satisfies the requirement. Neither the
            // component leaving nor the script that states the requirement is accepted as that
            // substitute.
            bool satisfiedElsewhere = false;
            for (size_t k = 0; k < go->GetComponentCount() && !satisfiedElsewhere; ++k)
            {
                const Component& candidate = go->GetComponentAtIndex(k);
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

    // The count includes the component itself, so 2 means one of its kind remains after the
    // removal and the dependents do not matter. For scripts the same kind means exactly the same
    // script class.
    if (standIns < 2 && !dependents.empty())
    {
        EngineString name = isScript ? EngineString(ScriptClassName(ownScript)) + " (Script)" : EngineString(component.GetClassName());
        SetError(error, FormatText("Can't remove %s because %s depends on it", name.c_str(), dependents.c_str()));
        return false;
    }
    if (error != nullptr)
        error->clear();
    return true;
}

// --- Destroying --------------------------------------------------------------------------

namespace
{
const char kDestroyMultipleTimes[] =
    "Destroying object multiple times. Don't use DestroyImmediate on the same object in OnDisable or OnDestroy.";
const char kDestroyWhileActivating[] = "Cannot destroy GameObject while it is being activated or deactivated.";

// Called for each game object of a hierarchy while it is being counted, just before its
// WillDestroyGameObject; null when none is set.
DestroyGameObjectHook s_DestroyGameObjectHook = nullptr;

// Each refusal is reported and leaves the component as it is. After the checks the component is
// deactivated, told about its destruction, taken out of its game object's list and deleted, in
// that order.
void DestroyComponentWithChecks(Component& component, bool skipDependencyCheck)
{
    const int instanceID = component.GetInstanceID();
    if (component.GetClassID() == ClassID_MonoBehaviour && GetScriptComponentBridge().IsScriptComponentBeingDestroyed(component))
    {
        ReportErrorAtLine(kDestroyMultipleTimes, 1354, instanceID);
        return;
    }
    GameObject* go = component.GetGameObjectPtr();
    // A component on no game object has no dependents and no activation state to respect, so the
    // remaining checks do not apply to it. It still gets its callback, which may delete it first.
    if (go == nullptr)
    {
        component.WillDestroyComponent();
        if (StillExists(instanceID, &component))
            DestroySingleObject(&component);
        return;
    }
    if (GetDestroyImmediateDisallowed())
    {
        ReportErrorAtLine("Destroying components immediately is not permitted during physics trigger/contact, animation event "
                          "callbacks or OnValidate. You must use Destroy instead.",
                          1364, instanceID);
        return;
    }
    if (go->IsDestroying())
    {
        ReportErrorAtLine(kDestroyMultipleTimes, 1370, instanceID);
        return;
    }
    if (go->IsActivating())
    {
        ReportErrorAtLine("Cannot destroy Component while GameObject is being activated or deactivated.", 1377, go->GetInstanceID());
        return;
    }
    // Skipping this also skips the refusal for a plain Transform, which is part of
    // CanRemoveComponent. The RectTransform test below applies either way.
    if (!skipDependencyCheck)
    {
        EngineString text;
        if (!CanRemoveComponent(component, -1, &text))
        {
            ReportErrorAtLine(text.c_str(), 1384, instanceID);
            return;
        }
    }
    if (component.GetClassID() == ClassID_RectTransform)
    {
        EngineString text = FormatText("Can't destroy RectTransform component of '%s'. If you want to destroy the game object, please "
                                       "call 'Destroy' on the game object instead. Destroying the RectTransform component is not "
                                       "allowed.",
                                       go->GetName());
        ReportErrorAtLine(text.c_str(), 1398, instanceID);
        return;
    }

    // Deactivation and WillDestroyComponent can both run script code that destroys the component,
    // so each is followed by a check before it is used again.
    if (go->IsActiveInHierarchy())
    {
        component.Deactivate(1);
        if (!StillExists(instanceID, &component))
            return;
    }
    component.WillDestroyComponent();
    if (!StillExists(instanceID, &component))
        return;
    // The callbacks may have moved it; look for it on the game object it has now.
    GameObject* owner = component.GetGameObjectPtr();
    const int index = owner != nullptr ? owner->GetComponentIndex(&component) : -1;
    if (index < 0)
        ReportErrorAtLine("Component Removing internal failure", 1424, instanceID);
    else
        owner->RemoveComponentAtIndex(static_cast<size_t>(index));
    // Out of every list now: deleting it leaves nothing dangling.
    DestroySingleObject(&component);
}

// Null for a root, for a game object without a Transform and for a parent transform without a game
// object.
GameObject* ParentGameObject(const GameObject& go)
{
    Transform* transform = go.GetTransformComponent();
    Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
    return parent != nullptr ? GameObjectOfTransform(*parent) : nullptr;
}

void DestroyGameObjectWithChecks(GameObject& go)
{
    const int instanceID = go.GetInstanceID();
    if (GetDestroyImmediateDisallowed())
    {
        ReportErrorAtLine("Destroying GameObjects immediately is not permitted during physics trigger/contact, animation event "
                          "callbacks or OnValidate. You must use Destroy instead.",
                          1442, instanceID);
        return;
    }
    if (go.IsDestroying())
    {
        ReportErrorAtLine(kDestroyMultipleTimes, 1449, instanceID);
        return;
    }
    if (go.IsActivating())
    {
        ReportErrorAtLine(kDestroyWhileActivating, 1455, instanceID);
        return;
    }
    GameObject* parent = ParentGameObject(go);
    // Destroying this object would take it out of the parent's children while the parent is still
    // changing state.
    if (parent != nullptr && parent->IsActivating())
    {
        ReportErrorAtLine(kDestroyWhileActivating, 1465, instanceID);
        return;
    }
    DestroyGameObjectHierarchy(go);
}

// Parent before children: announces the destruction and counts the objects.
// A game object in the middle of its activation is left out with its subtree.
void CountHierarchyForDestruction(GameObject& go, size_t& count)
{
    if (go.IsActivating())
    {
        ReportErrorAtLine(kDestroyWhileActivating, 1240, go.GetInstanceID());
        return;
    }
    if (s_DestroyGameObjectHook != nullptr)
        s_DestroyGameObjectHook(go);
    go.WillDestroyGameObject();
    // The components plus the game object itself: 3 components and a child with 2 give 4 + 3 = 7.
    // Taken after the callback, so components it added or removed are accounted for. The sum only
    // sizes the first batch; AddToDeleteBatch opens another when it proves too small.
    count += go.GetComponentCount() + 1;
    Transform* transform = go.GetTransformComponent();
    if (transform == nullptr)
        return;
    // The number of children is read again in each round, because the callbacks run in between may
    // change it.
    for (size_t i = 0; i < transform->GetChildrenCount(); ++i)
    {
        GameObject* child = GameObjectOfTransform(transform->GetChild(i));
        if (child != nullptr)
            CountHierarchyForDestruction(*child, count);
    }
}

// Children first, then the components, then the game object itself. A game
// object being activated survives as a root with its whole subtree: deleting
// its children would leave it pointing at freed transforms.
void CollectHierarchyForDestruction(GameObject& go, DeleteBatch& batch)
{
    Transform* transform = go.GetTransformComponent();
    if (go.IsActivating())
    {
        if (transform != nullptr && transform->GetParent() != nullptr)
        {
            transform->RemoveFromParent(false);
            transform->SetParentInternal(nullptr);
            transform->InvalidateCachedSubtree();
        }
        ReportErrorAtLine(kDestroyWhileActivating, 1223, go.GetInstanceID());
        return;
    }
    if (transform != nullptr)
    {
        for (size_t i = 0; i < transform->GetChildrenCount();)
        {
            const size_t before = transform->GetChildrenCount();
            GameObject* child = GameObjectOfTransform(transform->GetChild(i));
            if (child != nullptr)
                CollectHierarchyForDestruction(*child, batch);
            // A child in the middle of its activation detaches itself, so the list gets shorter
            // and the index must stay. With the children A, B, C and B activating, index 1 removes
            // B and then finds C at index 1.
            if (transform->GetChildrenCount() == before)
                ++i;
        }
    }
    for (size_t i = 0; i < go.GetComponentCount(); ++i)
    {
        Component* component = &go.GetComponentAtIndex(i);
        if (component != nullptr)
            AddToDeleteBatch(component, batch);
    }
    // A script may have re-activated it while it was being announced; its
    // destructor may run on the batch-delete thread and must not touch the lists.
    go.UnlinkFromActiveListForDestruction();
    AddToDeleteBatch(&go, batch);
}
}

void DestroyObjectWithChecks(Object* object, bool skipDependencyCheck)
{
    if (object == nullptr)
        return;
    if (object->IsDerivedFrom(ClassID_Component))
    {
        Component* component = dynamic_cast<Component*>(object);
        if (component != nullptr)
            DestroyComponentWithChecks(*component, skipDependencyCheck);
        else
            DestroySingleObject(object);
        return;
    }
    if (object->GetClassID() == ClassID_GameObject)
    {
        GameObject* go = dynamic_cast<GameObject*>(object);
        if (go != nullptr)
            DestroyGameObjectWithChecks(*go);
        else
            DestroySingleObject(object);
        return;
    }
    if (object->GetClassID() == ClassID_AssetBundle)
    {
        ReportErrorAtLine("Destroying AssetBundle directly is not permitted.\nUse AssetBundle.UnloadBundle to destroy an AssetBundle.",
                          1477, object->GetInstanceID());
        return;
    }
    DestroySingleObject(object);
}

// Makes no checks of its own; DestroyGameObjectWithChecks has them. The callbacks all run while
// the hierarchy is intact, and only then is it cut from its parent and collected for deletion.
void DestroyGameObjectHierarchy(GameObject& go)
{
    go.Deactivate(2);

    size_t count = 0;
    CountHierarchyForDestruction(go, count);
    // A destroy callback may have activated it again: its components must be
    // out of every update list before they are deleted (nothing when inactive).
    go.Deactivate(2);

    Transform* transform = go.GetTransformComponent();
    // The parent survives, so the link is removed on both sides; otherwise its child list would
    // keep a pointer to a deleted transform.
    if (transform != nullptr && transform->GetParent() != nullptr)
    {
        transform->RemoveFromParent(true);
        transform->SetParentInternal(nullptr);
    }

    // Zero means the root itself was in the middle of its activation and was left out, so there is
    // nothing to delete.
    if (count == 0)
        return;
    DeleteBatch batch;
    BeginDeleteBatch(batch, count);
    CollectHierarchyForDestruction(go, batch);
    EndDeleteBatch(batch);
}

void SetDestroyGameObjectHook(DestroyGameObjectHook hook)
{
    s_DestroyGameObjectHook = hook;
}

// --- Delete batches and the batch-delete thread ---------------------------------------------
//
// Stream format: a 32-bit count n, then n object pointers (null allowed); a
// count of 0 ends the thread. The count and the pointer block are two blocks
// of the stream, read back with the same sizes. Pointer slots sit at 4-byte
// positions, so they are copied, never dereferenced in place.

namespace
{
const uint32_t kBatchDeleteStreamSize = 0x80000;

// Shared by the main thread, which writes the stream, and the batch-delete thread, which reads it.
// It must outlive the thread, so it is freed only after the thread has exited.
struct BatchDeleteThread
{
    Thread thread;
    CommandStreamBuffer stream;
};

// Null while no thread is running; batches are then deleted on the calling thread.
BatchDeleteThread* s_BatchDeleteThread = nullptr;
DeleteBatchObserver s_DeleteBatchObserver = nullptr;
// One batch at a time lives in the stream: a batch begun while another is
// open (a destroy from a destroy-event callback) would publish the open one
// unfinished, so it stays local and is deleted on the spot.
bool s_StreamBatchOpen = false;

// Each round reads one count and one block of exactly that many pointers. The count is the
// capacity written by BeginDeleteBatch, not the number of objects, so null slots are normal here.
int BatchDeleteThreadMain(void* userData)
{
    CommandStreamBuffer& stream = static_cast<BatchDeleteThread*>(userData)->stream;
    for (;;)
    {
        const uint32_t count = stream.ReadValueType<uint32_t>();
        if (count == 0)
        {
            stream.ReleaseReadData();
            return 0;
        }
        // The block size has to match what the writer reserved: with 8-byte pointers, a count of
        // 100 means 800 bytes.
        const uint8_t* slots = stream.GetReadDataPointer(count * static_cast<uint32_t>(sizeof(Object*)));
        for (uint32_t i = 0; i < count; ++i)
        {
            Object* object;
            memcpy(&object, slots + i * sizeof(Object*), sizeof(Object*));
            // Out of the instance-ID map already: only the destructor and the memory are left.
            if (object != nullptr)
                DeleteObjectWithoutCleanup(object);
        }
        // Released only after the last slot is read, since the writer may use the space again from
        // then on.
        stream.ReleaseReadData();
    }
}

Object* BatchSlot(const DeleteBatch& batch, uint32_t index)
{
    Object* object;
    memcpy(&object, static_cast<const uint8_t*>(batch.slots) + index * sizeof(Object*), sizeof(Object*));
    return object;
}

void SetBatchSlot(DeleteBatch& batch, uint32_t index, Object* object)
{
    memcpy(static_cast<uint8_t*>(batch.slots) + index * sizeof(Object*), &object, sizeof(Object*));
}
}

// The capacity goes into the stream at once, before the real number of objects is known, which is
// why EndDeleteBatch fills unused slots with null. Each begun batch needs its EndDeleteBatch:
// until then the stream stays reserved and other batches use their local slots.
void BeginDeleteBatch(DeleteBatch& batch, size_t objectCount)
{
    // A larger request is cut to the maximum; AddToDeleteBatch goes on in a further batch when
    // this one is full.
    const uint32_t capacity = static_cast<uint32_t>(std::min<size_t>(objectCount, kMaxDeleteBatchSize));
    batch.capacity = capacity;
    batch.count = 0;
    batch.inStream = false;
    batch.slots = batch.localSlots;
    // A count of 0 in the stream would end the thread: an empty batch stays local.
    if (capacity != 0 && s_BatchDeleteThread != nullptr && !s_StreamBatchOpen)
    {
        CommandStreamBuffer& stream = s_BatchDeleteThread->stream;
        stream.WriteValueType<uint32_t>(capacity);
        batch.slots = stream.GetWriteDataPointer(capacity * static_cast<uint32_t>(sizeof(Object*)));
        batch.inStream = true;
        s_StreamBatchOpen = true;
    }
}

void AddToDeleteBatch(Object* object, DeleteBatch& batch)
{
    // Done while the object still has its registered instance ID; the cleanup in EndDeleteBatch
    // comes later.
    if (object != nullptr && object->IsPersistent())
        GetPersistentManagerServices().DetachObject(object->GetInstanceID(), true);
    // A full batch is finished and replaced by one of maximum size, so a count that was too low
    // costs only another batch. A batch begun with 0 objects also arrives here: ending it does
    // nothing, and a usable one is opened.
    if (batch.count == batch.capacity)
    {
        EndDeleteBatch(batch);
        BeginDeleteBatch(batch, kMaxDeleteBatchSize);
    }
    SetBatchSlot(batch, batch.count, object);
    ++batch.count;
}

void EndDeleteBatch(DeleteBatch& batch)
{
    // An empty batch has put nothing in the stream, so there is nothing to finish. The capacity is
    // set to 0 at the end, which makes a second call on the same batch return here.
    if (batch.capacity == 0)
        return;
    // The slots are final before any destroy event runs.
    for (uint32_t i = batch.count; i < batch.capacity; ++i)
        SetBatchSlot(batch, i, nullptr);
    // The cleanup of the whole batch is done under the registry lock on the calling thread, before
    // the first deletion. What remains for the other thread is the destructor and the memory.
    LockObjectRegistry();
    for (uint32_t i = 0; i < batch.count; ++i)
    {
        Object* object = BatchSlot(batch, i);
        if (object != nullptr)
            Object::PreDeleteCleanup(object);
    }
    UnlockObjectRegistry();

    // Submitting hands the slots to the thread, so they must not be read afterwards. Only then may
    // another batch use the stream.
    if (batch.inStream && s_BatchDeleteThread != nullptr)
    {
        s_BatchDeleteThread->stream.SubmitWrites();
        s_StreamBatchOpen = false;
    }
    else
    {
        for (uint32_t i = 0; i < batch.count; ++i)
            DeleteObjectWithoutCleanup(BatchSlot(batch, i));
    }
    // Receives the number of slots used, with null objects added by the caller included and the
    // padding left out.
    if (s_DeleteBatchObserver != nullptr)
        s_DeleteBatchObserver(batch.count);
    batch.capacity = 0;
    batch.count = 0;
    batch.inStream = false;
}

// Works in chunks of at most kMaxDeleteBatchSize. If that limit were 1000, 2500 IDs would give
// batches of 1000, 1000 and 500. The IDs of a chunk are looked up only after the previous chunk
// has been cleaned up.
void DeleteObjectsByInstanceID(const int* instanceIDs, size_t count)
{
    for (size_t start = 0; start < count; start += kMaxDeleteBatchSize)
    {
        const size_t chunk = std::min<size_t>(count - start, kMaxDeleteBatchSize);
        DeleteBatch batch;
        BeginDeleteBatch(batch, chunk);
        for (size_t i = 0; i < chunk; ++i)
            AddToDeleteBatch(Object::IDToPointer(instanceIDs[start + i]), batch);
        EndDeleteBatch(batch);
    }
}

// Does nothing when the thread is already running. A failure at any step frees what was made and
// leaves the global pointer null, so deletion goes on without the thread.
void StartBatchDeleteThread()
{
    if (s_BatchDeleteThread != nullptr)
        return;
    void* memory = MallocInternal(sizeof(BatchDeleteThread), alignof(BatchDeleteThread), kMemThread, 0, "", __LINE__);
    if (memory == nullptr)
        return;
    BatchDeleteThread* state = new (memory) BatchDeleteThread();
    // The thread reads the stream as soon as it runs, so the stream has to exist before Run.
    if (!state->stream.Create(CommandStreamBuffer::kModeThreaded, kBatchDeleteStreamSize))
    {
        state->~BatchDeleteThread();
        FreeWithLabel(memory, kMemThread);
        return;
    }
    state->thread.SetName("BatchDeleteObjects");
    state->thread.SetPriority(Thread::kBelowNormalPriority);
    if (!state->thread.Run(&BatchDeleteThreadMain, state))
    {
        state->~BatchDeleteThread();
        FreeWithLabel(memory, kMemThread);
        return;
    }
    // Published last: from here on BeginDeleteBatch writes into the stream, which needs a running
    // reader.
    s_BatchDeleteThread = state;
}

void StopBatchDeleteThread()
{
    BatchDeleteThread* state = s_BatchDeleteThread;
    if (state == nullptr)
        return;
    // The count 0 is the end mark. The thread reads the batches submitted earlier first, so
    // waiting for its exit also waits for their deletion. No batch may be open in the stream here,
    // or the mark would land behind an unfinished one.
    state->stream.WriteValueType<uint32_t>(0);
    state->stream.SubmitWrites();
    state->thread.WaitForExit(false);
    // Cleared once the thread is gone and before the stream is destroyed; later batches stay
    // local.
    s_BatchDeleteThread = nullptr;
    state->stream.Destroy();
    state->~BatchDeleteThread();
    FreeWithLabel(state, kMemThread);
}

bool IsBatchDeleteThreadRunning()
{
    return s_BatchDeleteThread != nullptr;
}

void SetDeleteBatchObserver(DeleteBatchObserver observer)
{
    s_DeleteBatchObserver = observer;
}

// --- Messages and lookups ----------------------------------------------------------------

void ResetAndAwakeNewObject(Object& object)
{
    object.Reset();
    object.ResetDefaults();
    object.OnCreatedOrLoaded(kAwakeDefault);
}

// The search starts with the game object itself and goes up to the root, taking the first
// component of exactly this class; derived classes do not match. Without a Transform only the
// object itself is searched.
Component* FindComponentInParents(GameObject& go, int classID)
{
    Transform* transform = go.GetTransformComponent();
    if (transform == nullptr)
        return go.QueryComponentExactClassID(classID);
    for (Transform* t = transform; t != nullptr; t = t->GetParent())
    {
        GameObject* owner = GameObjectOfTransform(*t);
        Component* found = owner != nullptr ? owner->QueryComponentExactClassID(classID) : nullptr;
        if (found != nullptr)
            return found;
    }
    return nullptr;
}

namespace
{
enum ChildrenVisit
{
    // Takes components from objects active in the hierarchy, derived classes included.
    kVisitActiveOnly,
    kVisitAllDerived,
    // Takes inactive objects too, but only components of exactly the class asked for.
    kVisitAllExact
};

// Goes parent before children and appends to `out` without clearing it, so callers can gather
// several searches in one array.
void CollectComponentsInChildren(GameObject& go, ChildrenVisit visit, int classID, dynamic_array<Component*>& out)
{
    // An inactive object only withholds its own components; the walk still goes on to its
    // children.
    if (visit != kVisitActiveOnly || go.IsActiveInHierarchy())
    {
        for (size_t i = 0; i < go.GetComponentCount(); ++i)
        {
            const int componentClassID = go.GetComponentClassIDAtIndex(i);
            const bool matches = visit == kVisitAllExact ? componentClassID == classID
                                                         : Object::IsDerivedFromClassID(componentClassID, classID);
            if (matches)
                out.push_back(&go.GetComponentAtIndex(i));
        }
    }
    Transform* transform = go.GetTransformComponent();
    if (transform == nullptr)
        return;
    for (size_t i = 0; i < transform->GetChildrenCount(); ++i)
    {
        GameObject* child = GameObjectOfTransform(transform->GetChild(i));
        if (child != nullptr)
            CollectComponentsInChildren(*child, visit, classID, out);
    }
}
}

void GetComponentsInChildren(GameObject& go, bool includeInactive, int classID, dynamic_array<Component*>& out)
{
    CollectComponentsInChildren(go, includeInactive ? kVisitAllDerived : kVisitActiveOnly, classID, out);
}

void GetComponentsInChildrenDerived(GameObject& go, int classID, dynamic_array<Component*>& out)
{
    CollectComponentsInChildren(go, kVisitAllDerived, classID, out);
}

void GetComponentsInChildrenExactClass(GameObject& go, int classID, dynamic_array<Component*>& out)
{
    CollectComponentsInChildren(go, kVisitAllExact, classID, out);
}

// The script record matters only for MonoBehaviour, the class ID all scripts share. The first
// script component whose class is the record's class or derives from it is returned, in component
// order.
Component* GetComponentWithScript(GameObject& go, int classID, Object* scriptRecord)
{
    if (classID != ClassID_MonoBehaviour)
        return go.QueryComponentByType(classID);
    if (scriptRecord == nullptr)
        return nullptr;
    IScriptComponentBridge& bridge = GetScriptComponentBridge();
    ScriptingClassPtr klass = bridge.GetScriptRecordClass(scriptRecord);
    if (klass == nullptr)
        return nullptr;
    for (size_t i = 0; i < go.GetComponentCount(); ++i)
    {
        if (go.GetComponentClassIDAtIndex(i) != ClassID_MonoBehaviour)
            continue;
        Component& component = go.GetComponentAtIndex(i);
        if (ClassIsOrDerives(bridge.GetScriptClass(component), klass))
            return &component;
    }
    return nullptr;
}

// Compares managed classes on both sides: a script component brings its own class, an engine
// component the one that belongs to its class ID. A null class never matches.
bool IsComponentOfScriptClass(const Component& component, ScriptingClassPtr scriptClass)
{
    if (scriptClass == nullptr)
        return false;
    IScriptComponentBridge& bridge = GetScriptComponentBridge();
    ScriptingClassPtr klass = component.GetClassID() == ClassID_MonoBehaviour ? bridge.GetScriptClass(component)
                                                                              : bridge.GetManagedClassForClassID(component.GetClassID());
    return ClassIsOrDerives(klass, scriptClass);
}

// The list is a ring closed by a sentinel that stands for no game object, so the walk starts
// behind it and ends on reaching it. An empty ring points back to the sentinel at once and gives
// null.
GameObject* FindGameObjectWithTag(int tag)
{
    const Orvix::ActiveGameObjectNode& sentinel = GameObject::GetActiveGameObjectList(Orvix::kActiveTaggedGameObjects);
    for (const Orvix::ActiveGameObjectNode* node = sentinel.next; node != &sentinel; node = node->next)
    {
        if (node->owner->GetTag() == tag)
            return node->owner;
    }
    return nullptr;
}

// Appends the matches in list order and does not clear `out`.
void FindGameObjectsWithTag(int tag, dynamic_array<GameObject*>& out)
{
    const Orvix::ActiveGameObjectNode& sentinel = GameObject::GetActiveGameObjectList(Orvix::kActiveTaggedGameObjects);
    for (const Orvix::ActiveGameObjectNode* node = sentinel.next; node != &sentinel; node = node->next)
    {
        if (node->owner->GetTag() == tag)
            out.push_back(node->owner);
    }
}

Component* FindMainCamera()
{
    const int kMainCameraTag = 5;
    const Orvix::ActiveGameObjectNode& sentinel = GameObject::GetActiveGameObjectList(Orvix::kActiveTaggedGameObjects);
    for (const Orvix::ActiveGameObjectNode* node = sentinel.next; node != &sentinel; node = node->next)
    {
        if (node->owner->GetTag() != kMainCameraTag)
            continue;
        Component* camera = node->owner->QueryComponentExactClassID(ClassID_Camera);
        // The cast gives null both when there is no camera and when the object is no Behaviour in
        // memory. Such an object, or one whose camera is disabled, is passed over and the search
        // goes on with the next one.
        Behaviour* behaviour = dynamic_cast<Behaviour*>(camera);
        if (behaviour != nullptr && behaviour->GetEnabled())
            return camera;
    }
    return nullptr;
}

// A null name and an unknown tag each raise an exception and return -1, so that value never stands
// for a tag here.
int TagFromName(ScriptingStringPtr name)
{
    if (name == nullptr)
    {
        RaiseNullException("Tag: tag name is null.");
        return -1;
    }
    const EngineString text = ScriptingStringToUtf8(name);
    const int tag = StringToTag(text.c_str());
    if (tag == -1)
    {
        RaiseOrvixException("Tag: %s is not defined.", text.c_str());
        return -1;
    }
    return tag;
}

// A script Door in the namespace Game on an object named Lamp gives "Lamp (Game.Door)", and
// without a namespace "Lamp (Door)". Engine classes get the engine prefix, and so does a script
// component whose class is not known.
EngineString ObjectToString(Object* object)
{
    if (object == nullptr)
        return EngineString("null");
    EngineString typeName;
    ScriptingClassPtr script = nullptr;
    if (object->GetClassID() == ClassID_MonoBehaviour)
    {
        Component* component = dynamic_cast<Component*>(object);
        if (component != nullptr)
            script = GetScriptComponentBridge().GetScriptClass(*component);
    }
    if (script != nullptr)
    {
        const char* ns = ScriptingClassGetNamespace(script);
        if (ns != nullptr && ns[0] != '\0')
        {
            typeName = ns;
            typeName += '.';
        }
        typeName += ScriptClassName(script);
    }
    else
    {
        typeName = "OrvixEngine.";
        typeName += object->GetClassName();
    }
    return FormatText("%s (%s)", object->GetName(), typeName.c_str());
}

void OpenConsoleFile()
{
    ReportErrorAtLine("Opening Console File is not supported on this platform.", 490, 0);
}

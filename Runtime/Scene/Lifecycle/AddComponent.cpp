/*
 * Adds components to game objects in two phases. CollectComponentsToAdd first walks the
 * requirements recursively, checks every candidate and produces an ordered list; only then does
 * AddComponent create and attach the entries one by one, so a refusal by the rules comes before
 * anything is attached. The entry points that take a name or a managed type resolve it to a class
 * ID and, for scripts, a script class, then go through AddComponent. Attaching can run script code
 * that destroys the component or the game object, so the second phase keeps checking that both
 * still exist.
 */
#include "Runtime/Scene/Lifecycle/AddComponent.h"

#include <cstring>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/Scene/GameObject/Component.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/GameObject/GameObjectLookup.h"
#include "Runtime/Scene/GameObject/GameObjectUtilityHelpers.h"
#include "Runtime/Scene/Lifecycle/ComponentRules.h"
#include "Runtime/Scene/Lifecycle/DestroyWatch.h"
#include "Runtime/Scene/Scripting/ScriptComponentBridge.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"

using Orvix::Component;
using Orvix::GameObject;

namespace
{
// --- Add requests -------------------------------------------------------------------------

struct AddEntry
{
    // ClassID_MonoBehaviour for every script component; scriptClass then tells the scripts apart.
    int classID;
    ScriptingClassPtr scriptClass; // script components only
};
// Two lists of this type travel through the collection. The pending list holds each class as soon
// as it passes the component check, while its requirements are still open; the add list holds
// finished entries in the order of creation.
typedef dynamic_array<AddEntry> AddList;

// The managed class an add entry stands for: its script, or its engine class's.
ScriptingClassPtr ManagedClassOfEntry(const AddEntry& entry)
{
    // The script class goes first because all script entries share one class ID, which would yield
    // the same managed class for each of them.
    if (entry.scriptClass != nullptr)
        return entry.scriptClass;
    return GetScriptComponentBridge().GetManagedClassForClassID(entry.classID);
}

// The abstract-requirement refusal: names every concrete class that would do.
EngineString AbstractRequirementText(int requiredClassID, const GameObject& go)
{
    // Each name is quoted here, not in the format string, so that two candidates A and B read as
    // 'A' or 'B'.
    dynamic_array<int> concrete(kMemTempAlloc);
    Object::ListDerivedClassIDs(requiredClassID, concrete, true);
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

// The component may join the game object: a component class, not abstract,
// in conflict with nothing there or pending, not already there, and the
// game object not a generated prefab.
bool CheckComponentCanBeAdded(GameObject& go, int classID, const AddList& pending, EngineString* error)
{
    // The first rule that fails supplies the message, so the order of the checks decides what the
    // user reads when several rules are broken.
    const char* className = ClassNameOf(classID);
    if (!Object::IsDerivedFromClassID(classID, ClassID_Component))
    {
        SetError(error, FormatText("Can't add component because '%s' is not derived from Component.", className));
        return false;
    }

    // Covers components already attached. The loop below covers those accepted earlier in the same
    // request, which are not on the game object yet.
    if (Component* existing = FindConflictingComponent(go, classID))
    {
        SetError(error, FormatText("Can't add component '%s' to %s because it conflicts with the existing '%s' derived component!",
                                   className, go.GetName(), existing->GetClassName()));
        return false;
    }

    const dynamic_array<int>& conflicts = GetConflictingComponents(classID);
    for (size_t p = 0; p < pending.size(); ++p)
    {
        for (size_t c = 0; c < conflicts.size(); ++c)
        {
            if (Object::IsDerivedFromClassID(pending[p].classID, conflicts[c]))
            {
                // Names the class from the conflict table, which may be a base class of the
                // pending component.
                SetError(error, FormatText("Can't add component '%s' to %s because it conflicts with the '%s' derived component!",
                                           className, go.GetName(), ClassNameOf(conflicts[c])));
                return false;
            }
        }
    }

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

    if (IsAbstractClass(classID))
    {
        SetError(error, FormatText("Cannot add component of type '%s' because it is abstract. Add component of type that is derived "
                                   "from '%s' instead.",
                                   className, className));
        return false;
    }
    return true;
}

// A script component's script must be usable, and a class that forbids
// several instances of itself must not be there yet.
bool CheckScriptCanBeAdded(GameObject& go, ScriptingClassPtr scriptClass, IScriptComponentBridge& bridge,
                           const char* scriptName, EngineString* error)
{
    // A null script class, or a class without a script record, has no check code to ask for and
    // passes this part.
    Object* record = scriptClass != nullptr ? bridge.FindScriptRecordForClass(scriptClass) : nullptr;
    if (record != nullptr)
    {
        // 0 means the script is usable. The editor-script question comes before the individual
        // codes, so for such a script its message wins whatever the code is. Codes without a
        // branch of their own, such as -2, get the final "needs to derive from MonoBehaviour"
        // text.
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
    // The restriction may come from a base class. If A forbids several instances and B and C
    // derive from A, a B that is already attached blocks C, because B derives from the restricting
    // class.
    if (restricting != nullptr)
    {
        for (size_t i = 0; i < go.GetComponentCount(); ++i)
        {
            // Only script components have a script class to compare.
            if (go.GetComponentClassIDAtIndex(i) != ClassID_MonoBehaviour)
                continue;
            ScriptingClassPtr existing = bridge.GetScriptClass(go.GetComponentAtIndex(i));
            if (!ClassIsOrDerives(existing, restricting))
                continue;
            EngineString text = FormatText("Can't add '%s' to %s because a '%s' is already added to the game object!", scriptName,
                                           go.GetName(), ScriptClassName(existing));
            // When the attached script merely derives from the restricting class, the first
            // sentence does not show where the limit comes from, so a second line names that
            // class.
            if (restricting != existing)
                text += FormatText("\nA GameObject can only contain one '%s' component", ScriptClassName(restricting));
            SetError(error, text);
            return false;
        }
    }
    return true;
}

// Depth-first walk that appends a class after everything it needs. If X requires Y and Y requires
// Z, pending fills as X, Y, Z and addList as Z, Y, X. A false return may leave both lists partly
// filled; the caller must then discard them.
bool CollectComponentsToAdd(GameObject& go, int classID, ScriptingClassPtr scriptClass, AddList& addList, AddList& pending,
                            EngineString* error)
{
    if (!CheckComponentCanBeAdded(go, classID, pending, error))
        return false;

    const AddEntry self = {classID, scriptClass};
    // Must happen before the requirements are visited, because this ends cycles. If A requires B
    // and B requires A, the visit to B finds A pending and does not recurse again, giving the add
    // order B, A.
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
        // A pending class derived from the required one is enough, so a requirement for a base
        // class adds no second component.
        for (size_t p = 0; p < pending.size() && !satisfied; ++p)
            satisfied = Object::IsDerivedFromClassID(pending[p].classID, requiredClassID);
        if (satisfied)
            continue;
        // The component check in the recursion would refuse an abstract class too, but only with a
        // general message. Stopping here lets the text list the concrete classes to choose from.
        if (IsAbstractClass(requiredClassID))
        {
            SetError(error, AbstractRequirementText(requiredClassID, go));
            return false;
        }
        // Requirements from this table are engine classes, hence the null script class.
        if (!CollectComponentsToAdd(go, requiredClassID, nullptr, addList, pending, error))
            return false;
    }

    // Engine classes are complete at this point. Script components go on, since the script class
    // can declare requirements of its own on top of those of ClassID_MonoBehaviour.
    if (classID != ClassID_MonoBehaviour)
    {
        addList.push_back(self);
        return true;
    }

    // Script components: the script must be usable.
    IScriptComponentBridge& bridge = GetScriptComponentBridge();
    const char* scriptName = ScriptClassName(scriptClass);
    // Requirements may already be in addList when the script is refused here. That does no harm,
    // as AddComponent attaches nothing after a false return.
    if (!CheckScriptCanBeAdded(go, scriptClass, bridge, scriptName, error))
        return false;

    dynamic_array<ScriptingClassPtr> types(kMemTempAlloc);
    if (scriptClass != nullptr)
        bridge.GetRequiredComponentTypes(scriptClass, types);
    for (size_t t = 0; t < types.size(); ++t)
    {
        ScriptingClassPtr type = types[t];
        if (type == nullptr)
            continue;
        bool satisfied = false;
        // Compares managed classes instead of class IDs, so that a pending script can meet the
        // requirement as well as an engine component.
        for (size_t p = 0; p < pending.size() && !satisfied; ++p)
            satisfied = ClassIsOrDerives(ManagedClassOfEntry(pending[p]), type);
        for (size_t i = 0; i < go.GetComponentCount() && !satisfied; ++i)
            satisfied = IsComponentOfScriptClass(go.GetComponentAtIndex(i), type);
        if (satisfied)
            continue;

        // A negative result means the type is no engine component class, and it is then looked up
        // as a script.
        int requiredClassID = EngineComponentClassOf(type);
        ScriptingClassPtr requiredScript = nullptr;
        if (requiredClassID < 0)
        {
            // A required type that is neither an engine component nor a known script is skipped
            // without an error, and the requesting component is still added.
            if (bridge.FindScriptRecordForClass(type) == nullptr)
                continue;
            requiredClassID = ClassID_MonoBehaviour;
            requiredScript = type;
        }
        // This tests the engine class only. An abstract script class gets past it and is left to
        // the script check code in the recursion.
        if (IsAbstractClass(requiredClassID))
        {
            SetError(error, AbstractRequirementText(requiredClassID, go));
            return false;
        }
        if (!CollectComponentsToAdd(go, requiredClassID, requiredScript, addList, pending, error))
            return false;
    }

    // Comes last so that every requirement stands before this entry; AddComponent relies on the
    // requested component being the final one.
    addList.push_back(self);
    return true;
}
}

Component* ProduceAndAttachComponent(GameObject& go, int classID, ScriptingClassPtr scriptClass, Object* scriptRecord,
                                     EngineString* error)
{
    if (error != nullptr)
        error->clear();
    // Asks for the exact class, so this refusal concerns a second plain Transform. A Transform
    // meeting a RectTransform is left to EnsureSingleTransform below.
    if (classID == ClassID_Transform && go.QueryComponentExactClassID(ClassID_Transform) != nullptr)
    {
        SetError(error, FormatText("Can't add a %s component because one is already added.", "Transform"));
        return nullptr;
    }
    Object* object = Object::CreateByClassID(classID, 0, kMemBaseObject, kCreateObjectDefault);
    // The registry decides what a class derives from; an object that is still a
    // core stand-in is no Component in memory and must not be attached.
    Component* component = ObjectCast<Component>(object);
    if (component == nullptr)
    {
        // The object belongs to no game object yet, so it has to be destroyed here.
        DestroySingleObject(object);
        SetError(error, FormatText("Can't add component because the component '%s' can't be produced.", ClassNameOf(classID)));
        return nullptr;
    }
    // Taken while the component is certainly alive. After a step that may run scripts, the pointer
    // alone cannot tell whether the component still exists, so StillExists is given the ID as
    // well.
    const int instanceID = component->GetInstanceID();
    // Attaching wakes the component, so its first Reset has to come before that. It is reset again
    // once the script is set.
    component->Reset();
    go.AddComponentInternal(component);
    // Waking the component runs its code, and scripts may destroy it there.
    if (!StillExists(instanceID, component))
        return nullptr;

    // AddComponent passes a null script record, so on that path the script class alone identifies
    // the script.
    if (classID == ClassID_MonoBehaviour)
    {
        GetScriptComponentBridge().SetScript(*component, scriptRecord, scriptClass);
        if (!StillExists(instanceID, component))
            return nullptr;
    }

    component->Reset();
    if (!StillExists(instanceID, component))
        return nullptr;
    component->ResetDefaults();
    // Adding a Transform beside a RectTransform, or the reverse, leaves two for a moment. The
    // merge mode follows the class requested: the later one is kept for a Transform, the
    // RectTransform for a RectTransform.
    if (classID == ClassID_Transform || classID == ClassID_RectTransform)
        go.EnsureSingleTransform(classID == ClassID_Transform ? Orvix::kMergeKeepLaterTransform : Orvix::kMergeKeepRectTransform,
                                 true);
    component->OnCreatedOrLoaded(kAwakeInstantiated);
    return component;
}

Component* AddComponent(GameObject& go, int classID, ScriptingClassPtr scriptClass, EngineString* error)
{
    if (error != nullptr)
        error->clear();
    AddList addList(kMemTempAlloc);
    AddList pending(kMemTempAlloc);
    // All rule checks finish here, before the first component is created.
    if (!CollectComponentsToAdd(go, classID, scriptClass, addList, pending, error))
        return nullptr;

    // Overwritten on each pass. The requested component is the last entry, so its result is the
    // one returned.
    Component* last = nullptr;
    // Waking what was added runs code that may destroy the game object.
    DestroyWatch target(&go);
    for (size_t i = 0; i < addList.size(); ++i)
    {
        // Checked before each use of go, because waking the previous entry may have destroyed the
        // game object and left the reference dangling.
        if (target.IsGone())
            return nullptr;
        // ProduceAndAttachComponent clears the string it is given. A separate one keeps the
        // reasons collected from earlier entries, which are appended to the caller's text.
        EngineString creationError;
        // A required component that cannot be produced does not stop the loop. The result can
        // therefore be non-null while the error text is not empty, and callers have to test the
        // pointer.
        last = ProduceAndAttachComponent(go, addList[i].classID, addList[i].scriptClass, nullptr, &creationError);
        if (error != nullptr && !creationError.empty())
            *error += creationError;
    }
    return last;
}

Component* AddComponentByName(GameObject& go, const char* className, EngineString* error)
{
    if (className == nullptr)
        className = "";
    // 12 is the length of the prefix including its dot: "OrvixEngine.Light" becomes "Light".
    if (strncmp(className, "OrvixEngine.", 12) == 0)
        className += 12;
    const int classID = Object::GetClassIDByName(className);
    // An engine class that is no component falls through to the script lookup, so a script of the
    // same name can still be found.
    if (classID >= 0 && Object::IsDerivedFromClassID(classID, ClassID_Component))
        return AddComponent(go, classID, nullptr, error);

    IScriptComponentBridge& bridge = GetScriptComponentBridge();
    Object* record = bridge.FindScriptRecordByClassName(className);
    if (record != nullptr)
        return AddComponent(go, ClassID_MonoBehaviour, bridge.GetScriptRecordClass(record), error);

    // Reached when no script matched either. The class ID tells an unknown name from an engine
    // class that is not a component.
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
        ReportMessageAtLine("AddComponent asking for invalid type", kLogModeWarning, 56);
        return nullptr;
    }

    EngineString error;
    Component* component = nullptr;
    ScriptingClassPtr scriptBase = GetOrvixEngineClass("MonoBehaviour", true);
    // Scripts are recognised by their managed base class and passed on with their own class; other
    // types have to match an engine class by name.
    if (ClassIsOrDerives(klass, scriptBase))
    {
        // Creates the record on demand, so that the script check has one to examine.
        if (bridge.FindScriptRecordForClass(klass) == nullptr)
            bridge.CreateScriptRecordForClass(klass);
        component = AddComponent(go, ClassID_MonoBehaviour, klass, &error);
    }
    else
    {
        const char* name = ScriptingClassGetName(klass);
        const int classID = Object::GetClassIDByName(name != nullptr ? name : "");
        // Only unknown names stop here. An engine class that is not a component goes on to
        // AddComponent, whose first check refuses it and supplies the logged reason.
        if (classID < 0)
        {
            EngineString text = FormatText("AddComponent asking for \"%s\" which is not a Orvix engine type.", name != nullptr ? name : "");
            ReportMessageAtLine(text.c_str(), kLogModeWarning, 67);
            return nullptr;
        }
        component = AddComponent(go, classID, nullptr, &error);
    }
    // The pointer decides, not the text, since error may hold the failure of a required component
    // although the requested one was added.
    if (component == nullptr)
    {
        ReportMessageAtLine(error.c_str(), kLogModeLog, 87, go.GetInstanceID());
        return nullptr;
    }
    return bridge.ObjectToScriptingObject(component);
}

Component* AddComponentInternal(GameObject& go, const char* className)
{
    EngineString error;
    Component* component = AddComponentByName(go, className, &error);
    // A reason is logged only when nothing is returned; the instance ID ties the message to the
    // game object.
    if (component == nullptr)
        ReportMessageAtLine(error.c_str(), kLogModeLog, 37, go.GetInstanceID());
    return component;
}

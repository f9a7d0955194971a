// Internal calls of OrvixEngine.Object and OrvixEngine.Component.

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Threads/ThreadUtility.h"
#include "Runtime/Mono/Embedding/MonoIncludes.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"
#include "Runtime/Mono/Interop/ScriptingObjects.h"
#include "Runtime/Scene/Lifecycle/CloneObject.h"
#include "Runtime/Scene/GameObject/Component.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/GameObject/GameObjectLookup.h"
#include "Runtime/Scene/Player/PlayerStartup.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"
#include "Runtime/Scene/Transform/Transform.h"

// --- OrvixEngine.Object -------------------------------------------------------------------

ScriptingRef<Object> Object_CUSTOM_Internal_CloneSingle(ScriptingRef<Object> data)
{
    // The conversion can answer null, so the test below has to stay ahead of InstantiateObject; a
    // null original gives the script a null result.
    Object* original = ScriptingObjectToObjectOrRaise(data);
    if (original == nullptr)
        return nullptr;
    return ObjectToScriptingObject(InstantiateObject(original));
}

// Position and rotation arrive by pointer and must both be non-null. They are read only once the
// original is known to exist.
ScriptingRef<Object> Object_CUSTOM_INTERNAL_CALL_Internal_InstantiateSingle(ScriptingRef<Object> data, Vector3f* position,
                                                                          Quaternionf* rotation)
{
    Object* original = ScriptingObjectToObjectOrRaise(data);
    if (original == nullptr)
        return nullptr;
    return ObjectToScriptingObject(InstantiateObjectAt(original, *position, *rotation));
}

// A null or destroyed object names no object: nothing happens.
void Object_CUSTOM_Destroy(ScriptingRef<Object> obj, float t)
{
    // Works from the instance ID, not from a converted pointer. ID 0 skips the lookup, and a
    // non-zero ID whose object is gone dereferences to null, so both cases end at the same test
    // without raising anything here.
    const int instanceID = GetInstanceIDFromScriptingObject(obj);
    Object* object = instanceID != 0 ? DereferenceInstanceID(instanceID, kDereferenceMainThread) : nullptr;
    if (object != nullptr)
        DestroyObjectFromScript(object, t);
}

// A second managed name for Destroy. It forwards everything, so a change to Destroy's rules
// reaches both names.
void Object_CUSTOM_DestroyObject(ScriptingRef<Object> obj, float t)
{
    Object_CUSTOM_Destroy(obj, t);
}

void Object_CUSTOM_DestroyImmediate(ScriptingRef<Object> obj, bool allowDestroyingAssets)
{
    // Unlike Destroy, there is no test here: the result of the conversion goes straight on, and
    // the asset permission is passed through unchanged.
    DestroyObjectImmediateFromScript(ScriptingObjectToObject(obj), allowDestroyingAssets);
}

ScriptingArrayOf<Object> Object_CUSTOM_FindObjectsOfType(ScriptingRef<ManagedClass::Type> type)
{
    // The same search as FindSceneObjectsOfType, mode included; the two must be changed together
    // if they are to stay equal.
    return FindAllObjectsOfType(type, kFindSceneObjects);
}

ScriptingArrayOf<Object> Object_CUSTOM_FindSceneObjectsOfType(ScriptingRef<ManagedClass::Type> type)
{
    return FindAllObjectsOfType(type, kFindSceneObjects);
}

ScriptingArrayOf<Object> Object_CUSTOM_FindObjectsOfTypeIncludingAssets(ScriptingRef<ManagedClass::Type> type)
{
    // The only one of the three searches that passes kFindAssets.
    return FindAllObjectsOfType(type, kFindAssets);
}

namespace
{
// Scripts read the same names again and again (a log line names its units
// each time it is written). The string last made for an object is given
// again while the text it stands for still reads the same: strings never
// change, so only their identity could tell. One slot per instance ID modulo
// the table's size keeps the string through a collector handle. ASCII texts
// only, compared unit by unit; on the main thread only, other threads get a
// new string as before. Rejected: a string kept on every object, which
// would grow each object and need releasing with it.
struct KeptString
{
    int instanceID;  // 0: empty
    // The slot owns this handle. It is released in KeptStringFor when another string takes the
    // slot, and 0 means there is nothing to release.
    uint32_t handle; // the string, held
};
const unsigned kKeptStrings = 4096;
// Names and ToString texts need separate tables: both are keyed by the same instance ID, so in one
// table an object's two strings would keep replacing each other.
KeptString s_KeptNames[kKeptStrings];
KeptString s_KeptTexts[kKeptStrings]; // ToString's

bool IsAsciiText(const char* text)
{
    for (; *text != '\0'; ++text)
    {
        // The cast matters where char is signed: the byte 0xC3 would read as -61 there and pass
        // for ASCII.
        if (static_cast<unsigned char>(*text) >= 0x80)
            return false;
    }
    return true;
}

// Compares without allocating. It relies on kept strings being ASCII, so that one UTF-16 unit
// stands for one byte of the text.
bool SameAsciiText(MonoString* kept, const char* text)
{
    const int length = mono_string_length(kept);
    const mono_unichar2* units = mono_string_chars(kept);
    for (int i = 0; i < length; ++i)
    {
        // Testing for the terminator first stops the walk before it passes the end of a shorter
        // text: kept "Cube" against "Cub" ends at index 3.
        if (text[i] == '\0' || static_cast<unsigned char>(text[i]) != units[i])
            return false;
    }
    // Catches a text that merely starts with the kept string: kept "Cube" against "Cube1" passes
    // the loop, but text[4] is '1', so the answer is false.
    return text[length] == '\0';
}

ScriptingStringPtr KeptStringFor(KeptString* table, int instanceID, const char* text)
{
    // The tables have no lock, so other threads neither read nor fill them.
    if (!CurrentThreadIsMainThread())
        return ScriptingStringNew(text);
    // The unsigned cast keeps the index in range for negative IDs: -2 becomes 4294967294 and lands
    // in slot 4094. IDs 4096 apart, such as 5 and 4101, share a slot and replace each other's
    // string.
    KeptString& slot = table[static_cast<unsigned>(instanceID) % kKeptStrings];
    // An unused slot has instance ID 0 as well, so the handle test is what tells it from a filled
    // one.
    if (slot.instanceID == instanceID && slot.handle != 0)
    {
        MonoString* kept = reinterpret_cast<MonoString*>(ScriptingGCHandleGetTarget(slot.handle));
        // The text is compared on each call, which is why a rename needs no step to clear the
        // slot: the old string simply stops matching.
        if (kept != nullptr && SameAsciiText(kept, text))
            return kept;
    }
    ScriptingStringPtr made = ScriptingStringNew(text);
    // A failed allocation or a non-ASCII text leaves the slot as it was. The older string in it
    // does no harm, since it is given out only when ID and text both match.
    if (made != nullptr && IsAsciiText(text))
    {
        // The old handle has to be freed before its number is overwritten, or the string behind it
        // would stay held with no way to release it.
        if (slot.handle != 0)
            ScriptingGCHandleFree(slot.handle);
        slot.handle = ScriptingGCHandleNew(reinterpret_cast<ScriptingObjectPtr>(made));
        slot.instanceID = instanceID;
    }
    return made;
}
}

ScriptingStringPtr Object_Get_Custom_PropName(ScriptingRef<Object> self)
{
    Object* object = self.NativeOrRaise();
    return object != nullptr ? KeptStringFor(s_KeptNames, object->GetInstanceID(), object->GetName()) : nullptr;
}

void Object_Set_Custom_PropName(ScriptingRef<Object> self, ScriptingStringPtr value)
{
    ORVIX_ICALL_GUARD_BEGIN
    Object* object = self.NativeOrRaise();
    // The converted string is a temporary that lives until the end of this statement, so its
    // c_str() is valid for the whole SetName call. Keeping the pointer in a variable first would
    // leave it dangling.
    if (object != nullptr)
        object->SetName(ICallStringToCpp(value).c_str());
    ORVIX_ICALL_GUARD_END
}

void Object_CUSTOM_DontDestroyOnLoad(ScriptingRef<Object> target)
{
    // Uses the plain conversion, not NativeOrRaise as the name and hideFlags accessors do, and
    // skips a null result silently.
    if (Object* object = ScriptingObjectToObject(target))
        AddDontDestroyOnLoad(object);
}

ScriptingEnum<ManagedEnum::HideFlags> Object_Get_Custom_PropHideFlags(ScriptingRef<Object> self)
{
    Object* object = self.NativeOrRaise();
    // 0, no flags set, is the answer when there is no native object.
    return object != nullptr ? object->GetHideFlags() : 0;
}

void Object_Set_Custom_PropHideFlags(ScriptingRef<Object> self, ScriptingEnum<ManagedEnum::HideFlags> value)
{
    if (Object* object = self.NativeOrRaise())
        object->SetHideFlags(value);
}

// Never raises: a gone object reads "null".
ScriptingStringPtr Object_CUSTOM_ToString(ScriptingRef<Object> self)
{
    ORVIX_ICALL_GUARD_BEGIN
    // Formatted on the stack, and the string last made for the object given
    // again while it reads the same: the game logs objects this way on every action.
    Object* object = self.Native();
    char text[256];
    const int length = FormatObjectText(object, text, sizeof(text));
    // A length of 255 is the longest that fits with its terminator. From 256 on, or when negative,
    // the buffer is not used and the text is built by ObjectToString below.
    if (length >= 0 && static_cast<size_t>(length) < sizeof(text))
    {
        // A null object has no instance ID to file the string under, so its text is made anew each
        // time.
        if (object != nullptr)
            return KeptStringFor(s_KeptTexts, object->GetInstanceID(), text);
        return ScriptingStringNewLength(text, static_cast<size_t>(length));
    }
    return ScriptingStringFromEngineString(ObjectToString(object));
    ORVIX_ICALL_GUARD_END
    return nullptr;
}

bool Object_CUSTOM_DoesObjectWithInstanceIDExist(int instanceID)
{
    // ID 0 is answered here without a lookup, matching Destroy, which also treats 0 as no object.
    return instanceID != 0 && DoesObjectWithInstanceIDExist(instanceID);
}

// --- OrvixEngine.Component ------------------------------------------------------------------

ScriptingRef<Transform> Component_Get_Custom_PropTransform(ScriptingRef<Orvix::Component> self)
{
    Orvix::Component* component = self.NativeOrRaise();
    if (component == nullptr)
        return nullptr;
    Orvix::GameObject* go = component->GetGameObjectPtr();
    if (go == nullptr)
    {
        // A component without a game object is a separate failure from a missing component and
        // gets its own message. The return after it keeps a null game object from being
        // dereferenced below.
        RaiseOrvixException("The component is not attached to any game object!");
        return nullptr;
    }
    return TransformScriptingObjectOf(*go);
}

ScriptingRef<Orvix::GameObject> Component_Get_Custom_PropGameObject(ScriptingRef<Orvix::Component> self)
{
    Orvix::Component* component = self.NativeOrRaise();
    // Does not raise the "not attached" exception of the transform getter: the game object pointer
    // is handed to the conversion as it is.
    return component != nullptr ? ObjectToScriptingObject(component->GetGameObjectPtr()) : nullptr;
}

// The tag is converted first: its exceptions come before the missing-object one.
bool Component_CUSTOM_CompareTag(ScriptingRef<Orvix::Component> self, ScriptingStringPtr tag)
{
    ORVIX_ICALL_GUARD_BEGIN
    const int tagNumber = TagFromName(tag);
    // With a negative tag number the answer is false before the component is looked at, so a
    // missing component raises nothing in that case.
    if (tagNumber < 0)
        return false;
    Orvix::Component* component = self.NativeOrRaise();
    if (component == nullptr)
        return false;
    Orvix::GameObject* go = component->GetGameObjectPtr();
    // Tags are compared as numbers, so the name is resolved once and no string of the game object
    // is read.
    return go != nullptr && go->GetTag() == tagNumber;
    ORVIX_ICALL_GUARD_END
    return false;
}

// --- Registration ------------------------------------------------------------------------------

void RegisterInternalCalls_OrvixEngineObject()
{
    // Each name has to match the managed declaration, and each function its signature. The table
    // is static, so the entries stay valid after this function returns.
    static const InternalCallEntry kEntries[] = {
        BindInternalCall("OrvixEngine.Object::Internal_CloneSingle", &Object_CUSTOM_Internal_CloneSingle),
        BindInternalCall("OrvixEngine.Object::INTERNAL_CALL_Internal_InstantiateSingle",
                         &Object_CUSTOM_INTERNAL_CALL_Internal_InstantiateSingle),
        BindInternalCall("OrvixEngine.Object::Destroy", &Object_CUSTOM_Destroy),
        BindInternalCall("OrvixEngine.Object::DestroyImmediate", &Object_CUSTOM_DestroyImmediate),
        BindInternalCall("OrvixEngine.Object::FindObjectsOfType", &Object_CUSTOM_FindObjectsOfType),
        BindInternalCall("OrvixEngine.Object::FindSceneObjectsOfType", &Object_CUSTOM_FindSceneObjectsOfType),
        BindInternalCall("OrvixEngine.Object::FindObjectsOfTypeIncludingAssets",
                         &Object_CUSTOM_FindObjectsOfTypeIncludingAssets),
        BindInternalCall("OrvixEngine.Object::get_name", &Object_Get_Custom_PropName),
        BindInternalCall("OrvixEngine.Object::set_name", &Object_Set_Custom_PropName),
        BindInternalCall("OrvixEngine.Object::DontDestroyOnLoad", &Object_CUSTOM_DontDestroyOnLoad),
        BindInternalCall("OrvixEngine.Object::get_hideFlags", &Object_Get_Custom_PropHideFlags),
        BindInternalCall("OrvixEngine.Object::set_hideFlags", &Object_Set_Custom_PropHideFlags),
        BindInternalCall("OrvixEngine.Object::DestroyObject", &Object_CUSTOM_DestroyObject),
        BindInternalCall("OrvixEngine.Object::ToString", &Object_CUSTOM_ToString),
        BindInternalCall("OrvixEngine.Object::DoesObjectWithInstanceIDExist",
                         &Object_CUSTOM_DoesObjectWithInstanceIDExist),
        BindQuickInternalCall("OrvixEngine.Component::get_transform", &Component_Get_Custom_PropTransform),
        BindQuickInternalCall("OrvixEngine.Component::get_gameObject", &Component_Get_Custom_PropGameObject),
        BindInternalCall("OrvixEngine.Component::CompareTag", &Component_CUSTOM_CompareTag),
    };
    // The count comes from the array itself, so a new entry needs no other change.
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}

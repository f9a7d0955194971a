#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"

class Object;
namespace Orvix
{
class GameObject;
}

// The managed objects of native objects, and the script-object services that
// need both sides. Main thread unless said otherwise.

// The native object's managed object, made on first use (no constructor runs)
// from the class of its class ID; null for null, for a script component (its
// instance is made by the component itself) and for a class ID without a
// managed class.
ScriptingObjectPtr ObjectToScriptingObject(Object* object);
// The managed object of the game object's transform, its cached one first;
// null without a transform.
ScriptingObjectPtr TransformScriptingObjectOf(Orvix::GameObject& go);
// Under the object-registry lock: the native object's managed object when it
// has one already (the new one is dropped); otherwise stores the native
// pointer and instance ID in the managed object and has the native object
// hold it. Any thread.
ScriptingObjectPtr BindScriptingObject(ScriptingObjectPtr managed, Object* object);
// The object of the ID (loaded when needed), then its managed object.
ScriptingObjectPtr InstanceIDToScriptingObject(int instanceID);
// The native object behind a managed engine object; null for null and for
// one whose native object is gone.
Object* ScriptingObjectToObject(ScriptingObjectPtr managed);
// The instance ID of that native object; 0 for null and for a gone one.
int ScriptingObjectToInstanceID(ScriptingObjectPtr managed);
// The same for the receiver of an internal call: a gone native object raises
// the null-reference exception (empty message) and answers null.
Object* ScriptingObjectToObjectOrRaise(ScriptingObjectPtr managed);

// The engine class ID a managed class stands for (itself or its nearest base
// that agrees with the engine class of the same name); -1 when none.
int ClassIDOfScriptingClass(ScriptingClassPtr klass);
ScriptingClassPtr GetScriptingClassOfClassID(int classID);
// A managed array of the class holding the objects in order.
ScriptingArrayPtr CreateScriptingArray(ScriptingObjectPtr const* objects, size_t count, ScriptingClassPtr klass);
// A managed string array of the texts in order.
ScriptingArrayPtr CreateScriptingStringArray(const std::vector<std::string>& texts);
// Sets the named field of a managed object from the value's bytes (a reference
// for reference fields); a name the class lacks changes nothing.
void SetScriptingObjectField(ScriptingObjectPtr object, const char* name, const void* value);

// The managed object of a native record that is not an engine object: the
// record keeps a handle; the managed object holds the record's address in its first field.
struct ScriptingRecordHandle
{
    uint32_t gcHandle = 0;
};
ScriptingObjectPtr GetOrCreateRecordObject(void* record, ScriptingRecordHandle& handle, ScriptingClassPtr klass);

// Scriptable objects: from a System.Type, from a script's class name, and
// the native side of `new` in a script.
ScriptingObjectPtr CreateScriptableObject(ScriptingObjectPtr systemType);
ScriptingObjectPtr CreateScriptableObjectByName(const char* className);
void ConstructScriptableObject(ScriptingObjectPtr managed);

// Destruction requested by scripts.
void DestroyObjectFromScript(Object* object, float delay);
void DestroyObjectImmediateFromScript(Object* object, bool allowDestroyingAssets);
void UnloadAssetFromScript(Object* object);

// Mode 0: objects including assets; 1: scene objects only; 2: everything,
// hidden ones too.
enum FindObjectsMode
{
    kFindAssets = 0,
    kFindSceneObjects = 1,
    kFindAnything = 2
};
ScriptingArrayPtr FindAllObjectsOfType(ScriptingObjectPtr systemType, int mode);

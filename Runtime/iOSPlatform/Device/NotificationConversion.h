#pragma once
#include <memory>
#include "Runtime/Scene/Scripting/ScriptingRuntime.h"

class PlistValue;

// User information crosses between scripts and the platform as property-list
// trees: dictionaries with text keys, arrays, texts, data, dates and numbers.
// What cannot cross raises the engine's managed exception
// "Invalid key/value type." in the calling script; the conversion then ends
// and answers null with `failed` set. Main thread, inside an internal call.

// Managed to platform. Null without failure: the value converts to nothing
// (a null value).
std::unique_ptr<PlistValue> ScriptingToNSObject(ScriptingObjectPtr value, bool& failed);
// A managed dictionary (IDictionary) to a platform dictionary.
std::unique_ptr<PlistValue> IDictionaryToNSDictionary(ScriptingObjectPtr dictionary, bool& failed);

// Platform to managed. Null without failure: a number of a type code
// scripts have no type for.
ScriptingObjectPtr NSObjectToScripting(const PlistValue& value, bool& failed);
// A new managed Hashtable; empty for a null dictionary.
ScriptingObjectPtr NSDictionaryToHashtable(const PlistValue* dictionary, bool& failed);

#pragma once
typedef struct _MonoObject* ScriptingObjectPtr;

struct GUIContentRecord;

// The shared record every control and style converts its content into; a
// null content is logged and handled as empty. Overwritten by the next call.
const GUIContentRecord& GUIContentToTempNative(ScriptingObjectPtr managed);

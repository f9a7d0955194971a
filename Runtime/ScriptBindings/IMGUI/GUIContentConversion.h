#pragma once
typedef struct _MonoObject* ScriptingObjectPtr;

struct GUIContentRecord;

// The shared record every control and style converts its content into; a
// null content is logged and handled as empty. Overwritten by the next call.
const GUIContentRecord& GUIContentToTempNative(ScriptingObjectPtr managed);
// The same conversion into a record of the caller's; its texts borrow the
// managed strings' characters, so they are read only during the call.
void GUIContentToNative(ScriptingObjectPtr managed, GUIContentRecord& record);

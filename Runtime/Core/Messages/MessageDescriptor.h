#pragma once
#include <cstdint>

class Object;
typedef struct _MonoObject* ScriptingObjectPtr;

// Option bits of a message.
enum MessageOptions
{
    kMessageSendsToScripts = 1,        // the scripts' generic handler takes it
    kMessageNotRegistered = 2,         // left out of the registry; keeps ID -1
    kMessageOnlyToEnabledScripts = 4   // disabled scripts do not receive it
};

// Parameter type codes; 1-300 name a class ID (a native object of that class).
enum MessageParameterType
{
    kMessageParameterNone = 0,
    kMessageParameterInt = 100000,
    kMessageParameterBool = 100001,
    kMessageParameterFloat = 100002,
    kMessageParameterManagedObject = 100003,
    kMessageParameterCollision = 100004,
    kMessageParameterVelocityChange = 100005,
    kMessageParameterAnimatorMove = 100006,
    kMessageParameterCollision2D = 100007,
    kMessageParameterAudioMixerFloat = 100008,
    kMessageParameterAudioMixerToggle = 100009
};

// One engine message. Each descriptor appends itself, when constructed, to a
// process-wide list kept in construction order; the registry assigns the IDs
// from that list. Copies (the registry's own) do not join the list.
struct MessageDescriptor
{
    MessageDescriptor(const char* name, int options, int parameterType, const char* parameterClassName = nullptr);
    MessageDescriptor(const MessageDescriptor& other);
    MessageDescriptor& operator=(const MessageDescriptor& other);
    // Leaves the list when it is in it.
    ~MessageDescriptor();

    const char* name;
    const char* parameterClassName; // managed type an int argument is shown to scripts as; null for most
    int messageID;                  // -1 until the registry assigns it
    int parameterType;              // MessageParameterType or a class ID
    int options;                    // MessageOptions

    // The list in construction order (first, then each one's successor).
    static MessageDescriptor* GetFirst();
    MessageDescriptor* GetNext() const { return m_Next; }

private:
    MessageDescriptor* m_Next; // only meaningful for listed descriptors
};

// The argument of a message: its type code, the value (int, bool, float or a
// native object) and a managed object (with kMessageParameterManagedObject).
// A send without argument passes type 0 and value 0.
struct MessageData
{
    MessageData() : type(kMessageParameterNone), scriptingObject(nullptr) { value.object = nullptr; }

    void SetInt(int v) { type = kMessageParameterInt; value.object = nullptr; value.intValue = v; }
    void SetBool(bool v) { type = kMessageParameterBool; value.object = nullptr; value.boolValue = v; }
    void SetFloat(float v) { type = kMessageParameterFloat; value.object = nullptr; value.floatValue = v; }
    void SetObject(Object* v, int classID) { type = classID; value.object = v; }
    void SetScriptingObject(ScriptingObjectPtr v) { type = kMessageParameterManagedObject; value.object = nullptr; scriptingObject = v; }
    // Native-only argument records (collisions, velocity changes...).
    void SetRecord(void* record, int recordType) { type = recordType; value.record = record; }

    int GetInt() const { return value.intValue; }
    bool GetBool() const { return value.boolValue; }
    float GetFloat() const { return value.floatValue; }
    Object* GetObject() const { return value.object; }
    void* GetRecord() const { return value.record; }

    int type;
    union
    {
        int intValue;
        bool boolValue;
        float floatValue;
        Object* object;
        void* record;
    } value;
    ScriptingObjectPtr scriptingObject;
};

// A native handler: (receiver, message ID, argument).
typedef void (*MessageHandlerFunction)(Object* receiver, int messageID, MessageData& data);
// Whether a generic handler's receiver really takes a message.
typedef bool (*CanHandleMessageFunction)(Object* receiver, int messageID);

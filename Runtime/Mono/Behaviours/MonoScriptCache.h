#pragma once
#include <atomic>
#include <cstdint>
#include "Runtime/Core/Startup/EngineService.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/Core/Utilities/Strings/EngineString.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"

class Object;
class ScriptingManager;
struct ScriptSerializationCache;

// The fixed callbacks of the method table, entries 0-27; entry 28 + m is
// the engine message with message ID m.
enum MonoScriptMethodIndex
{
    kUpdate = 0,
    kLateUpdate,
    kFixedUpdate,
    kAwake,
    kStart,
    kMain,
    kRenderObject,
    kAddToManager,      // OnEnable
    kRemoveFromManager, // OnDisable
    kRemoveFromManagerInternal, // OnDisableINTERNAL
    kCoroutineStart,
    kCoroutineMain,
    kRenderImageFilter,
    kDrawGizmos,
    kGUI,
    kValidateProperties,
    kSerializeNetView,
    kNetworkInstantiate,
    kOnDestroy,
    kAudioFilterRead,
    kDidApplyAnimationProperties,
    kStateEnter,
    kStateExit,
    kStateUpdate,
    kStateMove,
    kStateIK,
    kStateMachineEnter,
    kStateMachineExit,
    kMonoScriptMethodFixedCount
};

// The method names of entries 0-27.
extern const char* const kMonoScriptMethodNames[kMonoScriptMethodFixedCount];

// Validity codes of a script class.
enum MonoScriptType
{
    kScriptTypeMonoBehaviour = 0,
    kScriptTypeScriptableObject = 1,
    kScriptTypeEditorScriptableObject = 2,
    kScriptTypeNotInitialized = -1,
    kScriptTypeClassNotDerived = -2,
    kScriptTypeClassMissing = -3,
    kScriptTypeClassIsAbstract = -4,
    kScriptTypeClassIsInterface = -5,
    kScriptTypeClassIsGeneric = -6,
    kScriptTypeScriptMissing = -7
};

// One shared, reference-counted record per script class: whether the class
// can be a script, and the methods it offers for each fixed callback and
// engine message, each signature checked once. Dispatch during frames is an
// index into `methods`.
class MonoScriptCache
{
public:
    // The registered cache of the class's key, else a new one built with
    // `context` as the context of its messages and registered when there is
    // a scripting manager (the registry holds a reference of its own).
    // Callers retain it.
    static MonoScriptCache* Create(ScriptingClassPtr klass, Object* context);
    // Count + 1; registers the cache under its key unless one is registered.
    void Retain();
    // Count - 1; destroys at 0; otherwise drops the registry's entry when it
    // is held by at most one reference.
    void Release();

    ScriptingClassPtr klass;                  // null when the script's class was not found
    dynamic_array<ScriptingMethod> methods;   // 28 fixed entries + one per message
    int scriptType;                           // MonoScriptType
    uint32_t key;
    bool isStateMachineBehaviour;
    bool isSharedBetweenAnimators;
    // Attributes of the class's OnRenderImage: the image filter it becomes
    // writes LDR (ImageEffectTransformsToLDR), runs after opaque geometry
    // (ImageEffectOpaque). False without the method.
    bool renderImageTransformsToLDR;
    bool renderImageOpaque;
    // The compiled field-serialization lists; null until a transfer builds them,
    // then published once and never changed.
    std::atomic<ScriptSerializationCache*> serializationCache;

    int GetReferenceCount() const { return m_ReferenceCount.load(); }
    const ScriptingMethod& GetMethod(int index) const { return methods[index]; }

    // The instance method, of any parameter count, that a message sent by
    // name reaches (SendMessage, a coroutine or animation event by name);
    // none for a null class or name. Main thread only.
    ScriptingMethod FindMethodByName(const char* name) const;

private:
    MonoScriptCache();
    ~MonoScriptCache();
    void Build(ScriptingClassPtr klass, Object* context);
    void Register(ScriptingManager& manager);

    // The answers of FindMethodByName, misses too: a message sent each frame
    // to objects without a receiver (the mouse's messages) searched every
    // method of the class and its bases each time. The first kNamedMethodLimit
    // names of up to kNamedMethodNameSize - 1 bytes are kept; others are
    // searched each time.
    enum { kNamedMethodLimit = 32, kNamedMethodNameSize = 48 };
    struct NamedMethod
    {
        char name[kNamedMethodNameSize];
        ScriptingMethod method; // null for a name the class does not answer
    };
    mutable dynamic_array<NamedMethod> m_NamedMethods;

    std::atomic<int> m_ReferenceCount;
};

// The key of a class: MurmurHash2 (seed 0xD00DD00D) of "assembly:namespace:class",
// or of "ClassNotFound" for null.
uint32_t MonoScriptCacheKey(ScriptingClassPtr klass);
EngineString GetValidityMessage(int code, const char* className);
inline bool IsValidScriptType(int code)
{
    return code >= 0 && code <= 2;
}
// The method table's name of an entry: the fixed names, then the message names.
const char* GetScriptMethodName(int index);

// Called with the name of every method of a script class that carries the
// RPC attribute, as the class's cache is built.
typedef void (*RemoteCallMethodHook)(const char* name);
EngineHookSlot<RemoteCallMethodHook>& GetRemoteCallMethodHook();

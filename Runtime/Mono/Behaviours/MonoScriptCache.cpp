/*
 * Resolves a script class once into a table of callable methods, a validity code and a few
 * attribute flags, to be shared by the scripts that name the class. Create hashes the class's
 * names into a key and returns the cache registered under it, or lets Build fill a new one and
 * registers that. Build classifies the class first, then has CacheBuilder collect its methods and
 * check each callback's signature, reporting and dropping those that don't fit. Callers must
 * Retain what Create returns and Release it later; the registry in the scripting manager holds a
 * reference of its own.
 */
#include "Runtime/Mono/Behaviours/MonoScriptCache.h"
#include "Runtime/Mono/Serialization/ScriptSerialization.h"
#include "Runtime/Core/Services/RendererNodeInputs.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Messages/MessageHandlerTable.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Mono/Embedding/MonoIncludes.h"
#include "Runtime/Mono/Embedding/MonoManager.h"
#include "Runtime/Mono/Interop/ScriptingObjects.h"

// Indexed by callback entry, so the order must follow the entry constants. "Start" stands at 4 and
// 10 and "Main" at 5 and 11, because each has an entry for the plain form and one that also takes
// coroutines. The OnState names must stay together and in order: CheckFixedCallback picks their
// parameter lists by range.
const char* const kMonoScriptMethodNames[kMonoScriptMethodFixedCount] = {
    "Update", "LateUpdate", "FixedUpdate", "Awake", "Start", "Main", "OnRenderObject", "OnEnable", "OnDisable",
    "OnDisableINTERNAL", "Start", "Main", "OnRenderImage", "OnDrawGizmos", "OnGUI", "OnValidate",
    "OnSerializeNetworkView", "OnNetworkInstantiate", "OnDestroy", "OnAudioFilterRead", "OnDidApplyAnimationProperties",
    "OnStateEnter", "OnStateExit", "OnStateUpdate", "OnStateMove", "OnStateIK", "OnStateMachineEnter",
    "OnStateMachineExit"};

namespace
{
const char* const kMonoScriptCacheSourceFile = "Runtime/Mono/MonoScriptCache";
const uint32_t kScriptCacheKeySeed = 0xD00DD00D;

// MurmurHash2, 32-bit (multiplier 0x5bd1e995): the script caches' key.
uint32_t ScriptCacheMurmurHash2(const void* bytes, size_t length, uint32_t seed)
{
    const uint32_t m = 0x5bd1e995;
    const int r = 24;
    uint32_t h = seed ^ static_cast<uint32_t>(length);
    const unsigned char* data = static_cast<const unsigned char*>(bytes);
    while (length >= 4)
    {
        uint32_t k;
        // Copied rather than read through a cast pointer, since the bytes need not be aligned for
        // a 32-bit read.
        memcpy(&k, data, 4);
        k *= m;
        k ^= k >> r;
        k *= m;
        h *= m;
        h ^= k;
        data += 4;
        length -= 4;
    }
    // Mixes in the 1 to 3 bytes left after the whole words. A length of 7 takes one pass of the
    // loop and enters at case 3; a multiple of 4 matches no case and skips the extra
    // multiplication.
    switch (length)
    {
        case 3:
            h ^= static_cast<uint32_t>(data[2]) << 16;
            [[fallthrough]];
        case 2:
            h ^= static_cast<uint32_t>(data[1]) << 8;
            [[fallthrough]];
        case 1:
            h ^= data[0];
            h *= m;
    }
    // Final mixing, so that the last bytes read affect all parts of the result.
    h ^= h >> 13;
    h *= m;
    h ^= h >> 15;
    return h;
}

// Derives from (or is) the base; a null base never matches.
bool MonoClassDerivesFrom(MonoClass* klass, ScriptingClassPtr base)
{
    // The last argument keeps interfaces out of the subclass test.
    return base != nullptr && (klass == AsClass(base) || mono_class_is_subclass_of(klass, AsClass(base), false));
}

bool IsGenericClass(MonoClass* klass)
{
    if (mono_type_get_type(mono_class_get_type(klass)) == MONO_TYPE_GENERICINST)
        return true;
    // A class nested in a generic one is generic too, though its own name may not show it: for
    // Inner inside Outer`1 the backtick is found only on the enclosing class.
    for (MonoClass* current = klass; current != nullptr; current = mono_class_get_nesting_type(current))
    {
        if (strchr(mono_class_get_name(current), '`') != nullptr)
            return true;
    }
    return false;
}

// Told the names of the methods marked as remote calls of each class built.
// The networking bindings name each remote-call method through GetRemoteCallMethodHook.

class CacheBuilder
{
public:
    CacheBuilder(MonoClass* klass, Object* context) : m_Class(klass), m_Context(context)
    {
        MonoManager* manager = GetMonoManagerPtr();
        // Without a manager there are no common classes. The checks below then see null for each
        // expected class and accept little beyond System.Object and parameterless methods.
        m_Common = manager != nullptr ? &manager->GetCommonClasses() : nullptr;
        m_Identifier = manager != nullptr ? manager->GetInstanceID() : 0;
        m_ClassName = mono_class_get_name(klass);
    }

    void Report(const std::string& message) const
    {
        // Reported against the context object, normally the script asset that caused the build, or
        // against ID 0 when there is none.
        ReportMessage(message.c_str(), 0, kMonoScriptCacheSourceFile, __LINE__, kLogModeError,
                      m_Context != nullptr ? m_Context->GetInstanceID() : 0, m_Identifier, 0);
    }

    // Instance methods of the class and its bases up to OrvixEngine.Object,
    // the most derived class winning and, within a class, the first overload.
    void CollectMethods()
    {
        std::vector<MonoMethod*> ordered;
        MonoClass* objectClass = m_Common != nullptr ? AsClass(m_Common->engineObject) : nullptr;
        for (MonoClass* current = m_Class; current != nullptr; current = mono_class_get_parent(current))
        {
            void* iterator = nullptr;
            while (MonoMethod* method = mono_class_get_methods(current, &iterator))
                ordered.push_back(method);
            // Tested after the methods were added, so those of the engine's Object are included.
            // If that class is unknown the walk goes on to the root.
            if (current == objectClass)
                break;
        }
        for (MonoMethod* method : ordered)
        {
            if ((mono_method_get_flags(method, nullptr) & MONO_METHOD_ATTR_STATIC) == 0)
                m_InstanceMethods.push_back(method);
        }
        // Filled from the back so that earlier entries overwrite later ones. With Derived.Update
        // at index 0 and Base.Update at index 5, the base method is stored first and then replaced
        // by the derived one.
        for (size_t i = m_InstanceMethods.size(); i-- > 0;)
            m_Methods[mono_method_get_name(m_InstanceMethods[i])] = m_InstanceMethods[i];
    }

    // Each instance method of the class and its bases carrying `attribute`,
    // most derived first: overloads and overridden methods too.
    template<class Visit>
    void ForEachMethodWith(ScriptingClassPtr attribute, Visit visit) const
    {
        for (MonoMethod* method : m_InstanceMethods)
        {
            // Visits by name, so an overridden or overloaded method can hand the same name to the
            // visitor more than once.
            if (ScriptingMethodHasAttribute(reinterpret_cast<ScriptingMethodPtr>(method), attribute))
                visit(mono_method_get_name(method));
        }
    }

    MonoMethod* Lookup(const char* name) const
    {
        auto it = m_Methods.find(name);
        return it != m_Methods.end() ? it->second : nullptr;
    }

    // Found again by name in the class and its bases, stopping before
    // StateMachineBehaviour, whose own empty methods never bind.
    MonoMethod* LookupBelowStateMachineBehaviour(const char* name) const
    {
        MonoClass* stop = m_Common != nullptr ? AsClass(m_Common->stateMachineBehaviour) : nullptr;
        for (MonoClass* current = m_Class; current != nullptr && current != stop; current = mono_class_get_parent(current))
        {
            void* iterator = nullptr;
            while (MonoMethod* method = mono_class_get_methods(current, &iterator))
            {
                // The first method of that name ends the search, whatever its parameters;
                // CheckFixedCallback checks them afterwards.
                if (strcmp(mono_method_get_name(method), name) == 0)
                    return method;
            }
        }
        return nullptr;
    }

    // Exactly `count` parameters, each System.Object or the expected class or
    // one of its bases.
    bool CheckParameters(MonoMethod* method, const ScriptingClassPtr* expected, const char* const* expectedNames,
                         int count) const
    {
        MonoMethodSignature* signature = mono_method_signature(method);
        const char* methodName = mono_method_get_name(method);
        // A method without a readable signature counts as -1, which equals no expected count, so
        // it is rejected here and the signature is not used below.
        const int actual = signature != nullptr ? static_cast<int>(mono_signature_get_param_count(signature)) : -1;
        char buffer[1024];
        if (actual != count)
        {
            char first[512];
            snprintf(first, sizeof(first), "Script error (%s): %s.\n", m_ClassName, methodName);
            snprintf(buffer, sizeof(buffer), "%sThe function must have exactly %i parameters.\n%s", first, count,
                     "The function will be ignored.");
            Report(buffer);
            return false;
        }
        MonoClass* systemObject = mono_get_object_class();
        void* iterator = nullptr;
        for (int i = 0; i < count; ++i)
        {
            MonoClass* parameter = mono_class_from_mono_type(mono_signature_get_params(signature, &iterator));
            MonoClass* wanted = AsClass(expected[i]);
            // The test runs from the expected class up to the declared one: where an Animator is
            // passed, a parameter of one of its base classes is fine, but one of a derived class
            // is not. If the expected class is unknown, only System.Object passes.
            const bool accepted = parameter == systemObject ||
                                  (wanted != nullptr && (wanted == parameter || mono_class_is_subclass_of(wanted, parameter, false)));
            if (accepted)
                continue;
            std::string message = "Script error(";
            message += m_ClassName;
            message += "): ";
            message += methodName;
            message += ".\nThe function parameters have to be of type: ";
            // The message lists the whole expected parameter list, not just the one that failed,
            // and the first mismatch ends the check.
            for (int k = 0; k < count; ++k)
            {
                if (k != 0)
                    message += " and ";
                message += expectedNames[k];
            }
            message += ".\nThe function will be ignored.";
            Report(message);
            return false;
        }
        return true;
    }

    // Parameterless callbacks; a coroutine only where the entry takes one.
    MonoMethod* CheckPlainCallback(int entry, MonoMethod* method) const
    {
        MonoMethodSignature* signature = mono_method_signature(method);
        const char* methodName = mono_method_get_name(method);
        if (signature == nullptr || mono_signature_get_param_count(signature) != 0)
        {
            Report(std::string("Script error (") + m_ClassName + "): " + methodName + "() can not take parameters.");
            return nullptr;
        }
        // These entries take the method whatever it returns. A void Start therefore fills both
        // kStart and kCoroutineStart, while a Start returning IEnumerator fills only the latter.
        if (entry == kCoroutineStart || entry == kCoroutineMain)
            return method;
        MonoClass* enumerator = m_Common != nullptr ? AsClass(m_Common->iEnumerator) : nullptr;
        MonoType* returnType = mono_signature_get_return_type(signature);
        // Only IEnumerator itself counts as a coroutine; the classes are compared for identity,
        // not for derivation.
        const bool isCoroutine = enumerator != nullptr && returnType != nullptr &&
                                 mono_class_from_mono_type(returnType) == enumerator;
        if (!isCoroutine)
            return method;
        if (entry == kStart || entry == kMain)
            return nullptr; // the coroutine form takes it
        Report(std::string("Script error (") + m_ClassName + "): " + methodName + "() can not be a coroutine.");
        return nullptr;
    }

    MonoMethod* CheckFixedCallback(int entry) const
    {
        const char* name = kMonoScriptMethodNames[entry];
        const CommonScriptingClasses* c = m_Common;
        ScriptingClassPtr int32 = c != nullptr ? c->systemInt32 : nullptr;
        ScriptingClassPtr animator = c != nullptr ? c->animator : nullptr;
        // Relies on the state entries being consecutive, with those up to kStateIK taking three
        // parameters and the state machine pair after them taking two.
        if (entry >= kStateEnter && entry <= kStateMachineExit)
        {
            // The name table can't be used here: it reaches up into StateMachineBehaviour, so a
            // script that overrides nothing would bind the empty base methods.
            MonoMethod* method = LookupBelowStateMachineBehaviour(name);
            if (method == nullptr)
                return nullptr;
            if (entry <= kStateIK)
            {
                const ScriptingClassPtr types[] = {animator, c != nullptr ? c->animatorStateInfo : nullptr, int32};
                const char* const names[] = {"Animator", "AnimatorStateInfo", "int"};
                return CheckParameters(method, types, names, 3) ? method : nullptr;
            }
            const ScriptingClassPtr types[] = {animator, int32};
            const char* const names[] = {"Animator", "int"};
            return CheckParameters(method, types, names, 2) ? method : nullptr;
        }

        MonoMethod* method = Lookup(name);
        if (method == nullptr)
            return nullptr;
        switch (entry)
        {
            case kRenderImageFilter:
            {
                const ScriptingClassPtr types[] = {c != nullptr ? c->renderTexture : nullptr,
                                                   c != nullptr ? c->renderTexture : nullptr};
                const char* const names[] = {"RenderTexture", "RenderTexture"};
                return CheckParameters(method, types, names, 2) ? method : nullptr;
            }
            case kSerializeNetView:
            {
                MonoMethodSignature* signature = mono_method_signature(method);
                const ScriptingClassPtr types[] = {c != nullptr ? c->bitStream : nullptr,
                                                   c != nullptr ? c->networkMessageInfo : nullptr};
                const char* const names[] = {"BitStream", "NetworkMessageInfo"};
                // The second parameter is optional. A method with one parameter is checked against
                // BitStream alone; any other count is checked against both, so a method with none
                // is reported as needing 2.
                const int count = signature != nullptr && mono_signature_get_param_count(signature) == 1 ? 1 : 2;
                return CheckParameters(method, types, names, count) ? method : nullptr;
            }
            case kNetworkInstantiate:
            {
                const ScriptingClassPtr types[] = {c != nullptr ? c->networkMessageInfo : nullptr};
                const char* const names[] = {"NetworkMessageInfo"};
                return CheckParameters(method, types, names, 1) ? method : nullptr;
            }
            case kAudioFilterRead:
            {
                const ScriptingClassPtr types[] = {c != nullptr ? c->floatSingleArray : nullptr, int32};
                const char* const names[] = {"float[]", "int"};
                return CheckParameters(method, types, names, 2) ? method : nullptr;
            }
            default:
                return CheckPlainCallback(entry, method);
        }
    }

    // The name scripts see for a message's parameter.
    std::string ExpectedParameterName(const MessageDescriptor& message) const
    {
        // A class name given by the message wins over its type code, in the same order as
        // IsAcceptedMessageParameter tests them. The text is used only in the error report.
        if (message.parameterClassName != nullptr)
            return message.parameterClassName;
        switch (message.parameterType)
        {
            case kMessageParameterCollision: return "Collision";
            case kMessageParameterCollision2D: return "Collision2D";
            case kMessageParameterInt: return "System.Int32";
            case kMessageParameterBool: return "System.Boolean";
            case kMessageParameterFloat: return "System.Single";
            default: break;
        }
        // The remaining codes are taken as class IDs; one without a class gives an empty name.
        const char* className = Object::GetClassNameByID(message.parameterType);
        return className != nullptr ? className : "";
    }

    bool IsAcceptedMessageParameter(const MessageDescriptor& message, MonoClass* parameter) const
    {
        const CommonScriptingClasses* c = m_Common;
        MonoManager* manager = GetMonoManagerPtr();
        if (message.parameterClassName != nullptr && manager != nullptr &&
            AsClass(manager->GetEngineClass(message.parameterClassName, true)) == parameter)
            return true;
        // System.Object takes any argument, so it is accepted before the type code is looked at.
        if (parameter == mono_get_object_class())
            return true;
        const int code = message.parameterType;
        // From here on only the type code decides, and without the common classes no code is
        // accepted, not even the plain value types.
        if (c == nullptr)
            return false;
        if (code == kMessageParameterCollision)
            return c->collision != nullptr && parameter == AsClass(c->collision);
        if (code == kMessageParameterCollision2D)
            return c->collision2D != nullptr && parameter == AsClass(c->collision2D);
        if (code == kMessageParameterManagedObject)
            return true;
        // Value types must match exactly: an int message does not bind to a float parameter.
        if (code == kMessageParameterBool)
            return parameter == mono_get_boolean_class();
        if (code == kMessageParameterInt)
            return parameter == mono_get_int32_class();
        if (code == kMessageParameterFloat)
            return parameter == mono_get_single_class();
        // Codes in this range are class IDs. The parameter may be the message's class or one of
        // its bases, so a handler can declare a more general component type than the one sent. A
        // parameter class that maps to no class ID is refused.
        if (code > 0 && code < kMessageParameterInt)
        {
            const int parameterClassID = ClassIDOfScriptingClass(reinterpret_cast<ScriptingClassPtr>(parameter));
            return parameterClassID >= 0 && Object::IsDerivedFromClassID(code, parameterClassID);
        }
        return false;
    }

    MonoMethod* CheckMessage(const MessageDescriptor& message) const
    {
        MonoMethod* method = Lookup(message.name);
        if (method == nullptr)
            return nullptr;
        MonoMethodSignature* signature = mono_method_signature(method);
        // A missing signature counts as 2 parameters and so falls into the first rejection, which
        // keeps the null signature from being read below.
        const int count = signature != nullptr ? static_cast<int>(mono_signature_get_param_count(signature)) : 2;
        std::string reason;
        if (count > 1)
            reason = "The message must have 0 or 1 parameters.\n";
        else if (count == 0)
            return method;
        else if (message.parameterType == kMessageParameterNone)
            reason = "The message may not have any parameters.\n";
        else
        {
            void* iterator = nullptr;
            MonoClass* parameter = mono_class_from_mono_type(mono_signature_get_params(signature, &iterator));
            if (IsAcceptedMessageParameter(message, parameter))
                return method;
            reason = "This message parameter has to be of type: " + ExpectedParameterName(message) + "\n";
        }
        Report(std::string("Script error: ") + message.name + "\n" + reason + "The message will be ignored.");
        return nullptr;
    }

private:
    MonoClass* m_Class;
    Object* m_Context;
    // Null without a manager.
    const CommonScriptingClasses* m_Common;
    int m_Identifier;
    const char* m_ClassName;
    std::vector<MonoMethod*> m_InstanceMethods; // most derived class first, each in declaration order
    // One method per name, the winner picked by CollectMethods. Overloads and overridden methods
    // remain reachable only through m_InstanceMethods.
    std::map<std::string, MonoMethod*> m_Methods;
};
}

uint32_t MonoScriptCacheKey(ScriptingClassPtr klass)
{
    char text[1024];
    // All unresolved scripts hash the same text and so share one cache. A class Foo in namespace
    // Game of image Scripts gives "Scripts.dll:Game:Foo"; without a namespace it is
    // "Scripts.dll::Foo".
    if (klass == nullptr)
        snprintf(text, sizeof(text), "ClassNotFound");
    else
        snprintf(text, sizeof(text), "%s.dll:%s:%s", ScriptingClassGetImageName(klass), ScriptingClassGetNamespace(klass),
                 ScriptingClassGetName(klass));
    return ScriptCacheMurmurHash2(text, strlen(text), kScriptCacheKeySeed);
}

MonoScriptCache::MonoScriptCache()
    : klass(nullptr)
    , methods(kMemMono)
    , scriptType(kScriptTypeNotInitialized)
    , key(0)
    , isStateMachineBehaviour(false)
    , isSharedBetweenAnimators(false)
    , renderImageTransformsToLDR(false)
    , renderImageOpaque(false)
    , serializationCache(nullptr)
    , m_NamedMethods(kMemMono)
    , m_ReferenceCount(0)
{
}

ScriptingMethod MonoScriptCache::FindMethodByName(const char* name) const
{
    ScriptingMethod method;
    if (klass == nullptr || name == nullptr)
        return method;
    // Earlier answers come first, misses included: a name without a method is remembered with an
    // empty entry, so the next call does not search the class again.
    for (const NamedMethod& known : m_NamedMethods)
    {
        if (strcmp(known.name, name) == 0)
            return known.method;
    }
    FindScriptingMethod(method, klass, name, -1, kScriptingMethodInstanceOnly);
    const size_t length = strlen(name);
    // The list is bounded in entries and in name length. A name beyond either limit is still
    // looked up correctly, just anew on each call. The length must stay below the buffer size
    // because the copy includes the terminating zero.
    if (m_NamedMethods.size() < kNamedMethodLimit && length < kNamedMethodNameSize)
    {
        NamedMethod entry;
        memcpy(entry.name, name, length + 1);
        entry.method = method;
        m_NamedMethods.push_back(entry);
    }
    return method;
}

MonoScriptCache::~MonoScriptCache()
{
    DestroyScriptSerializationCache(serializationCache.load());
}

MonoScriptCache* MonoScriptCache::Create(ScriptingClassPtr klass, Object* context)
{
    const uint32_t key = MonoScriptCacheKey(klass);
    ScriptingManager* manager = GetScriptingManagerPtr();
    if (manager != nullptr)
    {
        // The context plays no part in the key. Signature errors are thus reported once, against
        // the object whose request built the cache, and not again for later users.
        if (MonoScriptCache* registered = manager->FindScriptCache(key))
            return registered;
    }
    MonoScriptCache* cache = new MonoScriptCache();
    cache->key = key;
    // Built before it is registered, so a lookup in the registry doesn't return a half-filled
    // cache. The key has to be set by then too, as Register files the cache under it.
    cache->Build(klass, context);
    // Without a registry (objects read outside a running player) the
    // callers' references are the only ones.
    if (manager != nullptr)
        cache->Register(*manager);
    return cache;
}

void MonoScriptCache::Register(ScriptingManager& manager)
{
    // The registry's reference is counted only when this cache was really inserted. If another one
    // already holds the key, this cache lives on its holders' references alone.
    if (manager.FindScriptCache(key) == nullptr && manager.InsertScriptCache(key, this) == this)
        m_ReferenceCount.fetch_add(1); // the registry's own
}

void MonoScriptCache::Retain()
{
    m_ReferenceCount.fetch_add(1);
    // Lets a cache that was created before the scripting manager existed enter the registry on a
    // later use; for one already registered this changes nothing.
    if (ScriptingManager* manager = GetScriptingManagerPtr())
        Register(*manager);
}

void MonoScriptCache::Release()
{
    // fetch_sub returns the count before the decrement, so 1 means the last reference has just
    // gone.
    if (m_ReferenceCount.fetch_sub(1) == 1)
    {
        delete this;
        return;
    }
    if (ScriptingManager* manager = GetScriptingManagerPtr())
        manager->ReleaseScriptCacheIfUnused(key);
}

EngineHookSlot<RemoteCallMethodHook>& GetRemoteCallMethodHook()
{
    // Created on the first call, so the slot is ready no matter which file's static initialisation
    // asks for it first.
    static EngineHookSlot<RemoteCallMethodHook> s_RemoteCallHook("RemoteCallMethod");
    return s_RemoteCallHook;
}

void MonoScriptCache::Build(ScriptingClassPtr scriptClass, Object* context)
{
    NoteRendererNodeInputsChanged();
    klass = scriptClass;
    scriptType = kScriptTypeNotInitialized;
    methods.clear();
    if (scriptClass == nullptr)
    {
        scriptType = kScriptTypeScriptMissing;
        return;
    }
    MonoClass* monoClass = AsClass(scriptClass);
    MonoManager* manager = GetMonoManagerPtr();
    const CommonScriptingClasses* common = manager != nullptr ? &manager->GetCommonClasses() : nullptr;
    // The order of the tests decides the reported reason: an abstract class deriving from
    // MonoBehaviour is called abstract, not valid. Interfaces end up here as well. Without the
    // common classes the derivation can't be established and the class counts as not derived.
    if ((mono_class_get_flags(monoClass) & (MONO_TYPE_ATTR_ABSTRACT | MONO_TYPE_ATTR_INTERFACE)) != 0)
        scriptType = kScriptTypeClassIsAbstract;
    else if (IsGenericClass(monoClass))
        scriptType = kScriptTypeClassIsGeneric;
    else if (common != nullptr && MonoClassDerivesFrom(monoClass, common->monoBehaviour))
        scriptType = kScriptTypeMonoBehaviour;
    else if (common != nullptr && MonoClassDerivesFrom(monoClass, common->scriptableObject))
        scriptType = kScriptTypeScriptableObject;
    else
        scriptType = kScriptTypeClassNotDerived;
    // An invalid class keeps an empty method table, so users must check the type or the table's
    // size before indexing it.
    if (!IsValidScriptType(scriptType))
        return;

    const int messageCount = GetMessageHandlerTable().GetMessageCount();
    // Fixed callbacks come first, then one slot per message: with 28 fixed entries, message 3 sits
    // at index 31. The size is set at build time, so a message registered later has no slot in
    // this cache.
    methods.resize_initialized(kMonoScriptMethodFixedCount + static_cast<size_t>(messageCount), ScriptingMethod());

    CacheBuilder builder(monoClass, context);
    builder.CollectMethods();
    for (int entry = 0; entry < kMonoScriptMethodFixedCount; ++entry)
    {
        MonoMethod* method = builder.CheckFixedCallback(entry);
        // A callback that is absent or was rejected keeps its empty entry, which is how callers
        // see that there is nothing to call.
        if (method != nullptr)
            MakeScriptingMethod(methods[entry], reinterpret_cast<ScriptingMethodPtr>(method));
    }
    const MessageHandlerTable& table = GetMessageHandlerTable();
    for (int m = 0; m < messageCount; ++m)
    {
        const MessageDescriptor message = table.GetDescriptor(m);
        // Skipped messages still occupy their slot; leaving them out would shift the index of
        // those that follow.
        if ((message.options & kMessageSendsToScripts) == 0)
            continue;
        MonoMethod* method = builder.CheckMessage(message);
        if (method != nullptr)
            MakeScriptingMethod(methods[kMonoScriptMethodFixedCount + m], reinterpret_cast<ScriptingMethodPtr>(method));
    }

    // Needs both the attribute class and an installed hook; otherwise no names are passed on.
    if (RemoteCallMethodHook hook = common != nullptr && common->rpc != nullptr ? GetRemoteCallMethodHook().Get() : nullptr)
        builder.ForEachMethodWith(common->rpc, hook);

    isStateMachineBehaviour = common != nullptr && MonoClassDerivesFrom(monoClass, common->stateMachineBehaviour);
    isSharedBetweenAnimators = common != nullptr && common->sharedBetweenAnimatorsAttribute != nullptr &&
                               ScriptingClassHasAttribute(scriptClass, common->sharedBetweenAnimatorsAttribute);
    // Can be read only after the fixed callbacks were bound above. If the class has no accepted
    // OnRenderImage, both flags keep the false set by the constructor.
    const ScriptingMethodPtr renderImage = methods[kRenderImageFilter].method;
    if (renderImage != nullptr && common != nullptr)
    {
        renderImageTransformsToLDR = common->imageEffectTransformsToLDR != nullptr &&
                                     ScriptingMethodHasAttribute(renderImage, common->imageEffectTransformsToLDR);
        renderImageOpaque = common->imageEffectOpaque != nullptr &&
                            ScriptingMethodHasAttribute(renderImage, common->imageEffectOpaque);
    }
}

EngineString GetValidityMessage(int code, const char* className)
{
    // A null or empty class name is printed as "Unknown".
    const char* name = className != nullptr && className[0] != '\0' ? className : "Unknown";
    const char* format = nullptr;
    switch (code)
    {
        case kScriptTypeNotInitialized: format = "The class named '%s' is not yet initialized!"; break;
        case kScriptTypeClassNotDerived: format = "The class named '%s' is not derived from MonoBehaviour or ScriptableObject!"; break;
        case kScriptTypeClassMissing: format = "The class named '%s' does not exist!"; break;
        case kScriptTypeClassIsAbstract: format = "The class named '%s' is abstract. The script class can't be abstract!"; break;
        case kScriptTypeClassIsInterface: format = "The class named '%s' is an interface. The script can't be an interface!"; break;
        case kScriptTypeClassIsGeneric: format = "The class named '%s' is generic. Generic MonoBehaviours are not supported!"; break;
        case kScriptTypeScriptMissing: return EngineString("The referenced script on this Behaviour is missing!");
        // Valid types and unknown codes give an empty string, so an empty result means there is
        // nothing to report.
        default: return EngineString();
    }
    char message[512];
    // Bounded by the buffer, so a very long class name is cut off rather than written past the
    // end.
    snprintf(message, sizeof(message), format, name);
    return EngineString(message);
}

const char* GetScriptMethodName(int index)
{
    if (index >= 0 && index < kMonoScriptMethodFixedCount)
        return kMonoScriptMethodNames[index];
    // Reverses the table layout of Build: with 28 fixed entries, index 31 is message 3. A negative
    // index stays negative here and, like one past the last message, gives an empty string.
    const int message = index - kMonoScriptMethodFixedCount;
    const MessageHandlerTable& table = GetMessageHandlerTable();
    return message >= 0 && message < table.GetMessageCount() ? table.GetMessageName(message) : "";
}

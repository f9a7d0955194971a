// Scripts' remote calls: NetworkView.RPC's arguments checked against the
// script method's declaration and written in their wire form, and arriving
// calls read back into the method's parameters and run.

#include <cstring>
#include <string>
#include <vector>

#include "Platform/NetKit/BitStream.h"
#include "Platform/NetKit/StringCompressor.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Utilities/Strings/Word.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Behaviours/MonoScriptCache.h"
#include "Runtime/Mono/Embedding/MonoIncludes.h"
#include "Runtime/Mono/Embedding/MonoManager.h"
#include "Runtime/Mono/Interop/NativeHandleObjects.h"
#include "Runtime/Mono/Interop/ScriptingInvocation.h"
#include "Runtime/Networking/NetworkManager.h"
#include "Runtime/Networking/NetworkScriptCalls.h"
#include "Runtime/Networking/NetworkView.h"
#include "Runtime/Networking/StatePacker.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"

namespace
{
// The limit is exclusive: MarshalArguments refuses a text of 4096 bytes, so 4095 bytes of UTF-8 is
// the longest that is sent. EncodeString and DecodeString are given the same number, so a change
// here has to reach both peers.
const unsigned kMaxRPCStringBytes = 4096;

// The kinds of parameter a remote call carries.
enum ParameterKind
{
    // Refused in both directions: sending logs an error, and decoding fails the whole call.
    kUnsupported,
    kBool,
    kInt,
    kFloat,
    kString,
    kPlayer,
    kViewID,
    kVector3,
    kQuaternion,
    // Stands for a one-dimensional array of whatever element; whether the elements can travel is a
    // second question, answered by ArrayElementSize.
    kArray,
    // Takes no bits on the wire. The receiver fills it from the NetworkCallInfo, so a sender
    // leaves it out.
    kMessageInfo
};

const CommonScriptingClasses& Common()
{
    return GetMonoManager().GetCommonClasses();
}

// Classes are compared by identity, so neither inheritance nor an underlying type counts: an enum
// parameter is kUnsupported although it is stored as an integer. Sender and receiver both derive
// the wire form from this answer, because the stream carries no type tags.
ParameterKind KindOfClass(MonoClass* klass)
{
    const CommonScriptingClasses& common = Common();
    if (klass == mono_get_boolean_class())
        return kBool;
    if (klass == mono_get_int32_class())
        return kInt;
    if (klass == mono_get_single_class())
        return kFloat;
    if (klass == mono_get_string_class())
        return kString;
    if (klass == common.networkPlayer)
        return kPlayer;
    if (klass == common.networkViewID)
        return kViewID;
    if (klass == common.vector3)
        return kVector3;
    if (klass == common.quaternion)
        return kQuaternion;
    if (klass == common.networkMessageInfo)
        return kMessageInfo;
    // Rank 1 admits int[] but not int[,]. A jagged int[][] passes here too, then gets size 0 from
    // ArrayElementSize because its element is itself an array.
    if (mono_class_get_rank(klass) == 1)
        return kArray;
    return kUnsupported;
}

// The byte size of an array element kind the wire carries, 0 for others
// (reference elements have no byte form another peer can use).
size_t ArrayElementSize(MonoClass* element)
{
    // Bytes can travel inside an array although KindOfClass has no kind for a lone byte parameter.
    if (element == mono_get_boolean_class() || element == mono_get_byte_class())
        return 1;
    if (element == mono_get_int32_class() || element == mono_get_single_class() || element == Common().networkPlayer)
        return 4;
    // Inside an array a view ID goes as its 12 bytes in memory; a single view ID parameter takes
    // the compact form instead.
    if (element == Common().networkViewID || element == Common().vector3)
        return 12;
    if (element == Common().quaternion)
        return 16;
    return 0;
}

const char* ClassName(MonoClass* klass)
{
    return klass != nullptr ? mono_class_get_name(klass) : "null";
}

// The classes come in declaration order, which is also the order of the values in the stream. An
// empty list means either no parameters or a method without a signature.
std::vector<MonoClass*> ParameterClasses(MonoMethod* method)
{
    std::vector<MonoClass*> classes;
    MonoMethodSignature* signature = mono_method_signature(method);
    // Mono keeps its place in the parameter list here. Null starts it at the first parameter, and
    // the null type returned after the last one ends the loop.
    void* iterator = nullptr;
    while (MonoType* type = signature != nullptr ? mono_signature_get_params(signature, &iterator) : nullptr)
        classes.push_back(mono_class_from_mono_type(type));
    return classes;
}

// The script's method of that name marked as a remote call. `failed` is set
// (and logged) when the script cannot answer; an absent method is null.
MonoMethod* FindRemoteCallMethod(MonoBehaviour& script, const char* name, bool& failed)
{
    // Cleared first, so that a null result with the flag still false means just that this script
    // lacks the method, and callers may go on to the next script.
    failed = false;
    MonoClass* klass = script.GetClass();
    if (klass == nullptr || script.GetInstance() == nullptr)
    {
        ErrorString(Format("RPC call failed because the script couldn't be loaded. The function was '%s'.", name).c_str());
        failed = true;
        return nullptr;
    }
    // The search goes from the script's own class up through its bases, so a method declared in a
    // subclass hides one of the same name further up.
    for (MonoClass* current = klass; current != nullptr; current = mono_class_get_parent(current))
    {
        // The -1 accepts any number of parameters, so the name alone selects the method; the
        // arguments are compared with the declaration later.
        MonoMethod* method = mono_class_get_method_from_name(current, name, -1);
        if (method == nullptr)
            continue;
        // The nearest method of that name decides. If it lacks the attribute the search ends in
        // failure, even if a base class has a marked one.
        if (Common().rpc == nullptr ||
            !ScriptingMethodHasAttribute(reinterpret_cast<ScriptingMethodPtr>(method), Common().rpc))
        {
            ErrorString(Format("RPC call failed because the function '%s' in '%s' does not have the RPC attribute. You "
                               "need to add the RPC attribute in front of the function declaration",
                               name, mono_class_get_name(klass))
                            .c_str());
            failed = true;
            return nullptr;
        }
        return method;
    }
    return nullptr;
}

// Checks the arguments against the method's parameters and, with `out`,
// writes them. False (logged) on any mismatch.
bool MarshalArguments(MonoMethod* method, const char* name, MonoArray* args, RakNet::BitStream* out)
{
    const std::vector<MonoClass*> parameters = ParameterClasses(method);
    const size_t declared = parameters.size();
    const size_t supplied = args != nullptr ? mono_array_length(args) : 0;
    // One argument fewer than declared is let through for now, since a trailing NetworkMessageInfo
    // is not supplied. With 3 declared, 3 or 2 supplied pass this test, while 1 or 4 fail. Adding
    // 1 to the supplied count avoids an unsigned subtraction from zero.
    if (supplied != declared && supplied + 1 != declared)
    {
        ErrorString(Format("Sending RPC '%s' failed because the number of supplied parameters doesn't match the rpc "
                           "declaration. Expected %d but got %d parameters.",
                           name, static_cast<int>(declared), static_cast<int>(supplied))
                        .c_str());
        return false;
    }
    for (size_t i = 0; i < declared; ++i)
    {
        const ParameterKind kind = KindOfClass(parameters[i]);
        // Reached just for the last parameter, when one argument is missing. By then the earlier
        // arguments may already be in the stream, so a caller has to discard it on false, as
        // OutgoingCall's users do by not sending.
        if (i >= supplied)
        {
            if (kind == kMessageInfo)
                return true;
            ErrorString(Format("Sending RPC '%s' failed because the number of supplied parameters doesn't match the "
                               "RPC declaration. Expected %d but got %d parameters.",
                               name, static_cast<int>(declared), static_cast<int>(supplied))
                            .c_str());
            return false;
        }
        MonoObject* argument = mono_array_get(args, MonoObject*, i);
        // Null is refused for strings and arrays as well: the wire form has no mark for it.
        if (argument == nullptr)
        {
            ErrorString(Format("Sending RPC failed because '%s' parameter %d was null", name, static_cast<int>(i)).c_str());
            return false;
        }
        MonoClass* given = mono_object_get_class(argument);
        // A NetworkMessageInfo that the script passes itself is refused too, because the receiving
        // side makes its own.
        if (kind == kUnsupported || kind == kMessageInfo ||
            (kind == kArray && ArrayElementSize(mono_class_get_element_class(parameters[i])) == 0))
        {
            ErrorString(Format("Sending RPC failed because '%s' parameter %d (%s) is not supported.", name,
                               static_cast<int>(i), ClassName(parameters[i]))
                            .c_str());
            return false;
        }
        // The match is exact and nothing is converted: an int given for a float parameter is an
        // error, since the receiver reads by its own declaration.
        if (given != parameters[i])
        {
            ErrorString(Format("Sending RPC failed because '%s' parameter %d didn't match the RPC declaration. Expected "
                               "'%s' but got '%s'",
                               name, static_cast<int>(i), ClassName(parameters[i]), ClassName(given))
                            .c_str());
            return false;
        }
        // Arguments arrive as objects, so value types are boxed and must be unboxed to reach their
        // bytes. Strings and arrays are objects already and are read through `argument` instead.
        void* value = kind == kString || kind == kArray ? nullptr : mono_object_unbox(argument);
        // Left out, the receiver would read the next argument in its place.
        if (kind == kViewID && !FitsCompactViewID(*static_cast<NetworkViewID*>(value)))
        {
            ErrorString(Format("Sending RPC failed because '%s' parameter %d (%s) cannot be sent.", name,
                               static_cast<int>(i), ClassName(parameters[i]))
                            .c_str());
            return false;
        }
        std::string text;
        // The length is tested before the check for `out`, so a script that is merely checked is
        // held to the same limit as the one whose arguments are written.
        if (kind == kString)
        {
            // Mono allocates this buffer, so it is copied into `text` and released with mono_free
            // before any return below.
            char* utf8 = mono_string_to_utf8(reinterpret_cast<MonoString*>(argument));
            text = utf8 != nullptr ? utf8 : "";
            mono_free(utf8);
            // A longer string cannot be carried: the call fails rather than
            // arriving cut short.
            if (text.size() >= kMaxRPCStringBytes)
            {
                ErrorString("Strings sent via RPC calls may not be larger than 4096 UTF8 characters");
                return false;
            }
        }
        // From here on there is only writing; a call that merely checks goes on to the next
        // argument.
        if (out == nullptr)
            continue;
        // DecodeArguments reads these forms back in the same order, so a change to one switch
        // needs the matching change in the other.
        switch (kind)
        {
            // A lone bool takes a single bit, whereas a bool in an array takes a whole byte.
            case kBool: out->WriteBit(*static_cast<MonoBoolean*>(value) != 0); break;
            case kInt:
            case kPlayer: out->WriteI32(*static_cast<int32_t*>(value)); break;
            case kFloat: out->WriteFloat(*static_cast<float*>(value)); break;
            // Its length was checked above.
            case kString: (void)RakNet::StringCompressor::EncodeString(text, kMaxRPCStringBytes, *out); break;
            case kViewID:
                // Refused with its message in the check above.
                if (!WriteCompactViewID(*out, *static_cast<NetworkViewID*>(value)))
                    return false;
                break;
            case kVector3:
            case kQuaternion:
            {
                const float* floats = static_cast<float*>(value);
                for (int f = 0; f < (kind == kVector3 ? 3 : 4); ++f)
                    out->WriteFloat(floats[f]);
                break;
            }
            case kArray:
            {
                MonoArray* array = reinterpret_cast<MonoArray*>(argument);
                const size_t size = ArrayElementSize(mono_class_get_element_class(parameters[i]));
                const size_t count = mono_array_length(array);
                // The count goes first so that the receiver can size its array. A Vector3[2] takes
                // 4 bytes of count and 2 * 12 = 24 bytes of elements.
                out->WriteI32(static_cast<int32_t>(count));
                if (count != 0)
                    out->WriteBytes(mono_array_addr_with_size(array, static_cast<int>(size), 0), count * size);
                break;
            }
            default: break;
        }
    }
    return true;
}

// The managed layout of NetworkMessageInfo.
struct ScriptMessageInfo
{
    // Managed code reads this struct through its address, so the order and types of the fields
    // must stay in step with the script's declaration.
    double time;
    int32_t sender;
    NetworkViewID view;
};

// One decoded argument: value-type storage, or a managed object.
struct DecodedArgument
{
    // Sixteen bytes hold the largest value decoded here, a quaternion of four floats.
    unsigned char storage[16];
    // Set for strings and arrays; when it is not null it is passed to the method in place of
    // `storage`.
    MonoObject* object = nullptr;
};

// Reads one value for each parameter as the local declaration describes it, and stops at the first
// that cannot be read. On success `pointers` is laid out for mono_runtime_invoke, and since its
// entries may point into `decoded`, both vectors must live until the invoke is over.
bool DecodeArguments(MonoMethod* method, RakNet::BitStream& in, std::vector<DecodedArgument>& decoded,
                     std::vector<void*>& pointers)
{
    const std::vector<MonoClass*> parameters = ParameterClasses(method);
    // Sized once, before any address is taken: growing the vector later would move the storage
    // that `pointers` refers to.
    decoded.assign(parameters.size(), DecodedArgument());
    pointers.assign(parameters.size(), nullptr);
    for (size_t i = 0; i < parameters.size(); ++i)
    {
        DecodedArgument& arg = decoded[i];
        void* data = arg.storage;
        memset(data, 0, sizeof(arg.storage));
        bool ok = true;
        switch (KindOfClass(parameters[i]))
        {
            case kBool:
            {
                bool bit = false;
                ok = in.ReadBit(bit);
                *static_cast<MonoBoolean*>(data) = bit ? 1 : 0;
                break;
            }
            case kInt:
            case kPlayer: ok = in.ReadI32(*static_cast<int32_t*>(data)); break;
            case kFloat: ok = in.ReadFloat(*static_cast<float*>(data)); break;
            case kViewID: ok = ReadCompactViewID(in, *static_cast<NetworkViewID*>(data)); break;
            case kVector3:
            case kQuaternion:
            {
                float* floats = static_cast<float*>(data);
                for (int f = 0; f < (KindOfClass(parameters[i]) == kVector3 ? 3 : 4) && ok; ++f)
                    ok = in.ReadFloat(floats[f]);
                break;
            }
            case kString:
            {
                std::string text;
                ok = RakNet::StringCompressor::DecodeString(text, kMaxRPCStringBytes, in);
                arg.object = reinterpret_cast<MonoObject*>(
                    mono_string_new_len(mono_domain_get(), text.data(), static_cast<unsigned>(text.size())));
                break;
            }
            case kArray:
            {
                MonoClass* element = mono_class_get_element_class(parameters[i]);
                const size_t size = ArrayElementSize(element);
                int32_t count = 0;
                // The count comes from the stream, so it is checked against the bits that are left
                // before anything is allocated. A count of 1000 for Vector3 needs 1000 * 12 * 8 =
                // 96000 unread bits; with fewer, the call is refused instead of creating an array
                // it cannot fill.
                ok = size != 0 && in.ReadI32(count) && count >= 0 &&
                     static_cast<size_t>(count) * size * 8 <= in.GetNumberOfUnreadBits();
                if (!ok)
                    break;
                MonoArray* array = mono_array_new(mono_domain_get(), element, static_cast<uintptr_t>(count));
                unsigned char* bytes = reinterpret_cast<unsigned char*>(
                    mono_array_addr_with_size(array, static_cast<int>(size), 0));
                if (count != 0)
                    ok = in.ReadBytes(bytes, static_cast<size_t>(count) * size);
                // A managed bool holds 0 or 1: another byte would be neither true nor false.
                if (ok && element == mono_get_boolean_class())
                {
                    for (int32_t e = 0; e < count; ++e)
                        bytes[e] = bytes[e] != 0 ? 1 : 0;
                }
                arg.object = reinterpret_cast<MonoObject*>(array);
                break;
            }
            case kMessageInfo: break; // the caller points it at the info
            default: ok = false; break;
        }
        if (!ok)
            return false;
        // mono_runtime_invoke expects the address of the data for a value type and the object
        // itself for a reference type. A kMessageInfo slot points at zeroed storage until Run
        // replaces it.
        pointers[i] = arg.object != nullptr ? static_cast<void*>(arg.object) : data;
    }
    return true;
}

// Holds no state of its own; the networking code reaches scripts through this interface, and each
// call works from its arguments.
class ScriptNetworkCalls : public NetworkScriptCalls
{
public:
    // Runs the call on the first script that completes it. A script whose parameters don't fit or
    // whose method throws is passed over for the next one, but a script that cannot be loaded or
    // lacks the attribute ends the whole call.
    bool Invoke(NetworkView& view, const std::string& name, RakNet::BitStream& args, const NetworkCallInfo& info) override
    {
        Orvix::GameObject* go = view.GetGameObjectPtr();
        if (go == nullptr)
            return false;
        // Remembered because every attempt consumes the stream, and Run must be able to start
        // again at the first argument.
        const size_t argsStart = args.GetReadOffset();
        // Separates "no script has the method" from "a method was found but failed"; the second
        // has already been logged by Run.
        bool any = false;
        for (size_t c = 0; c < go->GetComponentCount(); ++c)
        {
            MonoBehaviour* script = ObjectCast<MonoBehaviour>(&go->GetComponentAtIndex(c));
            if (script == nullptr)
                continue;
            bool failed = false;
            MonoMethod* method = FindRemoteCallMethod(*script, name.c_str(), failed);
            if (failed)
                return false;
            if (method == nullptr)
                continue;
            any = true;
            if (Run(*script, method, args, argsStart, info))
                return true;
        }
        if (!any)
            ErrorString(Format("RPC call failed because the function '%s' does not exist in any script attached to'%s'",
                               name.c_str(), go->GetName())
                            .c_str());
        return false;
    }

    // Works down the hierarchy, a parent's scripts before its children's. OnNetworkInstantiate
    // needs no RPC attribute, and a broken script is logged and skipped so that the others still
    // get their call.
    void Instantiated(Orvix::GameObject& root, const NetworkCallInfo& info) override
    {
        for (size_t c = 0; c < root.GetComponentCount(); ++c)
        {
            MonoBehaviour* script = ObjectCast<MonoBehaviour>(&root.GetComponentAtIndex(c));
            if (script == nullptr)
                continue;
            if (script->GetClass() == nullptr || script->GetInstance() == nullptr)
            {
                ErrorString(Format("Network instantiated object, %s, has a missing script component attached",
                                   root.GetName())
                                .c_str());
                continue;
            }
            for (MonoClass* current = script->GetClass(); current != nullptr; current = mono_class_get_parent(current))
            {
                if (MonoMethod* method = mono_class_get_method_from_name(current, "OnNetworkInstantiate", -1))
                {
                    // No arguments are sent with this call, so the method may take nothing or a
                    // NetworkMessageInfo. One that declares an int finds nothing to read and is
                    // reported by Run as a mismatch.
                    RakNet::BitStream none;
                    Run(*script, method, none, 0, info);
                    // The most derived version has been run; going on would run a base class's
                    // version as well.
                    break;
                }
            }
        }
        if (Transform* transform = root.GetTransformComponent())
        {
            for (size_t i = 0; i < transform->GetChildrenCount(); ++i)
            {
                if (Orvix::GameObject* child = transform->GetChild(i).GetGameObjectPtr())
                    Instantiated(*child, info);
            }
        }
    }

    // Lends the packer to the script's method through a managed stream object for the length of
    // one call. Objects that are not loaded scripts, inactive game objects and scripts without the
    // method are skipped silently.
    void SerializeState(Object& observed, StatePacker& packer, const NetworkCallInfo& info) override
    {
        MonoBehaviour* script = ObjectCast<MonoBehaviour>(&observed);
        if (script == nullptr || script->GetInstance() == nullptr || script->GetScriptCache() == nullptr)
            return;
        Orvix::GameObject* go = script->GetGameObjectPtr();
        if (go == nullptr || !go->IsActiveInHierarchy())
            return;
        MonoMethod* method = script->GetScriptCache()->GetMethod(kSerializeNetView).method;
        MonoClass* streamClass = Common().bitStream;
        if (method == nullptr || streamClass == nullptr)
            return;
        // mono_object_new runs no constructor, so the native pointer is put into the object's
        // field by hand.
        MonoObject* stream = mono_object_new(mono_domain_get(), streamClass);
        void** handle = GetScriptingObjectPointerField(reinterpret_cast<ScriptingObjectPtr>(stream), "m_Ptr");
        if (handle == nullptr)
            return;
        *handle = &packer;
        ScriptMessageInfo messageInfo{info.time, info.sender, info.view};
        void* arguments[] = {stream, &messageInfo};
        MonoObject* exception = nullptr;
        // An exception is caught into `exception` rather than leaving the invoke, so the line that
        // detaches the stream is still reached.
        mono_runtime_invoke(method, script->GetInstance(), arguments, &exception);
        // A script that keeps the stream finds it detached.
        *handle = nullptr;
        if (exception != nullptr)
            LogScriptingException(reinterpret_cast<ScriptingExceptionPtr>(exception), script);
    }

private:
    // Decodes, fills in the message info, invokes, and starts a coroutine if one is returned.
    // False covers both unreadable arguments and a thrown exception, each logged here, and lets
    // Invoke try another script.
    static bool Run(MonoBehaviour& script, MonoMethod* method, RakNet::BitStream& args, size_t argsStart,
                    const NetworkCallInfo& info)
    {
        args.ResetReadPointer();
        (void)args.IgnoreBits(static_cast<uint32_t>(argsStart)); // the header, read before
        std::vector<DecodedArgument> decoded;
        std::vector<void*> pointers;
        // A local that managed code reads by address, so it has to stay in scope until the invoke
        // returns.
        ScriptMessageInfo messageInfo{info.time, info.sender, info.view};
        const bool ok = DecodeArguments(method, args, decoded, pointers);
        if (ok)
        {
            const std::vector<MonoClass*> parameters = ParameterClasses(method);
            for (size_t i = 0; i < parameters.size(); ++i)
            {
                if (KindOfClass(parameters[i]) == kMessageInfo)
                    pointers[i] = &messageInfo;
            }
        }
        if (!ok)
        {
            ErrorString(Format("Failed to invoke arriving RPC method because the parameters didn't match the function "
                               "declaration. '%s' of '%s'.",
                               mono_method_get_name(method), mono_class_get_name(script.GetClass()))
                            .c_str());
            return false;
        }
        MonoObject* exception = nullptr;
        MonoObject* result =
            mono_runtime_invoke(method, script.GetInstance(), pointers.empty() ? nullptr : pointers.data(), &exception);
        if (exception != nullptr)
        {
            LogScriptingException(reinterpret_cast<ScriptingExceptionPtr>(exception), &script);
            return false;
        }
        MonoMethodSignature* signature = mono_method_signature(method);
        // A remote call may be written as a coroutine: what a non-void method returns is handed on
        // as its enumerator.
        if (result != nullptr && signature != nullptr &&
            mono_type_get_type(mono_signature_get_return_type(signature)) != MONO_TYPE_VOID)
            script.StartCoroutineFromEnumerator(reinterpret_cast<ScriptingObjectPtr>(result));
        return true;
    }
};

ScriptNetworkCalls s_ScriptNetworkCalls;

// Checks every script of the view's game object; the first with the method
// writes the arguments. False when any check fails or no script has it.
bool MarshalForView(NetworkView& view, const char* name, MonoArray* args, RakNet::BitStream& out)
{
    Orvix::GameObject* go = view.GetGameObjectPtr();
    if (go == nullptr)
        return false;
    // Besides telling whether the method was found, this makes later scripts check without
    // writing; otherwise the arguments would be in the stream once for each script.
    bool written = false;
    for (size_t c = 0; c < go->GetComponentCount(); ++c)
    {
        MonoBehaviour* script = ObjectCast<MonoBehaviour>(&go->GetComponentAtIndex(c));
        if (script == nullptr)
            continue;
        bool failed = false;
        MonoMethod* method = FindRemoteCallMethod(*script, name, failed);
        if (failed)
            return false;
        if (method == nullptr)
            continue;
        if (!MarshalArguments(method, name, args, written ? nullptr : &out))
            return false;
        written = true;
    }
    if (!written)
        ErrorString(Format("RPC call failed because the function '%s' does not exist in the any script attached to'%s'",
                           name, go->GetName())
                        .c_str());
    return written;
}

// The view, the manager and the marshalled arguments of a call from a
// script; false when the call goes nowhere.
struct OutgoingCall
{
    // The view and the manager are borrowed, and both are set only once Prepare has got that far,
    // so the fields are to be used after it returns true.
    NetworkView* view = nullptr;
    NetworkManager* manager = nullptr;
    std::string method;
    RakNet::BitStream args;

    bool Prepare(ScriptingObjectPtr self, ScriptingStringPtr name, ScriptingArrayPtr arguments)
    {
        view = NativeOrRaise<NetworkView>(self);
        manager = GetNetworkManagerPtr();
        if (view == nullptr || manager == nullptr)
            return false;
        method = ScriptingStringToCpp(name).c_str();
        // Tested before marshalling, so a call made while disconnected reports the missing
        // connection rather than a fault in its arguments.
        if (manager->GetPeerType() == NetworkManager::kDisconnected)
        {
            ErrorString("Can't send RPC function since no connection was started.");
            return false;
        }
        return MarshalForView(*view, method.c_str(), reinterpret_cast<MonoArray*>(arguments), args);
    }
};

void NetworkView_RPC(ScriptingRef<NetworkView> self, ScriptingStringPtr name, ScriptingEnum<ManagedEnum::RPCMode> mode, ScriptingArrayOf<ScriptingObjectPtr> args)
{
    OutgoingCall call;
    // When Prepare returns false nothing is sent, and any partly written arguments go away with
    // `call`.
    if (call.Prepare(self, name, args))
        call.manager->SendScriptRPC(*call.view, call.method, mode, call.args);
}

struct ScriptPlayer
{
    static constexpr const char* kManagedName = "OrvixEngine.NetworkPlayer";
    // The struct crosses from managed code by value, so this one integer has to remain its whole
    // content.
    int32_t index;
};

void NetworkView_RPCTarget(ScriptingRef<NetworkView> self, ScriptingStringPtr name, ScriptPlayer target, ScriptingArrayOf<ScriptingObjectPtr> args)
{
    OutgoingCall call;
    if (call.Prepare(self, name, args))
        call.manager->SendScriptRPCToPlayer(*call.view, call.method, target.index, call.args);
}
}

NetworkScriptCalls& GetScriptNetworkCalls()
{
    return s_ScriptNetworkCalls;
}

void RegisterInternalCalls_OrvixEngineNetworkRemoteCalls()
{
    // Each name is the managed type and method joined by "::" and must match the script
    // declaration exactly, as Mono finds internal calls by name.
    static const InternalCallEntry kEntries[] = {
        BindInternalCall("OrvixEngine.NetworkView::Internal_RPC", &NetworkView_RPC),
        BindInternalCall("OrvixEngine.NetworkView::Internal_RPC_Target", &NetworkView_RPCTarget),
    };
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}

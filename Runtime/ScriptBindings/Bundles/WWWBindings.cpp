// Internal calls of OrvixEngine.WWW: glue over the web request's script
// interface. The handle's only field holds the native request and one
// reference to it.

#include <atomic>
#include <cstring>
#include <vector>

#include "Runtime/Bundles/AssetBundle/AssetBundle.h"
#include "Runtime/Bundles/Web/WWW.h"
#include "Runtime/Bundles/Web/WWWScriptInterface.h"
#include "Runtime/Core/Managers/Interfaces/IAudio.h"
#include "Runtime/Core/Threads/ThreadUtility.h"
#include "Runtime/Core/Utilities/Hashing/Hash128.h"
#include "Runtime/Mono/Interop/CommonScriptingClasses.h"
#include "Runtime/Mono/Behaviours/Coroutine.h"
#include "Runtime/Mono/Interop/NativeHandleObjects.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"
#include "Runtime/Mono/Embedding/MonoRuntime.h"
#include "Runtime/Mono/Interop/ScriptingObjects.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"
#include "Runtime/Scene/Scripting/ScriptingRuntime.h"
#include "Runtime/Textures/Texture/Texture2D.h"

// The handle's only field holds the request; the finalizer thread may take
// it while the main thread reads it.
typedef ScriptingSharedHandleRef<ManagedClass::WWW, WWW, &FirstFieldSharedHandle<WWW>> WWWHandleRef;

namespace
{
// Shared by the accessors below that read the handle through HandleOrRaise, so a script sees one
// wording whichever member it touches after Dispose.
const char kWWWDisposedMessage[] = "WWW class has already been disposed.";

// What the runtime's end does with a request whose object was never
// disposed nor finalized: stop its transfer, which holds it too, and let go.
void DestroyOwnedWWW(void* request)
{
    // The true asks for the transfer to be aborted, as an explicit Dispose does. Dropping the
    // reference alone would not end a transfer that keeps the request alive itself.
    WWWScriptInterface::DestroyWWW(static_cast<WWW*>(request), true);
}

// Takes over the reference that comes with request: it ends up in the handle's field, or is
// released here. Callers must not use or release the request afterwards.
void StoreWWW(WWWHandleRef self, WWW* request)
{
    // Without a slot there is no field to own the request, so its reference is dropped at once
    // instead of leaking.
    std::atomic<WWW*>* slot = self.Slot();
    if (slot == nullptr)
    {
        request->Release();
        return;
    }
    // The record is made before the pointer is published. Once the exchange has run, another
    // thread may take the request and forget its record; tracking it later would leave a record
    // for a request that has already been let go.
    TrackOwnedNativeHandleRecord(request, &DestroyOwnedWWW);
    // An atomic exchange hands the old pointer to exactly one party. If a script runs a
    // constructor call twice on one object, the first request comes back here, loses its record
    // and is aborted, while the second stays in the field.
    WWW* previous = slot->exchange(request);
    if (previous != nullptr)
    {
        ForgetOwnedNativeHandleRecord(previous);
        WWWScriptInterface::DestroyWWW(previous, true);
    }
}

// Has the void* signature the main thread queue calls. It passes false, so a request let go from
// another thread is not told to cancel its transfer.
void ReleaseWWWOnMainThread(void* request)
{
    WWWScriptInterface::DestroyWWW(static_cast<WWW*>(request), false);
}

ScriptingArrayPtr NewByteArray(const std::vector<uint8_t>& bytes)
{
    // One byte per element, so the element count and the byte count are the same number, here and
    // in the copy below.
    ScriptingArrayPtr array = ScriptingArrayNew(GetScriptingRuntime().GetCommonClass(kCommon_systemByte), 1, bytes.size());
    // An empty vector may have a null data pointer and an empty array has no element 0, so the
    // copy is skipped for both. The caller still gets a real array of length 0.
    if (array != nullptr && !bytes.empty())
        memcpy(GetScriptingArrayElementPtr(array, 0, 1), bytes.data(), bytes.size());
    return array;
}
}

// Dispose aborts a running transfer; the finalizer only lets go, on the
// main thread (the last reference may stop a transfer of the main run loop).
void WWW_CUSTOM_DestroyWWW(WWWHandleRef self, bool cancel)
{
    // Taking the pointer out of the field decides who destroys the request. A Dispose followed by
    // the finalizer, or a second Dispose, finds null and stops at the check below.
    WWW* request = self.Take();
    if (request == nullptr)
        return;
    // The record goes before the reference does, so that the runtime's end cannot destroy the same
    // request a second time through DestroyOwnedWWW.
    ForgetOwnedNativeHandleRecord(request);
    // On the main thread the caller's cancel flag is used as given. From any other thread the
    // request is queued to ReleaseWWWOnMainThread, which has no room for the flag and passes
    // false.
    if (CurrentThreadIsMainThread())
        WWWScriptInterface::DestroyWWW(request, cancel);
    else
        QueueMainThreadRelease(&ReleaseWWWOnMainThread, request);
}

void WWW_CUSTOM_InitWWW(WWWHandleRef self, ScriptingStringPtr url, ScriptingArrayOf<uint8_t> postData,
                        ScriptingArrayOf<ScriptingStringPtr> headers)
{
    ORVIX_ICALL_GUARD_BEGIN
    // Pairs of key and value; an odd last element is left out.
    std::vector<EngineString> texts;
    // Integer division rounds down to whole pairs: 5 elements give 5 / 2 * 2 = 4, so the fifth is
    // ignored and texts[i + 1] below stays in range.
    const size_t count = GetScriptingArrayLength(headers) / 2 * 2;
    for (size_t i = 0; i < count; ++i)
        texts.push_back(ICallStringToCpp(reinterpret_cast<ScriptingStringPtr>(ScriptingArrayGetObject(headers, i))));
    // The pointers are collected in a second pass, after texts has its final size. Taking c_str()
    // while texts still grows would leave dangling pointers, because growth moves the strings.
    // With 4 texts, names gets 0 and 2, values gets 1 and 3.
    std::vector<const char*> names;
    std::vector<const char*> values;
    for (size_t i = 0; i < count; i += 2)
    {
        names.push_back(texts[i].c_str());
        values.push_back(texts[i + 1].c_str());
    }
    // The body points straight into the managed array without a copy here, so it must be used only
    // for the duration of the InitWWW call.
    const void* body = postData != nullptr ? GetScriptingArrayElementPtr(postData, 0, 1) : nullptr;
    const size_t length = GetScriptingArrayLength(postData);
    // The converted url is a temporary that lives until the end of this whole statement, which
    // covers InitWWW. The header count passed is the number of pairs, not of strings.
    StoreWWW(self, WWWScriptInterface::InitWWW(ICallStringToCpp(url).c_str(), body, length, names.data(), values.data(),
                                               names.size()));
    ORVIX_ICALL_GUARD_END
}

void WWW_CUSTOM_INTERNAL_CALL_WWW(WWWHandleRef self, ScriptingStringPtr url, const Hash128* hash, uint32_t crc)
{
    // The same ownership path as InitWWW: the new request goes to StoreWWW, which also replaces
    // one already in the field. The hash is read through the pointer during the call.
    ORVIX_ICALL_GUARD_BEGIN
    StoreWWW(self, WWWScriptInterface::INTERNAL_CALL_WWW(ICallStringToCpp(url).c_str(), *hash, crc));
    ORVIX_ICALL_GUARD_END
}

bool WWW_CUSTOM_enforceWebSecurityRestrictions(ScriptingObjectPtr /*self*/)
{
    // A fixed answer that looks at neither the object nor its request, so it also works on a
    // disposed one.
    return false;
}

ScriptingStringPtr WWW_Get_Custom_PropResponseHeadersString(WWWHandleRef self)
{
    WWW* request = self.HandleOrRaise(kWWWDisposedMessage);
    if (request == nullptr)
        return nullptr;
    // The handle is checked before the guarded block. The return after the block gives the
    // function a value on a path that leaves the block without returning.
    ORVIX_ICALL_GUARD_BEGIN
    return ScriptingStringFromEngineString(WWWScriptInterface::get_responseHeadersString(*request));
    ORVIX_ICALL_GUARD_END
    return nullptr;
}

// A copy once the transfer ended (with or without error), an empty array before.
ScriptingArrayOf<uint8_t> WWW_Get_Custom_PropBytes(WWWHandleRef self)
{
    WWW* request = self.HandleOrRaise(kWWWDisposedMessage);
    if (request == nullptr)
        return nullptr;
    ORVIX_ICALL_GUARD_BEGIN
    std::vector<uint8_t> bytes;
    // Asked before any data is touched; a refusal gives null, not an empty array.
    if (!WWWScriptInterface::CheckDataAccess(*request))
        return nullptr;
    // There are three outcomes: not done leaves bytes empty and yields an array of length 0, done
    // with a failed copy yields null, and done with a good copy yields the data.
    if (WWWScriptInterface::get_isDone(*request) && !WWWScriptInterface::get_bytes(*request, bytes))
        return nullptr;
    return NewByteArray(bytes);
    ORVIX_ICALL_GUARD_END
    return nullptr;
}

// A new texture holding the downloaded image; until the request is done, the
// placeholder image that undecodable data gives.
ScriptingRef<Texture2D> WWW_CUSTOM_GetTexture(WWWHandleRef self, bool markNonReadable)
{
    WWW* request = self.HandleOrRaise(kWWWDisposedMessage);
    if (request == nullptr || !WWWScriptInterface::CheckDataAccess(*request))
        return nullptr;
    ORVIX_ICALL_GUARD_BEGIN
    Texture2D* texture = Texture2D::Create(0, 0, 5, false, false);
    // No picture can be loaded without the texture object, so a failed creation ends the call with
    // null.
    if (texture == nullptr)
        return nullptr;
    std::vector<uint8_t> bytes;
    // The request must be done before its bytes are asked for. If it is not, or if the copy fails,
    // the else branch loads null with length 0 to get the placeholder, so the script receives a
    // texture in each case.
    if (WWWScriptInterface::get_isDone(*request) && WWWScriptInterface::get_bytes(*request, bytes))
        // Undecodable bytes leave the placeholder picture, as the managed call promises.
        (void)texture->LoadEncodedImage(bytes.data(), bytes.size());
    else
        (void)texture->LoadEncodedImage(nullptr, 0);
    // Comes after the load, so that what is applied is the picture just put into the texture.
    if (markNonReadable)
        texture->ApplyFromScript(false, true);
    return ObjectToScriptingObject(texture);
    ORVIX_ICALL_GUARD_END
    return nullptr;
}

// A new clip over the download through the audio module (none without
// audio); the threeD flag has no effect.
ScriptingRef<AudioClip> WWW_CUSTOM_GetAudioClipInternal(WWWHandleRef self, bool, bool stream, bool compressed, ScriptingEnum<ManagedEnum::AudioType> audioType)
{
    WWW* request = self.HandleOrRaise(kWWWDisposedMessage);
    if (request == nullptr || !WWWScriptInterface::CheckDataAccess(*request))
        return nullptr;
    ORVIX_ICALL_GUARD_BEGIN
    Object* clip = GetAudioModuleSlot().Get().CreateAudioClipFromDownload(*request, stream, compressed, audioType);
    // The module may answer null, which becomes a null clip for the script without an exception
    // from here.
    return clip != nullptr ? ObjectToScriptingObject(clip) : nullptr;
    ORVIX_ICALL_GUARD_END
    return nullptr;
}

void WWW_CUSTOM_LoadImageIntoTexture(WWWHandleRef self, ScriptingRef<Texture2D> texture)
{
    WWW* request = self.HandleOrRaise(kWWWDisposedMessage);
    // An unfinished request leaves the script's texture as it was. GetTexture differs here: it has
    // a new texture to fill and gives it the placeholder.
    if (request == nullptr || !WWWScriptInterface::CheckDataAccess(*request) || !WWWScriptInterface::get_isDone(*request))
        return;
    // The target is resolved after the request has been checked, so a null or destroyed texture is
    // reported only once the download is ready.
    Texture2D* target = NativeOrRaise<Texture2D>(texture);
    if (target == nullptr)
        return;
    ORVIX_ICALL_GUARD_BEGIN
    std::vector<uint8_t> bytes;
    // If the bytes cannot be copied, the target keeps its present picture.
    if (WWWScriptInterface::get_bytes(*request, bytes))
        // Undecodable bytes leave the placeholder picture, as the managed call promises.
        (void)target->LoadEncodedImage(bytes.data(), bytes.size());
    ORVIX_ICALL_GUARD_END
}

int WWW_Get_Custom_PropSize(WWWHandleRef self)
{
    WWW* request = self.HandleOrRaise(kWWWDisposedMessage);
    // The size reads 0 until the request is done; get_bytesDownloaded has no such check and can be
    // polled during the transfer.
    if (request == nullptr || !WWWScriptInterface::get_isDone(*request))
        return 0;
    return WWWScriptInterface::get_size(*request);
}

ScriptingStringPtr WWW_Get_Custom_PropError(WWWHandleRef self)
{
    WWW* request = self.HandleOrRaise(kWWWDisposedMessage);
    if (request == nullptr)
        return nullptr;
    ORVIX_ICALL_GUARD_BEGIN
    const EngineString error = WWWScriptInterface::get_error(*request);
    // No error is reported as null, not as a string of length 0, so scripts can test the property
    // against null.
    return error.empty() ? nullptr : ScriptingStringFromEngineString(error);
    ORVIX_ICALL_GUARD_END
    return nullptr;
}

bool WWW_Get_Custom_PropIsDone(WWWHandleRef self)
{
    WWW* request = self.HandleOrRaise(kWWWDisposedMessage);
    return request != nullptr && WWWScriptInterface::get_isDone(*request);
}

ScriptingStringPtr WWW_CUSTOM_GetURL(ScriptingStringPtr url)
{
    // Works without a managed object: the request is local, gets no ownership record and must be
    // destroyed in this function.
    ORVIX_ICALL_GUARD_BEGIN
    WWW* request = WWWScriptInterface::InitWWW(ICallStringToCpp(url).c_str(), nullptr, 0, nullptr, nullptr, 0);
    std::vector<uint8_t> bytes;
    const bool copied = WWWScriptInterface::get_bytes(*request, bytes);
    // Destroyed before the result is looked at, so both returns below are covered. The vector
    // holds its own copy of the data and outlives the request.
    WWWScriptInterface::DestroyWWW(request, false);
    // A failed copy and a download without bytes share one answer, so the script cannot tell them
    // apart.
    if (!copied || bytes.empty())
        return ScriptingStringNew("");
    // The length is passed because downloaded bytes carry no terminator and may contain zeros.
    return ScriptingStringNewLength(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    ORVIX_ICALL_GUARD_END
    return nullptr;
}

float WWW_Get_Custom_PropProgress(WWWHandleRef self)
{
    WWW* request = self.HandleOrRaise(kWWWDisposedMessage);
    // With no request the value is 0, the same as for a transfer that has not moved yet; the
    // raised error is what tells them apart.
    return request != nullptr ? WWWScriptInterface::get_progress(*request) : 0.0f;
}

float WWW_Get_Custom_PropUploadProgress(WWWHandleRef self)
{
    WWW* request = self.HandleOrRaise(kWWWDisposedMessage);
    return request != nullptr ? WWWScriptInterface::get_uploadProgress(*request) : 0.0f;
}

int WWW_Get_Custom_PropBytesDownloaded(WWWHandleRef self)
{
    WWW* request = self.HandleOrRaise(kWWWDisposedMessage);
    return request != nullptr ? WWWScriptInterface::get_bytesDownloaded(*request) : 0;
}

ScriptingStringPtr WWW_Get_Custom_PropUrl(WWWHandleRef self)
{
    WWW* request = self.HandleOrRaise(kWWWDisposedMessage);
    if (request == nullptr)
        return nullptr;
    ORVIX_ICALL_GUARD_BEGIN
    return ScriptingStringFromEngineString(WWWScriptInterface::get_url(*request));
    ORVIX_ICALL_GUARD_END
    return nullptr;
}

ScriptingRef<AssetBundle> WWW_Get_Custom_PropAssetBundle(WWWHandleRef self)
{
    WWW* request = self.HandleOrRaise(kWWWDisposedMessage);
    if (request == nullptr)
        return nullptr;
    // The bundle belongs to the request's interface; this call just wraps what it returns in a
    // script object.
    ORVIX_ICALL_GUARD_BEGIN
    return ObjectToScriptingObject(WWWScriptInterface::get_assetBundle(*request));
    ORVIX_ICALL_GUARD_END
    return nullptr;
}

ScriptingEnum<ManagedEnum::ThreadPriority> WWW_Get_Custom_PropThreadPriority(WWWHandleRef self)
{
    WWW* request = self.HandleOrRaise(kWWWDisposedMessage);
    return request != nullptr ? WWWScriptInterface::get_threadPriority(*request) : 0;
}

void WWW_Set_Custom_PropThreadPriority(WWWHandleRef self, ScriptingEnum<ManagedEnum::ThreadPriority> priority)
{
    // On a disposed object the error is raised and the priority is dropped.
    if (WWW* request = self.HandleOrRaise(kWWWDisposedMessage))
        WWWScriptInterface::set_threadPriority(*request, priority);
}

void RegisterInternalCalls_OrvixEngineWWW()
{
    // Each name must match the managed class and method exactly, and each function's parameters
    // must match the managed declaration. A new binding needs its entry here to become reachable.
    static const InternalCallEntry kEntries[] = {
        BindInternalCall("OrvixEngine.WWW::DestroyWWW", &WWW_CUSTOM_DestroyWWW),
        BindInternalCall("OrvixEngine.WWW::InitWWW", &WWW_CUSTOM_InitWWW),
        BindInternalCall("OrvixEngine.WWW::INTERNAL_CALL_WWW", &WWW_CUSTOM_INTERNAL_CALL_WWW),
        BindInternalCall("OrvixEngine.WWW::enforceWebSecurityRestrictions", &WWW_CUSTOM_enforceWebSecurityRestrictions),
        BindInternalCall("OrvixEngine.WWW::get_responseHeadersString", &WWW_Get_Custom_PropResponseHeadersString),
        BindInternalCall("OrvixEngine.WWW::get_bytes", &WWW_Get_Custom_PropBytes),
        BindInternalCall("OrvixEngine.WWW::GetTexture", &WWW_CUSTOM_GetTexture),
        BindInternalCall("OrvixEngine.WWW::GetAudioClipInternal", &WWW_CUSTOM_GetAudioClipInternal),
        BindInternalCall("OrvixEngine.WWW::LoadImageIntoTexture", &WWW_CUSTOM_LoadImageIntoTexture),
        BindInternalCall("OrvixEngine.WWW::get_size", &WWW_Get_Custom_PropSize),
        BindInternalCall("OrvixEngine.WWW::get_error", &WWW_Get_Custom_PropError),
        BindInternalCall("OrvixEngine.WWW::get_isDone", &WWW_Get_Custom_PropIsDone),
        BindInternalCall("OrvixEngine.WWW::GetURL", &WWW_CUSTOM_GetURL),
        BindInternalCall("OrvixEngine.WWW::get_progress", &WWW_Get_Custom_PropProgress),
        BindInternalCall("OrvixEngine.WWW::get_uploadProgress", &WWW_Get_Custom_PropUploadProgress),
        BindInternalCall("OrvixEngine.WWW::get_bytesDownloaded", &WWW_Get_Custom_PropBytesDownloaded),
        BindInternalCall("OrvixEngine.WWW::get_url", &WWW_Get_Custom_PropUrl),
        BindInternalCall("OrvixEngine.WWW::get_assetBundle", &WWW_Get_Custom_PropAssetBundle),
        BindInternalCall("OrvixEngine.WWW::get_threadPriority", &WWW_Get_Custom_PropThreadPriority),
        BindInternalCall("OrvixEngine.WWW::set_threadPriority", &WWW_Set_Custom_PropThreadPriority),
    };
    // The count comes from the array itself, so adding or removing an entry needs no second edit.
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}

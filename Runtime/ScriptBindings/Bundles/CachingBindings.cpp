// Internal calls of OrvixEngine.Caching: glue over the bundle cache's
// script interface.

#include <vector>

#include "Runtime/Bundles/Cache/CachingScriptInterface.h"
#include "Runtime/Core/Utilities/Hashing/Hash128.h"
#include "Runtime/Mono/Interop/CommonScriptingClasses.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"
#include "Runtime/Mono/Embedding/MonoManager.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"

namespace
{
// The managed CacheIndex: a string reference, then two 32-bit integers.
struct ManagedCacheIndex
{
    ScriptingObjectPtr name;
    int32_t bytesUsed;
    int32_t expires;
};

ScriptingClassPtr CacheIndexClass()
{
    MonoManager* manager = GetMonoManagerPtr();
    return manager != nullptr ? manager->GetCommonClasses().cacheIndex : nullptr;
}
}

bool Caching_CUSTOM_CleanCache()
{
    return CachingScriptInterface::CleanCache();
}

bool Caching_CUSTOM_CleanNamedCache(ScriptingStringPtr name)
{
    ORVIX_ICALL_GUARD_BEGIN
    return CachingScriptInterface::CleanNamedCache(ICallStringToCpp(name).c_str());
    ORVIX_ICALL_GUARD_END
    return false;
}

bool Caching_CUSTOM_DeleteFromCache(ScriptingStringPtr url)
{
    ORVIX_ICALL_GUARD_BEGIN
    return CachingScriptInterface::DeleteFromCache(ICallStringToCpp(url).c_str());
    ORVIX_ICALL_GUARD_END
    return false;
}

int Caching_CUSTOM_GetVersionFromCache(ScriptingStringPtr url)
{
    ORVIX_ICALL_GUARD_BEGIN
    return CachingScriptInterface::GetVersionFromCache(ICallStringToCpp(url).c_str());
    ORVIX_ICALL_GUARD_END
    return -1;
}

bool Caching_CUSTOM_INTERNAL_CALL_IsVersionCached(ScriptingStringPtr url, const Hash128* hash)
{
    ORVIX_ICALL_GUARD_BEGIN
    return CachingScriptInterface::IsVersionCached(ICallStringToCpp(url).c_str(), *hash);
    ORVIX_ICALL_GUARD_END
    return false;
}

bool Caching_CUSTOM_INTERNAL_CALL_MarkAsUsed(ScriptingStringPtr url, const Hash128* hash)
{
    ORVIX_ICALL_GUARD_BEGIN
    return CachingScriptInterface::MarkAsUsed(ICallStringToCpp(url).c_str(), *hash);
    ORVIX_ICALL_GUARD_END
    return false;
}

void Caching_CUSTOM_INTERNAL_CALL_SetNoBackupFlag(ScriptingStringPtr url, const Hash128* hash)
{
    ORVIX_ICALL_GUARD_BEGIN
    CachingScriptInterface::SetNoBackupFlag(ICallStringToCpp(url).c_str(), *hash);
    ORVIX_ICALL_GUARD_END
}

void Caching_CUSTOM_INTERNAL_CALL_ResetNoBackupFlag(ScriptingStringPtr url, const Hash128* hash)
{
    ORVIX_ICALL_GUARD_BEGIN
    CachingScriptInterface::ResetNoBackupFlag(ICallStringToCpp(url).c_str(), *hash);
    ORVIX_ICALL_GUARD_END
}

ScriptingArrayPtr Caching_Get_Custom_PropIndex()
{
    ORVIX_ICALL_GUARD_BEGIN
    std::vector<CacheIndexRecord> records;
    CachingScriptInterface::get_index(records);
    ScriptingClassPtr klass = CacheIndexClass();
    if (klass == nullptr)
        return nullptr;
    ScriptingArrayPtr array = ScriptingArrayNew(klass, sizeof(ManagedCacheIndex), records.size());
    if (array == nullptr)
        return nullptr;
    for (size_t i = 0; i < records.size(); ++i)
    {
        ManagedCacheIndex* element =
            static_cast<ManagedCacheIndex*>(GetScriptingArrayElementPtr(array, i, sizeof(ManagedCacheIndex)));
        ScriptingStoreReference(&element->name, reinterpret_cast<ScriptingObjectPtr>(
                                                    ScriptingStringFromEngineString(records[i].name)));
        element->bytesUsed = records[i].bytesUsed;
        element->expires = records[i].expires;
    }
    return array;
    ORVIX_ICALL_GUARD_END
    return nullptr;
}

int64_t Caching_Get_Custom_PropSpaceFree() { return CachingScriptInterface::get_spaceFree(); }
int32_t Caching_Get_Custom_PropSpaceAvailable() { return CachingScriptInterface::get_spaceAvailable(); }
int64_t Caching_Get_Custom_PropSpaceOccupied() { return CachingScriptInterface::get_spaceOccupied(); }
int32_t Caching_Get_Custom_PropSpaceUsed() { return CachingScriptInterface::get_spaceUsed(); }
int64_t Caching_Get_Custom_PropMaximumAvailableDiskSpace() { return CachingScriptInterface::get_maximumAvailableDiskSpace(); }
void Caching_Set_Custom_PropMaximumAvailableDiskSpace(int64_t bytes) { CachingScriptInterface::set_maximumAvailableDiskSpace(bytes); }
int Caching_Get_Custom_PropExpirationDelay() { return CachingScriptInterface::get_expirationDelay(); }
void Caching_Set_Custom_PropExpirationDelay(int seconds) { CachingScriptInterface::set_expirationDelay(seconds); }
bool Caching_Get_Custom_PropEnabled() { return CachingScriptInterface::get_enabled(); }
void Caching_Set_Custom_PropEnabled(bool enabled) { CachingScriptInterface::set_enabled(enabled); }
bool Caching_Get_Custom_PropReady() { return CachingScriptInterface::get_ready(); }

void RegisterInternalCalls_OrvixEngineCaching()
{
    static const InternalCallEntry kEntries[] = {
        BindInternalCall("OrvixEngine.Caching::CleanCache", &Caching_CUSTOM_CleanCache),
        BindInternalCall("OrvixEngine.Caching::CleanNamedCache", &Caching_CUSTOM_CleanNamedCache),
        BindInternalCall("OrvixEngine.Caching::DeleteFromCache", &Caching_CUSTOM_DeleteFromCache),
        BindInternalCall("OrvixEngine.Caching::GetVersionFromCache", &Caching_CUSTOM_GetVersionFromCache),
        BindInternalCall("OrvixEngine.Caching::INTERNAL_CALL_IsVersionCached",
                         &Caching_CUSTOM_INTERNAL_CALL_IsVersionCached),
        BindInternalCall("OrvixEngine.Caching::INTERNAL_CALL_MarkAsUsed", &Caching_CUSTOM_INTERNAL_CALL_MarkAsUsed),
        BindInternalCall("OrvixEngine.Caching::INTERNAL_CALL_SetNoBackupFlag",
                         &Caching_CUSTOM_INTERNAL_CALL_SetNoBackupFlag),
        BindInternalCall("OrvixEngine.Caching::INTERNAL_CALL_ResetNoBackupFlag",
                         &Caching_CUSTOM_INTERNAL_CALL_ResetNoBackupFlag),
        BindInternalCall("OrvixEngine.Caching::get_index", &Caching_Get_Custom_PropIndex),
        BindInternalCall("OrvixEngine.Caching::get_spaceFree", &Caching_Get_Custom_PropSpaceFree),
        BindInternalCall("OrvixEngine.Caching::get_spaceAvailable", &Caching_Get_Custom_PropSpaceAvailable),
        BindInternalCall("OrvixEngine.Caching::get_spaceOccupied", &Caching_Get_Custom_PropSpaceOccupied),
        BindInternalCall("OrvixEngine.Caching::get_spaceUsed", &Caching_Get_Custom_PropSpaceUsed),
        BindInternalCall("OrvixEngine.Caching::get_maximumAvailableDiskSpace",
                         &Caching_Get_Custom_PropMaximumAvailableDiskSpace),
        BindInternalCall("OrvixEngine.Caching::set_maximumAvailableDiskSpace",
                         &Caching_Set_Custom_PropMaximumAvailableDiskSpace),
        BindInternalCall("OrvixEngine.Caching::get_expirationDelay", &Caching_Get_Custom_PropExpirationDelay),
        BindInternalCall("OrvixEngine.Caching::set_expirationDelay", &Caching_Set_Custom_PropExpirationDelay),
        BindInternalCall("OrvixEngine.Caching::get_enabled", &Caching_Get_Custom_PropEnabled),
        BindInternalCall("OrvixEngine.Caching::set_enabled", &Caching_Set_Custom_PropEnabled),
        BindInternalCall("OrvixEngine.Caching::get_ready", &Caching_Get_Custom_PropReady),
    };
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}

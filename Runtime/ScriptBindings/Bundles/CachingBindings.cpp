// Internal calls of OrvixEngine.Caching: glue over the bundle cache's
// script interface.

#include <vector>

#include "Runtime/Bundles/CachingScriptInterface.h"
#include "Runtime/Core/Utilities/Hash128.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/InternalCalls.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scene/ScriptingHelpers.h"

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
        {"OrvixEngine.Caching::CleanCache", reinterpret_cast<const void*>(&Caching_CUSTOM_CleanCache)},
        {"OrvixEngine.Caching::CleanNamedCache", reinterpret_cast<const void*>(&Caching_CUSTOM_CleanNamedCache)},
        {"OrvixEngine.Caching::DeleteFromCache", reinterpret_cast<const void*>(&Caching_CUSTOM_DeleteFromCache)},
        {"OrvixEngine.Caching::GetVersionFromCache", reinterpret_cast<const void*>(&Caching_CUSTOM_GetVersionFromCache)},
        {"OrvixEngine.Caching::INTERNAL_CALL_IsVersionCached", reinterpret_cast<const void*>(&Caching_CUSTOM_INTERNAL_CALL_IsVersionCached)},
        {"OrvixEngine.Caching::INTERNAL_CALL_MarkAsUsed", reinterpret_cast<const void*>(&Caching_CUSTOM_INTERNAL_CALL_MarkAsUsed)},
        {"OrvixEngine.Caching::INTERNAL_CALL_SetNoBackupFlag", reinterpret_cast<const void*>(&Caching_CUSTOM_INTERNAL_CALL_SetNoBackupFlag)},
        {"OrvixEngine.Caching::INTERNAL_CALL_ResetNoBackupFlag", reinterpret_cast<const void*>(&Caching_CUSTOM_INTERNAL_CALL_ResetNoBackupFlag)},
        {"OrvixEngine.Caching::get_index", reinterpret_cast<const void*>(&Caching_Get_Custom_PropIndex)},
        {"OrvixEngine.Caching::get_spaceFree", reinterpret_cast<const void*>(&Caching_Get_Custom_PropSpaceFree)},
        {"OrvixEngine.Caching::get_spaceAvailable", reinterpret_cast<const void*>(&Caching_Get_Custom_PropSpaceAvailable)},
        {"OrvixEngine.Caching::get_spaceOccupied", reinterpret_cast<const void*>(&Caching_Get_Custom_PropSpaceOccupied)},
        {"OrvixEngine.Caching::get_spaceUsed", reinterpret_cast<const void*>(&Caching_Get_Custom_PropSpaceUsed)},
        {"OrvixEngine.Caching::get_maximumAvailableDiskSpace", reinterpret_cast<const void*>(&Caching_Get_Custom_PropMaximumAvailableDiskSpace)},
        {"OrvixEngine.Caching::set_maximumAvailableDiskSpace", reinterpret_cast<const void*>(&Caching_Set_Custom_PropMaximumAvailableDiskSpace)},
        {"OrvixEngine.Caching::get_expirationDelay", reinterpret_cast<const void*>(&Caching_Get_Custom_PropExpirationDelay)},
        {"OrvixEngine.Caching::set_expirationDelay", reinterpret_cast<const void*>(&Caching_Set_Custom_PropExpirationDelay)},
        {"OrvixEngine.Caching::get_enabled", reinterpret_cast<const void*>(&Caching_Get_Custom_PropEnabled)},
        {"OrvixEngine.Caching::set_enabled", reinterpret_cast<const void*>(&Caching_Set_Custom_PropEnabled)},
        {"OrvixEngine.Caching::get_ready", reinterpret_cast<const void*>(&Caching_Get_Custom_PropReady)},
    };
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}

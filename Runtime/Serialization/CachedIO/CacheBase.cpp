/*
 * Gives both cache bases a default whole-memory lookup that logs an error and answers null, for
 * caches whose contents have no single address.
 */
#include "Runtime/Serialization/CachedIO/CacheReaderBase.h"
#include "Runtime/Serialization/CachedIO/CacheWriterBase.h"
#include "Runtime/Core/Logging/LogAssert.h"

uint8_t* CacheReaderBase::GetAddressOfMemory()
{
    ErrorString("GetAddressOfMemory called on CacheReaderBase which does not support it");
    return nullptr;
}

uint8_t* CacheWriterBase::GetAddressOfMemory()
{
    ErrorString("GetAddressOfMemory called on CacheWriterBase which does not support it");
    return nullptr;
}

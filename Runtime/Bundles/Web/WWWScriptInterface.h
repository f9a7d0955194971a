#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>
#include "Runtime/Core/Utilities/Strings/EngineString.h"

class AssetBundle;
class WWW;
struct Hash128;

// The native side of the managed class OrvixEngine.WWW: one function per
// internal call, named as the call. The managed object holds one reference
// to its request. Strings arrive as UTF-8 (null counts as empty).
namespace WWWScriptInterface
{
// A plain request: headers given as parallel name and value arrays (a later
// name replaces an earlier one), no caching, no version, no CRC check.
WWW* InitWWW(const char* url, const void* body, size_t bodyLength, const char* const* headerNames,
             const char* const* headerValues, size_t headerCount);
// A request through the download cache (WWWCached).
WWW* INTERNAL_CALL_WWW(const char* url, const Hash128& version, uint32_t crc);
// Aborts when asked, then drops the managed object's reference.
void DestroyWWW(WWW* request, bool cancel);

bool get_isDone(WWW& request);
float get_progress(WWW& request);
float get_uploadProgress(WWW& request);
// Empty when there is no error (the managed side shows null).
EngineString get_error(WWW& request);
EngineString get_url(WWW& request);
EngineString get_responseHeadersString(WWW& request);
int get_size(WWW& request);
int get_bytesDownloaded(WWW& request);
int get_threadPriority(WWW& request);
void set_threadPriority(WWW& request, int priority);

// The data accessors share this gate: a WWWCached only serves its asset
// bundle (reported, false).
bool CheckDataAccess(WWW& request);
// The bytes received; false (nothing copied) when the gate refuses.
bool get_bytes(WWW& request, std::vector<uint8_t>& out);
AssetBundle* get_assetBundle(WWW& request);
}

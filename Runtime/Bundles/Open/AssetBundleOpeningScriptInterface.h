#pragma once
#include <cstddef>

class AssetBundle;
class AssetBundleCreateRequest;

// The native side of the bundle-opening calls of the managed classes
// OrvixEngine.AssetBundle and OrvixEngine.AssetBundleCreateRequest, one
// function per internal call. A managed byte array arrives as its data and
// length; a null array as a null pointer. Until the managed runtime wraps
// them, the native objects stand for the managed ones.
namespace AssetBundleScriptInterface
{
// Null for a null array; else a new request over the bytes (the caller's reference).
AssetBundleCreateRequest* CreateFromMemory(const void* bytes, size_t length);
// Null for a null array; else the bundle opened now, with the checks, or null.
AssetBundle* CreateFromMemoryImmediate(const void* bytes, size_t length);
AssetBundle* CreateFromFile(const char* path);
}

namespace AssetBundleCreateRequestScriptInterface
{
// Null while the request has no bundle (also after the bundle was unloaded).
AssetBundle* get_assetBundle(const AssetBundleCreateRequest& request);
void DisableCompatibilityChecks(AssetBundleCreateRequest& request);
}

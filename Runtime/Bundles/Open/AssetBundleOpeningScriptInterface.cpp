/*
 * Passes the managed bundle calls straight to the opening code and keeps no state: bytes become
 * either a request to query later or a bundle opened before the call returns.
 */
#include "Runtime/Bundles/Open/AssetBundleOpeningScriptInterface.h"

#include "Runtime/Bundles/Open/AssetBundleCreateRequest.h"
#include "Runtime/Bundles/Open/AssetBundleOpening.h"

namespace AssetBundleScriptInterface
{
AssetBundleCreateRequest* CreateFromMemory(const void* bytes, size_t length)
{
    // Only null stops here; an empty array goes on with length 0.
    if (bytes == nullptr)
        return nullptr;
    return AssetBundleCreateRequest::Create(bytes, length);
}

AssetBundle* CreateFromMemoryImmediate(const void* bytes, size_t length)
{
    if (bytes == nullptr)
        return nullptr;
    return OpenBundleFromMemory(bytes, length, true);
}

AssetBundle* CreateFromFile(const char* path)
{
    return OpenBundleFromFile(path);
}
}

namespace AssetBundleCreateRequestScriptInterface
{
AssetBundle* get_assetBundle(const AssetBundleCreateRequest& request)
{
    return request.GetAssetBundle();
}

void DisableCompatibilityChecks(AssetBundleCreateRequest& request)
{
    request.DisableCompatibilityChecks();
}
}

#include "Runtime/Bundles/AssetBundle/AssetBundlePaths.h"

#include "Runtime/Core/Utilities/Files/PathNameUtility.h"
#include "Runtime/Core/Utilities/Strings/Word.h"

namespace
{
const char kArchiveScheme[] = "archive:/";

}

EngineString BundleFolderName(std::string_view fileName)
{
    if (BeginsWith(fileName, "CustomAssetBundle") || BeginsWith(fileName, "CAB"))
        return EngineString(fileName.data(), fileName.size()) + "/";
    if (BeginsWith(fileName, "BuildPlayer"))
        return StripPathExtension(GetFileNameOfPath(fileName)) + "/";
    return EngineString();
}

EngineString ArchivePrefix(std::string_view fileName)
{
    return EngineString(kArchiveScheme) + BundleFolderName(fileName);
}

bool IsSerializedFileName(std::string_view path)
{
    const EngineString extension = GetPathExtension(GetFileNameOfPath(path));
    return extension.empty() || extension == "assets" || extension == "sharedAssets";
}


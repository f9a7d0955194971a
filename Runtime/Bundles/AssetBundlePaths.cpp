#include "Runtime/Bundles/AssetBundlePaths.h"

#include "Runtime/Core/Utilities/PathNameUtility.h"

namespace
{
const char kArchiveScheme[] = "archive:/";

bool BeginsWith(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}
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

bool IsContainedBundleFileName(std::string_view name)
{
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos)
        return false;
    size_t start = 0;
    for (;;)
    {
        const size_t slash = name.find('/', start);
        const std::string_view component = name.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (component.empty() || component == "." || component == "..")
            return false;
        if (slash == std::string_view::npos)
            return true;
        start = slash + 1;
    }
}

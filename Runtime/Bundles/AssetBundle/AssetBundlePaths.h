#pragma once
#include <string_view>
#include "Runtime/Core/Utilities/Strings/EngineString.h"

// Where the inner files of a bundle live: every inner file of a bundle is
// reached as "archive:/" + folder + file name, the folder coming from the
// bundle's first file. Prefix tests are case-sensitive.

// "CustomAssetBundle..." or "CAB...": the name and "/". "BuildPlayer...": its
// last component without extension and "/". Anything else: empty.
EngineString BundleFolderName(std::string_view fileName);
// "archive:/" + BundleFolderName(fileName).
EngineString ArchivePrefix(std::string_view fileName);
// Serialized inner files have no extension or "assets" / "sharedAssets"
// (exact); every other inner file is resource data.
bool IsSerializedFileName(std::string_view path);

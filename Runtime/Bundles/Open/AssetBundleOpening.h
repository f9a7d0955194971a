#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>
#include "Runtime/Core/Allocator/STLAllocator.h"
#include "Runtime/Core/Utilities/Strings/EngineString.h"

class ArchiveReader;
class AssetBundle;
class WebStream;

// The name messages give a bundle whose name is not known yet.
constexpr char kUnknownBundleName[] = "<unknown>";

// Opening turns a container into a live AssetBundle: the inner files become
// reachable under "archive:/" + BundleFolderName(first file) + name, the
// serialized ones are attached to the persistent manager, their type hashes
// are checked against the running build, the bundle object is loaded from
// the main file (or made empty when the file has none) and registered.
//
// Everything here runs on the main thread, except the cached-bundle opener,
// which runs on the preload thread. The duplicate test, the attaching and
// the script check happen under the persistent manager's loading lock, so
// the preload thread cannot read these files half attached; every failure
// releases the lock before it reports.

typedef std::vector<EngineString, stl_allocator<EngineString, kMemResource> > AttachedBundleFileArray;

// A memory buffer holding a whole "OrvixWeb" / "OrvixRaw" container: decoded
// into memory on the stream's thread while this waits, then opened. Null
// (without a message) for a null or empty buffer; null with an error for a
// header that is incomplete or unknown, and for anything the opening refuses.
AssetBundle* OpenBundleFromMemory(const void* bytes, size_t length, bool checkCompatibility);

// An uncompressed ("OrvixRaw") container file, read in place: its nodes are
// mounted in the bundle file system, and the bundle owns the reader.
AssetBundle* OpenBundleFromFile(const char* path);

// A stream whose download is complete and decoded (the memory forms, and a
// web request's bundle). `name` names the bundle in messages. A stream opens
// one bundle: later calls answer the same one. The bundle retains the stream.
AssetBundle* OpenBundleFromStream(WebStream* stream, const char* name, bool checkCompatibility);

// Loads the bundle object of the attached main file (local ID 1, or 2 after
// a PreloadData) or makes an empty one (which fails the runtime check), gives
// it its storage, checks it when asked (an incompatible bundle is unloaded
// with its files) and registers it. `archive` (mounted) and `stream` may be null.
AssetBundle* FindOrCreateBundleObject(const char* name, const char* mainPath, ArchiveReader* archive,
                                      WebStream* stream, bool checkCompatibility);

// Bundles made by builds of another runtime version carry no compatibility
// stamp. Fails with the message for them.
[[nodiscard]] bool CheckRuntimeCompatibility(const AssetBundle& bundle, const char* name, EngineString& message);
// The stored type hashes of an attached serialized file against the running
// build's (BuildSettings; zero hashes when it lists none). A file with type
// trees always passes: its layouts are converted when read.
bool CheckScriptCompatibility(const char* path, const char* name, EngineString& message);
// Unloads the bundle with its files and storage. Unload would refuse a bundle
// without storage and leave it alive: that one is destroyed instead, and the
// answer is false. Either way the bundle is gone.
bool UnloadOrDestroyBundle(AssetBundle& bundle);
// Unloads every listed serialized file from the persistent manager.
void UnloadAttachedFiles(const AttachedBundleFileArray& paths);

// The header check of the memory forms: a complete, known container header.
bool IsCompleteBundleHeader(const void* bytes, size_t length);

// Makes the download cache's cached loads open bundles with the code above.
// Installed at runtime start-up; tests that replace the opener call this to
// restore it.
void InstallCachedBundleOpener();

// Messages, as shown.
#define kBundleErrorIncompleteHeader "The AssetBundle is incomplete and error happens when parsing the AssetBundle header."
#define kBundleErrorNotABundle "The orvix3d file is not a valid AssetBundle."
#define kBundleErrorSameFilesStream \
    "The AssetBundle '%s' can't be loaded because another AssetBundle with the same files are already loaded"
#define kBundleErrorSameFilesFile \
    "The AssetBundle '%s' can't be loaded because another AssetBundle with the same files are already loaded."
#define kBundleErrorWrongVersion \
    "The AssetBundle '%s' can't be loaded because it was not built with the right version or build target."
#define kBundleErrorRuntimeIncompatible                                                                         \
    "The AssetBundle '%s' could not be loaded because it is not compatible with this newer version of the Orvix " \
    "runtime. Rebuild the AssetBundle to fix this error."
#define kBundleErrorScriptsIncompatible                                                                       \
    "The AssetBundle '%s' could not be loaded because it references scripts that are not compatible with the " \
    "currently loaded ones. Rebuild the AssetBundle to fix this error."
#define kBundleErrorClassesIncompatible                                                                       \
    "The AssetBundle '%s' could not be loaded because it contains run-time classes of incompatible version. " \
    "Rebuild the AssetBundle to fix this error."
#define kBundleErrorArchiveHeader "Error while reading AssetBundle header!"
#define kBundleErrorNotUncompressed \
    "This AssetBundle was not created with UncompressedAssetBundle flag, expected id 'OrvixRaw', got '%s'"
#define kCachedBundleErrorSameFiles \
    "Cannot load cached AssetBundle. A file of the same name is already loaded from another AssetBundle."
#define kCachedBundleErrorAttach "Cannot load cached AssetBundle."
#define kCachedBundleErrorNoBundleData "Cannot load cached AssetBundle. Cached file does not contain AssetBundle data."
#define kCachedBundleErrorReadBundle "Cannot load cached AssetBundle. Unable to read AssetBundle object."

// Runtime start-up and shutdown; registered by the module (see Core/Startup/EngineModules.def).
void RemoveCachedBundleOpener();

/*
 * Turns a stream, a memory buffer, an archive file or a cache entry into a live AssetBundle
 * object. The ways in share one course: derive the archive prefix from the first file name, attach
 * the serialized files to the persistent manager under its lock, compare their types with this
 * runtime's unless told not to, then look for the bundle object in the first file. Stream and
 * archive opens end in FindOrCreate, which also hands over the storage and registers the bundle.
 * CacheEntryBundleOpener does neither and reports through its out-parameters. Each open lists the
 * paths it attached, so that a failure unloads only its own files.
 */
#include "Runtime/Bundles/Open/AssetBundleOpening.h"

#include <cstring>
#include <vector>

#include "Runtime/Bundles/AssetBundle/AssetBundle.h"
#include "Runtime/Bundles/AssetBundle/AssetBundlePaths.h"
#include "Runtime/Bundles/AssetBundle/AssetBundleStorage.h"
#include "Runtime/Bundles/Web/AsyncCachedOrvixWebStream.h"
#include "Runtime/Bundles/Loading/LoadedAssetBundleRegistry.h"
#include "Runtime/Bundles/Web/WebStreamBundleStorage.h"
#include "Runtime/Containers/ArchiveFormat.h"
#include "Runtime/Containers/ArchiveReader.h"
#include "Runtime/Containers/AssetBundleFileSystem.h"
#include "Runtime/Containers/FileStream.h"
#include "Runtime/Containers/WebStream.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Utilities/Hashing/Hash128.h"
#include "Runtime/Core/Utilities/Files/PathNameUtility.h"
#include "Runtime/Core/Utilities/Strings/Word.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Serialization/Transfer/PPtr.h"
#include "Runtime/Serialization/PersistentManager/PersistentManager.h"
#include "Runtime/Serialization/SerializedFile/SerializedFile.h"
#include "Runtime/Settings/BuildSettings.h"

namespace
{
// Attached inner files are streams read in place, never unloaded as unused.
const uint32_t kAttachOptions = 256;

void ReportError(const EngineString& message)
{
    ErrorString(message.c_str());
}

bool Contains(const EngineString& text, const char* part)
{
    return text.find(part) != EngineString::npos;
}

// Matches at the front only, unlike Contains. A text shorter than the prefix does not match: "CA"
// does not begin with "CAB".
bool BeginsWith(const EngineString& text, const char* prefix)
{
    return text.compare(0, strlen(prefix), prefix) == 0;
}

// Whether the bundle has a storage that AssetBundle::Unload can tear down.
bool HasUnloadableStorage(const AssetBundle& bundle)
{
    // A web stream counts only when it writes to the memory file system; one that does not leaves
    // the answer to the cache entry and the archive.
    const AssetBundleWebStream* stream = bundle.GetWebStream();
    return (stream != nullptr && stream->WritesToMemoryFileSystem()) || bundle.GetCacheEntry() != nullptr ||
           bundle.GetArchiveStorage() != nullptr;
}

// Unmounts before deleting, since the file system would otherwise go on pointing at a freed
// reader. Null is accepted, so callers need not check.
void ReleaseArchive(ArchiveReader* archive)
{
    if (archive == nullptr)
        return;
    if (AssetBundleFileSystem* fileSystem = GetAssetBundleFileSystem())
        fileSystem->UnmountArchive(archive);
    delete archive;
}

Hash128 HashFromWords(const uint32_t words[4])
{
    Hash128 hash;
    for (int i = 0; i < 4; ++i)
        hash.hashData.u32[i] = words[i];
    return hash;
}

bool SameWords(const uint32_t stored[4], const Hash128& expected)
{
    for (int i = 0; i < 4; ++i)
        if (stored[i] != expected.hashData.u32[i])
            return false;
    return true;
}

// `attachedOnFailure` lists what to unload when the bundle is refused but has
// no storage its own unload could tear down (a stream that wrote into the
// download cache).
AssetBundle* FindOrCreate(const char* name, const char* mainPath, ArchiveReader* archive, WebStream* stream,
                          bool checkCompatibility, const AttachedBundleFileArray* attachedOnFailure)
{
    PersistentManager& manager = GetPersistentManager();
    AssetBundle* bundle = nullptr;
    // The bundle object sits at local ID 1, or at 2 when another object comes first. The class is
    // asked for before anything is loaded, and the first match ends the search even if loading it
    // gives null; a new object is then made below.
    for (int64_t localID = 1; localID <= 2; ++localID)
    {
        if (manager.ClassIDFromPathAndLocalID(mainPath, localID) != ClassID_AssetBundle)
            continue;
        bundle = ObjectCast<AssetBundle>(PPtr<Object>(manager.InstanceIDForLocalID(mainPath, localID)).Dereference());
        break;
    }

    if (bundle == nullptr)
    {
        bundle = NewObjectWithLabel<AssetBundle>(kMemBaseObject);
        // Without a run-time ID (the error is reported) the bundle could never be found again.
        if (bundle != nullptr && Object::AssignNewInstanceID(bundle) == nullptr)
        {
            DeleteObjectWithoutCleanup(bundle);
            bundle = nullptr;
        }
        if (bundle == nullptr)
        {
            ErrorString("Could not allocate the AssetBundle object.");
            ReleaseArchive(archive);
            if (attachedOnFailure != nullptr)
                UnloadAttachedFiles(*attachedOnFailure);
            return nullptr;
        }
        bundle->Reset();
        bundle->OnCreatedOrLoaded(kAwakeInstantiated);
        // Made here, not read: nothing vouches for the files being of this runtime.
        bundle->m_RuntimeCompatibility = 0;
    }

    // An existing bundle may still own an earlier reader. It is taken out of the bundle before it
    // is released, so the bundle never points at a deleted one. When the bundle already holds this
    // very reader, neither branch runs and the reader stays mounted.
    ArchiveReader* held = bundle->GetArchiveStorage();
    if (held != nullptr && held != archive)
        ReleaseArchive(bundle->TakeArchiveStorage());
    if (archive != nullptr && held != archive)
        bundle->SetArchiveStorage(archive);

    if (stream != nullptr)
    {
        WebStreamBundleStorage* storage = WebStreamBundleStorage::Create(*stream);
        bundle->SetWebStream(storage);
        // Drops the reference Create gave this function; the bundle keeps the storage from here
        // on.
        storage->Release();
        // Lets a later OpenBundleFromStream on the same stream find this bundle and return it
        // instead of attaching the files twice.
        stream->SetBundleInstanceID(bundle->GetInstanceID());
    }

    EngineString message;
    // Checked only after the storage is handed over, so that UnloadOrDestroyBundle can tear it
    // down together with a refused bundle.
    if (checkCompatibility && !CheckRuntimeCompatibility(*bundle, name, message))
    {
        ReportError(message);
        // False means that only the object was destroyed, so the attached files are still there
        // and are unloaded here. After true the bundle's own unload has dealt with them.
        if (!UnloadOrDestroyBundle(*bundle) && attachedOnFailure != nullptr)
            UnloadAttachedFiles(*attachedOnFailure);
        // The ID set above names a bundle that has just been refused; without the reset, the next
        // open of this stream would look it up.
        if (stream != nullptr)
            stream->SetBundleInstanceID(0);
        return nullptr;
    }

    // Registration reports its own refusal (no table before start-up or after clean-up).
    (void)LoadedAssetBundleRegistry::Register(*bundle);
    return bundle;
}

// Names from a stream or cache directory, first entry first.
bool IsBundleFirstFileForStream(const std::vector<StreamFileEntry>& directory)
{
    if (directory.empty())
        return false;
    // Folders are stripped before the names are compared. "BuildPlayer-" may appear in either of
    // the first two names, while "CustomAssetBundle" and "CAB" count only in the first: a
    // directory of "x" and "CAB-1" is refused, one of "x" and "BuildPlayer-1" accepted.
    const EngineString first = GetFileNameOfPath(directory[0].name);
    if (Contains(first, "BuildPlayer-"))
        return true;
    if (directory.size() >= 2 && Contains(GetFileNameOfPath(directory[1].name), "BuildPlayer-"))
        return true;
    return Contains(first, "CustomAssetBundle") || Contains(first, "CAB");
}

// Messages may reach the log: a URL's user part (credentials) stays out.
EngineString WithoutUserPart(const char* url)
{
    const EngineString text(url != nullptr ? url : "");
    const size_t scheme = text.find("://");
    if (scheme == EngineString::npos)
        return text;
    const size_t authorityStart = scheme + 3;
    const size_t authorityEnd = text.find_first_of("/?#", authorityStart);
    const size_t at = text.rfind('@', authorityEnd == EngineString::npos ? EngineString::npos : authorityEnd - 1);
    if (at == EngineString::npos || at < authorityStart)
        return text;
    return text.substr(0, authorityStart) + text.substr(at + 1);
}
}

bool IsCompleteBundleHeader(const void* bytes, size_t length)
{
    if (bytes == nullptr)
        return false;
    const uint8_t* start = static_cast<const uint8_t*>(bytes);
    WebStreamHeader header;
    // The end pointer bounds the parser to the buffer. Any result other than a fully parsed
    // header, a truncated one included, counts as incomplete.
    return ParseWebStreamHeader(start, start + length, header) == kWebStreamHeaderParsed;
}

void UnloadAttachedFiles(const AttachedBundleFileArray& paths)
{
    PersistentManager* manager = GetPersistentManagerPtr();
    if (manager == nullptr)
        return;
    for (const EngineString& path : paths)
        manager->UnloadFile(path.c_str(), true);
}

// The result tells the caller who cleans up: true when the bundle's own unload ran, false when the
// bundle had no storage and just the object was destroyed, which leaves its attached files to the
// caller.
bool UnloadOrDestroyBundle(AssetBundle& bundle)
{
    if (!HasUnloadableStorage(bundle))
    {
        DestroyObjectByInstanceID(bundle.GetInstanceID());
        return false;
    }
    // Cannot refuse: the storage was checked just above.
    (void)bundle.Unload(true);
    return true;
}

bool CheckRuntimeCompatibility(const AssetBundle& bundle, const char* name, EngineString& message)
{
    message.clear();
    // Zero is the one refused value. FindOrCreate gives it to bundles it makes itself, so these
    // pass only when the check is switched off.
    if (bundle.m_RuntimeCompatibility != 0)
        return true;
    message = Format(kBundleErrorRuntimeIncompatible, name != nullptr ? name : "");
    return false;
}

// The message is cleared first and filled on each false return, so a caller may test the message
// instead of the result, as OpenBundleFromFile does.
bool CheckScriptCompatibility(const char* path, const char* name, EngineString& message)
{
    message.clear();
    const char* bundleName = name != nullptr ? name : "";
    SerializedFile* file = GetPersistentManager().GetFileByPath(path);
    if (file == nullptr)
    {
        // Only attached files are checked; one that cannot be opened is not usable either.
        message = Format(kBundleErrorWrongVersion, bundleName);
        return false;
    }
    // A file with type trees describes its own layout, so its types need not match this runtime's
    // hashes.
    if (file->HasTypeTrees())
        return true;

    const BuildSettings* settings = GetBuildSettingsPtr();
    // The map walks the type IDs in order: scripts (negative) first.
    for (const auto& type : file->GetTypes())
    {
        const bool isScript = IsScriptTypeID(type.first);
        Hash128 expected;
        // Script types are looked up by the script hash stored in the file, built-in ones by their
        // class ID. The first mismatch ends the walk, so a file that differs in both kinds is
        // reported for its scripts.
        if (settings != nullptr)
            expected = isScript ? settings->GetScriptHash(HashFromWords(type.second.scriptHash))
                                : settings->GetRuntimeClassHash(type.first);
        if (SameWords(type.second.typeHash, expected))
            continue;
        message = Format(isScript ? kBundleErrorScriptsIncompatible : kBundleErrorClassesIncompatible, bundleName);
        return false;
    }
    return true;
}

AssetBundle* FindOrCreateBundleObject(const char* name, const char* mainPath, ArchiveReader* archive,
                                      WebStream* stream, bool checkCompatibility)
{
    // Passes no list of attached files: if a bundle without storage is refused, unloading them is
    // left to the caller.
    return FindOrCreate(name, mainPath, archive, stream, checkCompatibility, nullptr);
}

AssetBundle* OpenBundleFromStream(WebStream* stream, const char* name, bool checkCompatibility)
{
    if (stream == nullptr)
        return nullptr;
    const char* bundleName = name != nullptr ? name : "";
    // A failed decode leaves no usable directory; say why instead of calling it no bundle.
    if (stream->HasError())
    {
        ReportError(stream->GetError());
        return nullptr;
    }
    std::vector<StreamFileEntry> directory;
    if (!stream->GetDirectory(directory))
        return nullptr;

    // Opening a stream again while its bundle lives returns that bundle. An empty directory skips
    // this and is refused just below.
    if (!directory.empty())
    {
        if (AssetBundle* opened = ObjectCast<AssetBundle>(Object::IDToPointer(stream->GetBundleInstanceID())))
            return opened;
    }

    if (!IsBundleFirstFileForStream(directory))
    {
        ErrorString(kBundleErrorNotABundle);
        return nullptr;
    }

    PersistentManager& manager = GetPersistentManager();
    // Held from the loaded check until the files are attached and checked, so no other thread can
    // attach the same paths in between. There is no guard object: each exit below has to unlock
    // for itself.
    manager.Lock();
    const EngineString prefix = ArchivePrefix(directory[0].name);

    // All names are checked before the first file is attached, so a conflict leaves nothing to
    // undo.
    for (const StreamFileEntry& entry : directory)
    {
        if (manager.IsFileLoaded((prefix + entry.name).c_str()))
        {
            manager.Unlock();
            ReportError(Format(kBundleErrorSameFilesStream, bundleName));
            return nullptr;
        }
    }

    AttachedBundleFileArray attached;
    for (const StreamFileEntry& entry : directory)
    {
        const EngineString path = prefix + entry.name;
        // Other files are not attached here; registering the bundle makes them reachable through
        // redirects.
        if (!IsSerializedFileName(path))
            continue;
        if (!manager.AttachStreamFile(path.c_str(), entry.path.c_str(), kAttachOptions, 0, -1))
        {
            manager.Unlock();
            ReportError(Format(kBundleErrorWrongVersion, bundleName));
            UnloadAttachedFiles(attached);
            return nullptr;
        }
        attached.push_back(path);
    }

    if (checkCompatibility)
    {
        EngineString message;
        // Runs after attaching because CheckScriptCompatibility fetches each file from the manager
        // by its path.
        for (const EngineString& path : attached)
        {
            if (!CheckScriptCompatibility(path.c_str(), bundleName, message))
            {
                manager.Unlock();
                ReportError(message);
                UnloadAttachedFiles(attached);
                return nullptr;
            }
        }
    }

    manager.Unlock();
    // The first directory entry is the main file, the one searched for the bundle object.
    const EngineString mainPath = prefix + directory[0].name;
    return FindOrCreate(bundleName, mainPath.c_str(), nullptr, stream, checkCompatibility, &attached);
}

AssetBundle* OpenBundleFromMemory(const void* bytes, size_t length, bool checkCompatibility)
{
    if (bytes == nullptr || length == 0)
        return nullptr;
    if (!IsCompleteBundleHeader(bytes, length))
    {
        ErrorString(kBundleErrorIncompleteHeader);
        return nullptr;
    }

    WebStream* stream = new WebStream(nullptr, nullptr, 0);
    stream->Retain();
    stream->SetThreadPriority(GetPreloadManager().GetLoadingPriority());
    stream->Feed(bytes, length, kWebStreamDownloadComplete);
    // Blocks the calling thread until decoding has ended; AssetBundleCreateRequest does the same
    // work without blocking its caller.
    stream->WaitAndUpdateStream();
    AssetBundle* bundle = OpenBundleFromStream(stream, kUnknownBundleName, checkCompatibility);
    // The bundle holds its own reference; without one the stream and its files go now.
    stream->Release();
    return bundle;
}

AssetBundle* OpenBundleFromFile(const char* path)
{
    const char* bundlePath = path != nullptr ? path : "";
    ArchiveReader* reader = new ArchiveReader();
    if (!reader->Open(bundlePath))
    {
        ErrorString(kBundleErrorArchiveHeader);
        delete reader;
        return nullptr;
    }
    // The nodes are read in place through the mounted archive, which needs uncompressed data; any
    // other signature is refused and named in the message.
    if (reader->GetSignature() != kArchiveSignatureRaw)
    {
        ReportError(Format(kBundleErrorNotUncompressed, reader->GetSignature().c_str()));
        delete reader;
        return nullptr;
    }

    // The node list itself rather than a listing: listings cut long names.
    const std::vector<ArchiveNode>& nodes = reader->GetNodes();
    // Stricter than the stream's test: the first node alone counts and the name must begin with
    // the marker, so "my-CAB" is refused here.
    if (nodes.empty() || !(BeginsWith(nodes[0].name, "BuildPlayer-") || BeginsWith(nodes[0].name, "CustomAssetBundle") ||
                           BeginsWith(nodes[0].name, "CAB")))
    {
        ErrorString(kBundleErrorNotABundle);
        delete reader;
        return nullptr;
    }

    // Must come before mounting. Mount name and prefix both derive from the first node, so the
    // paths built below lead into this archive.
    reader->SetMountName(BundleFolderName(nodes[0].name).c_str());
    PersistentManager& manager = GetPersistentManager();
    manager.Lock();
    const EngineString prefix = ArchivePrefix(nodes[0].name);

    // Done before mounting, so on a conflict a plain delete of the reader is enough; after
    // mounting it has to go through ReleaseArchive.
    for (const ArchiveNode& node : nodes)
    {
        if (manager.IsFileLoaded((prefix + node.name).c_str()))
        {
            manager.Unlock();
            ReportError(Format(kBundleErrorSameFilesFile, bundlePath));
            delete reader;
            return nullptr;
        }
    }

    AssetBundleFileSystem* fileSystem = GetAssetBundleFileSystem();
    if (fileSystem != nullptr)
        // Mounting fails only for a null reader, and this one opened above.
        (void)fileSystem->MountArchive(reader);

    AttachedBundleFileArray attached;
    EngineString failure;
    for (const ArchiveNode& node : nodes)
    {
        const EngineString path = prefix + node.name;
        if (!IsSerializedFileName(path))
            continue;
        // The same path serves as the file's name and as its data source, so the archive must
        // already be mounted for the data to be found.
        if (!manager.AttachStreamFile(path.c_str(), path.c_str(), kAttachOptions, 0, -1))
        {
            failure = Format(kBundleErrorWrongVersion, bundlePath);
            break;
        }
        attached.push_back(path);
    }
    // An empty `failure` means all is well so far: a failed attach skips this loop altogether, and
    // the first incompatible file ends it.
    for (size_t i = 0; failure.empty() && i < attached.size(); ++i)
        CheckScriptCompatibility(attached[i].c_str(), bundlePath, failure);

    manager.Unlock();
    if (!failure.empty())
    {
        ReportError(failure);
        // Files go before the reader, because they read their data through it.
        UnloadAttachedFiles(attached);
        ReleaseArchive(reader);
        return nullptr;
    }

    const EngineString mainPath = prefix + nodes[0].name;
    // From here the reader belongs to FindOrCreate, which gives it to the bundle or releases it.
    return FindOrCreate(bundlePath, mainPath.c_str(), reader, nullptr, true, &attached);
}

// ---------------------------------------------------------------------------
// Cached bundles

namespace
{
class CacheEntryBundleOpener : public CachedBundleOpener
{
public:
    AssetBundle* OpenCachedBundle(const char* entryFolder, const CacheFileNameArray& names, const char* url,
                                  EngineString& errorMessage, bool& sameNameConflict) override;
};

// Errors go to the caller through `errorMessage` instead of the log. `sameNameConflict` is set for
// one cause only, a file already loaded under the same path, so the caller can tell that case
// apart.
AssetBundle* CacheEntryBundleOpener::OpenCachedBundle(const char* entryFolder, const CacheFileNameArray& names,
                                                      const char* url, EngineString& errorMessage,
                                                      bool& sameNameConflict)
{
    errorMessage.clear();
    sameNameConflict = false;
    if (names.empty())
    {
        errorMessage = kCachedBundleErrorNoBundleData;
        return nullptr;
    }
    const EngineString bundleName = WithoutUserPart(url);
    const EngineString prefix = ArchivePrefix(names[0]);
    PersistentManager& manager = GetPersistentManager();

    AttachedBundleFileArray attached;
    manager.Lock();
    // Checks and attaches in one pass, so a failure can come when some files are already attached.
    // If the second of two serialized files is already loaded, `attached` holds just the first,
    // and only that one is unloaded; the file of the other bundle stays.
    for (const EngineString& name : names)
    {
        const EngineString path = prefix + name;
        if (!IsSerializedFileName(path))
            continue;
        if (manager.IsFileLoaded(path.c_str()))
        {
            errorMessage = kCachedBundleErrorSameFiles;
            sameNameConflict = true;
            break;
        }
        // The names come from the entry's stored list: none may reach outside its folder.
        if (!IsContainedRelativePath(name) ||
            !manager.AttachStreamFile(path.c_str(), JoinPath(entryFolder, name).c_str(), kAttachOptions, 0, -1))
        {
            errorMessage = kCachedBundleErrorAttach;
            break;
        }
        // Listed before the compatibility check, so that a file failing it is unloaded too.
        attached.push_back(path);
        if (!CheckScriptCompatibility(path.c_str(), bundleName.c_str(), errorMessage))
            break;
    }
    manager.Unlock();
    if (!errorMessage.empty())
    {
        UnloadAttachedFiles(attached);
        return nullptr;
    }

    const EngineString mainPath = prefix + names[0];
    // With PreloadData at local ID 1 the bundle is at 2, otherwise at 1. The class is then
    // verified, so a file with neither layout is refused without loading an object.
    const int64_t localID = manager.ClassIDFromPathAndLocalID(mainPath.c_str(), 1) == ClassID_PreloadData ? 2 : 1;
    if (manager.ClassIDFromPathAndLocalID(mainPath.c_str(), localID) != ClassID_AssetBundle)
    {
        errorMessage = kCachedBundleErrorNoBundleData;
        UnloadAttachedFiles(attached);
        return nullptr;
    }

    const int instanceID = manager.InstanceIDForLocalID(mainPath.c_str(), localID);
    // The registry lock covers the lookup. An object already in memory is used as it is and not
    // read again.
    LockObjectRegistry();
    Object* object = Object::IDToPointer(instanceID);
    UnlockObjectRegistry();
    if (object == nullptr && manager.LoadObjectNow(instanceID) != nullptr)
    {
        // A read object waits for integration; the operation's main-thread
        // half finds the bundle by instance ID, so it is integrated here.
        manager.GetIntegrationMutex().Lock();
        object = manager.IntegrateLoadedObject(instanceID);
    }
    AssetBundle* bundle = ObjectCast<AssetBundle>(object);
    if (bundle == nullptr)
    {
        errorMessage = kCachedBundleErrorReadBundle;
        // Left attached, these files would make the next attempt fail as a name conflict.
        UnloadAttachedFiles(attached);
        return nullptr;
    }
    return bundle;
}

// Has no fields, so one static object serves all opens, and the pointer handed out stays valid
// while the program runs.
CacheEntryBundleOpener s_CacheEntryBundleOpener;
}

void RemoveCachedBundleOpener()
{
    // Clears the slot only while it still holds this opener; one installed later by other code
    // stays.
    if (GetCachedBundleOpener() == &s_CacheEntryBundleOpener)
        SetCachedBundleOpener(nullptr);
}

void InstallCachedBundleOpener()
{
    SetCachedBundleOpener(&s_CacheEntryBundleOpener);
}

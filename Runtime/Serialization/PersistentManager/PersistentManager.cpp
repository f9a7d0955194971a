/*
 * Finds the file that stores an object, reads the object into a queue and then registers and wakes
 * it; it also writes objects to files. A load goes from instance ID through the remapper to a file
 * slot, then into m_Queue, and leaves the queue when it is integrated or moved to a caller's
 * batch. The loading lock guards slots, remapper and active slot, the integration lock guards the
 * queue; where both are held, the loading lock comes first. Both the active loading slot and the
 * active writer are context for resolving references, so they are set only around the reading or
 * writing of objects.
 */
#include "Runtime/Serialization/PersistentManager/PersistentManager.h"
#include <algorithm>
#include <cstring>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Utilities/Files/FileSystemServices.h"
#include "Runtime/Core/Utilities/Strings/Word.h"
#include "Runtime/FileSystems/FileHelpers.h"
#include "Runtime/Serialization/PersistentManager/AwakeFromLoadQueue.h"
#include "Runtime/Serialization/SerializedFile/ResourceImage.h"
#include "Runtime/Serialization/SerializedFile/SerializedFile.h"
#include "Runtime/Serialization/SerializedFile/SerializedFileWriter.h"

namespace
{
// Orders the redirect keys without regard to letter case, so "Data/A" and "data/a" are the same
// key in m_Redirects.
bool CaseInsensitiveLess(const EngineString& a, const EngineString& b)
{
    return StrICmp(a.c_str(), b.c_str()) < 0;
}

const char* const kBuiltinResourcePaths[2] = {"library/orvix default resources", "library/orvix editor resources"};
const int kReservedInstanceIDRange = 10000;

// Returns null only when the file does not exist. Otherwise the caller gets an image to free with
// FreeResourceImage, even if nothing could be read into it; its path is set in each case.
ResourceImage* OpenResourceImage(const char* path, int kind)
{
    if (!FileExists(path))
        return nullptr;
    ResourceImage* image = new ResourceImage();
    image->path = path;
    if (kind == 2)
        return image; // streamed: read when needed
    uint64_t length = GetFileLength(path);
    // The image's size is stored in 32 bits. A length of 0xFFFFFFFF still fits; from 4 GiB on the
    // file is left unread instead of having its length cut.
    if (length == 0 || length > 0xFFFFFFFFu)
        return image;
    image->data = static_cast<uint8_t*>(MallocInternal(size_t(length), 16, kMemResource, 1, "", __LINE__));
    if (image->data != nullptr && ReadFromFile(path, image->data, 0, length))
        image->size = uint32_t(length);
    else
    {
        FreeWithLabel(image->data, kMemResource);
        image->data = nullptr;
    }
    return image;
}

void FreeResourceImage(ResourceImage* image)
{
    if (image == nullptr)
        return;
    FreeWithLabel(image->data, kMemResource);
    delete image;
}

// A loading lock for one scope.
class ScopedLock
{
public:
    // The lock is released on every way out of the scope, early returns included. The loading lock
    // is taken again by methods whose caller already holds it, so its mutex must allow that on one
    // thread.
    explicit ScopedLock(Mutex& mutex) : m_Mutex(mutex) { m_Mutex.Lock(); }
    ~ScopedLock() { m_Mutex.Unlock(); }
private:
    Mutex& m_Mutex;
};
}

// Counts one object and publishes the share done. With total 4, maximum 0.5 and done 1, done
// becomes 2 and the target gets 2 * 0.5 / 4 = 0.25. The minimum keeps extra steps from passing the
// total, and a total of 0 reports 1 instead of dividing by zero.
void LoadProgress::Step()
{
    done = std::min(done + 1.0f, total);
    if (target != nullptr)
        *target = total == 0.0f ? 1.0f : done * maximum / total;
}

PersistentManager::PersistentManager()
    : m_Slots(kMemSerialization), m_Redirects(&CaseInsensitiveLess), m_ActiveLoadingSlot(-1), m_ActiveWritingSlot(-1),
      m_ActiveWriter(nullptr)
{
}

// Closes the files first and then deletes what is still queued. The queue owns its objects until
// integration takes them out, so those left here have no other owner.
PersistentManager::~PersistentManager()
{
    {
        ScopedLock loading(m_LoadingMutex);
        for (size_t i = 0; i < m_Slots.size(); ++i)
        {
            ReleaseSlotFile(*m_Slots[i], true);
            delete m_Slots[i];
        }
        m_Slots.clear();
    }
    ScopedLock integration(m_IntegrationMutex);
    // Objects read but never integrated were never registered.
    for (auto& entry : m_Queue)
        if (entry.second.object != nullptr)
            DeleteObjectWithoutCleanup(entry.second.object);
    m_Queue.clear();
}

// Grows the array until fileIndex is a valid position; an index already covered changes nothing.
// Slots are allocated one by one, so a FileSlot stays where it is when the array grows.
void PersistentManager::AddFileSlot(int fileIndex)
{
    while (m_Slots.size() <= size_t(fileIndex))
        m_Slots.push_back(new FileSlot());
}

// --- Files -------------------------------------------------------------------------

EngineString PersistentManager::ResolvePath(const char* pathName)
{
    // A redirect wins over the usual conversion, and its target is used as it was given, without
    // PathToAbsolute.
    auto redirect = m_Redirects.find(EngineString(pathName));
    if (redirect != m_Redirects.end())
        return redirect->second;
    return PathToAbsolute(pathName);
}

// Returns null only for an index out of range. A slot whose file is missing or does not open comes
// back with a null file, so callers test both. outMissing tells those two cases apart. A failure
// is not remembered: the next call tries again.
PersistentManager::FileSlot* PersistentManager::OpenSlotFile(int fileIndex, bool* outMissing)
{
    if (outMissing != nullptr)
        *outMissing = false;
    if (fileIndex < 0 || size_t(fileIndex) >= m_Slots.size())
        return nullptr;
    FileSlot* slot = m_Slots[fileIndex];
    if (slot->file != nullptr)
        return slot;
    EngineString pathName = FileIndexToPath(fileIndex);
    EngineString resolved = pathName.empty() ? EngineString() : ResolvePath(pathName.c_str());
    if (resolved.empty() || !FileExists(resolved.c_str()))
    {
        if (outMissing != nullptr)
            *outMissing = true;
        return slot;
    }
    uint32_t options = 0;
    // The path is compared before redirection, so a built-in resources file that was redirected
    // elsewhere still gets its option.
    for (const char* builtin : kBuiltinResourcePaths)
        if (StrICmp(pathName.c_str(), builtin) == 0)
            options = kSerializedFileIsBuiltinResources;

    ResourceImage* images[3];
    for (int kind = 0; kind < 3; ++kind)
        images[kind] = OpenResourceImage(ResourceImagePath(resolved.c_str(), kind).c_str(), kind);
    SerializedFile* file = new SerializedFile();
    if (!file->OpenForReading(resolved.c_str(), images, kFileCacheBlockSize, options, 0, -1))
    {
        // The slot has not taken the images yet, so they are freed here. After a successful open
        // ReleaseSlotFile frees them.
        file->Release();
        for (int kind = 0; kind < 3; ++kind)
            FreeResourceImage(images[kind]);
        return slot;
    }
    slot->file = file;
    for (int kind = 0; kind < 3; ++kind)
        slot->images[kind] = images[kind];
    // The slot must hold the file by now, as the file is read from there.
    RegisterFileReferences(fileIndex);
    return slot;
}

// Builds the slot's translation tables from the externals the file lists. Local index 0 is the
// file itself and externals count from 1: if file 5 lists files 9 and 2, localToGlobal holds 0 to
// 5, 1 to 9 and 2 to 2. The same list goes into a shared vector, which a StoredReferenceScope can
// keep after the slot's tables are cleared.
void PersistentManager::RegisterFileReferences(int fileIndex)
{
    SerializedFile* file = m_Slots[fileIndex]->file;
    m_Slots[fileIndex]->highestPathID = std::max(m_Slots[fileIndex]->highestPathID, file->GetLastPathID());
    std::shared_ptr<std::vector<int> > externals = std::make_shared<std::vector<int> >();
    for (size_t i = 0; i < file->GetExternalCount(); ++i)
    {
        // An external not seen before gets an index and a slot here, but its file is not opened
        // until something is looked up in it.
        int global = ExternalToFileIndex(file->GetExternal(i), true);
        FileSlot& slot = *m_Slots[fileIndex]; // slots are stable; the array may have grown
        slot.localToGlobal[int(i + 1)] = global;
        slot.globalToLocal[global] = int(i + 1);
        externals->push_back(global);
    }
    // Entered after the loop, so that a file listing itself as an external still maps its own
    // index back to 0.
    m_Slots[fileIndex]->globalToLocal[fileIndex] = 0;
    m_Slots[fileIndex]->localToGlobal[0] = fileIndex;
    m_Slots[fileIndex]->externalFiles = std::move(externals);
}

// Closes the file and clears what was derived from it; highestPathID stays. Without
// dropDestroyedList the set of destroyed path IDs survives, so those objects remain hidden when
// the file is opened again.
void PersistentManager::ReleaseSlotFile(FileSlot& slot, bool dropDestroyedList)
{
    if (slot.file != nullptr)
    {
        slot.file->Release();
        slot.file = nullptr;
    }
    // The images serve the file's reads only, and reads end with the slot's file.
    for (int kind = 0; kind < 3; ++kind)
    {
        FreeResourceImage(slot.images[kind]);
        slot.images[kind] = nullptr;
    }
    if (dropDestroyedList)
    {
        delete slot.destroyed;
        slot.destroyed = nullptr;
    }
    slot.localToGlobal.clear();
    slot.globalToLocal.clear();
    // This gives up the slot's share only. A captured reference scope keeps the vector alive and
    // can still resolve externals.
    slot.externalFiles.reset();
}

// Opens a file under a name of its own, with the data taken from baseOffset within fileSystemPath.
// The attached mark makes UnloadUnusedFiles pass over it. If the slot already has a file, or the
// new one is missing or does not open, the call returns false and the slot's file stays as it was.
bool PersistentManager::AttachStreamFile(const char* pathName, const char* fileSystemPath, uint32_t options,
                                         uint32_t baseOffset, int64_t length)
{
    ScopedLock loading(m_LoadingMutex);
    int fileIndex = PathToFileIndex(pathName, true);
    FileSlot& slot = *m_Slots[fileIndex];
    if (slot.file != nullptr)
    {
        ErrorString("Tryng to load a stream which is already loaded.");
        return false;
    }
    if (!FileExists(fileSystemPath))
        return false;
    SerializedFile* file = new SerializedFile();
    ResourceImage* const noImages[3] = {nullptr, nullptr, nullptr};
    if (!file->OpenForReading(fileSystemPath, noImages, kFileCacheBlockSize, options, baseOffset, length))
    {
        file->Release();
        return false;
    }
    file->SetAttachedStream(true);
    slot.file = file;
    RegisterFileReferences(fileIndex);
    // The attached paths have their own lock, so IsFileKeptLoaded can answer without waiting for a
    // load that holds the loading lock.
    ScopedLock attached(m_AttachedPathsMutex);
    m_AttachedPaths.insert(EngineString(pathName));
    return true;
}

void PersistentManager::UnloadFile(const char* pathName, bool dropDestroyedList)
{
    ScopedLock loading(m_LoadingMutex);
    int fileIndex = PathToFileIndex(pathName, false);
    if (fileIndex < 0 || m_Slots[fileIndex]->file == nullptr)
        return;
    ReleaseSlotFile(*m_Slots[fileIndex], dropDestroyedList);
    ScopedLock attached(m_AttachedPathsMutex);
    m_AttachedPaths.erase(EngineString(pathName));
}

void PersistentManager::UnloadUnusedFiles()
{
    ScopedLock loading(m_LoadingMutex);
    int unloaded = 0, kept = 0;
    for (size_t i = 0; i < m_Slots.size(); ++i)
    {
        FileSlot& slot = *m_Slots[i];
        if (slot.file == nullptr)
            continue;
        // A slot with destroyed objects stays open. Releasing it would drop that list, and the
        // next open would offer the destroyed objects again.
        if (!slot.file->IsAttachedStream() && (slot.destroyed == nullptr || slot.destroyed->empty()))
        {
            ReleaseSlotFile(slot, true);
            ++unloaded;
        }
        else
            ++kept;
    }
    PrintConsoleLog("Unloading %d Unused Serialized files (Serialized files now loaded: %d)\n", unloaded, kept);
}

bool PersistentManager::IsFileLoaded(const char* pathName)
{
    ScopedLock loading(m_LoadingMutex);
    int fileIndex = PathToFileIndex(pathName, false);
    return fileIndex >= 0 && m_Slots[fileIndex]->file != nullptr;
}

bool PersistentManager::IsFileKeptLoaded(const char* pathName)
{
    ScopedLock attached(m_AttachedPathsMutex);
    return m_AttachedPaths.count(EngineString(pathName)) != 0;
}

SerializedFile* PersistentManager::GetFileByPath(const char* pathName)
{
    FileSlot* slot = OpenSlotFile(PathToFileIndex(pathName, true));
    return slot != nullptr ? slot->file : nullptr;
}

void PersistentManager::SetPathRedirect(const char* pathName, const char* fileSystemPath)
{
    ScopedLock loading(m_LoadingMutex);
    // A null or empty target removes the redirect. A file that is already open is not affected:
    // the path is resolved again only when the slot is next opened.
    if (fileSystemPath == nullptr || fileSystemPath[0] == 0)
        m_Redirects.erase(EngineString(pathName));
    else
        m_Redirects.insert(std::make_pair(EngineString(pathName), EngineString(fileSystemPath)));
}

SerializedFile* PersistentManager::FindFileForInstance(int instanceID, SerializedIdentifier& identifier)
{
    if (!m_Remapper.InstanceIDToIdentifier(instanceID, identifier))
        return nullptr;
    return FindFileForObject(identifier.fileIndex, identifier.pathID);
}

// Returns a file only if it can deliver the object: the slot opens, the object table has the path
// ID, and the object has not been destroyed since. The destroyed set outranks the file, which
// still lists such an object. Opening the file is a side effect of asking.
SerializedFile* PersistentManager::FindFileForObject(int fileIndex, int64_t pathID)
{
    if (fileIndex == -1)
        return nullptr;
    FileSlot* slot = OpenSlotFile(fileIndex);
    if (slot == nullptr || slot->file == nullptr || !slot->file->ContainsObject(pathID))
        return nullptr;
    if (slot->destroyed != nullptr && slot->destroyed->count(pathID) != 0)
        return nullptr;
    return slot->file;
}

// --- Identifiers ---------------------------------------------------------------------

bool PersistentManager::IdentifierOf(int instanceID, SerializedIdentifier& out)
{
    ScopedLock loading(m_LoadingMutex);
    return m_Remapper.InstanceIDToIdentifier(instanceID, out);
}

int PersistentManager::InstanceIDForLocalID(const char* pathName, int64_t pathID)
{
    ScopedLock loading(m_LoadingMutex);
    SerializedIdentifier identifier = {PathToFileIndex(pathName, true), pathID};
    // An object never asked for before is given its ID here, without being loaded. Later loads
    // find it under the same ID.
    return m_Remapper.IdentifierToInstanceID(identifier);
}

int PersistentManager::ClassIDFromPathAndLocalID(const char* pathName, int64_t pathID)
{
    ScopedLock loading(m_LoadingMutex);
    SerializedFile* file = FindFileForObject(PathToFileIndex(pathName, true), pathID);
    return file != nullptr ? file->GetObjectClassID(pathID) : -1;
}

int PersistentManager::StoredClassIDOf(int instanceID)
{
    ScopedLock loading(m_LoadingMutex);
    SerializedIdentifier identifier;
    if (!m_Remapper.InstanceIDToIdentifier(instanceID, identifier))
        return -1;
    SerializedFile* file = FindFileForObject(identifier.fileIndex, identifier.pathID);
    return file != nullptr ? file->GetObjectClassID(identifier.pathID) : -1;
}

// Answers from the stored class ID without creating anything, though the file may be opened for
// it. -1 means that the object was not found; a class that is unknown or abstract cannot be
// created.
bool PersistentManager::CanLoadObject(int instanceID)
{
    int classID = StoredClassIDOf(instanceID);
    if (classID == -1)
        return false;
    const ClassRecord* record = Object::GetClassRecord(classID);
    return record != nullptr && !record->isAbstract;
}

void PersistentManager::ListLiveLocalIDs(const char* pathName, dynamic_array<int64_t>& outPathIDs)
{
    ScopedLock loading(m_LoadingMutex);
    FileSlot* slot = OpenSlotFile(PathToFileIndex(pathName, true));
    if (slot == nullptr || slot->file == nullptr)
        return;
    dynamic_array<int64_t> all(kMemTempAlloc);
    slot->file->ListCreatablePathIDs(all);
    for (size_t i = 0; i < all.size(); ++i)
        if (slot->destroyed == nullptr || slot->destroyed->count(all[i]) == 0)
            outPathIDs.push_back(all[i]);
}

void PersistentManager::ListFileObjects(const char* pathName, dynamic_array<int64_t>& outPathIDs,
                                        dynamic_array<int>& outClassIDs)
{
    ScopedLock loading(m_LoadingMutex);
    // The caller's list may already have entries, so class IDs are added only for the path IDs
    // appended here. If the file did not open, nothing was appended and the loop never touches the
    // null file.
    size_t first = outPathIDs.size();
    ListLiveLocalIDs(pathName, outPathIDs);
    SerializedFile* file = m_Slots[PathToFileIndex(pathName, true)]->file;
    for (size_t i = first; i < outPathIDs.size(); ++i)
        outClassIDs.push_back(file->GetObjectClassID(outPathIDs[i]));
}

void PersistentManager::CollectLoadedInstanceIDs(const char* pathName, std::set<int>& out)
{
    ScopedLock loading(m_LoadingMutex);
    int fileIndex = PathToFileIndex(pathName, false);
    if (fileIndex < 0)
        return;
    // Only registered objects count. Those still waiting in the queue have a mapping but are not
    // reported.
    m_Remapper.ForEachOfFile(fileIndex, [&out](int64_t, int instanceID) {
        if (Object::IDToPointer(instanceID) != nullptr)
            out.insert(instanceID);
    });
}

bool PersistentManager::ForgetFileInstanceIDs(const char* pathName)
{
    ScopedLock loading(m_LoadingMutex);
    int fileIndex = PathToFileIndex(pathName, false);
    if (fileIndex < 0)
        return false;
    m_Remapper.RemoveFile(fileIndex);
    return true;
}

void PersistentManager::DeleteQueuedObjectsOfFile(const char* pathName)
{
    ScopedLock loading(m_LoadingMutex);
    const int fileIndex = PathToFileIndex(pathName, false);
    if (fileIndex < 0)
        return;
    // Objects are gathered under the integration lock and deleted after it is released, so no
    // destructor runs while the queue is locked.
    dynamic_array<Object*> unclaimed(kMemTempAlloc);
    {
        ScopedLock integration(m_IntegrationMutex);
        for (auto it = m_Queue.begin(); it != m_Queue.end();)
        {
            SerializedIdentifier identifier;
            // An entry without a mapping stays queued, since its file cannot be told from its ID.
            if (!m_Remapper.InstanceIDToIdentifier(it->first, identifier) || identifier.fileIndex != fileIndex)
            {
                ++it;
                continue;
            }
            if (it->second.object != nullptr)
                unclaimed.push_back(it->second.object);
            it = m_Queue.erase(it);
        }
    }
    // Never registered nor awoken: nothing else knows them.
    for (Object* object : unclaimed)
        DeleteObjectWithoutCleanup(object);
}

void PersistentManager::DetachObject(int instanceID, bool destroyed)
{
    Object* object = Object::IDToPointer(instanceID);
    // A live object that is not persistent belongs to no file. An ID without a live object goes
    // on, as its mapping may still have to be removed.
    if (object != nullptr && !object->IsPersistent())
        return;
    ScopedLock loading(m_LoadingMutex);
    SerializedIdentifier identifier;
    if (destroyed && m_Remapper.InstanceIDToIdentifier(instanceID, identifier))
    {
        // The file is opened if necessary, because the path ID is noted only for a slot with an
        // open file. This has to happen before the mapping is removed below, which is where the
        // path ID comes from.
        FileSlot* slot = OpenSlotFile(identifier.fileIndex);
        if (slot != nullptr && slot->file != nullptr)
        {
            if (slot->destroyed == nullptr)
                slot->destroyed = new std::set<int64_t>();
            slot->destroyed->insert(identifier.pathID);
        }
    }
    m_Remapper.RemoveInstanceID(instanceID);
    if (object != nullptr)
        object->SetPersistent(false);
}

// Turns a reference as stored in the file being read into an instance ID, so outside a read it
// returns 0. While file 5 is read and its first external is file 9, {0, 40} means path ID 40 in
// file 5 and {1, 40} means path ID 40 in file 9. The result may be a new ID for an object that is
// not loaded yet.
int PersistentManager::LocalToInstanceID(const LocalIdentifier& local)
{
    ScopedLock loading(m_LoadingMutex);
    if (local.pathID == 0 || m_ActiveLoadingSlot < 0)
        return 0;
    int fileIndex = m_ActiveLoadingSlot;
    if (local.localFileIndex != 0)
    {
        const std::map<int, int>& localToGlobal = m_Slots[m_ActiveLoadingSlot]->localToGlobal;
        std::map<int, int>::const_iterator it = localToGlobal.find(local.localFileIndex);
        if (it == localToGlobal.end())
            return 0;
        fileIndex = it->second;
    }
    SerializedIdentifier identifier = {fileIndex, local.pathID};
    return m_Remapper.IdentifierToInstanceID(identifier);
}

// Saves what StoredReferenceToInstanceID needs to resolve a reference after the read is over: the
// file, its externals and, if this file has one, the block of reserved IDs. Outside a read the
// scope carries no file and resolves to 0.
StoredReferenceScope PersistentManager::CaptureStoredReferenceScope()
{
    ScopedLock loading(m_LoadingMutex);
    StoredReferenceScope scope;
    scope.fileIndex = m_ActiveLoadingSlot;
    if (m_ActiveLoadingSlot >= 0 && static_cast<size_t>(m_ActiveLoadingSlot) < m_Slots.size() &&
        m_Slots[m_ActiveLoadingSlot] != nullptr)
        scope.externalFiles = m_Slots[m_ActiveLoadingSlot]->externalFiles;
    if (m_ActiveLoadingSlot >= 0 && m_Remapper.GetBlockFileIndex() == m_ActiveLoadingSlot)
    {
        scope.blockBase = m_Remapper.GetBlockBase();
        // Instance IDs in a block lie two apart. A base of 1000 and an end of 1010 give 5, for
        // path IDs 1 to 5. The subtraction is done in 64 bits so that it cannot overflow.
        scope.blockPathIDs = (int64_t(m_Remapper.GetBlockEnd()) - m_Remapper.GetBlockBase()) / 2;
    }
    return scope;
}

// Does the work of LocalToInstanceID from a captured scope instead of the active slot, so it can
// run at any time after the read.
int PersistentManager::StoredReferenceToInstanceID(const StoredReferenceScope& scope, const LocalIdentifier& local)
{
    ScopedLock loading(m_LoadingMutex);
    if (local.pathID == 0 || scope.fileIndex < 0 || static_cast<size_t>(scope.fileIndex) >= m_Slots.size() ||
        m_Slots[scope.fileIndex] == nullptr)
        return 0;
    if (local.localFileIndex == 0)
    {
        // As the read resolved it: a mapping still held, else the load's
        // reserved ID (the load forgets the identities of what it read).
        SerializedIdentifier identifier = {scope.fileIndex, local.pathID};
        if (const int mapped = m_Remapper.FindInstanceID(identifier))
            return mapped;
        // With base 1000 and room for 5 path IDs, path ID 3 gives 1006. Path ID 6 lies beyond the
        // block and is left to the remapper.
        if (scope.blockPathIDs > 0 && local.pathID >= 1 && local.pathID <= scope.blockPathIDs)
            return scope.blockBase + int(2 * local.pathID);
        return m_Remapper.IdentifierToInstanceID(identifier);
    }
    // The externals as the read saw them: the file may have been released since.
    const std::vector<int>* externals = scope.externalFiles.get();
    if (externals == nullptr || local.localFileIndex < 1 || static_cast<size_t>(local.localFileIndex) > externals->size())
        return 0;
    // The vector starts at 0 while local indices start at 1, so local index 2 is element 1.
    SerializedIdentifier identifier = {(*externals)[local.localFileIndex - 1], local.pathID};
    return m_Remapper.IdentifierToInstanceID(identifier);
}

// The reverse of LocalToInstanceID, for references met while WriteFile adds objects. A target in
// another file makes the writer add that file to its externals if it is not there yet. A target
// without a mapping is stored in no file and is written as the null reference {0, 0}.
LocalIdentifier PersistentManager::InstanceIDToLocal(int instanceID)
{
    LocalIdentifier result = {0, 0};
    // Outside WriteFile nothing is being written: no slot may be touched.
    ScopedLock loading(m_LoadingMutex);
    if (instanceID == 0 || m_ActiveWriter == nullptr)
        return result;
    SerializedIdentifier identifier;
    if (!m_Remapper.InstanceIDToIdentifier(instanceID, identifier))
        return result;
    if (identifier.fileIndex == m_ActiveWritingSlot)
        result.localFileIndex = 0;
    else
        result.localFileIndex = m_ActiveWriter->FindOrAddExternal(FileIndexToPath(identifier.fileIndex).c_str());
    result.pathID = identifier.pathID;
    return result;
}

void PersistentManager::ReserveLowInstanceIDs()
{
    {
        ScopedLock loading(m_LoadingMutex);
        // The mark is only raised: a value of 10000 or more is left alone, so IDs already handed
        // out are not reached again.
        if (m_Remapper.GetHighestInstanceID() < kReservedInstanceIDRange)
            m_Remapper.SetHighestInstanceID(kReservedInstanceIDRange);
    }
    Object::ReserveRuntimeInstanceIDs();
}

// --- Loading -----------------------------------------------------------------------------

Object* PersistentManager::CreateObjectForFile(SerializedFile& file, int fileIndex, int64_t pathID, int instanceID)
{
    int classID;
    int32_t scriptFileIndex;
    int64_t scriptPathID;
    MemLabelIdentifier label;
    if (!file.GetCreationInfo(pathID, classID, scriptFileIndex, scriptPathID, label))
        return nullptr;
    Object* object = Object::CreateByClassID(classID, instanceID, label, kCreateObjectFromNonMainThread);
    if (object == nullptr)
    {
        EngineString message = Format("Could not produce class with ID %d", classID);
        ErrorString(message.c_str());
        return nullptr;
    }
    if (scriptPathID != 0 && Object::IsDerivedFromClassID(classID, ClassID_MonoBehaviour))
    {
        // The script's ID is entered now so that the behaviour's reference to
        // it resolves; binding the behaviour to the script's managed class is
        // the scripting bridge's, once it exists.
        LocalIdentifier script = {scriptFileIndex, scriptPathID};
        // LocalToInstanceID resolves against the active slot, and a placeholder can be created
        // while no file or another one is active. The slot is therefore set for this one call and
        // then put back.
        int previous = m_ActiveLoadingSlot;
        m_ActiveLoadingSlot = fileIndex;
        LocalToInstanceID(script);
        m_ActiveLoadingSlot = previous;
    }
    return object;
}

// Finds or creates the queue entry of an instance ID, so an ID has at most one waiting object.
// Without `requested` the result is a placeholder: it can be pointed to, but its data is not read
// until someone asks for it. A later request turns a placeholder into a requested entry, never the
// other way. The object is created before its entry, so a failed creation leaves no empty entry
// behind.
PersistentManager::ActivationEntry* PersistentManager::CreateQueuedObject(SerializedFile& file, int fileIndex,
                                                                          int64_t pathID, int instanceID, bool requested)
{
    ScopedLock integration(m_IntegrationMutex);
    auto it = m_Queue.find(instanceID);
    if (it != m_Queue.end())
    {
        if (requested)
            it->second.loadRequested = true;
        return &it->second;
    }
    Object* object = CreateObjectForFile(file, fileIndex, pathID, instanceID);
    if (object == nullptr)
        return nullptr;
    ActivationEntry& entry = m_Queue[instanceID];
    entry.object = object;
    entry.loadRequested = requested;
    return &entry;
}

// Finishes an entry once its data is in. completed is set last and under the integration lock, so
// FindReadyInQueue and IntegrateLoadedObject do not see an object before its loading thread
// callback has run.
void PersistentManager::MarkQueuedObjectRead(int instanceID, TypeTree* tree, bool usedTypeTree)
{
    ScopedLock integration(m_IntegrationMutex);
    auto it = m_Queue.find(instanceID);
    if (it == m_Queue.end())
        return;
    it->second.object->OnLoadedOnLoadingThread();
    it->second.tree = tree;
    it->second.readWithTypeTree = usedTypeTree;
    it->second.completed = true;
}

// Puts the object in the queue before reading its data. If A refers to B and B back to A, the
// lookup made for B's reference finds A's entry instead of creating a second A. A completed entry
// is returned without being read again.
Object* PersistentManager::ReadQueuedObject(SerializedFile& file, int fileIndex, int64_t pathID, int instanceID,
                                            bool persistent)
{
    ActivationEntry* entry = CreateQueuedObject(file, fileIndex, pathID, instanceID, true);
    if (entry == nullptr)
        return nullptr;
    Object* object = entry->object;
    if (entry->completed)
        return object;
    // The earlier value is put back after the read instead of -1, so that a read started inside
    // another leaves the outer one its file.
    const int previous = m_ActiveLoadingSlot;
    m_ActiveLoadingSlot = fileIndex;
    TypeTree* tree = nullptr;
    bool usedTypeTree = false;
    file.ReadObjectData(pathID, *object, kDereferenceThreadSafe, persistent, &tree, &usedTypeTree);
    m_ActiveLoadingSlot = previous;
    MarkQueuedObjectRead(instanceID, tree, usedTypeTree);
    return object;
}

// Reads one object into the queue but neither registers nor wakes it; that is left to the caller
// or to a later integration.
Object* PersistentManager::LoadObjectNow(int instanceID)
{
    ScopedLock loading(m_LoadingMutex);
    {
        ScopedLock integration(m_IntegrationMutex);
        auto it = m_Queue.find(instanceID);
        // The test is for loadRequested, not completed: an object whose read is still under way is
        // returned as it is, not read a second time. A placeholder fails the test and goes on to
        // be read.
        if (it != m_Queue.end() && it->second.loadRequested)
            return it->second.object;
    }
    SerializedIdentifier identifier;
    SerializedFile* file = FindFileForInstance(instanceID, identifier);
    if (file == nullptr)
        return nullptr;
    return ReadQueuedObject(*file, identifier.fileIndex, identifier.pathID, instanceID, true);
}

Object* PersistentManager::LoadObjectOnDemand(int instanceID)
{
    // Locked by hand because IntegrateLoadedObject releases the lock on both of its paths. It is
    // therefore free again before the loading lock is taken below.
    m_IntegrationMutex.Lock();
    if (Object* integrated = IntegrateLoadedObject(instanceID))
        return integrated;
    ScopedLock loading(m_LoadingMutex);
    // -1 means that no file is being read. The loading lock does not stop the thread that already
    // holds it, so this test is what catches a dereference made from inside a read.
    if (m_ActiveLoadingSlot != -1)
    {
        ErrorString("Recursive Serialization is not supported. You can't dereference a PPtr while loading. (Constructors "
                    "of C# classes may not load objects either eg. EditorGUIUtility.TextContent should be moved to "
                    "OnEnable. See stacktrace.)");
        return nullptr;
    }
    if (LoadObjectNow(instanceID) == nullptr)
        return nullptr;
    // The whole queue is integrated, not just this object, as reading it may have queued
    // placeholders for the objects it refers to.
    LoadAndIntegrateAll();
    // The links check may have refused and destroyed it while its batch woke.
    return Object::IDToPointer(instanceID);
}

// The caller must hold the integration lock, and it is released here whatever the result. The
// object leaves the queue and enters the registry under that one lock, so a thread that takes the
// lock finds it in one or the other. It wakes after the lock is released, so its callback can use
// the queue.
Object* PersistentManager::IntegrateLoadedObject(int instanceID)
{
    auto it = m_Queue.find(instanceID);
    if (it == m_Queue.end() || !it->second.completed || it->second.object == nullptr)
    {
        m_IntegrationMutex.Unlock();
        return nullptr;
    }
    Object* object = it->second.object;
    m_Queue.erase(it);
    LockObjectRegistry();
    Object::SetClassIDAndRegister(object);
    UnlockObjectRegistry();
    m_IntegrationMutex.Unlock();
    // Woken alone, it is checked alone: its broken links are dropped. Nothing
    // is refused, as the objects it links to may still wait in the queue.
    LoadedObjectQueue single(kMemTempAlloc);
    single.Add(*object);
    single.RefuseBrokenLinks(nullptr, false);
    object->OnCreatedOrLoaded(kAwakeIntegratedFromFile);
    return object;
}

Object* PersistentManager::FindInQueue(int instanceID)
{
    ScopedLock integration(m_IntegrationMutex);
    auto it = m_Queue.find(instanceID);
    return it != m_Queue.end() ? it->second.object : nullptr;
}

// Unlike FindInQueue, this hides placeholders and objects whose read is not finished.
Object* PersistentManager::FindReadyInQueue(int instanceID)
{
    ScopedLock integration(m_IntegrationMutex);
    auto it = m_Queue.find(instanceID);
    return it != m_Queue.end() && it->second.completed ? it->second.object : nullptr;
}

// Gives a reference something to point to without reading the target's data. It tries the
// registry, then the queue, and only then takes the loading lock to queue a placeholder, which
// ReadPlaceholderObjects fills later. Null means that no file holds the object.
Object* PersistentManager::LookupOrCreatePlaceholder(int instanceID)
{
    if (Object* registered = Object::IDToPointer(instanceID))
        return registered;
    if (Object* queued = FindInQueue(instanceID))
        return queued;
    ScopedLock loading(m_LoadingMutex);
    SerializedIdentifier identifier;
    SerializedFile* file = FindFileForInstance(instanceID, identifier);
    if (file == nullptr)
        return nullptr;
    ActivationEntry* entry = CreateQueuedObject(*file, identifier.fileIndex, identifier.pathID, instanceID, false);
    return entry != nullptr ? entry->object : nullptr;
}

// Works in rounds, since reading one placeholder may create others. If A refers to B and B to C,
// the first round reads B, which queues C, and the second reads C. The IDs are copied out first
// because reading changes the queue.
void PersistentManager::ReadPlaceholderObjects()
{
    ScopedLock loading(m_LoadingMutex);
    dynamic_array<int> pending(kMemTempAlloc);
    for (;;)
    {
        pending.clear();
        {
            ScopedLock integration(m_IntegrationMutex);
            for (auto& entry : m_Queue)
                if (!entry.second.loadRequested)
                    pending.push_back(entry.first);
        }
        if (pending.empty())
            return;
        for (size_t i = 0; i < pending.size(); ++i)
        {
            if (LoadObjectNow(pending[i]) != nullptr)
                continue;
            // Its file or remapping went away. Objects read already may hold
            // it by pointer, so it is not deleted: it stays, with no stored
            // data (as a record cut short at its start), and the load-time
            // checks judge it as they judge any damaged record.
            bool unread = false;
            {
                ScopedLock integration(m_IntegrationMutex);
                auto it = m_Queue.find(pending[i]);
                unread = it != m_Queue.end() && !it->second.loadRequested;
                // Without this mark the entry would be pending again in each round and the loop
                // would not end.
                if (unread)
                    it->second.loadRequested = true;
            }
            if (unread)
                MarkQueuedObjectRead(pending[i], nullptr, false);
        }
    }
}

// Moves the whole queue into a local batch and empties it under the lock. Registering and waking
// run after the integration lock is released, so objects queued by a waking object go into the
// emptied queue and form the next batch.
void PersistentManager::IntegrateQueuedObjects()
{
    LoadedObjectQueue queue(kMemSerialization);
    {
        ScopedLock integration(m_IntegrationMutex);
        queue.Reserve(m_Queue.size());
        for (auto& entry : m_Queue)
            if (entry.second.object != nullptr)
                queue.Add(*entry.second.object);
        m_Queue.clear();
    }
    // All of the batch is registered before any of it wakes, so a waking object can find the
    // others by instance ID.
    queue.RegisterAll();
    queue.AwakeAllByInstanceID();
}

// Repeats until the queue is empty, because waking objects may load more. In each round the
// placeholders are read first; otherwise they would be woken without their data.
void PersistentManager::LoadAndIntegrateAll()
{
    ScopedLock loading(m_LoadingMutex);
    for (;;)
    {
        {
            ScopedLock integration(m_IntegrationMutex);
            if (m_Queue.empty())
                return;
        }
        ReadPlaceholderObjects();
        IntegrateQueuedObjects();
    }
}

bool PersistentManager::IsLoadedOrQueued(int instanceID)
{
    {
        // The queue is asked before the registry, so an object that IntegrateLoadedObject moves
        // across between the two steps is still found.
        ScopedLock integration(m_IntegrationMutex);
        if (m_Queue.count(instanceID) != 0)
            return true;
    }
    return Object::IDToPointer(instanceID) != nullptr;
}

// Puts 0 in place of IDs that need no read and keeps the positions, so callers can walk the result
// alongside their own list. With 8 queued and 9 registered, {7, 8, 9} becomes {7, 0, 0}. A
// placeholder counts as queued here; the loads that use this read it in their final
// ReadPlaceholderObjects.
void PersistentManager::ReplaceLoadedWithZero(int* instanceIDs, size_t count)
{
    {
        ScopedLock integration(m_IntegrationMutex);
        for (size_t i = 0; i < count; ++i)
            if (m_Queue.count(instanceIDs[i]) != 0)
                instanceIDs[i] = 0;
    }
    Object::FilterLoadedInstanceIDs(instanceIDs, count);
}

// Reads the listed objects into the queue and leaves them there to be integrated later. IDs that
// no file holds are passed over without an error.
void PersistentManager::LoadObjectList(const int* instanceIDs, size_t count, LoadProgress* progress)
{
    if (count == 0)
        return;
    ScopedLock loading(m_LoadingMutex);
    dynamic_array<int> ids(kMemTempAlloc);
    ids.assign(instanceIDs, instanceIDs + count);
    ReplaceLoadedWithZero(ids.data(), count);
    for (size_t i = 0; i < count; ++i)
    {
        // Skipped IDs are counted as well, so the progress covers the whole list.
        if (progress != nullptr)
            progress->Step();
        if (ids[i] == 0)
            continue;
        SerializedIdentifier identifier;
        SerializedFile* file = FindFileForInstance(ids[i], identifier);
        if (file == nullptr)
            continue;
        Object* object = ReadQueuedObject(*file, identifier.fileIndex, identifier.pathID, ids[i], true);
        if (object != nullptr && progress != nullptr && progress->objectCallback != nullptr)
            progress->objectCallback(object, progress->userData);
    }
    ReadPlaceholderObjects();
}

// Reads the listed objects of a file, or all live ones when count is -1, and leaves them queued. A
// plain load reads them as persistent and reports 0 for those already loaded or queued. A
// preallocated load makes new objects that belong to no file and reports the ID of each. The
// result is false only when the file is not open; objects that fail one by one do not change it.
bool PersistentManager::LoadFileObjects(const char* pathName, const int64_t* pathIDs, dynamic_array<int>& outInstanceIDs,
                                        int count, bool preallocate, LoadProgress* progress)
{
    ScopedLock loading(m_LoadingMutex);
    const int fileIndex = PathToFileIndex(pathName, true);
    bool missing = false;
    FileSlot* slot = OpenSlotFile(fileIndex, &missing);
    if (slot == nullptr || slot->file == nullptr)
    {
        // A file that exists but does not open has reported why.
        if (missing || slot == nullptr)
        {
            EngineString message = Format("The objects of '%s' cannot be loaded: the file does not exist.", pathName);
            ErrorString(message.c_str());
        }
        return false;
    }

    dynamic_array<int64_t> list(kMemTempAlloc);
    if (count == -1)
    {
        ListLiveLocalIDs(pathName, list);
        // Added, not assigned, so one progress can span several files. For an explicit list the
        // total is left as the caller set it.
        if (progress != nullptr)
            progress->total += float(list.size());
    }
    else if (count > 0 && pathIDs != nullptr)
        list.assign(pathIDs, pathIDs + count);
    outInstanceIDs.resize_initialized(list.size(), 0);

    // IDs that must not be read again (already loaded or queued).
    dynamic_array<int> toRead(kMemTempAlloc);
    bool block = false;
    if (preallocate)
    {
        int64_t maxPathID = 0;
        bool positive = true;
        for (size_t i = 0; i < list.size(); ++i)
        {
            // The block is sized by the largest path ID, not by the number of objects, as its IDs
            // are computed from path IDs: 1, 2 and 50 need room for 50.
            maxPathID = std::max(maxPathID, list[i]);
            positive = positive && list[i] > 0;
        }
        // Path IDs that do not fit the block (64-bit or negative) are handed
        // out one by one instead of being cut to 32 bits.
        block = positive && m_Remapper.BeginPreallocatedBlock(fileIndex, maxPathID);
    }
    m_Remapper.Reserve(fileIndex, list.size());
    {
        ScopedLock integration(m_IntegrationMutex);
        m_Queue.reserve(m_Queue.size() + list.size());
    }
    for (size_t i = 0; i < list.size(); ++i)
    {
        SerializedIdentifier identifier = {fileIndex, list[i]};
        if (!preallocate)
        {
            outInstanceIDs[i] = m_Remapper.IdentifierToInstanceID(identifier);
            continue;
        }
        // Every object of a preallocated load is new (a level loaded again
        // makes new objects); its mapping lasts while the file is read, so
        // references between the loaded objects resolve to them. An ID handed
        // out before the object was ever loaded (a reference read from another
        // file, or a manager's list) stays its ID, so that reference finds it.
        const int earlier = m_Remapper.FindInstanceID(identifier);
        if (earlier != 0 && !IsLoadedOrQueued(earlier))
        {
            outInstanceIDs[i] = earlier;
            continue;
        }
        // With a block based at 1000, path ID 3 gets 1006, whatever its place in the list. 0 means
        // that there is no block or no ID in it, and the remapper hands one out below.
        const int id = block ? m_Remapper.PreallocatedInstanceID(list[i]) : 0;
        if (id != 0)
            m_Remapper.SetMapping(id, identifier);
        else
        {
            // The old mapping has to go first. Otherwise IdentifierToInstanceID would return the
            // ID of the object that is already loaded, and no new object would be made.
            if (const int old = m_Remapper.FindInstanceID(identifier))
                m_Remapper.RemoveInstanceID(old);
            outInstanceIDs[i] = m_Remapper.IdentifierToInstanceID(identifier);
            continue;
        }
        outInstanceIDs[i] = id;
    }
    // The filter works on a copy. A preallocated load still needs its full list, both as its
    // result and to remove the mappings at the end.
    toRead.assign(outInstanceIDs.begin(), outInstanceIDs.end());
    ReplaceLoadedWithZero(toRead.data(), toRead.size());
    if (!preallocate)
        outInstanceIDs.assign(toRead.begin(), toRead.end());

    for (size_t i = 0; i < list.size(); ++i)
    {
        if (progress != nullptr)
            progress->Step();
        if (toRead[i] == 0)
            continue;
        // Looked up for each object, so a path ID that the file lacks or that was destroyed is
        // skipped without ending the load. Its ID stays in outInstanceIDs, though no object comes
        // of it.
        SerializedFile* file = FindFileForObject(fileIndex, list[i]);
        if (file == nullptr)
            continue;
        Object* object = ReadQueuedObject(*file, fileIndex, list[i], toRead[i], !preallocate);
        if (object != nullptr && progress != nullptr && progress->objectCallback != nullptr)
            progress->objectCallback(object, progress->userData);
    }
    // The placeholders must be read while this load's mappings still exist, as LoadObjectNow finds
    // the file of each one through the remapper.
    ReadPlaceholderObjects();
    if (preallocate)
    {
        // What a preallocated load read belongs to no file (it was read as
        // not persistent); references to objects outside the load keep theirs.
        for (size_t i = 0; i < outInstanceIDs.size(); ++i)
            m_Remapper.RemoveInstanceID(outInstanceIDs[i]);
    }
    // Ended after the last read, since reference scopes captured during the reads take their range
    // from the open block.
    if (block)
        m_Remapper.EndPreallocatedBlock();
    return true;
}

// Reads the stored data into the existing object, so pointers to it stay valid. The object itself
// does not pass through the queue; the references it reads may still put others there. It needs a
// mapping and a file that still holds it, or it is left unchanged.
bool PersistentManager::ReloadObjectFromDisk(Object& object)
{
    ScopedLock loading(m_LoadingMutex);
    SerializedIdentifier identifier;
    if (!m_Remapper.InstanceIDToIdentifier(object.GetInstanceID(), identifier))
    {
        ErrorString("Trying to reload asset from disk that is not stored on disk");
        return false;
    }
    SerializedFile* file = FindFileForObject(identifier.fileIndex, identifier.pathID);
    if (file == nullptr)
    {
        ErrorString("Trying to reload asset but can't find object on disk");
        return false;
    }
    const int previous = m_ActiveLoadingSlot;
    m_ActiveLoadingSlot = identifier.fileIndex;
    file->ReadObjectData(identifier.pathID, object, kDereferenceThreadSafe, true, nullptr, nullptr);
    object.OnLoadedOnLoadingThread();
    // Put back before the object wakes. With the slot still set, LoadObjectOnDemand would refuse
    // an object that the waking code asks for.
    m_ActiveLoadingSlot = previous;
    object.OnCreatedOrLoaded(kAwakeIntegratedFromFile);
    LoadAndIntegrateAll();
    return true;
}

// Hands queued objects over to the caller's batch, which then has to register and wake them. Their
// entries are erased, so LoadAndIntegrateAll does not integrate them a second time. completed is
// not tested, so call this after the objects have been read. IDs that are not queued are ignored.
void PersistentManager::MoveToAwakeBuckets(const int* instanceIDs, size_t count, LoadedObjectQueue& queue)
{
    ScopedLock integration(m_IntegrationMutex);
    for (size_t i = 0; i < count; ++i)
    {
        auto it = m_Queue.find(instanceIDs[i]);
        if (it == m_Queue.end())
            continue;
        if (it->second.object != nullptr)
            queue.Add(*it->second.object);
        m_Queue.erase(it);
    }
}

void PersistentManager::QueueWaitingObjects(dynamic_array<int>& out)
{
    ScopedLock integration(m_IntegrationMutex);
    for (auto& entry : m_Queue)
        out.push_back(entry.first);
}

size_t PersistentManager::GetQueuedObjectCount()
{
    ScopedLock integration(m_IntegrationMutex);
    return m_Queue.size();
}

Object* PersistentManager::ReadFileObject(const char* pathName, int64_t pathID)
{
    ScopedLock loading(m_LoadingMutex);
    int instanceID = InstanceIDForLocalID(pathName, pathID);
    if (instanceID == 0)
        return nullptr;
    // This comes before the test for an active read, so an object that is already registered is
    // returned even from inside one.
    if (Object* registered = Object::IDToPointer(instanceID))
        return registered;
    if (m_ActiveLoadingSlot != -1)
        return nullptr; // never from inside a read
    if (LoadObjectNow(instanceID) == nullptr)
        return nullptr;
    LoadAndIntegrateAll();
    return Object::IDToPointer(instanceID);
}

// --- Writing -------------------------------------------------------------------------------

bool PersistentManager::WriteFile(const char* pathName, Object* const* objects, size_t count,
                                  const SerializedFileWriterOptions& options, const int64_t* pathIDs, int32_t* error)
{
    if (error != nullptr)
        *error = 0;
    ScopedLock loading(m_LoadingMutex);
    const int fileIndex = PathToFileIndex(pathName, true);
    // The file is about to change under its slot.
    ReleaseSlotFile(*m_Slots[fileIndex], true);
    // A failed write puts every mapping back as it was.
    struct Mapping
    {
        int instanceID;
        SerializedIdentifier identifier;
    };
    // Two kinds of mapping are kept: those this file has now, which the new ones may displace, and
    // those of objects that so far belong to another file.
    dynamic_array<Mapping> previous(kMemTempAlloc);
    m_Remapper.ForEachOfFile(fileIndex, [&previous, fileIndex](int64_t pathID, int instanceID) {
        previous.push_back(Mapping{instanceID, SerializedIdentifier{fileIndex, pathID}});
    });
    for (size_t i = 0; i < count; ++i)
    {
        SerializedIdentifier old;
        // Objects already mapped to this file were saved by the loop above, so they are not saved
        // twice.
        if (m_Remapper.InstanceIDToIdentifier(objects[i]->GetInstanceID(), old) && old.fileIndex != fileIndex)
            previous.push_back(Mapping{objects[i]->GetInstanceID(), old});
    }
    // All mappings are entered before the first object is added. The first object may refer to the
    // second, and InstanceIDToLocal needs the second one's path ID by then. Without pathIDs the
    // position plus 1 is used, as path ID 0 stands for no reference.
    for (size_t i = 0; i < count; ++i)
    {
        SerializedIdentifier identifier = {fileIndex, pathIDs != nullptr ? pathIDs[i] : int64_t(i + 1)};
        m_Remapper.SetMapping(objects[i]->GetInstanceID(), identifier);
    }
    if (m_Remapper.GetHighestInstanceID() < 0)
        m_Remapper.SetHighestInstanceID(0);

    SerializedFileWriter writer(options);
    m_ActiveWriter = &writer;
    m_ActiveWritingSlot = fileIndex;
    bool ok = true;
    for (size_t i = 0; i < count && ok; ++i)
        ok = writer.AddObject(pathIDs != nullptr ? pathIDs[i] : int64_t(i + 1), *objects[i]);
    // From here on InstanceIDToLocal returns null references again. The externals were gathered
    // while objects were being added, so the list is complete before the file is written.
    m_ActiveWriter = nullptr;
    m_ActiveWritingSlot = -1;
    // Nothing is written to disk unless every object could be added.
    if (ok)
        ok = writer.WriteToFile(ResolvePath(pathName).c_str(), error);
    if (ok)
    {
        for (size_t i = 0; i < count; ++i)
            objects[i]->SetPersistent(true);
        return true;
    }
    // The new mappings are removed before the saved ones return, so an object that had none ends
    // up with none again. An object moved from {3, 7} to {5, 1} loses the second and gets {3, 7}
    // back.
    for (size_t i = 0; i < count; ++i)
        m_Remapper.RemoveInstanceID(objects[i]->GetInstanceID());
    for (size_t i = 0; i < previous.size(); ++i)
        m_Remapper.SetMapping(previous[i].instanceID, previous[i].identifier);
    return false;
}

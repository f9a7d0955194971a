#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include "Runtime/Core/Objects/PersistentManagerServices.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/Core/Utilities/Strings/EngineString.h"
#include "Runtime/Serialization/PersistentManager/RemapperPersistentIDs.h"
#include "Runtime/Serialization/SerializedFile/SerializedFileFormat.h"

class LoadedObjectQueue;
class Object;
class SerializedFile;
class SerializedFileWriter;
class TypeTree;
struct ResourceImage;
struct SerializedFileWriterOptions;

// The progress record loading operations pass in: each object read advances
// `done` by one (up to `total`) and stores done * maximum / total in *target.
struct LoadProgress
{
    float* target = nullptr;
    float maximum = 1.0f;
    float total = 0.0f;
    float done = 0.0f;
    void* userData = nullptr;
    void (*objectCallback)(Object* object, void* userData) = nullptr;

    void Step();
};

// Owns every opened serialized file and ties objects in memory to objects
// stored in files: file slots per file index, the instance-ID remapper, the
// reading of objects and the queue of read objects awaiting integration.
// The mapping of paths to file indices is the subclass's.
//
// Locks (all recursive), always taken in this order: the loading lock
// (slots, remapper, reading), the integration lock (the activation queue),
// then the object registry lock, held only for single map operations. The
// attached-paths lock guards only the attached set.
class PersistentManager : public IPersistentManagerServices
{
public:
    PersistentManager();
    ~PersistentManager() override;

    // --- Path mapping (subclass) ---------------------------------------------
    virtual int ExternalToFileIndex(const ExternalReference& reference, bool create) = 0;
    virtual int PathToFileIndex(const char* path, bool create) = 0;
    virtual EngineString FileIndexToPath(int fileIndex) = 0;
    virtual ExternalReference FileIndexToExternal(int fileIndex) = 0;

    // --- Locking --------------------------------------------------------------
    void Lock() override { m_LoadingMutex.Lock(); }
    void Unlock() override { m_LoadingMutex.Unlock(); }
    Mutex& GetIntegrationMutex() { return m_IntegrationMutex; }

    // --- Files -------------------------------------------------------------------
    bool AttachStreamFile(const char* pathName, const char* fileSystemPath, uint32_t options, uint32_t baseOffset,
                          int64_t length);
    void UnloadFile(const char* pathName, bool dropDestroyedList);
    void UnloadUnusedFiles();
    bool IsFileLoaded(const char* pathName);
    bool IsFileKeptLoaded(const char* pathName);
    // Opens the file when needed; takes no lock.
    SerializedFile* GetFileByPath(const char* pathName);
    void SetPathRedirect(const char* pathName, const char* fileSystemPath);

    // --- Identifiers -------------------------------------------------------------
    bool IdentifierOf(int instanceID, SerializedIdentifier& out);
    int InstanceIDForLocalID(const char* pathName, int64_t pathID) override;
    int ClassIDFromPathAndLocalID(const char* pathName, int64_t pathID);
    int StoredClassIDOf(int instanceID);
    bool CanLoadObject(int instanceID) override;
    void ListLiveLocalIDs(const char* pathName, dynamic_array<int64_t>& outPathIDs);
    void ListFileObjects(const char* pathName, dynamic_array<int64_t>& outPathIDs, dynamic_array<int>& outClassIDs) override;
    void CollectLoadedInstanceIDs(const char* pathName, std::set<int>& out);
    bool ForgetFileInstanceIDs(const char* pathName);
    // Deletes the file's objects that were read but not handed out yet (they
    // wait in the activation queue, unregistered); their entries go too.
    void DeleteQueuedObjectsOfFile(const char* pathName);
    void DetachObject(int instanceID, bool destroyed) override;
    int LocalToInstanceID(const LocalIdentifier& identifier) override;
    int StoredReferenceToInstanceID(const StoredReferenceScope& scope, const LocalIdentifier& identifier) override;
    StoredReferenceScope CaptureStoredReferenceScope() override;
    LocalIdentifier InstanceIDToLocal(int instanceID) override;
    void ReserveLowInstanceIDs() override;

    // --- Loading -------------------------------------------------------------------
    Object* LoadObjectOnDemand(int instanceID) override;
    Object* LookupOrCreatePlaceholder(int instanceID) override;
    Object* FindReadyInQueue(int instanceID) override;
    Object* FindInQueue(int instanceID);
    Object* LoadObjectNow(int instanceID);
    void LoadObjectList(const int* instanceIDs, size_t count, LoadProgress* progress);
    // count -1 loads every live object of the file (outInstanceIDs is then
    // resized to match and pathIDs may be null). False, with the reason
    // logged, when the file is missing or does not open; nothing is loaded then.
    [[nodiscard]] bool LoadFileObjects(const char* pathName, const int64_t* pathIDs, dynamic_array<int>& outInstanceIDs,
                                       int count, bool preallocate, LoadProgress* progress);
    [[nodiscard]] bool ReloadObjectFromDisk(Object& object);
    void LoadAndIntegrateAll();
    void ReadPlaceholderObjects();
    void IntegrateQueuedObjects();
    void MoveToAwakeBuckets(const int* instanceIDs, size_t count, LoadedObjectQueue& queue);
    void QueueWaitingObjects(dynamic_array<int>& out);
    // Called with the integration lock held; releases it in every case.
    Object* IntegrateLoadedObject(int instanceID);
    // Reads, registers and awakes the stored object (the manager loading of "mainData").
    Object* ReadFileObject(const char* pathName, int64_t pathID) override;
    size_t GetQueuedObjectCount();

    // --- Writing -------------------------------------------------------------------
    // Writes the objects as a whole file at `pathName` with dense path IDs
    // from 1 in the given order, or with the given path IDs (one per object,
    // each used once); references to objects of other files become
    // externals. The objects become remapped to (file of pathName, path ID).
    // A failed write leaves in `error`, when given, the system's error number
    // (0 when the objects could not be written out at all).
    [[nodiscard]] bool WriteFile(const char* pathName, Object* const* objects, size_t count, const SerializedFileWriterOptions& options,
                   const int64_t* pathIDs = nullptr, int32_t* error = nullptr);

    InstanceIDRemapper& GetRemapper() { return m_Remapper; }
    int GetActiveLoadingSlot() const { return m_ActiveLoadingSlot; }

protected:
    // A new file index: its slot and reference maps.
    void AddFileSlot(int fileIndex);

private:
    struct FileSlot
    {
        SerializedFile* file = nullptr;
        int64_t highestPathID = 0;
        std::set<int64_t>* destroyed = nullptr; // owned; null when none
        ResourceImage* images[3] = {nullptr, nullptr, nullptr}; // owned, live as long as the file
        std::map<int, int> localToGlobal;
        std::map<int, int> globalToLocal;
        // The externals as global indices, shared with kept reference scopes.
        std::shared_ptr<const std::vector<int> > externalFiles;
    };

    struct ActivationEntry
    {
        TypeTree* tree = nullptr;
        Object* object = nullptr;
        bool readWithTypeTree = false;
        bool completed = false;
        bool loadRequested = false;
    };

    // outMissing (may be null) tells a path without a file from a file that
    // did not open (the file reports why).
    FileSlot* OpenSlotFile(int fileIndex, bool* outMissing = nullptr);
    void ReleaseSlotFile(FileSlot& slot, bool dropDestroyedList);
    void RegisterFileReferences(int fileIndex);
    SerializedFile* FindFileForObject(int fileIndex, int64_t pathID);
    // The file that holds the instance's stored object, its place in
    // `identifier`; null when the instance is not stored or its file is gone.
    SerializedFile* FindFileForInstance(int instanceID, SerializedIdentifier& identifier);
    EngineString ResolvePath(const char* pathName);
    Object* CreateObjectForFile(SerializedFile& file, int fileIndex, int64_t pathID, int instanceID);
    ActivationEntry* CreateQueuedObject(SerializedFile& file, int fileIndex, int64_t pathID, int instanceID, bool requested);
    void MarkQueuedObjectRead(int instanceID, TypeTree* tree, bool usedTypeTree);
    // Reads one queued object of `file` into its entry.
    Object* ReadQueuedObject(SerializedFile& file, int fileIndex, int64_t pathID, int instanceID, bool persistent);
    bool IsLoadedOrQueued(int instanceID);
    void ReplaceLoadedWithZero(int* instanceIDs, size_t count);
    // A reference as the file of `fileIndex` stores it; the loading lock is held.
    int ResolveLocalInFile(int fileIndex, const LocalIdentifier& local);

    dynamic_array<FileSlot*> m_Slots;
    InstanceIDRemapper m_Remapper;
    std::map<EngineString, EngineString, bool (*)(const EngineString&, const EngineString&)> m_Redirects;
    std::set<EngineString> m_AttachedPaths;
    std::unordered_map<int, ActivationEntry> m_Queue;
    int m_ActiveLoadingSlot;
    int m_ActiveWritingSlot;
    SerializedFileWriter* m_ActiveWriter; // set while WriteFile runs
    Mutex m_LoadingMutex;
    Mutex m_IntegrationMutex;
    Mutex m_AttachedPathsMutex;
};

// The process-wide manager: created at engine start (and installed as the
// object model's persistent-manager services), destroyed at shutdown.
void CreatePersistentManager();
PersistentManager* GetPersistentManagerPtr();
PersistentManager& GetPersistentManager();
void DestroyPersistentManager();

#pragma once
#include <cstdint>
#include <memory>
#include <vector>
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"

class Object;

// An object reference as a file stores it: local file index 0 is the file
// itself, n its n-th external; path ID 0 is the null reference.
struct LocalIdentifier
{
    int32_t localFileIndex;
    int64_t pathID;
};

// The file a reference was read from, for data kept from a read and read
// again later: a whole-level load gives its objects the IDs base + 2 * path
// ID and forgets their file identities when the read ends.
struct StoredReferenceScope
{
    int fileIndex = -1;
    int blockBase = 0;       // the load's reserved IDs, when it reserved them for this file
    int64_t blockPathIDs = 0;
    // The file's externals as global file indices (entry i is local file
    // i + 1): the file is released when its load ends, with its own table.
    std::shared_ptr<const std::vector<int> > externalFiles;
};

// What the object model and the manager table ask of the persistent manager.
// Until a persistent manager installs itself, the default answers for a
// process without files: nothing is stored, nothing can be loaded, no ID has
// a file identifier. Every operation may be called from the main thread; the
// ones marked so also from the loading thread.
class IPersistentManagerServices
{
public:
    virtual ~IPersistentManagerServices();

    // The object stops being persistent: its ID-to-file association is
    // removed and bit 20 of a registered object cleared; with destroyed, its
    // file also records it as destroyed.
    virtual void DetachObject(int instanceID, bool destroyed);
    // Reads and integrates the object of an ID that is not registered (main thread).
    virtual Object* LoadObjectOnDemand(int instanceID);
    // Loading thread: an object already read or queued, else a placeholder
    // that will be read later. The object map was searched before.
    virtual Object* LookupOrCreatePlaceholder(int instanceID);
    // Any thread: an object the loading thread has read but not yet integrated.
    virtual Object* FindReadyInQueue(int instanceID);
    // True when the ID names a stored object whose class can be created.
    virtual bool CanLoadObject(int instanceID);
    // The reference form of an ID in the file being written; (0, 0) when none.
    virtual LocalIdentifier InstanceIDToLocal(int instanceID);
    // The ID a reference of the file being read stands for; 0 when none.
    virtual int LocalToInstanceID(const LocalIdentifier& identifier);
    // The ID a reference kept from a read stands for, resolved as the read
    // resolved it (main thread); 0 when none.
    virtual int StoredReferenceToInstanceID(const StoredReferenceScope& scope, const LocalIdentifier& identifier);
    // Loading thread, inside the read of an object: what resolves the
    // file's references later, once the read is over.
    virtual StoredReferenceScope CaptureStoredReferenceScope();
    // Called once the global managers are loaded: file IDs from 10000 on and
    // the run-time counter at -10000 or below. The default moves the counter.
    virtual void ReserveLowInstanceIDs();

    // The loading lock, around multi-step reads (recursive).
    virtual void Lock();
    virtual void Unlock();
    // The creatable objects of a file with their stored class IDs, in table order.
    virtual void ListFileObjects(const char* pathName, dynamic_array<int64_t>& outPathIDs, dynamic_array<int>& outClassIDs);
    // The instance ID that stands for an object of a file (created on first use); 0 when none.
    virtual int InstanceIDForLocalID(const char* pathName, int64_t pathID);
    // Reads, registers and awakes a stored object of a file (the manager
    // loading of the main data file); null when it cannot be loaded.
    virtual Object* ReadFileObject(const char* pathName, int64_t pathID);
};

// The installed services, or the default when none is installed.
IPersistentManagerServices& GetPersistentManagerServices();
// Installs services (not owned); null restores the default.
void SetPersistentManagerServices(IPersistentManagerServices* services);

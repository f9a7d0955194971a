/*
 * Defines the fallback behaviour of the persistent manager interface and the switch that selects
 * it. Callers go through GetPersistentManagerServices, which answers with the installed
 * implementation or, while the pointer is null, with one shared default object. An implementation
 * may override just some operations and inherits these empty answers for the rest.
 */
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Objects/PersistentManagerServices.h"

IPersistentManagerServices::~IPersistentManagerServices() {}
void IPersistentManagerServices::DetachObject(int, bool) {}
Object* IPersistentManagerServices::LoadObjectOnDemand(int) { return nullptr; }
Object* IPersistentManagerServices::LookupOrCreatePlaceholder(int) { return nullptr; }
Object* IPersistentManagerServices::FindReadyInQueue(int) { return nullptr; }
bool IPersistentManagerServices::CanLoadObject(int) { return false; }
LocalIdentifier IPersistentManagerServices::InstanceIDToLocal(int) { return LocalIdentifier{0, 0}; }
int IPersistentManagerServices::LocalToInstanceID(const LocalIdentifier&) { return 0; }
int IPersistentManagerServices::StoredReferenceToInstanceID(const StoredReferenceScope&, const LocalIdentifier&) { return 0; }
// The scope keeps its member initialisers: file index -1, no reserved block and a null externals
// table.
StoredReferenceScope IPersistentManagerServices::CaptureStoredReferenceScope() { return StoredReferenceScope(); }
void IPersistentManagerServices::ReserveLowInstanceIDs() { Object::ReserveRuntimeInstanceIDs(); }
void IPersistentManagerServices::Lock() {}
void IPersistentManagerServices::Unlock() {}
void IPersistentManagerServices::ListFileObjects(const char*, dynamic_array<int64_t>&, dynamic_array<int>&) {}
int IPersistentManagerServices::InstanceIDForLocalID(const char*, int64_t) { return 0; }
Object* IPersistentManagerServices::ReadFileObject(const char*, int64_t) { return nullptr; }

namespace
{
IPersistentManagerServices s_DefaultPersistentManagerServices;
IPersistentManagerServices* s_PersistentManagerServices = nullptr;
}

IPersistentManagerServices& GetPersistentManagerServices()
{
    // Chosen anew on each call, without a lock, so a reference kept from an earlier call still
    // names the previous services after a swap.
    return s_PersistentManagerServices ? *s_PersistentManagerServices : s_DefaultPersistentManagerServices;
}

void SetPersistentManagerServices(IPersistentManagerServices* services)
{
    // Just the pointer is stored, so the services must outlive their installation; pass null
    // before destroying them.
    s_PersistentManagerServices = services;
}

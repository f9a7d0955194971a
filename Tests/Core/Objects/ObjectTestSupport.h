#pragma once
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Common/ClassesReady.h"
// Shared by the object, message, manager and pool suites.
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Managers/ModuleRegistration.h"
#include "Runtime/Core/Messages/MessageHandlerTable.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Objects/PersistentManagerServices.h"

// Answers like a persistent manager that knows the IDs given to it and
// records what the object model asked.
class RecordingPersistentManagerServices : public IPersistentManagerServices
{
public:
    struct Detach
    {
        int instanceID;
        bool destroyed;
    };
    std::vector<Detach> detached;
    std::vector<int> loadRequests;
    std::vector<int> placeholderRequests;
    std::vector<int> queueRequests;
    int loadableID = 0;
    Object* loadResult = nullptr;

    void DetachObject(int instanceID, bool destroyed) override { detached.push_back(Detach{instanceID, destroyed}); }
    Object* LoadObjectOnDemand(int instanceID) override
    {
        loadRequests.push_back(instanceID);
        return loadResult;
    }
    Object* LookupOrCreatePlaceholder(int instanceID) override
    {
        placeholderRequests.push_back(instanceID);
        return loadResult;
    }
    Object* FindReadyInQueue(int instanceID) override
    {
        queueRequests.push_back(instanceID);
        return loadResult;
    }
    bool CanLoadObject(int instanceID) override { return instanceID == loadableID; }
    LocalIdentifier InstanceIDToLocal(int instanceID) override { return LocalIdentifier{instanceID / 1000, instanceID % 1000}; }
    int LocalToInstanceID(const LocalIdentifier& id) override { return int(id.localFileIndex * 1000 + id.pathID); }
};

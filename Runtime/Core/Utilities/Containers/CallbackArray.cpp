/*
 * Reports a full callback list as an error, and names the engine module being installed as the
 * owner of callbacks added meanwhile.
 */
#include "Runtime/Core/Utilities/Containers/CallbackArray.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Startup/EngineService.h"
#include "Runtime/Core/Utilities/Strings/Word.h"

void ReportCallbackListFull(const char* listName, int capacity)
{
    ErrorString(Format("The callback list \"%s\" is full (%d callbacks); the callback is not added.", listName, capacity)
                    .c_str());
}

const char* GetCallbackOwnerBeingAdded()
{
    return GetInstallingEngineModule();
}

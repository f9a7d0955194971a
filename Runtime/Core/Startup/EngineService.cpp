#include "Runtime/Core/Startup/EngineService.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/Word.h"

void ReportServiceAlreadyInstalled(const char* interfaceName)
{
    ErrorString(Format("%s are already installed; a second implementation is refused.", interfaceName).c_str());
}

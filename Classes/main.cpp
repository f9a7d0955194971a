#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Startup/EngineRuntime.h"

int main(int, char**)
{
    EngineRuntimeStartup();
    ErrorString("No mainData file was found, quitting player!");
    EngineRuntimeShutdown();
    return 1;
}

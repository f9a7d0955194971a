// The textures' registration (see Core/Startup/EngineModules.def).
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Startup/EngineModules.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Textures/Texture2D.h"

void RegisterEngineModule_Textures()
{
    OverrideRegisterClassFunction(ClassID_Texture, &RegisterClass_Texture);
    OverrideRegisterClassFunction(ClassID_Texture2D, &RegisterClass_Texture2D);
}

// The shaders' and materials' registration (see Core/Startup/EngineModules.def).
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Startup/EngineModules.h"
#include "Runtime/Core/Utilities/Environment/RuntimeInitialize.h"
#include "Runtime/Shaders/CGProgram.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderModuleServices.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderVariantCollection.h"

namespace
{
// StopShaders removes the overrides by this list, so a class added to StartShaders has to be added
// here as well.
const int kShadersClasses[] = {ClassID_Material, ClassID_Shader, ClassID_ScriptMapper, ClassID_CGProgram,
                               ClassID_ShaderVariantCollection, ClassID_ComputeShader};

// Each class gets its own registration function; then the pending lists are tied to runtime start
// and cleanup, and the services go into their slot last.
void StartShaders()
{
    OverrideRegisterClassFunction(ClassID_Material, &RegisterClass_Material);
    OverrideRegisterClassFunction(ClassID_Shader, &RegisterClass_Shader);
    OverrideRegisterClassFunction(ClassID_ScriptMapper, &RegisterClass_ScriptMapper);
    OverrideRegisterClassFunction(ClassID_CGProgram, &RegisterClass_CGProgram);
    OverrideRegisterClassFunction(ClassID_ShaderVariantCollection, &RegisterClass_ShaderVariantCollection);
    OverrideRegisterClassFunction(ClassID_ComputeShader, &RegisterClass_ComputeShader);
    AddRuntimeInitializeAndCleanup(CreatePendingShaderLists, DestroyPendingShaderLists);
    GetShaderServicesSlot().Install(&GetShaderModuleServices());
}

// Undoes StartShaders in the opposite order: the services leave first, then the same pair of list
// functions, then the class overrides.
void StopShaders()
{
    GetShaderServicesSlot().Uninstall(&GetShaderModuleServices());
    RemoveRuntimeInitializeAndCleanup(CreatePendingShaderLists, DestroyPendingShaderLists);
    RemoveRegisterClassOverrides(kShadersClasses, sizeof(kShadersClasses) / sizeof(kShadersClasses[0]));
}
}

// Only declares the module by name; the work happens when the start and stop functions are called.
void RegisterEngineModule_Shaders()
{
    DeclareEngineModule({"Shaders", &StartShaders, &StopShaders});
}

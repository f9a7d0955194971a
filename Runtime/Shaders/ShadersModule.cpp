// The shaders' and materials' registration (see Core/Startup/EngineModules.def).
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Startup/EngineModules.h"
#include "Runtime/Core/Utilities/RuntimeInitialize.h"
#include "Runtime/Shaders/CGProgram.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderModuleServices.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderVariantCollection.h"

void RegisterEngineModule_Shaders()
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

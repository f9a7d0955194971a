// The meshes' and renderers' registration (see Core/Startup/EngineModules.def).
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Startup/EngineModules.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshFilter.h"
#include "Runtime/Meshes/MeshRenderer.h"
#include "Runtime/Meshes/Renderer.h"

void RegisterEngineModule_Meshes()
{
    OverrideRegisterClassFunction(ClassID_Mesh, &RegisterClass_Mesh);
    OverrideRegisterClassFunction(ClassID_Renderer, &RegisterClass_Renderer);
    OverrideRegisterClassFunction(ClassID_MeshRenderer, &RegisterClass_MeshRenderer, &InitializeClass_MeshRenderer);
    OverrideRegisterClassFunction(ClassID_MeshFilter, &RegisterClass_MeshFilter, &InitializeClass_MeshFilter);
}

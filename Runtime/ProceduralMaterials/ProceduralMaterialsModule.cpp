// The procedural materials' registration (see Core/Startup/EngineModules.def).
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Services/ProceduralTextureServices.h"
#include "Runtime/Core/Startup/EngineModules.h"
#include "Runtime/Core/Utilities/Environment/RuntimeInitialize.h"
#include "Runtime/ProceduralMaterials/ProceduralMaterial.h"
#include "Runtime/ProceduralMaterials/ProceduralTexture.h"
#include "Runtime/ProceduralMaterials/SubstanceArchive.h"
#include "Runtime/ProceduralMaterials/SubstanceSystem.h"

namespace
{
// The static instance below exists whether or not the substance system does, so each method that
// needs the system looks it up on every call.
class SubstanceTextureServices : public ProceduralTextureServices
{
public:
    void Integrate(bool stopping) override
    {
        if (SubstanceSystem* system = GetSubstanceSystem())
            system->Update(stopping ? 1 : 0);
    }
    void BeginLoadBatch() override
    {
        if (SubstanceSystem* system = GetSubstanceSystem())
            system->BeginLoadBatch();
    }
    void ReloadAll(bool unload, bool load) override { ProceduralMaterial::ReloadAll(unload, load); }
    bool IsBatchComplete() override
    {
        SubstanceSystem* system = GetSubstanceSystem();
        // Without a system no batch can be under way, so the answer is true; false would leave a
        // caller that waits for the batch waiting for nothing.
        return !system || system->IsBatchComplete();
    }
};

SubstanceTextureServices s_Services;
}

namespace
{
// Must list the same classes that StartProceduralMaterials overrides, because
// StopProceduralMaterials removes only the overrides named here.
const int kProceduralClasses[] = {ClassID_SubstanceArchive, ClassID_ProceduralMaterial, ClassID_ProceduralTexture};

void StartProceduralMaterials()
{
    OverrideRegisterClassFunction(ClassID_SubstanceArchive, &RegisterClass_SubstanceArchive);
    OverrideRegisterClassFunction(ClassID_ProceduralMaterial, &RegisterClass_ProceduralMaterial);
    OverrideRegisterClassFunction(ClassID_ProceduralTexture, &RegisterClass_ProceduralTexture);
    AddRuntimeInitializeAndCleanup(&CreateSubstanceSystem, &DestroySubstanceSystem);
    // Installed last, once the class overrides and the create and destroy callbacks are in place.
    // StopProceduralMaterials undoes the steps in reverse, so the services leave their slot first.
    // Both calls must pass the same object.
    GetProceduralTextureServicesSlot().Install(&s_Services);
}

void StopProceduralMaterials()
{
    GetProceduralTextureServicesSlot().Uninstall(&s_Services);
    RemoveRuntimeInitializeAndCleanup(&CreateSubstanceSystem, &DestroySubstanceSystem);
    RemoveRegisterClassOverrides(kProceduralClasses, sizeof(kProceduralClasses) / sizeof(kProceduralClasses[0]));
}
}

void RegisterEngineModule_ProceduralMaterials()
{
    // Only hands over the two function pointers; registration itself waits until
    // StartProceduralMaterials is called.
    DeclareEngineModule({"ProceduralMaterials", &StartProceduralMaterials, &StopProceduralMaterials});
}

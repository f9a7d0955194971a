// The meshes' and renderers' registration (see Core/Startup/EngineModules.def).
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Services/RendererServices.h"
#include "Runtime/Core/Startup/EngineModules.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshFilter.h"
#include "Runtime/Meshes/MeshRenderer.h"
#include "Runtime/Meshes/Renderer.h"

namespace
{
// What the engine asks of mesh filters and renderers that this module holds
// already; drawing, bounds and mesh data answer as before (nothing there).
class MeshesRendererServices : public RendererServices
{
public:
    void SetMeshFilterMesh(Orvix::Component& meshFilter, Object* mesh) override
    {
        if (MeshFilter* filter = dynamic_cast<MeshFilter*>(&meshFilter))
            filter->SetSharedMesh(PPtr<Mesh>(dynamic_cast<Mesh*>(mesh)));
    }
    Object* GetMeshFilterMesh(Orvix::Component& meshFilter) override
    {
        MeshFilter* filter = dynamic_cast<MeshFilter*>(&meshFilter);
        return filter != nullptr ? filter->GetMeshPPtr().Dereference() : nullptr;
    }
    Object* GetDefaultMaterial() override { return Orvix::GetDefaultMaterial(); }
    void SetRendererMaterial(Orvix::Component& component, int index, Object* material) override
    {
        Renderer* renderer = dynamic_cast<Renderer*>(&component);
        if (renderer == nullptr || index < 0)
            return;
        if (index >= renderer->GetMaterialCount())
            renderer->SetMaterialCount(index + 1);
        renderer->SetMaterial(PPtr<Orvix::Material>(dynamic_cast<Orvix::Material*>(material)), index);
    }
};

MeshesRendererServices s_MeshesRendererServices;
}

void RegisterEngineModule_Meshes()
{
    OverrideRegisterClassFunction(ClassID_Mesh, &RegisterClass_Mesh);
    OverrideRegisterClassFunction(ClassID_Renderer, &RegisterClass_Renderer);
    OverrideRegisterClassFunction(ClassID_MeshRenderer, &RegisterClass_MeshRenderer, &InitializeClass_MeshRenderer);
    OverrideRegisterClassFunction(ClassID_MeshFilter, &RegisterClass_MeshFilter, &InitializeClass_MeshFilter);
    GetRendererServicesSlot().Install(&s_MeshesRendererServices);
}

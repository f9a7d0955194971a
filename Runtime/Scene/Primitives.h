#pragma once

class Object;
namespace Orvix
{
class GameObject;
class Component;
}

// The primitive shapes scripts create by type (the script-side enumeration).
enum PrimitiveType
{
    kPrimitiveSphere = 0,
    kPrimitiveCapsule = 1,
    kPrimitiveCylinder = 2,
    kPrimitiveCube = 3,
    kPrimitivePlane = 4,
    kPrimitiveQuad = 5,
    kPrimitiveTypeCount = 6
};

// A new active game object of the type (name, Transform, mesh filter with the
// built-in mesh, collider fitted to it, renderer with the default material);
// null for a type outside 0-5.
Orvix::GameObject* CreatePrimitive(int type);

// What a primitive needs from the mesh, renderer and resource subsystems. The
// owners of those classes install the real answers; the default finds no
// built-in resource and no default material and has nothing to assign, so a
// primitive then carries its components without a mesh or material.
class PrimitiveServices
{
public:
    virtual ~PrimitiveServices();
    // The built-in resource of the class with the name, or null.
    virtual Object* GetBuiltinResource(int classID, const char* name);
    // Gives the mesh filter its mesh (null: no mesh).
    virtual void SetMeshFilterMesh(Orvix::Component& meshFilter, Object* mesh);
    // The default material of new renderers, or null.
    virtual Object* GetDefaultMaterial();
    virtual void SetRendererMaterial(Orvix::Component& renderer, int index, Object* material);
};

PrimitiveServices& GetPrimitiveServices();
// Installs services (not owned); null restores the default.
void SetPrimitiveServices(PrimitiveServices* services);

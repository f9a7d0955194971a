/*
 * Builds the primitive shapes from one table. CreatePrimitive picks the row for the type, creates
 * the game object with its components, then assigns the mesh, adjusts the collider and sets the
 * material, in that order, because a collider reset after the mesh is in place can fit itself to
 * it. A component that is not found on the new game object is skipped and the remaining steps
 * still run.
 */
#include "Runtime/Scene/GameObject/Primitives.h"
#include "Runtime/Core/Services/RendererServices.h"

#include "Runtime/Core/Managers/Interfaces/IPhysics.h"
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Scene/GameObject/Component.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/GameObject/GameObjectCreation.h"

using Orvix::Component;
using Orvix::GameObject;

namespace
{
enum ColliderSetup
{
    // The collider stays as its own creation left it.
    kKeepCollider,
    kCapsuleHeightTwo,
    kResetCollider
};

struct PrimitiveDescription
{
    const char* name;
    const char* colliderClassName;
    int colliderClassID;
    const char* meshName;
    ColliderSetup setup;
};

// Indexed directly by PrimitiveType, so the rows must keep the order of the enum: type 3 is the
// Cube row.
const PrimitiveDescription kPrimitives[kPrimitiveShapeCount] = {
    {"Sphere", "SphereCollider", ClassID_SphereCollider, "New-Sphere.fbx", kKeepCollider},
    {"Capsule", "CapsuleCollider", ClassID_CapsuleCollider, "New-Capsule.fbx", kCapsuleHeightTwo},
    {"Cylinder", "CapsuleCollider", ClassID_CapsuleCollider, "New-Cylinder.fbx", kCapsuleHeightTwo},
    {"Cube", "BoxCollider", ClassID_BoxCollider, "Cube.fbx", kResetCollider},
    {"Plane", "MeshCollider", ClassID_MeshCollider, "New-Plane.fbx", kResetCollider},
    {"Quad", "MeshCollider", ClassID_MeshCollider, "Quad.fbx", kResetCollider},
};

const float kPrimitiveCapsuleHeight = 2.0f;
}

GameObject* CreatePrimitive(int type)
{
    // The type arrives as a plain int and indexes the table next, so negative values have to be
    // rejected as well as large ones.
    if (type < 0 || type >= kPrimitiveShapeCount)
        return nullptr;
    const PrimitiveDescription& desc = kPrimitives[type];
    RendererServices& renderers = GetRendererServices();

    // The Transform comes first, as the requirement of the MeshFilter.
    GameObject* go = CreateGameObject(desc.name, "MeshFilter", desc.colliderClassName, "MeshRenderer", nullptr);
    if (go == nullptr)
        return nullptr;

    Component* meshFilter = go->QueryComponentExactClassID(ClassID_MeshFilter);
    if (meshFilter != nullptr)
        renderers.SetMeshFilterMesh(*meshFilter, renderers.GetBuiltinMesh(desc.meshName));

    Component* collider = go->QueryComponentByType(desc.colliderClassID);
    if (collider != nullptr)
    {
        if (desc.setup == kCapsuleHeightTwo)
        {
            GetPhysicsModuleSlot().Get().SetCapsuleColliderHeight(*collider, kPrimitiveCapsuleHeight);
        }
        else if (desc.setup == kResetCollider)
        {
            // Fits the collider to the mesh assigned above.
            ResetAndAwakeNewObject(*collider);
        }
    }

    Component* renderer = go->QueryComponentExactClassID(ClassID_MeshRenderer);
    if (renderer != nullptr)
        renderers.SetRendererMaterial(*renderer, 0, renderers.GetDefaultMaterial());
    return go;
}

#pragma once
#include <cstddef>
#include <cstdint>
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Startup/EngineService.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"

class Object;
struct Matrix4x4f;
typedef struct _MonoObject* ScriptingObjectPtr;

// A rigid body's motion as network synchronisation sends it.
struct RigidbodyState
{
    Vector3f position;
    Quaternionf rotation;
    Vector3f velocity;
    Vector3f angularVelocity;
};

// Heights a terrain hands over for a height field: `count` samples, row
// after row (rows run along x, columns along z).
struct HeightFieldSamples
{
    int rows;
    int columns;
    const int16_t* heights;
    size_t count;
};

// Interface of 3D physics. The module that implements it declares the operations core code calls;
// core code reaches it through GetPhysicsModuleSlot(); until the module installs its implementation
// this base answers, doing nothing. Main thread.
//
// Cooked meshes cross this interface as opaque pointers: the mesh subsystem
// keeps them in its cache and hands them back to be released.
class IPhysics
{
public:
    virtual ~IPhysics() {}

    // Rigidbody (class 54) state: position, rotation, velocity, angular velocity.
    virtual void SetRigidbodyState(Object& /*rigidbody*/, const RigidbodyState& /*state*/) {}
    virtual void GetRigidbodyState(Object& /*rigidbody*/, RigidbodyState& out) { out = RigidbodyState(); }
    virtual Vector3f GetRigidbodyVelocity(Object& /*rigidbody*/) { return Vector3f::zero; }
    virtual Vector3f GetGravity() { return Vector3f::zero; }
    // Sets the height of a CapsuleCollider component.
    virtual void SetCapsuleColliderHeight(Object& /*capsuleCollider*/, float /*height*/) {}
    // The managed Collision of a collision record (message parameter type
    // 100004) for the side it is being sent to; null without the scripting side.
    virtual ScriptingObjectPtr BuildCollision(void* /*collisionRecord*/) { return nullptr; }
    // Instance IDs of a collider's physic material and of a mesh collider's mesh (0 for none).
    virtual int GetColliderMaterial(Object& /*collider*/) { return 0; }
    virtual int GetMeshColliderMesh(Object& /*meshCollider*/) { return 0; }
    // Cooks a mesh (through the renderer service's collision view), with
    // `transform` applied to its vertices when transformFlags is not 0 (bit 2:
    // the transform mirrors, flip the triangles), into a new cooked convex or
    // triangle mesh; null (reported) when the mesh cannot be cooked.
    virtual void* CreateMeshFromMesh(Object& /*mesh*/, bool /*convex*/, const Matrix4x4f& /*transform*/, int /*transformFlags*/)
    {
        return nullptr;
    }
    // The cooked bytes of a mesh for storing; false (the array emptied) on failure.
    [[nodiscard]] virtual bool CookMeshForPlatform(Object& /*mesh*/, bool /*convex*/, int /*targetPlatform*/,
                                                   dynamic_array<uint8_t>& out)
    {
        out.clear();
        return false;
    }
    // A cooked mesh from stored bytes; null (reported) for bytes that are not one.
    virtual void* CreateMeshFromCookedData(bool /*convex*/, const void* /*data*/, size_t /*size*/) { return nullptr; }
    // Drops the mesh subsystem's reference on a cooked mesh made above.
    virtual void ReleaseConvexMesh(void* /*mesh*/) {}
    virtual void ReleaseTriangleMesh(void* /*mesh*/) {}
    // A new height field (opaque, released below); null (reported) when
    // the samples do not fill rows x columns.
    virtual void* CreateHeightField(const HeightFieldSamples& /*samples*/) { return nullptr; }
    virtual void ReleaseHeightField(void* /*heightField*/) {}
    // A skinned-mesh renderer hands its cloth the skinned vertices (`stride`
    // bytes apart; normals may be null; `extra` is unused); with writeBack the
    // cloth's simulated vertices go back into the same buffers at once.
    virtual void SetClothSkinnedData(Object& /*cloth*/, Vector3f* /*positions*/, Vector3f* /*normals*/, void* /*extra*/, int /*stride*/,
                                     bool /*writeBack*/)
    {
    }
    // Frees a block the physics handed out (null is fine).
    virtual void FreeMemory(void* /*block*/) {}
};

EngineServiceSlot<IPhysics>& GetPhysicsModuleSlot();

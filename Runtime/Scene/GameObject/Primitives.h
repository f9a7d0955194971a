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
    kPrimitiveShapeCount = 6
};

// A new active game object of the type (name, Transform, mesh filter with the
// built-in mesh, collider fitted to it, renderer with the default material);
// null for a type outside 0-5.
// The mesh filter gets its built-in mesh and the renderer the default
// material from RendererServices; without a renderer subsystem a primitive
// carries its components without a mesh or material.
Orvix::GameObject* CreatePrimitive(int type);

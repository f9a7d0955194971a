#pragma once

class Object;

// Interface of 3D physics. The module that implements it declares the
// operations core code calls; core code reaches it only through
// GetPhysicsModule() and treats null as an absent module.
class IPhysics
{
public:
    virtual ~IPhysics() {}

    // Sets the height of a CapsuleCollider component.
    virtual void SetCapsuleColliderHeight(Object& /*capsuleCollider*/, float /*height*/) {}
};

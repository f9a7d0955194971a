#pragma once

class Object;

// A curve bound to one property of one object, as the animation system
// resolved it through a custom binding.
struct BoundCurve
{
    Object* targetObject = nullptr;
    int customType = 0;
};

// A custom binding: how the animation system reads and writes a property it
// cannot reach through the object's serialized layout. One object per kind,
// registered with the animation module for a class ID and a custom type.
class IAnimationBinding
{
public:
    virtual ~IAnimationBinding() {}
    virtual float GetFloatValue(const BoundCurve& bind) const = 0;
    virtual void SetFloatValue(const BoundCurve& bind, float value) const = 0;
    // Called after the bound values of an object changed.
    virtual void BoundValuesChanged(const BoundCurve& bind) const = 0;
    virtual int GetObjectReferenceValue(const BoundCurve& bind) const = 0;
    // Whether the property named attribute can be bound, for a float curve
    // (objectReferenceCurve false) or an object-reference curve.
    virtual bool GenerateBinding(const char* attribute, bool objectReferenceCurve, BoundCurve& bind) const = 0;
    // The class ID of the bound value's type.
    virtual int GetValueType(const BoundCurve& bind) const = 0;
};

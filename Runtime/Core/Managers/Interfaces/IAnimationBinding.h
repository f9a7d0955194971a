#pragma once
#include <cstdint>

class Object;

// A curve bound to one property of one object, as the animation system
// resolved it through a custom binding.
struct BoundCurve
{
    Object* targetObject = nullptr;
    int customType = 0;
    int targetInstanceID = 0;      // 0 while unbound
    void* targetPointer = nullptr; // the field's address; a material's index for material values
    int bindType = 0;              // the bind kind in the low 4 bits (animation's CurveBindKind)
    int propertyName = -1;         // material values: the shader property name ID
    uint32_t valueWord = 0;        // custom bindings: what BindValue stored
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
    // Object-reference curves: the bound property takes the object of that instance ID.
    virtual void SetObjectReferenceValue(const BoundCurve& /*bind*/, int /*instanceID*/) const {}
    // Whether the property named attribute can be bound, for a float curve
    // (objectReferenceCurve false) or an object-reference curve.
    [[nodiscard]] virtual bool GenerateBinding(const char* attribute, bool objectReferenceCurve, BoundCurve& bind) const = 0;
    // The class ID of the bound value's type.
    virtual int GetValueType(const BoundCurve& bind) const = 0;
    // Binds a stored attribute word on its target: fills bind.valueWord and
    // returns the value type (as GetValueType), or -1 when it cannot bind.
    virtual int BindValue(Object& /*target*/, uint32_t attribute, BoundCurve& bind) const
    {
        bind.valueWord = attribute;
        return GetValueType(bind);
    }
};

// Internal calls of OrvixEngine.CharacterController.
#include "Runtime/Physics3D/Controllers/CharacterController.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"

bool CharacterController_CUSTOM_INTERNAL_CALL_SimpleMove(ScriptingRef<CharacterController> self, const Vector3f* speed)
{
    CharacterController* native = NativeOrRaise<CharacterController>(self);
    return native != nullptr && native->SimpleMove(*speed);
}

ScriptingEnum<ManagedEnum::CollisionFlags> CharacterController_CUSTOM_INTERNAL_CALL_Move(ScriptingRef<CharacterController> self, const Vector3f* motion)
{
    CharacterController* native = NativeOrRaise<CharacterController>(self);
    return native != nullptr ? static_cast<int>(native->Move(*motion)) : 0;
}

ORVIX_BINDING_GET(CharacterController, CharacterController_Get_Custom_PropIsGrounded, bool, native->IsGrounded())
ORVIX_BINDING_GET_REF(CharacterController, CharacterController_CUSTOM_INTERNAL_get_velocity, Vector3f, native->GetVelocity())
ORVIX_BINDING_GET(CharacterController, CharacterController_Get_Custom_PropCollisionFlags, ScriptingEnum<ManagedEnum::CollisionFlags>, native->GetCollisionFlags())
ORVIX_BINDING_GET(CharacterController, CharacterController_Get_Custom_PropRadius, float, native->GetRadius())
ORVIX_BINDING_SET(CharacterController, CharacterController_Set_Custom_PropRadius, float, native->SetRadius(value))
ORVIX_BINDING_GET(CharacterController, CharacterController_Get_Custom_PropHeight, float, native->GetHeight())
ORVIX_BINDING_SET(CharacterController, CharacterController_Set_Custom_PropHeight, float, native->SetHeight(value))
ORVIX_BINDING_GET_REF(CharacterController, CharacterController_CUSTOM_INTERNAL_get_center, Vector3f, native->GetCenter())
ORVIX_BINDING_SET_REF(CharacterController, CharacterController_CUSTOM_INTERNAL_set_center, Vector3f, native->SetCenter(*value))
ORVIX_BINDING_GET(CharacterController, CharacterController_Get_Custom_PropSlopeLimit, float, native->GetSlopeLimit())
ORVIX_BINDING_SET(CharacterController, CharacterController_Set_Custom_PropSlopeLimit, float, native->SetSlopeLimit(value))
ORVIX_BINDING_GET(CharacterController, CharacterController_Get_Custom_PropStepOffset, float, native->GetStepOffset())
ORVIX_BINDING_SET(CharacterController, CharacterController_Set_Custom_PropStepOffset, float, native->SetStepOffset(value))
ORVIX_BINDING_GET(CharacterController, CharacterController_Get_Custom_PropDetectCollisions, bool, native->GetDetectCollisions())
ORVIX_BINDING_SET(CharacterController, CharacterController_Set_Custom_PropDetectCollisions, bool, native->SetDetectCollisions(value))

void RegisterInternalCalls_OrvixEngineCharacterController()
{
    static const InternalCallEntry kEntries[] = {
        BindInternalCall("OrvixEngine.CharacterController::INTERNAL_CALL_SimpleMove",
                         &CharacterController_CUSTOM_INTERNAL_CALL_SimpleMove),
        BindInternalCall("OrvixEngine.CharacterController::INTERNAL_CALL_Move", &CharacterController_CUSTOM_INTERNAL_CALL_Move),
        BindInternalCall("OrvixEngine.CharacterController::get_isGrounded", &CharacterController_Get_Custom_PropIsGrounded),
        BindInternalCall("OrvixEngine.CharacterController::INTERNAL_get_velocity",
                         &CharacterController_CUSTOM_INTERNAL_get_velocity),
        BindInternalCall("OrvixEngine.CharacterController::get_collisionFlags", &CharacterController_Get_Custom_PropCollisionFlags),
        ORVIX_BIND_PROPERTY("OrvixEngine.CharacterController", "radius", CharacterController_Get_Custom_PropRadius,
                            CharacterController_Set_Custom_PropRadius),
        ORVIX_BIND_PROPERTY("OrvixEngine.CharacterController", "height", CharacterController_Get_Custom_PropHeight,
                            CharacterController_Set_Custom_PropHeight),
        BindInternalCall("OrvixEngine.CharacterController::INTERNAL_get_center", &CharacterController_CUSTOM_INTERNAL_get_center),
        BindInternalCall("OrvixEngine.CharacterController::INTERNAL_set_center", &CharacterController_CUSTOM_INTERNAL_set_center),
        ORVIX_BIND_PROPERTY("OrvixEngine.CharacterController", "slopeLimit", CharacterController_Get_Custom_PropSlopeLimit,
                            CharacterController_Set_Custom_PropSlopeLimit),
        ORVIX_BIND_PROPERTY("OrvixEngine.CharacterController", "stepOffset", CharacterController_Get_Custom_PropStepOffset,
                            CharacterController_Set_Custom_PropStepOffset),
        ORVIX_BIND_PROPERTY("OrvixEngine.CharacterController", "detectCollisions", CharacterController_Get_Custom_PropDetectCollisions,
                            CharacterController_Set_Custom_PropDetectCollisions),
    };
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}

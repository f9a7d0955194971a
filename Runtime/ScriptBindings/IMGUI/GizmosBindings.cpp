// Internal calls of OrvixEngine.Gizmos. Gizmos are an authoring aid: the
// player draws none, keeps no colour or matrix, and checks no argument.

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"

// Gives the managed Gizmos calls something to bind to, so scripts that draw gizmos run on with no
// visible effect. Draw calls and setters return at once with their arguments unread, while the
// colour and matrix getters write a constant through their out pointer. No state links a setter to
// its getter, so calls may come in any order. The registration function at the end pairs each
// managed name with its body.
void Gizmos_CUSTOM_INTERNAL_CALL_DrawLine(const Vector3f*, const Vector3f*)
{
}

void Gizmos_CUSTOM_INTERNAL_CALL_DrawWireSphere(const Vector3f*, float)
{
}

void Gizmos_CUSTOM_INTERNAL_CALL_DrawSphere(const Vector3f*, float)
{
}

void Gizmos_CUSTOM_INTERNAL_CALL_DrawWireCube(const Vector3f*, const Vector3f*)
{
}

void Gizmos_CUSTOM_INTERNAL_CALL_DrawCube(const Vector3f*, const Vector3f*)
{
}

void Gizmos_CUSTOM_INTERNAL_CALL_DrawMesh(ScriptingRef<Mesh>, int, const Vector3f*, const Quaternionf*, const Vector3f*)
{
}

void Gizmos_CUSTOM_INTERNAL_CALL_DrawWireMesh(ScriptingRef<Mesh>, int, const Vector3f*, const Quaternionf*, const Vector3f*)
{
}

void Gizmos_CUSTOM_INTERNAL_CALL_DrawIcon(const Vector3f*, ScriptingStringPtr, bool)
{
}

void Gizmos_CUSTOM_INTERNAL_CALL_DrawGUITexture(const Rectf*, ScriptingRef<Texture>, int, int, int, int, ScriptingRef<Orvix::Material>)
{
}

// Writes through the pointer without a null test, so the caller must supply storage. After a
// script sets red (1, 0, 0, 1), this still yields white (1, 1, 1, 1).
void Gizmos_CUSTOM_INTERNAL_get_color(ColorRGBAf* value)
{
    *value = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
}

void Gizmos_CUSTOM_INTERNAL_set_color(const ColorRGBAf*)
{
}

void Gizmos_CUSTOM_INTERNAL_get_matrix(Matrix4x4f* value)
{
    // Overwrites whatever the caller's matrix held, so it need not be initialised. A script that
    // multiplies its own matrix by this one gets its own back.
    value->SetIdentity();
}

void Gizmos_CUSTOM_INTERNAL_set_matrix(const Matrix4x4f*)
{
}

void Gizmos_CUSTOM_INTERNAL_CALL_DrawFrustum(const Vector3f*, float, float, float, float)
{
}

void RegisterInternalCalls_OrvixEngineGizmos()
{
    // Static storage keeps the table alive after this function returns.
    static const InternalCallEntry kEntries[] = {
        BindInternalCall("OrvixEngine.Gizmos::INTERNAL_CALL_DrawLine", &Gizmos_CUSTOM_INTERNAL_CALL_DrawLine),
        BindInternalCall("OrvixEngine.Gizmos::INTERNAL_CALL_DrawWireSphere", &Gizmos_CUSTOM_INTERNAL_CALL_DrawWireSphere),
        BindInternalCall("OrvixEngine.Gizmos::INTERNAL_CALL_DrawSphere", &Gizmos_CUSTOM_INTERNAL_CALL_DrawSphere),
        BindInternalCall("OrvixEngine.Gizmos::INTERNAL_CALL_DrawWireCube", &Gizmos_CUSTOM_INTERNAL_CALL_DrawWireCube),
        BindInternalCall("OrvixEngine.Gizmos::INTERNAL_CALL_DrawCube", &Gizmos_CUSTOM_INTERNAL_CALL_DrawCube),
        BindInternalCall("OrvixEngine.Gizmos::INTERNAL_CALL_DrawMesh", &Gizmos_CUSTOM_INTERNAL_CALL_DrawMesh),
        BindInternalCall("OrvixEngine.Gizmos::INTERNAL_CALL_DrawWireMesh", &Gizmos_CUSTOM_INTERNAL_CALL_DrawWireMesh),
        BindInternalCall("OrvixEngine.Gizmos::INTERNAL_CALL_DrawIcon", &Gizmos_CUSTOM_INTERNAL_CALL_DrawIcon),
        BindInternalCall("OrvixEngine.Gizmos::INTERNAL_CALL_DrawGUITexture", &Gizmos_CUSTOM_INTERNAL_CALL_DrawGUITexture),
        BindInternalCall("OrvixEngine.Gizmos::INTERNAL_get_color", &Gizmos_CUSTOM_INTERNAL_get_color),
        BindInternalCall("OrvixEngine.Gizmos::INTERNAL_set_color", &Gizmos_CUSTOM_INTERNAL_set_color),
        BindInternalCall("OrvixEngine.Gizmos::INTERNAL_get_matrix", &Gizmos_CUSTOM_INTERNAL_get_matrix),
        BindInternalCall("OrvixEngine.Gizmos::INTERNAL_set_matrix", &Gizmos_CUSTOM_INTERNAL_set_matrix),
        BindInternalCall("OrvixEngine.Gizmos::INTERNAL_CALL_DrawFrustum", &Gizmos_CUSTOM_INTERNAL_CALL_DrawFrustum),
    };
    // The division gives the entry count, 14 here, so a new row needs no other edit. It works only
    // while kEntries is a true array, not a pointer.
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}

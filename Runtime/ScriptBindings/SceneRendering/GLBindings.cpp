// Internal calls of OrvixEngine.GL: the device's immediate mode, its
// matrices and a few switches. PushMatrix and PopMatrix keep the matrix
// stacks of their own here (view, world, projection) so scripts can nest them.

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Services/ShaderServices.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/Mono/Interop/ScriptingObjects.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"
#include "Runtime/SceneRendering/Sky/SkyboxRendering.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"

namespace
{
// The view, world and projection stacks move together, so they share one
// count: sixteen entries, the count starting at 1 over identity bottom
// entries. A push writes the top entries before raising the count, so
// fifteen pushes nest; a refused push or pop reports once for all three.
class ScriptMatrixStacks
{
public:
    enum { kDepth = 16 };
    // Starting at 1 keeps m_Count - 1 a valid index from the outset, so the Top accessors need no
    // empty case.
    ScriptMatrixStacks() : m_Count(1) {}
    void Push(const Matrix4x4f& view, const Matrix4x4f& world, const Matrix4x4f& projection)
    {
        // The fifteenth push raises the count from 15 to 16; the next one stops here before
        // writing, so the saved matrices stay intact.
        if (m_Count >= kDepth)
        {
            ErrorString("Matrix stack full depth reached");
            return;
        }
        // The matrices go into the current top entry, and only then does the count rise. From a
        // count of 1, a push fills entry 0 and makes the count 2. Until the matching pop, the Top
        // accessors read entry 1, not the values just saved.
        Entry& top = m_Entries[m_Count - 1];
        top.view = view;
        top.world = world;
        top.projection = projection;
        ++m_Count;
    }
    void Pop()
    {
        if (m_Count <= 1)
        {
            ErrorString("Matrix stack empty");
            return;
        }
        // Lowering the count is the whole pop. Nothing is cleared, and the entry that becomes the
        // top is the one the matching push filled.
        --m_Count;
    }
    // The reference points into m_Entries, so a later push can overwrite what it refers to. Use it
    // at once or copy it.
    const Matrix4x4f& TopView() const { return m_Entries[m_Count - 1].view; }
    const Matrix4x4f& TopWorld() const { return m_Entries[m_Count - 1].world; }
    const Matrix4x4f& TopProjection() const { return m_Entries[m_Count - 1].projection; }

private:
    struct Entry
    {
        Matrix4x4f view, world, projection; // default-constructed to the identity
    };
    Entry m_Entries[kDepth];
    int m_Count;
};

// One instance serves all script calls, so pushes and pops from different scripts nest in the same
// sixteen entries and must balance overall.
ScriptMatrixStacks s_MatrixStacks;

// Scripts may call GL before any device exists (batch mode): nothing happens then.
GfxDevice* ScriptDevice()
{
    return IsGfxDevicePresent() ? &GetGfxDevice() : nullptr;
}
}

void GL_CUSTOM_Vertex3(float x, float y, float z)
{
    if (GfxDevice* device = ScriptDevice())
        device->ImmediateVertex(x, y, z);
}

void GL_CUSTOM_INTERNAL_CALL_Vertex(Vector3f* v)
{
    // Forwards to the three-float version, which does the device test. The pointer is read before
    // that test, so it must be valid even when no device exists.
    GL_CUSTOM_Vertex3(v->x, v->y, v->z);
}

void GL_CUSTOM_INTERNAL_CALL_Color(ColorRGBAf* c)
{
    if (GfxDevice* device = ScriptDevice())
        device->ImmediateColor(c->r, c->g, c->b, c->a);
}

void GL_CUSTOM_TexCoord3(float x, float y, float z)
{
    if (GfxDevice* device = ScriptDevice())
        device->ImmediateTexCoordAll(x, y, z);
}

void GL_CUSTOM_INTERNAL_CALL_TexCoord(Vector3f* v)
{
    GL_CUSTOM_TexCoord3(v->x, v->y, v->z);
}

void GL_CUSTOM_TexCoord2(float x, float y)
{
    // Fills the third coordinate with 0, so the two- and three-component calls end in the same
    // device call.
    GL_CUSTOM_TexCoord3(x, y, 0.0f);
}

void GL_CUSTOM_MultiTexCoord3(int unit, float x, float y, float z)
{
    // Sets the coordinate of one unit, where TexCoord3 goes through ImmediateTexCoordAll. The unit
    // number is handed on without a range check.
    if (GfxDevice* device = ScriptDevice())
        device->ImmediateTexCoord(unit, x, y, z);
}

void GL_CUSTOM_MultiTexCoord2(int unit, float x, float y)
{
    GL_CUSTOM_MultiTexCoord3(unit, x, y, 0.0f);
}

void GL_CUSTOM_INTERNAL_CALL_MultiTexCoord(int unit, Vector3f* v)
{
    GL_CUSTOM_MultiTexCoord3(unit, v->x, v->y, v->z);
}

// Accepts only the modes 1, 4, 5 and 7 and translates them to the device's primitive types. The
// mode is judged before the device is looked up, so a wrong value raises even when there is no
// device to draw with.
void GL_CUSTOM_Begin(int mode)
{
    GfxPrimitiveType type;
    switch (mode)
    {
    case 1:
        type = kPrimitiveLines;
        break;
    case 4:
        type = kPrimitiveTriangles;
        break;
    case 5:
        type = kPrimitiveTriangleStrip;
        break;
    case 7:
        type = kPrimitiveQuads;
        break;
    default:
        RaiseOrvixException("Invalid mode for GL.Begin");
        return;
    }
    // The bindings of the current shader pass are fetched at this moment, so the script has to set
    // its pass before calling Begin.
    if (GfxDevice* device = ScriptDevice())
        device->ImmediateBegin(type, GetShaderServices().GetCurrentPassBindings());
}

void GL_CUSTOM_End()
{
    if (GfxDevice* device = ScriptDevice())
        device->ImmediateEnd();
}

void GL_CUSTOM_LoadOrtho()
{
    // Nothing is saved on the script stacks here. A script that wants its earlier matrices back
    // must call PushMatrix first and PopMatrix afterwards.
    if (GfxDevice* device = ScriptDevice())
        LoadUnitOrthoProjection(-1.0f, 100.0f, false, *device);
}

void GL_CUSTOM_LoadPixelMatrix()
{
    GfxDevice* device = ScriptDevice();
    CameraManager* manager = GetCameraManagerPtr();
    // The pixel rectangle comes from the camera being current at the time of the call. With no
    // manager or no current camera the matrices stay as they are, without an error.
    Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
    if (device != nullptr && camera != nullptr)
        LoadPixelMatrix(camera->GetPixelRect(), *device, true, false);
}

void GL_CUSTOM_LoadPixelMatrixArgs(float left, float right, float bottom, float top)
{
    // Turns four edges into origin and size: left 10, right 110, bottom 20, top 70 become
    // Rectf(10, 20, 100, 50). Edges given in reverse order produce a negative size, which is
    // passed on as it is.
    if (GfxDevice* device = ScriptDevice())
        LoadPixelMatrix(Rectf(left, bottom, right - left, top - bottom), *device, true, false);
}

void GL_CUSTOM_INTERNAL_CALL_Viewport(Rectf* rect)
{
    if (GfxDevice* device = ScriptDevice())
        SetViewportFromRect(*device, *rect);
}

void GL_CUSTOM_INTERNAL_CALL_LoadProjectionMatrix(Matrix4x4f* matrix)
{
    if (GfxDevice* device = ScriptDevice())
        device->SetProjectionMatrix(*matrix);
}

void GL_CUSTOM_LoadIdentity()
{
    if (GfxDevice* device = ScriptDevice())
        device->SetViewMatrix(Matrix4x4f()); // the identity
}

void GL_CUSTOM_INTERNAL_get_modelview(Matrix4x4f* out)
{
    // Reads the combined world and view matrix, while the setter below writes the view matrix
    // alone. Without a device, *out keeps what the caller had in it.
    if (GfxDevice* device = ScriptDevice())
        device->GetWorldViewMatrix(*out);
}

void GL_CUSTOM_INTERNAL_set_modelview(Matrix4x4f* matrix)
{
    if (GfxDevice* device = ScriptDevice())
        device->SetViewMatrix(*matrix);
}

void GL_CUSTOM_INTERNAL_CALL_MultMatrix(Matrix4x4f* matrix)
{
    // The matrix replaces the device's world matrix; no product with the current one is formed
    // here.
    if (GfxDevice* device = ScriptDevice())
        device->SetWorldMatrix(*matrix);
}

void GL_CUSTOM_PushMatrix()
{
    Matrix4x4f view, world, projection;
    // Without a device the three matrices are still pushed, as identities. That way pushes and
    // pops stay balanced in batch mode too.
    view.SetIdentity();
    world.SetIdentity();
    projection.SetIdentity();
    if (GfxDevice* device = ScriptDevice())
    {
        device->GetViewMatrix(view);
        device->GetWorldMatrix(world);
        device->GetProjectionMatrix(projection);
    }
    s_MatrixStacks.Push(view, world, projection);
}

void GL_CUSTOM_PopMatrix()
{
    // The pop has to come before the reads, because the saved values lie one entry below the top
    // that the push left. A refused pop reports its error and leaves the count at 1, and entry 0
    // is then loaded into the device.
    s_MatrixStacks.Pop();
    if (GfxDevice* device = ScriptDevice())
    {
        device->SetViewMatrix(s_MatrixStacks.TopView());
        device->SetWorldMatrix(s_MatrixStacks.TopWorld());
        device->SetProjectionMatrix(s_MatrixStacks.TopProjection());
    }
}

Matrix4x4f GL_CUSTOM_INTERNAL_CALL_GetGPUProjectionMatrix(Matrix4x4f* projection, bool renderIntoTexture)
{
    // Works on a copy, so the script's own matrix is not changed. Without a device that copy is
    // returned unconverted.
    Matrix4x4f result = *projection;
    if (GfxDevice* device = ScriptDevice())
    {
        const bool openGL = device->UsesOpenGLDepthRange();
        // The last argument is true only for rendering into a texture on a device without the
        // OpenGL depth range. With that range it is false whatever the script asked for.
        device->CalculateDeviceProjection(result, openGL, renderIntoTexture && !openGL);
    }
    return result;
}

bool GL_CUSTOM_get_wireframe()
{
    GfxDevice* device = ScriptDevice();
    // Without a device the switch reads as false. The setter does nothing in that case either, so
    // a value set before the device exists is not remembered. The sRGB and culling switches below
    // work the same way.
    return device != nullptr && device->GetWireframe();
}

void GL_CUSTOM_set_wireframe(bool wire)
{
    if (GfxDevice* device = ScriptDevice())
        device->SetWireframe(wire);
}

bool GL_CUSTOM_get_sRGBWrite()
{
    GfxDevice* device = ScriptDevice();
    return device != nullptr && device->GetSRGBWrite();
}

void GL_CUSTOM_set_sRGBWrite(bool enable)
{
    if (GfxDevice* device = ScriptDevice())
        device->SetSRGBWrite(enable);
}

bool GL_CUSTOM_get_invertCulling()
{
    GfxDevice* device = ScriptDevice();
    return device != nullptr && device->GetInvertCulling();
}

void GL_CUSTOM_set_invertCulling(bool invert)
{
    if (GfxDevice* device = ScriptDevice())
        device->SetInvertCulling(invert);
}

void GL_CUSTOM_INTERNAL_CALL_Internal_Clear(bool clearDepth, bool clearColor, ColorRGBAf* color, float depth)
{
    GfxDevice* device = ScriptDevice();
    if (device == nullptr)
        return;
    // Either part can be left out. The depth flag takes the stencil with it, and with both
    // arguments false the flags are 0 but the device is still called.
    const uint32_t flags = (clearColor ? uint32_t(kGfxClearColor) : 0u) | (clearDepth ? uint32_t(kGfxClearDepthStencil) : 0u);
    // Only the viewport is cleared: the scissor limits the device's clear to it.
    device->SetScissorRect(device->GetViewport());
    // The colour pointer is used even when clearColor is false, so it must be valid either way.
    device->Clear(flags, color->GetPtr(), depth, 0);
    // The scissor is off after this call, whatever its state was before.
    device->DisableScissor();
}

void GL_CUSTOM_ClearWithSkybox(bool clearDepth, ScriptingRef<Camera> camera)
{
    // The camera is converted without the raising variant, so a null camera causes no exception at
    // this point.
    if (ScriptDevice() != nullptr)
        ClearWithSkybox(clearDepth, ObjectCast<Camera>(ScriptingObjectToObject(camera)));
}

void GL_CUSTOM_InvalidateState()
{
    // Saves the three matrices around the invalidation, so the script finds them unchanged
    // afterwards. This uses one stack level, which counts towards the fifteen that can nest.
    GL_CUSTOM_PushMatrix();
    if (GfxDevice* device = ScriptDevice())
        device->InvalidateState();
    GL_CUSTOM_PopMatrix();
}

void GL_CUSTOM_IssuePluginEvent(int eventID)
{
    if (GfxDevice* device = ScriptDevice())
        device->IssuePluginEvent(eventID);
}

void RegisterInternalCalls_OrvixEngineGL()
{
    // SetRevertBackfacing is a second managed name for the invertCulling setter, so both act on
    // the same device switch.
    static const InternalCallEntry kEntries[] = {
        BindInternalCall("OrvixEngine.GL::Vertex3", &GL_CUSTOM_Vertex3),
        BindInternalCall("OrvixEngine.GL::INTERNAL_CALL_Vertex", &GL_CUSTOM_INTERNAL_CALL_Vertex),
        BindInternalCall("OrvixEngine.GL::INTERNAL_CALL_Color", &GL_CUSTOM_INTERNAL_CALL_Color),
        BindInternalCall("OrvixEngine.GL::INTERNAL_CALL_TexCoord", &GL_CUSTOM_INTERNAL_CALL_TexCoord),
        BindInternalCall("OrvixEngine.GL::TexCoord2", &GL_CUSTOM_TexCoord2),
        BindInternalCall("OrvixEngine.GL::TexCoord3", &GL_CUSTOM_TexCoord3),
        BindInternalCall("OrvixEngine.GL::MultiTexCoord2", &GL_CUSTOM_MultiTexCoord2),
        BindInternalCall("OrvixEngine.GL::MultiTexCoord3", &GL_CUSTOM_MultiTexCoord3),
        BindInternalCall("OrvixEngine.GL::INTERNAL_CALL_MultiTexCoord", &GL_CUSTOM_INTERNAL_CALL_MultiTexCoord),
        BindInternalCall("OrvixEngine.GL::Begin", &GL_CUSTOM_Begin),
        BindInternalCall("OrvixEngine.GL::End", &GL_CUSTOM_End),
        BindInternalCall("OrvixEngine.GL::LoadOrtho", &GL_CUSTOM_LoadOrtho),
        BindInternalCall("OrvixEngine.GL::LoadPixelMatrix", &GL_CUSTOM_LoadPixelMatrix),
        BindInternalCall("OrvixEngine.GL::LoadPixelMatrixArgs", &GL_CUSTOM_LoadPixelMatrixArgs),
        BindInternalCall("OrvixEngine.GL::INTERNAL_CALL_Viewport", &GL_CUSTOM_INTERNAL_CALL_Viewport),
        BindInternalCall("OrvixEngine.GL::INTERNAL_CALL_LoadProjectionMatrix",
                         &GL_CUSTOM_INTERNAL_CALL_LoadProjectionMatrix),
        BindInternalCall("OrvixEngine.GL::LoadIdentity", &GL_CUSTOM_LoadIdentity),
        BindInternalCall("OrvixEngine.GL::INTERNAL_get_modelview", &GL_CUSTOM_INTERNAL_get_modelview),
        BindInternalCall("OrvixEngine.GL::INTERNAL_set_modelview", &GL_CUSTOM_INTERNAL_set_modelview),
        BindInternalCall("OrvixEngine.GL::INTERNAL_CALL_MultMatrix", &GL_CUSTOM_INTERNAL_CALL_MultMatrix),
        BindInternalCall("OrvixEngine.GL::PushMatrix", &GL_CUSTOM_PushMatrix),
        BindInternalCall("OrvixEngine.GL::PopMatrix", &GL_CUSTOM_PopMatrix),
        BindInternalCall("OrvixEngine.GL::INTERNAL_CALL_GetGPUProjectionMatrix",
                         &GL_CUSTOM_INTERNAL_CALL_GetGPUProjectionMatrix),
        ORVIX_BIND_PROPERTY("OrvixEngine.GL", "wireframe", GL_CUSTOM_get_wireframe, GL_CUSTOM_set_wireframe),
        ORVIX_BIND_PROPERTY("OrvixEngine.GL", "sRGBWrite", GL_CUSTOM_get_sRGBWrite, GL_CUSTOM_set_sRGBWrite),
        ORVIX_BIND_PROPERTY("OrvixEngine.GL", "invertCulling", GL_CUSTOM_get_invertCulling,
                            GL_CUSTOM_set_invertCulling),
        BindInternalCall("OrvixEngine.GL::SetRevertBackfacing", &GL_CUSTOM_set_invertCulling),
        BindInternalCall("OrvixEngine.GL::INTERNAL_CALL_Internal_Clear", &GL_CUSTOM_INTERNAL_CALL_Internal_Clear),
        BindInternalCall("OrvixEngine.GL::ClearWithSkybox", &GL_CUSTOM_ClearWithSkybox),
        BindInternalCall("OrvixEngine.GL::InvalidateState", &GL_CUSTOM_InvalidateState),
        BindInternalCall("OrvixEngine.GL::IssuePluginEvent", &GL_CUSTOM_IssuePluginEvent),
    };
    // The count comes from the finished array, so the ORVIX_BIND_PROPERTY lines need no counting
    // by hand.
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}

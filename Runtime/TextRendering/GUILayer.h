#pragma once
#include <cstdint>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Scene/Behaviour/Behaviour.h"
#include "Runtime/Serialization/Transfer/SerializeMacros.h"

class Camera;
class Texture;
namespace Orvix
{
class Material;
}

namespace TextRenderingPrivate
{
// Class 133 (abstract): a screen-space element placed by its transform's
// position in viewport units and drawn by the camera's GUILayer. Enabling and
// disabling only queue a change of the element registry; the next layer
// render applies it.
class GUIElement : public Behaviour
{
public:
    explicit GUIElement(MemLabelIdentifier label);
    ORVIX_DECLARE_CLASS_ID(GUIElement)
    DECLARE_OBJECT_SERIALIZE()

    virtual void RenderGUIElement(const Rectf& pixelRect) = 0;
    // The element's rectangle in screen pixels (y up).
    virtual Rectf GetScreenRect(const Rectf& pixelRect) = 0;
    // Left and bottom edges inside, right and top edges outside.
    bool HitTest(const Vector2f& point, const Rectf& pixelRect);

protected:
    void AddToManager() override;
    void RemoveFromManager() override;
};

// Class 92: on a camera, draws the enabled GUI elements of the camera's
// layers after the camera's scene, and answers which element lies under a
// screen point.
class GUILayer : public Behaviour
{
public:
    explicit GUILayer(MemLabelIdentifier label);
    ORVIX_DECLARE_CLASS_ID(GUILayer)
    DECLARE_OBJECT_SERIALIZE()

    void RenderGUILayer();
    // Null when no element of the camera's layers (layer 2 never) is under the point.
    GUIElement* HitTest(const Vector2f& screenPosition);

protected:
    void AddToManager() override {}
    void RemoveFromManager() override {}
};

// Draws the texture as one quad (all borders 0) or a nine-slice, in the
// current pixel projection (screen space, y down), with the material or the
// built-in GUI texture material. Null texture: "DrawGUITexture: texture is null".
void DrawGUITexture(const Rectf& screenRect, Texture* texture, const Rectf& sourceRect, int leftBorder,
                    int rightBorder, int topBorder, int bottomBorder, const ColorRGBA32& color,
                    Orvix::Material* material);
void DrawGUITexture(const Rectf& screenRect, Texture* texture, const ColorRGBA32& color, Orvix::Material* material);
void DrawGUITexture(const Rectf& screenRect, Texture* texture, int leftBorder, int rightBorder, int topBorder,
                    int bottomBorder, const ColorRGBA32& color, Orvix::Material* material);

// Draws 16 or 4 vertices of 24 bytes (position, colour, uv) with the indices
// through the device's dynamic buffer, once for each pass of the material.
struct GUIVertex
{
    float x, y, z;
    ColorRGBA32 color;
    float u, v;
};
static_assert(sizeof(GUIVertex) == 24, "GUI vertices are 24 bytes");
void DrawGUIVertices(const GUIVertex* vertices, int vertexCount, const uint16_t* indices, int indexCount,
                     Orvix::Material& material);

// The shared GUI texture material (hide flags 61), made on first use; null
// when the built-in "Internal-GUITexture.shader" is missing.
Orvix::Material* GetGUITextureMaterial();

// Class registration; the class cleanup destroys the shared GUI texture material.
void RegisterClass_GUIElement();
void RegisterClass_GUILayer();
void CleanupClass_GUILayer();
// The registry of enabled GUI elements the layers draw, made by the module's
// start (engine start) and destroyed by its cleanup; null outside them, when
// elements are neither recorded nor drawn.
void CreateGUIElementRegistry();
void DestroyGUIElementRegistry();
bool HasGUIElementRegistry();
// The camera hook: renders the camera's enabled GUILayer, if any.
void RenderCameraGUILayer(Camera& camera);
}

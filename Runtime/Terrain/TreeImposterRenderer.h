#pragma once
#include <vector>
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Terrain/TreeImposterLayout.h"

class Camera;
class Light;
class RenderTexture;
class TreeDatabase;
namespace Orvix
{
class GameObject;
}

// The pictures far terrain trees are drawn with: each prototype seen from
// the drawing camera's pitch and yaw, drawn into its strip of one shared
// texture by a hidden orthographic camera whenever the view turned.
class TreeImposterRenderer
{
public:
    explicit TreeImposterRenderer(const TreeDatabase& database);
    ~TreeImposterRenderer();
    TreeImposterRenderer(const TreeImposterRenderer&) = delete;
    TreeImposterRenderer& operator=(const TreeImposterRenderer&) = delete;

    // False without render textures: then there are no pictures at all.
    bool IsSupported() const { return m_Supported; }
    // Draws the pictures again when the view turned (sun: the light they
    // are lit by, or null); true when the texture in use changed.
    bool UpdateImposters(Camera& camera, const Light* sun);
    // k1 = 1 - cos(pitch) and the squash factor, from the last drawing's pitch.
    void GetBillboardFade(float fade[2]) const { ComputeTreeBillboardFade(m_View.lastPitch, fade); }

    RenderTexture* GetTexture() const { return m_View.usingMipmapped ? m_MipmappedTexture : m_Texture; }
    // Each prototype's strip (x, y, width, height), normalised.
    const std::vector<Rectf>& GetAreas() const { return m_Areas; }
    int GetWidth() const { return m_Width; }
    // The imposter camera's camera-to-world matrix after the last drawing.
    const Matrix4x4f& GetImposterMatrix() const { return m_ImposterMatrix; }
    bool HasAngles() const { return m_View.hasAngles; }
    // How many times the pictures were drawn.
    int GetDrawCount() const { return m_DrawCount; }

private:
    void DrawPrototype(size_t index);

    const TreeDatabase& m_Database;
    std::vector<Rectf> m_Areas;
    Orvix::GameObject* m_CameraObject = nullptr;
    Camera* m_Camera = nullptr;
    RenderTexture* m_Texture = nullptr;
    RenderTexture* m_MipmappedTexture = nullptr;
    bool m_Supported = false;
    TreeImposterViewState m_View;
    int m_Width = 0;
    Matrix4x4f m_ImposterMatrix;
    int m_DrawCount = 0;
};

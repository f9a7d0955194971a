/*
 * Draws the GI debug view straight through the device's immediate mode: a framed texture overlay
 * with an optional UV layout, and the edges of a bounding box. The overlay computes its size,
 * draws a coloured quad, draws the texture over it one pixel further in, and adds the UV lines
 * last in the same viewport. Materials come from a small cache of instance IDs, and a missing
 * material or pass skips just the drawing that needs it. The overlay changes viewport, sRGB write
 * and matrices, and puts them back before it returns.
 */
#include "Runtime/GI/Enlighten/GIDebugDrawing.h"

#include <algorithm>
#include <vector>

#include "Runtime/Core/Geometry/AABB.h"
#include "Runtime/Core/Managers/ColorSpace.h"
#include "Runtime/Core/Managers/Interfaces/ITerrainManager.h"
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Services/ShaderServices.h"
#include "Runtime/GI/Enlighten/GIMetaPass.h"
#include "Runtime/GfxDevice/Batching/DrawUtil.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Shaders/ShaderPropertyName.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Meshes/Renderers/MeshRenderer.h"
#include "Runtime/Meshes/Mesh/VertexData.h"
#include "Runtime/SceneRendering/RenderLoops/HiddenMaterials.h"
#include "Runtime/SceneRendering/Settings/LightmapSettings.h"
#include "Runtime/Shaders/Glintor/PropertySheet.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Textures/Texture/Texture2D.h"

namespace
{
// Instance IDs of the cached materials, 0 until one is made. The colour material serves both the
// frame and the bounds, so each sets its colour before every draw.
int s_TextureUVMaterial = 0;
int s_ColorMaterial = 0;
int s_UVLayoutMaterial = 0;

const ColorRGBAf kFrameColor(0.949f, 0.722f, 0.267f, 1.0f);
const ColorRGBAf kBoundsColor(0.490f, 0.690f, 0.980f, 0.373f);

struct DebugNames
{
    int mainTex, staticUV1, decodeHDR, convertToLinear, color;
    DebugNames()
        : mainTex(FastPropertyName::Intern("_MainTex")), staticUV1(FastPropertyName::Intern("_StaticUV1")),
          decodeHDR(FastPropertyName::Intern("_Decode_HDR")),
          convertToLinear(FastPropertyName::Intern("_ConvertToLinearSpace")), color(FastPropertyName::Intern("_Color"))
    {
    }
};

const DebugNames& Names()
{
    // Built on the first call instead of at program start, so the names are interned only once
    // drawing begins.
    static const DebugNames names;
    return names;
}

// The view's material of a shader, made again when the shader it was made
// from is gone (shaders can be unloaded and loaded again).
Orvix::Material* DebugMaterial(const char* shaderName, int& cachedMaterialID)
{
    Orvix::Material* material = GetHiddenMaterialForShader(shaderName, cachedMaterialID);
    // A null material goes back to the caller, who must test for it; one that still has its
    // runtime shader is reused.
    if (material == nullptr || material->GetRuntimeShader(false) != nullptr)
        return material;
    DestroySingleObject(material);
    // The ID must be cleared after the destruction, so that the next lookup starts afresh instead
    // of with the dead material's ID.
    cachedMaterialID = 0;
    return GetHiddenMaterialForShader(shaderName, cachedMaterialID);
}

const VertexInputBindings* SetFirstPass(Orvix::Material& material)
{
    return material.SetPass(0, Glintor::GetGlobalShaderState(), material.GetActiveSubShaderIndex());
}

// A unit quad over the viewport (the unit projection is set).
void DrawUnitQuad(GfxDevice& device, const VertexInputBindings* bindings)
{
    device.ImmediateBegin(kPrimitiveQuads, bindings);
    // Each corner serves as position and as texture coordinate, so the whole texture lands on the
    // whole viewport.
    const float corners[4][2] = {{0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}};
    for (const auto& c : corners)
    {
        device.ImmediateTexCoordAll(c[0], c[1], 0.0f);
        device.ImmediateVertex(c[0], c[1], 0.0f);
    }
    device.ImmediateEnd();
}

// The mesh's lightmap UVs (the second set, else the first) and its
// triangles' edges as line pairs; nothing for a mesh whose data is gone.
void CollectUVEdges(const Mesh& mesh, std::vector<float>& uvs, std::vector<uint32_t>& edges)
{
    const int vertices = mesh.GetVertexCount();
    // Both lists stay empty here, and the caller takes empty edges as nothing to draw.
    if (vertices <= 0)
        return;
    const bool hasUV1 = (mesh.GetChannelMask() & (1u << VertexChannel::UV1)) != 0;
    uvs.assign(static_cast<size_t>(vertices) * 2, 0.0f);
    mesh.ExtractUV(hasUV1 ? 1 : 0, uvs.data(), 2);
    std::vector<uint32_t> indices;
    for (size_t submesh = 0; submesh < mesh.GetSubMeshCount(); ++submesh)
    {
        mesh.GetIndices(submesh, indices);
        // Steps through whole triangles; one or two indices left over at the end are ignored.
        for (size_t t = 0; t + 2 < indices.size(); t += 3)
        {
            const uint32_t a = indices[t], b = indices[t + 1], c = indices[t + 2];
            // The caller looks up the UVs with these indices unchecked, so a triangle that names a
            // vertex outside the mesh must be dropped here.
            if (std::max(a, std::max(b, c)) >= static_cast<uint32_t>(vertices))
                continue;
            // Triangle 0, 1, 2 becomes the pairs 0-1, 1-2 and 2-0. An edge shared by two triangles
            // is listed twice.
            edges.insert(edges.end(), {a, b, b, c, c, a});
        }
    }
}

// The renderer's realtime lightmap-UV layout in its system's image: line
// edges placed by its rectangle of the system (GLES has no wireframe mode).
void DrawUVLayout(GfxDevice& device, Object& renderer)
{
    Orvix::Material* material = DebugMaterial("Hidden/GIDebug/UV1sAsPositions", s_UVLayoutMaterial);
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    if (material == nullptr || settings == nullptr)
        return;
    const EnlightenRendererInformation* info =
        settings->GetEnlightenSceneMapping().FindRendererInformation(renderer.GetInstanceID());
    Mesh* mesh = nullptr;
    if (const MeshRenderer* meshRenderer = ObjectCast<MeshRenderer>(&renderer))
        mesh = meshRenderer->GetSharedMesh();
    else if (renderer.GetClassID() == ClassID_Terrain)
        mesh = static_cast<Mesh*>(GetTerrainManagerModuleSlot().Get().GetTerrainQuadMesh(&renderer));
    if (info == nullptr || mesh == nullptr)
        return;
    std::vector<float> uvs;
    std::vector<uint32_t> edges;
    CollectUVEdges(*mesh, uvs, edges);
    if (edges.empty())
        return;
    // Colour, UV switch and rectangle are all set before the pass is applied, so that the pass
    // picks them up for the lines that follow.
    material->SetColor(Names().color, kFrameColor);
    material->SetFloat(Names().staticUV1, 0.0f);
    SetGIBuiltinVector("orvix_DynamicLightmapST", info->dynamicLightmapSTInSystem.GetPtr());
    const VertexInputBindings* bindings = SetFirstPass(*material);
    if (bindings == nullptr)
        return;
    device.ImmediateBegin(kPrimitiveLines, bindings);
    for (uint32_t v : edges)
    {
        // The UV is sent both as texture coordinate 1 and as position, so the lines are laid out
        // in UV space and not in the mesh's own space.
        device.ImmediateTexCoord(1, uvs[v * 2], uvs[v * 2 + 1], 0.0f);
        device.ImmediateVertex(uvs[v * 2], uvs[v * 2 + 1], 0.0f);
    }
    device.ImmediateEnd();
}
}

void GetGIDebugOverlaySize(int width, int height, float scale, const RectInt& cameraRect, int& outWidth, int& outHeight)
{
    // The texture's own size is the answer for a scale of 0 or less, and it also guards the
    // division below against an empty texture.
    outWidth = width;
    outHeight = height;
    if (scale <= 0.0f || width <= 0 || height <= 0)
        return;
    const float areaW = std::max(0.0f, static_cast<float>(cameraRect.width - 10)) * scale;
    const float areaH = std::max(0.0f, static_cast<float>(cameraRect.height - 10)) * scale;
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    // Fits the width first and falls back to the height. A camera rectangle of 810 x 610 at scale
    // 0.5 gives an area of 400 x 300: a 1024 x 512 texture has aspect 2 and becomes 400 x 200,
    // while a square one would need 400 rows and so becomes 300 x 300.
    if (areaW / aspect <= areaH)
    {
        outWidth = static_cast<int>(areaW);
        outHeight = static_cast<int>(areaW / aspect);
    }
    else
    {
        outWidth = static_cast<int>(areaH * aspect);
        outHeight = static_cast<int>(areaH);
    }
}

void DrawGIDebugTexture(Texture2D& texture, int kind, Object* renderer, float scale, const RectInt& cameraRect)
{
    Orvix::Material* frame = DebugMaterial("Unlit/Color", s_ColorMaterial);
    Orvix::Material* textured = DebugMaterial("Hidden/GIDebug/TextureUV", s_TextureUVMaterial);
    GfxDevice& device = GetGfxDevice();
    // Viewport and sRGB write are saved by hand and restored at the end, so a return added in
    // between would have to restore them too.
    const RectInt viewport = device.GetViewport();
    const bool srgb = device.GetSRGBWrite();
    const bool linear = GetActiveColorSpace() == kLinearColorSpace;
    if (linear)
        device.SetSRGBWrite(true);
    int width = 0;
    int height = 0;
    GetGIDebugOverlaySize(texture.GetDataWidth(), texture.GetDataHeight(), scale, cameraRect, width, height);
    {
        // The matrices are restored when this block closes, so everything drawn with the unit
        // projection has to stay inside it.
        SavedDeviceMatrices saved;
        Matrix4x4f projection;
        // Maps 0 to 1 on both axes onto the current viewport; the quads and the UV lines are then
        // placed by changing the viewport alone.
        projection.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 1.0f);
        device.SetProjectionMatrix(projection);
        device.SetViewMatrix(Matrix4x4f());
        device.SetWorldMatrix(Matrix4x4f());
        // Scale 1 and offset 0 leave the UVs unchanged for the texture quad. The UV layout later
        // replaces the dynamic vector with the renderer's rectangle, which is one reason it is
        // drawn last.
        const float unitST[4] = {1.0f, 1.0f, 0.0f, 0.0f};
        SetGIBuiltinVector("orvix_LightmapST", unitST);
        SetGIBuiltinVector("orvix_DynamicLightmapST", unitST);

        if (frame != nullptr)
        {
            // Starts one pixel before the texture on both axes and is two pixels larger, so a 400
            // x 200 texture gets a 402 x 202 quad behind it and a border one pixel wide stays
            // visible.
            device.SetViewport(RectInt(cameraRect.x + 4, cameraRect.y + 4, width + 2, height + 2));
            frame->SetColor(Names().color, scale <= 0.0f ? kFrameColor : ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
            if (const VertexInputBindings* bindings = SetFirstPass(*frame))
                DrawUnitQuad(device, bindings);
        }
        device.SetViewport(RectInt(cameraRect.x + 5, cameraRect.y + 5, width, height));
        if (textured != nullptr)
        {
            textured->SetTexture(Names().mainTex, &texture);
            textured->SetFloat(Names().staticUV1, kind == 5 || kind == 6 ? 1.0f : 0.0f);
            // Raised only for kinds 2 and 3, and only when the active color space is not linear.
            textured->SetFloat(Names().convertToLinear, (kind == 2 || kind == 3) && !linear ? 1.0f : 0.0f);
            const float decode = kind == 2 ? 97.0f : (kind == 3 || kind == 5 ? 5.0f : -1.0f);
            if (Glintor::PropertySheet* globals = GetShaderServices().GetGlobalProperties())
                globals->SetVector(Names().decodeHDR, Vector4f(decode, 1.0f, 0.0f, 0.0f));
            if (const VertexInputBindings* bindings = SetFirstPass(*textured))
                DrawUnitQuad(device, bindings);
        }
        // The viewport is still the texture's, so the lines fall on the texels they belong to. At
        // its own size the texture is shown without the layout.
        if (scale > 0.0f && renderer != nullptr)
            DrawUVLayout(device, *renderer);
    }
    device.SetSRGBWrite(srgb);
    device.SetViewport(viewport);
}

void DrawGIDebugBounds(const AABB& bounds)
{
    Orvix::Material* material = DebugMaterial("Unlit/Color", s_ColorMaterial);
    if (material == nullptr)
        return;
    material->SetColor(Names().color, kBoundsColor);
    const VertexInputBindings* bindings = SetFirstPass(*material);
    if (bindings == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    SavedDeviceMatrices saved;
    // The corners are already in world space, so only the world matrix is replaced; view and
    // projection stay those of the camera.
    device.SetWorldMatrix(Matrix4x4f());
    // An extent of 10 becomes 10.1, which keeps the lines just outside surfaces that touch the
    // bounds.
    const Vector3f extent = bounds.GetExtent() * 1.01f;
    const Vector3f lo = bounds.GetCenter() - extent;
    const Vector3f hi = bounds.GetCenter() + extent;
    // The bits of the index choose the side: bit 0 for x, bit 1 for y, bit 2 for z. Corner 5 is
    // binary 101, so it takes high x, low y and high z.
    const auto corner = [&](int i) { return Vector3f(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z); };
    // The bottom rectangle, the top rectangle, the four verticals.
    const int edges[24] = {0, 1, 1, 5, 5, 4, 4, 0, 2, 3, 3, 7, 7, 6, 6, 2, 0, 2, 1, 3, 5, 7, 4, 6};
    device.ImmediateBegin(kPrimitiveLines, bindings);
    for (int i : edges)
    {
        const Vector3f p = corner(i);
        device.ImmediateVertex(p.x, p.y, p.z);
    }
    device.ImmediateEnd();
}

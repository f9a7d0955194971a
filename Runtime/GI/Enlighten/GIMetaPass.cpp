/*
 * Renders the albedo or emission of a set of renderers into an RGBA8 image laid out by their atlas
 * rectangles. Both public entry points go through RenderGIImage, which has RenderMetaPass draw and
 * read back the image and then post-processes or copies it to the caller. Each record is resolved
 * to a mesh with (material, submesh) pairs and drawn with the material's meta pass or the default
 * material's. The mode and flags reach the shaders as global properties, and the atlas rectangle
 * as built-in device vectors. Device state changed for drawing is saved first and put back after
 * the read.
 */
#include "Runtime/GI/Enlighten/GIMetaPass.h"

#include <vector>

#include "Runtime/Core/Managers/ColorSpace.h"
#include "Runtime/Core/Managers/Interfaces/ITerrainManager.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Services/ShaderServices.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GI/Enlighten/GIImagePostProcess.h"
#include "Runtime/GfxDevice/Shaders/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/Batching/DrawUtil.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Shaders/ShaderPropertyName.h"
#include "Runtime/GfxDevice/Formats/TextureFormat.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Meshes/Renderers/MeshRenderer.h"
#include "Runtime/SceneRendering/Settings/LightmapSettings.h"
#include "Runtime/Shaders/Glintor/PropertySheet.h"
#include "Runtime/Textures/RenderTextures/RenderTexture.h"
#include "Runtime/Textures/RenderTextures/TempRenderTextureManager.h"
#include "Runtime/GfxDevice/Formats/TextureFormats.h"

#include "Runtime/Shaders/Glintor/Pass.h"
#include "Runtime/Shaders/Glintor/RuntimeShader.h"
#include "Runtime/Shaders/Glintor/SubShader.h"
#include "Runtime/Shaders/Material.h"

int FindMetaPass(const Orvix::Material& material)
{
    const Glintor::RuntimeShader* shader = material.GetRuntimeShader(false);
    if (shader == nullptr)
        return -1;
    // The index is checked against the subshader count before use, so a shader with no valid
    // active subshader counts as having no meta pass.
    const int active = shader->m_ActiveSubShader;
    if (active < 0 || active >= shader->GetSubShaderCount())
        return -1;
    const Glintor::SubShader& sub = shader->GetSubShader(active);
    // Walking backwards makes the last match win. The result indexes m_Passes, and null entries
    // are skipped without shifting the numbering.
    for (int i = static_cast<int>(sub.m_Passes.size()) - 1; i >= 0; --i)
    {
        if (sub.m_Passes[i] != nullptr && sub.m_Passes[i]->m_State.m_LightMode == Glintor::kLightModeMeta)
            return i;
    }
    return -1;
}

bool DrawsGIEmission(unsigned int materialGIFlags, unsigned int renderFlags)
{
    // The black bit overrides both emissive bits. Otherwise the kinds must match: material flags 2
    // draw with render flags 4 but not with 2, and render flags 6 accept either kind.
    if ((materialGIFlags & 4) != 0)
        return false;
    return ((renderFlags & kGIRenderRealtimeEmission) != 0 && (materialGIFlags & 1) != 0) ||
           ((renderFlags & kGIRenderBakedEmission) != 0 && (materialGIFlags & 2) != 0);
}

namespace
{
// Interned property names, with -1 meaning not interned yet.
struct MetaPassNames
{
    int vertexControl = -1;
    int fragmentControl = -1;
    int oneOverOutputBoost = -1;
    int maxOutputValue = -1;
    int useLinearSpace = -1;
};
MetaPassNames s_MetaNames;
}

void InternGIMetaPassNames()
{
    // All five names are interned together, so the first one tells for the rest and repeated calls
    // cost nothing.
    if (s_MetaNames.vertexControl >= 0)
        return;
    s_MetaNames.vertexControl = FastPropertyName::Intern("orvix_MetaVertexControl");
    s_MetaNames.fragmentControl = FastPropertyName::Intern("orvix_MetaFragmentControl");
    s_MetaNames.oneOverOutputBoost = FastPropertyName::Intern("orvix_OneOverOutputBoost");
    s_MetaNames.maxOutputValue = FastPropertyName::Intern("orvix_MaxOutputValue");
    s_MetaNames.useLinearSpace = FastPropertyName::Intern("orvix_UseLinearSpace");
}

void SetGIBuiltinVector(const char* name, const float value[4])
{
    int index = -1;
    // These vectors live in the device's built-in parameters, not in the global property sheet
    // that SetMetaGlobals fills.
    if (LookupBuiltinVector(name, index))
        GetGfxDevice().GetBuiltinParamValues().SetVector(index, Vector4f(value[0], value[1], value[2], value[3]));
}

namespace
{
enum
{
    kMetaAlbedo = 0,
    kMetaEmission = 1
};

void SetMetaGlobals(int mode, unsigned int flags)
{
    Glintor::PropertySheet* globals = GetShaderServices().GetGlobalProperties();
    if (globals == nullptr)
        return;
    InternGIMetaPassNames();
    const bool bakedUVs = (flags & kGIRenderBakedUVs) != 0;
    // Exactly one of x and y is 1: x selects the baked lightmap UVs, y the other set.
    globals->SetVector(s_MetaNames.vertexControl,
                       Vector4f(bakedUVs ? 1.0f : 0.0f, bakedUVs ? 0.0f : 1.0f, 0.0f, 0.0f));
    // Albedo mode turns the albedo output on even without its flag, while the emission output
    // depends on the flags alone. Emission mode with only the realtime flag gives (0, 1).
    const bool albedo = (flags & kGIRenderAlbedo) != 0 || mode == kMetaAlbedo;
    const bool emission = (flags & (kGIRenderRealtimeEmission | kGIRenderBakedEmission)) != 0;
    globals->SetVector(s_MetaNames.fragmentControl,
                       Vector4f(albedo ? 1.0f : 0.0f, emission ? 1.0f : 0.0f, 0.0f, 0.0f));
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    const float boost = settings != nullptr ? settings->GetGISettings().m_AlbedoBoost : 1.0f;
    // The shader gets the reciprocal, so a boost of 2 is passed as 0.5. A boost of zero, or no
    // lightmap settings, gives 1.
    globals->SetFloat(s_MetaNames.oneOverOutputBoost, boost != 0.0f ? 1.0f / boost : 1.0f);
    globals->SetFloat(s_MetaNames.maxOutputValue, 0.97f);
    globals->SetFloat(s_MetaNames.useLinearSpace,
                      GetActiveColorSpace() == kLinearColorSpace ? 1.0f : 0.0f);
}

// What one record draws: (material, submesh) pairs over a mesh.
struct MetaDrawSource
{
    std::vector<std::pair<Orvix::Material*, int>> pairs;
    Object* mesh = nullptr;
    Object* streams = nullptr;
    Orvix::Material* terrainMaterial = nullptr; // its base-map ST restored after drawing
};

void SetTerrainBasemapST(Orvix::Material& material, const float st[4])
{
    const int property = GetTerrainManagerModuleSlot().Get().GetBasemapTextureProperty();
    if (property < 0)
        return;
    // The vector is scale x, scale y, offset x, offset y: (0.5, 0.5, 0.5, 0) shows u from 0.5 to 1
    // and v from 0 to 0.5.
    material.SetTextureScale(property, Vector2f(st[0], st[1]));
    material.SetTextureOffset(property, Vector2f(st[2], st[3]));
}

bool CollectMetaDrawSource(const GIMetaRenderer& record, MetaDrawSource& out)
{
    Object* object = Object::IDToPointer(record.rendererInstanceID);
    if (object == nullptr)
        return false;
    if (const MeshRenderer* renderer = ObjectCast<MeshRenderer>(object))
    {
        for (int m = 0; m < renderer->GetMaterialCount(); ++m)
        {
            // The material slot doubles as the submesh index, so an empty slot is skipped but
            // still counted: slots A, none, C give (A, 0) and (C, 2).
            if (Orvix::Material* material = renderer->GetMaterial(m))
                out.pairs.push_back(std::make_pair(material, m));
        }
        Mesh* mesh = renderer->GetSharedMesh();
        out.mesh = mesh;
        out.streams = Object::IDToPointer(renderer->GetAdditionalVertexStreamsInstanceID());
        return !out.pairs.empty() && out.mesh != nullptr;
    }
    if (object->GetClassID() != ClassID_Terrain)
        return false;
    // A terrain draws its base map over the unit quad; the chunk's
    // rectangle of the base map fills the system's image.
    ITerrainManager& terrains = GetTerrainManagerModuleSlot().Get();
    Orvix::Material* material = terrains.GetBasemapMaterial(object);
    if (material == nullptr)
        return false;
    // Changes the terrain's own material, so it is recorded at once, before the mesh is known to
    // exist. That way the caller can reset it even when this function returns false.
    SetTerrainBasemapST(*material, record.chunkST);
    out.terrainMaterial = material;
    out.pairs.push_back(std::make_pair(material, 0));
    out.mesh = terrains.GetTerrainQuadMesh(object);
    return out.mesh != nullptr;
}

void DrawMetaRecords(int mode, unsigned int flags, const GIMetaRenderer* records, int count)
{
    // Set once per call, since mode and flags are the same for all records.
    SetMetaGlobals(mode, flags);
    const float identityST[4] = {1.0f, 1.0f, 0.0f, 0.0f};
    for (int r = 0; r < count; ++r)
    {
        MetaDrawSource source;
        if (CollectMetaDrawSource(records[r], source))
        {
            // Both vectors get the same rectangle, so the renderer lands in the same place
            // whichever UV set the globals select.
            SetGIBuiltinVector("orvix_LightmapST", records[r].atlasST);
            SetGIBuiltinVector("orvix_DynamicLightmapST", records[r].atlasST);
            for (const std::pair<Orvix::Material*, int>& pair : source.pairs)
            {
                Orvix::Material* material = pair.first;
                // A material without a meta pass draws with the default material's.
                Orvix::Material* drawn = material;
                int pass = FindMetaPass(*material);
                if (pass < 0)
                {
                    drawn = Orvix::GetDefaultMaterial();
                    pass = drawn != nullptr ? FindMetaPass(*drawn) : -1;
                }
                if (pass < 0)
                {
                    PrintConsoleLog("GI: material does not have Meta pass, and could not find default material. "
                                    "Object will not be affecting GI.\n");
                    continue;
                }
                if (mode == kMetaEmission && !DrawsGIEmission(material->GetLightmapFlags(), flags))
                    continue;
                // The pass index comes from the active subshader of the drawn material, so the
                // same subshader is selected here. Without bindings the submesh is skipped.
                const VertexInputBindings* bindings =
                    drawn->SetPass(pass, Glintor::GetGlobalShaderState(), drawn->GetActiveSubShaderIndex());
                if (bindings != nullptr)
                    DrawMeshSubmesh(*bindings, *source.mesh, pair.second, source.streams);
            }
        }
        // Outside the condition above because collecting can fail after the material was changed.
        // It is set to the full base map, not to the values it had before.
        if (source.terrainMaterial != nullptr)
            SetTerrainBasemapST(*source.terrainMaterial, identityST);
    }
}

bool RenderMetaPass(int mode, int width, int height, const GIMetaRenderer* records, int count, unsigned int flags,
                    std::vector<unsigned char>& image)
{
    TempRenderTextureManager* pool = GetTempRenderTextureManager();
    if (pool == nullptr || width <= 0 || height <= 0)
        return false;
    // Zeroed before the target is acquired, so a later failure still leaves the caller a
    // transparent black image of the right size.
    image.assign(static_cast<size_t>(width) * height * 4, 0);
    GfxDevice& device = GetGfxDevice();
    // Opens a frame only when none is running, and ends only a frame it opened, so a caller's
    // frame carries on.
    const bool beganFrame = !device.IsInsideFrame();
    if (beganFrame)
        device.BeginFrame();
    RenderTexture* target = pool->Acquire(width, height, 0, 0, 0, mode == kMetaAlbedo ? 2 : 1, 1);
    if (target == nullptr)
    {
        if (beganFrame)
            device.EndFrame();
        return false;
    }
    RenderTexture::SetActive(target, 0, 0, 0);
    const bool srgbWrite = device.GetSRGBWrite();
    device.SetSRGBWrite(target->GetSRGBReadWrite());
    const float black[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    device.Clear(kGfxClearAll, black, 1.0f, 0);
    Matrix4x4f world, view, projection;
    // The caller's matrices are kept here and put back after the read, whether or not it succeeds.
    device.GetWorldMatrix(world);
    device.GetViewMatrix(view);
    device.GetProjectionMatrix(projection);
    Matrix4x4f ortho;
    // Maps the unit square onto the whole target, so a lightmap UV is directly a position in the
    // image: u = 0.25 in a width of 512 falls at texel 128.
    ortho.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 1.0f);
    device.SetProjectionMatrix(ortho);
    device.SetViewMatrix(Matrix4x4f());
    device.SetWorldMatrix(Matrix4x4f());

    DrawMetaRecords(mode, flags, records, count);
    // Again in wireframe: triangles too thin for a texel centre still leave
    // their edges (a device without wireframe draws them filled).
    const bool wireframe = device.GetWireframe();
    // The caller's wireframe setting is saved just above and put back after the second draw.
    device.SetWireframe(true);
    DrawMetaRecords(mode, flags, records, count);
    device.SetWireframe(wireframe);

    // Read as RGBA32: the devices give that order directly, where an
    // alpha-first read would need reordering after.
    ImageView rgba(width, height, width * 4, Orvix::kTexFormatRGBA32, image.data());
    // Must come before the target goes back to the pool, while it is still the active one. The
    // result is kept so that the restoring below runs on failure too.
    const bool read = device.ReadPixelsToImage(rgba, 0, 0, width, height, 0, 0);
    device.SetWorldMatrix(world);
    device.SetViewMatrix(view);
    device.SetProjectionMatrix(projection);
    pool->Release(target);
    if (beganFrame)
        device.EndFrame();
    RenderTexture::SetActive(nullptr, 0, 0, 0);
    device.SetSRGBWrite(srgbWrite);
    return read;
}

bool RenderGIImage(int mode, int width, int height, const GIMetaRenderer* records, int count, unsigned char* dest,
                   int dilations, int halvings, unsigned int flags, bool postProcess, const unsigned int* texelIDs)
{
    std::vector<unsigned char> image;
    const bool rendered = RenderMetaPass(mode, width, height, records, count, flags, image);
    // The image is empty only when there was no pool or a size was not positive, and then dest is
    // untouched. After a failed acquire or read, dest is still written, so callers must go by the
    // return value.
    if (!image.empty())
    {
        // The size written to dest depends on this choice. Post-processing 256 x 256 with two
        // halvings writes 64 x 64 texels, 16384 bytes; the plain copy writes all 256 x 256 and
        // ignores the dilations, halvings and texel IDs.
        if (postProcess)
            PostProcessGIImage(image.data(), width, height, dilations, halvings, dest, texelIDs);
        else
            std::copy(image.begin(), image.end(), dest);
    }
    return rendered;
}
}

bool RenderGIAlbedo(int width, int height, const GIMetaRenderer* records, int count, unsigned char* dest, int dilations,
                    int halvings, unsigned int renderFlags, bool postProcess, const unsigned int* texelIDs)
{
    // A null renderer counts as no device here, because it would produce no pixels to read.
    if (!IsGfxDevicePresent() || GetGfxDevice().GetRenderer() == kGfxRendererNull)
    {
        ErrorString("Error: Global Illumination requires a graphics device to render albedo.");
        return false;
    }
    return RenderGIImage(kMetaAlbedo, width, height, records, count, dest, dilations, halvings, renderFlags, postProcess,
                         texelIDs);
}

bool RenderGIEmission(int width, int height, const GIMetaRenderer* records, int count, unsigned char* dest,
                      int dilations, int halvings, unsigned int renderFlags, bool postProcess,
                      const unsigned int* texelIDs)
{
    // A missing device fails quietly here, where the albedo call logs an error.
    if (!IsGfxDevicePresent())
        return false;
    return RenderGIImage(kMetaEmission, width, height, records, count, dest, dilations, halvings, renderFlags,
                         postProcess, texelIDs);
}

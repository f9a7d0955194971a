#pragma once
#include <cstdint>
#include "Runtime/Core/Startup/EngineService.h"

class Object;
class Polygon2D;
class PreloadManagerOperation;
struct ImageView;
struct RenderSurfaceBase;
class Texture;

// Something that shows a texture and follows its later changes: a property
// sheet's texture entry. The texture keeps its users (the back pointer and
// index below are the texture's to keep) and tells them of a new mip bias or
// UV scale; when it goes away it clears them. Copies start unregistered.
class TextureUser
{
public:
    TextureUser() {}
    TextureUser(const TextureUser&) {}
    TextureUser& operator=(const TextureUser&) { return *this; }

    virtual void OnTextureMipBiasChanged(float bias) = 0;
    virtual void OnTextureUVScaleChanged(float x, float y) = 0;
    // The texture this user is registered with; null when none.
    Texture* GetUserTexture() const { return m_UserTexture; }
    // Leaves that texture's users; works whatever services are installed.
    void LeaveTexture()
    {
        if (m_UserTexture != nullptr)
            m_Leave(*this);
    }

protected:
    ~TextureUser() {}

private:
    friend class Texture;
    Texture* m_UserTexture = nullptr;
    int m_UserIndex = -1;
    void (*m_Leave)(TextureUser&) = nullptr; // set with m_UserTexture
};

// A cube map's or render texture's facts for rendering into its faces.
struct CubemapTargetInfo
{
    int dimension = 0;    // TextureDimension; 4 is a cube
    int width = 0;
    bool readable = false; // cube maps: the image can be read and written
    int imageFormat = -1; // cube maps: the image's TextureFormat; -1 without image data
    int colorFormat = 0;  // render textures: RenderTextureFormat
};

// The image-filter chain a camera is running, as the blits see it: while a
// filter's callback runs (active), a blit into the chain's destination draws
// with the depth of the texture the chain started from. Textures are
// referenced, not owned; a null destination is the back buffer.
struct ImageFilterPass
{
    bool active = false;
    Object* source = nullptr;
    Object* destination = nullptr;
};

// What the engine asks of textures, render textures and procedural textures. Until the texture subsystem installs its implementation there are
// none: steps do nothing and queries answer "none".
class TextureServices
{
public:
    virtual ~TextureServices() {}

    // --- Temporary render textures -------------------------------------------------
    virtual void CreateTempRenderTextureManager() {}
    virtual void DestroyTempRenderTextureManager() {}
    // Releases temporary render textures unused for more than maxAge frames.
    virtual void CollectTemporaryRenderTextures(int /*maxAge*/) {}
    virtual void ReleaseAllTempRenderTextures() {}

    // --- Loading -----------------------------------------------------------------------
    // Main thread, every integration step: textures whose data the loading
    // thread prepared.
    virtual void UploadPendingTextures() {}
    // Whether the procedural-texture system exists; the calls below about it
    // are made only when it does.
    virtual bool HasProceduralTextureSystem() { return false; }
    // Main thread: pending procedural-texture outputs (each frame without
    // waiting; at the end of a load, stopping finishes them).
    virtual void IntegrateProceduralTextures(bool /*stopping*/) {}
    // Loading thread, when a load operation starts: the started-loads counter.
    virtual void NotifyProceduralTextureLoadStarted() {}
    // Main thread: outputs the system still has to produce for that load.
    virtual bool HasPendingProceduralTextureOutputs(const PreloadManagerOperation& /*operation*/) { return false; }

    // --- Render textures for the graphics device --------------------------------------------
    // The render texture that is the current target; null for the back buffer.
    virtual Object* GetActiveRenderTexture() { return nullptr; }
    // Makes a render texture (null: the back buffer) the current target,
    // creating it when needed.
    virtual void SetActiveRenderTexture(Object* /*renderTexture*/, int /*mipLevel*/, int /*face*/, int /*flags*/) {}
    // Several colour surfaces and one depth surface current at once.
    virtual void SetActiveRenderTargets(int /*count*/, RenderSurfaceBase* const* /*colors*/, RenderSurfaceBase* /*depth*/,
                                        Object* /*activeRenderTexture*/, int /*mipLevel*/, int /*face*/) {}
    // The render texture's surfaces, created on demand; false when it has neither.
    [[nodiscard]] virtual bool GetRenderTextureSurfaces(Object& /*renderTexture*/, RenderSurfaceBase*& outColor, RenderSurfaceBase*& outDepth)
    {
        outColor = nullptr;
        outDepth = nullptr;
        return false;
    }
    // The surfaces the render texture holds now, never creating them; false when it has neither.
    [[nodiscard]] virtual bool GetCreatedRenderTextureSurfaces(Object& renderTexture, RenderSurfaceBase*& outColor,
                                                 RenderSurfaceBase*& outDepth)
    {
        return GetRenderTextureSurfaces(renderTexture, outColor, outDepth);
    }
    // A render texture's multisample count; 1 when it is not one (or without the texture subsystem).
    virtual int GetRenderTextureAntiAliasing(Object& /*renderTexture*/) { return 1; }
    // A temporary render texture, reused when a free one matches; null without render textures.
    virtual Object* AcquireTemporaryRenderTexture(int /*width*/, int /*height*/, int /*depthFormat*/, int /*colorFormat*/,
                                                  int /*flags*/, int /*readWrite*/, int /*antiAliasing*/)
    {
        return nullptr;
    }
    virtual void ReleaseTemporaryRenderTexture(Object* /*renderTexture*/) {}
    virtual void SetTextureFilterMode(Object& /*texture*/, int /*filterMode*/) {}
    // Copies a rectangle of the current target into a render texture and
    // marks its texel height for the device, as for a grab pass.
    virtual void GrabIntoRenderTexture(Object& /*renderTexture*/, int /*x*/, int /*y*/, int /*width*/, int /*height*/) {}
    // Copies a texture into a render texture (null: the back buffer) as a
    // full-screen quad, with the material's pass (null: the default copy).
    virtual void Blit(Object* /*source*/, Object* /*destination*/, Object* /*material*/, int /*pass*/) {}
    // The surfaces a blit into a render texture (null: the back buffer)
    // draws to, made on demand; both null without the texture subsystem.
    virtual void GetBlitSurfaces(Object* /*renderTexture*/, RenderSurfaceBase*& outColor, RenderSurfaceBase*& outDepth)
    {
        outColor = nullptr;
        outDepth = nullptr;
    }
    virtual ImageFilterPass GetImageFilterPass() { return ImageFilterPass(); }
    virtual void SetImageFilterPass(const ImageFilterPass& /*pass*/) {}
    // Clears the current target within the viewport only (flags 1 colour, 2
    // depth, 4 stencil); false when nothing was done, and the caller clears.
    [[nodiscard]] virtual bool ClearWithViewport(uint32_t /*flags*/, const float* /*color*/, float /*depth*/, int /*stencil*/)
    {
        return false;
    }

    // --- After a lost graphics context ---------------------------------------------------------
    // Every texture (but those of class 186) uploads its data again.
    virtual void ReuploadAllTextures() {}
    // The back buffer becomes the active target and every render texture is made again.
    virtual void RecreateAllRenderTextures() {}

    // --- Images ------------------------------------------------------------------------------
    // Decodes a compressed image into 8-bit RGBA of the (block-padded)
    // destination size; false when the decoder does not handle the format.
    [[nodiscard]] virtual bool DecompressTexture(int /*format*/, int /*width*/, int /*height*/, const uint8_t* /*source*/,
                                   int /*destinationWidth*/, int /*destinationHeight*/, uint8_t* /*destination*/)
    {
        return false;
    }
    // Copies pixels between uncompressed formats; false when the pair is not handled.
    [[nodiscard]] virtual bool ConvertImage(const ImageView& /*source*/, ImageView& /*destination*/) { return false; }
    // Appends the outline paths of a sprite's opaque area; the path count added.
    virtual int GenerateSpriteOutline(Object& /*sprite*/, float /*detail*/, uint8_t /*alphaTolerance*/,
                                      bool /*holeDetection*/, Polygon2D& /*out*/)
    {
        return 0;
    }

    // --- Super-sized screenshots ---------------------------------------------------------------
    // Adds the bias to every mip-mapped 2D texture and lifts the anisotropic
    // limits to 16, remembering the old values; End restores them.
    virtual void BeginScreenshotMipBias(float /*extraBias*/) {}
    virtual void EndScreenshotMipBias() {}

    // --- Queries lights make -------------------------------------------------------------------
    // A texture's size; false when it is unknown (no texture subsystem).
    [[nodiscard]] virtual bool GetTextureSize(Object& /*texture*/, int& /*width*/, int& /*height*/) { return false; }
    // The device texture a texture object draws with and its dimension; false
    // when unknown (no texture subsystem).
    [[nodiscard]] virtual bool GetTextureBinding(Object& /*texture*/, uint32_t& /*outTextureID*/, int& /*outDimension*/) { return false; }
    // What a property sheet shows beside a bound texture: the texture's own
    // texel-size pair (then its device width and height) and the decode
    // values of its lightmap format; false when unknown (no texture subsystem).
    [[nodiscard]] virtual bool GetTextureCompanionValues(Object& /*texture*/, float /*texelSize*/[4], float /*hdrDecode*/[4])
    {
        return false;
    }
    // A texture's UV scale and mip bias; false when unknown (no texture subsystem).
    [[nodiscard]] virtual bool GetTextureSampling(Object& /*texture*/, float /*uvScale*/[2], float& /*mipBias*/) { return false; }
    // Makes the user one of the texture's users (leaving the texture it was
    // registered with); nothing when the object is not a texture.
    virtual void AddTextureUser(Object& /*texture*/, TextureUser& /*user*/) {}
    // The texture object registered under a device texture; null when none.
    virtual Object* FindTextureByID(uint32_t /*textureID*/) { return nullptr; }
    // The built-in 1024x1 attenuation texture of point lights; none without textures.
    virtual Object* GetAttenuationTexture() { return nullptr; }

    // --- Rendering into cube maps ----------------------------------------------------------------
    // What a camera's cube-map render needs to know of a cube map or render
    // texture; false when the texture is unknown (no texture subsystem).
    [[nodiscard]] virtual bool GetCubemapTargetInfo(Object& /*texture*/, CubemapTargetInfo& /*out*/) { return false; }
    // Reads the active target's size x size pixels into one face of a cube map's image.
    virtual void ReadActivePixelsIntoCubemapFace(Object& /*cubemap*/, int /*face*/, int /*size*/) {}
    // Draws a render texture into one face of a cube render texture (blit-copy material).
    virtual void BlitIntoRenderTextureFace(Object& /*source*/, Object& /*cubeRenderTexture*/, int /*face*/) {}
    // After its faces were rendered: a cube map is marked as colour space 1 and uploads its image.
    virtual void FinishCubemapRender(Object& /*cubemap*/) {}
};

EngineServiceSlot<TextureServices>& GetTextureServicesSlot();
inline TextureServices& GetTextureServices()
{
    return GetTextureServicesSlot().Get();
}

// The textures' registration (see Core/Startup/EngineModules.def).
#include "Platform/Media/CameraCapture.h"
#include "Platform/Media/VideoPlayer.h"
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Services/ProceduralTextureServices.h"
#include "Runtime/Core/Services/ShaderServices.h"
#include "Runtime/Core/Services/TextureServices.h"
#include "Runtime/Core/Startup/EngineModules.h"
#include "Runtime/Core/Utilities/Environment/PlatformServices.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Batching/Polygon2D.h"
#include "Runtime/GfxDevice/Formats/TextureFormat.h"
#include "Runtime/Scene/Player/EngineEvents.h"
#include "Runtime/Textures/Blitting/BlitHelpers.h"
#include "Runtime/Textures/Texture/BuiltinTextures.h"
#include "Runtime/Textures/Texture/Cubemap.h"
#include "Runtime/Textures/Images/Image.h"
#include "Runtime/Textures/Blitting/ImmediateOperations.h"
#include "Runtime/Textures/RenderTextures/RenderTexture.h"
#include "Runtime/Textures/Images/SoftwareDecompression.h"
#include "Runtime/Textures/Texture/Sprite.h"
#include "Runtime/Textures/RenderTextures/TempRenderTextureManager.h"
#include "Runtime/Textures/Texture/Texture.h"
#include "Runtime/Textures/Texture/SparseTexture.h"
#include "Runtime/Textures/Texture/Texture2D.h"
#include "Runtime/Textures/Texture/Texture3D.h"
#include "Runtime/Textures/Video/WebCamTexture.h"

#include <cstring>
#include <vector>

namespace
{
// What the engine asks of textures. Procedural textures answer through the
// procedural materials' services when those are installed.
class TexturesTextureServices : public TextureServices
{
public:
    bool HasProceduralTextureSystem() override { return GetProceduralTextureServicesSlot().IsInstalled(); }
    void IntegrateProceduralTextures(bool stopping) override
    {
        GetProceduralTextureServicesSlot().Get().Integrate(stopping);
    }
    void NotifyProceduralTextureLoadStarted() override { GetProceduralTextureServicesSlot().Get().BeginLoadBatch(); }
    bool HasPendingProceduralTextureOutputs(const PreloadManagerOperation&) override
    {
        // The operation passed in is not looked at: the answer is for the whole batch, not for one
        // load.
        return !GetProceduralTextureServicesSlot().Get().IsBatchComplete();
    }
    // The leading :: is needed here and in the similar calls below. Without it the name would find
    // this method itself, and the call would recurse without end.
    void CreateTempRenderTextureManager() override { ::CreateTempRenderTextureManager(); }
    void DestroyTempRenderTextureManager() override { ::DestroyTempRenderTextureManager(); }
    void CollectTemporaryRenderTextures(int maxAge) override
    {
        // The manager exists only between its creation and destruction calls; outside that time
        // there is nothing to age.
        if (TempRenderTextureManager* manager = GetTempRenderTextureManager())
            manager->AgeFreeTextures(maxAge);
    }
    void ReleaseAllTempRenderTextures() override
    {
        if (TempRenderTextureManager* manager = GetTempRenderTextureManager())
            manager->DestroyAllTextures();
    }
    Object* GetActiveRenderTexture() override { return RenderTexture::GetActive(); }
    void SetActiveRenderTexture(Object* renderTexture, int mipLevel, int face, int flags) override
    {
        RenderTexture::SetActive(ObjectCast<RenderTexture>(renderTexture), mipLevel, face, flags);
    }
    void SetActiveRenderTargets(int count, RenderSurfaceBase* const* colors, RenderSurfaceBase* depth,
                                Object* activeRenderTexture, int mipLevel, int face) override
    {
        RenderTexture::SetActiveMRT(count, colors, depth, ObjectCast<RenderTexture>(activeRenderTexture), mipLevel, face,
                                    0);
    }
    // Creates the render texture if needed, unlike GetCreatedRenderTextureSurfaces below, which
    // reports the surfaces as they are.
    bool GetRenderTextureSurfaces(Object& renderTexture, RenderSurfaceBase*& outColor,
                                  RenderSurfaceBase*& outDepth) override
    {
        // Both outputs are cleared first, so a caller that ignores a false answer finds null and
        // not stale pointers.
        outColor = outDepth = nullptr;
        RenderTexture* texture = ObjectCast<RenderTexture>(&renderTexture);
        if (texture == nullptr || !texture->Create())
            return false;
        outColor = texture->GetColorSurface();
        outDepth = texture->GetDepthSurface();
        // One surface is enough for success, so a texture with just depth or just colour counts.
        return outColor != nullptr || outDepth != nullptr;
    }
    bool GetCreatedRenderTextureSurfaces(Object& renderTexture, RenderSurfaceBase*& outColor,
                                         RenderSurfaceBase*& outDepth) override
    {
        // There is no Create call here, so asking has no side effect on the texture; one without
        // surfaces gives two nulls and false.
        RenderTexture* texture = ObjectCast<RenderTexture>(&renderTexture);
        outColor = texture != nullptr ? texture->GetColorSurface() : nullptr;
        outDepth = texture != nullptr ? texture->GetDepthSurface() : nullptr;
        return outColor != nullptr || outDepth != nullptr;
    }
    int GetRenderTextureAntiAliasing(Object& renderTexture) override
    {
        const RenderTexture* texture = ObjectCast<RenderTexture>(&renderTexture);
        // An object that is not a render texture counts as having one sample.
        return texture != nullptr ? texture->GetAntiAliasing() : 1;
    }
    Object* AcquireTemporaryRenderTexture(int width, int height, int depthFormat, int colorFormat, int flags,
                                          int readWrite, int antiAliasing) override
    {
        TempRenderTextureManager* manager = GetTempRenderTextureManager();
        // Null means that there is no manager or that Acquire gave none, so callers have to check
        // the result.
        return manager != nullptr
                   ? manager->Acquire(width, height, depthFormat, colorFormat, flags, readWrite, antiAliasing)
                   : nullptr;
    }
    void ReleaseTemporaryRenderTexture(Object* renderTexture) override
    {
        TempRenderTextureManager* manager = GetTempRenderTextureManager();
        RenderTexture* texture = ObjectCast<RenderTexture>(renderTexture);
        // Releasing after the manager is gone, or with an object of another class, does nothing.
        if (manager != nullptr && texture != nullptr)
            manager->Release(texture);
    }
    // Released render textures are made again when next activated.
    void RecreateAllRenderTextures() override { RenderTexture::ReleaseEveryTexture(); }
    void UploadPendingTextures() override { Texture2D::UploadPendingTextures(); }
    void ReuploadAllTextures() override { ReloadAllTextures(false, true, false); }
    void SetTextureFilterMode(Object& texture, int filterMode) override
    {
        if (Texture* t = ObjectCast<Texture>(&texture))
            t->SetFilterMode(filterMode);
    }
    int GenerateSpriteOutline(Object& object, float detail, uint8_t alphaTolerance, bool holeDetection,
                              Polygon2D& out) override
    {
        const Sprite* sprite = ObjectCast<Sprite>(&object);
        std::vector<std::vector<Vector2f> > paths;
        // The cast is tested first, so an object that is not a sprite is never traced. It gives 0,
        // the same answer as a failed trace.
        if (sprite == nullptr || !sprite->TraceOutlines(detail, alphaTolerance, holeDetection, -1, paths))
            return 0;
        for (const std::vector<Vector2f>& path : paths)
        {
            // Paths are appended to whatever `out` already holds. The reference is used up before
            // the next AddPath, so growth of the path list cannot leave it dangling.
            Polygon2D::Path& added = out.AddPath();
            added.assign(path.data(), path.data() + path.size());
        }
        return static_cast<int>(paths.size());
    }
    void GrabIntoRenderTexture(Object& renderTexture, int x, int y, int width, int height) override
    {
        RenderTexture* texture = ObjectCast<RenderTexture>(&renderTexture);
        if (texture == nullptr)
            return;
        RenderTexture::GrabPixels(*texture, x, y, width, height);
        RenderTexture::SetTexelHeightSign(*texture, false);
    }
    void Blit(Object* source, Object* destination, Object* material, int pass) override
    {
        // Null is allowed for source and destination and is handed on as null. An object of the
        // wrong class also ends up as null here.
        Texture* from = source != nullptr ? ObjectCast<Texture>(source) : nullptr;
        RenderTexture* to = destination != nullptr ? ObjectCast<RenderTexture>(destination) : nullptr;
        // The pass number matters only with a material. The closing -1 stands where
        // BlitIntoRenderTextureFace passes a face from 0 to 5.
        if (material != nullptr)
            BlitMaterialPass(from, to, *material, pass, true, -1);
        else
            BlitWithMaterial(from, to);
    }
    void GetBlitSurfaces(Object* renderTexture, RenderSurfaceBase*& outColor, RenderSurfaceBase*& outDepth) override
    {
        // Without a device both outputs stay null and the blit code is not called.
        outColor = outDepth = nullptr;
        if (IsGfxDevicePresent())
            ::GetBlitSurfaces(renderTexture != nullptr ? ObjectCast<RenderTexture>(renderTexture) : nullptr, outColor,
                              outDepth);
    }
    ImageFilterPass GetImageFilterPass() override { return ::GetImageFilterPass(); }
    void SetImageFilterPass(const ImageFilterPass& pass) override { ::SetImageFilterPass(pass); }
    void BlitIntoRenderTextureFace(Object& source, Object& cubeRenderTexture, int face) override
    {
        Texture* from = ObjectCast<Texture>(&source);
        RenderTexture* to = ObjectCast<RenderTexture>(&cubeRenderTexture);
        // The copy material comes from the shader services and may be null. Then, as for a wrong
        // class or a face outside 0 to 5, nothing is drawn and no error is logged.
        Object* material = GetShaderServices().GetBlitCopyMaterial();
        if (from == nullptr || to == nullptr || material == nullptr || face < 0 || face > 5)
            return;
        BlitMaterialPass(from, to, *material, -1, true, face);
    }
    bool ClearWithViewport(uint32_t flags, const float* color, float depth, int stencil) override
    {
        ::ClearWithViewport(flags, color, depth, stencil);
        // The answer is true whatever the clear did; it does not report a failure.
        return true;
    }
    bool DecompressTexture(int format, int width, int height, const uint8_t* source, int destinationWidth,
                           int destinationHeight, uint8_t* destination) override
    {
        return Orvix::DecompressCompressedTexture(format, width, height, source, destinationWidth, destinationHeight,
                                                  destination);
    }
    bool ConvertImage(const ImageView& source, ImageView& destination) override
    {
        // Formats whose layout has no flags are refused before any pixel is touched, so on false
        // the destination is unchanged.
        if (Orvix::GetPixelLayout(source.format).flags == 0 || Orvix::GetPixelLayout(destination.format).flags == 0)
            return false;
        // Both views are built around the caller's memory. The pixels are not copied here, and the
        // caller keeps ownership of them.
        const Orvix::ImageView from(source.width, source.height, source.rowBytes, source.format, source.data);
        const Orvix::ImageView to(destination.width, destination.height, destination.rowBytes, destination.format,
                                  destination.data);
        // The destination comes first, the reverse of this method's own parameter order.
        Orvix::CopyImageConverted(to, from, Orvix::kBlitCopy);
        return true;
    }
    bool GetTextureSize(Object& texture, int& width, int& height) override
    {
        Texture* t = ObjectCast<Texture>(&texture);
        // On false, width and height keep the values the caller gave them.
        if (t == nullptr)
            return false;
        width = t->GetDataWidth();
        height = t->GetDataHeight();
        return true;
    }
    bool GetTextureBinding(Object& texture, uint32_t& outTextureID, int& outDimension) override
    {
        Texture* t = ObjectCast<Texture>(&texture);
        if (t == nullptr)
            return false;
        // The ID leaves as a plain number; FindTextureByID below wraps such a number in a
        // TextureID again.
        outTextureID = t->GetTextureID().m_ID;
        outDimension = t->GetDimension();
        return true;
    }
    bool GetTextureCompanionValues(Object& texture, float texelSize[4], float hdrDecode[4]) override
    {
        Texture* t = ObjectCast<Texture>(&texture);
        if (t == nullptr)
            return false;
        Vector4f texel, hdr;
        ::GetTextureCompanionValues(*t, texel, hdr);
        // The results go out as plain float arrays, so callers need no vector type. Each array
        // must have room for four floats.
        memcpy(texelSize, texel.GetPtr(), sizeof(float) * 4);
        memcpy(hdrDecode, hdr.GetPtr(), sizeof(float) * 4);
        return true;
    }
    bool GetTextureSampling(Object& texture, float uvScale[2], float& mipBias) override
    {
        Texture* t = ObjectCast<Texture>(&texture);
        if (t == nullptr)
            return false;
        // These are the same three values that TextureBinding::SetTexture takes from a texture.
        uvScale[0] = t->GetUVScaleX();
        uvScale[1] = t->GetUVScaleY();
        mipBias = t->GetSettings().m_MipBias;
        return true;
    }
    void AddTextureUser(Object& texture, TextureUser& user) override
    {
        // A user is either registered with the texture or, if the object is not a texture, told to
        // leave the one it has.
        if (Texture* t = ObjectCast<Texture>(&texture))
            t->AddTextureUser(user);
        else
            user.LeaveTexture();
    }
    Object* FindTextureByID(uint32_t textureID) override { return Texture::FindTextureByID(TextureID(textureID)); }
    Object* GetAttenuationTexture() override { return BuiltinTextures::GetAttenuationTexture(); }
    void ReadActivePixelsIntoCubemapFace(Object& cubemap, int face, int size) override
    {
        // The face serves as the image index. Faces outside 0 to 5 are ignored silently, and the
        // last argument leaves the mip levels alone, so they are not rebuilt for each face.
        if (Cubemap* target = ObjectCast<Cubemap>(&cubemap))
            if (face >= 0 && face < 6)
                target->ReadPixels(face, 0, 0, size, size, 0, 0, false, false);
    }
    void FinishCubemapRender(Object& cubemap) override
    {
        Cubemap* target = ObjectCast<Cubemap>(&cubemap);
        if (target == nullptr)
            return;
        // The colour space is set before UpdateImageData, so the update already sees the new
        // value. Call this once the faces have been read, since later pixels would miss the
        // update.
        target->SetStoredColorSpace(1);
        target->UpdateImageData();
    }
    bool GetCubemapTargetInfo(Object& texture, CubemapTargetInfo& out) override
    {
        // The two kinds fill different fields: a render texture sets colorFormat, a 2D texture
        // sets readable and imageFormat. The fields of the other kind keep what the caller put in
        // them.
        if (RenderTexture* r = ObjectCast<RenderTexture>(&texture))
        {
            out.dimension = r->GetDimension();
            out.width = r->GetWidth();
            out.colorFormat = r->GetColorFormat();
            return true;
        }
        Texture2D* t = ObjectCast<Texture2D>(&texture);
        if (t == nullptr)
            return false;
        out.dimension = t->GetDimension();
        out.width = t->GetDataWidth();
        out.readable = t->IsReadable();
        // -1 tells the caller that there is no texel data in memory, so no format is reported.
        out.imageFormat = t->GetTextureData() != nullptr ? t->GetTextureFormatOrDefault() : -1;
        return true;
    }
    // The limits are lifted first so that the textures applied below sample
    // with them.
    void BeginScreenshotMipBias(float extraBias) override
    {
        // The old limits must be read before they are overwritten. Each Begin needs its End: a
        // second Begin would save 16 and 16 as the old limits and drop the saved biases while the
        // textures still carry the extra one.
        GetAnisoLimits(m_SavedAnisoMinimum, m_SavedAnisoMaximum);
        SetAnisoLimits(16, 16);
        m_SavedMipBiases.clear();
        dynamic_array<Object*> textures(kMemTempAlloc);
        Object::FindAllDerivedObjectPointers(ClassID_Texture, &textures, true);
        for (Object* object : textures)
        {
            // The search was for the Texture class and what derives from it, so the cast needs no
            // check.
            Texture& texture = *static_cast<Texture*>(object);
            GLTextureSettings& settings = texture.GetSettingsForWriting();
            // Every mip-mapped 2D texture samples sharper with the size factor,
            // whatever its filter: each tile covers a k-th of a screen pixel.
            if (!texture.HasMipMap() || texture.GetDimension() != kTexDim2D)
                continue;
            // The instance ID is kept and not the pointer, so End can find out whether the texture
            // still exists.
            m_SavedMipBiases.push_back(SavedMipBias{texture.GetInstanceID(), settings.m_MipBias});
            // A bias of -0.5 with an extra -2 becomes -2.5. End writes the saved -0.5 back instead
            // of subtracting, so no rounding error builds up over repeated screenshots.
            settings.m_MipBias += extraBias;
            // Writing the setting alone just changes the stored value; ApplySettings puts it into
            // effect.
            texture.ApplySettings();
        }
    }
    void EndScreenshotMipBias() override
    {
        // As in Begin, the limits change first, so the textures applied below are set up with the
        // restored ones.
        SetAnisoLimits(m_SavedAnisoMinimum, m_SavedAnisoMaximum);
        for (const SavedMipBias& saved : m_SavedMipBiases)
        {
            // Textures destroyed while the cameras rendered are skipped.
            if (Texture* texture = ObjectCast<Texture>(Object::IDToPointer(saved.instanceID)))
            {
                // This overwrites the current bias, so a change made to it between Begin and End
                // is lost.
                texture->GetSettingsForWriting().m_MipBias = saved.bias;
                texture->ApplySettings();
            }
        }
        m_SavedMipBiases.clear();
    }

private:
    // The bias one texture had before the screenshot, matched to it by instance ID.
    struct SavedMipBias
    {
        int instanceID;
        float bias;
    };
    // Filled by Begin and emptied by End; it holds just the textures whose bias was changed.
    std::vector<SavedMipBias> m_SavedMipBiases;
    // End without an earlier Begin would set these limits, 1 and 16.
    int m_SavedAnisoMinimum = 1;
    int m_SavedAnisoMaximum = 16;
};

// A static object, so the pointer installed by StartTextures stays valid until StopTextures takes
// it out.
TexturesTextureServices s_TextureServices;

// Must list the same classes that StartTextures overrides. A class missing here would keep its
// override after StopTextures.
const int kTexturesClasses[] = {
    ClassID_Texture,       ClassID_Texture2D, ClassID_Cubemap,          ClassID_Texture3D,    ClassID_SparseTexture,
    ClassID_RenderTexture, ClassID_Sprite,    ClassID_BaseVideoTexture, ClassID_WebCamTexture};

void StartTextures()
{
    // Each override ties a class ID to the function that registers the class. A new texture class
    // needs a line here and an entry in kTexturesClasses.
    OverrideRegisterClassFunction(ClassID_Texture, &RegisterClass_Texture);
    OverrideRegisterClassFunction(ClassID_Texture2D, &RegisterClass_Texture2D);
    OverrideRegisterClassFunction(ClassID_Cubemap, &RegisterClass_Cubemap);
    OverrideRegisterClassFunction(ClassID_Texture3D, &RegisterClass_Texture3D);
    OverrideRegisterClassFunction(ClassID_SparseTexture, &RegisterClass_SparseTexture);
    OverrideRegisterClassFunction(ClassID_RenderTexture, &RegisterClass_RenderTexture);
    OverrideRegisterClassFunction(ClassID_Sprite, &RegisterClass_Sprite);
    OverrideRegisterClassFunction(ClassID_BaseVideoTexture, &RegisterClass_BaseVideoTexture);
    OverrideRegisterClassFunction(ClassID_WebCamTexture, &RegisterClass_WebCamTexture);
    // Built-in textures need a graphics device, so their creation waits for this event and is not
    // done at module start.
    AddEngineEventCallback(kEngineEventGraphicsInitialized, &BuiltinTextures::Initialize);
    GetTextureServicesSlot().Install(&s_TextureServices);
    // Video players and cameras run on the engine's clock.
    GetVideoPlayerClockHook().Install(&GetTimeSinceStartup);
    // Camera frames arrive through this hook, which keeps the platform's capture code from
    // depending on WebCamTexture.
    GetCameraFrameCallbackHook().Install(&WebCamTexture::OnFrame);
}

// Without the module video players go back to their own steady clock.
void StopTextures()
{
    // Undoes StartTextures in reverse order, so the frame callback goes first and the class
    // registrations last. Each hook is cleared with the same function that was installed.
    GetCameraFrameCallbackHook().Clear(&WebCamTexture::OnFrame);
    GetVideoPlayerClockHook().Clear(&GetTimeSinceStartup);
    GetTextureServicesSlot().Uninstall(&s_TextureServices);
    RemoveEngineEventCallback(kEngineEventGraphicsInitialized, &BuiltinTextures::Initialize);
    // The count comes from the array itself, so it follows when classes are added.
    RemoveRegisterClassOverrides(kTexturesClasses, sizeof(kTexturesClasses) / sizeof(kTexturesClasses[0]));
}
}

void RegisterEngineModule_Textures()
{
    // Hands over the two functions as a pair, so whatever StartTextures installs has to be removed
    // in StopTextures.
    DeclareEngineModule({"Textures", &StartTextures, &StopTextures});
}

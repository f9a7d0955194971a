#pragma once
#include <cstdint>
#include <vector>

#include "Runtime/Textures/Texture/Texture.h"
#include "Runtime/Textures/Video/VideoFrameBuffer.h"

// Class 237 (abstract): a texture whose pictures an outside source delivers
// at run time. It keeps the picture's size, a device texture that may be
// larger (power-of-two sides where the device needs them) and, for sources
// that use it, a CPU frame buffer of 32-bit pixels that frames are uploaded
// from. Every live video texture is in one list, through which the player
// updates, pauses and stops them all.
class BaseVideoTexture : public Texture
{
public:
    explicit BaseVideoTexture(MemLabelIdentifier label);
    ~BaseVideoTexture() override;

    ORVIX_DECLARE_CLASS_ID(BaseVideoTexture)
    void MainThreadCleanup() override;

    int GetDimension() const override { return 2; }
    [[nodiscard]] bool ExtractImage(const Orvix::ImageView& /*destination*/, int /*imageIndex*/) const override { return false; }
    int GetDataWidth() const override { return m_Sizes.videoWidth; }
    int GetDataHeight() const override { return m_Sizes.videoHeight; }
    bool HasMipMap() const override { return false; }
    int CountMipmaps() const override { return 1; }
    void UnloadFromGfxDevice(bool) override {}
    void UploadToGfxDevice() override {}
    int64_t GetRuntimeMemorySize() const { return int64_t(m_Sizes.textureWidth) * m_Sizes.textureHeight * 4; }

    // Fixes the sizes for a w x h picture, makes the CPU frame buffer when
    // the source uses one, and creates the device texture.
    virtual void InitVideoMemory(int width, int height);
    virtual void ReleaseVideoMemory();
    // First pixel of the current frame; row y starts y x padded width later.
    virtual uint32_t* GetImageBuffer() { return m_FrameBuffer.GetImageBuffer(); }
    virtual void Update() = 0;
    virtual void Play() { m_Playing = true; }
    virtual void Pause() { m_Playing = false; }
    virtual void Stop() { m_Playing = false; }
    virtual bool IsPlaying() const { return m_Playing; }
    virtual int GetVideoRotationAngle() const { return 0; }
    virtual bool IsVideoVerticallyMirrored() const { return false; }
    // The pixel format of the frame buffer: 5 (ARGB32) unless a source says.
    virtual int GetBufferTextureFormat() const { return 5; }

    // Uploads the current frame from the frame buffer, with its padding.
    void UploadTextureData();
    // The current frame's w x h pixels, rows bottom up, in the buffer format.
    [[nodiscard]] bool ExtractImage(std::vector<uint32_t>& out) const;
    bool DidUpdateThisFrame() const { return m_UpdatedThisFrame; }
    void ClearUpdatedThisFrame() { m_UpdatedThisFrame = false; }

    const VideoTextureSizes& GetSizes() const { return m_Sizes; }

protected:
    // Sources that give the device texture its pictures themselves clear it.
    void SetUsesFrameBuffer(bool uses) { m_UsesFrameBuffer = uses; }
    void SetVideoSize(int width, int height)
    {
        m_Sizes.videoWidth = width;
        m_Sizes.videoHeight = height;
    }
    void MarkUpdatedThisFrame() { m_UpdatedThisFrame = true; }

private:
    VideoTextureSizes m_Sizes;
    VideoFrameBuffer m_FrameBuffer;
    bool m_Playing;
    bool m_UpdatedThisFrame;
    bool m_UsesFrameBuffer;
    bool m_MadeGfxTexture; // this class made the device texture (sources that give it theirs keep them)
};

// The player's per-frame update of every playing video texture, their pause
// after a level load and their stop at quit.
void UpdateVideoTextures();
void PauseVideoTextures();
void StopVideoTextures();
// Every video texture's device unload (keeping what it must) and upload.
void UnloadVideoTexturesFromGfxDevice();
void UploadVideoTexturesToGfxDevice();

void RegisterClass_BaseVideoTexture();

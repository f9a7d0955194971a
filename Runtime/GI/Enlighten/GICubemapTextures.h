#pragma once
#include <atomic>
#include "Platform/GIKit/GpuTexture.h"

class Cubemap;

// The kit's handle of a GI cube map: the texture (by instance ID), the
// addresses of its six faces in the texture's own pixel data, their row
// pitch and the output format it accepts. Release deletes it and destroys
// the texture.
class OrvixGPUCubeMapTextureUpdater : public Enlighten::IGpuTextureUpdater
{
public:
    OrvixGPUCubeMapTextureUpdater(Cubemap& texture, int format);

    void Release() override { delete this; }
    void* GetFaceAddress(int face) override;
    int GetRowPitch() const override { return m_RowPitch; }
    int GetDepthPitch() const override { return -1; }
    int GetMipLevelCount() const override { return m_MipLevels; }
    // Uploads without rebuilding mipmaps; off the main thread the upload
    // waits for UploadIfPending on the main thread.
    void EndUpdate() override;
    void SetFaceWriteState(int) override {}
    void SetMipWriteState(int) override {}
    void SetStagingState(int) override {}
    bool AcceptsFormat(int format) const override { return format == m_Format; }

    // Main thread: the upload an EndUpdate off the main thread left.
    void UploadIfPending();
    bool IsUploadPending() const { return m_UploadPending.load(); }
    int GetTextureInstanceID() const { return m_Texture; }

private:
    ~OrvixGPUCubeMapTextureUpdater() override;
    void Upload();

    int m_Texture;
    void* m_Faces[6];
    int m_RowPitch;
    int m_MipLevels;
    int m_Format;
    std::atomic<bool> m_UploadPending{false};
};

class OrvixGPUTexture : public Enlighten::IGpuTexture
{
public:
    explicit OrvixGPUTexture(OrvixGPUCubeMapTextureUpdater* updater) : m_Updater(updater) {}
    void Release() override { delete this; }
    Enlighten::IGpuTextureUpdater* GetUpdater() override { return m_Updater; }

private:
    ~OrvixGPUTexture() override;
    OrvixGPUCubeMapTextureUpdater* m_Updater; // owned
};

// Makes the textures the kit asks for; only cube maps.
class OrvixGPUTextureAllocator : public Enlighten::IGpuTextureAllocator
{
public:
    Enlighten::IGpuTexture* CreateVolumeTexture(int, int, int, int) override { return nullptr; }
    Enlighten::IGpuTexture* CreateTexture2D(int, int, int) override { return nullptr; }
    // A "Orvix GI cubemap" of RGBA32 with mipmaps; null with an error when
    // it cannot be made.
    Enlighten::IGpuTexture* CreateCubeMapTexture(int faceSize, int format) override;
    Enlighten::IGpuTexture* CreateTextureArray(int, int, int, int) override { return nullptr; }
};

#pragma once
#include "Platform/GIKit/GeoCore.h"

// What the kit asks of the host to write lit cube maps: an allocator that
// makes textures, the texture handle, and an updater that tells where each
// face's texels lie and uploads them once written.
namespace Enlighten
{
class IGpuTextureUpdater : public Geo::IGeoReleasable
{
public:
    virtual void* GetFaceAddress(int face) = 0;
    virtual int GetRowPitch() const = 0;
    virtual int GetDepthPitch() const = 0;
    virtual int GetMipLevelCount() const = 0;
    // The kit has written the faces.
    virtual void EndUpdate() = 0;
    virtual void SetFaceWriteState(int) = 0;
    virtual void SetMipWriteState(int) = 0;
    virtual void SetStagingState(int) = 0;
    virtual bool AcceptsFormat(int format) const = 0;
};

class IGpuTexture : public Geo::IGeoReleasable
{
public:
    virtual IGpuTextureUpdater* GetUpdater() = 0;
};

class IGpuTextureAllocator
{
public:
    virtual ~IGpuTextureAllocator() {}
    virtual IGpuTexture* CreateVolumeTexture(int, int, int, int) = 0;
    virtual IGpuTexture* CreateTexture2D(int, int, int) = 0;
    // A cube map of faceSize-square faces in the kit's output format; null
    // when the host cannot make one.
    virtual IGpuTexture* CreateCubeMapTexture(int faceSize, int format) = 0;
    virtual IGpuTexture* CreateTextureArray(int, int, int, int) = 0;
};
}

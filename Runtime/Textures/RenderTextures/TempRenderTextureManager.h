#pragma once
#include <vector>

class RenderTexture;

// The pool of temporary render textures: Acquire hands out a free texture
// that matches the request exactly or makes a new one, Release puts it
// back, and the ageing pass (once a frame) destroys free textures nobody
// took for longer than the given number of frames. Textures are held by
// instance ID, so one destroyed elsewhere simply drops out of view. The
// lists keep their room, so a frame that takes and gives back the textures
// it took before uses no heap.
class TempRenderTextureManager
{
public:
    // Flags of a request.
    enum
    {
        kFlagCubemap = 1,
        kFlagScript = 2,
        kFlagDepthSurfaceOption = 4
    };

    TempRenderTextureManager();
    ~TempRenderTextureManager();

    // readWrite: 0 default (sRGB in linear colour space), 1 linear, 2 sRGB.
    // A width or height below 1 is relative to the current camera (-n: a
    // n-th of it, else all of it). Null for refused requests.
    RenderTexture* Acquire(int width, int height, int depthFormat, int colorFormat, int flags, int readWrite,
                           int antiAliasing);
    void Release(RenderTexture* texture);
    void AgeFreeTextures(int maxAge);
    void DestroyAllTextures();

    int GetFreeCount() const { return int(m_Free.size()); }
    int GetInUseCount() const { return int(m_InUse.size()); }

private:
    struct FreeEntry
    {
        int releaseFrame;
        int instanceID;
    };

    std::vector<FreeEntry> m_Free; // oldest first
    std::vector<int> m_InUse;      // in ascending order
    int m_CreatedCount;
    int m_FrameCounter;
};

void CreateTempRenderTextureManager();
void DestroyTempRenderTextureManager();
// Null before start and after shutdown.
TempRenderTextureManager* GetTempRenderTextureManager();

// The lights' halos and flares, handed to the level's halo manager and the
// flare manager.
#include "Runtime/Camera/LightSprites.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/SceneRendering/Effects/Halo.h"
#include "Runtime/SceneRendering/Effects/LensFlare.h"

namespace
{
// Passes the lights' sprite calls on to the two managers and keeps no state itself. The halo
// manager is looked up on each call because it can be missing; the flare manager comes as a
// reference and needs no test.
class SceneLightSprites : public LightSpriteRegistry
{
public:
    int AddHalo() override
    {
        HaloManager* halos = GetHaloManagerPtr();
        // Without a halo manager the handle is 0, and updates and deletions do nothing.
        return halos != nullptr ? halos->AddHalo() : 0;
    }
    void UpdateHalo(int handle, const Vector3f& position, const ColorRGBAf& color, float size, uint32_t layerMask) override
    {
        // The float colour is converted to ColorRGBA32 for the halo manager.
        if (HaloManager* halos = GetHaloManagerPtr())
            halos->UpdateHalo(handle, position, ColorRGBA32::FromColor(color), size, layerMask);
    }
    void DeleteHalo(int handle) override
    {
        if (HaloManager* halos = GetHaloManagerPtr())
            halos->DeleteHalo(handle);
    }
    int AddFlare() override { return GetFlareManager().AddFlare(); }
    void UpdateFlare(int handle, Object* flare, const Vector3f& point, bool directional, float brightness,
                     const ColorRGBAf& color, float fadeSpeed, uint32_t layerMask, uint32_t ignoredLayerMask) override
    {
        GetFlareManager().UpdateFlare(handle, ObjectCast<Flare>(flare), point, directional, brightness, color, fadeSpeed,
                                      layerMask, ignoredLayerMask);
    }
    void DeleteFlare(int handle) override { GetFlareManager().DeleteFlare(handle); }
    // The camera argument is not used: flares are drawn for the current camera, so the caller must
    // have made its camera current.
    void RenderFlares(Camera& /*camera*/) override { GetFlareManager().RenderFlares(); }
};

SceneLightSprites s_LightSprites;
}

LightSpriteRegistry& GetSceneLightSprites()
{
    return s_LightSprites;
}

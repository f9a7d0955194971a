#pragma once
#include <cstdint>
#include "Runtime/Core/Startup/EngineService.h"

class Camera;
class Object;
struct ColorRGBAf;
struct Vector3f;

// Halos and lens flares, which lights and cameras reach through the render
// manager: the area that draws them installs its registry. The default one
// hands out no handles (halo 0, flare -1) and draws nothing.
class LightSpriteRegistry
{
public:
    virtual ~LightSpriteRegistry() {}
    virtual int AddHalo() { return 0; }
    virtual void UpdateHalo(int /*handle*/, const Vector3f& /*position*/, const ColorRGBAf& /*color*/, float /*size*/,
                            uint32_t /*layerMask*/) {}
    virtual void DeleteHalo(int /*handle*/) {}
    virtual int AddFlare() { return -1; }
    virtual void UpdateFlare(int /*handle*/, Object* /*flare*/, const Vector3f& /*point*/, bool /*directional*/,
                             float /*brightness*/, const ColorRGBAf& /*color*/, float /*fadeSpeed*/,
                             uint32_t /*layerMask*/, uint32_t /*ignoredLayerMask*/) {}
    virtual void DeleteFlare(int /*handle*/) {}
    // After the camera's scene, before its image filters (no replacement render).
    virtual void RenderFlares(Camera& /*camera*/) {}
};

// The area that draws halos and flares installs its registry; until then the
// base class above answers.
EngineServiceSlot<LightSpriteRegistry>& GetLightSpriteRegistrySlot();
LightSpriteRegistry& GetLightSpriteRegistry();

#pragma once
#include <vector>

#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Core/Managers/GameManager.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Scene/Behaviour/Behaviour.h"

namespace Orvix { class Material; }

// One halo: a soft disc around a world point.
struct HaloEntry
{
    Vector3f position;
    ColorRGBA32 color;
    float size;      // radius in world units
    int handle;      // 1 or more
    uint32_t layerMask;
};

// Class 127, the level's halos: drawn for every camera as one triangle strip
// when the forward loop reaches queue 3000.
class HaloManager : public LevelGameManager, public Renderable
{
public:
    explicit HaloManager(MemLabelIdentifier label);
    ~HaloManager() override;

    ORVIX_DECLARE_CLASS_ID(HaloManager)
    DECLARE_OBJECT_SERIALIZE()
    void OnCreatedOrLoaded(AwakeFromLoadMode mode) override;
    void MainThreadCleanup() override;

    int AddHalo();
    // Nothing when no entry has the handle.
    void UpdateHalo(int handle, const Vector3f& position, const ColorRGBA32& color, float size, uint32_t layerMask);
    void DeleteHalo(int handle);
    const std::vector<HaloEntry>& GetHalos() const { return m_Halos; }

    void RenderRenderable(CameraCullingResults& cullResults, Glintor::PropertySheet* passContext) override;

private:
    std::vector<HaloEntry> m_Halos; // in increasing handle order
};

// Class 122: a halo around its game object.
class Halo : public Behaviour
{
public:
    explicit Halo(MemLabelIdentifier label);
    ~Halo() override;

    ORVIX_DECLARE_CLASS_ID(Halo)
    DECLARE_OBJECT_SERIALIZE()
    void OnCreatedOrLoaded(AwakeFromLoadMode mode) override;

    void UpdateHalo();
    int GetHandle() const { return m_Handle; }
    void SetColor(const ColorRGBA32& color) { m_Color = color; }
    void SetSize(float size) { m_Size = size; }

protected:
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    ColorRGBA32 m_Color;
    float m_Size;
    int m_Handle; // 0 while not registered
};

// Class 125: kept for its data; every camera draws halos.
class HaloLayer : public Behaviour
{
public:
    explicit HaloLayer(MemLabelIdentifier label) : Behaviour(label) {}
    ORVIX_DECLARE_CLASS_ID(HaloLayer)
    DECLARE_OBJECT_SERIALIZE()

protected:
    void AddToManager() override {}
    void RemoveFromManager() override {}
};

// The level's halo manager; null when the level has none.
HaloManager* GetHaloManagerPtr();
// The material of "Hidden/Internal-Halo"; null while that shader is missing.
Orvix::Material* GetHaloMaterial();

// Lights' halos and flares go to the managers of this area (the module installs it).
class LightSpriteRegistry;
LightSpriteRegistry& GetSceneLightSprites();

void RegisterClass_Halo();
void InitializeClass_Halo();
void RegisterClass_HaloLayer();
void RegisterClass_HaloManager();

#pragma once
#include <map>
#include <vector>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Objects/NamedObject.h"
#include "Runtime/Scene/Behaviour/Behaviour.h"
#include "Runtime/Serialization/Transfer/BitField.h"
#include "Runtime/Serialization/Transfer/PPtr.h"

class Camera;

// One sprite of a flare, placed along the line from the source through the
// centre of the view.
struct FlareElement
{
    uint32_t m_ImageIndex = 0;
    float m_Position = 0.0f; // 0 at the source, 1 the view centre, 2 mirrored
    float m_Size = 0.5f;     // half-size in hundredths of the view depth
    ColorRGBAf m_Color = ColorRGBAf(1, 1, 1, 0);
    bool m_UseLightColor = true;
    bool m_Rotate = false;
    bool m_Zoom = true;
    bool m_Fade = true;

    static const char* GetTypeString() { return "FlareElement"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// Class 121: a texture of several sub-images and the sprites drawn from them.
class Flare : public NamedObject
{
public:
    explicit Flare(MemLabelIdentifier label);
    ~Flare() override;

    ORVIX_DECLARE_CLASS_ID(Flare)
    DECLARE_OBJECT_SERIALIZE()
    void Reset() override;
    void OnCreatedOrLoaded(AwakeFromLoadMode mode) override;

    Object* GetTexture() const { return m_FlareTexture.Dereference(); }
    void SetTexture(int instanceID) { m_FlareTexture.SetInstanceID(instanceID); m_HalfTexelU = m_HalfTexelV = -1.0f; }
    int GetTextureLayout() const { return m_TextureLayout; }
    void SetTextureLayout(int layout) { m_TextureLayout = layout; }
    std::vector<FlareElement>& GetElements() { return m_Elements; }
    const std::vector<FlareElement>& GetElements() const { return m_Elements; }
    bool GetUseFog() const { return m_UseFog; }
    void SetUseFog(bool value) { m_UseFog = value; }

    // Half a texel of the texture, found on first use (0 without a texture).
    float m_HalfTexelU;
    float m_HalfTexelV;

private:
    PPtr<Object> m_FlareTexture; // "PPtr<Texture>"
    int m_TextureLayout;
    std::vector<FlareElement> m_Elements;
    bool m_UseFog;
};

// One flare source of the manager's table.
struct FlareEntry
{
    ColorRGBAf color;
    Vector3f position;  // a directional source keeps the way the light points
    int flare;          // the Flare's instance ID; 0 none
    uint32_t layerMask;
    uint32_t ignoreLayers;
    float brightness;
    float fadeSpeed;    // visibility change per second
    bool directional;
    bool used;
};

// The flare sources and, per camera with a flare layer, how visible each is.
class FlareManager
{
public:
    int AddFlare();
    void UpdateFlare(int handle, Object* flare, const Vector3f& position, bool directional, float brightness,
                     const ColorRGBAf& color, float fadeSpeed, uint32_t layerMask, uint32_t ignoreLayers);
    void DeleteFlare(int handle);
    void AddCamera(Camera* camera);
    void RemoveCamera(Camera* camera);
    // Visibility and fading for the current camera.
    void Update();
    // Draws every visible flare for the current camera.
    void RenderFlares();

    const std::vector<FlareEntry>& GetFlares() const { return m_Flares; }
    // The camera's visibility values; null when it has no flare layer.
    const std::vector<float>* GetVisibility(const Camera* camera) const;

private:
    std::map<const Camera*, std::vector<float>> m_Cameras;
    std::vector<FlareEntry> m_Flares;
};

FlareManager& GetFlareManager();

// The rectangle of sub-image `index` in layout space (rows from v = 0), inset
// by half a texel; indices past a layout's cells are not checked.
void FlareSubImage(int layout, int index, float hu, float hv, float& u0, float& v0, float& u1, float& v1);

// Class 123: a flare source on its game object.
class LensFlare : public Behaviour
{
public:
    explicit LensFlare(MemLabelIdentifier label);
    ~LensFlare() override;

    ORVIX_DECLARE_CLASS_ID(LensFlare)
    DECLARE_OBJECT_SERIALIZE()
    void Reset() override;
    void OnCreatedOrLoaded(AwakeFromLoadMode mode) override;

    void UpdateFlare();
    int GetHandle() const { return m_Handle; }
    float GetBrightness() const { return m_Brightness; }
    void SetBrightness(float value) { m_Brightness = value; UpdateFlare(); }
    float GetFadeSpeed() const { return m_FadeSpeed; }
    void SetFadeSpeed(float value) { m_FadeSpeed = value; UpdateFlare(); }
    const ColorRGBAf& GetColor() const { return m_Color; }
    void SetColor(const ColorRGBAf& value) { m_Color = value; UpdateFlare(); }
    int GetFlareInstanceID() const { return m_Flare.GetInstanceID(); }
    void SetFlare(int instanceID) { m_Flare.SetInstanceID(instanceID); UpdateFlare(); }
    void SetDirectional(bool value) { m_Directional = value; UpdateFlare(); }
    void SetIgnoreLayers(uint32_t value) { m_IgnoreLayers.m_Bits = value; UpdateFlare(); }

protected:
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    PPtr<Object> m_Flare; // "PPtr<Flare>"
    ColorRGBAf m_Color;
    float m_Brightness;
    float m_FadeSpeed;
    BitField m_IgnoreLayers;
    bool m_Directional;
    int m_Handle; // -1 while not registered
};

// Class 124: makes its camera draw flares.
class FlareLayer : public Behaviour
{
public:
    explicit FlareLayer(MemLabelIdentifier label) : Behaviour(label) {}
    ORVIX_DECLARE_CLASS_ID(FlareLayer)
    DECLARE_OBJECT_SERIALIZE()

protected:
    void AddToManager() override;
    void RemoveFromManager() override;
};

void RegisterClass_Flare();
void RegisterClass_LensFlare();
void InitializeClass_LensFlare();
void RegisterClass_FlareLayer();

#pragma once
#include <cstdint>
#include <vector>
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Scene/GameObject/Component.h"
#include "Runtime/Serialization/Transfer/PPtr.h"

class Renderer;
ORVIX_PPTR_TYPE_STRING(Renderer)

enum LODFadeMode
{
    kLODFadeNone = 0,
    kLODFadePercentage = 1,
    kLODFadeCrossFade = 2
};

struct LODRenderer
{
    PPtr<Renderer> renderer;

    static const char* GetTypeString() { return "LODRenderer"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// One detail level: shown while the group's screen-relative height (times
// the LOD bias) is above the threshold.
struct LOD
{
    float screenRelativeHeight = 0.0f;
    int32_t fadeMode = kLODFadeNone;
    float fadeTransitionWidth = 0.0f; // cross-fade only: fraction of the height range to the level before
    std::vector<LODRenderer> renderers;

    static const char* GetTypeString() { return "LOD"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// Class 205: gathers an object's renderers into at most eight detail levels.
// While registered and enabled it owns one record of the global
// LODGroupManager and links its renderers to it through their scene nodes;
// the per-camera selection gives each record the mask of levels to show.
class LODGroup : public Orvix::Component
{
public:
    explicit LODGroup(MemLabelIdentifier label);
    ~LODGroup() override;

    ORVIX_DECLARE_CLASS_ID(LODGroup)
    DECLARE_OBJECT_SERIALIZE()
    void OnCreatedOrLoaded(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void ResetDefaults() override;
    void Deactivate(int operation) override;

    const Vector3f& GetLocalReferencePoint() const { return m_LocalReferencePoint; }
    void SetLocalReferencePoint(const Vector3f& point);
    float GetSize() const { return m_Size; }
    void SetSize(float size);
    bool GetEnabled() const { return m_Enabled; }
    void SetEnabled(bool enabled);

    int GetLODCount() const { return static_cast<int>(m_LODs.size()); }
    const LOD& GetLOD(int index) const { return m_LODs[index]; }
    void SetLODs(const std::vector<LOD>& lods);

    // 1 << index of a registered group's record; a negative index (or 32
    // and up) returns the group to automatic selection.
    void ForceLOD(int index);
    // The reference point and size from the renderers' bounds in local space.
    void RecalculateBounds();
    // Largest absolute component of the transform's lossy scale.
    float GetWorldSpaceScale() const;
    float GetWorldSpaceSize() const { return m_Size * GetWorldSpaceScale(); }

    // -1 unregistered, 0 registered while disabled, 1 and up: the record.
    int GetLODGroupIndex() const { return m_LODGroupIndex; }
    // For one renderer: this group's index and the mask of its levels that list it.
    void GetLODGroupIndexAndMask(const Renderer& renderer, int& index, uint32_t& mask) const;
    // The manager moved the group's record.
    void SetRendererGroupIndex(int index);
    void RemoveRenderer(Renderer& renderer);
    const std::vector<Renderer*>& GetCachedRenderers() const { return m_CachedRenderers; }
    void OnTransformChanged(int changeMask);

private:
    void RegisterWithManager();
    void UnregisterFromManager();
    void SyncManagerRegistration();
    // The registration step of creation and of enabling.
    void RefreshRegistration();
    void RegisterCachedRenderers();
    void ClearCachedRenderers();

    Vector3f m_LocalReferencePoint;
    float m_Size;
    std::vector<LOD> m_LODs;           // most detailed first; at most 8
    int m_LODGroupIndex;               // run-time only
    bool m_Enabled;
    std::vector<Renderer*> m_CachedRenderers; // run-time only: linked renderers
};

void RegisterClass_LODGroup();
void InitializeClass_LODGroup();
// What a renderer that goes calls on its group (the module installs it in the renderers' hook).
void UnlinkRendererFromLODGroup(LODGroup& group, Renderer& renderer);

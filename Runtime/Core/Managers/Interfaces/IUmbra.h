#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>
#include "Runtime/Core/Geometry/AABB.h"
#include "Runtime/Core/Startup/EngineService.h"

namespace OcclusionKit
{
class Data;
class GateStates;
class ShadowBuffer;
class Visibility;
struct View;
}
struct Vector4f;

// Interface of occlusion culling. The module that implements it declares the operations core code
// calls; core code reaches it through GetUmbraModuleSlot(); until the module installs its
// implementation this base answers, doing nothing: no data loads, so cameras cull by their
// frustum alone.
class IUmbra
{
public:
    virtual ~IUmbra() {}

    // A level's stored occlusion block; null for an empty block or data that
    // cannot be used (reported).
    virtual OcclusionKit::Data* LoadOcclusionData(const uint8_t* /*bytes*/, size_t /*size*/) { return nullptr; }
    virtual void ReleaseOcclusionData(OcclusionKit::Data* /*data*/) {}
    // The bytes to store again; empty without data.
    virtual std::vector<uint8_t> GetOcclusionDataBytes(const OcclusionKit::Data* /*data*/) { return std::vector<uint8_t>(); }
    virtual int GetStaticObjectCount(const OcclusionKit::Data* /*data*/) { return 0; }
    // The level's renderer index of a static object; -1 for none.
    virtual int GetStaticObjectUserID(const OcclusionKit::Data* /*data*/, int /*index*/) { return -1; }

    // One bit a portal, all open, then each portal component's own state;
    // null without portals.
    virtual OcclusionKit::GateStates* CreateGateStates(const OcclusionKit::Data* /*data*/) { return nullptr; }
    virtual void DestroyGateStates(OcclusionKit::GateStates* /*gates*/) {}
    // Opens or closes gate `portalIndex`; nothing without data.
    virtual void SetPortalOpen(const OcclusionKit::Data* /*data*/, OcclusionKit::GateStates* /*gates*/, int /*portalIndex*/,
                               bool /*open*/)
    {
    }

    virtual OcclusionKit::Visibility* CreateVisibility(const OcclusionKit::Data* /*data*/) { return nullptr; }
    virtual void DestroyVisibility(OcclusionKit::Visibility* /*visibility*/) {}
    // True when the query failed: the camera then culls by its frustum this time.
    [[nodiscard]] virtual bool QueryPortalVisibility(OcclusionKit::Visibility* /*visibility*/, const OcclusionKit::Data* /*data*/,
                                       const OcclusionKit::GateStates* /*gates*/, const OcclusionKit::View& /*view*/)
    {
        return true;
    }
    // Keep, in order, the static objects (an index is the object's) the answer shows.
    virtual void CullStaticObjects(const OcclusionKit::Visibility* /*visibility*/, const OcclusionKit::Data* /*data*/,
                                   int* /*indices*/, int& /*count*/)
    {
    }
    // Keep, in order, the indices whose box the answer shows.
    virtual void CullBoxes(const OcclusionKit::Visibility* /*visibility*/, const OcclusionKit::Data* /*data*/,
                           const AABB* /*boxes*/, int* /*indices*/, int& /*count*/)
    {
    }
    // Keep, in order, the indices whose sphere (centre xyz, radius w) the answer shows.
    virtual void CullSpheres(const OcclusionKit::Visibility* /*visibility*/, const OcclusionKit::Data* /*data*/,
                             const Vector4f* /*spheres*/, int* /*indices*/, int& /*count*/)
    {
    }

    // A directional light's shadow buffer, filled by QueryShadowCasters.
    virtual OcclusionKit::ShadowBuffer* CreateShadowCullingData() { return nullptr; }
    virtual void DestroyShadowCullingData(OcclusionKit::ShadowBuffer* /*buffer*/) {}
    // From the camera's answer, the direction towards the light and the
    // receivers' boxes; false (the buffer keeping every caster) without them.
    [[nodiscard]] virtual bool QueryShadowCasters(OcclusionKit::ShadowBuffer* /*buffer*/, const OcclusionKit::Visibility* /*visibility*/,
                                    const OcclusionKit::Data* /*data*/, const float /*towardsLight*/[3],
                                    const AABB* /*receivers*/, int /*receiverCount*/)
    {
        return false;
    }
    // Keep, in order, the indices whose box can shadow what the buffer holds.
    virtual void CullShadowCasters(const OcclusionKit::ShadowBuffer* /*buffer*/, const AABB* /*boxes*/, int* /*indices*/,
                                   int& /*count*/)
    {
    }
};

EngineServiceSlot<IUmbra>& GetUmbraModuleSlot();

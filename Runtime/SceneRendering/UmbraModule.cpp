// The occlusion module's registration (see Core/Startup/EngineModules.def):
// occlusion culling over our occlusion kit (Platform/OcclusionKit). A level's
// data loads through it, its portal components become gates, and cameras
// cull their scene through the cells they can see.

#include <algorithm>
#include <string>
#include <vector>

#include "Platform/OcclusionKit/OcclusionKit.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/Interfaces/IUmbra.h"
#include "Runtime/Core/Managers/ModuleRegistration.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Startup/EngineModules.h"
#include "Runtime/SceneRendering/Culling/OcclusionArea.h"
#include "Runtime/SceneRendering/Settings/SceneSettings.h"

namespace
{
// Each entry of the included list expands to one class ID followed by a comma, so adding a class
// to the list also adds it to this array.
#define ORVIX_MODULE_CLASS(Name) ClassID_##Name,
const int kUmbraClasses[] = {
#include "Runtime/Core/Managers/ModuleClasses/UmbraClasses.def"
};
#undef ORVIX_MODULE_CLASS

OcclusionKit::Box ToBox(const AABB& box)
{
    const Vector3f lo = box.GetMin(), hi = box.GetMax();
    return OcclusionKit::Box{{lo.x, lo.y, lo.z}, {hi.x, hi.y, hi.z}};
}

// Keeps, in order and in place, the indices for which keep(index) holds.
template<class Predicate>
void KeepIndices(int* indices, int& count, Predicate keep)
{
    // The write position never passes the read position, so no unread index is overwritten.
    // Keeping all but 7 of {4, 7, 9} gives {4, 9} and a count of 2; what lies beyond the new count
    // is left over and must not be read.
    int kept = 0;
    for (int i = 0; i < count; ++i)
        if (keep(indices[i]))
            indices[kept++] = indices[i];
    count = kept;
}

// Adapts the occlusion kit to the engine's interface. It holds no data of its own, so one instance
// can serve several levels; the objects it creates belong to the caller and are returned through
// the matching release or destroy method. The culling methods treat missing data or a missing
// answer as "keep everything", so a level without occlusion data still draws.
class OcclusionModule : public IUmbra
{
public:
    OcclusionKit::Data* LoadOcclusionData(const uint8_t* bytes, size_t size) override
    {
        // Empty input is the normal case of a level without baked data, so it gives null without a
        // warning.
        if (bytes == nullptr || size == 0)
            return nullptr;
        OcclusionKit::LoadStatus status = OcclusionKit::kDamaged;
        std::string error;
        OcclusionKit::Data* data = OcclusionKit::Data::Load(bytes, size, status, error);
        // Tested before the null check, so that data in another format gets the advice to rebake
        // and not the message about damage.
        if (status == OcclusionKit::kOtherFormat)
            WarningString("Loading deprecated Occlusion Culling is not supported. Please rebake the occlusion culling data.");
        else if (data == nullptr)
            WarningString(("The level's occlusion data (m_PVSData) is damaged: " + error +
                           "; the level is culled by the frustum alone.").c_str());
        return data;
    }
    void ReleaseOcclusionData(OcclusionKit::Data* data) override { delete data; }
    std::vector<uint8_t> GetOcclusionDataBytes(const OcclusionKit::Data* data) override
    {
        return data != nullptr ? data->GetBytes() : std::vector<uint8_t>();
    }
    int GetStaticObjectCount(const OcclusionKit::Data* data) override { return data != nullptr ? data->GetObjectCount() : 0; }
    int GetStaticObjectUserID(const OcclusionKit::Data* data, int index) override
    {
        return data != nullptr ? data->GetObjectUserID(index) : -1;
    }

    // Besides creating the states, this links the scene's portal components to their gates, so
    // those components have to be loaded first. Null is returned when either the data or the scene
    // has no portals.
    OcclusionKit::GateStates* CreateGateStates(const OcclusionKit::Data* data) override
    {
        SceneSettings* settings = GetSceneSettingsPtr();
        if (data == nullptr || data->GetPortalCount() == 0 || settings == nullptr || settings->GetPortalCount() == 0)
            return nullptr;
        OcclusionKit::GateStates* gates = new OcclusionKit::GateStates(data->GetPortalCount());
        // A gate's user index counts on from the renderers'.
        for (int i = 0; i < data->GetPortalCount(); ++i)
        {
            // With 200 renderers, user ID 203 means the scene's portal 3. IDs outside the portal
            // range are skipped and their gate keeps its initial state.
            const int u = data->GetPortalUserID(i) - settings->GetRendererCount();
            if (u < 0 || u >= settings->GetPortalCount())
                continue;
            OcclusionPortal* portal = ObjectCast<OcclusionPortal>(Object::IDToPointer(settings->GetPortalInstanceID(u)));
            if (portal == nullptr)
                continue;
            // The component stores the gate's index in the data, not its index in the scene
            // settings, because SetPortalOpen expects the former.
            portal->SetPortalIndex(i);
            gates->SetOpen(i, portal->IsEffectivelyOpen());
        }
        return gates;
    }
    void DestroyGateStates(OcclusionKit::GateStates* gates) override { delete gates; }
    void SetPortalOpen(const OcclusionKit::Data* data, OcclusionKit::GateStates* gates, int portalIndex, bool open) override
    {
        if (data == nullptr)
            return;
        // Checked before the gate states, so a bad index is reported even when there are none to
        // change.
        if (portalIndex < 0 || portalIndex >= data->GetPortalCount())
        {
            ErrorString("Invalid portal index");
            return;
        }
        if (gates != nullptr)
            gates->SetOpen(portalIndex, open);
    }

    OcclusionKit::Visibility* CreateVisibility(const OcclusionKit::Data* data) override
    {
        // The new object holds no answer yet; QueryPortalVisibility fills it before the culling
        // methods use it.
        return data != nullptr ? new OcclusionKit::Visibility() : nullptr;
    }
    void DestroyVisibility(OcclusionKit::Visibility* visibility) override { delete visibility; }
    bool QueryPortalVisibility(OcclusionKit::Visibility* visibility, const OcclusionKit::Data* data,
                               const OcclusionKit::GateStates* gates, const OcclusionKit::View& view) override
    {
        // True means there is no finished answer, either because an argument is missing or because
        // the query did not complete. QueryShadowCasters reports the other way round, with true
        // for success.
        if (visibility == nullptr || data == nullptr)
            return true;
        return OcclusionKit::QueryVisibility(*data, gates, view, *visibility) != OcclusionKit::kQueryDone;
    }
    void CullStaticObjects(const OcclusionKit::Visibility* visibility, const OcclusionKit::Data* data, int* indices,
                           int& count) override
    {
        if (visibility == nullptr || data == nullptr)
            return;
        // The indices are object indices in the occlusion data, so they need no boxes.
        KeepIndices(indices, count, [&](int i) { return OcclusionKit::IsObjectVisible(*data, *visibility, i); });
    }
    void CullBoxes(const OcclusionKit::Visibility* visibility, const OcclusionKit::Data* data, const AABB* boxes,
                   int* indices, int& count) override
    {
        if (visibility == nullptr || data == nullptr)
            return;
        // The indices select entries of the box array; only the index list is shortened, while the
        // boxes stay where they are.
        KeepIndices(indices, count, [&](int i) { return OcclusionKit::IsBoxVisible(*data, *visibility, ToBox(boxes[i])); });
    }
    void CullSpheres(const OcclusionKit::Visibility* visibility, const OcclusionKit::Data* data, const Vector4f* spheres,
                     int* indices, int& count) override
    {
        if (visibility == nullptr || data == nullptr)
            return;
        KeepIndices(indices, count, [&](int i) {
            const Vector4f& s = spheres[i];
            // The sphere has its centre in xyz and its radius in w, and is tested by its enclosing
            // box: centre x 5 and radius 2 give 3 to 7. The box is larger than the sphere, so the
            // test can keep a sphere that is hidden but does not drop one for being measured too
            // small.
            const OcclusionKit::Box box{{s.x - s.w, s.y - s.w, s.z - s.w}, {s.x + s.w, s.y + s.w, s.z + s.w}};
            return OcclusionKit::IsBoxVisible(*data, *visibility, box);
        });
    }

    OcclusionKit::ShadowBuffer* CreateShadowCullingData() override { return new OcclusionKit::ShadowBuffer(); }
    void DestroyShadowCullingData(OcclusionKit::ShadowBuffer* buffer) override { delete buffer; }
    bool QueryShadowCasters(OcclusionKit::ShadowBuffer* buffer, const OcclusionKit::Visibility* visibility,
                            const OcclusionKit::Data* data, const float towardsLight[3], const AABB* receivers,
                            int receiverCount) override
    {
        if (buffer == nullptr)
            return false;
        if (visibility == nullptr || data == nullptr)
        {
            // Without an answer the buffer keeps every caster.
            *buffer = OcclusionKit::ShadowBuffer();
            return false;
        }
        // Null receivers or a negative count become an empty list instead of a huge allocation.
        std::vector<OcclusionKit::Box> boxes(receivers != nullptr ? static_cast<size_t>(std::max(receiverCount, 0)) : 0);
        for (size_t i = 0; i < boxes.size(); ++i)
            boxes[i] = ToBox(receivers[i]);
        return OcclusionKit::QueryShadowCasters(*data, *visibility, towardsLight, boxes.data(),
                                                static_cast<int>(boxes.size()), *buffer) == OcclusionKit::kQueryDone;
    }
    void CullShadowCasters(const OcclusionKit::ShadowBuffer* buffer, const AABB* boxes, int* indices, int& count) override
    {
        // A buffer without a valid query result removes nothing, which costs extra shadow drawing
        // but loses no shadows.
        if (buffer == nullptr || !buffer->IsValid())
            return;
        KeepIndices(indices, count, [&](int i) { return OcclusionKit::IsCasterVisible(*buffer, ToBox(boxes[i])); });
    }
};

// Lives as long as the process: level data and gate states released after
// the engine's cleanup (managers destroyed last) still go back through it.
OcclusionModule s_Module;

void RegisterUmbraClasses(void*)
{
    RecordModuleClasses(kUmbraClasses, sizeof(kUmbraClasses) / sizeof(kUmbraClasses[0]));
}

// Both registrations are undone by StopUmbra in reverse order, with the same function and module
// addresses; a change to one needs the same change in the other.
void StartUmbra()
{
    AddModuleCallback(kModuleClassRegistrationList, &RegisterUmbraClasses);
    GetUmbraModuleSlot().Install(&s_Module);
}

void StopUmbra()
{
    GetUmbraModuleSlot().Uninstall(&s_Module);
    RemoveModuleCallback(kModuleClassRegistrationList, &RegisterUmbraClasses);
}
} // namespace

// Only declares the module by name with its two functions; the module slot is filled when
// StartUmbra runs.
void RegisterEngineModule_Umbra()
{
    DeclareEngineModule({"Umbra", &StartUmbra, &StopUmbra});
}

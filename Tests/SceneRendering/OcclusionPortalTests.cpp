// Occlusion areas and portals: defaults, and when a portal's state reaches
// the occlusion module's gate.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "Runtime/Core/Managers/Interfaces/IUmbra.h"
#include "Runtime/SceneRendering/Culling/OcclusionArea.h"
#include "Tests/SceneRendering/StandardPixelTestSupport.h"

namespace occlusion_portal_tests
{
// Checks the starting values of an occlusion area, then how a portal's stored open flag, its
// portal index and its object's active state together decide what the occlusion module is told.
// Each portal test puts the fixture's recorder in the module slot before it makes the portal, so
// gate calls land in a list that the test reads back in order. The recorder keeps index and state
// only and ignores the data and gate pointers, so no baked occlusion data is needed.
class GateRecorder : public IUmbra
{
public:
    void SetPortalOpen(const OcclusionKit::Data*, OcclusionKit::GateStates*, int portalIndex, bool open) override
    {
        calls.push_back(std::make_pair(portalIndex, open));
    }
    std::vector<std::pair<int, bool>> calls;
};

class OcclusionPortalTest : public GroundAndCubePixelTest
{
protected:
    OcclusionPortal& MakePortal(Orvix::GameObject*& go)
    {
        go = MakeObject("door", "OcclusionPortal");
        return *static_cast<OcclusionPortal*>(go->QueryComponentExactClassID(ClassID_OcclusionPortal));
    }
    GateRecorder gates;
};

TEST_F(OcclusionPortalTest, AnAreaStartsAsAUnitViewVolume)
{
    Orvix::GameObject* go = MakeObject("area", "OcclusionArea");
    const OcclusionArea& area = *static_cast<OcclusionArea*>(go->QueryComponentExactClassID(ClassID_OcclusionArea));
    EXPECT_EQ(Vector3f(1, 1, 1), area.GetSize());
    EXPECT_EQ(Vector3f(0, 0, 0), area.GetCenter());
    EXPECT_TRUE(area.IsViewVolume());
}

TEST_F(OcclusionPortalTest, APortalWithoutAGateOnlyStoresItsState)
{
    // The recorder is a fixture member, so it outlives this scoped override.
    ScopedServiceOverride<IUmbra> install(GetUmbraModuleSlot(), gates);
    Orvix::GameObject* go = nullptr;
    OcclusionPortal& portal = MakePortal(go);
    EXPECT_TRUE(portal.GetOpen());
    portal.SetOpen(false);
    EXPECT_FALSE(portal.GetOpen());
    EXPECT_FALSE(portal.IsEffectivelyOpen());
    // No portal index was set, so the close is stored but not sent.
    EXPECT_TRUE(gates.calls.empty());
}

TEST_F(OcclusionPortalTest, AnInactiveClosedPortalCountsAsOpenAndReactivationClosesItsGate)
{
    ScopedServiceOverride<IUmbra> install(GetUmbraModuleSlot(), gates);
    Orvix::GameObject* go = nullptr;
    OcclusionPortal& portal = MakePortal(go);
    portal.SetPortalIndex(3);
    portal.SetOpen(false);
    // Exactly one call after both setters: giving an open portal its index sends nothing, and
    // closing it sends (3, false).
    ASSERT_EQ(1u, gates.calls.size());
    EXPECT_EQ(std::make_pair(3, false), gates.calls.back());

    go->SetActive(false);
    EXPECT_TRUE(portal.IsEffectivelyOpen());
    EXPECT_EQ(std::make_pair(3, true), gates.calls.back()) << "deactivation opens the gate";
    // This passes whether the portal sends open again or stays silent; only a (3, false) here
    // would fail.
    portal.SetOpen(false);
    EXPECT_EQ(std::make_pair(3, true), gates.calls.back()) << "still inactive";

    // The stored flag is still false from before, which is why activation alone closes the gate.
    go->SetActive(true);
    EXPECT_EQ(std::make_pair(3, false), gates.calls.back()) << "activation closes it again";
    portal.SetOpen(true);
    EXPECT_EQ(std::make_pair(3, true), gates.calls.back());
}
} // namespace occlusion_portal_tests

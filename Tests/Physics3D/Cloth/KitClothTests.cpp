/*
 * Tests the cloth solver below the engine's component, through the PxCloth interface alone. A flat
 * patch or a single triangle is cooked into a fabric, a cloth is created from that fabric and the
 * same particles, and it is stepped either directly or by a PxClothScene. Results are then read
 * under lockParticleData, in the cloth's own frame. The expected numbers come from the geometry:
 * rest lengths, sphere radii and counted edges. Tests release the fabric after the cloth or scene
 * that uses it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Platform/PhysicsKit/PxCloth.h"
#include "Tests/Physics3D/PhysicsTestSupport.h"

namespace kit_cloth_tests
{
using namespace physx;

// An n x n patch of unit spacing in the x-z plane, two triangles per cell.
struct Patch
{
    // Particles are numbered row by row, so (x, z) is z * n + x, and neighbouring cells share
    // them, with no seams. An inverse weight of 1 leaves a particle free; tests set it to 0 to pin
    // one. The 16-bit indices limit n to 256.
    explicit Patch(PxU32 n) : size(n)
    {
        for (PxU32 z = 0; z < n; ++z)
            for (PxU32 x = 0; x < n; ++x)
                particles.push_back(PxClothParticle(PxVec3(PxReal(x), 0.0f, PxReal(z)), 1.0f));
        for (PxU32 z = 0; z + 1 < n; ++z)
            for (PxU32 x = 0; x + 1 < n; ++x)
            {
                // The corners of a cell, with b to c as its diagonal. In Patch(3), the cell at x =
                // 1, z = 1 has a = 4, b = 5, c = 7 and d = 8, giving the triangles 4, 7, 5 and 5,
                // 7, 8.
                const PxU16 a = PxU16(z * n + x), b = PxU16(a + 1), c = PxU16(a + n), d = PxU16(c + 1);
                const PxU16 tris[] = {a, c, b, b, c, d};
                triangles.insert(triangles.end(), tris, tris + 6);
            }
    }

    PxClothMeshDesc Desc() const
    {
        PxClothMeshDesc desc;
        // Positions and inverse weights lie interleaved in the same particle array, and no stride
        // is set here, so the descriptor's defaults have to step by a whole PxClothParticle. The
        // descriptor borrows from the patch: pin particles before cooking and keep the patch alive
        // meanwhile.
        desc.points = &particles[0].pos;
        desc.invMasses = &particles[0].invWeight;
        desc.nbPoints = PxU32(particles.size());
        desc.triangles = triangles.data();
        desc.nbTriangles = PxU32(triangles.size() / 3);
        return desc;
    }

    PxU32 size;
    std::vector<PxClothParticle> particles;
    std::vector<PxU16> triangles;
};

// One triangle over the first three particles.
PxClothMeshDesc TriangleDesc(const std::vector<PxClothParticle>& particles, const PxU16* tri)
{
    PxClothMeshDesc desc;
    desc.points = &particles[0].pos;
    desc.invMasses = &particles[0].invWeight;
    desc.nbPoints = 3;
    desc.triangles = tri;
    desc.nbTriangles = 1;
    return desc;
}

class KitClothTest : public PhysicsTest::PhysicsFixture
{
protected:
    // Hands back the cloth and, through the reference, its fabric, which the caller has to release
    // as well. The cloth's frame sits at y = 10 while the particles keep the patch's coordinates,
    // so local and world heights differ by 10. If cooking fails, the result is null and so is the
    // fabric.
    PxCloth* Make(Patch& patch, PxClothFabric*& fabric)
    {
        fabric = PxClothFabricCreate(*GetPhysicsSDK(), patch.Desc(), PxVec3(0.0f, -1.0f, 0.0f), true);
        if (fabric == nullptr)
            return nullptr;
        return PxCloth::create(PxTransform(PxVec3(0.0f, 10.0f, 0.0f)), *fabric, patch.particles.data());
    }
};

TEST_F(KitClothTest, FabricSplitsEdgesByGravityAndBendsAcrossTrianglePairs)
{
    Patch patch(3);
    PxClothMeshDesc desc = patch.Desc();
    // Gravity along z: the z edges and the diagonals (45 degrees off) are vertical, the x edges horizontal.
    PxClothFabric* fabric = PxClothFabricCreate(*GetPhysicsSDK(), desc, PxVec3(0.0f, 0.0f, -9.81f), true);
    ASSERT_NE(nullptr, fabric);
    // A 3 x 3 patch has 3 lines of 2 edges in each direction, hence 6 along z and 6 along x, plus
    // one diagonal for each of its 4 cells.
    EXPECT_EQ(6u + 4u, fabric->getPhase(PxClothFabricPhaseType::eVERTICAL).size());
    EXPECT_EQ(6u, fabric->getPhase(PxClothFabricPhaseType::eHORIZONTAL).size());
    // Every inner edge (4 diagonals, 4 inner grid edges) joins two triangles.
    EXPECT_EQ(8u, fabric->getPhase(PxClothFabricPhaseType::eBENDING).size());
    fabric->release();

    // An index past the points is refused.
    patch.triangles[4] = 99;
    CapturedConsole console;
    EXPECT_EQ(nullptr, PxClothFabricCreate(*GetPhysicsSDK(), patch.Desc(), PxVec3(0.0f, -1.0f, 0.0f), true));
}

TEST_F(KitClothTest, TethersReachTheNearestFixedParticleAlongTheMesh)
{
    Patch patch(4);
    // Pins both ends of the first row, at x = 0 and x = 3. Particle 1 is then one step from the
    // left pin and particle 2 one step from the right pin, so their anchors must differ.
    patch.particles[0].invWeight = 0.0f;
    patch.particles[3].invWeight = 0.0f;
    PxClothFabric* fabric = PxClothFabricCreate(*GetPhysicsSDK(), patch.Desc(), PxVec3(0.0f, -1.0f, 0.0f), true);
    ASSERT_NE(nullptr, fabric);
    const std::vector<PxClothFabric::Tether>& tethers = fabric->getTethers();
    EXPECT_EQ(0u, tethers[1].anchor);
    EXPECT_FLOAT_EQ(1.0f, tethers[1].restLength);
    EXPECT_EQ(3u, tethers[2].anchor);
    // Two steps along z from particle 0 (the mesh has no shorter path).
    EXPECT_EQ(0u, tethers[8].anchor);
    EXPECT_FLOAT_EQ(2.0f, tethers[8].restLength);
    fabric->release();
}

TEST_F(KitClothTest, APatchPinnedAtTwoCornersHangsAndStaysOutOfASphereBelow)
{
    Patch patch(16);
    // The pins must be set before Make: both the cooking of the fabric and the creation of the
    // cloth read the weights.
    patch.particles[0].invWeight = 0.0f;
    patch.particles[15].invWeight = 0.0f;
    PxClothFabric* fabric = nullptr;
    PxCloth* cloth = Make(patch, fabric);
    ASSERT_NE(nullptr, cloth);
    // At 240 solver steps per second, a frame of 1/60 s is split into 4.
    cloth->setSolverFrequency(240.0f);
    cloth->setTetherConfig(1.0f, 1.0f);
    // Damped, so the swing dies down and the cloth hangs; no bending, as the engine's cloth starts.
    cloth->setDampingCoefficient(PxVec3(0.05f));
    PxClothStretchConfig noBending;
    noBending.stiffness = 0.0f;
    cloth->setStretchConfig(PxClothFabricPhaseType::eBENDING, noBending);
    // A sphere below the middle of the pinned edge, in the cloth's frame.
    const PxClothCollisionSphere sphere = {PxVec3(7.5f, -6.0f, 1.0f), 1.5f};
    cloth->setCollisionSpheres(&sphere, 1);
    PxClothScene* scene = PxClothScene::create(PxVec3(0.0f, -9.81f, 0.0f));
    scene->addCloth(*cloth);
    for (int step = 0; step < 600; ++step)
        scene->simulate(1.0f / 60.0f);

    PxClothParticleData* data = cloth->lockParticleData();
    ASSERT_NE(nullptr, data);
    // The pins stay; the far edge has fallen well below them but not past its length.
    EXPECT_EQ(PxVec3(0.0f, 0.0f, 0.0f), data->particles[0].pos);
    EXPECT_EQ(PxVec3(15.0f, 0.0f, 0.0f), data->particles[15].pos);
    // Particle 240, the start of the last row, rests at (0, 0, 15) and hangs from the pin at the
    // origin. A fall of 15 is its full length, and -16.5 leaves a tenth for stretch.
    const PxVec3 farCorner = data->particles[15 * 16].pos;
    EXPECT_LT(farCorner.y, -8.0f);
    EXPECT_GT(farCorner.y, -16.5f);
    for (PxU32 i = 0; i < 256; ++i)
    {
        ASSERT_TRUE(data->particles[i].pos.isFinite()) << i;
        EXPECT_GE((data->particles[i].pos - sphere.pos).magnitude(), sphere.radius - 1e-3f) << i;
    }
    // No edge stretched far beyond its rest length.
    for (const PxClothFabric::Constraint& c : fabric->getPhase(PxClothFabricPhaseType::eVERTICAL))
        EXPECT_LT((data->particles[c.a].pos - data->particles[c.b].pos).magnitude(), c.restLength * 1.3f);
    cloth->unlockParticleData();
    const PxBounds3 bounds = cloth->getWorldBounds(1.0f);
    // World bounds: the frame sits at y = 10, the pins on it, the far edge well below.
    EXPECT_GE(bounds.maximum.y, 10.0f - 1e-4f);
    EXPECT_LT(bounds.minimum.y, 2.0f);
    // The scene goes before the fabric, since the cloth it holds is built on that fabric.
    scene->release();
    fabric->release();
}

TEST_F(KitClothTest, MotionConstraintsHoldParticlesNearTheirCentresAndSeparationKeepsThemOut)
{
    Patch patch(4);
    PxClothFabric* fabric = nullptr;
    PxCloth* cloth = Make(patch, fabric);
    ASSERT_NE(nullptr, cloth);
    std::vector<PxClothParticleMotionConstraint> motion(16);
    std::vector<PxClothParticleSeparationConstraint> separation(16);
    for (PxU32 i = 0; i < 16; ++i)
    {
        // Particle 5 gets a radius of 0, which must hold it exactly at its centre; the others may
        // move by 0.25.
        motion[i] = {patch.particles[i].pos, i == 5 ? 0.0f : 0.25f};
        // The sphere to stay out of is centred 1 below each particle and has a radius of 0.9. A
        // particle starts 0.1 clear of it, so when falling straight down it meets this limit
        // before the 0.25 of its motion constraint. Both limits are thus put to use, and they
        // leave room to satisfy them together.
        separation[i] = {patch.particles[i].pos + PxVec3(0.0f, -1.0f, 0.0f), 0.9f};
    }
    cloth->setMotionConstraints(motion.data());
    cloth->setSeparationConstraints(separation.data());
    EXPECT_EQ(16u, cloth->getNbMotionConstraints());
    for (int step = 0; step < 60; ++step)
        cloth->simulate(1.0f / 60.0f, PxVec3(0.0f, -9.81f, 0.0f));
    PxClothParticleData* data = cloth->lockParticleData();
    for (PxU32 i = 0; i < 16; ++i)
    {
        const PxReal fromCentre = (data->particles[i].pos - motion[i].pos).magnitude();
        EXPECT_LE(fromCentre, motion[i].radius + 1e-4f) << i;
        EXPECT_GE((data->particles[i].pos - separation[i].pos).magnitude(), 0.9f - 1e-4f) << i;
    }
    EXPECT_EQ(patch.particles[5].pos, data->particles[5].pos);
    // Passing null removes the constraints, and the count falls from 16 to 0.
    cloth->setMotionConstraints(nullptr);
    EXPECT_EQ(0u, cloth->getNbMotionConstraints());
    cloth->release();
    fabric->release();
}

TEST_F(KitClothTest, InertiaScaleDecidesHowMuchAFrameMoveDragsTheParticles)
{
    const PxReal scales[] = {0.0f, 1.0f};
    for (PxReal scale : scales)
    {
        Patch patch(2);
        PxClothFabric* fabric = nullptr;
        PxCloth* cloth = Make(patch, fabric);
        ASSERT_NE(nullptr, cloth);
        cloth->setInertiaScale(scale);
        // Moves the frame by 3 along x within the next step. Gravity is zero in that step, so any
        // change of x in the cloth's frame comes from the inertia scale.
        cloth->setTargetPose(PxTransform(PxVec3(3.0f, 10.0f, 0.0f)));
        cloth->simulate(1.0f / 60.0f, PxVec3(0.0f));
        PxClothParticleData* data = cloth->lockParticleData();
        // Scale 1: the particle keeps its world place, 3 back in the moved frame; scale 0: it moves along.
        EXPECT_NEAR(-3.0f * scale, data->particles[0].pos.x, 1e-4f) << scale;
        cloth->release();
        fabric->release();
    }
}

TEST_F(KitClothTest, VirtualParticlesKeepATriangleFromSlippingOverASmallSphere)
{
    // One big triangle falling onto a sphere that fits between its corners.
    std::vector<PxClothParticle> particles = {PxClothParticle(PxVec3(-4.0f, 0.0f, -2.0f), 1.0f),
                                              PxClothParticle(PxVec3(4.0f, 0.0f, -2.0f), 1.0f),
                                              PxClothParticle(PxVec3(0.0f, 0.0f, 4.0f), 1.0f)};
    const PxU16 tri[] = {0, 1, 2};
    const PxClothMeshDesc desc = TriangleDesc(particles, tri);
    for (int withVirtual = 0; withVirtual < 2; ++withVirtual)
    {
        PxClothFabric* fabric = PxClothFabricCreate(*GetPhysicsSDK(), desc, PxVec3(0.0f, -1.0f, 0.0f), true);
        PxCloth* cloth = PxCloth::create(PxTransform(), *fabric, particles.data());
        const PxClothCollisionSphere sphere = {PxVec3(0.0f, -2.0f, 0.0f), 1.0f};
        cloth->setCollisionSpheres(&sphere, 1);
        // One virtual particle: the first three entries name the triangle's corners, and the
        // fourth picks the set of weights. With weights of one third, it sits at the triangle's
        // centre, straight above the sphere.
        const PxU32 indices[] = {0, 1, 2, 0};
        const PxVec3 weights(1.0f / 3.0f, 1.0f / 3.0f, 1.0f / 3.0f);
        if (withVirtual)
            cloth->setVirtualParticles(1, indices, 1, &weights);
        for (int step = 0; step < 60; ++step)
            cloth->simulate(1.0f / 60.0f, PxVec3(0.0f, -9.81f, 0.0f));
        PxClothParticleData* data = cloth->lockParticleData();
        const PxVec3 centre = (data->particles[0].pos + data->particles[1].pos + data->particles[2].pos) * (1.0f / 3.0f);
        // The sphere's top is at y = -2 + 1 = -1, so a centre held by the virtual particle stays
        // near -1. The corners are at least 4 away from the sphere's axis and miss its radius of
        // 1; without the virtual particle, one second of fall takes the triangle about 4.9 down,
        // well past -3.
        if (withVirtual)
            EXPECT_GT(centre.y, -1.1f) << "the centre rests on the sphere";
        else
            EXPECT_LT(centre.y, -3.0f) << "without them the triangle falls through between its corners";
        cloth->release();
        fabric->release();
    }
}

// A small triangle moving 1 unit per step towards a shape 0.4 thick: only swept contact stops it
// on the near surface instead of letting it jump past.
TEST_F(KitClothTest, SweptContactStopsAFastPatchOnAThinShapeItWouldPassThrough)
{
    std::vector<PxClothParticle> particles = {PxClothParticle(PxVec3(0.0f, 0.0f, 0.0f), 1.0f),
                                              PxClothParticle(PxVec3(0.02f, 0.0f, 0.0f), 1.0f),
                                              PxClothParticle(PxVec3(0.0f, 0.0f, 0.02f), 1.0f)};
    // The solver takes a particle's speed from the distance between its previous and current
    // position. With the previous ones at y = 1 and the current ones at 0, the next step heads for
    // y = -1.
    std::vector<PxClothParticle> previous = particles;
    for (PxClothParticle& p : previous)
        p.pos.y = 1.0f;
    const PxU16 tri[] = {0, 1, 2};
    const PxClothMeshDesc desc = TriangleDesc(particles, tri);
    struct Case
    {
        const char* shape;
        bool capsule;
    };
    const Case cases[] = {{"sphere", false}, {"capsule", true}};
    for (const Case& c : cases)
    {
        for (int swept = 0; swept < 2; ++swept)
        {
            PxClothFabric* fabric = PxClothFabricCreate(*GetPhysicsSDK(), desc, PxVec3(0.0f, -1.0f, 0.0f), true);
            ASSERT_NE(nullptr, fabric);
            PxCloth* cloth = PxCloth::create(PxTransform(), *fabric, particles.data());
            ASSERT_NE(nullptr, cloth);
            // Without gravity the step is just the carried motion of 1, although simulate is still
            // given a gravity below.
            cloth->setActorFlag(PxActorFlag::eDISABLE_GRAVITY, true);
            cloth->setParticles(particles.data(), previous.data());
            if (c.capsule)
            {
                // Ends well away from the triangle: only the capsule's body is in its way.
                const PxClothCollisionSphere ends[] = {{PxVec3(-2.0f, -0.5f, 0.0f), 0.2f}, {PxVec3(2.0f, -0.5f, 0.0f), 0.2f}};
                cloth->setCollisionSpheres(ends, 2);
                cloth->addCollisionCapsule(0, 1);
            }
            else
            {
                const PxClothCollisionSphere sphere = {PxVec3(0.0f, -0.5f, 0.0f), 0.2f};
                cloth->setCollisionSpheres(&sphere, 1);
            }
            // The shape spans y = -0.7 to -0.3. A step ending at -1 lies clear below it, so a test
            // of end positions alone finds no contact; the sweep has to find the crossing at the
            // near surface, around -0.3.
            cloth->setClothFlag(PxClothFlag::eSWEPT_CONTACT, swept != 0);
            cloth->simulate(1.0f / 60.0f, PxVec3(0.0f, -9.81f, 0.0f));
            PxClothParticleData* data = cloth->lockParticleData();
            for (int i = 0; i < 3; ++i)
            {
                const PxReal y = data->particles[i].pos.y;
                if (swept)
                {
                    // The window of 0.01 either way also covers the corners 0.02 off the axis,
                    // where the round surface lies about 0.001 lower.
                    EXPECT_GT(y, -0.31f) << c.shape << " particle " << i;
                    EXPECT_LT(y, -0.29f) << c.shape << " particle " << i;
                }
                else
                {
                    EXPECT_LT(y, -0.9f) << c.shape << " particle " << i << " (without swept contact)";
                }
            }
            cloth->release();
            fabric->release();
        }
    }
}
}

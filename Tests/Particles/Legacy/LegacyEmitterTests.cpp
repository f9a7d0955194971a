/*
 * Exercises the ellipsoid and mesh emitters from the amount they emit to where particles start and
 * how settings survive storage. Emitters are made silent and then either switched on and stepped
 * with UpdateEmitter, or told to emit an exact count with EmitParticles. Both routes end in the
 * emitter's particle array, which the tests inspect directly. The script record copies, the stored
 * layouts and the mesh passed on by a mesh filter are covered as well. Exact counts depend on
 * equal minimum and maximum rates, while random placement is checked by bounds or by proportions
 * over many particles.
 */
#include <cmath>
#include <cstring>

#include "Runtime/Meshes/Renderers/MeshFilter.h"
#include "Runtime/Particles/ParticlesModuleServices.h"
#include "Runtime/Serialization/Transfer/ObjectCopy.h"
#include "Runtime/Serialization/TypeTree/TypeTree.h"
#include "Tests/Particles/Legacy/LegacyParticleSupport.h"
#include "Tests/Common/ServiceTestSupport.h"
#include "Tests/Scene/Transfer/SceneTransferSupport.h"

namespace legacy_emitter_tests
{
using namespace LegacyParticleTest;

class LegacyEmitterTest : public LegacyFixture
{
};

TEST_F(LegacyEmitterTest, ContinuousEmissionCarriesTheFractionFromFrameToFrame)
{
    EllipsoidParticleEmitter* emitter = MakeEmitter("Rate 10");
    ASSERT_NE(nullptr, emitter);
    // Equal limits take the randomness out of the rate, so each 0.016 s step adds exactly 10 *
    // 0.016 = 0.16.
    emitter->m_MinEmission = emitter->m_MaxEmission = 10.0f;
    emitter->m_MaxEnergy = 3.0f;
    emitter->SetEmit(true);
    // 0.16 particles a frame: 0.16, 0.32, ... 1.12 on the seventh.
    for (int frame = 1; frame <= 6; ++frame)
    {
        // Six steps add up to 0.96, still short of a whole particle. Dropping the fraction each
        // frame would mean that a slow rate never emits at all.
        emitter->UpdateEmitter(0.016f);
        EXPECT_EQ(0u, emitter->GetParticles().size()) << "frame " << frame;
    }
    emitter->UpdateEmitter(0.016f);
    EXPECT_EQ(1u, emitter->GetParticles().size());
    // Only the whole particle is taken from the sum: 1.12 - 1 leaves 0.12 for the next frame.
    EXPECT_NEAR(0.12f, emitter->GetEmissionRemainder(), 1e-5f);
}

TEST_F(LegacyEmitterTest, OneShotBurstsOnlyIntoAnEmptyArrayAndCapsTheRateAtItsCapacity)
{
    EllipsoidParticleEmitter* emitter = MakeEmitter("Burst");
    ASSERT_NE(nullptr, emitter);
    emitter->m_OneShot = true;
    // The minimum is above the maximum on purpose. The capacity follows the maximum, so the burst
    // is 10 and not 50.
    emitter->m_MinEmission = 50.0f;
    emitter->m_MaxEmission = 10.0f;
    emitter->SetEmit(true);
    emitter->UpdateEmitter(0.02f);
    // A burst ignores the step length. As a continuous rate, even 50 per second would give just
    // one particle in 0.02 s.
    EXPECT_EQ(10u, emitter->GetParticles().size());
    emitter->UpdateEmitter(0.02f);
    EXPECT_EQ(10u, emitter->GetParticles().size()) << "no burst while particles remain";
}

TEST_F(LegacyEmitterTest, TheParticleArrayNeverHoldsMoreThanItsLimit)
{
    EllipsoidParticleEmitter* emitter = MakeEmitter("Flood");
    ASSERT_NE(nullptr, emitter);
    // A one-second step asks for 20000 particles at once, more than the array may hold, so the
    // very first frame already meets the limit.
    emitter->m_MinEmission = emitter->m_MaxEmission = 20000.0f;
    emitter->m_MaxEnergy = 1.0f;
    emitter->SetEmit(true);
    for (int frame = 0; frame < 3; ++frame)
    {
        emitter->UpdateEmitter(1.0f);
        EXPECT_LE(emitter->GetParticles().size(), static_cast<size_t>(kMaxLegacyParticles));
    }
    // The loop only bounds the size from above; this equality shows that the array was really
    // filled up.
    EXPECT_EQ(static_cast<size_t>(kMaxLegacyParticles), emitter->GetParticles().size());
    emitter->EmitParticle(Vector3f::zero, Vector3f::zero, 1.0f, 1.0f, ColorRGBA32(), 0.0f, 0.0f);
    EXPECT_EQ(static_cast<size_t>(kMaxLegacyParticles), emitter->GetParticles().size()) << "a scripted particle beyond the limit is ignored";
}

TEST_F(LegacyEmitterTest, NegativeAndZeroCountsEmitNothing)
{
    EllipsoidParticleEmitter* emitter = MakeEmitter("Counts");
    ASSERT_NE(nullptr, emitter);
    // Includes the limit itself with a minus sign, since a negative count that reached a size
    // calculation could turn into a huge unsigned one.
    const int counts[] = {-1, -16250, 0};
    for (int count : counts)
    {
        emitter->EmitParticles(count, 0.0f);
        EXPECT_EQ(0u, emitter->GetParticles().size()) << count;
    }
    // A valid count afterwards shows that the refused ones left the emitter working.
    emitter->EmitParticles(3, 0.0f);
    EXPECT_EQ(3u, emitter->GetParticles().size());
}

TEST_F(LegacyEmitterTest, ScriptRecordsConvertAnglesAndColoursAndDropDeadParticles)
{
    EllipsoidParticleEmitter* emitter = MakeEmitter("Records");
    ASSERT_NE(nullptr, emitter);
    // Three records whose middle one has no energy. Their x equals their index, which shows which
    // ones were kept.
    ScriptParticle in[3] = {};
    const float energies[3] = {1.0f, 0.0f, 2.0f};
    for (int i = 0; i < 3; ++i)
    {
        in[i].position = Vector3f(static_cast<float>(i), 0.0f, 0.0f);
        in[i].energy = energies[i];
        // Below the energy of both living records, so the start energy has to be raised; otherwise
        // a particle would have more than its whole life left.
        in[i].startEnergy = 0.5f;
        in[i].rotation = 180.0f;
        // Red lies below the range and blue above it, so both are clamped. Green 0.5 becomes 127.5
        // and rounds up to 128.
        in[i].color = ColorRGBAf(-1.0f, 0.5f, 2.0f, 1.0f);
    }
    emitter->CopyParticlesIn(in, 3);
    ASSERT_EQ(2u, emitter->GetParticles().size());
    const Particle& first = emitter->GetParticles()[0];
    EXPECT_FLOAT_EQ(3.14159265f, first.rotation);
    EXPECT_FLOAT_EQ(1.0f, first.startEnergy) << "start energy is at least the energy";
    EXPECT_EQ(ColorRGBA32(0, 128, 255, 255), first.color);
    // Slot 1 holds the third record: the dead one was left out and the order of the others kept.
    EXPECT_FLOAT_EQ(2.0f, emitter->GetParticles()[1].position.x);

    ScriptParticle out[2];
    ASSERT_TRUE(emitter->CopyParticlesOut(out, 0, 2));
    EXPECT_NEAR(180.0f, out[0].rotation, 1e-4f);
    EXPECT_FLOAT_EQ(2.0f, out[1].energy);
    // Colours are held in bytes, so green returns as 128 / 255 and not as the 0.5 that went in.
    // Rotation is converted back to degrees.
    EXPECT_FLOAT_EQ(128.0f / 255.0f, out[0].color.g);

    CapturedConsole console;
    ScriptParticle spare[3];
    // Two particles are held. Asking for three, or starting at -1, is refused as a whole, and each
    // refusal logs the message once.
    EXPECT_FALSE(emitter->CopyParticlesOut(spare, 0, 3));
    EXPECT_FALSE(emitter->CopyParticlesOut(spare, -1, 1));
    EXPECT_EQ(2, console.Count("Reading out of bounds particles"));
}

TEST_F(LegacyEmitterTest, AssigningTooManyParticlesKeepsTheFirstOnes)
{
    EllipsoidParticleEmitter* emitter = MakeEmitter("Too many");
    ASSERT_NE(nullptr, emitter);
    // One record over the limit. The size stores the index, so the last particle kept must show
    // 16249, and 16250 is the one cut off.
    std::vector<ScriptParticle> records(kMaxLegacyParticles + 1);
    for (size_t i = 0; i < records.size(); ++i)
    {
        records[i] = ScriptParticle();
        records[i].energy = 1.0f;
        records[i].size = static_cast<float>(i);
    }
    CapturedConsole console;
    emitter->CopyParticlesIn(records.data(), static_cast<int>(records.size()));
    EXPECT_TRUE(console.Contains("You are assigning more than 16250 particles"));
    ASSERT_EQ(static_cast<size_t>(kMaxLegacyParticles), emitter->GetParticles().size());
    EXPECT_FLOAT_EQ(16249.0f, emitter->GetParticles().back().size);
    // A count of 0 with no array is a valid call and empties the emitter.
    emitter->CopyParticlesIn(nullptr, 0);
    EXPECT_TRUE(emitter->GetParticles().empty());
}

TEST_F(LegacyEmitterTest, EmitterMovementGivesNewParticlesAShareOfItsVelocity)
{
    EllipsoidParticleEmitter* emitter = MakeEmitter("Moving");
    ASSERT_NE(nullptr, emitter);
    // With no ellipsoid to spread over, both particles start at the emitter itself.
    emitter->m_Ellipsoid = Vector3f::zero;
    emitter->EmitParticles(1, 50.0f); // snaps the emitter positions
    emitter->GetTransformPtr()->SetPosition(Vector3f(1.0f, 0.0f, 0.0f));
    // Moving 1 unit in a 0.02 s frame with the default share 0.05: 2.5 units per second.
    emitter->EmitParticles(1, 50.0f);
    ASSERT_EQ(2u, emitter->GetParticles().size());
    EXPECT_NEAR(2.5f, emitter->GetParticles()[1].velocity.x, 1e-5f);
    // The first emission had no earlier position to compare with, so it must not take the
    // emitter's placement for movement.
    EXPECT_NEAR(0.0f, emitter->GetParticles()[0].velocity.x, 1e-5f);
}

TEST_F(LegacyEmitterTest, AShellOfRangeOneStartsEveryParticleOnTheSurface)
{
    EllipsoidParticleEmitter* emitter = MakeEmitter("Shell");
    ASSERT_NE(nullptr, emitter);
    // The range runs from this minimum up to the outer surface at 1, so a minimum of 1 leaves no
    // depth and each offset has length 1.
    emitter->m_MinEmitterRange = 1.0f;
    emitter->EmitParticles(200, 0.0f);
    ASSERT_EQ(200u, emitter->GetParticles().size());
    for (const Particle& p : emitter->GetParticles())
        ASSERT_NEAR(1.0f, Magnitude(p.position), 1e-5f);
    // A flat ellipsoid keeps every offset in its plane.
    EllipsoidParticleEmitter* flat = MakeEmitter("Flat");
    ASSERT_NE(nullptr, flat);
    // A radius of 0 on y must flatten the offsets and not divide by zero somewhere on the way.
    flat->m_Ellipsoid = Vector3f(2.0f, 0.0f, 2.0f);
    flat->EmitParticles(50, 0.0f);
    for (const Particle& p : flat->GetParticles())
        ASSERT_FLOAT_EQ(0.0f, p.position.y);
}

TEST_F(LegacyEmitterTest, TheFirstStoredLayoutKeptTheVelocityShareFortyTimesLarger)
{
    EllipsoidParticleEmitter* source = MakeEmitter("Stored");
    EllipsoidParticleEmitter* copy = MakeEmitter("Read");
    ASSERT_TRUE(source && copy);
    source->m_EmitterVelocityScale = 2.0f;
    source->m_MaxEnergy = 7.0f;
    TypeTree stored;
    SceneTransferTest::StoredTreeOf(*source, stored, false);
    // Built by a lambda that returns the bytes, so the check inside is an EXPECT: a fatal ASSERT
    // can only be used in a function returning void.
    const dynamic_array<uint8_t> bytes = [&] {
        dynamic_array<uint8_t> b;
        EXPECT_TRUE(WriteObjectToVector(*source, b, 0));
        return b;
    }();
    // Only the version at the root of the layout changes; the bytes stay as written. The reader
    // then treats the 2 as the older form and divides by 40, giving 0.05.
    stored.GetNode(0).m_Version = 1;
    // Equal sizes mean that the read consumed the data to its end, with no field skipped or
    // misplaced.
    EXPECT_EQ(bytes.size(), SceneTransferTest::ReadObjectGuided(*copy, stored, bytes, 0));
    EXPECT_FLOAT_EQ(0.05f, copy->m_EmitterVelocityScale);
    // An ordinary field beside the converted one shows that the conversion touches nothing else.
    EXPECT_FLOAT_EQ(7.0f, copy->m_MaxEnergy);

    // Today's layout keeps the value in every form.
    size_t count;
    const SceneTransferTest::RoundTripCase* cases = SceneTransferTest::AllRoundTripCases(count);
    for (size_t i = 0; i < count; ++i)
    {
        EllipsoidParticleEmitter* again = MakeEmitter("Again");
        ASSERT_NE(nullptr, again);
        // The same values go through each transfer form in turn, and the label names the form that
        // fails.
        SceneTransferTest::CopyThrough(*source, *again, cases[i]);
        EXPECT_FLOAT_EQ(2.0f, again->m_EmitterVelocityScale) << cases[i].label;
        EXPECT_FLOAT_EQ(7.0f, again->m_MaxEnergy) << cases[i].label;
    }
}

TEST_F(LegacyEmitterTest, LevelLoadsRestartTheRandomSequences)
{
    const ParticleRandom fresh(5);
    // The fixture has just reset the generator. Without this draw its state could match a fresh
    // one even if the level load did nothing.
    ParticleEmitter::GetEmissionRandom().Get();
    RunEngineEventCallbacks(kEngineEventLevelLoaded);
    const ParticleRandom& now = ParticleEmitter::GetEmissionRandom();
    // All four state words are compared, as a match in some of them would not promise the same
    // sequence.
    EXPECT_TRUE(now.x == fresh.x && now.y == fresh.y && now.z == fresh.z && now.w == fresh.w);
}

// The mesh filter beside a mesh emitter hands it its mesh, as it does its renderer.
TEST_F(LegacyEmitterTest, AMeshFilterHandsItsMeshToTheMeshEmitterBesideIt)
{
    // Fills the particle system slot with the module's own services for the length of this test.
    ScopedServiceOverride<IParticleSystem> particles(GetParticleSystemModuleSlot(), GetParticlesModuleServices());
    GameObject* go = SceneTest::MakePlacedGameObject(made, "MeshEmitter", Vector3f::zero, nullptr);
    MeshParticleEmitter* emitter = Add<MeshParticleEmitter>(*go);
    ASSERT_NE(nullptr, emitter);
    emitter->SetEmit(false);
    MeshFilter* filter = Add<MeshFilter>(*go);
    ASSERT_NE(nullptr, filter);
    Mesh* mesh = Mesh::Create();
    // The mesh is not a component, so the fixture destroys it by ID after the game objects that
    // refer to it.
    objects.push_back(mesh->GetInstanceID());

    filter->SetSharedMesh(PPtr<Mesh>(mesh));
    EXPECT_EQ(mesh->GetInstanceID(), emitter->m_Mesh.GetInstanceID());
    // Clearing the reference first makes the next check depend on AssignMeshToRenderers alone and
    // not on the setter above.
    emitter->m_Mesh = PPtr<Mesh>();
    filter->AssignMeshToRenderers();
    EXPECT_EQ(mesh->GetInstanceID(), emitter->m_Mesh.GetInstanceID());
}

TEST_F(LegacyEmitterTest, AStripWithoutARealTriangleEmitsNothingAndWarnsOnce)
{
    GameObject* go = SceneTest::MakePlacedGameObject(made, "Strip", Vector3f::zero, nullptr);
    MeshParticleEmitter* emitter = Add<MeshParticleEmitter>(*go);
    ASSERT_NE(nullptr, emitter);
    emitter->SetEmit(false);
    Mesh* mesh = Mesh::Create();
    objects.push_back(mesh->GetInstanceID());
    const Vector3f vertices[3] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
    ASSERT_TRUE(mesh->SetVertices(vertices, 3));
    // Four triangles can be read from this strip, (0 0 1), (0 1 1), (1 1 2) and (1 2 2). Each
    // repeats an index and has no area, so a search for a usable one must give up and not loop for
    // ever.
    const uint16_t degenerate[6] = {0, 0, 1, 1, 2, 2};
    ASSERT_TRUE(mesh->SetIndicesFromShorts(0, degenerate, 6, kMeshTopologyTriangleStrip));
    emitter->m_Mesh = mesh;
    emitter->m_InterpolateTriangles = true;
    CapturedConsole console;
    emitter->EmitParticles(5, 0.0f);
    // A second attempt on the same mesh must stay silent, or a running emitter would fill the
    // console.
    emitter->EmitParticles(5, 0.0f);
    EXPECT_EQ(1, console.Count("no particles are emitted"));
    for (const Particle& p : emitter->GetParticles())
        EXPECT_FLOAT_EQ(0.0f, p.energy) << "left zero-filled: dies at the next update";

    // A strip with one real triangle starts particles on it.
    const uint16_t oneTriangle[5] = {0, 0, 0, 1, 2};
    // Reads as (0 0 0), (0 0 1) and (0 1 2); only the last has an area.
    ASSERT_TRUE(mesh->SetIndicesFromShorts(0, oneTriangle, 5, kMeshTopologyTriangleStrip));
    emitter->ClearParticles();
    emitter->EmitParticles(20, 0.0f);
    ASSERT_EQ(20u, emitter->GetParticles().size());
    for (const Particle& p : emitter->GetParticles())
    {
        EXPECT_GT(p.energy, 0.0f);
        EXPECT_GE(p.position.x, -1e-6f);
        EXPECT_GE(p.position.y, -1e-6f);
        // The triangle's corners are (0,0), (1,0) and (0,1), so a point on it has no negative
        // coordinate and x + y of at most 1.
        EXPECT_LE(p.position.x + p.position.y, 1.0f + 1e-5f);
    }
}

// A draw that walks off the end of a strip draws again, so each real strip
// triangle is as likely as the other: here the first of two is not favoured.
TEST_F(LegacyEmitterTest, AStripWalkThatRunsOffTheEndDrawsAgain)
{
    GameObject* go = SceneTest::MakePlacedGameObject(made, "Strip", Vector3f::zero, nullptr);
    MeshParticleEmitter* emitter = Add<MeshParticleEmitter>(*go);
    ASSERT_NE(nullptr, emitter);
    emitter->SetEmit(false);
    Mesh* mesh = Mesh::Create();
    objects.push_back(mesh->GetInstanceID());
    const Vector3f vertices[4] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 1, 0)};
    ASSERT_TRUE(mesh->SetVertices(vertices, 4));
    const uint16_t strip[5] = {0, 1, 2, 3, 3}; // (0 1 2), (1 2 3), then a degenerate end
    ASSERT_TRUE(mesh->SetIndicesFromShorts(0, strip, 5, kMeshTopologyTriangleStrip));
    emitter->m_Mesh = mesh;
    emitter->m_InterpolateTriangles = true;
    int onFirst = 0, total = 0;
    for (int round = 0; round < 30; ++round)
    {
        emitter->ClearParticles();
        emitter->EmitParticles(300, 0.0f);
        for (const Particle& p : emitter->GetParticles())
        {
            // The two triangles halve the unit square along the line x + y = 1, so the sum tells
            // which one a particle started on.
            onFirst += p.position.x + p.position.y < 1.0f ? 1 : 0;
            ++total;
        }
    }
    // Ensures a sample big enough for the ratio below, and rules out a division by zero.
    ASSERT_GT(total, 6000);
    // If the degenerate end counted for the first triangle, that one would get two shares of
    // three, about 0.67. Over some 9000 particles, chance moves the ratio by only about 0.005, far
    // less than the 0.025 allowed.
    EXPECT_NEAR(0.5, static_cast<double>(onFirst) / total, 0.025);
}

TEST_F(LegacyEmitterTest, ASystematicMeshEmitterWalksItsVerticesAcrossFrames)
{
    GameObject* go = SceneTest::MakePlacedGameObject(made, "Walk", Vector3f::zero, nullptr);
    MeshParticleEmitter* emitter = Add<MeshParticleEmitter>(*go);
    ASSERT_NE(nullptr, emitter);
    emitter->SetEmit(false);
    Mesh* mesh = Mesh::Create();
    objects.push_back(mesh->GetInstanceID());
    const Vector3f vertices[4] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(2, 0, 0), Vector3f(3, 0, 0)};
    ASSERT_TRUE(mesh->SetVertices(vertices, 4));
    // Index order would give 0 1 2 1 2 3, which differs from vertex order, so the test can tell
    // which of the two is walked.
    const uint16_t triangles[6] = {0, 1, 2, 1, 2, 3};
    ASSERT_TRUE(mesh->SetIndicesFromShorts(0, triangles, 6, kMeshTopologyTriangles));
    emitter->m_Mesh = mesh;
    emitter->m_Systematic = true;
    emitter->EmitParticles(6, 0.0f);
    // The six before went 0 1 2 3 0 1. This separate call must go on at vertex 2, so the position
    // is kept between calls.
    emitter->EmitParticles(1, 0.0f);
    const float expected[7] = {0, 1, 2, 3, 0, 1, 2};
    ASSERT_EQ(7u, emitter->GetParticles().size());
    for (int i = 0; i < 7; ++i)
        EXPECT_FLOAT_EQ(expected[i], emitter->GetParticles()[static_cast<size_t>(i)].position.x) << i;
}
}

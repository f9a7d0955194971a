/*
 * Checks the geometry ParticleRenderer makes from legacy particles: the sheet frame, the drawing
 * order, the quad corners and the box reported to the scene. The frame, sort and quad steps are
 * static functions fed with a LegacyQuadParameters or a plain array, so they are tested without
 * drawing anything. Tile settings, storage and bounds need a real renderer beside an emitter,
 * which the fixture helper builds. Expected values are worked out by hand in view space, where the
 * camera looks along negative z.
 */
#include <cstring>

#include "Runtime/Core/Math/MathConstants.h"
#include "Tests/Particles/Legacy/LegacyParticleSupport.h"

namespace legacy_renderer_tests
{
using namespace LegacyParticleTest;

class LegacyRendererTest : public LegacyFixture
{
protected:
    ParticleRenderer* MakeRenderer(const char* name)
    {
        EllipsoidParticleEmitter* emitter = MakeEmitter(name);
        // The emitter is reached later through the game object, so only the renderer is returned.
        return emitter != nullptr ? Add<ParticleRenderer>(*emitter->GetGameObjectPtr()) : nullptr;
    }
};

TEST_F(LegacyRendererTest, SheetFramesRunLeftToRightThenTopToBottom)
{
    ParticleRenderer* renderer = MakeRenderer("Sheet");
    ASSERT_NE(nullptr, renderer);
    EXPECT_TRUE(renderer->GetFrames().empty()) << "one tile is the whole texture";
    renderer->SetUVAnimationXTile(4);
    renderer->SetUVAnimationYTile(2);
    ASSERT_EQ(8u, renderer->GetFrames().size());
    // Frame 5 of a 4 by 2 sheet is row 1, column 1, as 5 = 1 * 4 + 1. So u = 1 / 4, and v = 0
    // because v grows upwards and the second row is the bottom one.
    const ParticleSheetFrame& five = renderer->GetFrames()[5];
    EXPECT_FLOAT_EQ(0.25f, five.u);
    EXPECT_FLOAT_EQ(0.0f, five.v);
    EXPECT_FLOAT_EQ(0.25f, five.width);
    EXPECT_FLOAT_EQ(0.5f, five.height);
    EXPECT_FLOAT_EQ(0.5f, renderer->GetFrames()[0].v);

    // cycles 1 over eight frames: half the energy is frame 4, full and none are frame 0.
    LegacyQuadParameters p;
    p.frames = renderer->GetFrames().data();
    p.frameCount = 8;
    // Cycles times frames, here 1 * 8: the number of frames shown over a whole life.
    p.sheetTotal = 8.0f;
    const float energies[3] = {1.0f, 2.0f, 0.0f};
    const float expectedU[3] = {0.0f, 0.0f, 0.0f};
    // Frame 4 opens the bottom row, v = 0, and frame 0 the top row, v = 0.5. Both have u = 0, so v
    // alone tells them apart.
    const float expectedV[3] = {0.0f, 0.5f, 0.5f};
    for (int i = 0; i < 3; ++i)
    {
        Particle particle = MakeParticle(Vector3f::zero, Vector3f::zero, 1.0f, 2.0f);
        // The start energy stays 2. At energy 0 the whole life is over and the position is 8, one
        // past the last frame, which has to wrap to 0 and not read beyond the array.
        particle.energy = energies[i];
        const ParticleSheetFrame f = ParticleRenderer::FrameOf(p, particle);
        EXPECT_FLOAT_EQ(expectedU[i], f.u) << i;
        EXPECT_FLOAT_EQ(expectedV[i], f.v) << i;
    }
}

TEST_F(LegacyRendererTest, ConsistencyChecksAndSettersKeepTheSheetUsable)
{
    ParticleRenderer* renderer = MakeRenderer("Checked");
    ASSERT_NE(nullptr, renderer);
    // The setter raises 0 to a single tile, so the sheet never has an empty side to divide by.
    renderer->SetUVAnimationXTile(0);
    EXPECT_EQ(1, renderer->GetUVAnimationXTile());
    renderer->SetUVAnimationCycles(-2.0f);
    EXPECT_FLOAT_EQ(0.0f, renderer->GetUVAnimationCycles());
    // A plain field with no setter in between, so the bad value stays until the consistency check
    // turns it into 0.
    renderer->m_MaxParticleSize = -1.0f;
    renderer->CheckConsistency();
    EXPECT_FLOAT_EQ(0.0f, renderer->m_MaxParticleSize);

    ParticleRenderer* copy = MakeRenderer("Copy");
    ASSERT_NE(nullptr, copy);
    renderer->SetUVAnimationXTile(3);
    renderer->m_StretchParticles = kLegacyRenderSortedBillboard;
    dynamic_array<uint8_t> bytes;
    ASSERT_TRUE(WriteObjectToVector(*renderer, bytes, 0));
    ASSERT_TRUE(ReadObjectFromVector(*copy, bytes, 0));
    // The copy now has 3 tiles, which lets the later check for 1 prove that the second read
    // replaced them.
    EXPECT_EQ(3, copy->GetUVAnimationXTile());
    EXPECT_EQ(kLegacyRenderSortedBillboard, copy->m_StretchParticles);

    // Stored values out of range come in as the consistency check leaves
    // them. The setters keep the sheet in range, so the stored form ends in
    // the bad tiles and cycles: x Tile, y Tile, cycles.
    renderer->m_MaxParticleSize = -3.0f;
    ASSERT_TRUE(WriteObjectToVector(*renderer, bytes, 0));
    // The three last values take two 4-byte integers and a 4-byte float. The guard comes before
    // the subtraction, which would wrap round on a shorter array.
    ASSERT_GE(bytes.size(), 12u);
    const int32_t tiles[2] = {0, -4};
    const float cycles = -2.0f;
    // Copied as bytes because the position in the array need not be aligned for an int or a float.
    // The tiles fill the first 8 of the last 12 bytes and the cycles the last 4.
    std::memcpy(&bytes[bytes.size() - 12], tiles, sizeof(tiles));
    std::memcpy(&bytes[bytes.size() - 4], &cycles, sizeof(cycles));
    ASSERT_TRUE(ReadObjectFromVector(*copy, bytes, 0));
    EXPECT_FLOAT_EQ(0.0f, copy->m_MaxParticleSize);
    EXPECT_EQ(1, copy->GetUVAnimationXTile());
    EXPECT_EQ(1, copy->GetUVAnimationYTile());
    EXPECT_FLOAT_EQ(0.0f, copy->GetUVAnimationCycles());
}

TEST_F(LegacyRendererTest, SortedBillboardsAreDrawnFarToNearKeepingEqualDepthsInOrder)
{
    ParticleArray particles(kMemParticles);
    const float depths[5] = {-3.0f, -9.0f, -1.0f, -3.0f, -9.0f};
    for (int i = 0; i < 5; ++i)
    {
        Particle p = MakeParticle(Vector3f(0, 0, depths[i]), Vector3f::zero, 1.0f, 1.0f);
        p.size = static_cast<float>(i); // tells equal depths apart
        particles.push_back(p);
    }
    // The most negative z is farthest away and must be drawn first, so that nearer particles blend
    // over it.
    ParticleRenderer::SortByDepth(particles, Matrix4x4f());
    const float expectedDepth[5] = {-9.0f, -9.0f, -3.0f, -3.0f, -1.0f};
    // The sizes are the original indices. The two at -9 keep the order 1, 4 and the two at -3 the
    // order 0, 3; an unstable sort could swap such pairs from frame to frame and make them
    // flicker.
    const float expectedSize[5] = {1.0f, 4.0f, 0.0f, 3.0f, 2.0f};
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_FLOAT_EQ(expectedDepth[i], particles[static_cast<size_t>(i)].position.z) << i;
        EXPECT_FLOAT_EQ(expectedSize[i], particles[static_cast<size_t>(i)].size) << i;
    }
}

TEST_F(LegacyRendererTest, ABillboardCoversItsSquareInViewSpace)
{
    LegacyQuadParameters p;
    const Particle particle = MakeParticle(Vector3f(0, 0, -10), Vector3f::zero, 2.0f, 1.0f);
    LegacyParticleVertex v[4];
    ParticleRenderer::WriteQuads(p, &particle, 1, v);
    // Size 2 reaches 1 to each side of the centre. The corners go round from top left, and each uv
    // belongs to the corner with the same index.
    const Vector3f corners[4] = {Vector3f(-1, 1, -10), Vector3f(1, 1, -10), Vector3f(1, -1, -10), Vector3f(-1, -1, -10)};
    const Vector2f uvs[4] = {Vector2f(0, 1), Vector2f(1, 1), Vector2f(1, 0), Vector2f(0, 0)};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(corners[i].x, v[i].position.x) << i;
        EXPECT_FLOAT_EQ(corners[i].y, v[i].position.y) << i;
        EXPECT_FLOAT_EQ(corners[i].z, v[i].position.z) << i;
        EXPECT_FLOAT_EQ(uvs[i].x, v[i].uv.x) << i;
        EXPECT_FLOAT_EQ(uvs[i].y, v[i].uv.y) << i;
        EXPECT_FLOAT_EQ(1.0f, v[i].normal.z);
    }
    // A perspective limit of a quarter of the depth halves the quad at depth -4.
    p.sizeSlope = -0.25f;
    p.sizeIntercept = 0.0f;
    const Particle near = MakeParticle(Vector3f(0, 0, -4), Vector3f::zero, 2.0f, 1.0f);
    ParticleRenderer::WriteQuads(p, &near, 1, v);
    EXPECT_FLOAT_EQ(-0.5f, v[0].position.x);
}

TEST_F(LegacyRendererTest, HorizontalBillboardsLieFlatAlongTheirAxes)
{
    LegacyQuadParameters p;
    // In this mode the quad is spanned by the two axes below and not by the view's own x and y.
    p.mode = kLegacyRenderHorizontalBillboard;
    p.axisU = Vector3f(1, 0, 0);
    p.axisW = Vector3f(0, 0, 1);
    const Particle particle = MakeParticle(Vector3f(0, -2, -10), Vector3f::zero, 2.0f, 1.0f);
    LegacyParticleVertex v[4];
    ParticleRenderer::WriteQuads(p, &particle, 1, v);
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(-2.0f, v[i].position.y) << i;
    // Corner 0 is the centre minus axisU plus axisW, each scaled by the half size of 1: (-1, -2,
    // -9). Corner 2 lies opposite at (1, -2, -11).
    EXPECT_FLOAT_EQ(-1.0f, v[0].position.x);
    EXPECT_FLOAT_EQ(-9.0f, v[0].position.z);
    EXPECT_FLOAT_EQ(1.0f, v[2].position.x);
    EXPECT_FLOAT_EQ(-11.0f, v[2].position.z);
}

// The particles' frame is the transform's position and rotation: the scene's
// box leaves out the scale, and world-space particles keep their own box.
TEST_F(LegacyRendererTest, TheSceneBoxFollowsTheParticlesFrameWithoutTheScale)
{
    const Vector3f origin(1.0f, 2.0f, 3.0f);
    const Quaternionf turn = AxisAngleToQuaternion(Vector3f(0.0f, 1.0f, 0.0f), 0.25f * kPI);
    const float m = 0.70710677f * 0.5f; // the margin of the largest size
    // Turned by 45 degrees, a half side m reaches m * (cos 45 + sin 45), about 1.414 * m, along x
    // and z: 0.354 becomes 0.5. The extent on y is unchanged because the turn is about y.
    const float turned = m * 1.4142135f; // a cube of half side m turned 45 degrees about y
    struct Case
    {
        bool worldSpace;
        Vector3f center, extent;
    } cases[] = {
        {false, origin + RotateVectorByQuat(turn, Vector3f(4.0f, 0.0f, 0.0f)), Vector3f(turned, m, turned)},
        {true, Vector3f(4.0f, 0.0f, 0.0f), Vector3f(m, m, m)},
    };
    for (const Case& c : cases)
    {
        ParticleRenderer* renderer = MakeRenderer(c.worldSpace ? "World" : "Local");
        ASSERT_NE(nullptr, renderer);
        Transform* transform = renderer->GetTransformPtr();
        transform->SetPosition(origin);
        transform->SetRotation(turn);
        // A scale that must have no effect: were it applied, the local particle would sit 2 units
        // from the origin and not 4.
        transform->SetLocalScale(Vector3f(0.5f, 0.5f, 0.5f));
        // Looked up by the class ID of the base emitter, then cast to the concrete type to reach
        // its fields.
        EllipsoidParticleEmitter* emitter = ObjectCast<EllipsoidParticleEmitter>(
            renderer->GetGameObjectPtr()->QueryComponentByType(ClassID_ParticleEmitter));
        ASSERT_NE(nullptr, emitter);
        emitter->m_UseWorldSpace = c.worldSpace;
        emitter->m_MaxSize = 0.5f;
        // Run so that the info takes up the new largest size before the box is read. The emitter
        // is silent, so the step adds no particles of its own.
        emitter->UpdateEmitter(kFrame);
        // The position is given in the particles' own frame: turned and moved by the transform in
        // the local case, taken as it is in the world case.
        emitter->EmitParticle(Vector3f(4.0f, 0.0f, 0.0f), Vector3f::zero, 0.5f, 10.0f, ColorRGBA32(255, 255, 255, 255), 0.0f, 0.0f);
        renderer->SetDirty();
        BaseRenderer& seen = *renderer;
        const AABB world = seen.GetWorldBounds();
        for (int axis = 0; axis < 3; ++axis)
        {
            EXPECT_NEAR(c.center[axis], world.GetCenter()[axis], 1e-4f) << c.worldSpace << axis;
            EXPECT_NEAR(c.extent[axis], world.GetExtent()[axis], 1e-4f) << c.worldSpace << axis;
        }
    }
}
}

/*
 * Checks the geometry that particle renderers produce, without a GPU: most tests give a system
 * hand-made particles, render it on a recording device and decode the vertices and indices it
 * kept. A few call the quad writer or the mesh choice directly. The fixtures install their own
 * device as the global one after the base SetUp and remove it before the base TearDown, so
 * rendering has to happen in between. A second device whose buffers refuse every chunk covers the
 * path where no geometry memory is available.
 */
#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/Batching/DynamicVBO.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Device/RecordingGfxDevice.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Particles/ParticleGeometry.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Tests/Particles/ParticleTestSupport.h"

namespace particle_geometry_tests
{
using namespace ParticleTest;

// A dynamic buffer that never hands out a chunk.
class RefusingDynamicVBO : public DynamicVBO
{
public:
    // Leaves both output pointers untouched, so a caller that ignored the result would write
    // through pointers nobody set.
    bool GetChunk(uint32_t, uint32_t, uint32_t, int, void**, uint16_t**) override { return false; }
    void ReleaseChunk(uint32_t, uint32_t) override {}
    // Counted so that a test can show that a refused chunk is not drawn afterwards.
    void DrawChunk(const VertexInputBindings&, VertexDeclaration*) override { ++draws; }
    int draws = 0;
};

// Differs from the recording device only in the buffer it creates; the refusal test casts the
// acquired buffer back to RefusingDynamicVBO to read its count.
class RefusingDevice : public RecordingGfxDevice
{
public:
    DynamicVBO* CreateDynamicVBO() override { return new RefusingDynamicVBO(); }
};

// Red, green and blue all differ, so a swapped channel can be noticed. By default the remaining
// lifetime equals the initial one, which makes a particle of age zero; the sort test passes its
// own values to get different ages.
ParticleSystemParticle MakeParticle(const Vector3f& position, float size, float lifetime = 5.0f, float startLifetime = 5.0f)
{
    ParticleSystemParticle p;
    std::memset(static_cast<void*>(&p), 0, sizeof(p));
    p.position = position;
    p.size = size;
    p.color = ColorRGBA32(255, 128, 0, 255);
    p.lifetime = lifetime;
    p.startLifetime = startLifetime;
    return p;
}

// One white particle of size 2 at view position (0, 0, -10), with its render values.
void OneWhiteParticle(ParticleStorage& storage, ParticleRenderValues& values)
{
    // Fills the input of WriteParticleQuads by hand. `values` has to come in empty: its entries
    // are matched to particles by index, so an appended one would otherwise not belong to particle
    // 0.
    storage.array_resize(1);
    storage.position[0] = Vector3f(0.0f, 0.0f, -10.0f);
    values.colors.push_back(ColorRGBA32(255, 255, 255, 255));
    values.sizes.push_back(2.0f);
}

// Systems drawn on the recording device with an identity view, no camera.
class ParticleGeometryTest : public ParticleFixture
{
protected:
    void SetUp() override
    {
        ParticleFixture::SetUp();
        // The global device now points at a member of this fixture, which is why TearDown clears
        // it before the fixture goes away.
        SetGfxDevice(&device);
        device.SetViewMatrix(Matrix4x4f());
    }
    void TearDown() override
    {
        SetGfxDevice(nullptr);
        ParticleFixture::TearDown();
    }

    // `component` counts in floats from the start of the vertex: component 7 of vertex 2 at stride
    // 52 is read at byte 2 * 52 + 28 = 132. There is no range check, so the vertex must exist in
    // the draw. The copy avoids reading a float through a byte pointer.
    static float VertexFloat(const RecordingGfxDevice::RecordedDraw& draw, size_t vertex, size_t component)
    {
        float value = 0.0f;
        std::memcpy(&value, draw.vertices.data() + vertex * draw.stride + component * sizeof(float), sizeof(value));
        return value;
    }
    static Vector3f VertexPosition(const RecordingGfxDevice::RecordedDraw& draw, size_t vertex)
    {
        return Vector3f(VertexFloat(draw, vertex, 0), VertexFloat(draw, vertex, 1), VertexFloat(draw, vertex, 2));
    }

    // Default bindings give the full particle vertex. The mesh tests call Render themselves,
    // because they ask for fewer channels.
    void Draw(ParticleSystem& system) { system.GetRenderer()->Render(0, VertexInputBindings()); }

    RecordingGfxDevice device;
};

TEST_F(ParticleGeometryTest, ABillboardIsASquareOfItsSizeAroundItsViewPosition)
{
    ParticleSystem* system = MakeSystem("Billboard");
    ASSERT_NE(nullptr, system);
    const ParticleSystemParticle particle = MakeParticle(Vector3f(0.0f, 0.0f, -10.0f), 2.0f);
    system->SetParticles(&particle, 1);
    Draw(*system);
    ASSERT_EQ(1u, device.GetDraws().size());
    const RecordingGfxDevice::RecordedDraw& draw = device.GetDraws()[0];
    // 52 bytes: position in floats 0 to 2, normal in 3 to 5, four colour bytes at byte 24, texture
    // coordinates in floats 7 and 8, tangent in 9 to 12. The component numbers in these tests
    // depend on this layout.
    EXPECT_EQ(52u, draw.stride);
    // Half the size, 1, to each side of the centre, starting at the upper left and running
    // clockwise as the viewer sees it.
    const Vector3f corners[4] = {Vector3f(-1, 1, -10), Vector3f(1, 1, -10), Vector3f(1, -1, -10), Vector3f(-1, -1, -10)};
    const float uvs[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (size_t k = 0; k < 4; ++k)
    {
        const Vector3f at = VertexPosition(draw, k);
        EXPECT_NEAR(corners[k].x, at.x, 1e-5f) << "corner " << k;
        EXPECT_NEAR(corners[k].y, at.y, 1e-5f) << "corner " << k;
        EXPECT_FLOAT_EQ(corners[k].z, at.z) << "corner " << k;
        EXPECT_FLOAT_EQ(uvs[k][0], VertexFloat(draw, k, 7)) << "corner " << k;
        EXPECT_FLOAT_EQ(uvs[k][1], VertexFloat(draw, k, 8)) << "corner " << k;
        uint8_t color[4];
        std::memcpy(color, draw.vertices.data() + k * draw.stride + 24, 4);
        // Green is byte 1 whether the device stores red or blue first, so the check does not
        // depend on the channel order.
        EXPECT_EQ(128, color[1]);
    }
    // Two triangles of the quad: GLES draws no quads.
    const std::vector<uint16_t> expected = {0, 1, 2, 0, 2, 3};
    // The recorded index list may be longer than one quad; only the first six entries are
    // compared.
    ASSERT_GE(draw.indices.size(), 6u);
    EXPECT_EQ(expected, std::vector<uint16_t>(draw.indices.begin(), draw.indices.begin() + 6));
    // The vertices already carry their final placement, so a world matrix on top would move them a
    // second time.
    EXPECT_TRUE(draw.world.IsIdentity());
}

TEST_F(ParticleGeometryTest, BillboardCornersRepeatTheirCoordinatesInTheTangentAndFanTheirNormals)
{
    ParticleSystem* system = MakeSystem("Normals");
    ASSERT_NE(nullptr, system);
    const ParticleSystemParticle particle = MakeParticle(Vector3f(0.0f, 0.0f, -10.0f), 2.0f);
    system->SetParticles(&particle, 1);
    // No bending towards the facing direction: each corner's normal points
    // out along its diagonal, opposite corners opposite ways.
    system->GetRenderer()->m_NormalDirection = 0.0f;
    Draw(*system);
    ASSERT_EQ(1u, device.GetDraws().size());
    const RecordingGfxDevice::RecordedDraw& draw = device.GetDraws()[0];
    // The square root of one half, the x and y size of a unit vector along a diagonal.
    const float w = 0.70710677f;
    const Vector3f normals[4] = {Vector3f(-w, w, 0), Vector3f(w, w, 0), Vector3f(w, -w, 0), Vector3f(-w, -w, 0)};
    const float uvs[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (size_t k = 0; k < 4; ++k)
    {
        // Reads x, y and z of the expected normal as three consecutive floats, beside components 3
        // to 5 of the vertex.
        for (size_t c = 0; c < 3; ++c)
            EXPECT_NEAR((&normals[k].x)[c], VertexFloat(draw, k, 3 + c), 1e-6f) << "corner " << k << " component " << c;
        // Without a texture sheet there is no next frame, so the tangent's first two values repeat
        // the corner's own coordinates and the last two are zero.
        EXPECT_FLOAT_EQ(uvs[k][0], VertexFloat(draw, k, 9)) << "corner " << k;
        EXPECT_FLOAT_EQ(uvs[k][1], VertexFloat(draw, k, 10)) << "corner " << k;
        EXPECT_FLOAT_EQ(0.0f, VertexFloat(draw, k, 11)) << "corner " << k;
        EXPECT_FLOAT_EQ(0.0f, VertexFloat(draw, k, 12)) << "corner " << k;
    }
}

TEST_F(ParticleGeometryTest, SheetFramesGiveTheTileAndTheNextOneInTheTangent)
{
    ParticleStorage storage;
    ParticleRenderValues values;
    OneWhiteParticle(storage, values);
    // Position 0.5 in a sheet of 4 * 2 = 8 tiles is 0.5 * 8 = 4, exactly frame 4 with no fraction
    // left over.
    values.sheetPositions.push_back(0.5f);
    ParticleDrawParameters p;
    p.tilesX = 4;
    p.tilesY = 2;
    p.hasSheet = true;
    ParticleVertex v[4];
    // The output needs room for four vertices per particle. The axes were not set up for this
    // call, so only texture coordinates and tangents are checked. Rows count from the top: row 1
    // of 2 covers v from 0.5 at the upper corners down to 0.
    WriteParticleQuads(p, storage, values, 0, 1, v);
    // Frame 4 of a 4 x 2 sheet is row 1, column 0; the next frame is column 1.
    EXPECT_FLOAT_EQ(0.0f, v[0].uv[0]);
    EXPECT_FLOAT_EQ(0.25f, v[1].uv[0]);
    EXPECT_FLOAT_EQ(0.5f, v[0].uv[1]);
    EXPECT_FLOAT_EQ(0.0f, v[2].uv[1]);
    EXPECT_FLOAT_EQ(0.25f, v[0].tangent[0]);
    EXPECT_FLOAT_EQ(0.5f, v[1].tangent[0]);
    EXPECT_FLOAT_EQ(0.0f, v[0].tangent[2]);
}

TEST_F(ParticleGeometryTest, OtherModesKeepTheirShapes)
{
    ParticleStorage storage;
    ParticleRenderValues values;
    OneWhiteParticle(storage, values);
    ParticleDrawParameters p;
    ParticleVertex v[4];

    // Stretched without velocity: head and tail coincide.
    p.renderMode = kParticleRenderStretched;
    // The axes depend on the render mode, so this is called again after each change of mode and
    // before the quads are written.
    p.SetupAxesAndNormals(Matrix4x4f(), 1.0f);
    WriteParticleQuads(p, storage, values, 0, 1, v);
    EXPECT_FLOAT_EQ(v[0].position.x, v[1].position.x);
    EXPECT_FLOAT_EQ(v[2].position.x, v[3].position.x);

    // Horizontal: corners at distance h from the centre, in the view's x-z plane.
    p.renderMode = kParticleRenderHorizontalBillboard;
    p.SetupAxesAndNormals(Matrix4x4f(), 1.0f);
    WriteParticleQuads(p, storage, values, 0, 1, v);
    // For size 2 each corner is 1 from the centre. A billboard facing the viewer would have its
    // corners about 1.414 away, so this quad is the smaller of the two.
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_NEAR(1.0f, Magnitude(v[k].position - storage.position[0]), 1e-5f);
        EXPECT_FLOAT_EQ(0.0f, v[k].position.y);
    }

    // An unknown mode writes nothing.
    ParticleVertex untouched[4];
    // A filler that shows any write: the first byte belongs to the x of corner 0, and neither 0.0
    // nor 1.0 nor -1.0 as a float starts with 0x7f.
    std::memset(static_cast<void*>(untouched), 0x7f, sizeof(untouched));
    p.renderMode = 9;
    WriteParticleQuads(p, storage, values, 0, 1, untouched);
    EXPECT_EQ(0x7f, reinterpret_cast<uint8_t*>(untouched)[0]);
}

// Alone, an unknown mode can simply skip the draw. In a batch its particles still hold room in the
// shared chunk, so those vertices must be given values that cover no pixels.
TEST_F(ParticleGeometryTest, AnUnknownModeDrawsNothingAloneAndCollapsedQuadsInABatch)
{
    ParticleSystem* unknown = MakeSystem("Unknown");
    ParticleSystem* billboards = MakeSystem("Billboards");
    ASSERT_TRUE(unknown && billboards);
    const ParticleSystemParticle particle = MakeParticle(Vector3f(0, 0, -10), 2.0f);
    unknown->SetParticles(&particle, 1);
    billboards->SetParticles(&particle, 1);
    unknown->GetRenderer()->m_RenderMode = 9;
    Draw(*unknown);
    EXPECT_TRUE(device.GetDraws().empty());

    // One chunk for both: the unknown system's quad is a point at the origin.
    ParticleSystemRenderer* run[2] = {unknown->GetRenderer(), billboards->GetRenderer()};
    EXPECT_EQ(1, ParticleSystemRenderer::RenderMultiple(run, 2, VertexInputBindings()));
    ASSERT_EQ(1u, device.GetDraws().size());
    const RecordingGfxDevice::RecordedDraw& draw = device.GetDraws()[0];
    // Two systems of one particle each give 2 * 4 = 8 vertices, in the order of the run: 0 to 3
    // belong to the unknown system, 4 to 7 to the billboard.
    ASSERT_EQ(8u * sizeof(ParticleVertex), draw.vertices.size());
    for (size_t k = 0; k < 4; ++k)
        EXPECT_EQ(Vector3f::zero, VertexPosition(draw, k)) << k;
    EXPECT_EQ(Vector3f(-1, 1, -10), VertexPosition(draw, 4));
    EXPECT_EQ(Vector3f(1, -1, -10), VertexPosition(draw, 6));
    // Two quads of six indices: the collapsed one is still part of the draw.
    EXPECT_EQ(12u, draw.ranges[0].indexCount);
}

TEST_F(ParticleGeometryTest, SortModesOrderByDepthAndAge)
{
    struct Case
    {
        int mode;
        // Depth of the quad written first, read from vertex 0 of the draw.
        float firstZ;
    };
    // The particle at -20 is the farther one and also the older one.
    const Case cases[] = {{kParticleSortNone, -5.0f}, {kParticleSortDistance, -20.0f}, {kParticleSortYoungestFirst, -5.0f},
                          {kParticleSortOldestFirst, -20.0f}};
    for (const Case& c : cases)
    {
        ParticleSystem* system = MakeSystem("Sorted");
        ASSERT_NE(nullptr, system);
        // Lifetimes count down: 4 of 5 left means age 1, 1 of 5 left means age 4. The farther,
        // older particle comes second, so sorting by distance or oldest first has to swap the two
        // to pass.
        const ParticleSystemParticle particles[2] = {MakeParticle(Vector3f(0, 0, -5), 1.0f, 4.0f, 5.0f),
                                                     MakeParticle(Vector3f(0, 0, -20), 1.0f, 1.0f, 5.0f)};
        system->SetParticles(particles, 2);
        system->GetRenderer()->m_SortMode = c.mode;
        // The device keeps the draws of all cases, so each case checks for one more than before
        // and reads the last one.
        const size_t before = device.GetDraws().size();
        Draw(*system);
        ASSERT_EQ(before + 1, device.GetDraws().size());
        EXPECT_FLOAT_EQ(c.firstZ, VertexPosition(device.GetDraws().back(), 0).z) << "sort mode " << c.mode;
    }
}

// A full chunk holds 5333 quads, that is 31998 indices and 21332 vertices. Of 6000 particles, 6000
// - 5333 = 667 are left for the second draw. No quad is split between chunks.
TEST_F(ParticleGeometryTest, ManyBillboardsDrawInChunksOf5333)
{
    ParticleSystem* system = MakeSystem("Many");
    ASSERT_NE(nullptr, system);
    std::vector<ParticleSystemParticle> particles(6000, MakeParticle(Vector3f(0, 0, -10), 1.0f));
    system->SetParticles(particles.data(), 6000);
    Draw(*system);
    ASSERT_EQ(2u, device.GetDraws().size());
    const uint32_t quads[2] = {5333, 667};
    for (int i = 0; i < 2; ++i)
    {
        const RecordingGfxDevice::RecordedDraw& draw = device.GetDraws()[i];
        ASSERT_EQ(1u, draw.ranges.size());
        EXPECT_EQ(quads[i] * 6, draw.ranges[0].indexCount) << "chunk " << i;
        EXPECT_EQ(quads[i] * 4, draw.ranges[0].vertexCount) << "chunk " << i;
    }
    EXPECT_EQ(31998u, device.GetDraws()[0].ranges[0].indexCount);
}

TEST_F(ParticleGeometryTest, ChildrenWithoutARendererAreGatheredInWorldSpace)
{
    ParticleSystem* parent = MakeSystem("Parent");
    ParticleSystem* child = MakeSystem("Child", Vector3f(0.0f, 0.0f, -30.0f));
    ASSERT_TRUE(parent && child);
    child->GetTransformPtr()->SetParent(parent->GetTransformPtr(), kWorldPositionStays);
    // Once it has no renderer of its own, the child's particles are drawn by the parent's
    // renderer, which is why only the parent is drawn below.
    DestroyObjectWithChecks(child->GetRenderer());
    const ParticleSystemParticle own = MakeParticle(Vector3f(0, 0, -5), 1.0f);
    const ParticleSystemParticle local = MakeParticle(Vector3f(0, 0, 0), 1.0f);
    parent->SetParticles(&own, 1);
    child->SetParticles(&local, 1);
    Draw(*parent);
    ASSERT_EQ(1u, device.GetDraws().size());
    const RecordingGfxDevice::RecordedDraw& draw = device.GetDraws()[0];
    // Two quads of four vertices: the parent's particle fills vertices 0 to 3 and the child's
    // follows from vertex 4.
    EXPECT_EQ(8u, draw.ranges[0].vertexCount);
    EXPECT_FLOAT_EQ(-5.0f, VertexPosition(draw, 0).z);
    // The child's local particle is carried through its transform.
    EXPECT_FLOAT_EQ(-30.0f, VertexPosition(draw, 4).z);
}

// A box of 24 vertices and 36 indices (four corners a face), red.
Mesh* MakeBoxMesh()
{
    // The two low bits of k give x and y, and z is the face number, so vertex 3 is (1, 1, 0), the
    // one the batch test follows through scaling. Destroying the mesh is up to the caller.
    Mesh* mesh = Mesh::Create();
    std::vector<Vector3f> positions(24);
    std::vector<ColorRGBA32> colors(24, ColorRGBA32(255, 0, 0, 255));
    std::vector<uint16_t> indices;
    for (int face = 0; face < 6; ++face)
    {
        for (int k = 0; k < 4; ++k)
            positions[face * 4 + k] = Vector3f(float(k & 1), float((k >> 1) & 1), float(face));
        const uint16_t b = static_cast<uint16_t>(face * 4);
        const uint16_t quad[6] = {b, static_cast<uint16_t>(b + 1), static_cast<uint16_t>(b + 2), static_cast<uint16_t>(b + 2),
                                  static_cast<uint16_t>(b + 1), static_cast<uint16_t>(b + 3)};
        indices.insert(indices.end(), quad, quad + 6);
    }
    EXPECT_TRUE(mesh->SetVertices(positions.data(), 24));
    mesh->SetColors32(colors.data(), 24);
    EXPECT_TRUE(mesh->SetIndicesFromShorts(0, indices.data(), 36, kPrimitiveTriangles));
    return mesh;
}

// The renderer draws copies of `mesh`, its cache built.
void DrawCopiesOf(ParticleSystemRenderer& renderer, Mesh* mesh)
{
    // Only prepares the renderer; the test itself calls Render. The refresh comes last because it
    // reads the mesh set just before.
    renderer.m_RenderMode = kParticleRenderMesh;
    renderer.m_Mesh[0] = PPtr<Mesh>(mesh);
    renderer.RefreshMeshCache();
}

// Copies are never split: the first draw takes 889 whole meshes, 889 * 36 = 32004 indices and 889
// * 24 = 21336 vertices, and the second takes the remaining 1000 - 889 = 111.
TEST_F(ParticleGeometryTest, MeshParticlesBatchWithinTheIndexLimitAndTakeTheParticlesColourAndSize)
{
    ParticleSystem* system = MakeSystem("Meshes");
    ASSERT_NE(nullptr, system);
    Mesh* mesh = MakeBoxMesh();
    ParticleSystemRenderer* renderer = system->GetRenderer();
    DrawCopiesOf(*renderer, mesh);
    ASSERT_EQ(mesh, renderer->GetCachedMesh(0));
    ASSERT_EQ(36u, renderer->GetCachedMeshIndices(0).size());
    std::vector<ParticleSystemParticle> particles(1000, MakeParticle(Vector3f(0, 0, -10), 2.0f));
    system->SetParticles(particles.data(), 1000);
    VertexInputBindings bindings;
    // Naming just these two channels shrinks the vertex to 12 bytes of position and 4 of colour,
    // so the colour is read at byte 12 below.
    bindings.channelMask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor);
    renderer->Render(0, bindings);
    ASSERT_EQ(2u, device.GetDraws().size());
    const RecordingGfxDevice::RecordedDraw& first = device.GetDraws()[0];
    EXPECT_EQ(889u * 36u, first.ranges[0].indexCount);
    EXPECT_EQ(889u * 24u, first.ranges[0].vertexCount);
    EXPECT_EQ(111u * 36u, device.GetDraws()[1].ranges[0].indexCount);
    // Position and colour only: 16 bytes. Vertex 3 of the first copy is
    // (1, 1, 0) scaled by the size and placed at the particle.
    ASSERT_EQ(16u, first.stride);
    EXPECT_FLOAT_EQ(2.0f, VertexFloat(first, 3, 0));
    EXPECT_FLOAT_EQ(2.0f, VertexFloat(first, 3, 1));
    EXPECT_FLOAT_EQ(-10.0f, VertexFloat(first, 3, 2));
    uint8_t color[4];
    std::memcpy(color, first.vertices.data() + 12, 4);
    EXPECT_EQ(255, color[0]); // (255 + 1) * 255 >> 8
    // By the same formula, (0 + 1) * 128 >> 8 = 0.
    EXPECT_EQ(0, color[1]);   // the mesh's 0 times the particle's 128
    // The second copy's indices start after the first copy's vertices.
    EXPECT_EQ(24, first.indices[36]);
    DestroyObjectWithChecks(mesh);
}

// A mesh cut down after the cache was built is not drawn from triangles
// that name vertices it no longer has.
TEST_F(ParticleGeometryTest, AMeshShrunkSinceTheCacheWasBuiltDrawsNoVerticesItLacks)
{
    ParticleSystem* system = MakeSystem("ShrunkMesh");
    ASSERT_NE(nullptr, system);
    Mesh* mesh = MakeBoxMesh();
    ParticleSystemRenderer* renderer = system->GetRenderer();
    DrawCopiesOf(*renderer, mesh);
    ASSERT_EQ(36u, renderer->GetCachedMeshIndices(0).size());
    const uint16_t triangle[3] = {0, 1, 2};
    const Vector3f corners[3] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
    // Indices are cut before vertices, so the mesh never holds triangles that name missing
    // vertices. The renderer's cache is deliberately not refreshed: it still has 36 indices naming
    // vertices up to 23, while the mesh is down to 3.
    ASSERT_TRUE(mesh->SetIndicesFromShorts(0, triangle, 3, kMeshTopologyTriangles));
    ASSERT_TRUE(mesh->SetVertices(corners, 3));
    std::vector<ParticleSystemParticle> particles(2, MakeParticle(Vector3f(0, 0, -10), 1.0f));
    system->SetParticles(particles.data(), 2);
    VertexInputBindings bindings;
    bindings.channelMask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor);
    renderer->Render(0, bindings);
    // Holds for any number of draws, none included. What counts is that no index reaches past the
    // vertices recorded with it.
    for (const RecordingGfxDevice::RecordedDraw& draw : device.GetDraws())
    {
        const uint32_t vertices = static_cast<uint32_t>(draw.vertices.size() / draw.stride);
        for (uint16_t index : draw.indices)
            EXPECT_LT(index, vertices);
    }
    DestroyObjectWithChecks(mesh);
}

TEST(ParticleGeometryMeshChoice, TheSameSeedAlwaysPicksTheSameMeshAndEveryMeshIsPicked)
{
    int picked[3] = {0, 0, 0};
    for (uint32_t seed = 0; seed < 3000; ++seed)
    {
        // The product wraps at 32 bits. The factor is odd, so different seeds stay different, and
        // consecutive ones are spread over the whole range.
        const int m = ChooseParticleMesh(seed * 2654435761u, 3);
        ASSERT_GE(m, 0);
        ASSERT_LT(m, 3);
        EXPECT_EQ(m, ChooseParticleMesh(seed * 2654435761u, 3));
        ++picked[m];
    }
    // An even split of 3000 seeds would give each mesh 1000, so the bound of 800 leaves room for
    // some unevenness.
    for (int m = 0; m < 3; ++m)
        EXPECT_GT(picked[m], 800) << "mesh " << m;
    // With a single mesh there is no choice to make, whatever the seed.
    EXPECT_EQ(0, ChooseParticleMesh(12345u, 1));
}

// A fixture of its own because the device member has another type. It sets no view matrix, since
// nothing gets as far as being drawn.
class ParticleGeometryRefusalTest : public ParticleFixture
{
protected:
    void SetUp() override
    {
        ParticleFixture::SetUp();
        SetGfxDevice(&device);
    }
    void TearDown() override
    {
        SetGfxDevice(nullptr);
        ParticleFixture::TearDown();
    }
    RefusingDevice device;
};

TEST_F(ParticleGeometryRefusalTest, ARefusedChunkIsReportedOncePerRendererAndDrawsNothing)
{
    // Has to exist before the first Render to catch its message.
    CapturedConsole console;
    ParticleSystem* system = MakeSystem("Refused");
    ASSERT_NE(nullptr, system);
    // More particles than the 5333 quads of one chunk, and the system is rendered twice, so a
    // message for each refusal would be counted more than once.
    std::vector<ParticleSystemParticle> particles(6000, MakeParticle(Vector3f(0, 0, -10), 1.0f));
    system->SetParticles(particles.data(), 6000);
    system->GetRenderer()->Render(0, VertexInputBindings());
    system->GetRenderer()->Render(0, VertexInputBindings());
    EXPECT_EQ(1, console.Count("could not get geometry memory")) << console.Text();
    EXPECT_EQ(0, static_cast<RefusingDynamicVBO&>(device.AcquireDynamicVBO()).draws);
}
}

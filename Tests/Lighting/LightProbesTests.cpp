// The light-probe asset: interpolation inside and outside the probe cloud,
// and refusal of cells that name probes or neighbours that do not exist.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Lighting/LightProbes.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Runtime/Serialization/CachedIO/MemoryCacheReader.h"
#include "Runtime/Serialization/CachedIO/MemoryCacheWriter.h"
#include "Runtime/Serialization/Transfer/SequentialReader.h"
#include "Runtime/Serialization/Transfer/SequentialWriter.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Common/ClassesReady.h"

namespace light_probes_tests
{
// A probe whose red constant term is `value` and whose other terms are 0.
SphericalHarmonicsL2 RedProbe(float value)
{
    SphericalHarmonicsL2 sh;
    sh.SetZero();
    sh.sh[0] = value;
    return sh;
}

// Four probes on the corners of the unit tetrahedron at the origin: cell 0
// is inside it; cell 1 the outer (quadratic) cell under its z = 0 face, whose
// hull rays all point down -z, so the face slides straight down.
LightProbeData UnitTetrahedron()
{
    LightProbeData data;
    data.m_Positions = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1)};
    Tetrahedron inner;
    const int innerIndices[4] = {0, 1, 2, 3};
    const int innerNeighbors[4] = {0, 0, 0, 1};
    // (w0, w1, w2) = M (p - v3): the inverse of the columns v0 - v3, v1 - v3, v2 - v3.
    const Vector3f v3 = data.m_Positions[3];
    const Vector3f a = data.m_Positions[0] - v3, b = data.m_Positions[1] - v3, c = data.m_Positions[2] - v3;
    const float det = Dot(a, Cross(b, c));
    const Vector3f rows[3] = {Cross(b, c) / det, Cross(c, a) / det, Cross(a, b) / det};
    for (int i = 0; i < 4; ++i)
    {
        inner.indices[i] = innerIndices[i];
        inner.neighbors[i] = innerNeighbors[i];
    }
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k)
            inner.matrix.Get(r, k) = rows[r][k];
    Tetrahedron outer;
    const int outerIndices[4] = {0, 1, 2, -2};
    const int outerNeighbors[4] = {1, 1, 1, 0};
    for (int i = 0; i < 4; ++i)
    {
        outer.indices[i] = outerIndices[i];
        outer.neighbors[i] = outerNeighbors[i];
    }
    // c0 = 0, c1 = 1, c2 = p.z: t = -p.z, the depth below the face.
    outer.matrix.Get(1, 3) = 1.0f;
    outer.matrix.Get(2, 2) = 1.0f;
    data.m_Tetrahedralization.m_Tetrahedra = {inner, outer};
    data.m_Tetrahedralization.m_HullRays = {Vector3f(0, 0, -1), Vector3f(0, 0, -1), Vector3f(0, 0, -1), Vector3f(0, 0, 1)};
    return data;
}

// The asset as its own writer streams it.
dynamic_array<uint8_t> StreamOut(LightProbes& probes)
{
    dynamic_array<uint8_t> bytes;
    {
        MemoryCacheWriter cache(bytes);
        SequentialWriter writer(0);
        writer.BeginWriting(cache);
        probes.TransferStreamWrite(writer);
        EXPECT_TRUE(writer.FinishWriting());
    }
    return bytes;
}

// A new asset read from the bytes.
LightProbes* StreamIn(const dynamic_array<uint8_t>& bytes)
{
    LightProbes* probes = static_cast<LightProbes*>(
        Object::CreateByClassID(ClassID_LightProbes, 0, kMemBaseObject, kCreateObjectDefault));
    MemoryCacheReader cache(bytes);
    SequentialReader reader(0, kMemDefault);
    reader.BeginReading(cache, 0, static_cast<uint32_t>(bytes.size()));
    probes->TransferStreamRead(reader);
    return probes;
}

class LightProbesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureClassesAndMessagesReady();
        m_Probes = static_cast<LightProbes*>(
            Object::CreateByClassID(ClassID_LightProbes, 0, kMemBaseObject, kCreateObjectDefault));
        ASSERT_NE(nullptr, m_Probes);
        m_Coefficients = {RedProbe(1.0f), RedProbe(2.0f), RedProbe(4.0f), RedProbe(8.0f)};
        ASSERT_TRUE(m_Probes->SetData(UnitTetrahedron(), m_Coefficients));
    }
    void TearDown() override { DestroySingleObject(m_Probes); }

    float RedAt(const Vector3f& p, int& hint, float weights[4])
    {
        float t = 0.0f;
        SphericalHarmonicsL2 out;
        m_Probes->InterpolateProbe(p, 1.0f, hint, weights, t, out);
        return out.sh[0];
    }

    LightProbes* m_Probes = nullptr;
    std::vector<SphericalHarmonicsL2> m_Coefficients;
};

TEST_F(LightProbesTest, AtAProbesPositionTheResultIsThatProbe)
{
    for (int i = 0; i < 4; ++i)
    {
        // From the outer cell: probes 0-2 lie on its face too (either cell
        // gives them weight 1 at the same corner); probe 3 needs the walk inside.
        int hint = 1;
        float weights[4];
        EXPECT_NEAR(m_Coefficients[i].sh[0], RedAt(m_Probes->GetPositions()[i], hint, weights), 1e-5f) << i;
        EXPECT_NEAR(1.0f, weights[i], 1e-5f) << i;
        if (i == 3)
        {
            EXPECT_EQ(0, hint);
        }
    }
}

TEST_F(LightProbesTest, InsideTheCellTheProbesBlendByBarycentricWeights)
{
    int hint = -1;
    float weights[4];
    // (0.25, 0.25, 0.25): every weight 0.25.
    EXPECT_NEAR((1 + 2 + 4 + 8) / 4.0f, RedAt(Vector3f(0.25f, 0.25f, 0.25f), hint, weights), 1e-5f);
    for (float w : weights)
        EXPECT_NEAR(0.25f, w, 1e-5f);
}

TEST_F(LightProbesTest, OutsideTheHullThreeProbesBlendAndTheFourthWeightIsZero)
{
    int hint = 0;
    float weights[4];
    const float red = RedAt(Vector3f(0.2f, 0.2f, -1.0f), hint, weights);
    EXPECT_EQ(1, hint);
    EXPECT_NEAR(0.6f, weights[0], 1e-5f);
    EXPECT_NEAR(0.2f, weights[1], 1e-5f);
    EXPECT_NEAR(0.2f, weights[2], 1e-5f);
    EXPECT_EQ(0.0f, weights[3]);
    EXPECT_NEAR(0.6f * 1 + 0.2f * 2 + 0.2f * 4, red, 1e-5f);
}

TEST_F(LightProbesTest, RealtimeProbesAddOnTopWhenOnePerPosition)
{
    std::vector<float> realtime(12 * 4, 0.0f);
    for (int i = 0; i < 4; ++i)
        realtime[12 * i] = 10.0f; // red constant
    m_Probes->SetRealtimeProbeData(realtime.data(), 3);
    SphericalHarmonicsL2 probe;
    m_Probes->GetProbeSH(1, 0.5f, probe);
    EXPECT_EQ(2.0f, probe.sh[0]) << "a block of the wrong size is not attached";
    m_Probes->SetRealtimeProbeData(realtime.data(), 4);
    m_Probes->GetProbeSH(1, 0.5f, probe);
    EXPECT_NEAR(2.0f + 5.0f, probe.sh[0], 1e-5f);
    m_Probes->SetRealtimeProbeData(nullptr, 0);
}

// Three cells that each send the walk on to the next, around a ring: the walk
// gives up after as many cells as there are, and what it returns (cell,
// weights, probe) is all of the last cell it looked at.
TEST_F(LightProbesTest, AWalkThatRunsOutOfStepsReturnsTheLastCellItExamined)
{
    LightProbeData data = UnitTetrahedron();
    std::vector<Tetrahedron> ring(3);
    for (int k = 0; k < 3; ++k)
    {
        for (int i = 0; i < 4; ++i)
        {
            ring[k].indices[i] = (k + i) % 4;
            ring[k].neighbors[i] = k;
        }
        ring[k].neighbors[0] = (k + 1) % 3;
        // w0 = -(k + 1) (p.x - v3.x): always the smallest for p right of every v3.
        ring[k].matrix.Get(0, 0) = -(k + 1.0f);
    }
    data.m_Tetrahedralization.m_Tetrahedra = ring;
    ASSERT_TRUE(m_Probes->SetData(data, m_Coefficients));

    int hint = 0;
    float weights[4];
    const float red = RedAt(Vector3f(2.0f, 0.0f, 0.0f), hint, weights);
    // Cell 2 (corners 2, 3, 0, 1; v3 = probe 1 at x = 1): w0 = -3, w3 = 4.
    EXPECT_EQ(2, hint);
    EXPECT_FLOAT_EQ(-3.0f, weights[0]);
    EXPECT_FLOAT_EQ(4.0f, weights[3]);
    EXPECT_NEAR(-3.0f * 4 + 4.0f * 2, red, 1e-4f);
}

TEST(LightProbesEmpty, NoCellsGiveAZeroProbeAndNoCell)
{
    EnsureClassesAndMessagesReady();
    LightProbes* probes = static_cast<LightProbes*>(
        Object::CreateByClassID(ClassID_LightProbes, 0, kMemBaseObject, kCreateObjectDefault));
    int hint = 3;
    float weights[4] = {1, 1, 1, 1};
    float t = 0.0f;
    SphericalHarmonicsL2 out = RedProbe(5.0f);
    probes->InterpolateProbe(Vector3f(1, 2, 3), 1.0f, hint, weights, t, out);
    EXPECT_EQ(-1, hint);
    EXPECT_EQ(0.0f, out.sh[0]);
    EXPECT_EQ(0.0f, weights[0]);
    DestroySingleObject(probes);
}

// Cells are walked by index: data naming what does not exist is refused whole.
TEST(LightProbesValidation, CellsNamingMissingProbesOrNeighboursAreRefused)
{
    struct Case
    {
        const char* what;
        int cell, field, value; // field 0-3 indices, 4-7 neighbours
        const char* problem;    // "" sound
    } const cases[] = {
        {"sound", 0, 0, 0, ""},
        {"neighbour -1", 0, 4, -1, "cell 0 names neighbour -1 of 2 cells"},
        {"neighbour past the cells", 1, 5, 2, "cell 1 names neighbour 2 of 2 cells"},
        {"index past the positions", 0, 2, 4, "cell 0 names probe 4 of 4"},
        {"negative inner index", 0, 1, -3, "cell 0 names probe -3 of 4"},
    };
    for (const Case& c : cases)
    {
        LightProbeData data = UnitTetrahedron();
        Tetrahedron& cell = data.m_Tetrahedralization.m_Tetrahedra[c.cell];
        if (c.field < 4)
            cell.indices[c.field] = c.value == 0 ? cell.indices[c.field] : c.value;
        else
            cell.neighbors[c.field - 4] = c.value;
        EXPECT_EQ(c.problem, LightProbes::Validate(data)) << c.what;
    }
    LightProbeData noRays = UnitTetrahedron();
    noRays.m_Tetrahedralization.m_HullRays.pop_back();
    EXPECT_EQ("3 hull rays for 4 positions", LightProbes::Validate(noRays));
}

// Positions without baked probes blend zero baked probes, and the realtime ones once attached.
TEST_F(LightProbesTest, PositionsWithoutBakedProbesLoadAndBlendTheRealtimeProbes)
{
    m_Probes->SetName("Realtime only");
    CapturedConsole console;
    ASSERT_TRUE(m_Probes->SetData(UnitTetrahedron(), {RedProbe(1.0f), RedProbe(2.0f)}));
    ASSERT_TRUE(m_Probes->SetData(UnitTetrahedron(), {}));
    const dynamic_array<uint8_t> bytes = StreamOut(*m_Probes);
    DestroySingleObject(m_Probes);
    m_Probes = StreamIn(bytes);
    EXPECT_EQ("", console.Text());
    ASSERT_EQ(4, m_Probes->GetProbeCount());
    EXPECT_EQ(2, m_Probes->GetCellCount());

    int hint = -1;
    float weights[4];
    const Vector3f centre(0.25f, 0.25f, 0.25f);
    EXPECT_EQ(0.0f, RedAt(centre, hint, weights));
    std::vector<float> realtime(12 * 4, 0.0f);
    for (int i = 0; i < 4; ++i)
        realtime[12 * i] = 10.0f; // red constant
    m_Probes->SetRealtimeProbeData(realtime.data(), 4);
    EXPECT_NEAR(10.0f, RedAt(centre, hint, weights), 1e-4f);
    m_Probes->SetRealtimeProbeData(nullptr, 0);
}

// Written by the asset's own writer, one neighbour overwritten with -1 in
// the bytes: reading refuses the data with the asset's name and the fault.
TEST_F(LightProbesTest, LoadingABadNeighbourRefusesTheDataAndSaysWhere)
{
    m_Probes->SetName("Probes");
    dynamic_array<uint8_t> bytes = StreamOut(*m_Probes);
    // name (4 + 6, aligned to 12), cell count, four indices, then neighbours[0].
    const size_t neighbour = 12 + 4 + 16;
    int32_t stored = 0;
    memcpy(&stored, bytes.data() + neighbour, 4);
    ASSERT_EQ(0, stored) << "the layout the test patches";
    const int32_t bad = -1;
    memcpy(bytes.data() + neighbour, &bad, 4);

    CapturedConsole console;
    LightProbes* loaded = StreamIn(bytes);
    EXPECT_TRUE(console.Contains("Light probes 'Probes' refused: cell 0 names neighbour -1 of 2 cells.")) << console.Text();
    EXPECT_EQ(0, loaded->GetCellCount());
    EXPECT_EQ(0, loaded->GetProbeCount());
    int hint = 0;
    float weights[4], t = 0.0f;
    SphericalHarmonicsL2 out;
    loaded->InterpolateProbe(Vector3f(0.1f, 0.1f, 0.1f), 1.0f, hint, weights, t, out);
    EXPECT_EQ(0.0f, out.sh[0]);
    DestroySingleObject(loaded);
}
} // namespace light_probes_tests

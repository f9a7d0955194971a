// LightProbes assets made from "probes" sources: the cells the builder
// derives serve points inside, on and outside the probe cloud; malformed
// sources fail the build naming the asset file.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "Runtime/Lighting/LightProbes.h"
#include "Tests/Tools/DataBuilder/DataBuilderTestSupport.h"
#include "Tools/DataBuilder/Baking/LightProbeSources.h"

namespace light_probe_source_tests
{
using namespace data_builder_test_support;

const char kSettings[] = R"({"levels": ["Scenes/Main.scene.json"], "resourceFolders": ["Resources"]})";
const char kScene[] = R"({"gameObjects": [{"name": "A"}]})";

// A probe whose red constant is the value.
std::string Red(int value)
{
    // A probe has 27 numbers, nine second-order spherical harmonics coefficients for each of three
    // colours. The first is red's constant term, and the other 26 are zero.
    std::string list = "[" + std::to_string(value);
    for (int i = 1; i < 27; ++i)
        list += ",0";
    return list + "]";
}

// Five probes: two cells sharing the face (1, 2, 3).
std::string TwoCells()
{
    // Each probe gets a different power of two, so a blend that uses the wrong probes gives a
    // different red.
    return R"({"positions": [[0,0,0], [1,0,0], [0,1,0], [0,0,1], [1,1,1]], "tetrahedra": [[0,1,2,3], [4,1,2,3]],
               "coefficients": [)" +
           Red(1) + "," + Red(2) + "," + Red(4) + "," + Red(8) + "," + Red(16) + "]}";
}

std::string ProbeAsset(const std::string& probes)
{
    return R"({"objects": [{"class": "LightProbes", "name": "Probes", "probes": )" + probes + "}]}";
}

LightProbes* ReadProbes(DataView& view)
{
    for (const std::pair<int64_t, int>& entry : view.List("resources.assets"))
        if (entry.second == ClassID_LightProbes)
            return ObjectCast<LightProbes>(view.Read("resources.assets", entry.first));
    return nullptr;
}

float RedAt(const LightProbes& probes, const Vector3f& p, int& hint, float weights[4])
{
    // The hint is read and written: it goes in as the cell to start from, or -1 for none, and
    // comes back as the cell that served the point. The weights are passed out too, while t is
    // dropped.
    float t = 0.0f;
    SphericalHarmonicsL2 out;
    probes.InterpolateProbe(p, 1.0f, hint, weights, t, out);
    return out.sh[0];
}

TEST(LightProbeSources, TheBuiltCellsServeInsideOnAndOutsideTheCloud)
{
    SourceProject project;
    project.Write({{"ProjectSettings.json", kSettings}, {"Scenes/Main.scene.json", kScene},
                   {"Resources/Probes.asset.json", ProbeAsset(TwoCells())}});
    EngineString error;
    ASSERT_TRUE(project.Build(error)) << error.c_str();
    DataView view(project.Data());
    LightProbes* probes = ReadProbes(view);
    ASSERT_NE(nullptr, probes);
    ASSERT_EQ(5, probes->GetProbeCount());
    // Two inner cells and the six hull faces' outer cells.
    EXPECT_EQ(8, probes->GetCellCount());
    // Standing on a probe must return that probe's own value, here with no cell to start from.
    float weights[4];
    const float values[5] = {1, 2, 4, 8, 16};
    for (int i = 0; i < 5; ++i)
    {
        int hint = -1;
        EXPECT_NEAR(values[i], RedAt(*probes, probes->GetPositions()[i], hint, weights), 1e-4f) << "probe " << i;
    }
    // Across the shared face, from the other cell.
    int hint = 0;
    // The shared face lies on x + y + z = 1 and this point sums to 1.5, so it is in the second
    // cell. It is the mean of that cell's corners, each with weight 0.25: 30 / 4 = 7.5.
    EXPECT_NEAR((2 + 4 + 8 + 16) / 4.0f, RedAt(*probes, Vector3f(0.5f, 0.5f, 0.5f), hint, weights), 1e-4f);
    // The search began in cell 0 and had to cross the face to reach cell 1.
    EXPECT_EQ(1, hint);
    // Below the z = 0 face: an outer cell blends probes 0, 1, 2, the fourth weight 0.
    for (const Vector3f& p : {Vector3f(0.2f, 0.2f, -1.0f), Vector3f(0.1f, 0.3f, -5.0f)})
    {
        hint = -1;
        const float red = RedAt(*probes, p, hint, weights);
        // Cells 0 and 1 are the given tetrahedra, so the outer ones start at index 2.
        EXPECT_GE(hint, 2) << "an outer cell";
        EXPECT_EQ(0.0f, weights[3]);
        EXPECT_NEAR(1.0f, weights[0] + weights[1] + weights[2], 1e-4f);
        // Weights that are not negative and sum to 1 keep the blend between the face's smallest
        // and largest values, 1 and 4.
        EXPECT_GE(red, 1.0f - 1e-3f);
        EXPECT_LE(red, 4.0f + 1e-3f);
    }
}

TEST(LightProbeSources, TheDerivedCellsPassTheLoadChecks)
{
    const std::vector<Vector3f> positions = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1),
                                             Vector3f(1, 1, 1)};
    LightProbeData data;
    std::string problem;
    // Calls the cell builder directly, without a project, so its output can be put through the
    // loader's own check.
    ASSERT_TRUE(BuildProbeCells(positions, {{{0, 1, 2, 3}}, {{4, 1, 2, 3}}}, data, problem)) << problem;
    // Validate returns the problem as text; an empty string means none was found.
    EXPECT_EQ("", LightProbes::Validate(data));
    // All five probes lie on the hull, and each has one ray.
    ASSERT_EQ(5u, data.m_Tetrahedralization.m_HullRays.size());
    // Probe 0's ray leaves the cloud: away from the others.
    EXPECT_LT(Dot(data.m_Tetrahedralization.m_HullRays[0], Vector3f(1, 1, 1)), 0.0f);
}

TEST(LightProbeSources, MalformedSourcesFailNamingTheFile)
{
    // One position leaves 0 as the only valid index, so the first case trips on probe 1. In the
    // second, the four probes lie on the x axis and enclose no volume. The third has a good
    // tetrahedron, so only the empty coefficient list can fail.
    struct Case
    {
        const char* probes;
        const char* message;
    } const cases[] = {
        {R"({"positions": [[0,0,0]], "tetrahedra": [[0,1,2,3]]})", "tetrahedron 0 names probe 1 of 1"},
        {R"({"positions": [[0,0,0],[1,0,0],[2,0,0],[3,0,0]], "tetrahedra": [[0,1,2,3]]})", "tetrahedron 0 is flat"},
        {R"({"positions": [[0,0,0],[1,0,0],[0,1,0],[0,0,1]], "tetrahedra": [[0,1,2,3]], "coefficients": []})",
         "0 probe coefficients for 4 positions"},
        {R"({"positions": [[0,0]]})", "\"positions\" expects lists of three finite numbers"},
        {R"({"colours": []})", "\"probes\" has no key \"colours\""},
    };
    for (const Case& c : cases)
    {
        SourceProject project;
        project.Write({{"ProjectSettings.json", kSettings}, {"Scenes/Main.scene.json", kScene},
                       {"Resources/Probes.asset.json", ProbeAsset(c.probes)}});
        EngineString error;
        EXPECT_FALSE(project.Build(error)) << c.message;
        EXPECT_NE(std::string::npos, std::string(error.c_str()).find("Resources/Probes.asset.json")) << error.c_str();
        // The file name and the cause are looked for separately, so the wording between them is
        // free to change.
        EXPECT_NE(std::string::npos, std::string(error.c_str()).find(c.message)) << error.c_str();
    }
}
} // namespace light_probe_source_tests

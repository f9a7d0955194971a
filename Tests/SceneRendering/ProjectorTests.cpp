// Projectors: their settings' checks, the matrices they give their shader,
// the queue they draw at, and the receivers they brighten.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Camera/CameraManager.h"
#include "Runtime/SceneRendering/Effects/Projector.h"
#include "Tests/SceneRendering/StandardPixelTestSupport.h"

namespace projector_tests
{
// Checks projectors from the outside: settings after their consistency check, matrices applied to
// known world points, the queue under which the camera manager lists them, and pixels of rendered
// frames. The fixture builds the projector and an additive material, and the tests set the rest
// before they measure. Most views are turned 90 degrees about x to look straight down, so depth is
// the viewer's height minus the point's y. The quaternion needs half the angle in radians, hence
// the division by 360 instead of 180.
Quaternionf RotationAboutX(float degrees)
{
    const float half = degrees * 3.14159265f / 360.0f;
    return Quaternionf(std::sin(half), 0.0f, 0.0f, std::cos(half));
}

// Multiplies the point as a column vector with w = 1 and divides by the resulting w, so it serves
// perspective matrices as well as orthographic ones. The point must not give a w of zero.
Vector3f Project(const Matrix4x4f& m, const Vector3f& p)
{
    const float x = m.Get(0, 0) * p.x + m.Get(0, 1) * p.y + m.Get(0, 2) * p.z + m.Get(0, 3);
    const float y = m.Get(1, 0) * p.x + m.Get(1, 1) * p.y + m.Get(1, 2) * p.z + m.Get(1, 3);
    const float z = m.Get(2, 0) * p.x + m.Get(2, 1) * p.y + m.Get(2, 2) * p.z + m.Get(2, 3);
    const float w = m.Get(3, 0) * p.x + m.Get(3, 1) * p.y + m.Get(3, 2) * p.z + m.Get(3, 3);
    return Vector3f(x / w, y / w, z / w);
}

// Adds a quarter grey wherever it draws.
const char* const kAdditiveShader =
    "Shader \"Test/ProjectorAdd\" { SubShader { Tags { \"Queue\" = \"Geometry\" }\n"
    " Pass { ZWrite Off Blend One One Color (0.25,0.25,0.25,1) }\n"
    "} }\n";

class ProjectorTest : public GroundAndCubePixelTest
{
protected:
    Projector& MakeProjector(const Vector3f& position, const Quaternionf& rotation)
    {
        Orvix::GameObject* go = MakeObject("projector", "Projector");
        go->GetTransform().SetPosition(position);
        go->GetTransform().SetRotation(rotation);
        return *static_cast<Projector*>(go->QueryComponentExactClassID(ClassID_Projector));
    }
    // Returns the instance ID because SetMaterial takes an ID, not a pointer. Shader and material
    // are both handed to KeepAsset.
    int AdditiveMaterial()
    {
        Shader* shader = Shader::CreateFromText(EngineString(kAdditiveShader));
        EXPECT_NE(nullptr, shader);
        KeepAsset(shader->GetInstanceID());
        Orvix::Material* material = Orvix::Material::CreateFromShader(shader->GetInstanceID(), 0);
        KeepAsset(material->GetInstanceID());
        return material->GetInstanceID();
    }
    // Finds the projector by address among the camera manager's renderables, whose pairs hold the
    // queue first. -1 means it is not listed, as when it is disabled.
    static int QueueOf(const Projector& projector)
    {
        for (const auto& entry : GetCameraManager().GetRenderables())
            if (entry.second == &projector)
                return entry.first;
        return -1;
    }
};

TEST_F(ProjectorTest, SettingsAreKeptUsable)
{
    Projector& p = MakeProjector(Vector3f(0, 0, 0), Quaternionf::identity());
    // A far plane closer than 0.01 to the near plane is moved to 0.01 away on the side it was on:
    // 5 becomes 5.01, but 4.995 becomes 4.99, so an orthographic far plane may lie below the near
    // one. In perspective a near plane of 0 is first raised to 0.01 and far then ends at 0.02. A
    // field of view of 0 or -0 becomes 1e-8.
    struct Case
    {
        bool orthographic;
        float nearPlane, farPlane, fov;
        float expectedNear, expectedFar, expectedFov;
    } const cases[] = {
        {true, 5.0f, 5.0f, 60.0f, 5.0f, 5.01f, 60.0f},
        {true, 5.0f, 4.995f, 60.0f, 5.0f, 4.99f, 60.0f},
        {false, 0.0f, 0.0f, 0.0f, 0.01f, 0.02f, 1e-8f},
        {false, 1.0f, 50.0f, -0.0f, 1.0f, 50.0f, 1e-8f},
    };
    for (const Case& c : cases)
    {
        // One projector serves all rows, so each row sets all four values and inherits nothing
        // from the row before.
        p.SetOrthographic(c.orthographic);
        p.SetNearClipPlane(c.nearPlane);
        p.SetFarClipPlane(c.farPlane);
        p.SetFieldOfView(c.fov);
        p.CheckConsistency();
        EXPECT_FLOAT_EQ(c.expectedNear, p.GetNearClipPlane());
        EXPECT_NEAR(c.expectedFar, p.GetFarClipPlane(), 1e-5f);
        EXPECT_FLOAT_EQ(c.expectedFov, p.GetFieldOfView());
    }
}

// Looking down from (0, 10, 0), orthographic, size 2, near 1, far 11.
TEST_F(ProjectorTest, TheMatricesMapTheFrustumToTextureSpaceAndDistances)
{
    Projector& p = MakeProjector(Vector3f(0, 10, 0), RotationAboutX(90.0f));
    p.GetGameObject().GetTransform().SetLocalScale(Vector3f(3, 3, 3)); // no effect on the frustum
    p.SetOrthographic(true);
    p.SetOrthographicSize(2.0f);
    p.SetNearClipPlane(1.0f);
    p.SetFarClipPlane(11.0f);
    ProjectorData data;
    p.CalculateProjectorData(data);
    const Vector3f centre = Project(data.projectorMatrix, Vector3f(0, 0, 0));
    EXPECT_NEAR(0.5f, centre.x, 1e-5f);
    EXPECT_NEAR(0.5f, centre.y, 1e-5f);
    // Size 2 is the half extent, so x = 2 lies on the border: 0.5 + 2 / 4 = 1.
    const Vector3f edge = Project(data.projectorMatrix, Vector3f(2, 0, 0));
    EXPECT_NEAR(1.0f, edge.x, 1e-5f);
    // Distance is depth over the far plane: the origin is 10 below the projector, giving 10 / 11.
    EXPECT_NEAR(10.0f / 11.0f, Project(data.distanceMatrix, Vector3f(0, 0, 0)).x, 1e-5f);
    // Clip runs from near to far: y = 9 is at depth 1 and gives 0, y = -1 is at depth 11 and gives
    // 1.
    EXPECT_NEAR(0.0f, Project(data.clipMatrix, Vector3f(0, 9, 0)).x, 1e-5f);
    EXPECT_NEAR(1.0f, Project(data.clipMatrix, Vector3f(0, -1, 0)).x, 1e-5f);
}

TEST_F(ProjectorTest, AnOpaqueQueueMaterialDrawsAfterTheOpaqueReceivers)
{
    m_Camera = &MakeCamera(Vector3f(0, 10, 0), RotationAboutX(90.0f));
    Projector& p = MakeProjector(Vector3f(0, 5, 0), RotationAboutX(90.0f));
    EXPECT_EQ(2501, QueueOf(p)) << "no material";
    p.SetMaterial(AdditiveMaterial());
    // Switching off and on takes the projector out of the renderables and lists it again with the
    // material in place. The shader's Geometry queue is 2000, yet the projector must still be
    // listed at 2501.
    p.SetEnabled(false);
    p.SetEnabled(true);
    EXPECT_EQ(2501, QueueOf(p)) << "queue 2000";
    p.SetEnabled(false);
    EXPECT_EQ(-1, QueueOf(p));
}

// A camera looking down on two grey cubes (ambient only: 0.5 x 0.2) and an
// orthographic projector of size 1 above the first: only the receiver in
// its frustum takes the additive quarter grey (the whole receiver: this
// shader ignores the projector's texture space); an ignored layer takes nothing.
TEST_F(ProjectorTest, OnlyReceiversInItsFrustumBrighten)
{
    StartFrameDump();
    m_Camera = &MakeCamera(Vector3f(0, 10, 0), RotationAboutX(90.0f));
    m_Material = MakeGreyMaterial();
    Mesh* cube = MakeCube();
    MakeRenderer("under", cube, Vector3f(0, 0, 0));
    MakeRenderer("beside", cube, Vector3f(3, 0, 0));
    Projector& p = MakeProjector(Vector3f(0, 5, 0), RotationAboutX(90.0f));
    p.SetOrthographic(true);
    // The frustum spans x from -1 to 1, so the sample at x = 3 lies outside it.
    p.SetOrthographicSize(1.0f);
    p.SetMaterial(AdditiveMaterial());

    const FramePixels lit = RenderFrame();
    const std::vector<int> under = Ground(lit, 0.0f, 0.0f), beside = Ground(lit, 3.0f, 0.0f);
    EXPECT_NEAR(0.1f * 255.0f, beside[0], 4.0f);
    // About 89 here against about 26 for the cube beside it, a gap far wider than either
    // tolerance.
    EXPECT_NEAR((0.1f + 0.25f) * 255.0f, under[0], 5.0f);
    EXPECT_EQ((std::vector<int>{0, 0, 255, 255}), Ground(lit, 4.5f, 4.5f)) << "the background is not a receiver";

    // Bit 0 of the mask stands for layer 0, the layer of the cubes. A new frame is rendered, and
    // the first cube must fall back to the ambient grey measured on the other one.
    p.SetIgnoreLayers(1 << 0);
    EXPECT_NEAR(beside[0], Ground(RenderFrame(), 0.0f, 0.0f)[0], 2.0f);
}
} // namespace projector_tests

// Particle quads drawn on the OpenGL ES device and read back pixel by pixel.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "Runtime/Core/Services/ShaderServices.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Scene/DestroyObject.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderModuleServices.h"
#include "Tests/GfxDeviceGLES/GLESTestSupport.h"
#include "Tests/Particles/ParticleTestSupport.h"

namespace particle_geometry_pixel_tests
{
using namespace ParticleTest;
using Orvix::Material;

// The particle colour through the device's matrices, depth-tested.
const char* const kVertexColorShader =
    "Shader \"Test/ParticleColor\" { SubShader { Pass { Cull Off ZTest LEqual ZWrite On\n"
    "  Program \"vp\" { SubProgram \"gles3\" { \"!!GLES3#version 300 es\n"
    "#ifdef VERTEX\n"
    "uniform highp mat4 glstate_matrix_mvp;\n"
    "in vec4 _glesVertex;\n"
    "in vec4 _glesColor;\n"
    "out lowp vec4 color;\n"
    "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; color = _glesColor; }\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "in lowp vec4 color;\n"
    "out highp vec4 fragColor;\n"
    "void main() { fragColor = color; }\n"
    "#endif\n\" } }\n"
    " } } }\n";

ParticleSystemParticle Particle(const Vector3f& position, float size, const ColorRGBA32& color)
{
    ParticleSystemParticle p;
    std::memset(static_cast<void*>(&p), 0, sizeof(p));
    p.position = position;
    p.size = size;
    p.color = color;
    p.lifetime = p.startLifetime = 5.0f;
    return p;
}

// A 64 x 64 target seen through an orthographic projection of 4 x 4 units
// (16 pixels a unit), the camera at the origin looking down -z.
class ParticleGeometryPixelTest : public ParticleFixture
{
protected:
    void SetUp() override
    {
        ParticleFixture::SetUp();
        gles.reset(new Device());
        gles->SetUp();
        services.reset(new ScopedServiceOverride<ShaderServices>(GetShaderServicesSlot(), GetShaderModuleServices()));
        Shader* shader = Shader::CreateFromText(EngineString(kVertexColorShader));
        ASSERT_NE(nullptr, shader);
        made.push_back(shader->GetInstanceID());
        material = Material::CreateFromShader(shader->GetInstanceID(), 0);
        ASSERT_NE(nullptr, material);
        made.push_back(material->GetInstanceID());
        Matrix4x4f projection;
        projection.SetOrtho(-2.0f, 2.0f, -2.0f, 2.0f, 0.1f, 100.0f);
        GfxDevice& device = GetGfxDevice();
        device.SetProjectionMatrix(projection);
        device.SetViewMatrix(Matrix4x4f());
        device.SetWorldMatrix(Matrix4x4f());
        const float black[4] = {0, 0, 0, 1};
        device.Clear(kGfxClearColor | kGfxClearDepthStencil, black, 1.0f, 0);
    }
    void TearDown() override
    {
        ParticleFixture::TearDown();
        for (int id : made)
            DestroyObjectWithChecks(Object::IDToPointer(id));
        CleanupShaders();
        services.reset();
        gles->TearDown();
    }

    void Draw(ParticleSystem& system)
    {
        const VertexInputBindings* bindings = material->SetPassChecked(0);
        ASSERT_NE(nullptr, bindings);
        system.GetRenderer()->Render(0, *bindings);
    }

    std::vector<int> Pixel(int x, int y) { return gles->ReadPixel(x, y); }

    struct Device : GLESDeviceTest
    {
        void TestBody() override {}
        using GLESDeviceTest::ReadPixel;
        using GLESDeviceTest::SetUp;
        using GLESDeviceTest::TearDown;
    };
    std::unique_ptr<Device> gles;
    std::unique_ptr<ScopedServiceOverride<ShaderServices>> services;
    Material* material = nullptr;
    std::vector<int> made;
};

TEST_F(ParticleGeometryPixelTest, AWhiteBillboardCoversItsSquare)
{
    ParticleSystem* system = MakeSystem("White");
    ASSERT_NE(nullptr, system);
    const ParticleSystemParticle particle = Particle(Vector3f(0.0f, 0.0f, -10.0f), 2.0f, ColorRGBA32(255, 255, 255, 255));
    system->SetParticles(&particle, 1);
    Draw(*system);
    // Size 2 at the centre: pixels 16 to 47 in both directions.
    const std::vector<int> white = {255, 255, 255, 255};
    const std::vector<int> black = {0, 0, 0, 255};
    EXPECT_EQ(white, Pixel(32, 32));
    EXPECT_EQ(white, Pixel(17, 17));
    EXPECT_EQ(white, Pixel(46, 46));
    EXPECT_EQ(white, Pixel(17, 46));
    EXPECT_EQ(black, Pixel(14, 32));
    EXPECT_EQ(black, Pixel(49, 32));
    EXPECT_EQ(black, Pixel(32, 14));
    EXPECT_EQ(black, Pixel(32, 49));
}

TEST_F(ParticleGeometryPixelTest, TheNearerParticleDrawsOverTheFartherOne)
{
    ParticleSystem* system = MakeSystem("Depth");
    ASSERT_NE(nullptr, system);
    const ParticleSystemParticle particles[2] = {Particle(Vector3f(0.0f, 0.0f, -5.0f), 2.0f, ColorRGBA32(255, 0, 0, 255)),
                                                 Particle(Vector3f(0.0f, 0.0f, -20.0f), 2.0f, ColorRGBA32(0, 255, 0, 255))};
    system->SetParticles(particles, 2);
    Draw(*system);
    EXPECT_EQ((std::vector<int>{255, 0, 0, 255}), Pixel(32, 32));
}
}

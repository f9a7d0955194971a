#pragma once
#include <memory>

class DynamicVBO;
class SavedDeviceMatrices;
struct VertexDeclaration;
namespace Glintor
{
class Pass;
class RuntimeShader;
}

// What both warm-ups share: a degenerate triangle of zero vertices in the
// device's dynamic buffer, drawn once per pass and keyword set under a unit
// orthographic projection. The device matrices (and a frame Begin opened)
// are restored when the object goes.
class ShaderWarmupDraw
{
public:
    ShaderWarmupDraw();
    ~ShaderWarmupDraw();
    ShaderWarmupDraw(const ShaderWarmupDraw&) = delete;
    ShaderWarmupDraw& operator=(const ShaderWarmupDraw&) = delete;

    // False when nothing can be drawn: no device, no buffer chunk, or (with
    // `openFrame`, which begins a frame when none is open) a device that
    // cannot render.
    [[nodiscard]] bool Begin(bool openFrame);
    // Applies the pass with the shader's defaults and the global keywords, and draws.
    void Draw(Glintor::Pass& pass, const Glintor::RuntimeShader& shader);

private:
    DynamicVBO* m_VBO;
    VertexDeclaration* m_Declaration;
    std::unique_ptr<SavedDeviceMatrices> m_SavedMatrices;
    bool m_OpenedFrame;
};

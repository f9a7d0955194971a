/*
 * Draws a sky material into six small square faces around the origin and folds each one into
 * second-order spherical harmonics for ambient light. One render target and one pixel buffer serve
 * the faces in turn: a face is cleared, drawn, read back and added to the output before the next
 * overwrites it. The axes that build a face's view matrix also turn its texels back into
 * directions, so drawing and integration must use the same table row. The output is zeroed first,
 * and again when a readback fails, so the caller is not left with a partial probe.
 */
#include "Runtime/SceneRendering/Sky/SkyAmbientProbe.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Core/Managers/ColorSpace.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Device/GpuCapabilities.h"
#include "Runtime/GfxDevice/Formats/TextureFormat.h"
#include "Runtime/GfxDevice/Formats/TextureFormats.h"
#include "Runtime/SceneRendering/Sky/SkyboxRendering.h"
#include "Runtime/Textures/RenderTextures/RenderTexture.h"
#include "Runtime/Textures/RenderTextures/TempRenderTextureManager.h"

namespace
{
const int kFaceSize = 128;
const float kGammaExponent = 2.2f;
const float kInverseGammaExponent = 0.454545468f;
const float kByteToUnit = 0.00392156886f;
const float kFourPi = 12.566371f;

// Per coefficient: the basis normalisation with its sign times the band's
// clamped-cosine factor over pi (1, 2/3, 1/4). Written out so the probe keeps
// these exact floats rather than products rounded from the basis constants.
const float kSkyBandScale[SphericalHarmonicsL2::kCoeffCount] = {
    0.282094777f,  -0.325734973f, 0.325734973f,  -0.325734973f, 0.273137093f,
    -0.273137093f, 0.0788478926f, -0.273137093f, 0.136568546f,
};

// Per probe face (+X, -X, +Y, -Y, +Z, -Z): u axis, v axis, the vector whose
// negation points at the face's centre, and the cube face a six-pass sky draws.
struct ProbeFace
{
    Vector3f u, v, third;
    // The numbers follow the face order of the skybox cube's vertices (+z, -z, +x, -x, +y, -y), so
    // the +X face takes pass 2; reorder both or neither.
    int sixSidedPass;
};
const ProbeFace kProbeFaces[6] = {
    {Vector3f(0, 0, -1), Vector3f(0, -1, 0), Vector3f(-1, 0, 0), 2},
    {Vector3f(0, 0, 1), Vector3f(0, -1, 0), Vector3f(1, 0, 0), 3},
    {Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(0, -1, 0), 4},
    {Vector3f(1, 0, 0), Vector3f(0, 0, -1), Vector3f(0, 1, 0), 5},
    {Vector3f(1, 0, 0), Vector3f(0, -1, 0), Vector3f(0, 0, -1), 0},
    {Vector3f(-1, 0, 0), Vector3f(0, -1, 0), Vector3f(0, 0, 1), 1},
};

// `n` must have unit length, as the constants assume it. The minus signs on entries 1, 3, 5 and 7
// meet the same signs in kSkyBandScale and cancel: for y, -0.4886 * -0.3257 gives +0.159.
void EvaluateBasis(const Vector3f& n, float b[SphericalHarmonicsL2::kCoeffCount])
{
    b[0] = 0.282094806f;
    b[1] = -0.488602519f * n.y;
    b[2] = 0.488602519f * n.z;
    b[3] = -0.488602519f * n.x;
    b[4] = 1.09254849f * n.x * n.y;
    b[5] = -1.09254849f * n.y * n.z;
    b[6] = 0.946174681f * (n.z * n.z - 0.333333343f);
    b[7] = -1.09254849f * n.x * n.z;
    b[8] = 0.546274245f * (n.x * n.x - n.y * n.y);
}

// The power that takes a read-back channel into the target's space. Only a float image under the
// linear colour space counts as linear already; other input is treated as gamma. A byte image for
// a linear target gets 2.2, so 0.5 becomes about 0.218.
float ColorExponent(bool floatImage, bool linearTarget)
{
    if (floatImage && GetActiveColorSpace() == kLinearColorSpace)
        return linearTarget ? 1.0f : kInverseGammaExponent;
    return linearTarget ? kGammaExponent : 1.0f;
}
}

void AccumulateFaceIntoSphericalHarmonics(const SkyProbeTarget& target, const ImageView& face, const Vector3f& uAxis,
                                          const Vector3f& vAxis, const Vector3f& centre)
{
    const bool floatImage = face.format == Orvix::kTexFormatARGBFloat;
    if (!floatImage && face.format != Orvix::kTexFormatARGB32)
        return;
    const int n = face.width;
    // The step below divides by n - 1, so a single texel cannot be integrated.
    if (n < 2 || face.data == nullptr)
        return;
    const float exponent = ColorExponent(floatImage, target.linear);
    float sum[SphericalHarmonicsL2::kFloatCount] = {};
    float weightSum = 0.0f;
    // Places samples at texel centres across -1..1; the step comes to 2 / n. With n = 128 it is
    // 0.015625, running from -0.9921875 to 0.9921875.
    const float step = 2.0f * (1.0f - 1.0f / n) / (n - 1);
    const float start = 1.0f / n - 1.0f;
    for (int y = 0; y < n; ++y)
    {
        const float v = start + step * y;
        const uint8_t* texel = face.data + static_cast<size_t>(y) * face.rowBytes;
        for (int x = 0; x < n; ++x, texel += floatImage ? 16 : 4)
        {
            const float u = start + step * x;
            Vector3f d = uAxis * u + vAxis * v + centre;
            d /= std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
            const float r2 = 1.0f + u * u + v * v;
            // A texel's solid angle falls with the cube of its distance from the origin: 4 at the
            // face's centre, about 0.77 towards a corner. The constant does not matter, because
            // the sum of weights is divided out at the end.
            const float weight = 4.0f / (r2 * std::sqrt(r2));
            float basis[SphericalHarmonicsL2::kCoeffCount];
            EvaluateBasis(d, basis);
            float color[3];
            // Both layouts put alpha in front, so colour starts at byte 4 of a float texel and
            // byte 1 of an 8-bit one.
            if (floatImage)
                std::memcpy(color, texel + 4, sizeof(color)); // alpha first
            else
                for (int c = 0; c < 3; ++c)
                    color[c] = texel[1 + c] * kByteToUnit;
            for (int c = 0; c < 3; ++c)
            {
                const float weighted = weight * std::pow(color[c], exponent);
                for (int k = 0; k < SphericalHarmonicsL2::kCoeffCount; ++k)
                    sum[SphericalHarmonicsL2::kCoeffCount * c + k] += weighted * basis[k];
            }
            weightSum += weight;
        }
    }
    SphericalHarmonicsL2 contribution;
    for (int c = 0; c < 3; ++c)
        for (int k = 0; k < SphericalHarmonicsL2::kCoeffCount; ++k)
            contribution.sh[SphericalHarmonicsL2::kCoeffCount * c + k] =
                sum[SphericalHarmonicsL2::kCoeffCount * c + k] * kSkyBandScale[k];
    // Scales the face to a sixth of the sphere's 4 pi whatever its resolution. For a uniform sky
    // of 1, coefficient 0 gets 0.2821 * 0.2821 * 4 pi / 6 = 1/6 per face, so six faces add up to
    // 1.
    target.output.AddWeighted(contribution, kFourPi / weightSum / 6.0f);
}

bool RenderSkyToSphericalHarmonics(Object* material, bool linear, SphericalHarmonicsL2& output)
{
    output.SetZero();
    if (material == nullptr || !RenderTexture::IsEnabled() || !IsGfxDevicePresent())
        return false;
    TempRenderTextureManager* pool = GetTempRenderTextureManager();
    if (pool == nullptr)
        return false;
    GfxDevice& device = GetGfxDevice();
    SkyCaptureScope scope(device);
    if (!device.CanRender())
        return false;
    bool half = GetGraphicsCaps().supportsRenderTextureFormat[kRTFormatARGBHalf];
    RenderTexture* target = half ? pool->Acquire(kFaceSize, kFaceSize, 1, kRTFormatARGBHalf, 0, 0, 1) : nullptr;
    if (target == nullptr)
    {
        // Reached without half-float support and also when that target could not be had. `half`
        // must drop to false here, since the texel size and image format below are chosen from it.
        half = false;
        target = pool->Acquire(kFaceSize, kFaceSize, 1, kRTFormatARGB32, 0, 0, 1);
    }
    if (target == nullptr)
        return false;
    scope.SetTarget(target);
    // Ends switched off, whatever it was before.
    struct WindingOff
    {
        GfxDevice& device;
        // Runs on the early return of a failed readback too, and before the destructor of `scope`,
        // which was declared earlier.
        ~WindingOff() { device.SetMirroredWinding(false); }
    } windingOff{device};
    // Half-float targets are read back as full floats, four channels of 4 bytes, so the buffer
    // takes 128 * 128 * 16 = 262144 bytes instead of 65536.
    const int texelBytes = half ? 16 : 4;
    std::vector<uint8_t> pixels(static_cast<size_t>(kFaceSize) * kFaceSize * texelBytes);
    ImageView image(kFaceSize, kFaceSize, kFaceSize * texelBytes, half ? Orvix::kTexFormatARGBFloat : Orvix::kTexFormatARGB32,
                    pixels.data());
    RenderTexture::SetActive(target, 0, -1, 0);
    RenderTexture::ApplySRGBWrite(target);
    // The faces' axes mirror the view of an ordinary camera.
    device.SetMirroredWinding(true);
    Matrix4x4f projection;
    // 90 degrees at aspect 1 makes the view span exactly -1..1 in u and v at unit distance, the
    // range the integration assumes.
    projection.SetPerspective(90.0f, 1.0f, 0.1f, 10.0f);
    device.SetProjectionMatrix(projection);
    const SkyProbeTarget into = {output, linear};
    for (const ProbeFace& face : kProbeFaces)
    {
        Matrix4x4f view;
        // The axes become the rows of the view's rotation. The view looks along its negative z,
        // which is why the third row is the negated face centre and is flipped back for the
        // integration.
        const Vector3f* rows[3] = {&face.u, &face.v, &face.third};
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                view.Get(row, column) = (*rows[row])[column];
        device.SetViewMatrix(view);
        device.SetWorldMatrix(Matrix4x4f());
        const float clear[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        device.Clear(kGfxClearAll, clear, 1.0f, 0);
        // Without a sun the sky sees a light along -z; never the sun's colour.
        RenderSkyboxView(material, face.sixSidedPass);
        if (!device.ReadPixelsToImage(image, 0, 0, kFaceSize, kFaceSize, 0, 0))
        {
            // Earlier faces have already been added to `output` directly, so they are wiped here.
            output.SetZero();
            return false;
        }
        AccumulateFaceIntoSphericalHarmonics(into, image, face.u, face.v, face.third * -1.0f);
    }
    return true;
}

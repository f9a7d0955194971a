// Cubemap::SmoothEdges: blends the six faces across their shared seams, on
// every mip level, so that filtering across a seam shows no step. The faces
// are smoothed in linear space: texels are decoded from the texture's colour
// space first and encoded back afterwards.

#include <algorithm>
#include <cmath>
#include <vector>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Textures/Images/Image.h"
#include "Runtime/Textures/Images/PixelAccess.h"
#include "Runtime/Textures/Texture/Cubemap.h"

namespace
{
const int kFaceCount = 6;

// One face level as floats, rows top to bottom, four channels a texel.
struct FaceBuffer
{
    int size = 0;
    std::vector<float> texels;

    float* At(int x, int y) { return &texels[(size_t(y) * size + x) * 4]; }
};

float DecodeChannel(float c, int colorSpace)
{
    if (colorSpace == 1)
    {
        if (c <= 0.04045f)
            return c / 12.92f;
        if (c >= 1.0f)
            return std::pow(c, 2.2f);
        return std::pow((c + 0.055f) / 1.055f, 2.4f);
    }
    if (colorSpace == 2)
    {
        if (c < 0.0f)
            return 0.0f;
        if (c < 0.25f)
            return c * 0.25f;
        if (c < 0.375f)
            return (c - 0.25f) * 0.5f + 0.0625f;
        if (c < 0.75f)
            return c - 0.375f + 0.125f;
        if (c < 1.0f)
            return (c - 0.75f) * 2.0f + 0.5f;
        return std::pow(c, 2.2f);
    }
    return c;
}

float EncodeChannel(float c, int colorSpace)
{
    if (colorSpace == 1)
    {
        if (c <= 0.0f)
            return 0.0f;
        if (c <= 0.0031308f)
            return c * 12.92f;
        if (c >= 1.0f)
            return std::pow(c, 1.0f / 2.2f);
        return 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
    }
    if (colorSpace == 2)
    {
        if (c < 0.0f)
            return 0.0f;
        if (c < 0.0625f)
            return c * 4.0f;
        if (c < 0.125f)
            return (c - 0.0625f) * 2.0f + 0.25f;
        if (c < 0.5f)
            return c - 0.125f + 0.375f;
        if (c < 1.0f)
            return (c - 0.5f) * 0.5f + 0.75f;
        return std::pow(c, 1.0f / 2.2f);
    }
    return c;
}

// The cube corner point of each face's top-left, top-right, bottom-left and
// bottom-right texel.
const int kCornerPoints[kFaceCount][4] = {{7, 6, 5, 4}, {2, 3, 0, 1}, {2, 6, 3, 7},
                                          {1, 5, 0, 4}, {3, 7, 1, 5}, {6, 2, 4, 0}};

// Sides: 0 left column, 1 right column, 2 top row, 3 bottom row.
struct Seam
{
    int face, side, neighbourFace, neighbourSide;
};
const Seam kSeams[12] = {{0, 0, 4, 1}, {0, 1, 5, 0}, {0, 2, 2, 1}, {0, 3, 3, 1}, {1, 0, 5, 1}, {1, 1, 4, 0},
                         {1, 2, 2, 0}, {1, 3, 3, 0}, {4, 2, 2, 3}, {4, 3, 3, 2}, {5, 2, 2, 2}, {5, 3, 3, 3}};

// The texel `k` along a side, `inwards` steps in from the edge.
float* SideTexel(FaceBuffer& face, int side, int k, int inwards)
{
    const int last = face.size - 1;
    switch (side)
    {
        case 0: return face.At(inwards, k);
        case 1: return face.At(last - inwards, k);
        case 2: return face.At(k, inwards);
        default: return face.At(k, last - inwards);
    }
}

void AverageCorners(FaceBuffer (&faces)[kFaceCount])
{
    const int last = faces[0].size - 1;
    const int cornerX[4] = {0, last, 0, last};
    const int cornerY[4] = {0, 0, last, last};
    for (int point = 0; point < 8; ++point)
    {
        float* texels[3];
        int found = 0;
        for (int face = 0; face < kFaceCount; ++face)
            for (int corner = 0; corner < 4; ++corner)
                if (kCornerPoints[face][corner] == point && found < 3)
                    texels[found++] = faces[face].At(cornerX[corner], cornerY[corner]);
        for (int c = 0; c < 4; ++c)
        {
            const float average = (texels[0][c] + texels[1][c] + texels[2][c]) * (1.0f / 3.0f);
            for (int i = 0; i < found; ++i)
                texels[i][c] = average;
        }
    }
}

void SmoothSeams(FaceBuffer (&faces)[kFaceCount], int regionWidth)
{
    const int size = faces[0].size;
    if (size == 1)
    {
        for (int c = 0; c < 4; ++c)
        {
            float sum = 0.0f;
            for (FaceBuffer& face : faces)
                sum += face.texels[c];
            for (FaceBuffer& face : faces)
                face.texels[c] = sum / kFaceCount;
        }
        return;
    }
    AverageCorners(faces);
    const int reach = std::min(regionWidth, size / 2);
    for (const Seam& seam : kSeams)
    {
        const bool reversed = seam.side == seam.neighbourSide || seam.side + seam.neighbourSide == 3;
        for (int k = 1; k <= size - 2; ++k)
        {
            const int kb = reversed ? size - 1 - k : k;
            float* a = SideTexel(faces[seam.face], seam.side, k, 0);
            float* b = SideTexel(faces[seam.neighbourFace], seam.neighbourSide, kb, 0);
            float edgeA[4], edgeB[4], mid[4];
            for (int c = 0; c < 4; ++c)
            {
                edgeA[c] = a[c];
                edgeB[c] = b[c];
                mid[c] = (a[c] + b[c]) * 0.5f;
                a[c] = b[c] = mid[c];
            }
            for (int j = 1; j < reach; ++j)
            {
                const float t = float(reach - j) / float(reach);
                const float w = t * t * (3.0f - 2.0f * t);
                float* inA = SideTexel(faces[seam.face], seam.side, k, j);
                float* inB = SideTexel(faces[seam.neighbourFace], seam.neighbourSide, kb, j);
                for (int c = 0; c < 4; ++c)
                {
                    inA[c] -= (edgeA[c] - mid[c]) * w;
                    inB[c] -= (edgeB[c] - mid[c]) * w;
                }
            }
        }
    }
}
}

void Cubemap::SmoothEdges(int regionWidth)
{
    if (MakeDataUnique() == nullptr || regionWidth == 0 || !HasMipMap())
        return;
    const int colorSpace = GetStoredColorSpace();
    FaceBuffer faces[kFaceCount];
    for (FaceBuffer& face : faces)
        face.texels.resize(size_t(m_DataWidth) * m_DataWidth * 4);
    for (int mip = 0; mip < CountMipmaps(); ++mip)
    {
        const int size = std::max(m_DataWidth >> mip, 1);
        Orvix::ImageView views[kFaceCount];
        int reached = 0;
        for (FaceBuffer& face : faces)
            face.size = size;
        for (int face = 0; face < kFaceCount; ++face, ++reached)
        {
            views[face] = GetWritableImageView(face, mip);
            if (views[face].GetData() == nullptr)
            {
                ErrorStringWithContext("Can't draw into cubemap", GetInstanceID());
                break;
            }
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x)
                {
                    const ColorRGBAf texel =
                        Orvix::GetTexturePixel(views[face].GetData(), size, size, views[face].GetFormat(), true, x, y);
                    float* out = faces[face].At(x, y);
                    out[0] = DecodeChannel(texel.r, colorSpace);
                    out[1] = DecodeChannel(texel.g, colorSpace);
                    out[2] = DecodeChannel(texel.b, colorSpace);
                    out[3] = texel.a;
                }
        }
        SmoothSeams(faces, regionWidth);
        // A face that could not be reached is not written back.
        for (int face = 0; face < reached; ++face)
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x)
                {
                    const float* in = faces[face].At(x, y);
                    const ColorRGBAf texel(EncodeChannel(in[0], colorSpace), EncodeChannel(in[1], colorSpace),
                                           EncodeChannel(in[2], colorSpace), in[3]);
                    Orvix::SetImagePixel(views[face], x, y, true, texel);
                }
    }
}

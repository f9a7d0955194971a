#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Core/Utilities/EngineString.h"
#include "Runtime/Textures/Texture.h"

struct ColorRGBA32;
struct ColorRGBAf;

// One camera the platform offers.
struct WebCamDeviceInfo
{
    EngineString name;
    bool frontFacing;
};

// The cameras of this machine. The capture layer here has none: a webcam
// texture reports "no camera available." and never runs.
void GetWebCamDevices(std::vector<WebCamDeviceInfo>& out);
// The first camera's name, or "no camera available.".
EngineString GetDefaultWebCamDeviceName();

// Class 158: a texture whose pixels come from a camera. Until it runs it is
// a 16 x 16 placeholder without a frame.
class WebCamTexture : public Texture
{
public:
    explicit WebCamTexture(MemLabelIdentifier label);
    ~WebCamTexture() override;

    ORVIX_DECLARE_CLASS_ID(WebCamTexture)

    int GetDimension() const override { return 2; }
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    int CountMipmaps() const override { return 1; }
    void UnloadFromGfxDevice(bool) override {}
    void UploadToGfxDevice() override {}

    void SetDeviceName(const EngineString& name) { m_DeviceName = name; }
    // The stored name, or the default device's when none is stored.
    EngineString GetDeviceName() const;
    void SetRequestedWidth(int width) { m_RequestedWidth = width; }
    int GetRequestedWidth() const { return m_RequestedWidth; }
    void SetRequestedHeight(int height) { m_RequestedHeight = height; }
    int GetRequestedHeight() const { return m_RequestedHeight; }
    void SetRequestedFPS(float fps) { m_RequestedFPS = fps; }
    float GetRequestedFPS() const { return m_RequestedFPS; }

    // False (reported) when the device cannot be opened.
    bool Play();
    void Pause();
    void Stop();
    bool IsPlaying() const { return m_Playing; }
    bool DidUpdateThisFrame() const { return m_UpdatedThisFrame; }
    int GetVideoRotationAngle() const { return 0; }
    bool IsVideoVerticallyMirrored() const { return false; }

    // Pixel reads of the current frame. Not running: the error "Cannot get
    // pixels when webcam is not running" and zeros. false for a block of a
    // negative size, which the caller refuses.
    ColorRGBAf GetPixel(int x, int y) const;
    bool GetPixels(int x, int y, int blockWidth, int blockHeight, ColorRGBAf* out) const;
    void GetPixels32(ColorRGBA32* out) const;

private:
    bool ReportIfNotRunning() const;

    EngineString m_DeviceName;
    int m_RequestedWidth;
    int m_RequestedHeight;
    float m_RequestedFPS;
    int m_Width;  // of the current frame; the placeholder's before the first
    int m_Height;
    bool m_Playing;
    bool m_UpdatedThisFrame;
    std::vector<ColorRGBA32> m_Frame; // m_Width x m_Height, rows bottom up; empty without a frame
};

// Copies the block (x, y, blockWidth, blockHeight) of a frame into out
// (blockWidth x blockHeight, rows bottom up); the part outside the frame
// stays as it is. Sizes are computed in 64 bits.
void CopyFrameBlock(const ColorRGBA32* frame, int frameWidth, int frameHeight, int x, int y, int blockWidth,
                    int blockHeight, ColorRGBAf* out);

void RegisterClass_WebCamTexture();

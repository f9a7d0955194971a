#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Core/Utilities/Strings/EngineString.h"
#include "Runtime/Textures/Video/BaseVideoTexture.h"

struct ColorRGBA32;
struct ColorRGBAf;

// One camera the platform offers.
struct WebCamDeviceInfo
{
    EngineString name;
    bool frontFacing;
};

// The cameras of this machine, in the capture layer's order. A name already
// listed gets " 1", " 2", ... appended until it is unique; the appended text
// accumulates (a third "Cam" after "Cam" and "Cam 1" is "Cam 1 2").
void EnumerateWebCamDevices(std::vector<WebCamDeviceInfo>& out);

// The camera textures' own step in the class tree, between the video
// textures and WebCamTexture; it adds nothing of its own.
class BaseWebCamTexture : public BaseVideoTexture
{
public:
    explicit BaseWebCamTexture(MemLabelIdentifier label) : BaseVideoTexture(label) {}
};

// Class 158: a video texture whose pixels come from a camera. The capture
// layer delivers each frame as a device texture that the device adopts under
// this texture's ID (no CPU frame buffer); a CPU copy is read only when
// pixels are asked for. Until the first frame it is a 16 x 16 placeholder.
class WebCamTexture : public BaseWebCamTexture
{
public:
    explicit WebCamTexture(MemLabelIdentifier label);
    ~WebCamTexture() override;

    ORVIX_DECLARE_CLASS_ID(WebCamTexture)

    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }

    void SetDeviceName(const EngineString& name) { m_DeviceName = name; }
    // The stored name; without one the first camera's, or "no camera available.".
    EngineString GetDefaultDeviceName() const;
    void SetRequestedWidth(int width) { m_RequestedWidth = width; }
    int GetRequestedWidth() const { return m_RequestedWidth; }
    void SetRequestedHeight(int height) { m_RequestedHeight = height; }
    int GetRequestedHeight() const { return m_RequestedHeight; }
    void SetRequestedFPS(float fps) { m_RequestedFPS = fps; }
    float GetRequestedFPS() const { return m_RequestedFPS; }

    // Creates the capture when there is none; playing is set even when the
    // camera cannot be opened (reported; IsCaptureCreated stays false).
    void Play() override;
    void Pause() override;
    void Stop() override;
    bool IsCaptureCreated() const { return m_Record.capture != nullptr; }
    // Per frame while playing: takes the newest frame's size.
    void Update() override;
    // Degrees the picture is turned for the screen's orientation and the
    // camera's side; 0 without a capture.
    int GetVideoRotationAngle() const override;
    bool IsVideoVerticallyMirrored() const override;
    int GetBufferTextureFormat() const override { return 14; } // BGRA32

    // Pixel reads of the current frame. Not running: the error "Cannot get
    // pixels when webcam is not running" and zeros. false for a block of a
    // negative size, which the caller refuses.
    ColorRGBAf GetPixel(int x, int y) const;
    bool GetPixels(int x, int y, int blockWidth, int blockHeight, ColorRGBAf* out) const;
    // count: the elements out holds; fewer than the frame has is refused.
    void GetPixels32(ColorRGBA32* out, size_t count) const;

    // The capture layer's frame callback.
    static void OnFrame(intptr_t frameTexture, void* record);

    // What the capture layer keeps as its user data.
    struct CaptureRecord
    {
        void* capture;
        intptr_t frameTexture;
        TextureID textureID;
        bool newFrame;
        bool bufferFresh;
    };

private:
    bool ReportIfNotRunning() const;
    [[nodiscard]] bool CreateCapture();
    // Reads the current frame into m_Frame unless it is already there.
    void ReadFrame() const;

    EngineString m_DeviceName;
    int m_RequestedWidth;
    int m_RequestedHeight;
    float m_RequestedFPS;
    mutable int m_Width;  // of the current frame; the placeholder's before the first
    mutable int m_Height;
    mutable CaptureRecord m_Record;
    mutable std::vector<ColorRGBA32> m_Frame; // m_Width x m_Height, rows bottom up; empty without a frame
};

// Copies the block (x, y, blockWidth, blockHeight) of a frame into out
// (blockWidth x blockHeight, rows bottom up); the part outside the frame
// stays as it is. Sizes are computed in 64 bits.
void CopyFrameBlock(const ColorRGBA32* frame, int frameWidth, int frameHeight, int x, int y, int blockWidth,
                    int blockHeight, ColorRGBAf* out);

void RegisterClass_WebCamTexture();

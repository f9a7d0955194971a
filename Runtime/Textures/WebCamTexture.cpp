/*
 * Keeps the settings and the playing state of a camera-fed texture and answers pixel reads from a
 * CPU copy of the frame. Play looks the chosen name up in the device list and sets the playing
 * flag only on a match; the list comes back empty here, so Play ends in its error. Pixel reads
 * first pass ReportIfNotRunning, which wants both the playing flag and a stored frame, and block
 * reads are then clipped by CopyFrameBlock.
 */
#include "Runtime/Textures/WebCamTexture.h"

#include <algorithm>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Objects/ClassRegistration.h"

namespace
{
const char kNoCameraName[] = "no camera available.";
const int kPlaceholderSize = 16;

Object* WebCamTextureFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<WebCamTexture>(label);
}
}

void GetWebCamDevices(std::vector<WebCamDeviceInfo>& out)
{
    out.clear();
}

EngineString GetDefaultWebCamDeviceName()
{
    std::vector<WebCamDeviceInfo> devices;
    GetWebCamDevices(devices);
    return devices.empty() ? EngineString(kNoCameraName) : devices[0].name;
}

WebCamTexture::WebCamTexture(MemLabelIdentifier label)
    : Texture(label), m_RequestedWidth(0), m_RequestedHeight(0), m_RequestedFPS(0.0f), m_Width(kPlaceholderSize),
      m_Height(kPlaceholderSize), m_Playing(false), m_UpdatedThisFrame(false)
{
}

WebCamTexture::~WebCamTexture() {}

EngineString WebCamTexture::GetDeviceName() const
{
    return m_DeviceName.empty() ? GetDefaultWebCamDeviceName() : m_DeviceName;
}

bool WebCamTexture::Play()
{
    std::vector<WebCamDeviceInfo> devices;
    GetWebCamDevices(devices);
    const EngineString name = GetDeviceName();
    for (const WebCamDeviceInfo& device : devices)
        if (device.name == name)
        {
            m_Playing = true;
            return true;
        }
    ReportMessageAtFileLine(("Could not start the webcam '" + name + "': there is no such camera.").c_str(),
                            kLogModeError, __FILE__, __LINE__, GetInstanceID());
    return false;
}

void WebCamTexture::Pause()
{
    m_Playing = false;
}

void WebCamTexture::Stop()
{
    m_Playing = false;
    m_Frame.clear();
}

bool WebCamTexture::ReportIfNotRunning() const
{
    // Pause keeps the frame but clears the flag, so reads are refused after it just as they are
    // after Stop.
    if (m_Playing && !m_Frame.empty())
        return false;
    ReportMessageAtFileLine("Cannot get pixels when webcam is not running", kLogModeError, __FILE__, __LINE__,
                            GetInstanceID());
    return true;
}

ColorRGBAf WebCamTexture::GetPixel(int x, int y) const
{
    ColorRGBAf color(0.0f, 0.0f, 0.0f, 0.0f);
    if (!ReportIfNotRunning())
        CopyFrameBlock(m_Frame.data(), m_Width, m_Height, x, y, 1, 1, &color);
    return color;
}

bool WebCamTexture::GetPixels(int x, int y, int blockWidth, int blockHeight, ColorRGBAf* out) const
{
    // The size tests come before the running test: an empty block succeeds without an error even
    // when nothing plays.
    if (blockWidth < 0 || blockHeight < 0)
        return false;
    if (blockWidth == 0 || blockHeight == 0)
        return true;
    if (!ReportIfNotRunning())
        CopyFrameBlock(m_Frame.data(), m_Width, m_Height, x, y, blockWidth, blockHeight, out);
    return true;
}

void WebCamTexture::GetPixels32(ColorRGBA32* out) const
{
    // When the read is refused out is not written, so it keeps what the caller put there.
    // Otherwise it must hold m_Width x m_Height pixels.
    if (!ReportIfNotRunning())
        std::copy(m_Frame.begin(), m_Frame.end(), out);
}

void CopyFrameBlock(const ColorRGBA32* frame, int frameWidth, int frameHeight, int x, int y, int blockWidth,
                    int blockHeight, ColorRGBAf* out)
{
    // Only the rows and columns that lie on the frame are read.
    const int64_t x0 = std::max<int64_t>(x, 0), y0 = std::max<int64_t>(y, 0);
    // Widened before adding: x = 2147483647 with a width of 1 gives 2147483648, which is then
    // clamped to the frame.
    const int64_t x1 = std::min<int64_t>(int64_t(x) + blockWidth, frameWidth);
    const int64_t y1 = std::min<int64_t>(int64_t(y) + blockHeight, frameHeight);
    for (int64_t row = y0; row < y1; ++row)
        for (int64_t column = x0; column < x1; ++column)
        {
            // The index counts from the requested corner, not the clipped one: with x = -1 and
            // blockWidth 3, frame column 0 goes to out[1] and out[0] stays untouched.
            out[(row - y) * blockWidth + (column - x)] = frame[row * frameWidth + column].ToColor();
        }
}

void RegisterClass_WebCamTexture()
{
    // The parent class has to have its record before a class can be registered under it.
    if (Object::GetClassRecord(ClassID_Texture) == nullptr)
        RegisterClassByID(ClassID_Texture);
    Object::RegisterClass(ClassID_WebCamTexture, ClassID_Texture, "WebCamTexture", sizeof(WebCamTexture),
                          &WebCamTextureFactory, false, false);
}

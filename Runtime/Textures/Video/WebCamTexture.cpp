/*
 * Shows a camera's frames as a texture and reads their pixels back on request. Play opens a
 * capture on the chosen device, or on the first one if no name is set, and starts it. OnFrame
 * notes each delivered frame in the capture record and registers its native texture under this
 * texture's ID; Update polls the capture and takes over the new frame's size. The pixel getters go
 * through ReportIfNotRunning, which fills a CPU copy that is reused until the next frame. Stop
 * ends the capture and resets the record, after which Play has to open a new one.
 */
#include "Runtime/Textures/Video/WebCamTexture.h"

#include <algorithm>
#include <cmath>

#include "Platform/Media/CameraCapture.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Services/ScreenServices.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/Textures/Images/PixelAccess.h"

namespace
{
const char kNoCameraName[] = "no camera available.";
// Size reported until the first frame brings the real one.
const int kPlaceholderSize = 16;

Object* WebCamTextureFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<WebCamTexture>(label);
}

void AddDevice(void* userData, const char* name, int frontFacing)
{
    std::vector<WebCamDeviceInfo>& out = *static_cast<std::vector<WebCamDeviceInfo>*>(userData);
    WebCamDeviceInfo info{EngineString(name), frontFacing != 0};
    // Names must be unique because CreateCapture finds a device by name and takes the first match.
    // The suffix is added to the name as already extended, so three devices called Cam are listed
    // as Cam, Cam 1 and Cam 1 2.
    for (int attempt = 1;; ++attempt)
    {
        const bool taken = std::any_of(out.begin(), out.end(),
                                       [&](const WebCamDeviceInfo& other) { return other.name == info.name; });
        if (!taken)
            break;
        info.name += " " + std::to_string(attempt);
    }
    out.push_back(info);
}

// The file and line logged are those of this helper for every message, so the instance ID is what
// points to the texture concerned.
void ReportError(const EngineString& message, int instanceID)
{
    ReportMessageAtFileLine(message.c_str(), kLogModeError, __FILE__, __LINE__, instanceID);
}
}

void EnumerateWebCamDevices(std::vector<WebCamDeviceInfo>& out)
{
    out.clear();
    OrvixCameraCaptureEnumDevices(&out, &AddDevice);
}

WebCamTexture::WebCamTexture(MemLabelIdentifier label)
    : BaseWebCamTexture(label), m_RequestedWidth(0), m_RequestedHeight(0), m_RequestedFPS(0.0f),
      m_Width(kPlaceholderSize), m_Height(kPlaceholderSize), m_Record{nullptr, 0, TextureID(), false, false}
{
    // Frames reach the device as textures of their own.
    SetUsesFrameBuffer(false);
}

WebCamTexture::~WebCamTexture()
{
    // The capture was given the address of m_Record, so it has to end before the members are
    // destroyed.
    Stop();
}

// Falls back to the first enumerated device, the same one CreateCapture opens when no name is set.
// With no devices the result is a message text, not a name that can be opened.
EngineString WebCamTexture::GetDefaultDeviceName() const
{
    if (!m_DeviceName.empty())
        return m_DeviceName;
    std::vector<WebCamDeviceInfo> devices;
    EnumerateWebCamDevices(devices);
    return devices.empty() ? EngineString(kNoCameraName) : devices[0].name;
}

bool WebCamTexture::CreateCapture()
{
    std::vector<WebCamDeviceInfo> devices;
    EnumerateWebCamDevices(devices);
    // The index is a position in the list just enumerated, and that is how the device is passed to
    // the capture.
    int index = -1;
    if (!m_DeviceName.empty())
    {
        for (size_t i = 0; i < devices.size() && index < 0; ++i)
            if (devices[i].name == m_DeviceName)
                index = int(i);
        if (index < 0)
        {
            ReportError("Cannot find webcam device " + m_DeviceName + ".", GetInstanceID());
            return false;
        }
    }
    else if (devices.empty())
    {
        ReportError("No available webcams are found. Either there is no webcam connected, or they are all in use by "
                    "other applications (like Skype).",
                    GetInstanceID());
        return false;
    }
    else
        index = 0;
    // Filled in before the capture is made, because the call below receives the record's address.
    // The record carries the texture ID so that OnFrame can work from the record alone.
    m_Record = CaptureRecord{nullptr, 0, GetTextureID(), false, false};
    // The frame rate is passed as a whole number, so a request for 29.97 becomes 30.
    m_Record.capture = OrvixCameraCaptureInit(index, m_RequestedWidth, m_RequestedHeight,
                                              int(std::lround(m_RequestedFPS)), &m_Record);
    if (m_Record.capture == nullptr)
    {
        Stop();
        return false;
    }
    return true;
}

void WebCamTexture::Play()
{
    // An existing capture is started again rather than reopened, which is how Play resumes after
    // Pause.
    if (IsCaptureCreated() || CreateCapture())
        OrvixCameraCaptureStart(m_Record.capture);
    BaseVideoTexture::Play();
}

void WebCamTexture::Pause()
{
    if (IsCaptureCreated())
        OrvixCameraCapturePause(m_Record.capture);
    BaseVideoTexture::Pause();
}

void WebCamTexture::Stop()
{
    if (IsCaptureCreated())
    {
        // The frame's texture goes with the capture.
        if (m_Record.frameTexture != 0 && IsGfxDevicePresent())
            GetGfxDevice().UnregisterNativeTexture(GetTextureID());
        OrvixCameraCaptureStop(m_Record.capture);
        // With the record reset, a second Stop, such as the destructor's, skips the capture calls.
        m_Record = CaptureRecord{nullptr, 0, TextureID(), false, false};
    }
    m_Frame.clear();
    // Clearing alone would keep the frame's memory allocated.
    m_Frame.shrink_to_fit();
    BaseVideoTexture::Stop();
}

void WebCamTexture::OnFrame(intptr_t frameTexture, void* recordPointer)
{
    CaptureRecord& record = *static_cast<CaptureRecord*>(recordPointer);
    record.frameTexture = frameTexture;
    record.newFrame = true;
    // Makes the CPU copy stale, so the next pixel request reads this frame. newFrame is separate
    // and stays set until Update has handled it.
    record.bufferFresh = false;
    if (frameTexture != 0 && IsGfxDevicePresent())
        GetGfxDevice().RegisterNativeTexture(record.textureID, frameTexture);
}

void WebCamTexture::Update()
{
    if (!IsCaptureCreated())
        return;
    // Polling before the flag is tested lets a frame delivered during the poll count in this same
    // update.
    OrvixCameraCapturePoll(m_Record.capture);
    if (!m_Record.newFrame)
        return;
    // The size comes from the capture, as the camera need not deliver the requested width and
    // height.
    OrvixCameraCaptureExtents(m_Record.capture, &m_Width, &m_Height);
    SetVideoSize(m_Width, m_Height);
    MarkUpdatedThisFrame();
    if (m_Width > 0 && m_Height > 0)
        SetTexelSize(1.0f / float(m_Width), 1.0f / float(m_Height));
    if (m_Record.frameTexture != 0 && IsGfxDevicePresent())
    {
        GetGfxDevice().SetTexture(kShaderFragment, 0, 0, GetTextureID(), kTexDim2D, INFINITY);
        GetGfxDevice().SetTextureParams(GetTextureID(), kTexDim2D, 1, 1, 1, false, 0);
    }
    m_Record.newFrame = false;
}

int WebCamTexture::GetVideoRotationAngle() const
{
    // The angle depends on the current screen orientation, so it can change while the same capture
    // runs.
    return IsCaptureCreated() ? OrvixCameraCaptureVideoRotationDeg(m_Record.capture, GetScreenServices().GetScreenOrientation())
                              : 0;
}

bool WebCamTexture::IsVideoVerticallyMirrored() const
{
    return IsCaptureCreated() && OrvixCameraCaptureIsFlipped(m_Record.capture);
}

// Reads the frame back only when pixels are asked for, then keeps it until OnFrame marks it stale,
// so many GetPixel calls on one frame cost a single read. The capture must exist;
// ReportIfNotRunning checks that before calling.
void WebCamTexture::ReadFrame() const
{
    if (m_Record.bufferFresh && !m_Frame.empty())
        return;
    int width = 0, height = 0;
    OrvixCameraCaptureExtents(m_Record.capture, &width, &height);
    if (width <= 0 || height <= 0)
        return;
    std::vector<uint8_t> bgra(size_t(width) * size_t(height) * 4);
    if (!OrvixCameraCaptureReadToMemory(m_Record.capture, bgra.data(), width, height))
        return;
    m_Width = width;
    m_Height = height;
    m_Frame.resize(size_t(width) * size_t(height));
    // The capture delivers bytes in B, G, R, A order, so 10, 20, 30, 255 becomes red 30, green 20,
    // blue 10, alpha 255.
    for (size_t i = 0; i < m_Frame.size(); ++i)
        m_Frame[i] = ColorRGBA32(bgra[i * 4 + 2], bgra[i * 4 + 1], bgra[i * 4 + 0], bgra[i * 4 + 3]);
    m_Record.bufferFresh = true;
}

// True means the caller must give up, and the error is already logged. False also means that
// m_Frame now holds pixels, which is why the getters call this before touching it.
bool WebCamTexture::ReportIfNotRunning() const
{
    if (IsCaptureCreated())
    {
        ReadFrame();
        if (!m_Frame.empty())
            return false;
    }
    ReportError("Cannot get pixels when webcam is not running", GetInstanceID());
    return true;
}

ColorRGBAf WebCamTexture::GetPixel(int x, int y) const
{
    // Transparent black is the answer when there is no frame.
    ColorRGBAf color(0.0f, 0.0f, 0.0f, 0.0f);
    if (ReportIfNotRunning())
        return color;
    // Outside the frame the texture's wrap mode decides: clamp or repeat.
    const bool clamp = GetSettings().m_WrapMode == 1;
    x = Orvix::ResolvePixelCoordinate(x, m_Width, clamp);
    y = Orvix::ResolvePixelCoordinate(y, m_Height, clamp);
    CopyFrameBlock(m_Frame.data(), m_Width, m_Height, x, y, 1, 1, &color);
    return color;
}

bool WebCamTexture::GetPixels(int x, int y, int blockWidth, int blockHeight, ColorRGBAf* out) const
{
    // False is returned for a negative block size only. An empty block succeeds without needing a
    // camera, and a missing frame is logged while out stays as it was.
    if (blockWidth < 0 || blockHeight < 0)
        return false;
    if (blockWidth == 0 || blockHeight == 0)
        return true;
    if (!ReportIfNotRunning())
        CopyFrameBlock(m_Frame.data(), m_Width, m_Height, x, y, blockWidth, blockHeight, out);
    return true;
}

void WebCamTexture::GetPixels32(ColorRGBA32* out, size_t count) const
{
    if (ReportIfNotRunning())
        return;
    // The count is in pixels, not bytes. A buffer that is too small gets nothing rather than part
    // of the frame, and a larger one keeps its remaining entries.
    if (count < m_Frame.size())
    {
        ReportError("Buffer is too small to get image data", GetInstanceID());
        return;
    }
    std::copy(m_Frame.begin(), m_Frame.end(), out);
}

void CopyFrameBlock(const ColorRGBA32* frame, int frameWidth, int frameHeight, int x, int y, int blockWidth,
                    int blockHeight, ColorRGBAf* out)
{
    // Only the rows and columns that lie on the frame are read.
    const int64_t x0 = std::max<int64_t>(x, 0), y0 = std::max<int64_t>(y, 0);
    // Added in 64 bits, since x + blockWidth could overflow int.
    const int64_t x1 = std::min<int64_t>(int64_t(x) + blockWidth, frameWidth);
    const int64_t y1 = std::min<int64_t>(int64_t(y) + blockHeight, frameHeight);
    for (int64_t row = y0; row < y1; ++row)
        for (int64_t column = x0; column < x1; ++column)
        {
            // Output positions are relative to the requested block, not the clipped one, and
            // entries off the frame are left untouched. For a 4 x 4 frame and a 3 x 3 block at x =
            // -1, y = 2, columns 0 to 1 and rows 2 to 3 are read; pixel 8 goes to out[1], and
            // out[0], out[3] and out[6] to out[8] keep their values.
            out[(row - y) * blockWidth + (column - x)] = frame[row * frameWidth + column].ToColor();
        }
}

void RegisterClass_WebCamTexture()
{
    if (Object::GetClassRecord(ClassID_BaseVideoTexture) == nullptr)
        RegisterClassByID(ClassID_BaseVideoTexture);
    Object::RegisterClass(ClassID_WebCamTexture, ClassID_Texture, "WebCamTexture", sizeof(WebCamTexture),
                          &WebCamTextureFactory, false, false);
}

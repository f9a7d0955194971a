#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Game controllers: Linux evdev gamepads (/dev/input/event*, opened
// non-blocking and read when the controller list is asked for) plus
// controllers the test that drives the shell connects. Elements read like the
// platform's: sticks and the d-pad from -1 to 1 with up positive, buttons
// from 0 to 1 and pressed above 0.

struct GCControllerElement
{
    float value = 0.0f;
    bool pressed = false;
};

class GCController
{
public:
    enum Element
    {
        kLeftStickX, kLeftStickY, kRightStickX, kRightStickY,
        kDpadX, kDpadY, kDpadUp, kDpadRight, kDpadDown, kDpadLeft,
        kLeftShoulder, kRightShoulder, kLeftTrigger, kRightTrigger,
        kButtonA, kButtonB, kButtonX, kButtonY,
        kElementCount
    };
    typedef std::function<void(GCController&)> PausedHandler;

    // True when the framework can be used: some input device can be read,
    // or controllers were connected by the platform side. Probed once.
    static bool IsAvailable();
    // The connected controllers, evdev pads read up to now.
    static std::vector<GCController*> Controllers();

    GCController(const std::string& vendorName, bool extended, bool attachedToDevice);
    ~GCController();

    const std::string& GetVendorName() const { return m_VendorName; }
    // An extended gamepad profile (sticks and triggers); else the standard one.
    bool HasExtendedGamepad() const { return m_Extended; }
    bool IsAttachedToDevice() const { return m_AttachedToDevice; }
    const GCControllerElement& GetElement(Element element) const { return m_Elements[element]; }
    const PausedHandler& GetPausedHandler() const { return m_PausedHandler; }
    void SetPausedHandler(const PausedHandler& handler) { m_PausedHandler = handler; }

    // --- The platform side --------------------------------------------------------------
    static void Connect(const std::shared_ptr<GCController>& controller);
    static void Disconnect(const GCController* controller);
    void SetElement(Element element, float value);
    // The pause button: the paused handler runs.
    void PressPause();
    // Evdev pads: the device file descriptor (owned) and its events.
    void AttachDevice(int fd);
    // The device file the pad was opened from (empty for connected ones).
    void SetDevicePath(const std::string& path) { m_DevicePath = path; }
    const std::string& GetDevicePath() const { return m_DevicePath; }
    void ReadDeviceEvents();
    bool HasDeviceFailed() const { return m_DeviceFailed; }

private:
    GCController(const GCController&) = delete;
    GCController& operator=(const GCController&) = delete;
    void ApplyAxis(int code, int raw);

    std::string m_VendorName;
    bool m_Extended;
    bool m_AttachedToDevice;
    GCControllerElement m_Elements[kElementCount];
    PausedHandler m_PausedHandler;
    int m_Fd = -1;
    std::string m_DevicePath;
    bool m_DeviceFailed = false;
    int m_AxisMin[64] = {};
    int m_AxisMax[64] = {};
};

// Names of the Linux input event devices, "/dev/input/event*" unless set
// (tests). The folder is watched from the first probe on: a change makes
// the next controller list scan it again for pads not yet open.
void SetInputDeviceFolder(const char* folder);
// How often the folder was scanned (the first probe and each rescan).
int GetInputDeviceScanCount();

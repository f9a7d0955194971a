/*
 * Finds gamepads among the Linux event devices and turns their events into element values. The
 * first call to IsAvailable or Controllers probes: it watches the device folder, then scans it.
 * Controllers then rescans if the folder changed, drains each pad's pending events and drops pads
 * whose device failed, so an opened pad's values move on when the list is asked for. Pads added
 * through Connect share the list but need no descriptor. The shared state has no lock, so callers
 * must stay on one thread.
 */
#include "Platform/UIKit/Device/GameController.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/input.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>

namespace
{
struct ControllerPlatform
{
    bool probed = false;
    bool available = false;
    std::string deviceFolder = "/dev/input";
    std::vector<std::shared_ptr<GCController> > controllers;
    int folderWatch = -1; // inotify on the device folder; -1 when it cannot be watched
    int scanCount = 0;
    bool reading = false; // the pads' events are being read
};

ControllerPlatform& PadPlatform()
{
    static ControllerPlatform s_ControllerPlatform;
    return s_ControllerPlatform;
}

// The kernel fills these bitmaps as arrays of unsigned long, so a bit number splits into a word
// and an offset. With 64-bit words BTN_SOUTH, 304, is bit 48 of word 4.
bool TestBit(const unsigned long* bits, int bit)
{
    const int perWord = static_cast<int>(sizeof(unsigned long) * 8);
    return (bits[bit / perWord] >> (bit % perWord)) & 1UL;
}

// A gamepad: it reports the south face button or the gamepad button range.
bool IsGamepad(int fd)
{
    // Room for each code up to KEY_MAX, with a spare word in case the division rounds down.
    // Zeroed, so bits the driver does not fill in read as unset.
    unsigned long keys[(KEY_MAX + 1) / (sizeof(unsigned long) * 8) + 1] = {};
    if (ioctl(fd, EVIOCGBIT(EV_KEY, sizeof(keys)), keys) < 0)
        return false;
    return TestBit(keys, BTN_SOUTH) || TestBit(keys, BTN_GAMEPAD);
}

// Opens every readable event device; keeps the gamepads. True when any device could be read.
bool ScanInputDevices(ControllerPlatform& platform)
{
    DIR* folder = opendir(platform.deviceFolder.c_str());
    if (folder == nullptr)
        return false;
    bool anyReadable = false;
    std::vector<std::string> names;
    while (dirent* entry = readdir(folder))
    {
        if (strncmp(entry->d_name, "event", 5) == 0)
            names.push_back(entry->d_name);
    }
    closedir(folder);
    // readdir promises no order; sorting makes the order of newly found pads repeatable. It
    // compares text, so event10 comes before event2.
    std::sort(names.begin(), names.end());
    // Counted once the folder could be opened, even if it holds no event devices.
    ++platform.scanCount;
    for (const std::string& name : names)
    {
        const std::string path = platform.deviceFolder + "/" + name;
        // A rescan must not open a pad again, or the same device would be listed twice.
        const bool held = std::any_of(platform.controllers.begin(), platform.controllers.end(),
                                      [&path](const std::shared_ptr<GCController>& c) { return c->GetDevicePath() == path; });
        if (held)
        {
            anyReadable = true;
            continue;
        }
        // Non-blocking, so that ReadDeviceEvents gets EAGAIN from a drained pad instead of
        // stalling the caller. Devices that cannot be opened are skipped.
        const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        // Keyboards and mice count here too: availability asks for a readable device, not for a
        // gamepad.
        anyReadable = true;
        if (!IsGamepad(fd))
        {
            close(fd);
            continue;
        }
        char vendor[256] = {};
        // The size passed is one less than the buffer, so the zeroed last byte ends even the
        // longest name.
        if (ioctl(fd, EVIOCGNAME(sizeof(vendor) - 1), vendor) < 0)
            vendor[0] = '\0';
        input_id id = {};
        ioctl(fd, EVIOCGID, &id);
        unsigned long axes[(ABS_MAX + 1) / (sizeof(unsigned long) * 8) + 1] = {};
        ioctl(fd, EVIOCGBIT(EV_ABS, sizeof(axes)), axes);
        // A right stick beside the left one makes the pad extended. If the axis query fails the
        // bits stay zero and the pad counts as standard.
        const bool extended = TestBit(axes, ABS_X) && TestBit(axes, ABS_RX);
        std::shared_ptr<GCController> controller(new GCController(vendor, extended, id.bustype == BUS_USB));
        // From here the controller owns the descriptor and closes it in its destructor.
        controller->AttachDevice(fd);
        controller->SetDevicePath(path);
        platform.controllers.push_back(controller);
    }
    return anyReadable;
}

void Probe()
{
    ControllerPlatform& platform = PadPlatform();
    if (platform.probed)
        return;
    platform.probed = true;
    // Pads plugged in later show up as new files in the folder.
    platform.folderWatch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // The watch is set before the scan, so a pad plugged in between the two still shows up as a
    // change. IN_ATTRIB catches a device file whose permissions change after it was created.
    // Without a watch the first scan still happens, but no rescan follows.
    if (platform.folderWatch >= 0 &&
        inotify_add_watch(platform.folderWatch, platform.deviceFolder.c_str(),
                          IN_CREATE | IN_DELETE | IN_ATTRIB | IN_MOVED_TO | IN_MOVED_FROM) < 0)
    {
        close(platform.folderWatch);
        platform.folderWatch = -1;
    }
    const bool readable = ScanInputDevices(platform);
    // Controllers connected before the probe make the framework available even when no device can
    // be read.
    platform.available = readable || !platform.controllers.empty();
}

// Drains the folder's change events; true when there were any.
bool DeviceFolderChanged(ControllerPlatform& platform)
{
    if (platform.folderWatch < 0)
        return false;
    bool changed = false;
    alignas(inotify_event) char events[4096];
    // What the events say does not matter, since one rescan covers them all. The descriptor is
    // non-blocking, so the loop ends when the queue is empty.
    while (read(platform.folderWatch, events, sizeof(events)) > 0)
        changed = true;
    return changed;
}
}

bool GCController::IsAvailable()
{
    Probe();
    return PadPlatform().available;
}

std::vector<GCController*> GCController::Controllers()
{
    Probe();
    ControllerPlatform& platform = PadPlatform();
    std::vector<GCController*> connected;
    // A pause handler asks for the list while a pad's events are read: it
    // gets the pads as they are. Reading again there would apply the pad's
    // later events before the rest of the current read, and could free a
    // pad the outer read has already listed.
    if (platform.reading)
    {
        for (const std::shared_ptr<GCController>& controller : platform.controllers)
        {
            if (!controller->HasDeviceFailed())
                connected.push_back(controller.get());
        }
        return connected;
    }
    platform.reading = true;
    // The folder is scanned only after a change. Availability is only ever raised here: unplugging
    // the last pad does not clear it.
    if (DeviceFolderChanged(platform) && ScanInputDevices(platform))
        platform.available = true;
    // Indexed, because a pause handler run by ReadDeviceEvents may call Connect, and growing the
    // vector would invalidate iterators.
    for (size_t i = 0; i < platform.controllers.size(); ++i)
    {
        GCController* controller = platform.controllers[i].get();
        controller->ReadDeviceEvents();
        if (!controller->HasDeviceFailed())
            connected.push_back(controller);
    }
    platform.reading = false;
    // Pads whose device went away are disconnected.
    platform.controllers.erase(std::remove_if(platform.controllers.begin(), platform.controllers.end(),
                                              [](const std::shared_ptr<GCController>& c) { return c->HasDeviceFailed(); }),
                               platform.controllers.end());
    // The pointers are borrowed. The platform's list keeps a pad alive until it is disconnected or
    // a later call finds that its device failed.
    return connected;
}

GCController::GCController(const std::string& vendorName, bool extended, bool attachedToDevice)
    : m_VendorName(vendorName), m_Extended(extended), m_AttachedToDevice(attachedToDevice)
{
}

GCController::~GCController()
{
    if (m_Fd >= 0)
        close(m_Fd);
}

void GCController::Connect(const std::shared_ptr<GCController>& controller)
{
    ControllerPlatform& platform = PadPlatform();
    platform.controllers.push_back(controller);
    if (!platform.probed)
        return; // the probe counts it
    platform.available = true;
}

void GCController::Disconnect(const GCController* controller)
{
    std::vector<std::shared_ptr<GCController> >& controllers = PadPlatform().controllers;
    controllers.erase(std::remove_if(controllers.begin(), controllers.end(),
                                     [controller](const std::shared_ptr<GCController>& c) { return c.get() == controller; }),
                      controllers.end());
}

// Setting kDpadX to -1 stores -1 as not pressed, then sets kDpadRight to 0 and kDpadLeft to 1,
// pressed. The directions are not axes themselves, so the recursion stops after one level.
void GCController::SetElement(Element element, float value)
{
    m_Elements[element].value = value;
    m_Elements[element].pressed = value > 0.0f;
    // The d-pad's directions follow its axes.
    if (element == kDpadX)
    {
        SetElement(kDpadRight, value > 0.0f ? value : 0.0f);
        SetElement(kDpadLeft, value < 0.0f ? -value : 0.0f);
    }
    else if (element == kDpadY)
    {
        SetElement(kDpadUp, value > 0.0f ? value : 0.0f);
        SetElement(kDpadDown, value < 0.0f ? -value : 0.0f);
    }
}

void GCController::PressPause()
{
    // Calling an empty std::function throws, so a pad without a handler ignores the button.
    if (m_PausedHandler)
        m_PausedHandler(*this);
}

void GCController::AttachDevice(int fd)
{
    m_Fd = fd;
    for (int code = 0; code < 64; ++code)
    {
        input_absinfo info = {};
        // An axis whose range cannot be read keeps 0 to 0, which ApplyAxis takes as unusable.
        if (ioctl(fd, EVIOCGABS(code), &info) == 0)
        {
            m_AxisMin[code] = info.minimum;
            m_AxisMax[code] = info.maximum;
        }
    }
}

void GCController::ApplyAxis(int code, int raw)
{
    // Keeps the code inside the 64-entry range arrays.
    if (code < 0 || code >= 64)
        return;
    const int low = m_AxisMin[code];
    const int high = m_AxisMax[code];
    // Also prevents a division by zero for axes without a known range.
    if (high <= low)
        return;
    // With a range of 0 to 255, raw 0 gives unit 0 and centred -1, and raw 255 gives 1 and 1.
    // Triggers use unit, since they rest at one end; sticks and the hat use centred.
    const float unit = static_cast<float>(raw - low) / static_cast<float>(high - low); // 0..1
    const float centred = unit * 2.0f - 1.0f;                                            // -1..1
    switch (code)
    {
    case ABS_X: SetElement(kLeftStickX, centred); break;
    case ABS_Y: SetElement(kLeftStickY, -centred); break; // the device counts down
    case ABS_RX: SetElement(kRightStickX, centred); break;
    case ABS_RY: SetElement(kRightStickY, -centred); break;
    case ABS_Z: SetElement(kLeftTrigger, unit); break;
    case ABS_RZ: SetElement(kRightTrigger, unit); break;
    case ABS_HAT0X: SetElement(kDpadX, centred); break;
    // A hat with range -1 to 1 reports -1 when pushed up; that is centred -1, negated to 1, so
    // SetElement presses kDpadUp.
    case ABS_HAT0Y: SetElement(kDpadY, -centred); break;
    default: break;
    }
}

void GCController::ReadDeviceEvents()
{
    if (m_Fd < 0 || m_DeviceFailed)
        return;
    input_event events[64];
    for (;;)
    {
        const ssize_t got = read(m_Fd, events, sizeof(events));
        if (got < 0)
        {
            // EAGAIN means the pad is drained. EINTR also ends this pass, and the next call picks
            // up the rest. Other errors mark the pad so that Controllers drops it.
            if (errno != EAGAIN && errno != EINTR)
                m_DeviceFailed = true; // unplugged
            return;
        }
        if (got == 0)
            return;
        const size_t count = static_cast<size_t>(got) / sizeof(input_event);
        for (size_t i = 0; i < count; ++i)
        {
            const input_event& event = events[i];
            if (event.type == EV_ABS)
                ApplyAxis(event.code, event.value);
            else if (event.type == EV_KEY)
            {
                // Key events carry 0 for release, 1 for press and 2 for autorepeat, so a repeat
                // keeps the button pressed.
                const float value = event.value != 0 ? 1.0f : 0.0f;
                switch (event.code)
                {
                case BTN_SOUTH: SetElement(kButtonA, value); break;
                case BTN_EAST: SetElement(kButtonB, value); break;
                case BTN_WEST: SetElement(kButtonX, value); break;
                case BTN_NORTH: SetElement(kButtonY, value); break;
                case BTN_TL: SetElement(kLeftShoulder, value); break;
                case BTN_TR: SetElement(kRightShoulder, value); break;
                case BTN_TL2: SetElement(kLeftTrigger, value); break;
                case BTN_TR2: SetElement(kRightTrigger, value); break;
                case BTN_DPAD_UP: SetElement(kDpadUp, value); break;
                case BTN_DPAD_DOWN: SetElement(kDpadDown, value); break;
                case BTN_DPAD_LEFT: SetElement(kDpadLeft, value); break;
                case BTN_DPAD_RIGHT: SetElement(kDpadRight, value); break;
                case BTN_START:
                case BTN_MODE:
                    // Only the press itself counts; a release or a repeat would run the paused
                    // handler again.
                    if (event.value == 1)
                        PressPause();
                    break;
                default: break;
                }
            }
        }
    }
}

void SetInputDeviceFolder(const char* folder)
{
    // Call this before the first probe: the watch stays on the folder that was set then, while
    // later scans read the new one.
    PadPlatform().deviceFolder = folder != nullptr ? folder : "/dev/input";
}

int GetInputDeviceScanCount()
{
    return PadPlatform().scanCount;
}

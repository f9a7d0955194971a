#include "Classes/InputEventFile.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/stat.h>

#include "Classes/UI/Keyboard.h"
#include "Platform/UIKit/Device/CoreLocation.h"
#include "Platform/UIKit/Device/CoreMotion.h"
#include "Platform/UIKit/Application/UIApplication.h"
#include "Platform/UIKit/Application/UIKeyboard.h"
#include "Platform/UIKit/Application/UIView.h"
#include "Runtime/Core/Logging/LogAssert.h"

namespace
{
const size_t kInputEventFileMaxSize = 16 * 1024 * 1024;

bool ReadNumbers(std::istringstream& line, double* values, int count)
{
    for (int i = 0; i < count; ++i)
    {
        if (!(line >> values[i]))
            return false;
    }
    std::string rest;
    return !(line >> rest);
}

bool ParseInputEventLine(const std::string& text, InputFileEvent& event)
{
    std::istringstream line(text);
    std::string kind;
    if (!(line >> event.frame >> kind) || event.frame < 0)
        return false;
    event.kind = kind.c_str();
    if (kind == "touch")
    {
        std::string action;
        if (!(line >> action >> event.finger) || event.finger < 0)
            return false;
        event.action = action.c_str();
        if (action == "down" || action == "move")
            return ReadNumbers(line, event.values, 2);
        return (action == "up" || action == "cancel") && ReadNumbers(line, event.values, 0);
    }
    if (kind == "type")
    {
        std::string rest;
        std::getline(line, rest);
        if (!rest.empty() && rest[0] == ' ')
            rest.erase(0, 1);
        event.text = rest.c_str();
        return !rest.empty();
    }
    if (kind == "tap")
    {
        std::string action;
        if (!(line >> action) || (action != "done" && action != "cancel" && action != "return"))
            return false;
        event.action = action.c_str();
        return ReadNumbers(line, event.values, 0);
    }
    if (kind == "accel" || kind == "location")
        return ReadNumbers(line, event.values, 3);
    if (kind == "heading")
        return ReadNumbers(line, event.values, 2);
    if (kind == "memorywarning")
        return ReadNumbers(line, event.values, 0);
    return false;
}
}

bool ParseInputEvents(const char* text, std::vector<InputFileEvent>& out)
{
    std::istringstream lines(text != nullptr ? text : "");
    std::string line;
    int number = 0;
    bool allRead = true;
    while (std::getline(lines, line))
    {
        ++number;
        const size_t start = line.find_first_not_of(" \t\r");
        if (start == std::string::npos || line[start] == '#')
            continue;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        InputFileEvent event;
        if (!ParseInputEventLine(line, event))
        {
            char message[96];
            snprintf(message, sizeof(message), "Input events: line %d is not an event; it is skipped.", number);
            ErrorString(message);
            allRead = false;
            continue;
        }
        out.push_back(event);
    }
    // Delivered in frame order, lines of one frame in file order.
    std::stable_sort(out.begin(), out.end(), [](const InputFileEvent& a, const InputFileEvent& b) { return a.frame < b.frame; });
    return allRead;
}

bool InputEventPlayer::Load(const char* path)
{
    // A directory opens, and reading it throws: it is refused by name instead.
    struct stat info;
    std::ifstream file;
    if (stat(path, &info) == 0 && !S_ISDIR(info.st_mode))
        file.open(path, std::ios::binary);
    const auto unreadable = [path] {
        const std::string message = std::string("Input events: cannot read the file '") + path + "'.";
        ErrorString(message.c_str());
        return false;
    };
    if (!file.is_open())
        return unreadable();
    // Stop once past the limit: a device or a pipe may never end.
    std::string text;
    char chunk[64 * 1024];
    while (text.size() <= kInputEventFileMaxSize)
    {
        file.read(chunk, sizeof(chunk));
        text.append(chunk, static_cast<size_t>(file.gcount()));
        if (!file)
            break;
    }
    if (file.bad())
        return unreadable();
    if (text.size() > kInputEventFileMaxSize)
    {
        const std::string message = std::string("Input events: the file '") + path + "' is larger than 16 MB.";
        ErrorString(message.c_str());
        return false;
    }
    std::vector<InputFileEvent> events;
    ParseInputEvents(text.c_str(), events);
    ReportSensorsTheRunLacks(events);
    SetEvents(events);
    return true;
}

// Samples of a sensor the run does not have are posted to no one: said once
// at start-up with the setting that gives the run the sensor, rather than a
// script reading zeros without a word.
void InputEventPlayer::ReportSensorsTheRunLacks(const std::vector<InputFileEvent>& events)
{
    bool accelerometer = false, heading = false;
    for (const InputFileEvent& event : events)
    {
        accelerometer = accelerometer || event.kind == "accel";
        heading = heading || event.kind == "heading";
    }
    if (accelerometer && !CMMotionManager().IsAccelerometerAvailable())
        WarningString("Input events: the file has accelerometer samples, but this run has no accelerometer "
                      "(ORVIX_MOTION_SENSORS=accelerometer gives it one): Input.acceleration stays zero.");
    if (heading && !CLLocationManager::HeadingAvailable())
        WarningString("Input events: the file has compass headings, but this run has no compass "
                      "(ORVIX_LOCATION_SERVICES=heading gives it one): Input.compass reads nothing.");
}

void InputEventPlayer::DeliverDue(int frame, UIView& view, double timestamp)
{
    while (m_Next < m_Events.size() && m_Events[m_Next].frame <= frame)
        Deliver(m_Events[m_Next++], view, timestamp);
}

void InputEventPlayer::Deliver(const InputFileEvent& event, UIView& view, double timestamp)
{
    if (event.kind == "touch")
    {
        const CGPoint point = {static_cast<float>(event.values[0]), static_cast<float>(event.values[1])};
        auto found = m_Fingers.find(event.finger);
        UITouchRef touch;
        if (event.action == "down")
        {
            if (found != m_Fingers.end())
                return; // that finger is already down
            touch = std::make_shared<UITouch>(&view, point, timestamp);
            m_Fingers[event.finger] = touch;
        }
        else
        {
            if (found == m_Fingers.end())
                return;
            touch = found->second;
            if (event.action == "move")
                touch->MoveTo(point, timestamp);
            else if (event.action == "up")
                touch->End(timestamp);
            else
                touch->Cancel(timestamp);
        }
        UIEvent all;
        for (const auto& finger : m_Fingers)
            all.allTouches.push_back(finger.second);
        DeliverTouchEvent(view, UITouchSet(1, touch), all);
        if (event.action == "up" || event.action == "cancel")
            m_Fingers.erase(event.finger);
        return;
    }
    KeyboardDelegate* keyboard = KeyboardDelegate::Instance();
    if (event.kind == "type")
    {
        if (keyboard != nullptr && keyboard->GetTextField() != nullptr)
            keyboard->GetTextField()->Type(event.text.c_str());
        return;
    }
    if (event.kind == "tap")
    {
        if (keyboard == nullptr)
            return;
        if (event.action == "return")
        {
            if (keyboard->GetTextField() != nullptr)
                keyboard->GetTextField()->TapReturn();
        }
        else if (keyboard->GetToolbar() != nullptr)
        {
            keyboard->GetToolbar()->TapItem(event.action == "done" ? UIBarButtonItem::kDone : UIBarButtonItem::kCancel);
        }
        return;
    }
    if (event.kind == "accel")
    {
        CMAccelerometerData sample;
        sample.acceleration = CMVector{event.values[0], event.values[1], event.values[2]};
        sample.timestamp = timestamp;
        CMMotionManager::PostAccelerometerSample(sample);
        return;
    }
    if (event.kind == "location")
    {
        const CLLocation fix = {timestamp, event.values[0], event.values[1], event.values[2], 10.0, 10.0};
        CLLocationManager::PostLocations(&fix, 1);
        return;
    }
    if (event.kind == "heading")
    {
        CLLocationManager::PostHeading(CLHeading{event.values[0], event.values[1], 0.0, 0.0, 0.0, timestamp});
        return;
    }
    if (event.kind == "memorywarning")
    {
        if (UIApplication* application = UIApplication::SharedApplication())
            application->ReceiveMemoryWarning();
    }
}

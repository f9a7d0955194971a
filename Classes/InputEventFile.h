#pragma once
#include <map>
#include <memory>
#include <vector>
#include "Platform/UIKit/Application/UITouch.h"
#include "Runtime/Core/Utilities/Strings/EngineString.h"

class UIView;

// Input played into a headless run from a text file ("-inputevents <path>"):
// one event a line, "<frame> <event> <arguments>", delivered as the platform
// would at the start of that frame (frames count from 0 as they are
// presented: frame n is the one dumped as frame_n.png, with any unseen frame
// rendered before it, such as the start-up's); blank lines and lines
// starting with '#' are skipped. Events:
//   touch down|move <finger> <x> <y>   a finger on the engine view, in points
//   touch up|cancel <finger>
//   type <text>                        typed into the on-screen keyboard's control
//   tap done|cancel|return             the keyboard's toolbar buttons or return key
//   accel <x> <y> <z>                  an accelerometer sample, in g
//   location <latitude> <longitude> <altitude>
//   heading <magnetic> <true>
//   memorywarning
// A malformed line is reported with its line number (never its text) and skipped;
// samples of a sensor the run does not have are reported once.
struct InputFileEvent
{
    int frame = 0;
    EngineString kind;                // "touch", "type", ...
    EngineString action;              // touch: down/move/up/cancel; tap: done/cancel/return
    int finger = 0;
    double values[3] = {0.0, 0.0, 0.0};
    EngineString text;                // type
};

// Parses the file's text; false when any line was malformed (the good ones are kept).
bool ParseInputEvents(const char* text, std::vector<InputFileEvent>& out);

class InputEventPlayer
{
public:
    // Reads the file; false (reported) when it cannot be read.
    bool Load(const char* path);
    void SetEvents(const std::vector<InputFileEvent>& events) { m_Events = events; m_Next = 0; }
    // Delivers the events up to and including this frame, to the view.
    void DeliverDue(int frame, UIView& view, double timestamp);
    bool IsFinished() const { return m_Next >= m_Events.size(); }

private:
    void Deliver(const InputFileEvent& event, UIView& view, double timestamp);
    static void ReportSensorsTheRunLacks(const std::vector<InputFileEvent>& events);

    std::vector<InputFileEvent> m_Events; // in frame order
    size_t m_Next = 0;
    std::map<int, UITouchRef> m_Fingers;
};

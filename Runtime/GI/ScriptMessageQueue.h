#pragma once
#include <string>
#include <vector>
#include "Runtime/Core/Threads/Mutex.h"

// Messages for script objects named by path, posted from outside the frame
// (native code on another thread or outside the player loop) and delivered
// once per frame on the main thread through the script send-message path.

// Kinds of ScriptMessageArgument; any other kind delivers null.
enum ScriptMessageArgumentKind
{
    kScriptMessageArgumentInt = 2,
    kScriptMessageArgumentFloat = 3,
    kScriptMessageArgumentString = 4,
    kScriptMessageArgumentArray = 5
};

// A tagged value; arrays nest (at most ten levels are converted, deeper ones
// arrive as null).
struct ScriptMessageArgument
{
    int kind = 0;
    int intValue = 0;
    float floatValue = 0.0f;
    std::string stringValue;
    std::vector<ScriptMessageArgument> elements;

    static ScriptMessageArgument Int(int value);
    static ScriptMessageArgument Float(float value);
    static ScriptMessageArgument String(const char* text);
    static ScriptMessageArgument Array(std::vector<ScriptMessageArgument> elements);
};

struct QueuedScriptMessage
{
    std::string targetName;
    std::string messageName;
    ScriptMessageArgument argument;
};

// Arrays nested deeper than this deliver null.
enum { kScriptMessageMaxArrayDepth = 10 };

class ScriptMessageQueue
{
public:
    // Any thread. A null name counts as the empty one.
    void Post(const char* targetName, const char* messageName, ScriptMessageArgument argument);
    size_t GetCount();

    // Main thread: takes every message posted so far, leaving the queue empty.
    void TakeAll(std::vector<QueuedScriptMessage>& out);

private:
    Mutex m_Mutex;
    std::vector<QueuedScriptMessage> m_Messages;
};

// The process-wide queue, made on first use and never destroyed.
ScriptMessageQueue& GetScriptMessageQueue();

// Once per frame (frame step 8, after the GI update): delivers every message
// posted before the call, in posting order. The scripts run without the
// queue's lock, so a script may post; what it posts waits for the next frame.
// "SendMessage: object %s not found!" for a target missing or not active in
// the hierarchy; "SendMessage: object %s does not have receiver for function
// %s!" when no script of the target has the method.
void DeliverQueuedScriptMessages(ScriptMessageQueue& queue);

#pragma once
#include <cstdint>

class AsyncOperation;
namespace Orvix
{
class Component;
}

// The process-wide record of the camera and microphone rights scripts asked
// for and were given, and the upkeep of the hidden prompt that answers a
// request. Main thread.

enum UserAuthorizationMode
{
    kUserAuthorizationWebCam = 1,
    kUserAuthorizationMicrophone = 2
};

struct UserAuthorizationState
{
    int grantedModes;            // starts with both granted
    int requestedModes;          // 0: no request open
    AsyncOperation* pending;     // the request's operation; the record holds one reference; may be null
    int32_t promptGameObjectID;  // instance ID of the hidden prompt, 0 for none
};

UserAuthorizationState& GetUserAuthorizationState();

// Whether every bit of the mode is granted.
bool HasUserAuthorization(int mode);
// The prompt's answer: an accepted reply grants what was requested; either
// way the request closes and its operation completes (once).
void ReplyToUserAuthorization(bool accepted, bool ignored);
// The requested modes, as scripts read them.
int GetUserAuthorizationRequestMode();
// Once per GUI pass: keeps the hidden prompt alive while a request is open
// (destroys it otherwise) and answers its script component, or null.
Orvix::Component* UpdateUserAuthorizationDialog();

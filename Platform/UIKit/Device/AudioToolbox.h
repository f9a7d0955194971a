#pragma once
#include <cstdint>

#include "Platform/Hooks/PlatformHookSlot.h"

// The platform's system sounds. Headless there is neither speaker nor
// vibrator: a played sound is dropped. An observer (tests) hears each call.
typedef uint32_t SystemSoundID;
const SystemSoundID kSystemSoundID_Vibrate = 4095;

void AudioServicesPlaySystemSound(SystemSoundID sound);

// Called with every played sound; empty for none (main thread).
typedef void (*SystemSoundObserver)(SystemSoundID sound);
PlatformHookSlot<SystemSoundObserver>& GetSystemSoundObserverHook();

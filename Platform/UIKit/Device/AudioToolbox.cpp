/*
 * Hands a played sound to the observer in one shared hook slot, or drops it when the slot is
 * empty.
 */
#include "Platform/UIKit/Device/AudioToolbox.h"

PlatformHookSlot<SystemSoundObserver>& GetSystemSoundObserverHook()
{
    static PlatformHookSlot<SystemSoundObserver> s_Hook("SystemSoundObserver");
    return s_Hook;
}

void AudioServicesPlaySystemSound(SystemSoundID sound)
{
    if (SystemSoundObserver observer = GetSystemSoundObserverHook().Get())
        observer(sound);
}

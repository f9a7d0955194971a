#include "Platform/UIKit/Device/AudioToolbox.h"

namespace
{
SystemSoundObserver s_SystemSoundObserver = nullptr;
}

void AudioServicesPlaySystemSound(SystemSoundID sound)
{
    if (s_SystemSoundObserver != nullptr)
        s_SystemSoundObserver(sound);
}

void SetSystemSoundObserver(SystemSoundObserver observer)
{
    s_SystemSoundObserver = observer;
}

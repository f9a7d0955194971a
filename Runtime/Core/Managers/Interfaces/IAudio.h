#pragma once

// Interface of audio. The module that implements it declares the
// operations core code calls; core code reaches it only through
// GetAudioModule() and treats null as an absent module.
class IAudio
{
public:
    virtual ~IAudio() {}
};

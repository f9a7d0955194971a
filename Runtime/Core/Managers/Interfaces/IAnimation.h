#pragma once

// Interface of the animation module. The module that implements it declares the
// operations core code calls; core code reaches it only through
// GetAnimationManagerModule() and treats null as an absent module.
class IAnimation
{
public:
    virtual ~IAnimation() {}
};

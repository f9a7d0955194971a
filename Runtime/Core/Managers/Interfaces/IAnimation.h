#pragma once

// Interface of the animation module. The module that implements it declares the
// operations core code calls; core code reaches it only through
// GetAnimationManagerModule() and treats null as an absent module.
class IAnimationBinding;

class IAnimation
{
public:
    virtual ~IAnimation() {}
    // The binding registry: curves on objects of classID whose custom type is
    // customBindingType go through binding; null forgets the entry.
    virtual void RegisterBinding(int classID, int customBindingType, IAnimationBinding* binding) = 0;
};

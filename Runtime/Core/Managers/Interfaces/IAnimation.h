#pragma once
#include "Runtime/Core/Startup/EngineService.h"

class IAnimationBinding;

// Interface of the animation module. The module that implements it declares the operations core
// code calls; core code reaches it through GetAnimationModuleSlot(); until the module installs its
// implementation this base answers, doing nothing.
class IAnimationBinding;

class IAnimation
{
public:
    virtual ~IAnimation() {}
    // The binding registry: curves on objects of classID whose custom type is
    // customBindingType go through binding; null forgets the entry.
    virtual void RegisterBinding(int /*classID*/, int /*customBindingType*/, IAnimationBinding* /*binding*/) {}
};

EngineServiceSlot<IAnimation>& GetAnimationModuleSlot();

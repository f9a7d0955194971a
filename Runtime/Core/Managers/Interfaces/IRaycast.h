#pragma once

// Interface of batched physics raycasts (filled by the PhysicsManager class initialise callback). The module that implements it declares the
// operations core code calls; core code reaches it only through
// GetRaycastModule() and treats null as an absent module.
class IRaycast
{
public:
    virtual ~IRaycast() {}
};

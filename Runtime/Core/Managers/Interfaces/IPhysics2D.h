#pragma once

// Interface of 2D physics (owns the 2D world). The module that implements it declares the
// operations core code calls; core code reaches it only through
// GetPhysics2DModule() and treats null as an absent module.
class IPhysics2D
{
public:
    virtual ~IPhysics2D() {}
};

#pragma once

// A fixture for the object-cast check: one engine class, one plain class.
class Sample : public Object
{
public:
    ORVIX_DECLARE_CLASS_ID(Sample)
};

class PlainHelper
{
public:
    virtual ~PlainHelper() {}
};

#pragma once

// Class IDs of every engine class, named ClassID_<class name>.
enum ClassIDType
{
#define ORVIX_CLASS(id, name, base, isAbstract, secondFlag) ClassID_##name = id,
#include "Runtime/Core/Objects/ClassList.def"
#undef ORVIX_CLASS
    ClassID_Undefined = -1
};

// Valid class IDs are 0 to 300: the class bit tables are built for this many.
enum { kClassIDCount = 301 };

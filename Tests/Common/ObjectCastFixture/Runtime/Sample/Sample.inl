#include "Runtime/Sample/Sample.h"

// Not compiled (.inl keeps it out of the suite). The first cast must be reported, the second (not an engine class) not.
const Sample* AsSample(const Object* object)
{
    return dynamic_cast<const Sample*>(object);
}

PlainHelper* AsHelper(PlainHelper* helper)
{
    return dynamic_cast<PlainHelper*>(helper);
}

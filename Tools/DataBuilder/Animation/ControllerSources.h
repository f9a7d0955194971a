#pragma once
#include <string>
#include "Tools/DataBuilder/Sources/SourceValue.h"

class Object;

// An AnimatorController's "controller": parameters, and per layer its states
// (each playing a referenced clip, a blend tree over clips, or nothing) and
// transitions. Compiles it into the controller's blob with its path table,
// and gives in `fields` the object's fields with the clip list added (the
// states' clips in order of first use, each tree's leaf clips as one run in
// node order), for the builder to resolve like any other fields. `givenFields`
// (or null) are the object's own "fields", which may not set what
// "controller" makes.
bool MakeControllerSource(Object& object, const SourceValue& controller, const SourceValue* givenFields,
                          SourceValue& fields, std::string& problem);

#pragma once
#include <string>
#include "Tools/DataBuilder/Sources/SourceValue.h"

class Object;
class TypeTree;

// Turns a reference value of a source ({"ref": ...}, {"asset": ...}) into the
// object it names. `expectedClassID` is the class the field refers to (-1
// when the registry does not know it): a name that stands for objects of
// several classes gives the one of that class. False with the reason in
// `problem` (one phrase, no file).
class SourceReferenceResolver
{
public:
    virtual ~SourceReferenceResolver() {}
    virtual bool Resolve(const SourceValue& value, int expectedClassID, Object*& out, std::string& problem) = 0;
};

// Sets fields of a made object from a source's "fields" object, by field name.
//
// How: the object's own type tree (TypeTreeGenerator) names its fields and
// their layout; the object's own writer gives its current values as bytes;
// the tree guides a walk over those bytes that replaces the fields the
// source names with the source's values; the object's own reader reads the
// result back. So every class with a transfer function, including the ones
// registered later (physics settings, colliders, script components whose
// managed fields come from the scripting bridge), takes its fields from
// sources without a line of builder code, and no second writer of any class
// exists: the bytes the player reads come from the class's own writer.
// (The alternative, a transfer class that reads values from the source by
// name, would have to be instantiated by every class and by the bridge's
// script-field transfer, and a class that special-cases its transfers would
// need it too.)
//
// Everything runs in the copy-through-memory mode the engine clones with:
// its layout leaves out the hierarchy links (a component's game object, a
// game object's component list, a transform's parent and children), which
// the builder sets from the structure of the source; a source cannot name
// them. References are instance IDs in that mode.
//
// Rules (also in Assets/SourceFormat.md): a field left out keeps the value
// the object has; a nested record given as an object keeps its own left-out
// fields; a list replaces the whole list, and fields left out of a list
// element are zero, false, empty or none; a record may be given as a list of
// its fields in order ([1, 2, 3] for a Vector3f). False with the reason in
// `problem` ("field m_LocalPosition.x: expects a number, got a string").
bool ApplySourceFields(Object& object, const SourceValue& fields, SourceReferenceResolver& resolver,
                       std::string& problem);

// Whether the class takes fields from sources: its type tree has fields.
bool ClassHasSourceFields(Object& object);

// The type tree whose fields sources name: the class's own, in the mode above.
void GenerateSourceFieldTree(Object& object, TypeTree& tree);

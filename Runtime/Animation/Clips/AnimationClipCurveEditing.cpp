// Script editing of a legacy clip's curves, one property at a time.
#include <cstring>
#include <string>

#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Curves/CurveTools.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Objects/ClassRegistration.h"

namespace
{
// The first three values index kTransformCurveNames, so their order must match its rows.
// kKindFloat has no row and must not be used as an index.
enum TransformCurveKind
{
    kKindRotation,
    kKindPosition,
    kKindScale,
    kKindFloat
};

// Names of the whole property and the texts of the error for removing a single component.
struct TransformCurveNames
{
    const char* fieldName;
    const char* propertyName;
    const char* removeFirst;
    const char* removeSecond;
};
// The offending property name is placed between the two error texts, which is why the first ends
// and the second begins with a space.
const TransformCurveNames kTransformCurveNames[] = {
    {"m_LocalRotation", "localRotation", "Can't remove individual animation rotation curve ",
     " you must remove the entire animation curve with m_LocalRotation."},
    {"m_LocalPosition", "localPosition", "Can't remove individual position animation curve ",
     " you must remove the entire animation curve with m_LocalPosition."},
    {"m_LocalScale", "localScale", "Can't remove individual scale animation curve ",
     " you must remove the entire animation curve with m_LocalScale."},
};

bool StartsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

// A prefix match, so "m_LocalPosition.x", "localPosition.y" and the bare "localPosition" all name
// the position kind. Valid only for the three transform kinds.
bool NamesKind(const char* property, TransformCurveKind kind)
{
    const TransformCurveNames& names = kTransformCurveNames[kind];
    return StartsWith(property, names.fieldName) || StartsWith(property, names.propertyName);
}

// Decides which curve list a property belongs to. A RectTransform shares rotation and scale with
// Transform, but its position properties fall through to float curves, as does every property of
// another class.
TransformCurveKind ChooseKind(int classID, const char* property)
{
    const bool transform = classID == ClassID_Transform;
    const bool anyTransform = transform || classID == ClassID_RectTransform;
    if (anyTransform && NamesKind(property, kKindRotation))
        return kKindRotation;
    if (transform && NamesKind(property, kKindPosition))
        return kKindPosition;
    if (anyTransform && NamesKind(property, kKindScale))
        return kKindScale;
    return kKindFloat;
}

// Judges by the last character alone: "m_LocalRotation.w" gives 3, while "localPosition.w" gives
// -1 because a vector has no fourth component. An empty property also gives -1.
int ComponentIndex(const char* property, bool rotation)
{
    const size_t length = std::strlen(property);
    const char last = length > 0 ? property[length - 1] : '\0';
    switch (last)
    {
    case 'x': return 0;
    case 'y': return 1;
    case 'z': return 2;
    case 'w': return rotation ? 3 : -1;
    default: return -1;
    }
}

// The pointer refers into the vector, so adding or erasing records can invalidate it.
template<class Record>
Record* FindByPath(std::vector<Record>& records, const char* path)
{
    for (Record& record : records)
        if (std::strcmp(record.path.c_str(), path) == 0)
            return &record;
    return nullptr;
}

// Keeps one record per path, so the x, y and z curves of a transform set in separate calls meet in
// the same record. A new record clamps before its first and after its last key. The reference
// holds only until the vector changes again.
template<class Record>
Record& FindOrAddByPath(std::vector<Record>& records, const char* path)
{
    if (Record* found = FindByPath(records, path))
        return *found;
    records.push_back(Record());
    Record& added = records.back();
    added.path = path;
    added.curve.SetPreInfinityInternal(kInternalWrapModeClamp);
    added.curve.SetPostInfinityInternal(kInternalWrapModeClamp);
    return added;
}

// Removal takes whole records only. True when something was erased.
template<class Record>
bool RemoveTransformRecord(std::vector<Record>& records, TransformCurveKind kind, const char* path, const char* property)
{
    const TransformCurveNames& names = kTransformCurveNames[kind];
    // Stricter than the prefix match that chose the kind: the components share one curve, so
    // "localPosition.x" is refused with an error and only "localPosition" or "m_LocalPosition"
    // removes the record.
    if (std::strcmp(property, names.fieldName) != 0 && std::strcmp(property, names.propertyName) != 0)
    {
        ErrorString((std::string(names.removeFirst) + property + names.removeSecond).c_str());
        return false;
    }
    for (size_t i = 0; i < records.size(); ++i)
    {
        if (std::strcmp(records[i].path.c_str(), path) == 0)
        {
            // Erasing shifts the later records down, so the loop must not go on with the old
            // index; it returns at the first match.
            records.erase(records.begin() + static_cast<std::ptrdiff_t>(i));
            return true;
        }
    }
    return false;
}

// Writes one scalar curve into one component of the record's combined curve. The rotation flag
// decides whether 'w' is accepted as component 3.
template<class Record>
void MergeComponent(std::vector<Record>& records, bool rotation, const char* path, const char* property,
                    const AnimationCurve& curve)
{
    Record& record = FindOrAddByPath(records, path);
    const int index = ComponentIndex(property, rotation);
    if (index < 0)
    {
        ErrorString((std::string("Can't assign curve because ") + property + " is not a valid Transform property.").c_str());
        return;
    }
    SetCurveComponent(curve, index, record.curve);
}
}

// Rejects clips and classes it cannot edit, then takes one of three routes: merge a transform
// component, remove a whole transform record, or set, add or remove a float curve. A removal that
// finds nothing ends without a change notification, so the blob and the cached range stay as they
// were.
void AnimationClip::SetCurve(const char* path, int classID, int scriptInstanceID, const char* property,
                             const AnimationCurve* curve)
{
    if (!IsLegacy())
    {
        ErrorString("Can't use AnimationClip::SetCurve at Runtime on non Legacy AnimationClips");
        return;
    }
    if (classID == -1)
    {
        ErrorString("Can't assign curve because the type does not inherit from Component.");
        return;
    }
    // The string comparisons below and the string assignments need non-null text, so null is
    // treated as empty.
    path = path != nullptr ? path : "";
    property = property != nullptr ? property : "";
    const TransformCurveKind kind = ChooseKind(classID, property);
    if (kind != kKindFloat && curve != nullptr)
    {
        if (kind == kKindRotation)
            MergeComponent(m_RotationCurves, true, path, property, *curve);
        else
            MergeComponent(kind == kKindPosition ? m_PositionCurves : m_ScaleCurves, false, path, property, *curve);
        NotifyClipChanged(true);
        return;
    }
    if (kind != kKindFloat)
    {
        // The conditional picks the list by kind; rotation needs its own call because its records
        // have a different type from those of position and scale.
        const bool removed = kind == kKindRotation
                                 ? RemoveTransformRecord(m_RotationCurves, kind, path, property)
                                 : RemoveTransformRecord(kind == kKindPosition ? m_PositionCurves : m_ScaleCurves,
                                                         kind, path, property);
        if (removed)
            NotifyClipChanged(true);
        return;
    }
    FloatCurve* found = nullptr;
    size_t foundIndex = 0;
    for (size_t i = 0; i < m_FloatCurves.size() && found == nullptr; ++i)
    {
        FloatCurve& record = m_FloatCurves[i];
        // A float curve is identified by class, script, path and attribute together. Two script
        // components on the same path with an equally named property therefore keep separate
        // curves when their script IDs differ.
        if (record.classID == classID && record.script.GetInstanceID() == scriptInstanceID &&
            std::strcmp(record.path.c_str(), path) == 0 && std::strcmp(record.attribute.c_str(), property) == 0)
        {
            // The pointer serves to replace the curve in place and the index to erase it; each is
            // used before the vector changes.
            found = &record;
            foundIndex = i;
        }
    }
    if (curve == nullptr)
    {
        // Removing a curve that does not exist is not an error.
        if (found == nullptr)
            return;
        m_FloatCurves.erase(m_FloatCurves.begin() + static_cast<std::ptrdiff_t>(foundIndex));
    }
    else if (found != nullptr)
        found->curve = *curve;
    else
    {
        // The record is filled in completely before it is added, since all four parts of the key
        // are needed for a later call to find it.
        FloatCurve record;
        record.path = path;
        record.attribute = property;
        record.classID = classID;
        record.script.SetInstanceID(scriptInstanceID);
        record.curve = *curve;
        m_FloatCurves.push_back(record);
    }
    // Reached after a float curve was erased, replaced or added, so each of these drops the blob
    // and forgets the cached range.
    NotifyClipChanged(true);
}

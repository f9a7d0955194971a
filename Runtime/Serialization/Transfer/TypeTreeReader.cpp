/*
 * Walks the class's requests and the stored type tree side by side, using a stack of open fields.
 * BeginTransfer finds a child of the top field, computes where its data lies by adding up the
 * stored sizes before it, and pushes it; EndTransfer pops it. A second stack tracks the element
 * index of each open array. Values are then read at absolute positions, so fields may be requested
 * in another order than they were stored. BeginReading has to attach the cursor before the first
 * read.
 */
#include "Runtime/Serialization/Transfer/TypeTreeReader.h"

#include <algorithm>
#include <cstring>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Objects/PersistentManagerServices.h"
#include "Runtime/Serialization/Transfer/RenamedFields.h"
#include "Runtime/Serialization/Transfer/SequentialReader.h"
#include "Runtime/Serialization/Transfer/TypeTreeConverters.h"

// Reads nothing yet. m_Swap is taken from the flags here, so changing kSwapEndianess later through
// SetFlags or AddFlags does not alter how values are read.
TypeTreeReader::TypeTreeReader(TypeTreeIterator storedRoot, uint32_t position, uint32_t size, uint32_t flags, MemLabelIdentifier label)
    : TransferBase(flags, label)
    , m_ObjectStart(position)
    , m_ObjectSize(size)
    , m_StoredRoot(storedRoot)
    , m_Positions(kMemSerialization)
    , m_Arrays(kMemSerialization)
    , m_DidReadLastProperty(false)
    , m_Swap((flags & kSwapEndianess) != 0)
    , m_RenamedFields(nullptr)
{
}

TypeTreeReader::~TypeTreeReader()
{
}

// --- Stored sizes ---------------------------------------------------------------

bool TypeTreeReader::IsVariableSize(const TypeTreeNode& node) const
{
    // An aligning field counts as variable even with a known byte size, because its padding
    // depends on where it starts. Such elements cannot be located by multiplication.
    return node.m_ByteSize == -1 || (node.m_MetaFlag & (kMetaFlagAlignBytes | kMetaFlagAnyChildUsesAlignBytes)) != 0;
}

uint32_t TypeTreeReader::ClampPosition(uint64_t position) const
{
    // Saturates instead of wrapping: 0x100000004 cut to 32 bits would be 4, which looks like a
    // valid early position.
    return position > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(position);
}

void TypeTreeReader::ReadBytesAt(void* out, uint32_t size, uint32_t position)
{
    // Other widths fill the output with zeros and leave the cursor alone.
    switch (size)
    {
        case 1: { uint8_t v; m_Cache.ReadByteAt(v, position); memcpy(out, &v, 1); break; }
        case 2: { uint16_t v; m_Cache.ReadUInt16At(v, position); memcpy(out, &v, 2); break; }
        case 4: { uint32_t v; m_Cache.ReadUInt32At(v, position); memcpy(out, &v, 4); break; }
        case 8: { uint64_t v; m_Cache.ReadUInt64At(v, position); memcpy(out, &v, 8); break; }
        default: memset(out, 0, size); break;
    }
}

uint32_t TypeTreeReader::ReadStoredCount(uint64_t position)
{
    uint32_t count = 0;
    ReadBytesAt(&count, 4, ClampPosition(position));
    if (m_Swap)
        count = SwapEndian32(count);
    return count;
}

// Computes sizes only, reading nothing from the data except array counts. Positions are 64-bit so
// that a large count times an element size does not wrap at 32 bits.
uint64_t TypeTreeReader::SkipStoredField(TypeTreeIterator node, uint64_t position)
{
    // Past the object nothing more is read: later reads there fail the cursor's bounds check.
    if (position > ObjectEnd())
        return position;
    const TypeTreeNode& stored = node.GetNode();
    // A field that only aligns itself is not expanded here: its byte size is known, and the
    // rounding at the end adds its padding.
    if (stored.m_ByteSize == -1 || (stored.m_MetaFlag & kMetaFlagAnyChildUsesAlignBytes))
    {
        if (stored.m_IsArray)
        {
            uint32_t count = ReadStoredCount(position);
            position += 4;
            // An array node has two children: the count first, then one node that describes every
            // element.
            TypeTreeIterator sizeNode = node.Children();
            TypeTreeIterator element = sizeNode.IsNull() ? TypeTreeIterator() : sizeNode.Next();
            if (!element.IsNull())
            {
                if (IsVariableSize(element.GetNode()))
                {
                    uint64_t remaining = ObjectEnd() > position ? ObjectEnd() - position : 0;
                    // Checked before the walk so that a corrupt count cannot cause billions of
                    // steps. The minimum of 1 keeps the bound meaningful for elements whose
                    // computed minimum is 0.
                    if (static_cast<uint64_t>(count) * std::max<uint64_t>(1, MinimumStoredSize(element)) > remaining)
                    {
                        ReportStoredCountExceedsData(m_Cache);
                        // One past the end is the stop signal: callers up the recursion compare
                        // with ObjectEnd() and quit.
                        return ObjectEnd() + 1;
                    }
                    for (uint32_t i = 0; i < count; ++i)
                    {
                        uint64_t next = SkipStoredField(element, position);
                        // An element that takes no bytes read no count either, so
                        // every element takes none: the walk is done.
                        if (next == position)
                            break;
                        position = next;
                        if (position > ObjectEnd())
                            break;
                    }
                }
                else
                {
                    // Fixed elements need no walk: 10 elements of 4 bytes move the position by 40
                    // in one step.
                    position += static_cast<uint64_t>(count) * static_cast<uint64_t>(element.GetNode().m_ByteSize);
                }
            }
        }
        else
        {
            for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
            {
                position = SkipStoredField(child, position);
                if (position > ObjectEnd())
                    break;
            }
        }
    }
    else
    {
        position += static_cast<uint64_t>(stored.m_ByteSize);
    }
    // Rounds the absolute position, after the field's contents. A byte array of 5 at position 100
    // ends at 100 + 4 + 5 = 109 and, if it aligns, the next field starts at 112.
    if (stored.m_MetaFlag & kMetaFlagAlignBytes)
        position = (position + 3) & ~static_cast<uint64_t>(3);
    return position;
}

// The array itself must be the top record, which holds once BeginArrayTransfer has closed the
// count field. With the object ending at 100 and the array at 60, elements start at 64 and 36
// bytes remain: 9 elements of at least 4 bytes pass, while 10 need 40 and give 0.
uint32_t TypeTreeReader::ValidateStoredArrayCount(uint32_t count)
{
    if (count == 0 || m_Positions.empty())
        return count;
    const PositionRecord& array = m_Positions.back();
    TypeTreeIterator sizeNode = array.node.Children();
    TypeTreeIterator element = sizeNode.IsNull() ? TypeTreeIterator() : sizeNode.Next();
    uint64_t first = static_cast<uint64_t>(array.dataPosition) + 4;
    uint64_t remaining = ObjectEnd() > first ? ObjectEnd() - first : 0;
    // Every element takes at least one byte, and at least what its stored
    // layout's fixed fields and array counts take.
    const uint64_t elementBytes = element.IsNull() ? 1 : std::max<uint64_t>(1, MinimumStoredSize(element));
    const uint64_t needed = static_cast<uint64_t>(count) * elementBytes;
    if (needed > remaining)
    {
        ReportStoredCountExceedsData(m_Cache);
        return 0;
    }
    return count;
}

// Reuses one open record for successive elements instead of a BeginTransfer and EndTransfer for
// each. The child search has to be reset too, since the previous element left it at its own last
// field and position.
void TypeTreeReader::SetFixedElementPosition(size_t record, uint32_t first, int32_t elementSize, uint32_t index)
{
    PositionRecord& element = m_Positions[record];
    uint32_t position = ClampPosition(static_cast<uint64_t>(first) + static_cast<uint64_t>(index) * static_cast<uint64_t>(elementSize));
    element.dataPosition = position;
    element.childPosition = position;
    element.childIterator = element.node.Children();
    if (!m_Arrays.empty())
        m_Arrays.back().elementIndex++;
}

// --- Field lookup -----------------------------------------------------------------

bool TypeTreeReader::NameMatches(const char* storedName, const char* name, const char* parentType, bool includeFormerNames) const
{
    if (storedName == nullptr || name == nullptr)
        return false;
    if (strcmp(storedName, name) == 0)
        return true;
    // Former names are keyed by the parent's type name, so without one only an exact match counts.
    if (!includeFormerNames || parentType == nullptr)
        return false;
    if (m_RenamedFields != nullptr && m_RenamedFields->IsFormerName(parentType, name, storedName))
        return true;
    const RenamedFieldTable* registry = GetRenamedFieldRegistry();
    return registry != nullptr && registry->IsFormerName(parentType, name, storedName);
}

// Every result except kFieldAbsent leaves a record pushed, including kFieldTypeDiffers, and needs
// a matching EndTransfer. After kFieldAbsent the stack is unchanged, and calling EndTransfer would
// close the parent.
int TypeTreeReader::BeginTransfer(const char* name, const char* typeName, ConversionFunction** converter, bool ignoreTypeName)
{
    if (converter != nullptr)
        *converter = nullptr;
    // EndTransfer sets this again, so an absent field leaves it false.
    m_DidReadLastProperty = false;

    if (m_Positions.empty())
    {
        if (m_StoredRoot.IsNull())
            return kFieldAbsent;
        const char* rootName = m_StoredRoot.Name();
        // A differing root name is only reported; the object is still read.
        if (rootName == nullptr || name == nullptr || strcmp(rootName, name) != 0)
            ErrorString("name != m_OldBaseType.Name ()");
        m_Positions.push_back(PositionRecord{m_StoredRoot, typeName, m_ObjectStart, 1, m_ObjectStart, m_StoredRoot.Children()});
        return kFieldFound;
    }

    // This reference points into m_Positions, so it must not be used after the push_back below,
    // which may reallocate.
    PositionRecord& parent = m_Positions.back();

    // Forward from the field found last: a field in stored order costs one comparison.
    TypeTreeIterator match;
    // childPosition is the start of the field childIterator stands on; the two have to change
    // together.
    uint64_t position = parent.childPosition;
    for (TypeTreeIterator it = parent.childIterator; !it.IsNull(); it = it.Next())
    {
        if (NameMatches(it.Name(), name, parent.expectedType, false))
        {
            match = it;
            break;
        }
        position = SkipStoredField(it, position);
    }
    // Then from the first child, also under former names.
    if (match.IsNull())
    {
        // Reached when fields are requested out of stored order or were renamed. The position
        // restarts with the iterator, and the first child matching either the current or a former
        // name wins.
        position = parent.dataPosition;
        for (TypeTreeIterator it = parent.node.Children(); !it.IsNull(); it = it.Next())
        {
            if (NameMatches(it.Name(), name, parent.expectedType, true))
            {
                match = it;
                break;
            }
            position = SkipStoredField(it, position);
        }
        if (match.IsNull())
            return kFieldAbsent;
    }

    // Remembers the match itself, not its successor. Repeated requests for an array's element node
    // therefore hit at once, and childPosition stays at element 0 because the index offset is
    // added only afterwards.
    parent.childIterator = match;
    parent.childPosition = ClampPosition(position);

    // The first child of an array is its count, which takes no index. For the element node, the
    // position so far is that of element 0.
    if (parent.node.GetNode().m_IsArray && match != parent.node.Children())
    {
        ArrayRecord* array = m_Arrays.empty() ? nullptr : &m_Arrays.back();
        const int32_t index = array != nullptr ? array->elementIndex : 0;
        const TypeTreeNode& element = match.GetNode();
        if (IsVariableSize(element))
        {
            uint64_t elementPosition = position;
            int32_t walked = 0;
            // Resumes from the element located last, so reading in order costs one skip per
            // element instead of a walk from element 0 each time. An index below the cached one,
            // as after a reset to 0, starts over.
            if (array != nullptr && array->cachedIndex != INT_MAX && index >= array->cachedIndex)
            {
                elementPosition = array->cachedPosition;
                walked = array->cachedIndex;
            }
            while (walked < index && elementPosition <= ObjectEnd())
            {
                elementPosition = SkipStoredField(match, elementPosition);
                ++walked;
            }
            if (array != nullptr)
            {
                array->cachedIndex = index;
                array->cachedPosition = ClampPosition(elementPosition);
            }
            position = elementPosition;
        }
        else
        {
            // With element 0 at 104 and 12-byte elements, index 3 gives 104 + 36 = 140.
            position += static_cast<uint64_t>(index) * static_cast<uint64_t>(element.m_ByteSize);
        }
        // Moves on so that the next request under the same name gets the next element.
        if (array != nullptr)
            array->elementIndex++;
    }

    const uint32_t dataPosition = ClampPosition(position);
    // The type name is kept as a pointer and must stay valid until the field is closed, since it
    // keys the children's former names.
    m_Positions.push_back(PositionRecord{match, typeName, dataPosition, 1, dataPosition, match.Children()});

    if (!ignoreTypeName && !TypeNamesEqual(match.Type(), typeName))
    {
        // May stay null when no converter is registered for the pair; callers then leave the value
        // as it was.
        if (converter != nullptr)
            *converter = FindConverter(match.Type(), typeName);
        return kFieldTypeDiffers;
    }
    return IsVariableSize(match.GetNode()) ? kFieldFound : kFieldFoundFixedSize;
}

// Closes the field without moving the parent's search position; the next lookup skips over the
// field by its stored size.
bool TypeTreeReader::EndTransfer()
{
    if (!m_Positions.empty())
        m_Positions.pop_back();
    m_DidReadLastProperty = true;
    return true;
}

// On false nothing stays open, and EndArrayTransfer must not be called.
bool TypeTreeReader::BeginArrayTransfer(const char* name, const char* typeName, int32_t& size)
{
    if (BeginTransfer(name, typeName, nullptr, false) == kFieldAbsent)
        return false;
    ConversionFunction* converter = nullptr;
    int result = BeginTransfer(CommonString(size), CommonString(int), &converter, false);
    // A count stored under another integer type is converted straight into size. If there is no
    // count field or no converter, size keeps the caller's value.
    if (result == kFieldTypeDiffers)
    {
        if (converter != nullptr)
            converter(&size, *this);
    }
    else if (result != kFieldAbsent)
    {
        uint32_t count = 0;
        ReadStoredValue(count);
        size = static_cast<int32_t>(count);
    }
    // Closing the count makes the array the top record again, which ValidateStoredArrayCount and
    // the element lookups rely on.
    if (result != kFieldAbsent)
        EndTransfer();
    // Pushed with index 0 for this array alone, so a nested array does not disturb the outer one's
    // index or cached position.
    m_Arrays.push_back(ArrayRecord{0, 0xFFFFFFFFu, INT_MAX});
    return true;
}

void TypeTreeReader::EndArrayTransfer()
{
    if (!m_Arrays.empty())
        m_Arrays.pop_back();
    EndTransfer();
}

// --- Versions and names -------------------------------------------------------------

void TypeTreeReader::SetVersion(int version)
{
    // Applies to the field open now, so it belongs between that field's BeginTransfer and
    // EndTransfer.
    if (!m_Positions.empty())
        m_Positions.back().version = version;
}

bool TypeTreeReader::IsCurrentVersion() const
{
    if (m_Positions.empty())
        return true;
    return m_Positions.back().node.GetNode().m_Version == m_Positions.back().version;
}

bool TypeTreeReader::IsVersion(int version) const
{
    return !m_Positions.empty() && m_Positions.back().node.GetNode().m_Version == version;
}

bool TypeTreeReader::IsVersionSmallerOrEqual(int version) const
{
    return !m_Positions.empty() && m_Positions.back().node.GetNode().m_Version <= version;
}

void TypeTreeReader::SetTypeName(const char* typeName)
{
    // Affects later child lookups only; the type comparison for this field has already been made.
    if (!m_Positions.empty())
        m_Positions.back().expectedType = typeName;
}

TypeTreeIterator TypeTreeReader::GetCurrentStoredNode() const
{
    return m_Positions.empty() ? TypeTreeIterator() : m_Positions.back().node;
}

uint32_t TypeTreeReader::GetCurrentDataPosition() const
{
    return m_Positions.empty() ? m_ObjectStart : m_Positions.back().dataPosition;
}

// --- References and untyped blocks ----------------------------------------------------

void TypeTreeReader::TransferPPtr(int32_t& instanceID)
{
    int32_t fileID = 0;
    int64_t pathID = 0;
    bool found = false;
    ConversionFunction* converter = nullptr;
    int result = BeginTransfer("m_FileID", CommonString(int), &converter, false);
    if (result != kFieldAbsent)
    {
        found = true;
        if (result == kFieldTypeDiffers)
        {
            if (converter != nullptr)
                converter(&fileID, *this);
        }
        else
            ReadStoredValue(fileID);
        EndTransfer();
    }
    // A path ID stored as "int" arrives through the converter, which sign-extends it: -5 stays -5
    // in 64 bits.
    result = BeginTransfer("m_PathID", CommonString(SInt64), &converter, false);
    if (result != kFieldAbsent)
    {
        found = true;
        if (result == kFieldTypeDiffers)
        {
            if (converter != nullptr)
                converter(&pathID, *this);
        }
        else
            ReadStoredValue(pathID);
        EndTransfer();
    }
    if (!found)
        return;
    // With file-local references the pair goes to the persistent manager. Otherwise the first
    // number already is the instance ID, and the path ID is read but not used.
    if (NeedsInstanceIDRemapping())
    {
        LocalIdentifier identifier;
        identifier.localFileIndex = fileID;
        identifier.pathID = pathID;
        int resolved = 0;
        SerializedIdentifierToInstanceID(identifier, resolved);
        instanceID = resolved;
    }
    else
    {
        instanceID = fileID;
    }
}

void TypeTreeReader::TransferTypeless(uint32_t* byteSize, const char* name, uint32_t)
{
    int32_t size = 0;
    // Closing the array pops records but does not move the cursor, so TransferTypelessData can go
    // on from behind the count. No other read may come between the two calls.
    if (BeginArrayTransfer(name, CommonString(TypelessData), size))
        EndArrayTransfer();
    else
        size = 0;
    // The cursor stands right behind the count: the bytes must fit in what is left.
    *byteSize = BoundStoredCount(m_Cache, static_cast<uint32_t>(size), 1);
}

void TypeTreeReader::TransferTypelessData(uint32_t byteSize, void* data, uint32_t)
{
    ReadOrSkipBytes(m_Cache, data, byteSize);
}

void TypeTreeReader::TransferVector2f(Vector2f& data, const char* name, uint32_t)
{
    // Only the vector's own type name is ignored. x and y are still compared and converted, so
    // components stored as double are read too.
    if (BeginTransfer(name, CommonString(Vector2f), nullptr, true) == kFieldAbsent)
        return;
    Transfer(data.x, "x");
    Transfer(data.y, "y");
    EndTransfer();
}

/*
 * Sets named fields of a live object by going through its serialized form. ApplySourceFields
 * generates the object's type tree, writes the object to bytes, walks tree and bytes together
 * while building a second buffer, and has the object read that buffer back. Fields the source
 * leaves out are copied from the old bytes; given ones are checked and encoded from their values.
 * The walk knows where a field starts only from the tree, so tree and bytes must be made with the
 * same flags. A failure during the walk returns before the read, so the object keeps its values.
 */
#include "Tools/DataBuilder/Sources/SourceFields.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/Mono/Interop/ScriptingObjects.h"
#include "Runtime/Serialization/Transfer/ObjectCopy.h"
#include "Runtime/Serialization/Transfer/TransferFlags.h"
#include "Runtime/Serialization/TypeTree/TypeTree.h"
#include "Runtime/Serialization/TypeTree/TypeTreeGenerator.h"

namespace
{
// Shared by the tree, the write and the read. The tree describes the bytes only while all three
// agree; other flags in one call would shift the positions the walk works out.
const uint32_t kSourceFieldFlags = kPerformCopyThroughMemory;

// Chooses which source values EmitLeaf takes and how it encodes them; the width comes from the
// node's byte size.
enum LeafKind
{
    kLeafUnknown,
    kLeafBool,
    kLeafSigned,
    kLeafUnsigned,
    kLeafFloat
};

// A row matches by name and size together, so one name can never be encoded at a width the table
// does not list.
struct LeafType
{
    const char* name;
    LeafKind kind;
    int32_t size;
};

// Every basic type name a type tree uses for a number or a flag.
const LeafType kSourceLeafTypes[] = {
    {"bool", kLeafBool, 1},           {"SInt8", kLeafSigned, 1},        {"UInt8", kLeafUnsigned, 1},
    {"char", kLeafSigned, 1},         {"SInt16", kLeafSigned, 2},       {"short", kLeafSigned, 2},
    {"UInt16", kLeafUnsigned, 2},     {"unsigned short", kLeafUnsigned, 2}, {"int", kLeafSigned, 4},
    {"SInt32", kLeafSigned, 4},       {"unsigned int", kLeafUnsigned, 4}, {"UInt32", kLeafUnsigned, 4},
    {"SInt64", kLeafSigned, 8},       {"long long", kLeafSigned, 8},    {"UInt64", kLeafUnsigned, 8},
    {"unsigned long long", kLeafUnsigned, 8}, {"float", kLeafFloat, 4}, {"double", kLeafFloat, 8},
};

// An "int" of 4 bytes gives kLeafSigned, an "int" of 8 bytes gives kLeafUnknown, which EmitLeaf
// refuses. The sizes that can match are 1, 2, 4 and 8, so a known leaf fits EmitLeaf's eight-byte
// buffer.
LeafKind FindLeafKind(const char* type, int32_t size)
{
    if (type == nullptr)
        return kLeafUnknown;
    for (const LeafType& leaf : kSourceLeafTypes)
        if (leaf.size == size && strcmp(leaf.name, type) == 0)
            return leaf.kind;
    return kLeafUnknown;
}

// Tests the type's name and its shape. EmitReference depends on both: it cuts the class name out
// of "PPtr<...>" and writes two numbers, one for each child looked for here.
bool IsReferenceNode(TypeTreeIterator node)
{
    const char* type = node.Type();
    if (type == nullptr || strncmp(type, "PPtr<", 5) != 0)
        return false;
    TypeTreeIterator fileID = node.Children();
    return !fileID.IsNull() && strcmp(fileID.Name(), "m_FileID") == 0 && !fileID.Next().IsNull();
}

// A record whose only child is an array ("vector", "string", "map", ...):
// the source gives the array itself.
TypeTreeIterator WrappedArray(TypeTreeIterator node)
{
    // A bare array comes back as itself; Emit compares the result with the node to learn whether
    // there is a wrapper around the array.
    if (node.GetNode().m_IsArray)
        return node;
    TypeTreeIterator child = node.Children();
    if (!child.IsNull() && child.Next().IsNull() && child.GetNode().m_IsArray)
        return child;
    // The null iterator means "no list here", which IsPlainRecord and Emit test for.
    return TypeTreeIterator();
}

// A field that counts something ("m_BurstCount", "m_RealVoiceCount"): its
// class gives a negative value no meaning.
bool IsCountName(const char* name)
{
    static const char kSuffix[] = "Count";
    const size_t length = name != nullptr ? strlen(name) : 0;
    // The array's size includes the ending zero, so this is 5. For "m_BurstCount", 12 characters
    // long, the comparison starts at character 7. A null name has length 0 and returns false
    // before strcmp would read it.
    const size_t suffix = sizeof(kSuffix) - 1;
    return length >= suffix && strcmp(name + length - suffix, kSuffix) == 0;
}

// Whether the object's managed class is the named class or derives from it.
// A script's reference field keeps only its class's name, so classes of that
// name in any namespace match; the player reads a reference of any other
// class as none. An object without a managed side is not checked.
bool ManagedClassMatches(Object& object, const std::string& className)
{
    ScriptingObjectPtr managed = InstanceIDToScriptingObject(object.GetInstanceID());
    if (managed == nullptr)
        return true;
    // Starts at the object's own class and climbs through the parents, so a derived class matches
    // at its ancestor's name.
    for (ScriptingClassPtr klass = ScriptingObjectGetClass(managed); klass != nullptr; klass = ScriptingClassGetParent(klass))
    {
        const char* name = ScriptingClassGetName(klass);
        if (name != nullptr && className == name)
            return true;
    }
    return false;
}

// The class an object is named by in messages: a script's full class name,
// else the engine class.
std::string ManagedClassName(Object& object)
{
    // Looked up once, on the first call, so the classes must be registered by then. With -1 every
    // object is named by its engine class.
    static const int kScriptClassID = Object::GetClassIDByName("MonoBehaviour");
    if (kScriptClassID == -1 || !object.IsDerivedFrom(kScriptClassID))
        return object.GetClassName();
    ScriptingObjectPtr managed = InstanceIDToScriptingObject(object.GetInstanceID());
    ScriptingClassPtr klass = managed != nullptr ? ScriptingObjectGetClass(managed) : nullptr;
    if (klass == nullptr)
        return object.GetClassName();
    return ScriptingClassGetFullName(klass).c_str();
}

// The root's path is empty, so top-level names get no leading dot: "" and "m_Color" give
// "m_Color", then "r" gives "m_Color.r".
std::string JoinFieldPath(const std::string& path, const char* name)
{
    return path.empty() ? std::string(name) : path + "." + name;
}

std::string FieldNames(TypeTreeIterator record)
{
    std::string names;
    for (TypeTreeIterator child = record.Children(); !child.IsNull(); child = child.Next())
        names += (names.empty() ? "" : ", ") + std::string(child.Name());
    return names;
}

// The walk over one object's bytes: `in` holds what the object's writer
// wrote, `out` receives the bytes its reader reads back. Both start at the
// object's first byte, so alignment to 4 is of positions in them.
class SourceFieldWalk
{
public:
    // The input bytes and the resolver are kept by reference, so both must outlive the walk.
    SourceFieldWalk(const dynamic_array<uint8_t>& in, SourceReferenceResolver& resolver)
        : m_In(in), m_InPosition(0), m_Out(kMemTempAlloc), m_Resolver(resolver) {}

    const dynamic_array<uint8_t>& Out() const { return m_Out; }
    // After a complete walk this equals the input's size; ApplySourceFields checks that before it
    // uses the output.
    size_t InPosition() const { return m_InPosition; }
    const std::string& Problem() const { return m_Problem; }

    // Copies the record's fields, replacing those the object names.
    bool Patch(TypeTreeIterator record, const SourceValue& fields, const std::string& path)
    {
        // The loop below goes over the tree's children, so a misspelt key would pass unnoticed if
        // it were not refused here.
        if (!CheckKeys(record, fields, path))
            return false;
        // Goes in the tree's order, whatever order the source has, because the bytes lie in the
        // tree's order.
        for (TypeTreeIterator child = record.Children(); !child.IsNull(); child = child.Next())
        {
            const std::string childPath = JoinFieldPath(path, child.Name());
            SourceValue::const_iterator given = fields.find(child.Name());
            bool ok;
            // Three cases: a field not given is copied; an object for a plain record is merged
            // into the old values, so {"y": 5} keeps x and z; anything else replaces the whole
            // field. An "euler" object is kept out of the merge because "euler" is no child of the
            // record. In the last case Copy still steps over the old value, without writing it, so
            // that the next field is read from the right place.
            if (given == fields.end())
                ok = Copy(child, true);
            else if (given->is_object() && IsPlainRecord(child) && !(IsRotation(child) && IsEulerValue(*given)))
                ok = Patch(child, *given, childPath) && AlignAfter(child, true, true);
            else
                ok = Copy(child, false) && Emit(child, *given, childPath);
            if (!ok)
                return false;
        }
        return true;
    }

private:
    static bool IsPlainRecord(TypeTreeIterator node)
    {
        // References and wrapped arrays have children too, but their source form is not an object
        // of those children, so Patch must not merge into them.
        return !node.Children().IsNull() && WrappedArray(node).IsNull() && !IsReferenceNode(node);
    }

    bool Fail(const std::string& path, const std::string& problem)
    {
        // The text reads "field m_Color.r: ..." with a path and is the bare problem without one.
        // Always returns false, so a caller can fail and return in one statement.
        m_Problem = path.empty() ? problem : "field " + path + ": " + problem;
        return false;
    }

    bool CheckKeys(TypeTreeIterator record, const SourceValue& fields, const std::string& path)
    {
        // Every key must name a direct child of the record. The first one that does not ends the
        // walk, with the accepted names in the message.
        for (SourceValue::const_iterator it = fields.begin(); it != fields.end(); ++it)
        {
            bool known = false;
            for (TypeTreeIterator child = record.Children(); !child.IsNull() && !known; child = child.Next())
                known = it.key() == child.Name();
            if (!known)
                return Fail(JoinFieldPath(path, it.key().c_str()),
                            "unknown field of " + std::string(record.Type()) + " (fields: " + FieldNames(record) + ")");
        }
        return true;
    }

    bool AlignAfter(TypeTreeIterator node, bool in, bool out)
    {
        // The two buffers are padded separately because their positions part as soon as a list or
        // string changes length. Each flag says whether the node has just been passed in that
        // buffer. An output that ends at 7 bytes gets one zero and goes on at 8; a node without
        // the align flag gets no padding.
        if ((node.GetNode().m_MetaFlag & kMetaFlagAlignBytes) == 0)
            return true;
        if (in)
            m_InPosition = AlignPosition4(uint32_t(m_InPosition));
        if (out)
            while (m_Out.size() % 4 != 0)
                m_Out.push_back(0);
        return true;
    }

    bool ReadIn(void* to, size_t size)
    {
        // The size is compared first so that the unsigned subtraction cannot wrap below zero.
        if (size > m_In.size() || m_InPosition > m_In.size() - size)
            return Fail("", "the object's own data does not match its layout");
        memcpy(to, m_In.data() + m_InPosition, size);
        m_InPosition += size;
        return true;
    }

    void Write(const void* data, size_t size)
    {
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        m_Out.insert(m_Out.end(), bytes, bytes + size);
    }

    // Steps over the node in `in`, copying it to `out` when `write`.
    bool Copy(TypeTreeIterator node, bool write)
    {
        // Recurses by shape: array, leaf or record. References and strings need no case of their
        // own, since their old bytes are carried over as they are.
        const TypeTreeNode& stored = node.GetNode();
        if (stored.m_IsArray)
        {
            int32_t count = 0;
            // A negative count must stop here: the cast to size_t below would turn it into a huge
            // length.
            if (!ReadIn(&count, 4) || count < 0)
                return Fail("", "the object's own data does not match its layout");
            if (write)
                Write(&count, 4);
            // The array's first child stands for the count just read; the second describes one
            // element and serves for all of them.
            TypeTreeIterator element = node.Children().IsNull() ? TypeTreeIterator() : node.Children().Next();
            if (element.IsNull())
                return Fail("", "the object's own layout has an array without elements");
            const TypeTreeNode& elementNode = element.GetNode();
            // Elements of fixed size without alignment lie back to back, so the whole block is
            // taken at once: 100 elements of 4 bytes are 400 bytes. Elements with children or the
            // align flag may have padding between them and are walked one by one.
            if (element.Children().IsNull() && elementNode.m_ByteSize >= 0 &&
                (elementNode.m_MetaFlag & kMetaFlagAlignBytes) == 0)
            {
                const size_t bytes = size_t(count) * size_t(elementNode.m_ByteSize);
                if (bytes > m_In.size() - m_InPosition)
                    return Fail("", "the object's own data does not match its layout");
                if (write)
                    Write(m_In.data() + m_InPosition, bytes);
                m_InPosition += bytes;
            }
            else
            {
                for (int32_t i = 0; i < count; ++i)
                    if (!Copy(element, write))
                        return false;
            }
        }
        else if (node.Children().IsNull())
        {
            if (stored.m_ByteSize < 0)
                return Fail("", "the object's own layout has a field of unknown size");
            if (size_t(stored.m_ByteSize) > m_In.size() - m_InPosition)
                return Fail("", "the object's own data does not match its layout");
            if (write)
                Write(m_In.data() + m_InPosition, size_t(stored.m_ByteSize));
            m_InPosition += size_t(stored.m_ByteSize);
        }
        else
        {
            for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
                if (!Copy(child, write))
                    return false;
        }
        // Padding follows the node's content. The input is always stepped past it, while the
        // output is padded only if the content was written.
        return AlignAfter(node, true, write);
    }

    // Writes the node's zero value: 0, false, empty, none.
    void Zero(TypeTreeIterator node)
    {
        // Touches the output alone, since a new value has no old bytes behind it. An array's zero
        // is just a count of 0, with no elements after it.
        const TypeTreeNode& stored = node.GetNode();
        if (stored.m_IsArray)
        {
            const int32_t count = 0;
            Write(&count, 4);
        }
        else if (node.Children().IsNull())
        {
            for (int32_t i = 0; i < stored.m_ByteSize; ++i)
                m_Out.push_back(0);
        }
        else
        {
            for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
                Zero(child);
        }
        AlignAfter(node, false, true);
    }

    // A rotation is given whole: as {"euler": [x, y, z]} in degrees (turned
    // about z, then x, then y, as transforms turn), or as four numbers of a
    // quaternion of unit length. A quaternion of another length is no
    // rotation: stored as it is it would scale and skew what it turns, so it
    // is refused rather than quietly normalised.
    static bool IsRotation(TypeTreeIterator node) { return strcmp(node.Type(), "Quaternionf") == 0; }
    // True even when other keys stand beside "euler", so that RotationValue can answer with its
    // own message instead of an unknown field.
    static bool IsEulerValue(const SourceValue& value) { return value.is_object() && value.contains("euler"); }

    bool RotationValue(const SourceValue& value, const std::string& path, SourceValue& out)
    {
        // Turns the angles into the four-number list that EmitRecord takes; other forms pass
        // through as they are, once a list of four numbers has had its length checked.
        if (IsEulerValue(value))
        {
            const SourceValue& euler = value["euler"];
            if (value.size() != 1 || !euler.is_array() || euler.size() != 3 || !euler[0].is_number() ||
                !euler[1].is_number() || !euler[2].is_number())
                return Fail(path, "{\"euler\": [x, y, z]} gives a rotation by three angles in degrees, and nothing else");
            const float toRadians = float(M_PI / 180.0);
            const Quaternionf q = EulerToQuaternion(Vector3f(euler[0].get<float>() * toRadians,
                                                             euler[1].get<float>() * toRadians,
                                                             euler[2].get<float>() * toRadians));
            // EmitRecord assigns a list by position, so this order has to be that of the record's
            // children. As an example, [0, 90, 0] becomes about [0, 0.707, 0, 0.707].
            out = SourceValue::array({q.x, q.y, q.z, q.w});
            return true;
        }
        out = value;
        if (!value.is_array() || value.size() != 4)
            return true; // the record's own rules apply
        double squared = 0.0;
        for (const SourceValue& component : value)
        {
            // Left for EmitLeaf to refuse, which can name the component at fault in its path.
            if (!component.is_number())
                return true;
            squared += component.get<double>() * component.get<double>();
        }
        const double kTolerance = 1e-2; // rounded figures such as [0.4, 0, 0, 0.92] pass
        // [0.4, 0, 0, 0.92] has squares adding up to 1.0064 and a length of about 1.003, within
        // 0.01 of 1, and is stored as given. [0, 0, 0, 2] has length 2 and is refused.
        if (std::fabs(std::sqrt(squared) - 1.0) > kTolerance)
            return Fail(path, "the quaternion " + value.dump() + " has length " + std::to_string(std::sqrt(squared)) +
                                  ", not 1: give a unit quaternion [x, y, z, w] or {\"euler\": [x, y, z]} in degrees");
        return true;
    }

    // A colour packed into one word, red in its low byte (a text mesh's, a
    // line's): written as the other colours are, [r, g, b, a] from 0 to 1.
    static bool IsPackedColor(TypeTreeIterator node)
    {
        // The shape counts as well as the name: only a record with the single child "rgba" is
        // packed. Any other ColorRGBA is handled as an ordinary record.
        TypeTreeIterator word = node.Children();
        return strcmp(node.Type(), "ColorRGBA") == 0 && !word.IsNull() && word.Next().IsNull() &&
               strcmp(word.Name(), "rgba") == 0;
    }

    bool PackedColorValue(const SourceValue& value, const std::string& path, SourceValue& out)
    {
        uint32_t word = 0;
        // Checked first, so the loop never indexes a list that is too short.
        bool ok = value.size() == 4;
        for (size_t i = 0; ok && i < 4; ++i)
        {
            ok = value[i].is_number() && value[i].get<double>() >= 0.0 && value[i].get<double>() <= 1.0;
            // Each component takes eight bits, the first one lowest. [1, 0.5, 0, 1] gives the
            // bytes 255, 128 (127.5 rounds up), 0 and 255, which make the word 0xFF0080FF.
            if (ok)
                word |= uint32_t(std::lround(value[i].get<double>() * 255.0)) << (8 * i);
        }
        if (!ok)
            return Fail(path, "expects [r, g, b, a] of numbers from 0 to 1 (or the packed word [rgba]), got " + value.dump());
        // A list of one is the record's own form, so Emit does not convert it a second time.
        out = SourceValue::array({word});
        return true;
    }

    // Writes the node from the source value alone.
    bool Emit(TypeTreeIterator node, const SourceValue& value, const std::string& path)
    {
        // A list of one value is taken as the packed word itself and goes on to EmitRecord; a list
        // of any other length, even an empty one, has to be a colour.
        if (IsPackedColor(node) && value.is_array() && value.size() != 1)
        {
            SourceValue word;
            return PackedColorValue(value, path, word) && Emit(node, word, path);
        }
        if (IsRotation(node))
        {
            SourceValue rotation;
            if (!RotationValue(value, path, rotation))
                return false;
            return EmitRecord(node, rotation, path) && AlignAfter(node, false, true);
        }
        bool ok;
        TypeTreeIterator array = WrappedArray(node);
        // Asked before the record case, because a reference also has children and would otherwise
        // be filled from an object or a list of two values.
        if (IsReferenceNode(node))
            ok = EmitReference(node, value, path);
        else if (!array.IsNull())
        {
            ok = EmitArray(array, value, path);
            // The array inside a wrapper never passes through Emit as a node, so its own alignment
            // is done here, before the wrapper's. A bare array is aligned by the last line alone.
            if (ok && array != node)
                AlignAfter(array, false, true);
        }
        else if (node.Children().IsNull())
            ok = EmitLeaf(node, value, path);
        else
            ok = EmitRecord(node, value, path);
        return ok && AlignAfter(node, false, true);
    }

    bool EmitRecord(TypeTreeIterator node, const SourceValue& value, const std::string& path)
    {
        if (value.is_object())
        {
            if (!CheckKeys(node, value, path))
                return false;
            for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
            {
                SourceValue::const_iterator given = value.find(child.Name());
                // Unlike Patch, this has no old value to keep: in a list of vectors the element
                // {"x": 1} gets y and z of 0.
                if (given == value.end())
                    Zero(child);
                else if (!Emit(child, *given, JoinFieldPath(path, child.Name())))
                    return false;
            }
            return true;
        }
        if (value.is_array())
        {
            size_t count = 0;
            for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
                ++count;
            // A list is matched to the children by position, so a shorter one cannot mean "leave
            // the rest": two values for a record of three fields are refused.
            if (value.size() != count)
                return Fail(path, "expects " + std::to_string(count) + " values (" + FieldNames(node) + "), got " +
                                      std::to_string(value.size()));
            size_t index = 0;
            for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next(), ++index)
                if (!Emit(child, value[index], JoinFieldPath(path, child.Name())))
                    return false;
            return true;
        }
        return Fail(path, "expects an object of " + std::string(node.Type()) + " fields or a list of them, got " +
                              DescribeSourceValue(value));
    }

    bool EmitArray(TypeTreeIterator array, const SourceValue& value, const std::string& path)
    {
        TypeTreeIterator element = array.Children().IsNull() ? TypeTreeIterator() : array.Children().Next();
        if (element.IsNull())
            return Fail(path, "this field cannot be set");
        // A string is an array whose element is a bare "char". Only then is a source string
        // accepted.
        const bool characters = element.Children().IsNull() && strcmp(element.Type(), "char") == 0;
        if (value.is_string() && characters)
        {
            const std::string& text = value.get_ref<const std::string&>();
            // Counts bytes, not letters: a letter that takes two bytes adds 2. No ending zero is
            // written.
            const int32_t count = int32_t(text.size());
            Write(&count, 4);
            Write(text.data(), text.size());
            return true;
        }
        // Null is refused too; an empty list is given as []. A list for a character array passes,
        // and its elements are then written as one-byte numbers.
        if (!value.is_array())
            return Fail(path, std::string(characters ? "expects a string" : "expects a list") + ", got " +
                                  DescribeSourceValue(value));
        const int32_t count = int32_t(value.size());
        Write(&count, 4);
        // The given list replaces the old one entirely, and the index goes into the path, as in
        // "m_Points[2].x".
        for (size_t i = 0; i < value.size(); ++i)
            if (!Emit(element, value[i], path + "[" + std::to_string(i) + "]"))
                return false;
        return true;
    }

    bool EmitLeaf(TypeTreeIterator node, const SourceValue& value, const std::string& path)
    {
        const int32_t size = node.GetNode().m_ByteSize;
        const LeafKind kind = FindLeafKind(node.Type(), size);
        // Holds the widest leaf; only the first `size` bytes are written at the end.
        uint8_t bytes[8] = {0};
        switch (kind)
        {
            case kLeafBool:
                if (!value.is_boolean())
                    return Fail(path, "expects true or false, got " + std::string(DescribeSourceValue(value)));
                bytes[0] = value.get<bool>() ? 1 : 0;
                break;
            case kLeafSigned:
            case kLeafUnsigned:
            {
                // A byte that holds a flag (a behaviour's m_Enabled) takes true and false too.
                if (size == 1 && value.is_boolean())
                {
                    bytes[0] = value.get<bool>() ? 1 : 0;
                    break;
                }
                // A number held as a fraction is refused even if its value is whole, so nothing is
                // rounded unnoticed.
                if (!value.is_number_integer())
                    return Fail(path, "expects a whole number, got " + std::string(DescribeSourceValue(value)));
                const int bits = size * 8;
                if (kind == kLeafSigned)
                {
                    // Has to come before the conversion to int64_t, where a value above INT64_MAX
                    // could turn negative and pass the range check.
                    if (value.is_number_unsigned() && value.get<uint64_t>() > uint64_t(INT64_MAX))
                        return Fail(path, "the number is out of range for " + std::string(node.Type()));
                    const int64_t number = value.get<int64_t>();
                    // For 16 bits the range is -32768 to 32767. The 64-bit limits are named
                    // outright because the shift by 63 would overflow the signed type.
                    const int64_t low = bits == 64 ? INT64_MIN : -(int64_t(1) << (bits - 1));
                    const int64_t high = bits == 64 ? INT64_MAX : (int64_t(1) << (bits - 1)) - 1;
                    if (number < low || number > high)
                        return Fail(path, "the number is out of range for " + std::string(node.Type()));
                    if (number < 0 && IsCountName(node.Name()))
                        return Fail(path, "a count cannot be negative");
                    memcpy(bytes, &number, size_t(size)); // little-endian: the low bytes
                }
                else
                {
                    // Negative numbers stop here, before a conversion could wrap them into large
                    // positive ones. The word from PackedColorValue passes because it is built
                    // from a uint32_t.
                    if (!value.is_number_unsigned())
                        return Fail(path, "the number is out of range for " + std::string(node.Type()));
                    const uint64_t number = value.get<uint64_t>();
                    // The width is tested first because shifting by 64 is undefined. For 8 bits
                    // the highest value taken is 255.
                    if (bits < 64 && number > ((uint64_t(1) << bits) - 1))
                        return Fail(path, "the number is out of range for " + std::string(node.Type()));
                    memcpy(bytes, &number, size_t(size));
                }
                break;
            }
            case kLeafFloat:
            {
                if (!value.is_number())
                    return Fail(path, "expects a number, got " + std::string(DescribeSourceValue(value)));
                const double number = value.get<double>();
                // Refuses 1e39, say, which a float cannot hold. A finite number below the limit
                // may still lose digits in the conversion.
                if (size == 4 && std::fabs(number) > double(std::numeric_limits<float>::max()))
                    return Fail(path, "the number is out of range for float");
                if (size == 4)
                {
                    const float single = float(number);
                    memcpy(bytes, &single, 4);
                }
                else
                    memcpy(bytes, &number, 8);
                break;
            }
            case kLeafUnknown:
                return Fail(path, "fields of type " + std::string(node.Type()) + " cannot be set from sources");
        }
        Write(bytes, size_t(size));
        return true;
    }

    bool EmitReference(TypeTreeIterator node, const SourceValue& value, const std::string& path)
    {
        // Null leaves this at 0, the stored form of "none", and skips the resolver and the class
        // checks.
        int32_t instanceID = 0;
        if (!value.is_null())
        {
            // "PPtr<Transform>" takes a Transform or a class derived from it, as
            // does a script's field "PPtr<$Transform>"; a script's field of a
            // class the registry does not know (a script class) takes objects
            // whose managed class is that class or derives from it.
            const std::string type(node.Type());
            // Drops the five characters of "PPtr<" and the closing ">": "PPtr<Transform>" has 15
            // characters, and the 9 from position 5 on are "Transform".
            std::string className = type.substr(5, type.size() - 6);
            const bool scriptField = !className.empty() && className[0] == '$';
            if (scriptField)
                className.erase(0, 1);
            // This is -1 for a name the registry does not know. The resolver gets it as well, and
            // it decides which of the two class checks below applies.
            const int classID = Object::GetClassIDByName(className.c_str());
            Object* target = nullptr;
            std::string problem;
            // On success the resolver must have set the target, which is used below without a null
            // test.
            if (!m_Resolver.Resolve(value, classID, target, problem))
                return Fail(path, problem);
            if (classID != -1 && !target->IsDerivedFrom(classID))
                return Fail(path, "expects a reference to a " + className + ", got a " + target->GetClassName());
            if (classID == -1 && scriptField && !className.empty() && !ManagedClassMatches(*target, className))
                return Fail(path, "expects a reference to a " + className + ", got a " + ManagedClassName(*target) +
                                      " (the player would read it as none)");
            instanceID = target->GetInstanceID();
        }
        // In this in-memory form the first number carries the instance ID and the second stays 0.
        // Together they are 12 bytes, and the size must fit the node's two children or all later
        // fields would shift.
        const int64_t pathID = 0;
        Write(&instanceID, 4);
        Write(&pathID, 8);
        return true;
    }

    const dynamic_array<uint8_t>& m_In;
    // The first input byte not yet passed. Copy moves it on for every field, given or not.
    size_t m_InPosition;
    dynamic_array<uint8_t> m_Out;
    SourceReferenceResolver& m_Resolver;
    // Set by Fail and meaningful only after Patch has returned false.
    std::string m_Problem;
};
}

// Returns string literals, so the pointer stays valid and needs no freeing. The words are chosen
// to follow "got" in a message.
const char* DescribeSourceValue(const SourceValue& value)
{
    switch (value.type())
    {
        case SourceValue::value_t::null: return "null";
        case SourceValue::value_t::boolean: return "true or false";
        case SourceValue::value_t::string: return "a string";
        case SourceValue::value_t::array: return "a list";
        case SourceValue::value_t::object: return "an object";
        case SourceValue::value_t::number_float: return "a number with a fraction";
        case SourceValue::value_t::number_integer:
        case SourceValue::value_t::number_unsigned: return "a whole number";
        default: return "a value";
    }
}

bool ClassHasSourceFields(Object& object)
{
    TypeTree tree;
    GenerateTypeTree(object, tree, kSourceFieldFlags);
    // A root without children has no field a source could name.
    return !tree.Root().Children().IsNull();
}

bool ApplySourceFields(Object& object, const SourceValue& fields, SourceReferenceResolver& resolver, std::string& problem)
{
    if (!fields.is_object())
    {
        problem = std::string("\"fields\" expects an object, got ") + DescribeSourceValue(fields);
        return false;
    }
    // With nothing to set, the object is neither written nor read back.
    if (fields.empty())
        return true;
    TypeTree tree;
    GenerateTypeTree(object, tree, kSourceFieldFlags);
    dynamic_array<uint8_t> current(kMemTempAlloc);
    if (!WriteObjectToVector(object, current, kSourceFieldFlags))
    {
        problem = "the object's current values cannot be written";
        return false;
    }
    SourceFieldWalk walk(current, resolver);
    // The resolver may be called during this walk, but the object itself is not changed until the
    // read below.
    if (!walk.Patch(tree.Root(), fields, std::string()))
    {
        problem = walk.Problem();
        return false;
    }
    // Patch has passed every field of the tree, so bytes left over mean that tree and data
    // disagree and the output may be misplaced. It must not reach the object.
    if (walk.InPosition() != current.size())
    {
        problem = "the object's own data does not match its layout";
        return false;
    }
    if (!ReadObjectFromVector(object, walk.Out(), kSourceFieldFlags))
    {
        problem = "the object cannot read the values back";
        return false;
    }
    return true;
}

// Gives callers the tree made with the flags ApplySourceFields uses, so that field names and types
// listed from it are the ones the walk will meet.
void GenerateSourceFieldTree(Object& object, TypeTree& tree)
{
    GenerateTypeTree(object, tree, kSourceFieldFlags);
}

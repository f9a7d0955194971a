/*
 * Checks a .NET assembly held in memory, from its executable headers down to single IL
 * instructions, and stops with a message at the first rule that is broken. CheckAssemblyImage
 * builds an ImageCheck, whose Run chains the steps in a fixed order because each reads through
 * what the earlier ones proved. The section table turns RVAs into file offsets, the metadata
 * streams give the heaps, the row counts give the column widths, and after that cells, signatures
 * and method bodies can be read. What is learned goes into an AssemblyImageLayout shared by the
 * steps. SignatureReader works apart from that, on one blob at a time with the row counts alone.
 */
#include "Runtime/Mono/Embedding/AssemblyImageCheck.h"

#include <cstring>
#include <vector>
#include "Runtime/Core/Utilities/Strings/Word.h"

namespace
{
// --- The metadata schema ---------------------------------------------------------

enum ColumnKind : uint8_t
{
    kColumnU8,
    kColumnU16,
    kColumnU32,
    kColumnString,
    kColumnGuid,
    kColumnBlob,
    kColumnIndex, // one row of the table named by `target`
    kColumnList,  // the first row of a run in `target`; one past its last row ends the runs
    kColumnCoded, // a row of one of the tables of the coded index `target`
};

// The values index kCodedIndexes, and a coded column in kTables carries one as its target, so the
// order here and the order of that array have to change together.
enum CodedIndex : uint8_t
{
    kCodedTypeDefOrRef,
    kCodedHasConstant,
    kCodedHasCustomAttribute,
    kCodedHasFieldMarshal,
    kCodedHasDeclSecurity,
    kCodedMemberRefParent,
    kCodedHasSemantics,
    kCodedMethodDefOrRef,
    kCodedMemberForwarded,
    kCodedImplementation,
    kCodedCustomAttributeType,
    kCodedResolutionScope,
    kCodedTypeOrMethodDef,
    kCodedIndexCount
};

// ColumnSize and CheckCell compare against this before they use a tag's table as an index into the
// row counts.
const uint8_t kNoTable = 0xff; // a tag no table answers to

// How a coded index splits: the low tagBits pick an entry of tables and the remaining bits are a
// one-based row. With two tag bits the value 0x0e is tag 2, row 3.
struct CodedIndexSchema
{
    uint8_t tagBits;
    uint8_t tagCount;
    // Sized for the longest list, the custom attribute parents with their 22 tags, which is also
    // why that index needs five tag bits.
    uint8_t tables[22];
};

// A table's position in its list is its tag, so entries cannot be sorted or dropped. The attribute
// type index shows it: the kNoTable places keep MethodDef at tag 2 and MemberRef at tag 3.
const CodedIndexSchema kCodedIndexes[kCodedIndexCount] = {
    {2, 3, {kTableTypeDef, kTableTypeRef, kTableTypeSpec}},
    {2, 3, {kTableField, kTableParam, kTableProperty}},
    {5, 22, {kTableMethodDef, kTableField, kTableTypeRef, kTableTypeDef, kTableParam, kTableInterfaceImpl,
             kTableMemberRef, kTableModule, kTableDeclSecurity, kTableProperty, kTableEvent, kTableStandAloneSig,
             kTableModuleRef, kTableTypeSpec, kTableAssembly, kTableAssemblyRef, kTableFile, kTableExportedType,
             kTableManifestResource, kTableGenericParam, kTableGenericParamConstraint, kTableMethodSpec}},
    {1, 2, {kTableField, kTableParam}},
    {2, 3, {kTableTypeDef, kTableMethodDef, kTableAssembly}},
    {3, 5, {kTableTypeDef, kTableTypeRef, kTableModuleRef, kTableMethodDef, kTableTypeSpec}},
    {1, 2, {kTableEvent, kTableProperty}},
    {1, 2, {kTableMethodDef, kTableMemberRef}},
    {1, 2, {kTableField, kTableMethodDef}},
    {2, 3, {kTableFile, kTableAssemblyRef, kTableExportedType}},
    {3, 5, {kNoTable, kNoTable, kTableMethodDef, kTableMemberRef, kNoTable}},
    {2, 4, {kTableModule, kTableModuleRef, kTableAssemblyRef, kTableTypeRef}},
    {1, 2, {kTableTypeDef, kTableMethodDef}},
};

// One column as it is stored in a row. What target means depends on kind; for numbers and heap
// indexes it stays 0 and is not read.
struct ColumnSchema
{
    const char* name;
    ColumnKind kind;
    uint8_t target = 0; // the table of an index or list, the coded index of a coded column
};

// One metadata table; the name appears in refusals. Nine columns are enough for the widest tables,
// Assembly and AssemblyRef.
struct TableSchema
{
    const char* name;
    uint8_t columnCount;
    ColumnSchema columns[9];
};

// Indexed by table number, so the rows follow the numbering of AssemblyTable, and columns stand in
// stored order because ReadTableLayout adds up their widths to get offsets. Later checks also name
// columns by position, such as column 0 of MethodDef for the RVA, so inserting or moving a column
// changes what they read.
const TableSchema kTables[kAssemblyTableCount] = {
    {"Module", 5, {{"Generation", kColumnU16}, {"Name", kColumnString}, {"Mvid", kColumnGuid},
                   {"EncId", kColumnGuid}, {"EncBaseId", kColumnGuid}}},
    {"TypeRef", 3, {{"ResolutionScope", kColumnCoded, kCodedResolutionScope}, {"TypeName", kColumnString},
                    {"TypeNamespace", kColumnString}}},
    {"TypeDef", 6, {{"Flags", kColumnU32}, {"TypeName", kColumnString}, {"TypeNamespace", kColumnString},
                    {"Extends", kColumnCoded, kCodedTypeDefOrRef}, {"FieldList", kColumnList, kTableField},
                    {"MethodList", kColumnList, kTableMethodDef}}},
    {"FieldPtr", 1, {{"Field", kColumnIndex, kTableField}}},
    {"Field", 3, {{"Flags", kColumnU16}, {"Name", kColumnString}, {"Signature", kColumnBlob}}},
    {"MethodPtr", 1, {{"Method", kColumnIndex, kTableMethodDef}}},
    {"MethodDef", 6, {{"RVA", kColumnU32}, {"ImplFlags", kColumnU16}, {"Flags", kColumnU16}, {"Name", kColumnString},
                      {"Signature", kColumnBlob}, {"ParamList", kColumnList, kTableParam}}},
    {"ParamPtr", 1, {{"Param", kColumnIndex, kTableParam}}},
    {"Param", 3, {{"Flags", kColumnU16}, {"Sequence", kColumnU16}, {"Name", kColumnString}}},
    {"InterfaceImpl", 2, {{"Class", kColumnIndex, kTableTypeDef}, {"Interface", kColumnCoded, kCodedTypeDefOrRef}}},
    {"MemberRef", 3, {{"Class", kColumnCoded, kCodedMemberRefParent}, {"Name", kColumnString},
                      {"Signature", kColumnBlob}}},
    {"Constant", 4, {{"Type", kColumnU8}, {"Padding", kColumnU8}, {"Parent", kColumnCoded, kCodedHasConstant},
                     {"Value", kColumnBlob}}},
    {"CustomAttribute", 3, {{"Parent", kColumnCoded, kCodedHasCustomAttribute},
                            {"Type", kColumnCoded, kCodedCustomAttributeType}, {"Value", kColumnBlob}}},
    {"FieldMarshal", 2, {{"Parent", kColumnCoded, kCodedHasFieldMarshal}, {"NativeType", kColumnBlob}}},
    {"DeclSecurity", 3, {{"Action", kColumnU16}, {"Parent", kColumnCoded, kCodedHasDeclSecurity},
                         {"PermissionSet", kColumnBlob}}},
    {"ClassLayout", 3, {{"PackingSize", kColumnU16}, {"ClassSize", kColumnU32},
                        {"Parent", kColumnIndex, kTableTypeDef}}},
    {"FieldLayout", 2, {{"Offset", kColumnU32}, {"Field", kColumnIndex, kTableField}}},
    {"StandAloneSig", 1, {{"Signature", kColumnBlob}}},
    {"EventMap", 2, {{"Parent", kColumnIndex, kTableTypeDef}, {"EventList", kColumnList, kTableEvent}}},
    {"EventPtr", 1, {{"Event", kColumnIndex, kTableEvent}}},
    {"Event", 3, {{"EventFlags", kColumnU16}, {"Name", kColumnString},
                  {"EventType", kColumnCoded, kCodedTypeDefOrRef}}},
    {"PropertyMap", 2, {{"Parent", kColumnIndex, kTableTypeDef}, {"PropertyList", kColumnList, kTableProperty}}},
    {"PropertyPtr", 1, {{"Property", kColumnIndex, kTableProperty}}},
    {"Property", 3, {{"Flags", kColumnU16}, {"Name", kColumnString}, {"Type", kColumnBlob}}},
    {"MethodSemantics", 3, {{"Semantics", kColumnU16}, {"Method", kColumnIndex, kTableMethodDef},
                            {"Association", kColumnCoded, kCodedHasSemantics}}},
    {"MethodImpl", 3, {{"Class", kColumnIndex, kTableTypeDef}, {"MethodBody", kColumnCoded, kCodedMethodDefOrRef},
                       {"MethodDeclaration", kColumnCoded, kCodedMethodDefOrRef}}},
    {"ModuleRef", 1, {{"Name", kColumnString}}},
    {"TypeSpec", 1, {{"Signature", kColumnBlob}}},
    {"ImplMap", 4, {{"MappingFlags", kColumnU16}, {"MemberForwarded", kColumnCoded, kCodedMemberForwarded},
                    {"ImportName", kColumnString}, {"ImportScope", kColumnIndex, kTableModuleRef}}},
    {"FieldRVA", 2, {{"RVA", kColumnU32}, {"Field", kColumnIndex, kTableField}}},
    {"EncLog", 2, {{"Token", kColumnU32}, {"FuncCode", kColumnU32}}},
    {"EncMap", 1, {{"Token", kColumnU32}}},
    {"Assembly", 9, {{"HashAlgId", kColumnU32}, {"MajorVersion", kColumnU16}, {"MinorVersion", kColumnU16},
                     {"BuildNumber", kColumnU16}, {"RevisionNumber", kColumnU16}, {"Flags", kColumnU32},
                     {"PublicKey", kColumnBlob}, {"Name", kColumnString}, {"Culture", kColumnString}}},
    {"AssemblyProcessor", 1, {{"Processor", kColumnU32}}},
    {"AssemblyOS", 3, {{"OSPlatformID", kColumnU32}, {"OSMajorVersion", kColumnU32}, {"OSMinorVersion", kColumnU32}}},
    {"AssemblyRef", 9, {{"MajorVersion", kColumnU16}, {"MinorVersion", kColumnU16}, {"BuildNumber", kColumnU16},
                        {"RevisionNumber", kColumnU16}, {"Flags", kColumnU32}, {"PublicKeyOrToken", kColumnBlob},
                        {"Name", kColumnString}, {"Culture", kColumnString}, {"HashValue", kColumnBlob}}},
    {"AssemblyRefProcessor", 2, {{"Processor", kColumnU32}, {"AssemblyRef", kColumnIndex, kTableAssemblyRef}}},
    {"AssemblyRefOS", 4, {{"OSPlatformID", kColumnU32}, {"OSMajorVersion", kColumnU32},
                          {"OSMinorVersion", kColumnU32}, {"AssemblyRef", kColumnIndex, kTableAssemblyRef}}},
    {"File", 3, {{"Flags", kColumnU32}, {"Name", kColumnString}, {"HashValue", kColumnBlob}}},
    {"ExportedType", 5, {{"Flags", kColumnU32}, {"TypeDefId", kColumnU32}, {"TypeName", kColumnString},
                         {"TypeNamespace", kColumnString}, {"Implementation", kColumnCoded, kCodedImplementation}}},
    {"ManifestResource", 4, {{"Offset", kColumnU32}, {"Flags", kColumnU32}, {"Name", kColumnString},
                             {"Implementation", kColumnCoded, kCodedImplementation}}},
    {"NestedClass", 2, {{"NestedClass", kColumnIndex, kTableTypeDef}, {"EnclosingClass", kColumnIndex, kTableTypeDef}}},
    {"GenericParam", 4, {{"Number", kColumnU16}, {"Flags", kColumnU16}, {"Owner", kColumnCoded, kCodedTypeOrMethodDef},
                         {"Name", kColumnString}}},
    {"MethodSpec", 2, {{"Method", kColumnCoded, kCodedMethodDefOrRef}, {"Instantiation", kColumnBlob}}},
    {"GenericParamConstraint", 2, {{"Owner", kColumnIndex, kTableGenericParam},
                                   {"Constraint", kColumnCoded, kCodedTypeDefOrRef}}},
};

// --- Reading -----------------------------------------------------------------------

uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
// Joins single bytes, low byte first, so the address needs no alignment and the host's byte order
// does not matter. The top byte is widened to unsigned before the shift, as a value from 0x80 up
// would not fit a signed int after it.
uint32_t ReadU32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

// Whether [offset, offset + length) lies inside [0, limit), without overflow.
bool Fits(uint64_t offset, uint64_t length, uint64_t limit) { return offset <= limit && length <= limit - offset; }

// --- Signatures ----------------------------------------------------------------------

enum SignatureKind : uint8_t
{
    // The order matches kSignatureNames, which CheckBlobContents indexes by kind to word its
    // refusal.
    kSignatureField,
    kSignatureMethodDef,
    kSignatureMemberRef,
    kSignatureProperty,
    kSignatureStandAlone,
    kSignatureTypeSpec,
    kSignatureMethodSpec,
    kAttributeValue,
    kPermissionSet,
};

// What each kind is called in a refusal.
const char* const kSignatureNames[] = {
    "a field signature",
    "a method signature",
    "a field or method signature",
    "a property signature",
    "a locals or call-site signature",
    "a type signature",
    "a generic instantiation",
    "an attribute value with its prolog",
    "a permission set",
};

// Element types of signatures.
enum : uint8_t
{
    // The primitive codes 0x02 to 0x0d have no names here; TypeBody takes them as a range in its
    // default case.
    kElementVoid = 0x01,
    kElementString = 0x0e,
    kElementPointer = 0x0f,
    kElementByRef = 0x10,
    kElementValueType = 0x11,
    kElementClass = 0x12,
    kElementVar = 0x13,
    kElementArray = 0x14,
    kElementGenericInstance = 0x15,
    kElementTypedByRef = 0x16,
    kElementNativeInt = 0x18,
    kElementNativeUInt = 0x19,
    kElementFunctionPointer = 0x1b,
    kElementObject = 0x1c,
    kElementSZArray = 0x1d,
    kElementMethodVar = 0x1e,
    kElementRequiredModifier = 0x1f,
    kElementOptionalModifier = 0x20,
    kElementSentinel = 0x41,
    kElementPinned = 0x45,
};

// The first byte of a blob tells fields, locals, properties and instantiations apart. Any other
// first byte is left to Method as a calling convention where the kind allows a method.
const uint8_t kSignatureFieldKind = 0x06;
const uint8_t kSignatureLocalsKind = 0x07;
const uint8_t kSignaturePropertyKind = 0x08;
const uint8_t kSignatureInstantiationKind = 0x0a;
// These two are flag bits combined with the kind in the first byte: 0x28 is a property with an
// instance receiver, 0x08 one without.
const uint8_t kSignatureGenericFlag = 0x10;
const uint8_t kSignatureHasThisFlag = 0x20;
// Bounds the recursion of Type, which would otherwise go one level deeper for each byte of a blob
// made of array or pointer marks. The innermost type counts too: 63 arrays around an int read, 64
// are refused.
const int kSignatureDepthLimit = 64; // types nested in types

// Reads one signature blob by the grammar of its kind; false at anything
// the grammar does not allow, at a type token naming no row and at the end
// of the blob.
class SignatureReader
{
public:
    // Keeps the pointers without copying, so the blob and the row counts must outlive the reader.
    // rows is indexed by table number.
    SignatureReader(const uint8_t* data, uint32_t length, const uint32_t* rows)
        : m_At(data), m_End(data + length), m_Rows(rows)
    {
    }

    // Picks the grammar for the kind. Where one column may hold several forms, the first byte is
    // peeked at and not consumed, so the chosen branch can read it again from the start.
    bool Read(SignatureKind kind)
    {
        uint8_t first = 0;
        switch (kind)
        {
            case kSignatureField: return Byte(first) && first == kSignatureFieldKind && Type(false, true);
            case kSignatureMethodDef: return Method(false);
            // A member reference names a field or a method. A blob starting with 0x06 is a field;
            // everything else has to read as a method, and an empty blob fails there at its first
            // byte.
            case kSignatureMemberRef: return Peek(kSignatureFieldKind) ? Read(kSignatureField) : Method(false);
            case kSignatureProperty: return Property();
            // Three forms share this table: locals (0x07), a field (0x06) and a call site. Only
            // the last may use the unmanaged calling conventions, hence the true given to Method.
            case kSignatureStandAlone:
                if (Peek(kSignatureLocalsKind))
                    return Locals();
                return Peek(kSignatureFieldKind) ? Read(kSignatureField) : Method(true);
            case kSignatureTypeSpec: return Type(false, false);
            case kSignatureMethodSpec: return Byte(first) && first == kSignatureInstantiationKind && Arguments();
            // The length is tested first, so the two bytes are read only when they exist. The
            // bytes after the prolog depend on the attribute's constructor and are not decoded
            // here.
            case kAttributeValue: return m_End - m_At >= 2 && m_At[0] == 0x01 && m_At[1] == 0x00;
            case kPermissionSet: return PermissionSet();
        }
        return false;
    }

private:
    // Takes one byte, or leaves value untouched and returns false at the end of the blob. Reads
    // that consume unknown bytes come through here, which keeps m_At from passing m_End.
    bool Byte(uint8_t& value)
    {
        if (m_At == m_End)
            return false;
        value = *m_At++;
        return true;
    }

    // False at the end of the blob, so loops and branches built on it stop there without a test of
    // their own.
    bool Peek(uint8_t value) const { return m_At < m_End && *m_At == value; }

    // Decodes the variable-length integer of metadata blobs. The top bits of the first byte give a
    // length of one, two or four bytes, and the rest follows high byte first: 0x81 0x2c is 0x01 <<
    // 8 | 0x2c, or 300. First bytes from 0xe0 up start no number and are refused. On failure value
    // may hold a partial result.
    bool Compressed(uint32_t& value)
    {
        uint8_t first = 0;
        if (!Byte(first))
            return false;
        int more = 0;
        if ((first & 0x80) == 0)
            value = first;
        else if ((first & 0xc0) == 0x80)
            value = first & 0x3fu, more = 1;
        else if ((first & 0xe0) == 0xc0)
            value = first & 0x1fu, more = 3;
        else
            return false;
        for (uint8_t next = 0; more > 0; --more)
        {
            if (!Byte(next))
                return false;
            value = value << 8 | next;
        }
        return true;
    }

    // A row of the TypeDef, TypeRef or TypeSpec table.
    bool TypeToken()
    {
        // The order is the tag order of the encoding: the low two bits pick the table, the rest is
        // the row. The value 0x0d is tag 1, row 3, so row 3 of TypeRef. The name hides the schema
        // array kTables inside this function.
        static const uint8_t kTables[] = {kTableTypeDef, kTableTypeRef, kTableTypeSpec};
        uint32_t value = 0;
        if (!Compressed(value) || (value & 3) == 3)
            return false;
        const uint32_t row = value >> 2;
        // A signature has no way to say "no type", so row 0 is refused here, while CheckCell lets
        // a coded column hold it.
        return row != 0 && row <= m_Rows[kTables[value & 3]];
    }

    // Steps over any number of custom modifiers, each a mark and a type token. Having none is
    // fine, so false means a bad token.
    bool Modifiers()
    {
        while (Peek(kElementRequiredModifier) || Peek(kElementOptionalModifier))
        {
            ++m_At;
            if (!TypeToken())
                return false;
        }
        return true;
    }

    // Entry for every nested type, so the depth is counted in one place. allowVoid is true for
    // return types and pointer targets, allowByRef where a reference may stand, such as
    // parameters, locals and fields. At the limit the count is not lowered again, which has no
    // effect because a refusal ends the whole read.
    bool Type(bool allowVoid, bool allowByRef)
    {
        if (++m_Depth > kSignatureDepthLimit)
            return false;
        const bool read = TypeBody(allowVoid, allowByRef);
        --m_Depth;
        return read;
    }

    // Reads one type after its modifiers. Composite types recurse through Type, not through this
    // method, so that the depth limit applies to them.
    bool TypeBody(bool allowVoid, bool allowByRef)
    {
        if (!Modifiers())
            return false;
        // The type behind the reference is read with both permissions off, so a reference to a
        // reference and a reference to void are refused. Modifiers may follow the mark, since the
        // inner call reads them again.
        if (allowByRef && Peek(kElementByRef))
        {
            ++m_At;
            return Type(false, false);
        }
        uint8_t element = 0;
        if (!Byte(element))
            return false;
        uint32_t count = 0;
        switch (element)
        {
            case kElementVoid: return allowVoid;
            case kElementTypedByRef:
            case kElementString:
            case kElementNativeInt:
            case kElementNativeUInt:
            case kElementObject: return true;
            // The one nested type that may be void, for void*.
            case kElementPointer: return Type(true, false);
            case kElementValueType:
            case kElementClass: return TypeToken();
            case kElementVar:
            case kElementMethodVar: return Compressed(count);
            case kElementSZArray: return Type(false, false);
            // A function pointer holds a whole method signature. Its return and parameter types
            // pass through Type again, so nesting by way of function pointers counts towards the
            // depth limit.
            case kElementFunctionPointer: return Method(true);
            case kElementArray:
            {
                // The element, the rank, the sizes and the lower bounds.
                uint32_t rank = 0, value = 0;
                // For int[,] the bytes after the array mark are 08 02 00 00: element int, rank 2,
                // no sizes, no lower bounds. A rank of 0 is no array.
                if (!Type(false, false) || !Compressed(rank) || rank == 0 || !Compressed(count))
                    return false;
                // The count comes from the blob and may be huge, but each turn consumes at least
                // one byte or fails, so the loop ends with the blob at the latest.
                for (uint32_t i = 0; i < count; ++i)
                    if (!Compressed(value))
                        return false;
                if (!Compressed(count))
                    return false;
                // Lower bounds are signed, but their length is encoded as for unsigned numbers, so
                // Compressed steps over them correctly; the value itself is not used.
                for (uint32_t i = 0; i < count; ++i)
                    if (!Compressed(value))
                        return false;
                return true;
            }
            // The mark is followed by class or value type, the generic type's token and its
            // arguments. A generic class over int reads as 15 12, the token, then 01 08.
            case kElementGenericInstance:
            {
                uint8_t kind = 0;
                return Byte(kind) && (kind == kElementClass || kind == kElementValueType) && TypeToken() && Arguments();
            }
            // Everything else is refused, including the pinned and sentinel marks, which Locals
            // and Method consume before they ask for a type.
            default: return element >= 0x02 && element <= 0x0d; // bool to double
        }
    }

    // The binary form ('.', a count, then per attribute its type name and
    // its properties' bytes, each with its length); the older form is text.
    bool PermissionSet()
    {
        // An empty blob takes this path too, as Peek is false at its end.
        if (!Peek('.'))
            return true;
        ++m_At;
        uint32_t count = 0;
        if (!Compressed(count))
            return false;
        // The first length-prefixed run is the attribute's type name, the second its properties;
        // both are stepped over without a look at their contents.
        for (uint32_t i = 0; i < count; ++i)
            if (!Bytes() || !Bytes())
                return false;
        return true;
    }

    // A length, then that many bytes.
    bool Bytes()
    {
        uint32_t length = 0;
        // Compares with what is left before moving, so m_At is never advanced beyond m_End,
        // however large the length is.
        if (!Compressed(length) || length > uint32_t(m_End - m_At))
            return false;
        m_At += length;
        return true;
    }

    // A count from 1, then that many types.
    bool Arguments()
    {
        uint32_t count = 0;
        // An instantiation without arguments has no meaning, so 0 is refused, unlike the parameter
        // count of a method.
        if (!Compressed(count) || count == 0)
            return false;
        for (uint32_t i = 0; i < count; ++i)
            if (!Type(false, false))
                return false;
        return true;
    }

    // The calling convention (any of the unmanaged ones for a stand-alone
    // signature), the generic parameter count, the parameter count, the
    // return type and the parameters, with a sentinel before the extra
    // arguments of a call site.
    bool Method(bool standAlone)
    {
        // A static method taking an int and a string and returning void is 00 02 01 08 0e:
        // convention, two parameters, void, int, string.
        uint8_t convention = 0;
        if (!Byte(convention) || (convention & 0x80) != 0)
            return false;
        const uint8_t kind = convention & 0x0f;
        // Definitions and references may use the default convention (0) or variable arguments (5);
        // a stand-alone signature or function pointer may use 0 to 5.
        if (standAlone ? kind > 0x05 : (kind != 0x00 && kind != 0x05))
            return false;
        uint32_t count = 0;
        // The generic parameter count is read just to get past it; count is overwritten by the
        // parameter count below, which drives the loop.
        if ((convention & kSignatureGenericFlag) != 0 && !Compressed(count))
            return false;
        if (!Compressed(count) || !Type(true, true))
            return false;
        for (uint32_t i = 0; i < count; ++i)
        {
            // The sentinel is a mark, not a parameter: it is stepped over without using up a turn
            // of the loop.
            if (Peek(kElementSentinel))
                ++m_At;
            if (!Type(false, true))
                return false;
        }
        return true;
    }

    // The first byte may be 0x08 or 0x28, since the instance flag is masked off before the
    // comparison. An instance indexer from int to string is 28 01 0e 08: one parameter, the
    // property's type, then the parameter's type.
    bool Property()
    {
        uint8_t kind = 0;
        uint32_t count = 0;
        if (!Byte(kind) || (kind & ~kSignatureHasThisFlag) != kSignaturePropertyKind || !Compressed(count) ||
            !Type(false, true))
            return false;
        for (uint32_t i = 0; i < count; ++i)
            if (!Type(false, true))
                return false;
        return true;
    }

    // Each local: modifiers and the pinned mark in any order, then its type.
    bool Locals()
    {
        // Read has already peeked at this byte and found the locals mark, so here it is consumed
        // without another test.
        uint8_t kind = 0;
        uint32_t count = 0;
        if (!Byte(kind) || !Compressed(count))
            return false;
        for (uint32_t i = 0; i < count; ++i)
        {
            while (Peek(kElementPinned))
            {
                ++m_At;
                if (!Modifiers())
                    return false;
            }
            if (!Type(false, true))
                return false;
        }
        return true;
    }

    // The next unread byte; the blob runs up to m_End, which itself is not readable.
    const uint8_t* m_At;
    const uint8_t* m_End;
    // Row counts by table number, borrowed from the layout. TypeToken needs them to tell whether a
    // row exists.
    const uint32_t* m_Rows;
    // How many Type calls are open right now; back at 0 after a successful read.
    int m_Depth = 0;
};

// --- Instructions ---------------------------------------------------------------------

// What follows an instruction's opcode.
enum Operand : uint8_t
{
    kOperandInvalid, // no such instruction
    kOperandNone,
    kOperand1,
    kOperand2,
    kOperand4,
    kOperand8,
    kOperandBranch1,
    kOperandBranch4,
    kOperandSwitch,
    // The kinds from here on take a four-byte metadata token. CheckInstructions recognises them
    // with operand >= kOperandMethod, so a kind without a token belongs above this line.
    kOperandMethod,    // a method definition, reference or instantiation
    kOperandSignature, // a stand-alone signature
    kOperandString,    // a user string
    kOperandField,     // a field definition or reference
    kOperandType,      // a TypeDef, TypeRef or TypeSpec row
    kOperandMember,    // any of the above but strings and signatures (ldtoken)
};

// Maps a one-byte opcode to the operand that follows it, which is all that is needed to step
// through code. The prefix 0xfe comes out as invalid here; CheckInstructions then replaces the
// answer with that of TwoByteOperand.
Operand OneByteOperand(uint8_t op)
{
    // Ranges of instructions that are complete in one byte, for instance 0x58 (add) within 0x46 to
    // 0x6e. The opcode 0x8f is cut out of its range because it takes the address of an array
    // element and names the element type.
    if (op <= 0x0d || (op >= 0x14 && op <= 0x1e) || op == 0x25 || op == 0x26 || op == 0x2a ||
        (op >= 0x46 && op <= 0x6e) || op == 0x76 || op == 0x7a || (op >= 0x82 && op <= 0x8b) ||
        (op >= 0x8e && op <= 0xa2 && op != 0x8f) || (op >= 0xb3 && op <= 0xba) || op == 0xc3 ||
        (op >= 0xd1 && op <= 0xdc) || op == 0xdf || op == 0xe0)
        return kOperandNone;
    switch (op)
    {
        case 0x0e: case 0x0f: case 0x10: case 0x11: case 0x12: case 0x13: case 0x1f: return kOperand1;
        case 0x20: case 0x22: return kOperand4;
        case 0x21: case 0x23: return kOperand8;
        case 0x27: case 0x28: case 0x6f: case 0x73: return kOperandMethod;
        case 0x29: return kOperandSignature;
        case 0x45: return kOperandSwitch;
        case 0x72: return kOperandString;
        case 0x7b: case 0x7c: case 0x7d: case 0x7e: case 0x7f: case 0x80: return kOperandField;
        case 0x70: case 0x71: case 0x74: case 0x75: case 0x79: case 0x81: case 0x8c: case 0x8d: case 0x8f:
        case 0xa3: case 0xa4: case 0xa5: case 0xc2: case 0xc6: return kOperandType;
        case 0xd0: return kOperandMember;
        // The leave pair is the reverse of the other branches: the long form 0xdd comes before the
        // short form 0xde.
        case 0xdd: return kOperandBranch4;
        case 0xde: return kOperandBranch1;
        default: break;
    }
    // Thirteen short branches, then the same thirteen in the same order with four-byte offsets:
    // 0x2b is br.s and 0x38, thirteen further, is br.
    if (op >= 0x2b && op <= 0x37)
        return kOperandBranch1;
    if (op >= 0x38 && op <= 0x44)
        return kOperandBranch4;
    return kOperandInvalid;
}

// The instructions after the 0xfe prefix.
Operand TwoByteOperand(uint8_t op)
{
    // Prefixes such as constrained. (0x16) count as instructions of their own here, so each one
    // gets its own start in m_InstructionStarts. The two-byte operands, 0x09 to 0x0e, are the wide
    // forms of the argument and local accesses 0x0e to 0x13.
    switch (op)
    {
        case 0x00: case 0x01: case 0x02: case 0x03: case 0x04: case 0x05: case 0x0f: case 0x11: case 0x13:
        case 0x14: case 0x17: case 0x18: case 0x1a: case 0x1d: case 0x1e: return kOperandNone;
        case 0x06: case 0x07: return kOperandMethod;
        case 0x09: case 0x0a: case 0x0b: case 0x0c: case 0x0d: case 0x0e: return kOperand2;
        case 0x12: case 0x19: return kOperand1;
        case 0x15: case 0x16: case 0x1c: return kOperandType;
        default: return kOperandInvalid;
    }
}

// The part of a section header that mapping needs. rawSize is the size stored in the file, not the
// size in memory, so an address in a section's zero-filled tail maps to nothing.
struct Section
{
    uint32_t virtualAddress;
    uint32_t rawSize;
    uint32_t rawOffset;
};

// Also the capacity of m_Sections, so ReadHeaders has to test the count against it before filling
// the array.
const uint32_t kSectionLimit = 96;           // what a portable executable may hold
// ReadTableLayout refuses larger tables, which also leaves room for the rows + 1 that list columns
// may hold.
const uint32_t kTokenRowLimit = 0xffffff;     // a token's row is 24 bits

// Holds the state of one check of one image. A step that returns false has already written its
// message through Fail, so callers just pass the false on. MapRVA, CheckBlobAt and
// IsInstructionStart are plain questions: they leave no message, and whoever asks words the
// refusal.
class ImageCheck
{
public:
    // Keeps references to layout and problem and the bare pointer to the bytes; all three must
    // outlive the object.
    ImageCheck(const uint8_t* bytes, size_t size, AssemblyImageLayout& layout, EngineString& problem)
        : m_Bytes(bytes), m_Size(size), m_Layout(layout), m_Problem(problem)
    {
    }

    // The && chain fixes the order and stops at the first failure. Cells cannot be located before
    // ReadTableLayout has worked out the widths, blob contents are read at indexes CheckCells has
    // accepted, and method bodies refer to rows whose signatures have been read.
    bool Run()
    {
        uint32_t metadataRVA = 0, metadataSize = 0, resourcesRVA = 0, resourcesSize = 0;
        return ReadHeaders(metadataRVA, metadataSize, resourcesRVA, resourcesSize) &&
               ReadStreams(metadataRVA, metadataSize) && ReadTableLayout() && CheckCells() && CheckBlobContents() &&
               CheckMethodBodies() && CheckFieldData() && CheckResources(resourcesRVA, resourcesSize);
    }

private:
    // Returns false in every case, so a check can store its message and leave in one statement.
    bool Fail(const EngineString& what)
    {
        m_Problem = what;
        return false;
    }

    // The file range an RVA maps to, as the runtime maps it: the first
    // section whose raw data covers it. `available` is what is left of that
    // section from there.
    bool MapRVA(uint32_t rva, uint32_t& offset, uint32_t& available) const
    {
        for (uint32_t i = 0; i < m_SectionCount; ++i)
        {
            const Section& section = m_Sections[i];
            // With a section at RVA 0x2000, raw offset 0x200 and raw size 0x1000, RVA 0x2050 maps
            // to file offset 0x250 with 0xfb0 bytes available. The first comparison keeps the
            // subtraction from wrapping. On success at least one byte is available, which
            // CheckMethodBody relies on to read a header's first byte.
            if (rva >= section.virtualAddress && rva - section.virtualAddress < section.rawSize)
            {
                offset = section.rawOffset + (rva - section.virtualAddress);
                available = section.rawSize - (rva - section.virtualAddress);
                return true;
            }
        }
        return false;
    }

    // MapRVA for a range whose length is known, with the message included. The range must fit in
    // one section; a neighbouring section is not counted as its continuation, even when it follows
    // directly in the file.
    bool MapRange(uint32_t rva, uint32_t length, uint32_t& offset, const char* what)
    {
        uint32_t available = 0;
        if (!MapRVA(rva, offset, available))
            return Fail(Format("%s at RVA 0x%x lies in no section", what, rva));
        if (length > available)
            return Fail(Format("%s at RVA 0x%x (0x%x bytes) runs past its section", what, rva, length));
        return true;
    }

    bool ReadHeaders(uint32_t& metadataRVA, uint32_t& metadataSize, uint32_t& resourcesRVA, uint32_t& resourcesSize)
    {
        // 0x40 is the size of the DOS header, so the offset of the PE header, stored at 0x3c, can
        // be read once this has passed.
        if (m_Size < 0x40 || m_Bytes[0] != 'M' || m_Bytes[1] != 'Z')
            return Fail("no executable header (\"MZ\")");
        const uint32_t peOffset = ReadU32(m_Bytes + 0x3c);
        // The 24 bytes are the four-byte signature and the 20-byte COFF header behind it, which is
        // read next.
        if (!Fits(peOffset, 24, m_Size) || std::memcmp(m_Bytes + peOffset, "PE\0\0", 4) != 0)
            return Fail(Format("no \"PE\" header at 0x%x", peOffset));
        const uint8_t* coff = m_Bytes + peOffset + 4;
        m_SectionCount = ReadU16(coff + 2);
        const uint32_t optionalSize = ReadU16(coff + 16);
        const uint32_t optionalOffset = peOffset + 24;
        if (!Fits(optionalOffset, optionalSize, m_Size))
            return Fail("the optional header runs past the end of the file");
        const uint8_t* optional = m_Bytes + optionalOffset;
        // The runtime reads the optional header at its standard size and the
        // section table right after it: any other size would move the table.
        uint32_t directoriesAt = 0;
        // Both standard sizes are a fixed part plus sixteen directories of eight bytes: 96 + 128 =
        // 224 for PE32 and 112 + 128 = 240 for PE32+. Comparing the size first means the magic
        // number is read from a header that lies inside the file.
        if (optionalSize == 224 && ReadU16(optional) == 0x10b)
            directoriesAt = 96;
        else if (optionalSize == 240 && ReadU16(optional) == 0x20b)
            directoriesAt = 112;
        else
            return Fail("the optional header is neither a PE32 nor a PE32+ header of standard size");
        // The runtime header is directory 14 and each directory takes eight bytes. The number of
        // directories is stored in the four bytes just before the first one, and entry 14 exists
        // only if that number is at least 15.
        const uint32_t cliDirectory = directoriesAt + 14 * 8;
        if (ReadU32(optional + directoriesAt - 4) < 15)
            return Fail("the optional header has no runtime header directory");
        const uint32_t cliRVA = ReadU32(optional + cliDirectory);
        // Directory 6 is the debug directory, an address followed by a size. It is checked later,
        // since mapping it needs the sections.
        const uint32_t debugRVA = ReadU32(optional + directoriesAt + 6 * 8);
        const uint32_t debugSize = ReadU32(optional + directoriesAt + 6 * 8 + 4);

        if (m_SectionCount == 0 || m_SectionCount > kSectionLimit)
            return Fail(Format("%u sections", m_SectionCount));
        const uint32_t sectionTable = optionalOffset + optionalSize;
        // A section header is 40 bytes; the whole table is tested at once so that the loop can
        // read each header without a test.
        if (!Fits(sectionTable, uint64_t(m_SectionCount) * 40, m_Size))
            return Fail("the section table runs past the end of the file");
        for (uint32_t i = 0; i < m_SectionCount; ++i)
        {
            const uint8_t* header = m_Bytes + sectionTable + i * 40;
            Section& section = m_Sections[i];
            section.virtualAddress = ReadU32(header + 12);
            section.rawSize = ReadU32(header + 16);
            section.rawOffset = ReadU32(header + 20);
            // With raw ranges proven to lie in the file, whatever MapRVA returns lies there too,
            // and its additions cannot pass 32 bits.
            if (!Fits(section.rawOffset, section.rawSize, m_Size))
                return Fail(Format("section %u (0x%x bytes at 0x%x) runs past the end of the file", i,
                                   section.rawSize, section.rawOffset));
        }

        uint32_t cliOffset = 0;
        // The runtime header is 72 bytes. Mapping it needs the section table, so this comes after
        // the loop, and so does the debug directory.
        if (!MapRange(cliRVA, 72, cliOffset, "the runtime header") || !CheckDebugDirectory(debugRVA, debugSize))
            return false;
        const uint8_t* cli = m_Bytes + cliOffset;
        // In the runtime header the metadata directory is at 8 and the resources directory at 24,
        // each an address and a size. They are handed on as read; ReadStreams and CheckResources
        // map them.
        metadataRVA = ReadU32(cli + 8);
        metadataSize = ReadU32(cli + 12);
        resourcesRVA = ReadU32(cli + 24);
        resourcesSize = ReadU32(cli + 28);
        return true;
    }

    // The runtime looks for debug information through the debug directory
    // when it loads the assembly: its entries, and the data they point at,
    // lie inside the file.
    bool CheckDebugDirectory(uint32_t rva, uint32_t size)
    {
        // An image without debug information has size 0, and then the address is not looked at.
        if (size == 0)
            return true;
        uint32_t offset = 0;
        if (!MapRange(rva, size, offset, "the debug directory"))
            return false;
        // Entries are 28 bytes; without this test the last step of the loop could read beyond the
        // mapped range. In each entry the data's size is at 16 and its file offset at 24, so the
        // data is compared with the file's size without going through an RVA.
        if (size % 28 != 0)
            return Fail(Format("the debug directory's 0x%x bytes are no whole number of entries", size));
        for (uint32_t at = offset; at < offset + size; at += 28)
            if (!Fits(ReadU32(m_Bytes + at + 24), ReadU32(m_Bytes + at + 16), m_Size))
                return Fail(Format("the debug entry at 0x%x points past the end of the file", at));
        return true;
    }

    // Reads the metadata root and records where each known stream lies. Offsets in the file count
    // from the root, while the ranges stored in the layout count from the start of the file.
    bool ReadStreams(uint32_t metadataRVA, uint32_t metadataSize)
    {
        uint32_t offset = 0;
        if (!MapRange(metadataRVA, metadataSize, offset, "the metadata"))
            return false;
        m_Layout.metadata = {offset, metadataSize};
        m_Layout.metadataRVA = metadataRVA;
        const uint8_t* root = m_Bytes + offset;
        // The size is tested first, so the signature and the version length at offset 12 are
        // inside the metadata when they are read.
        if (metadataSize < 16 || ReadU32(root) != 0x424a5342)
            return Fail("the metadata has no signature");
        const uint32_t versionLength = ReadU32(root + 12);
        if (versionLength > 255 || !Fits(16 + uint64_t(versionLength), 4, metadataSize))
            return Fail(Format("the metadata's version text (%u bytes) runs past the metadata", versionLength));
        // The version text is padded to four bytes: a length of 10 takes 12, which puts the flags
        // at 28, the stream count at 30 and the first stream header at 32.
        uint64_t at = 16 + ((versionLength + 3) & ~3u);
        if (!Fits(at, 4, metadataSize))
            return Fail("the metadata's stream count runs past the metadata");
        const uint32_t streamCount = ReadU16(root + at + 2);
        at += 4;
        for (uint32_t i = 0; i < streamCount; ++i)
        {
            if (!Fits(at, 8, metadataSize))
                return Fail(Format("stream header %u runs past the metadata", i));
            const uint32_t streamOffset = ReadU32(root + at);
            const uint32_t streamSize = ReadU32(root + at + 4);
            at += 8;
            // A name of at most 32 bytes with its terminator, padded to four.
            const uint64_t nameAt = at;
            // The scan stops at the terminator, after 32 characters or at the end of the metadata.
            // The last two are refused, so the strcmp calls below meet a terminator inside the
            // metadata.
            uint32_t nameLength = 0;
            while (nameLength < 32 && at + nameLength < metadataSize && root[at + nameLength] != 0)
                ++nameLength;
            if (nameLength == 32 || at + nameLength >= metadataSize)
                return Fail(Format("stream header %u has no name inside the metadata", i));
            // Adds the terminator and rounds up to four: "#~" has two characters and takes 4
            // bytes, "#Strings" has eight and takes 12.
            at += (nameLength + 4) & ~3u;
            if (!Fits(streamOffset, streamSize, metadataSize))
                return Fail(Format("stream %u (0x%x bytes at 0x%x) runs past the metadata", i, streamSize,
                                   streamOffset));
            const AssemblyImageLayout::Range range{offset + streamOffset, streamSize};
            const char* name = reinterpret_cast<const char*>(root + nameAt);
            // Both forms of the tables stream are accepted; "#-" is the one in which pointer
            // tables may appear, which ListRows handles. A stream with another name is skipped,
            // and of two with the same name the later one counts.
            if (std::strcmp(name, "#~") == 0 || std::strcmp(name, "#-") == 0)
                m_Layout.tablesStream = range;
            else if (std::strcmp(name, "#Strings") == 0)
                m_Layout.strings = range;
            else if (std::strcmp(name, "#US") == 0)
                m_Layout.userStrings = range;
            else if (std::strcmp(name, "#Blob") == 0)
                m_Layout.blobs = range;
            else if (std::strcmp(name, "#GUID") == 0)
                m_Layout.guids = range;
        }
        if (m_Layout.tablesStream.size == 0)
            return Fail("the metadata has no tables stream");
        // Because the heap ends in a zero byte, a string starting at any index inside it is
        // terminated inside it. That is why CheckCell needs to compare just the index.
        if (m_Layout.strings.size == 0 || m_Bytes[m_Layout.strings.offset + m_Layout.strings.size - 1] != 0)
            return Fail("the string heap is missing or its last string has no end");
        if (m_Layout.blobs.size == 0)
            return Fail("the metadata has no blob heap");
        // A GUID takes 16 bytes, so a smaller heap holds none. The user-string heap may be absent:
        // code that loads no string does not need it, and CheckToken refuses string tokens when it
        // is empty.
        if (m_Layout.guids.size < 16)
            return Fail("the metadata has no GUID heap");
        return true;
    }

    // Works in two passes, because a column's width depends on row counts of tables that may come
    // later in the stream. The first reads every count, the second computes widths and offsets and
    // places the tables one after another.
    bool ReadTableLayout()
    {
        const AssemblyImageLayout::Range& stream = m_Layout.tablesStream;
        const uint8_t* tables = m_Bytes + stream.offset;
        if (stream.size < 24)
            return Fail("the tables stream has no header");
        const uint8_t heapSizes = tables[6];
        // Bit n is set when table n is present. The eight bytes after the mask say which tables
        // are sorted and are not read; the row counts start at 24.
        const uint64_t valid = ReadU32(tables + 8) | uint64_t(ReadU32(tables + 12)) << 32;
        if (valid >> kAssemblyTableCount != 0)
            return Fail(Format("the tables stream names tables past 0x%x", kAssemblyTableCount - 1));
        uint32_t at = 24;
        for (int table = 0; table < kAssemblyTableCount; ++table)
        {
            // Counts are stored for present tables alone, so an absent one takes no space here,
            // and its entry in the layout keeps the value it came with.
            if ((valid >> table & 1) == 0)
                continue;
            if (!Fits(at, 4, stream.size))
                return Fail("the tables stream's row counts run past it");
            m_Layout.rows[table] = ReadU32(tables + at);
            at += 4;
            if (m_Layout.rows[table] > kTokenRowLimit)
                return Fail(Format("table %s has %u rows, more than a token can name", kTables[table].name,
                                   m_Layout.rows[table]));
        }
        // One bit per heap: when set, indexes into that heap take four bytes in every table,
        // otherwise two.
        m_StringSize = heapSizes & 0x01 ? 4 : 2;
        m_GuidSize = heapSizes & 0x02 ? 4 : 2;
        m_BlobSize = heapSizes & 0x04 ? 4 : 2;

        uint64_t offset = at;
        for (int table = 0; table < kAssemblyTableCount; ++table)
        {
            const TableSchema& schema = kTables[table];
            uint32_t rowSize = 0;
            for (int column = 0; column < schema.columnCount; ++column)
            {
                const uint8_t size = ColumnSize(schema.columns[column]);
                // With two-byte indexes a MethodDef row has its columns at 0, 4, 6, 8, 10 and 12
                // and is 14 bytes long. Even with every index four bytes wide no row exceeds 28
                // bytes, so a byte holds these offsets and sizes.
                m_Layout.columnOffset[table][column] = static_cast<uint8_t>(rowSize);
                m_Layout.columnSize[table][column] = size;
                rowSize += size;
            }
            m_Layout.rowSize[table] = static_cast<uint8_t>(rowSize);
            m_Layout.tableOffset[table] = static_cast<uint32_t>(stream.offset + offset);
            const uint64_t tableSize = uint64_t(rowSize) * m_Layout.rows[table];
            // Tables have no offsets of their own in the file, so each start follows from the
            // sizes before it, and one wrong width would shift all later tables. An absent table
            // has no rows and adds nothing.
            if (!Fits(offset, tableSize, stream.size))
                return Fail(Format("table %s (%u rows) runs past the tables stream", schema.name,
                                   m_Layout.rows[table]));
            offset += tableSize;
        }
        return true;
    }

    // Two bytes serve as long as the row number fits beside the tag. With no tag that holds up to
    // 65535 rows, with five tag bits up to 2047.
    uint8_t IndexSize(uint32_t rows, int tagBits) const { return rows < (1u << (16 - tagBits)) ? 2 : 4; }

    // Valid once all row counts are known. Index, list and coded columns depend on those counts,
    // the heap columns on the three widths taken from the stream's header.
    uint8_t ColumnSize(const ColumnSchema& column) const
    {
        switch (column.kind)
        {
            case kColumnU8: return 1;
            case kColumnU16: return 2;
            case kColumnU32: return 4;
            case kColumnString: return m_StringSize;
            case kColumnGuid: return m_GuidSize;
            case kColumnBlob: return m_BlobSize;
            case kColumnIndex:
            case kColumnList: return IndexSize(m_Layout.rows[column.target], 0);
            case kColumnCoded:
            {
                const CodedIndexSchema& coded = kCodedIndexes[column.target];
                uint32_t rows = 0;
                // The largest table the index can name decides the width for all its tags, even if
                // no row of this column refers to that table.
                for (int tag = 0; tag < coded.tagCount; ++tag)
                    if (coded.tables[tag] != kNoTable && m_Layout.rows[coded.tables[tag]] > rows)
                        rows = m_Layout.rows[coded.tables[tag]];
                return IndexSize(rows, coded.tagBits);
            }
        }
        return 0;
    }

    // row counts from 0 here, whereas row numbers stored in cells and tokens count from 1. Usable
    // after ReadTableLayout has filled the offsets and sizes.
    uint32_t Cell(int table, uint32_t row, int column) const
    {
        const uint8_t* cell = m_Bytes + AssemblyCellOffset(m_Layout, static_cast<AssemblyTable>(table), row, column);
        switch (m_Layout.columnSize[table][column])
        {
            case 1: return cell[0];
            case 2: return ReadU16(cell);
            default: return ReadU32(cell);
        }
    }

    // The rows a list column runs over: a pointer table, when present, stands
    // between the list and its table.
    uint32_t ListRows(uint8_t target) const
    {
        // List columns in kTables target Field, MethodDef, Param, Event or Property, so the last
        // alternative stands for Property. A new kind of list would need its own pointer table
        // here.
        const int pointerTable = target == kTableField       ? kTableFieldPtr
                                 : target == kTableMethodDef ? kTableMethodPtr
                                 : target == kTableParam     ? kTableParamPtr
                                 : target == kTableEvent     ? kTableEventPtr
                                                             : kTablePropertyPtr;
        return m_Layout.rows[pointerTable] != 0 ? m_Layout.rows[pointerTable] : m_Layout.rows[target];
    }

    // Names the place of a refusal by table, row and column. The row is shown counting from 1, as
    // tokens count it.
    bool CellFails(int table, uint32_t row, int column, const EngineString& what)
    {
        return Fail(Format("table %s row %u, %s: %s", kTables[table].name, row + 1,
                           kTables[table].columns[column].name, what.c_str()));
    }

    // A length prefix and that many bytes inside the heap; `data` is where
    // the bytes start in the file.
    bool CheckBlobAt(const AssemblyImageLayout::Range& heap, uint32_t index, uint32_t& length,
                     uint32_t* data = nullptr) const
    {
        // The prefix is encoded like the numbers in signatures, with the same three lengths: 81 2c
        // announces 300 bytes after a two-byte prefix. The prefix is known to fit before the final
        // subtraction, so that cannot wrap. length and data have a meaning only when the answer is
        // true. Blobs and user strings share this test.
        if (index >= heap.size)
            return false;
        const uint8_t* p = m_Bytes + heap.offset + index;
        const uint32_t left = heap.size - index;
        uint32_t header = 0;
        if ((p[0] & 0x80) == 0)
        {
            header = 1;
            length = p[0];
        }
        else if ((p[0] & 0xc0) == 0x80 && left >= 2)
        {
            header = 2;
            length = (p[0] & 0x3fu) << 8 | p[1];
        }
        else if ((p[0] & 0xe0) == 0xc0 && left >= 4)
        {
            header = 4;
            length = (p[0] & 0x1fu) << 24 | p[1] << 16 | p[2] << 8 | p[3];
        }
        else
            return false;
        if (data != nullptr)
            *data = heap.offset + index + header;
        return length <= left - header;
    }

    // Goes through a table column by column, so previous is the value of the same column one row
    // up, which list columns are compared with.
    bool CheckCells()
    {
        for (int table = 0; table < kAssemblyTableCount; ++table)
        {
            const TableSchema& schema = kTables[table];
            for (int column = 0; column < schema.columnCount; ++column)
            {
                const ColumnSchema& kind = schema.columns[column];
                uint32_t previous = 0;
                for (uint32_t row = 0; row < m_Layout.rows[table]; ++row)
                {
                    const uint32_t value = Cell(table, row, column);
                    if (!CheckCell(table, row, column, kind, value, previous))
                        return false;
                    previous = value;
                }
            }
        }
        return true;
    }

    // Decides by column kind whether a value points at something that exists. Plain numbers pass
    // unseen; RVAs among them are mapped later, in CheckMethodBodies and CheckFieldData.
    bool CheckCell(int table, uint32_t row, int column, const ColumnSchema& kind, uint32_t value, uint32_t previous)
    {
        switch (kind.kind)
        {
            case kColumnU8:
            case kColumnU16:
            case kColumnU32: return true;
            case kColumnString:
                if (value >= m_Layout.strings.size)
                    return CellFails(table, row, column,
                                     Format("string index 0x%x is past the string heap (0x%x bytes)", value,
                                            m_Layout.strings.size));
                return true;
            case kColumnGuid:
                // GUIDs are numbered from 1 and 0 means none, so the comparison is > and not >=.
                // In a heap of 16 bytes the values 0 and 1 pass and 2 is refused.
                if (value > m_Layout.guids.size / 16)
                    return CellFails(table, row, column,
                                     Format("GUID %u is past the GUID heap (%u GUIDs)", value,
                                            m_Layout.guids.size / 16));
                return true;
            case kColumnBlob:
            {
                uint32_t length = 0;
                if (!CheckBlobAt(m_Layout.blobs, value, length))
                    return CellFails(table, row, column,
                                     Format("blob index 0x%x does not start a blob inside the blob heap (0x%x bytes)",
                                            value, m_Layout.blobs.size));
                return true;
            }
            case kColumnIndex:
                // A plain index has no way to say "none", so 0 is refused along with rows past the
                // end.
                if (value == 0 || value > m_Layout.rows[kind.target])
                    return CellFails(table, row, column,
                                     Format("row %u of table %s, which has %u", value, kTables[kind.target].name,
                                            m_Layout.rows[kind.target]));
                return true;
            case kColumnList:
            {
                const uint32_t rows = ListRows(kind.target);
                // A run reaches up to the next row's start, and rows + 1 stands for an empty run
                // at the end. With ten fields, the starts 1, 4 and 11 give the types fields 1 to
                // 3, fields 4 to 10 and none.
                if (value == 0 || value > rows + 1)
                    return CellFails(table, row, column,
                                     Format("list start %u is outside table %s, which has %u rows", value,
                                            kTables[kind.target].name, rows));
                // Starts may repeat, which makes an empty run, but a falling one would give the
                // previous row a run of negative length.
                if (row > 0 && value < previous)
                    return CellFails(table, row, column,
                                     Format("list start %u comes before the previous row's %u", value, previous));
                return true;
            }
            case kColumnCoded:
            {
                const CodedIndexSchema& coded = kCodedIndexes[kind.target];
                const uint32_t tag = value & ((1u << coded.tagBits) - 1);
                const uint32_t target = value >> coded.tagBits;
                // Comes before the row test, because that uses the tag's table as an index, which
                // has to be a real table by then.
                if (tag >= coded.tagCount || coded.tables[tag] == kNoTable)
                    return CellFails(table, row, column, Format("tag %u names no table", tag));
                // Row 0 passes: it is how a coded column says "none", as in a type that extends
                // nothing.
                if (target > m_Layout.rows[coded.tables[tag]])
                    return CellFails(table, row, column,
                                     Format("row %u of table %s, which has %u", target, kTables[coded.tables[tag]].name,
                                            m_Layout.rows[coded.tables[tag]]));
                return true;
            }
        }
        return true;
    }

    // Every signature blob reads whole by the grammar of its kind, and every
    // attribute value starts with its prolog.
    bool CheckBlobContents()
    {
        // A blob column and the grammar it must follow; column is the position within the table's
        // entry in kTables.
        struct Contents
        {
            AssemblyTable table;
            int column;
            SignatureKind kind;
        };
        static const Contents kContents[] = {
            {kTableField, 2, kSignatureField},           {kTableMethodDef, 4, kSignatureMethodDef},
            {kTableMemberRef, 2, kSignatureMemberRef},   {kTableProperty, 2, kSignatureProperty},
            {kTableStandAloneSig, 0, kSignatureStandAlone}, {kTableTypeSpec, 0, kSignatureTypeSpec},
            {kTableMethodSpec, 1, kSignatureMethodSpec}, {kTableCustomAttribute, 2, kAttributeValue},
            {kTableDeclSecurity, 2, kPermissionSet},
        };
        for (const Contents& contents : kContents)
            for (uint32_t row = 0; row < m_Layout.rows[contents.table]; ++row)
            {
                // CheckCells has already accepted this same cell, so the call is there for the
                // blob's length and position and its answer is not needed.
                uint32_t length = 0, data = 0;
                CheckBlobAt(m_Layout.blobs, Cell(contents.table, row, contents.column), length, &data); // passed
                // A new reader for each blob, as position and depth have to start afresh.
                SignatureReader reader(m_Bytes + data, length, m_Layout.rows);
                if (!reader.Read(contents.kind))
                    return CellFails(contents.table, row, contents.column,
                                     Format("the blob is not %s", kSignatureNames[contents.kind]));
            }
        return true;
    }

    // A method body: its header, its instructions and the sections after
    // them (exception clauses) lie inside one section of the file, and the
    // clauses' ranges inside the instructions.
    bool CheckMethodBody(uint32_t row, uint32_t rva)
    {
        uint32_t offset = 0, available = 0;
        if (!MapRVA(rva, offset, available))
            return Fail(Format("method %u's body at RVA 0x%x lies in no section", row + 1, rva));
        const uint8_t* body = m_Bytes + offset;
        uint32_t headerSize = 0, codeSize = 0, flags = 0;
        // The small header is one byte: the low two bits are 2 and the upper six the code size, so
        // 0x2a announces 10 bytes of code. It has no flags, and therefore no locals and no
        // sections after the code.
        if ((body[0] & 3) == 2)
        {
            headerSize = 1;
            codeSize = body[0] >> 2;
        }
        else if ((body[0] & 3) == 3 && available >= 12)
        {
            // The first two bytes hold twelve bits of flags and, on top, the header's size in
            // four-byte units: 0x301b is 3 units, or 12 bytes, with flags 0x01b, where the 0x08
            // bit announces sections after the code.
            flags = ReadU16(body) & 0xfff;
            headerSize = (ReadU16(body) >> 12) * 4u;
            codeSize = ReadU32(body + 4);
            const uint32_t localsToken = ReadU32(body + 8);
            if (headerSize != 12)
                return Fail(Format("method %u's body header is %u bytes, not 12", row + 1, headerSize));
            // A token of 0 means the method has no locals. Otherwise it must name a StandAloneSig
            // row, whose blob CheckBlobContents has read before any body is looked at.
            if (localsToken != 0 && (localsToken >> 24 != kTableStandAloneSig || (localsToken & 0xffffff) == 0 ||
                                     (localsToken & 0xffffff) > m_Layout.rows[kTableStandAloneSig]))
                return Fail(Format("method %u's locals token 0x%08x names no signature", row + 1, localsToken));
        }
        else
            return Fail(Format("method %u's body at RVA 0x%x has no valid header", row + 1, rva));
        if (!Fits(headerSize, codeSize, available))
            return Fail(Format("method %u's code (0x%x bytes) runs past its section", row + 1, codeSize));
        // Has to run before the clauses are checked, since it fills m_InstructionStarts for this
        // method and CheckClause looks ranges up there.
        if (!CheckInstructions(row, body + headerSize, codeSize))
            return false;
        if ((flags & 0x08) == 0) // no more sections
            return true;

        // Sections start on four-byte boundaries of the image.
        uint64_t at = ((uint64_t(offset) + headerSize + codeSize + 3) & ~uint64_t(3)) - offset;
        // The position is aligned as a file offset and then made relative to the body again: a
        // body at 0x250 with a 12-byte header and 0x15 bytes of code ends at 0x271, rounds up to
        // 0x274 and gives 0x24. Every section has at least four bytes, so each turn moves forward
        // and the loop ends at the last section or at the end of the mapped range.
        for (;;)
        {
            if (!Fits(at, 4, available))
                return Fail(Format("method %u's data section runs past its section", row + 1));
            const uint8_t kind = body[at];
            const bool fat = (kind & 0x40) != 0;
            // The size includes the section's own four-byte header. It is a 24-bit number in the
            // large form and a single byte in the small one.
            const uint32_t size = fat ? (body[at + 1] | body[at + 2] << 8 | body[at + 3] << 16) : body[at + 1];
            if (size < 4 || !Fits(at, size, available))
                return Fail(Format("method %u's data section (0x%x bytes) runs past its section", row + 1, size));
            if (kind & 0x01) // exception clauses
            {
                // A small section of 28 bytes holds (28 - 4) / 12 = 2 clauses. Any remainder is
                // refused, so the loop reads complete clauses.
                const uint32_t clauseSize = fat ? 24 : 12;
                if ((size - 4) % clauseSize != 0)
                    return Fail(Format("method %u's exception clauses do not fill their section", row + 1));
                for (uint32_t clause = 4; clause < size; clause += clauseSize)
                    if (!CheckClause(row, body + at + clause, fat, codeSize))
                        return false;
            }
            if ((kind & 0x80) == 0) // the last section
                return true;
            at = ((offset + at + size + 3) & ~uint64_t(3)) - offset;
        }
    }

    // False at the code's end as well as beyond it, so a branch may not go there; clause ends,
    // which may, are handled by endsWell in CheckClause.
    bool IsInstructionStart(uint32_t at) const { return at < m_InstructionStarts.size() && m_InstructionStarts[at]; }

    // Tests one token of an instruction. The high byte names the table and the low 24 bits the
    // row, except for strings, where the high byte is 0x70 and the rest is a byte position in the
    // user-string heap.
    bool CheckToken(uint32_t row, uint32_t at, Operand operand, uint32_t token)
    {
        const uint32_t table = token >> 24, index = token & 0xffffff;
        if (operand == kOperandString)
        {
            // A length prefix and that many bytes inside the user-string heap.
            const AssemblyImageLayout::Range& heap = m_Layout.userStrings;
            uint32_t length = 0;
            if (table == 0x70 && index < heap.size && CheckBlobAt(heap, index, length))
                return true;
            return Fail(
                Format("method %u at IL_%04x: string token 0x%08x is past the user strings", row + 1, at, token));
        }
        bool allowed = false;
        switch (operand)
        {
            case kOperandMethod:
                allowed = table == kTableMethodDef || table == kTableMemberRef || table == kTableMethodSpec;
                break;
            case kOperandSignature: allowed = table == kTableStandAloneSig; break;
            case kOperandField: allowed = table == kTableField || table == kTableMemberRef; break;
            case kOperandType:
                allowed = table == kTableTypeDef || table == kTableTypeRef || table == kTableTypeSpec;
                break;
            // Reached by kOperandMember alone, since strings were answered above and the other
            // token kinds have their own cases.
            default:
                allowed = table == kTableTypeDef || table == kTableTypeRef || table == kTableTypeSpec ||
                          table == kTableMethodDef || table == kTableMemberRef || table == kTableMethodSpec ||
                          table == kTableField;
                break;
        }
        // allowed is tested first: it proves that table is one of the known tables, so the row
        // counts are not indexed with an arbitrary high byte.
        if (!allowed || index == 0 || index > m_Layout.rows[table])
            return Fail(Format("method %u at IL_%04x: token 0x%08x names no row it may name", row + 1, at, token));
        return true;
    }

    // Every instruction is one the runtime knows, with its operand inside the
    // code; every token names a row of a table the instruction may name; every
    // branch lands on the start of an instruction.
    bool CheckInstructions(uint32_t row, const uint8_t* code, uint32_t codeSize)
    {
        // Clears the marks of the previous method and sizes the list to this one's code, one entry
        // per byte.
        m_InstructionStarts.assign(codeSize, false);
        m_BranchTargets.clear();
        uint32_t at = 0;
        while (at < codeSize)
        {
            const uint32_t start = at;
            m_InstructionStarts[start] = true;
            Operand operand = OneByteOperand(code[at++]);
            // After the prefix the second byte decides. A prefix that is the last byte of the code
            // has none and counts as an invalid instruction.
            if (code[start] == 0xfe)
                operand = at < codeSize ? TwoByteOperand(code[at++]) : kOperandInvalid;
            if (operand == kOperandInvalid)
                return Fail(Format("method %u at IL_%04x: no instruction has the opcode 0x%02x", row + 1, start,
                                   code[at - 1]));
            uint32_t operandSize = 0;
            switch (operand)
            {
                case kOperandNone: break;
                case kOperand1:
                case kOperandBranch1: operandSize = 1; break;
                case kOperand2: operandSize = 2; break;
                case kOperand8: operandSize = 8; break;
                case kOperandSwitch: // a count, then that many branch offsets
                    operandSize = 4;
                    // If even the count does not fit, operandSize stays 4 and the general test
                    // below refuses the instruction.
                    if (Fits(at, 4, codeSize))
                    {
                        // Bounds the count before it is multiplied: 0x40000000 entries times 4
                        // would wrap to 0 in 32 bits and pass as an empty table.
                        if (ReadU32(code + at) > (codeSize - at - 4) / 4)
                            return Fail(Format("method %u at IL_%04x: the switch's table runs past the code", row + 1,
                                               start));
                        operandSize += 4 * ReadU32(code + at);
                    }
                    break;
                default: operandSize = 4; break;
            }
            if (!Fits(at, operandSize, codeSize))
                return Fail(Format("method %u at IL_%04x: the operand runs past the code", row + 1, start));
            const uint8_t* value = code + at;
            // Moves on before the targets are computed, because branch offsets count from the next
            // instruction; for a switch that is the one after its whole table.
            at += operandSize;
            // A br.s at 0x10 with operand 0xfc ends at 0x12 and goes back 4, to 0x0e. The sum is
            // unsigned, so a target before the start of the code wraps to a large number, which
            // IsInstructionStart refuses.
            if (operand == kOperandBranch1)
                m_BranchTargets.push_back(at + static_cast<int8_t>(value[0]));
            else if (operand == kOperandBranch4)
                m_BranchTargets.push_back(at + ReadU32(value));
            else if (operand == kOperandSwitch)
                for (uint32_t i = 0, count = ReadU32(value); i < count; ++i)
                    m_BranchTargets.push_back(at + ReadU32(value + 4 + 4 * i));
            else if (operand >= kOperandMethod && !CheckToken(row, start, operand, ReadU32(value)))
                return false;
        }
        // Waits until all the code has been stepped through, because a forward branch may lead to
        // an instruction not yet marked when the branch is read.
        for (uint32_t target : m_BranchTargets)
            if (!IsInstructionStart(target))
                return Fail(Format("method %u: a branch to IL_%04x lands on no instruction", row + 1, target));
        return true;
    }

    // Tests one exception clause against the instruction starts of the method just read. Protected
    // range and handler must start on an instruction and end where another starts or where the
    // code ends.
    bool CheckClause(uint32_t row, const uint8_t* clause, bool fat, uint32_t codeSize)
    {
        uint32_t flags, tryOffset, tryLength, handlerOffset, handlerLength, token;
        if (fat)
        {
            flags = ReadU32(clause);
            tryOffset = ReadU32(clause + 4);
            tryLength = ReadU32(clause + 8);
            handlerOffset = ReadU32(clause + 12);
            handlerLength = ReadU32(clause + 16);
            token = ReadU32(clause + 20);
        }
        else
        {
            // The small form packs the same six values into 12 bytes, with lengths of one byte.
            // The handler's offset therefore sits at the odd position 5, which is fine for
            // ReadU16, as it reads byte by byte.
            flags = ReadU16(clause);
            tryOffset = ReadU16(clause + 2);
            tryLength = clause[4];
            handlerOffset = ReadU16(clause + 5);
            handlerLength = clause[7];
            token = ReadU32(clause + 8);
        }
        // The end of a range is one past its last instruction, so it may equal the code size,
        // where no instruction starts.
        const auto endsWell = [&](uint32_t end) { return end == codeSize || IsInstructionStart(end); };
        // The two Fits tests stand first, so the sums of offset and length below cannot exceed the
        // code size.
        if (!Fits(tryOffset, tryLength, codeSize) || !Fits(handlerOffset, handlerLength, codeSize) ||
            !IsInstructionStart(tryOffset) || !IsInstructionStart(handlerOffset) || !endsWell(tryOffset + tryLength) ||
            !endsWell(handlerOffset + handlerLength))
            return Fail(Format("method %u has an exception clause outside its instructions", row + 1));
        // The kinds are catch (0), filter (1), finally (2) and fault (4). They are compared as
        // whole values, so a combination such as 3 is refused.
        if (flags != 0 && flags != 1 && flags != 2 && flags != 4)
            return Fail(Format("method %u has an exception clause of kind %u", row + 1, flags));
        // The last field depends on the kind: a type token for a catch, a code offset for a
        // filter. For finally and fault clauses it is not looked at.
        if (flags == 0) // a typed catch: the token names its type
        {
            const uint32_t table = token >> 24, index = token & 0xffffff;
            if ((table != kTableTypeDef && table != kTableTypeRef && table != kTableTypeSpec) || index == 0 ||
                index > m_Layout.rows[table])
                return Fail(Format("method %u catches token 0x%08x, which names no type", row + 1, token));
        }
        else if (flags == 1 && !IsInstructionStart(token)) // a filter: the token is where it starts
            return Fail(Format("method %u has a filter outside its instructions", row + 1));
        return true;
    }

    bool CheckMethodBodies()
    {
        for (uint32_t row = 0; row < m_Layout.rows[kTableMethodDef]; ++row)
        {
            const uint32_t rva = Cell(kTableMethodDef, row, 0);
            // An RVA of 0 marks a method without a body in the image, such as an abstract one, and
            // is skipped.
            if (rva != 0 && !CheckMethodBody(row, rva))
                return false;
        }
        return true;
    }

    // A row exists here for a field that has initial data in the image, so unlike in
    // CheckMethodBodies an RVA of 0 gets no exemption and must map like any other.
    bool CheckFieldData()
    {
        for (uint32_t row = 0; row < m_Layout.rows[kTableFieldRVA]; ++row)
        {
            uint32_t offset = 0, available = 0;
            const uint32_t rva = Cell(kTableFieldRVA, row, 0);
            if (!MapRVA(rva, offset, available))
                return CellFails(kTableFieldRVA, row, 0, Format("RVA 0x%x lies in no section", rva));
        }
        return true;
    }

    // Resources kept in the file: each is a length and that many bytes
    // inside the resources directory.
    bool CheckResources(uint32_t rva, uint32_t size)
    {
        uint32_t offset = 0;
        // Without a directory the image may still list resources, provided that each is kept
        // elsewhere; the first one claiming to be in this file is refused below.
        const bool hasDirectory = rva != 0 && size != 0;
        if (hasDirectory && !MapRange(rva, size, offset, "the resources"))
            return false;
        for (uint32_t row = 0; row < m_Layout.rows[kTableManifestResource]; ++row)
        {
            if (Cell(kTableManifestResource, row, 3) != 0) // kept in another file
                continue;
            // An offset from the start of the resources directory, not an RVA and not a file
            // offset.
            const uint32_t at = Cell(kTableManifestResource, row, 0);
            // Each test covers the next: the directory exists, the four-byte length lies in it,
            // then the data does. A resource at 0x10 with 0x20 bytes needs a directory of at least
            // 0x34. The sum is made in 64 bits, so an offset near the 32-bit limit cannot wrap.
            if (!hasDirectory || !Fits(at, 4, size) || !Fits(uint64_t(at) + 4, ReadU32(m_Bytes + offset + at), size))
                return CellFails(kTableManifestResource, row, 0,
                                 Format("the resource at 0x%x runs past the resources (0x%x bytes)", at, size));
        }
        return true;
    }

    const uint8_t* m_Bytes;
    size_t m_Size;
    // The caller's layout or the local one of CheckAssemblyImage. It is filled step by step and
    // read back by later steps, so after a refusal it can be partly filled.
    AssemblyImageLayout& m_Layout;
    EngineString& m_Problem;
    // The first m_SectionCount entries are in use, in file order, which MapRVA depends on to
    // choose the first match.
    Section m_Sections[kSectionLimit] = {};
    uint32_t m_SectionCount = 0;
    // Widths of heap indexes in bytes, 2 or 4; ReadTableLayout sets them before ColumnSize asks
    // for them.
    uint8_t m_StringSize = 2;
    uint8_t m_GuidSize = 2;
    uint8_t m_BlobSize = 2;
    // Of the method being checked: reused, as bodies come one after another.
    std::vector<bool> m_InstructionStarts;
    // Code offsets that branches and switches of the current method lead to, held until every
    // instruction start is known.
    std::vector<uint32_t> m_BranchTargets;
};
}

// True means that every step passed and problem is empty; on false, problem says what was refused.
// layout may be null when the caller needs just the answer. A layout passed in is written directly
// and not reset first, so it should be a fresh one, and its contents count only after true.
bool CheckAssemblyImage(const uint8_t* bytes, size_t size, EngineString& problem, AssemblyImageLayout* layout)
{
    // Stands in when the caller gives no layout, as the steps need one to pass their results on.
    AssemblyImageLayout local;
    problem.clear();
    // Offsets inside an image are 32 bits.
    if (size > 0xffffffffu)
        return (problem = "the file is larger than 4 GB"), false;
    return ImageCheck(bytes, size, layout != nullptr ? *layout : local, problem).Run();
}

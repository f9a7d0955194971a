#pragma once
// The structural check of a compiled assembly's bytes before the script
// runtime opens them. The runtime's loader trusts an image's metadata: an
// index past its table or heap, a stream or a method body past the file,
// stops the whole process on an assertion or a bad read. The check walks the
// file's headers, the metadata streams, every cell of every table and every
// method body's header and sections, and refuses the image at the first
// thing that points outside what it belongs to.
//
// What it does not read: signature blobs past their length prefix and the
// instructions inside a method body. The runtime decodes those itself and
// fails a bad one with an error of its own.
#include <cstddef>
#include <cstdint>
#include "Runtime/Core/Utilities/Strings/EngineString.h"

// The metadata tables, by their number in the tables stream.
enum AssemblyTable : uint8_t
{
    kTableModule, kTableTypeRef, kTableTypeDef, kTableFieldPtr, kTableField, kTableMethodPtr, kTableMethodDef,
    kTableParamPtr, kTableParam, kTableInterfaceImpl, kTableMemberRef, kTableConstant, kTableCustomAttribute,
    kTableFieldMarshal, kTableDeclSecurity, kTableClassLayout, kTableFieldLayout, kTableStandAloneSig,
    kTableEventMap, kTableEventPtr, kTableEvent, kTablePropertyMap, kTablePropertyPtr, kTableProperty,
    kTableMethodSemantics, kTableMethodImpl, kTableModuleRef, kTableTypeSpec, kTableImplMap, kTableFieldRVA,
    kTableEncLog, kTableEncMap, kTableAssembly, kTableAssemblyProcessor, kTableAssemblyOS, kTableAssemblyRef,
    kTableAssemblyRefProcessor, kTableAssemblyRefOS, kTableFile, kTableExportedType, kTableManifestResource,
    kTableNestedClass, kTableGenericParam, kTableMethodSpec, kTableGenericParamConstraint,
    kAssemblyTableCount
};

// Where the check found the metadata's parts, as offsets into the file;
// filled as far as the check got.
struct AssemblyImageLayout
{
    struct Range
    {
        uint32_t offset = 0;
        uint32_t size = 0;
    };
    Range metadata;
    uint32_t metadataRVA = 0;
    Range tablesStream;
    Range strings;
    Range userStrings;
    Range blobs;
    Range guids;
    uint32_t rows[kAssemblyTableCount] = {};
    uint32_t tableOffset[kAssemblyTableCount] = {}; // the file offset of each table's first row
    uint8_t rowSize[kAssemblyTableCount] = {};
    uint8_t columnOffset[kAssemblyTableCount][9] = {}; // within a row
    uint8_t columnSize[kAssemblyTableCount][9] = {};
};

// True when the runtime may open the image. Otherwise false, with what is
// wrong and where ("table TypeDef row 3, TypeName: string index 0x4a1c is
// past the string heap (0x2f10 bytes)") in `problem`. `layout` may be null.
bool CheckAssemblyImage(const uint8_t* bytes, size_t size, EngineString& problem,
                        AssemblyImageLayout* layout = nullptr);

// The file offset of one table cell, from a layout the check filled; rows
// and columns from 0.
inline uint32_t AssemblyCellOffset(const AssemblyImageLayout& layout, AssemblyTable table, uint32_t row,
                                   int column)
{
    return layout.tableOffset[table] + row * layout.rowSize[table] + layout.columnOffset[table][column];
}

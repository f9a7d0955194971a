#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Mono/Embedding/AssemblyImageCheck.h"
#include "Runtime/Mono/Embedding/SymbolFileCheck.h"
#include "Tests/Mono/MonoTestSupport.h"

namespace assembly_image_check_tests
{
using namespace MonoTest;

const char kRuntimeAssemblyFolder[] = "/usr/lib/mono/4.5";

std::string ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A copy of exactly the file's size, so that a check's read past its end is
// a read past the allocation (which the sanitizer builds catch).
std::unique_ptr<uint8_t[]> ExactCopy(const std::string& bytes)
{
    std::unique_ptr<uint8_t[]> copy(new uint8_t[bytes.size() + (bytes.empty() ? 1 : 0)]);
    std::memcpy(copy.get(), bytes.data(), bytes.size());
    return copy;
}

bool Check(const std::string& bytes, std::string* problem = nullptr, AssemblyImageLayout* layout = nullptr)
{
    const std::unique_ptr<uint8_t[]> copy = ExactCopy(bytes);
    EngineString text;
    const bool passed = CheckAssemblyImage(copy.get(), bytes.size(), text, layout);
    if (problem != nullptr)
        *problem = text.c_str();
    return passed;
}

uint32_t ReadU32(const std::string& bytes, size_t at)
{
    uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

void WriteU32(std::string& bytes, size_t at, uint32_t value) { std::memcpy(&bytes[at], &value, 4); }

// A cell of the layout's width.
void WriteCell(std::string& bytes, const AssemblyImageLayout& layout, AssemblyTable table, uint32_t row, int column,
               uint32_t value)
{
    const uint32_t at = AssemblyCellOffset(layout, table, row, column);
    std::memcpy(&bytes[at], &value, layout.columnSize[table][column]);
}

uint32_t ReadCell(const std::string& bytes, const AssemblyImageLayout& layout, AssemblyTable table, uint32_t row,
                  int column)
{
    uint32_t value = 0;
    const uint32_t at = AssemblyCellOffset(layout, table, row, column);
    std::memcpy(&value, bytes.data() + at, layout.columnSize[table][column]);
    return value;
}

// The offset of a stream header's name inside the metadata.
size_t StreamName(const std::string& bytes, const AssemblyImageLayout& layout, const char* name)
{
    const std::string metadata = bytes.substr(layout.metadata.offset, layout.metadata.size);
    const size_t at = metadata.find(std::string(name) + '\0');
    return at == std::string::npos ? std::string::npos : layout.metadata.offset + at;
}

// Where a blob cell's bytes start, after its one-byte length.
size_t BlobData(const std::string& bytes, const AssemblyImageLayout& layout, AssemblyTable table, uint32_t row,
                int column)
{
    return layout.blobs.offset + ReadCell(bytes, layout, table, row, column) + 1;
}

// The first field whose signature is a class or value type with a one-byte token.
uint32_t FieldOfClassType(const std::string& bytes, const AssemblyImageLayout& layout)
{
    for (uint32_t row = 0; row < layout.rows[kTableField]; ++row)
    {
        const size_t at = BlobData(bytes, layout, kTableField, row, 2);
        if ((bytes[at + 1] == 0x11 || bytes[at + 1] == 0x12) && (bytes[at + 2] & 0x80) == 0)
            return row;
    }
    return 0;
}

// The file offset of the first method body's first instruction: the bodies
// sit in the section that holds the metadata.
size_t FirstInstruction(const std::string& bytes, const AssemblyImageLayout& layout);

// The first method with a body (a nonzero RVA).
uint32_t MethodWithBody(const std::string& bytes, const AssemblyImageLayout& layout)
{
    for (uint32_t row = 0; row < layout.rows[kTableMethodDef]; ++row)
        if (ReadCell(bytes, layout, kTableMethodDef, row, 0) != 0)
            return row;
    return 0;
}

size_t FirstInstruction(const std::string& bytes, const AssemblyImageLayout& layout)
{
    const uint32_t rva = ReadCell(bytes, layout, kTableMethodDef, MethodWithBody(bytes, layout), 0);
    const size_t body = rva - layout.metadataRVA + layout.metadata.offset;
    return body + ((bytes[body] & 3) == 2 ? 1 : 12);
}

std::vector<std::filesystem::path> AssembliesToPass()
{
    std::vector<std::filesystem::path> assemblies = {EngineAssembly(), UIAssembly(), TestScriptsAssembly()};
    for (const auto& entry : std::filesystem::recursive_directory_iterator(kRuntimeAssemblyFolder))
        if (entry.is_regular_file() && (entry.path().extension() == ".dll" || entry.path().extension() == ".exe"))
            assemblies.push_back(entry.path());
    return assemblies;
}

// Every assembly this build compiles and every one the runtime ships passes,
// and the tables the check sized end where their stream does (the compilers
// pad it by up to four bytes): a column of the wrong width would move them.
TEST(AssemblyImageCheck, EveryAssemblyTheBuildCompilesOrTheRuntimeShipsPasses)
{
    ASSERT_TRUE(std::filesystem::is_directory(kRuntimeAssemblyFolder));
    for (const std::filesystem::path& path : AssembliesToPass())
    {
        const std::string bytes = ReadBytes(path);
        if (bytes.size() < 2 || bytes.compare(0, 2, "MZ") != 0)
            continue; // a launcher script named .exe
        std::string problem;
        AssemblyImageLayout layout;
        ASSERT_TRUE(Check(bytes, &problem, &layout)) << path << ": " << problem;
        const int last = kAssemblyTableCount - 1;
        const uint64_t tablesEnd =
            uint64_t(layout.tableOffset[last]) + uint64_t(layout.rowSize[last]) * layout.rows[last];
        const uint64_t streamEnd = uint64_t(layout.tablesStream.offset) + layout.tablesStream.size;
        EXPECT_LE(tablesEnd, streamEnd) << path;
        EXPECT_LE(streamEnd - tablesEnd, 4u) << path;
    }
}

struct Damage
{
    const char* what;
    std::function<void(std::string&, const AssemblyImageLayout&)> apply;
    const char* problem; // a part of the reported problem
};

const std::vector<Damage>& Damages()
{
    static const std::vector<Damage> damages = {
        {"a type name past the string heap",
         [](std::string& b, const AssemblyImageLayout& l) { WriteCell(b, l, kTableTypeDef, 1, 1, l.strings.size); },
         "table TypeDef row 2, TypeName: string index"},
        {"a field signature past the blob heap",
         [](std::string& b, const AssemblyImageLayout& l) { WriteCell(b, l, kTableField, 0, 2, l.blobs.size); },
         "table Field row 1, Signature: blob index"},
        {"a blob whose length runs past the blob heap",
         [](std::string& b, const AssemblyImageLayout& l) {
             b[l.blobs.offset + l.blobs.size - 1] = 0x7f;
             WriteCell(b, l, kTableField, 0, 2, l.blobs.size - 1);
         },
         "table Field row 1, Signature: blob index"},
        {"a base type past the type references",
         [](std::string& b, const AssemblyImageLayout& l) {
             WriteCell(b, l, kTableTypeDef, 1, 3, (l.rows[kTableTypeRef] + 1) << 2 | 1);
         },
         "table TypeDef row 2, Extends: row"},
        {"a base type whose tag names no table",
         [](std::string& b, const AssemblyImageLayout& l) { WriteCell(b, l, kTableTypeDef, 1, 3, 1 << 2 | 3); },
         "table TypeDef row 2, Extends: tag 3 names no table"},
        {"a method list that runs backwards",
         [](std::string& b, const AssemblyImageLayout& l) {
             const uint32_t last = l.rows[kTableTypeDef] - 1;
             WriteCell(b, l, kTableTypeDef, last, 5, 1);
         },
         ", MethodList: list start 1 comes before the previous row's"},
        {"a nested class past the type definitions",
         [](std::string& b, const AssemblyImageLayout& l) {
             WriteCell(b, l, kTableNestedClass, 0, 0, l.rows[kTableTypeDef] + 1);
         },
         "table NestedClass row 1, NestedClass: row"},
        {"more methods than the tables stream holds",
         [](std::string& b, const AssemblyImageLayout& l) {
             const uint64_t valid = ReadU32(b, l.tablesStream.offset + 8) |
                                    uint64_t(ReadU32(b, l.tablesStream.offset + 12)) << 32;
             const int before = __builtin_popcountll(valid & ((uint64_t(1) << kTableMethodDef) - 1));
             WriteU32(b, l.tablesStream.offset + 24 + 4 * before, 0x100000);
         },
         "table MethodDef (1048576 rows) runs past the tables stream"},
        {"a field signature of another kind",
         [](std::string& b, const AssemblyImageLayout& l) { b[BlobData(b, l, kTableField, 0, 2)] = 0x07; },
         "table Field row 1, Signature: the blob is not a field signature"},
        {"a field type whose token's tag names no table",
         [](std::string& b, const AssemblyImageLayout& l) {
             const uint32_t row = FieldOfClassType(b, l);
             b[BlobData(b, l, kTableField, row, 2) + 2] |= 3;
         },
         ", Signature: the blob is not a field signature"},
        {"a method body in no section",
         [](std::string& b, const AssemblyImageLayout& l) {
             WriteCell(b, l, kTableMethodDef, MethodWithBody(b, l), 0, 0x7fffff00);
         },
         "method 1's body at RVA 0x7fffff00 lies in no section"},
        {"a method body with no valid header",
         [](std::string& b, const AssemblyImageLayout& l) {
             const uint32_t rva = ReadCell(b, l, kTableMethodDef, MethodWithBody(b, l), 0);
             b[rva - l.metadataRVA + l.metadata.offset] = 0;
         },
         "method 1's body at RVA 0x"},
        {"an instruction no opcode stands for",
         [](std::string& b, const AssemblyImageLayout& l) { b[FirstInstruction(b, l)] = '\xa6'; },
         "method 1 at IL_0000: no instruction has the opcode 0xa6"},
        {"a string token past the user strings",
         [](std::string& b, const AssemblyImageLayout& l) {
             // An ldstr (0x72) and its token (0x70nnnnnn) among the bodies before the metadata.
             size_t at = FirstInstruction(b, l);
             while (at + 4 < l.metadata.offset && !(b[at] == '\x72' && b[at + 4] == '\x70'))
                 ++at;
             WriteU32(b, at + 1, 0x70000000 | l.userStrings.size);
         },
         ": string token 0x70"},
        {"no GUID heap",
         [](std::string& b, const AssemblyImageLayout& l) { b[StreamName(b, l, "#GUID") + 4] = 'X'; },
         "the metadata has no GUID heap"},
        {"a blob heap past the metadata",
         [](std::string& b, const AssemblyImageLayout& l) {
             WriteU32(b, StreamName(b, l, "#Blob") - 4, l.metadata.size);
         },
         "stream 4 ("},
        {"a string heap whose last string has no end",
         [](std::string& b, const AssemblyImageLayout& l) { b[l.strings.offset + l.strings.size - 1] = 'x'; },
         "the string heap is missing or its last string has no end"},
    };
    return damages;
}

// Each damage is refused with what is wrong and where; the image it was
// made from passes.
TEST(AssemblyImageCheck, MetadataThatPointsPastItsTablesHeapsOrSectionsIsRefusedByPlace)
{
    const std::string original = ReadBytes(TestScriptsAssembly());
    AssemblyImageLayout layout;
    std::string problem;
    ASSERT_TRUE(Check(original, &problem, &layout)) << problem;
    ASSERT_GT(layout.rows[kTableNestedClass], 0u);
    for (const Damage& damage : Damages())
    {
        std::string bytes = original;
        damage.apply(bytes, layout);
        ASSERT_NE(original, bytes) << damage.what;
        EXPECT_FALSE(Check(bytes, &problem)) << damage.what;
        EXPECT_NE(std::string::npos, problem.find(damage.problem)) << damage.what << ": " << problem;
    }
}

// A file cut anywhere is refused, without a read past its end.
TEST(AssemblyImageCheck, AnImageCutShortAnywhereIsRefused)
{
    const std::string original = ReadBytes(TestScriptsAssembly());
    ASSERT_TRUE(Check(original));
    for (size_t size = 0; size < original.size(); size += size < 1024 ? 1 : 61)
        EXPECT_FALSE(Check(original.substr(0, size))) << size << " of " << original.size() << " bytes";
}

// The runtime's loader stops the process on these; the player refuses the
// assembly by name and loads the others.
TEST(AssemblyImageCheck, ThePlayerRefusesADamagedAssemblyAndLoadsTheOthers)
{
    CapturedConsole console;
    ASSERT_TRUE(BuildData(WithTestScripts({"--assembly", "NoGuids.dll", "--assembly", "BadName.dll"})));
    InstallAssembly(EngineAssembly());
    InstallAssembly(UIAssembly());
    InstallAssembly(TestScriptsAssembly());
    const std::string original = ReadBytes(TestScriptsAssembly());
    AssemblyImageLayout layout;
    std::string problem;
    ASSERT_TRUE(Check(original, &problem, &layout)) << problem;
    std::string noGuids = original;
    noGuids[StreamName(noGuids, layout, "#GUID") + 4] = 'X';
    WriteFile(ManagedFolder() + "/NoGuids.dll", noGuids);
    std::string badName = original;
    WriteCell(badName, layout, kTableTypeDef, 1, 1, layout.strings.size + 16);
    WriteFile(ManagedFolder() + "/BadName.dll", badName);

    ASSERT_EQ(0, PlayerLaunchEngine(EngineString(AppFolder().c_str())));
    const std::string& text = console.Text();
    const std::string managed = ManagedFolder();
    const std::string noGuidsLine = "The assembly " + managed + "/NoGuids.dll is damaged: the metadata has no GUID heap";
    const std::string badNameLine = "The assembly " + managed + "/BadName.dll is damaged: table TypeDef row 2, TypeName";
    EXPECT_EQ(1, console.Count(noGuidsLine.c_str())) << text;
    EXPECT_EQ(1, console.Count(badNameLine.c_str())) << text;
    EXPECT_EQ(1, console.Count(("Failed loading assembly " + ManagedFolder() + "/NoGuids.dll\n").c_str())) << text;
    EXPECT_EQ(1, console.Count("Loading script assembly \"Managed/NoGuids.dll\" failed!")) << text;
    EXPECT_EQ(1, console.Count("Loading script assembly \"Managed/BadName.dll\" failed!")) << text;
    EXPECT_NE(nullptr, TestClass("Probes")) << "the others still load";
    EXPECT_EQ(nullptr, GetMonoManager().GetAssemblyImage(3));
    EXPECT_EQ(nullptr, GetMonoManager().GetAssemblyImage(4));
}

// --- Debug symbols ---------------------------------------------------------------------

// The GUID the runtime matches symbols with: the first of the GUID heap.
std::string ModuleGuid(const std::string& assembly)
{
    AssemblyImageLayout layout;
    std::string problem;
    EXPECT_TRUE(Check(assembly, &problem, &layout)) << problem;
    return assembly.substr(layout.guids.offset, 16);
}

bool CheckSymbols(const std::string& symbols, const std::string& guid, std::string* problem = nullptr)
{
    const std::unique_ptr<uint8_t[]> copy = ExactCopy(symbols);
    EngineString text;
    const bool passed =
        CheckSymbolFile(copy.get(), symbols.size(), reinterpret_cast<const uint8_t*>(guid.data()), text);
    if (problem != nullptr)
        *problem = text.c_str();
    return passed;
}

// A word of the offset table that follows the header's magic, version and GUID.
uint32_t SymbolWord(const std::string& symbols, int word) { return ReadU32(symbols, 32 + 4 * word); }
void SetSymbolWord(std::string& symbols, int word, uint32_t value) { WriteU32(symbols, 32 + 4 * word, value); }

const int kSymbolSourceCount = 6, kSymbolSourceTable = 7, kSymbolMethodCount = 9, kSymbolMethodTable = 10,
          kSymbolLineRange = 17;

// Where method 1's line-number program starts.
size_t FirstLineProgram(const std::string& symbols) { return ReadU32(symbols, SymbolWord(symbols, kSymbolMethodTable) + 8); }

TEST(SymbolFileCheck, TheSymbolsOfEveryAssemblyTheBuildCompilesPass)
{
    for (const std::filesystem::path& assembly : {EngineAssembly(), UIAssembly(), TestScriptsAssembly()})
    {
        const std::string guid = ModuleGuid(ReadBytes(assembly));
        std::filesystem::path symbols = assembly;
        symbols += ".mdb";
        std::string problem;
        EXPECT_TRUE(CheckSymbols(ReadBytes(symbols), guid, &problem)) << symbols << ": " << problem;
        const EngineString empty = MakeEmptySymbolFile(reinterpret_cast<const uint8_t*>(guid.data()));
        EXPECT_TRUE(CheckSymbols(std::string(empty.data(), empty.size()), guid, &problem)) << problem;
    }
}

struct SymbolDamage
{
    const char* what;
    std::function<void(std::string&)> apply;
    const char* problem; // a part of the reported problem
};

// Each damage is refused with what is wrong and where.
TEST(SymbolFileCheck, DamagedSymbolsAreRefusedByPlace)
{
    const std::string assembly = ReadBytes(TestScriptsAssembly());
    const std::string guid = ModuleGuid(assembly);
    std::filesystem::path path = TestScriptsAssembly();
    path += ".mdb";
    const std::string original = ReadBytes(path);
    ASSERT_TRUE(CheckSymbols(original, guid));
    const SymbolDamage damages[] = {
        {"a header cut short", [](std::string& b) { b.resize(100); }, "the file is shorter than its header"},
        {"another kind of file", [](std::string& b) { b[0] ^= 1; }, "no symbol file of version 50.0"},
        {"another build's symbols", [](std::string& b) { b[16] ^= 1; }, "another build of the assembly"},
        {"a file cut short", [](std::string& b) { b.pop_back(); }, "bytes where its header says"},
        {"a line range of zero", [](std::string& b) { SetSymbolWord(b, kSymbolLineRange, 0); }, "range 0"},
        {"a method table past the end", [](std::string& b) { SetSymbolWord(b, kSymbolMethodCount, 0x10000000); },
         "the method table (268435456 entries) runs past the end of the file"},
        {"a source name past the end",
         [](std::string& b) { WriteU32(b, SymbolWord(b, kSymbolSourceTable) + 4, uint32_t(b.size() - 2)); },
         "source 1's name runs past the end of the file"},
        {"a line-number program past the end",
         [](std::string& b) { WriteU32(b, SymbolWord(b, kSymbolMethodTable) + 8, uint32_t(b.size())); },
         "method 1's line numbers run past the end of the file"},
        {"a line-number program giving a line of a missing source",
         [](std::string& b) {
             // set_file (4) to one past the sources, then copy (1).
             const uint32_t missing = SymbolWord(b, kSymbolSourceCount) + 1;
             ASSERT_LT(missing, 0x80u);
             const size_t at = FirstLineProgram(b);
             b[at] = 4;
             b[at + 1] = char(missing);
             b[at + 2] = 1;
         },
         "method 1's line numbers name source"},
    };
    for (const SymbolDamage& damage : damages)
    {
        std::string bytes = original;
        damage.apply(bytes);
        std::string problem;
        EXPECT_FALSE(CheckSymbols(bytes, guid, &problem)) << damage.what;
        EXPECT_NE(std::string::npos, problem.find(damage.problem)) << damage.what << ": " << problem;
    }
}

// The runtime's own reader would end the process at the first stack trace
// that looks up a line of these symbols.
TEST(SymbolFileCheck, ThePlayerReplacesDamagedSymbolsAndTracesGoWithoutLines)
{
    CapturedConsole console;
    ASSERT_TRUE(BuildData(WithTestScripts()));
    InstallAssembly(EngineAssembly());
    InstallAssembly(UIAssembly());
    InstallAssembly(TestScriptsAssembly());
    const std::string symbolsPath = ManagedFolder() + "/TestScripts.dll.mdb";
    std::string symbols = ReadBytes(symbolsPath);
    for (uint32_t source = 0; source < SymbolWord(symbols, kSymbolSourceCount); ++source)
        WriteU32(symbols, SymbolWord(symbols, kSymbolSourceTable) + 8 * source + 4, 0x7ffffff0);
    WriteFile(symbolsPath, symbols);
    ASSERT_EQ(0, PlayerLaunchEngine(EngineString(AppFolder().c_str())));

    const std::string damaged = "The debug symbols " + symbolsPath +
                                " are damaged: source 1's name runs past the end of the file\n";
    EXPECT_EQ(1, console.Count(damaged.c_str())) << console.Text();
    ScriptingInvocation invocation(TestClass("Probes"), "Throw");
    ScriptingExceptionPtr exception = nullptr;
    EXPECT_EQ(nullptr, invocation.Invoke(&exception));
    EXPECT_EQ(1, console.Count("InvalidOperationException: thrown by the probe")) << console.Text();
    EXPECT_EQ(1, console.Count("TestScripts.Probes:Throw ()")) << console.Text();
    EXPECT_EQ(0, console.Count("(at Tests/Mono/Scripts/Probes.cs:")) << console.Text();
}
}

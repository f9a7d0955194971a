/*
 * Checks the free text helpers: comparing, converting, formatting, joining, splitting and
 * trimming. Most tests are tables of inputs and expected results, chosen at the edges where a
 * helper stops, cuts or falls back. Results come back as engine strings and are turned into
 * standard ones before they are compared. The copy buffer at the end is the one helper tested here
 * that keeps state between calls.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include "Runtime/Core/Utilities/Strings/Word.h"

namespace word_tests
{
// Copies by size and not up to the first NUL, so an embedded NUL would show up in a comparison.
static std::string S(const EngineString& s) { return std::string(s.c_str(), s.size()); }

TEST(Word, BeginsAndEndsWith)
{
    EXPECT_TRUE(BeginsWith("Assets/Grass.png", "Assets/"));
    EXPECT_TRUE(BeginsWith("abc", ""));
    EXPECT_FALSE(BeginsWith("ab", "abc"));
    EXPECT_FALSE(BeginsWith("assets/x", "Assets"));
    EXPECT_TRUE(EndsWith("Grass.png", ".png"));
    EXPECT_FALSE(EndsWith("png", ".png"));
    const char* text = "file.assets";
    EXPECT_TRUE(EndsWith(text, strlen(text), ".assets", 7));
    // With length 4 the text is "file", shorter than the 7-character suffix, so the answer is
    // false without looking past the given length.
    EXPECT_FALSE(EndsWith(text, 4, ".assets", 7));
}

TEST(Word, StrCmpGivesDifferenceOfFirstDifferingBytes)
{
    struct Case { const char* a; const char* b; int cmp; int icmp; };
    // The expected values are exact differences, not just signs. "abc" against "ab" gives 'c'
    // minus the closing NUL. The 0xC4 row gives -32, which holds only if bytes are compared as
    // unsigned.
    const Case cases[] = {
        {"abc", "abc", 0, 0},
        {"abc", "abd", 'c' - 'd', 'c' - 'd'},
        {"ABC", "abc", 'A' - 'a', 0},
        {"abc", "ab", 'c', 'c'},
        {"", "a", -'a', -'a'},
        {"Zeta", "alpha", 'Z' - 'a', 'z' - 'a'},
        {"a\xC4", "a\xE4", 0xC4 - 0xE4, 0xC4 - 0xE4}, // only ASCII letters fold
        {"[", "a", '[' - 'a', '[' - 'a'},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.cmp, StrCmp(c.a, c.b)) << c.a << " " << c.b;
        EXPECT_EQ(c.icmp, StrICmp(c.a, c.b)) << c.a << " " << c.b;
    }
}

TEST(Word, ToLowerChangesOnlyAsciiCapitals)
{
    EXPECT_EQ("mixed case 123 [\xC4]", S(ToLower("MiXeD CASE 123 [\xC4]")));
    EngineString source("KeepMe");
    EngineString lower = ToLower(source);
    // The source keeps its capitals: lowering works on a copy.
    EXPECT_EQ("KeepMe", S(source));
    EXPECT_EQ("keepme", S(lower));
}

TEST(Word, IntegerConversions)
{
    EXPECT_EQ(42, StringToInt("42"));
    // Leading spaces are skipped and reading stops at the first character that is no digit.
    EXPECT_EQ(-17, StringToInt("  -17xyz"));
    EXPECT_EQ(0, StringToInt("abc"));
    // Numbers beyond the int range stop at its nearest end instead of wrapping.
    EXPECT_EQ(2147483647, StringToInt("99999999999999999999"));
    EXPECT_EQ(-2147483647 - 1, StringToInt("-99999999999"));
    EXPECT_EQ("-2147483648", S(IntToString(-2147483647 - 1)));
    EXPECT_EQ("0", S(IntToString(0)));
    EXPECT_EQ("123", S(IntToString(123)));
}

TEST(Word, SimpleStringToFloatReadsSignDigitsAndFraction)
{
    struct Case { const char* text; float value; int read; };
    // The last column is how many characters were used. "1e5" stops after the 1, as exponents are
    // not read, and a lone sign or point uses none.
    const Case cases[] = {
        {"12.5", 12.5f, 4},     {"-0.25rest", -0.25f, 5}, {"+7", 7.0f, 2},   {"3.", 3.0f, 2},
        {".5", 0.5f, 2},        {"1e5", 1.0f, 1},         {"abc", 0.0f, 0},  {"-", 0.0f, 0},
        {".", 0.0f, 0},         {"0.1", 0.1f, 3},         {"", 0.0f, 0},
    };
    for (const Case& c : cases)
    {
        // Starts at a value no row expects, so a call that leaves the count unset fails.
        int read = -1;
        EXPECT_EQ(c.value, SimpleStringToFloat(c.text, &read)) << c.text;
        EXPECT_EQ(c.read, read) << c.text;
    }
    EXPECT_EQ(2.0f, SimpleStringToFloat("2"));
}

TEST(Word, FormatCutsAtBufferSizeLessOne)
{
    std::string big(12000, 'x');
    // Marks the cut: index 10238 is the last character kept and 10239 the first one lost.
    big[10238] = 'L';
    big[10239] = 'C';
    EngineString out = Format("%s", big.c_str());
    ASSERT_EQ(10239u, out.size());
    EXPECT_EQ('L', out[10238]);
    EXPECT_EQ(big.substr(0, 10239), S(out));
    EXPECT_EQ("7 items at 0.50", S(Format("%d items at %.2f", 7, 0.5)));
    // A text of exactly 10239 characters still fits whole.
    std::string exact(10239, 'y');
    EXPECT_EQ(exact, S(Format("%s", exact.c_str())));
}

TEST(Word, Concatenation)
{
    EXPECT_EQ("foobar", S(ConcatStrings("foo", "bar")));
    EXPECT_EQ("foo", S(ConcatStrings("foo", "")));
    EXPECT_EQ("path/file", S(ConcatStringAndText(EngineString("path/"), "file")));
}

TEST(Word, HexTextRoundTrip)
{
    const uint8_t bytes[] = {0x00, 0x0F, 0xA5, 0xFF, 0x10};
    EXPECT_EQ("000fa5ff10", S(BytesToHexText(bytes, sizeof(bytes))));
    uint8_t out[5];
    // The 5 counts bytes, not characters. Capital and small digits are both read, while writing
    // gives small ones.
    EXPECT_EQ(5u, HexTextToBytes("000FA5fF10", 5, out));
    EXPECT_EQ(0, memcmp(bytes, out, 5));
    EXPECT_EQ("", S(BytesToHexText(bytes, 0)));
}

TEST(Word, HexTextStopsAtTheEndOfTheText)
{
    uint8_t out[4];
    // Filled with a value that is not 0, so the zeros expected below must have been written by the
    // call.
    memset(out, 0xEE, sizeof(out));
    // Two full pairs give two bytes. The single '1' left over makes none, and the rest of the
    // output is set to 0.
    EXPECT_EQ(2u, HexTextToBytes("abcd1", 4, out));
    EXPECT_EQ(0xAB, out[0]);
    EXPECT_EQ(0xCD, out[1]);
    EXPECT_EQ(0, out[2]);
    EXPECT_EQ(0, out[3]);
    // Characters other than hex digits count as 0.
    EXPECT_EQ(1u, HexTextToBytes("g7", 1, out));
    EXPECT_EQ(0x07, out[0]);
}

// Turns the pieces into standard strings so that whole lists can be compared at once.
static std::vector<std::string> Plain(const std::vector<EngineString>& values)
{
    std::vector<std::string> out;
    for (const EngineString& v : values)
        out.push_back(S(v));
    return out;
}

TEST(Word, SplitTextSkipsEmptyPieces)
{
    const char* text = ";;a;bb;;c;";
    EXPECT_EQ((std::vector<std::string>{"a", "bb", "c"}), Plain(SplitText(text, strlen(text), ';')));
    EXPECT_TRUE(SplitText(";;;", 3, ';').empty());
    EXPECT_EQ((std::vector<std::string>{"a"}), Plain(SplitText("a;b", 1, ';'))); // the length bounds the text
}

TEST(Word, SplitTextCountKeepsTheRestAsLastPiece)
{
    struct Case { const char* text; int n; std::vector<std::string> pieces; };
    // The count n limits the pieces. With n = 2, "a;;b;;c" gives "a" and then "b;;c": separators
    // before the last piece are skipped, those inside it stay. A negative n sets no limit and 0
    // gives no pieces.
    const Case cases[] = {
        {"a;b;c", 2, {"a", "b;c"}},
        {"a;;b;;c", 2, {"a", "b;;c"}},
        {";a;b;c;", -1, {"a", "b", "c"}},
        {"a;b;c", 3, {"a", "b", "c"}},
        {"a;b;c", 5, {"a", "b", "c"}},
        {"a;b;c", 1, {"a;b;c"}},
        {"a;b;c", 0, {}},
        {"", 2, {}},
    };
    for (const Case& c : cases)
    {
        // Starts with an old entry to show that the call replaces the list and does not add to it.
        std::vector<EngineString> out{EngineString("stale")};
        SplitTextCount(c.text, ';', out, c.n);
        EXPECT_EQ(c.pieces, Plain(out)) << c.text << " n=" << c.n;
    }
}

TEST(Word, TrimTextDropsCharactersOfTheSetAtBothEnds)
{
    EXPECT_EQ("a b", S(TrimText("  \ta b\n ", " \t\n")));
    EXPECT_EQ("", S(TrimText("   ", " ")));
    // With no characters in the set there is nothing to trim.
    EXPECT_EQ("xyx", S(TrimText("xyx", "")));
    EXPECT_EQ("y", S(TrimText("xyx", "x")));
}

TEST(Word, CopyBufferKeepsTheLastText)
{
    SetCopyBufferText("first");
    SetCopyBufferText("second, longer than the inline buffer");
    // The second text replaces the first completely and is kept whole despite its length.
    EXPECT_EQ("second, longer than the inline buffer", S(GetCopyBufferText()));
    SetCopyBufferText("");
    EXPECT_EQ("", S(GetCopyBufferText()));
}
} // namespace word_tests

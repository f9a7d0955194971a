// XML property lists: every value kind, the document's trimmings, and the
// refusal of malformed or oversized documents without a crash.
#include <gtest/gtest.h>

#include <string>

#include "Platform/UIKit/Foundation/PropertyList.h"

namespace property_list_tests
{
// Wraps a body in the XML declaration, document type and plist element, so a case fails because of
// its body and not for a missing frame.
std::string Document(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n" +
           body + "\n</plist>\n";
}

std::unique_ptr<PlistValue> Parse(const std::string& text, EngineString* error = nullptr)
{
    // The text is passed with its length, so the parser gets an explicit end; error may be null
    // when the reason does not matter.
    return ParseXMLPropertyList(text.data(), text.size(), error);
}

TEST(PropertyList, ReadsEveryValueKind)
{
    const std::unique_ptr<PlistValue> root = Parse(Document(
        "<dict>\n"
        "  <!-- a comment -->\n"
        "  <key>Name</key><string>A &amp; B &lt;&#x263A;&#65;&gt;</string>\n"
        "  <key>Big</key><integer>-9007199254740993</integer>\n"
        "  <key>Ratio</key><real>2.5e-1</real>\n"
        "  <key>Yes</key><true/>\n"
        "  <key>No</key><false/>\n"
        "  <key>Bytes</key><data>\n  AAEC/w==\n  </data>\n"
        "  <key>When</key><date>2001-01-02T00:00:10Z</date>\n"
        "  <key>Empty</key><string/>\n"
        "  <key>List</key><array><integer>1</integer><dict/><array/></array>\n"
        "</dict>"));
    ASSERT_TRUE(root);
    ASSERT_EQ(PlistValue::kDictionary, root->kind);
    EXPECT_EQ(9u, root->GetCount());
    // &#x263A; is hexadecimal and becomes the three bytes E2 98 BA; &#65; is decimal and becomes
    // "A". The expected literal is split because "A" would otherwise be read as part of the hex
    // escape.
    EXPECT_EQ("A & B <\xE2\x98\xBA" "A>", root->Find("Name")->text);
    // The number is -(2^53 + 1), the first size a double cannot hold; a detour through one would
    // give ...992.
    EXPECT_EQ(-9007199254740993LL, root->Find("Big")->integer) << "integers keep 64 bits";
    EXPECT_EQ(0.25, root->Find("Ratio")->real);
    EXPECT_TRUE(root->Find("Yes")->IsTrue());
    EXPECT_FALSE(root->Find("No")->IsTrue());
    // The four groups of six bits in "AAEC" give 0, 1, 2, and "/w==" gives the single byte 255.
    // The line breaks and spaces around the data are skipped.
    EXPECT_EQ(std::vector<uint8_t>({0, 1, 2, 255}), root->Find("Bytes")->data);
    // Dates count seconds from 2001-01-01 00:00:00 UTC: one day is 86400, plus 10 seconds.
    EXPECT_EQ(86410.0, root->Find("When")->date);
    EXPECT_EQ("", root->Find("Empty")->text);
    const PlistValue* list = root->Find("List");
    ASSERT_EQ(3u, list->GetCount());
    EXPECT_EQ(PlistValue::kDictionary, list->items[1]->kind);
    EXPECT_EQ(nullptr, root->Find("Missing"));
    EXPECT_EQ(nullptr, list->Find("List")) << "only dictionaries have keys";
}

TEST(PropertyList, MalformedDocumentsAreRefusedWithAReasonThatQuotesNothing)
{
    const char* const bodies[] = {
        "<dict><key>a</key></dict>",                 // key without value
        "<dict><string>a</string></dict>",           // value without key
        "<dict><key>a</key><string>b</string>",      // not closed
        "<integer>12x</integer>",                    // malformed integer
        "<integer>99999999999999999999</integer>",   // out of range
        "<data>AA*A</data>",                         // not base64
        "<date>yesterday</date>",                    // malformed date
        "<string>&bogus;</string>",                  // unknown entity
        "<string>&#0;</string>",                     // no character
        "<string>&#x110000;</string>",               // past Unicode
        "<unknown/>",                                // not a value
        "<string>secret-token</integer>",            // mismatched end
        "",                                          // no value
    };
    for (const char* body : bodies)
    {
        EngineString error;
        EXPECT_FALSE(Parse(Document(body), &error)) << body;
        EXPECT_FALSE(error.empty()) << body;
        // The reason may reach a log, so it must not repeat the document's content; the
        // mismatched-end body carries the word searched for here.
        EXPECT_EQ(EngineString::npos, error.find("secret")) << error;
    }
    // These go in without the usual frame, to test the frame itself: nothing at all, an unclosed
    // or empty plist, a value outside it, a second plist after the first, and a comment or text
    // cut off by the end of input.
    const char* const documents[] = {"", "<plist>", "<dict/>", "<plist><true/></plist><plist/>", "<plist/>",
                                     "<!-- open", "<plist><string>unterminated"};
    for (const char* document : documents)
        EXPECT_FALSE(Parse(document)) << document;
    // A null pointer with length 0 is refused as an empty document, without a reason being asked
    // for.
    EXPECT_FALSE(ParseXMLPropertyList(nullptr, 0, nullptr));
}

TEST(PropertyList, DepthAndSizeAreBounded)
{
    std::string deepest;
    // Exactly kPlistMaxDepth arrays are accepted; the extra pair added below goes one level too
    // deep and must be refused with its own message.
    for (int i = 0; i < kPlistMaxDepth; ++i)
        deepest += "<array>";
    for (int i = 0; i < kPlistMaxDepth; ++i)
        deepest += "</array>";
    EXPECT_TRUE(Parse(Document(deepest)));
    EngineString error;
    EXPECT_FALSE(Parse(Document("<array>" + deepest + "</array>"), &error));
    EXPECT_EQ("the property list nests too deeply", error);

    std::string many = "<array>";
    // The elements alone reach kPlistMaxValues, and the array around them counts as one more,
    // which crosses the limit.
    for (int i = 0; i < kPlistMaxValues; ++i)
        many += "<true/>";
    many += "</array>";
    EXPECT_FALSE(Parse(Document(many), &error));
    EXPECT_EQ("the property list holds too many values", error);

    // One byte over the limit. The cast comes before the addition, so the sum is made in size_t.
    const std::string huge(static_cast<size_t>(kPlistMaxInputSize) + 1, ' ');
    EXPECT_FALSE(Parse(huge, &error));
}
}

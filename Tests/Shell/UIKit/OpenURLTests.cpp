// Scripts' OpenURL through the shell: web and mail links reach the desktop's
// opener as one argument; every other scheme is dropped.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <fstream>
#include <sstream>
#include <string>

#include "Runtime/Core/Utilities/Environment/PlatformServices.h"
#include "Runtime/iOSPlatform/Services/PlatformSystemServices.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Common/TestTempFolder.h"

namespace open_url_tests
{
class OpenURLTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = MakeTestTempFolder("openurl-");
        ASSERT_FALSE(folder.empty());
        // TearDown deletes the whole folder, so the script and its output file need no cleanup of
        // their own.
        opener = folder + "/opener.sh";
        opened = folder + "/opened";
        // The script finds its output beside itself: no path in its text.
        std::ofstream script(opener);
        // Each run appends the argument count, a bar and the first argument. A link split at a
        // space would show a count above 1 and a cut-off text, so "1|" followed by the full URL
        // proves it arrived whole.
        script << "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" >> \"$(dirname \"$0\")/opened\"\n";
        script.close();
        chmod(opener.c_str(), 0755);
        SetURLOpenerProgram(opener.c_str());
    }
    void TearDown() override
    {
        // The opener is set for the whole process, so it must stop naming a script whose folder is
        // about to be deleted.
        SetURLOpenerProgram("xdg-open");
        EXPECT_EQ("", RemoveTestFolder(folder));
    }
    std::string Opened() const
    {
        // If the opener did not run there is no file; the failed stream then yields an empty text
        // rather than an error.
        std::ifstream in(opened);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::string folder;
    std::string opener;
    std::string opened;
};

TEST_F(OpenURLTest, OnlyWebAndMailLinksAreOpened)
{
    CapturedConsole console;
    const struct
    {
        const char* url;
        bool opens;
    } cases[] = {
        {"https://example.org/a b?q=1;x=$(id)", true}, {"HTTP://example.org", true}, {"mailto:someone@example.org", true},
        {"file:///etc/passwd", false},                 {"javascript:alert(1)", false}, {"/usr/bin/id", false},
        {"--help", false},                             {"httpx://example.org", false}, {"", false},
    };
    std::string expected;
    int dropped = 0;
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.opens, OpenURL(c.url)) << c.url;
        // Opened URLs are expected in table order. Of the six refused ones, five add to the
        // dropped count; the empty URL is refused as well but adds no message.
        if (c.opens)
            expected += std::string("1|") + c.url + "\n";
        else if (c.url[0] != '\0')
            ++dropped;
    }
    // The file is read straight after the calls, so this holds only if the script has finished by
    // the time OpenURL returns.
    EXPECT_EQ(expected, Opened());
    EXPECT_EQ(dropped, console.Count("OpenURL opens only http, https and mailto URLs; the URL was dropped"));
    EXPECT_FALSE(console.Contains("passwd")) << "the dropped URL is not logged";
}
}

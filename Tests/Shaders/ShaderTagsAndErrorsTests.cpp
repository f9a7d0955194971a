/*
 * Checks the shader tag table, which numbers tag names, and the error list, which drops duplicates
 * and keeps itself sorted. The tag table is shared by the process, while each error list stands
 * alone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Shaders/Glintor/ShaderErrors.h"
#include "Runtime/Shaders/Glintor/ShaderTags.h"

namespace shader_tags_and_errors_tests
{
TEST(ShaderTags, IdsInOrderOfFirstUseIgnoringCase)
{
    // Cleared first so that ids start at 0, and again at the end so that no tags are left for
    // other tests.
    ClearShaderTags();
    EXPECT_EQ(0, GetShaderTagID("LightMode"));
    EXPECT_EQ(1, GetShaderTagID("Deferred"));
    EXPECT_EQ(0, GetShaderTagID("LIGHTMODE"));
    EXPECT_EQ(1, GetShaderTagID("deferred"));
    EXPECT_EQ(2, GetShaderTagID("Queue"));
    // The name keeps the spelling of its first use, not the later LIGHTMODE.
    EXPECT_STREQ("LightMode", GetShaderTagName(0));
    EXPECT_STREQ("<unknown tag>", GetShaderTagName(3));
    ClearShaderTags();
    EXPECT_EQ(0, GetShaderTagID("Queue"));
    ClearShaderTags();
}

TEST(ShaderErrors, OrderedErrorsFirstThenLineThenMessage)
{
    Glintor::ShaderErrors errors;
    AddShaderError(errors, "w", 3, true);
    // An entry equal in message, line and kind is dropped, and a list of warnings alone does not
    // count as having errors.
    AddShaderError(errors, "w", 3, true);
    EXPECT_EQ(1u, errors.entries.size());
    EXPECT_FALSE(HasShaderErrors(errors));
    AddShaderError(errors, "w", 4, true);
    AddShaderError(errors, "late", 12, false);
    AddShaderError(errors, "early", -1, false);
    AddShaderError(errors, "earl", -1, false);
    EXPECT_TRUE(HasShaderErrors(errors));

    std::vector<std::string> order;
    for (const Glintor::ShaderErrorEntry& entry : errors.entries)
        order.push_back(entry.message + "@" + std::to_string(entry.line));
    const std::vector<std::string> expected = {"earl@-1", "early@-1", "late@12", "w@3", "w@4"};
    EXPECT_EQ(expected, order);

    ClearShaderErrors(errors);
    EXPECT_TRUE(errors.entries.empty());
}
}

/*
 * Checks that version texts pack into numbers whose plain integer order is the order of the
 * versions.
 */
#include <gtest/gtest.h>
#include "Runtime/Core/Utilities/Environment/VersionNumber.h"

namespace version_tests
{
TEST(VersionNumber, PacksVersionTextsAsBinaryCodedDecimal)
{
    struct Case { const char* text; uint32_t number; };
    // Each hex digit holds one decimal digit: two for the major, one each for minor and patch, one
    // for the kind and three for the build. "2.6.1f3" gives 02, 6, 1, 8, 003. Missing parts count
    // as 0, and a missing letter as kind 8, a release.
    const Case cases[] = {
        {"2.6.1f3", 0x02618003u},
        {"3.2", 0x03208000u},
        {"3.4.2x7", 0x03420007u},  // unknown letter: kind 0
        {"4.0.0a12", 0x04001012u},
        {"4.5.1b5", 0x04516005u},
        {"4.5.1d2", 0x04512002u},
        {"4.5.1r4", 0x04518004u},
        {"4.5.1F1", 0x04518001u},
        {"4.5.1A1", 0x04511001u},
        {"4.6.9p123", 0x04690123u},
        {"4.6.9f1234", 0x04698123u}, // at most three build digits
        {"10.1.0f1", 0x10108001u},   // two-digit major
        {"3.", 0x03008000u},         // ends after '.': a release
        {"3.4.", 0x03408000u},
        {"5", 0x05008000u},
        {"2.6.1", 0x02618000u},
        {"", 0x00008000u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.number, VersionStringToNumber(c.text)) << c.text;
}

TEST(VersionNumber, NumbersOrderLikeVersions)
{
    EXPECT_LT(VersionStringToNumber("2.6.1f3"), VersionStringToNumber("3.0.0a1"));
    EXPECT_LT(VersionStringToNumber("4.5.0a1"), VersionStringToNumber("4.5.0b1"));
    EXPECT_LT(VersionStringToNumber("4.5.0b9"), VersionStringToNumber("4.5.0f1"));
    EXPECT_LT(VersionStringToNumber("4.5.0f1"), VersionStringToNumber("4.5.0f12"));
    // The major version needs its two digits here: 0x09999009 is below 0x10001001, while as text
    // "9" would sort after "10".
    EXPECT_LT(VersionStringToNumber("9.9.9f9"), VersionStringToNumber("10.0.0a1"));
}
} // namespace version_tests

#pragma once
#include <cstdint>

// Packs an engine version text such as "2.6.1f3" into a number that orders
// versions, as binary-coded decimal:
//   bits 28-31 major tens, 24-27 major ones, 20-23 minor, 16-19 patch,
//   12-15 release kind (a 1, d 2, b 6, f/r 8, other letters 0, none 8),
//   8-11, 4-7, 0-3 the build number's hundreds, tens and ones.
// Minor and patch numbers have one digit; characters that should be digits
// and are not count as 0.
uint32_t VersionStringToNumber(const char* text);

#pragma once
#include <string_view>
#include "Runtime/Core/Utilities/Strings/EngineString.h"

// The URL as it may appear in a log or a message: without the user part of
// its authority ("scheme://user:password@host/..." gives
// "scheme://host/..."). Credentials go to the URL's host and nowhere else.
EngineString URLWithoutUserPart(std::string_view url);

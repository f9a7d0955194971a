#pragma once

struct ImageView;

#include <string>

// Encodes an 8-bit RGBA image (rows bottom first, as read back) as a PNG
// file, top row first. False, with the reason reported (and kept in
// `reason` when given), when the image is not RGBA32 or the file cannot be
// written. The file is replaced whole or not at all: a write that fails
// leaves what was at `path` and no file of its own.
[[nodiscard]] bool WriteImageToPNGFile(const ImageView& image, const char* path, std::string* reason = nullptr);

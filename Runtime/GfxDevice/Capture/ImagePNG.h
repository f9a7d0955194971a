#pragma once

struct ImageView;

// Encodes an 8-bit RGBA image (rows bottom first, as read back) as a PNG
// file, top row first. False, with the reason reported, when the image is
// not RGBA32 or the file cannot be written.
[[nodiscard]] bool WriteImageToPNGFile(const ImageView& image, const char* path);

#pragma once
enum Format { kFormatRGBA = 4 };

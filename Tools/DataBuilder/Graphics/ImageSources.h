#pragma once
#include <string>
#include "Tools/DataBuilder/Sources/SourceValue.h"

class AssetsFolder;
class Texture2D;

// Images below Assets/ ("*.png", "*.jpg", "*.jpeg") are Texture2D sources,
// decoded by the runtime's own codecs into a readable texture with a full
// mip chain. An optional "<image>.json" beside one gives the texture's
// fields: {"fields": {"m_IsReadable": true, "m_MipMap": false}}.
bool IsImageSourcePath(const std::string& path);
// The path without its image suffix ("UI/Icon.png" -> "UI/Icon").
std::string StripImageSuffix(const std::string& path);
// Whether the path is the fields file of an image ("UI/Icon.png.json").
bool IsImageFieldsPath(const std::string& path);

// Decodes the image into `texture` (a new, reset texture). `fields` is the
// "fields" object of the image's fields file, or null without one. False
// with the reason when the file cannot be read or decoded.
bool MakeTextureFromImageSource(AssetsFolder& assets, const std::string& path, Texture2D& texture,
                                const SourceValue*& fields, std::string& problem);

// The built-in "Soft.psd": a white 64 x 64 texture whose alpha falls off
// softly from the centre to the rim, with its mip chain.
bool MakeSoftFalloffTexture(Texture2D& texture);

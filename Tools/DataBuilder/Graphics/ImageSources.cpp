/*
 * Turns image files below the assets folder into textures, and computes one built-in texture from
 * a formula. A caller sorts paths with the suffix tests, then has the image decoded; the optional
 * fields file is read first, because its mip setting must be known before the texture is set up.
 * Of the fields, only that setting is used here, and the whole set goes back to the caller through
 * `fields`.
 */
#include "Tools/DataBuilder/Graphics/ImageSources.h"

#include <cmath>
#include <vector>

#include "Runtime/GfxDevice/Formats/TextureFormats.h"
#include "Runtime/Textures/Data/SharedTextureData.h"
#include "Runtime/Textures/Texture/Texture2D.h"
#include "Tools/DataBuilder/Session/AssetsFolder.h"
#include "Tools/DataBuilder/Sources/SourceFiles.h"

namespace
{
const char* const kImageSuffixes[] = {".png", ".jpg", ".jpeg"};
const char kFieldsSuffix[] = ".json";

// Only `text` is folded to lower case, and only its ASCII letters, so `suffix` must be given in
// lower case.
bool EndsWithNoCase(const std::string& text, const char* suffix)
{
    const size_t length = strlen(suffix);
    if (text.size() < length)
        return false;
    for (size_t i = 0; i < length; ++i)
    {
        const char c = text[text.size() - length + i];
        if ((c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c) != suffix[i])
            return false;
    }
    return true;
}

const char* ImageSuffixOf(const std::string& path)
{
    for (const char* suffix : kImageSuffixes)
    {
        if (EndsWithNoCase(path, suffix))
            return suffix;
    }
    return nullptr;
}

// The "fields" object of the image's fields file; null without the file.
bool LoadImageFields(AssetsFolder& assets, const std::string& path, const SourceValue*& fields, std::string& problem)
{
    fields = nullptr;
    const std::string fieldsPath = path + kFieldsSuffix;
    if (!assets.IsFile(fieldsPath))
        return true;
    // `fields` will point into the value returned here, not at a copy, so it must not be used
    // after that value is gone.
    const SourceValue* source = assets.Load(fieldsPath, problem);
    if (source == nullptr)
        return false;
    if (!source->is_object())
    {
        problem = fieldsPath + ": expects an object with \"fields\"";
        return false;
    }
    // Unknown keys are refused before "fields" is looked up, so a misspelt key gives an error
    // instead of being ignored.
    for (SourceValue::const_iterator it = source->begin(); it != source->end(); ++it)
    {
        if (it.key() != "fields")
        {
            problem = fieldsPath + ": \"" + it.key() + "\" is no key of an image's fields file (only \"fields\")";
            return false;
        }
    }
    SourceValue::const_iterator found = source->find("fields");
    if (found != source->end())
    {
        if (!found->is_object())
        {
            problem = fieldsPath + ": \"fields\" expects an object of field values";
            return false;
        }
        fields = &*found;
    }
    return true;
}
}

bool IsImageSourcePath(const std::string& path)
{
    return ImageSuffixOf(path) != nullptr;
}

std::string StripImageSuffix(const std::string& path)
{
    const char* suffix = ImageSuffixOf(path);
    return suffix != nullptr ? path.substr(0, path.size() - strlen(suffix)) : path;
}

// "Icon.png.json" leaves "Icon.png" and passes; "Icon.json" leaves "Icon", which has no image
// suffix, and does not.
bool IsImageFieldsPath(const std::string& path)
{
    return EndsWithNoCase(path, kFieldsSuffix) && IsImageSourcePath(path.substr(0, path.size() - strlen(kFieldsSuffix)));
}

bool MakeTextureFromImageSource(AssetsFolder& assets, const std::string& path, Texture2D& texture,
                                const SourceValue*& fields, std::string& problem)
{
    if (!LoadImageFields(assets, path, fields, problem))
        return false;
    // The mip chain is made at decoding; a fields file may turn it off.
    bool mipMaps = true;
    if (fields != nullptr)
    {
        // A value that is not a boolean is passed over here and leaves the mip chain on.
        SourceValue::const_iterator mip = fields->find("m_MipMap");
        if (mip != fields->end() && mip->is_boolean())
            mipMaps = mip->get<bool>();
    }
    std::vector<unsigned char> bytes;
    if (!ReadWholeSourceFile(assets.FullPath(path), bytes))
    {
        problem = path + ": the image cannot be read";
        return false;
    }
    // Starts as a 1 x 1 image so the decoder builds the chain the source asks for.
    if (!texture.InitTexture(1, 1, Orvix::kTexFormatARGB32, mipMaps ? kTextureInitMipMaps : 0, 1, 0) ||
        !texture.LoadEncodedImage(bytes.data(), bytes.size()))
    {
        problem = path + ": the image cannot be decoded (the log says why)";
        return false;
    }
    return true;
}

bool MakeSoftFalloffTexture(Texture2D& texture)
{
    const int kSize = 64;
    if (!texture.InitTexture(kSize, kSize, Orvix::kTexFormatARGB32, kTextureInitMipMaps, 1, 0))
        return false;
    uint8_t* pixels = texture.MakeDataUnique()->GetWritableData();
    const float half = kSize * 0.5f;
    for (int y = 0; y < kSize; ++y)
    {
        for (int x = 0; x < kSize; ++x)
        {
            // Distances run from pixel centres, with 1 at the middle of an edge. At x = y = 32
            // both offsets are 0.5 / 32, the falloff is about 0.978 and the stored alpha 244. At x
            // = y = 0 the distance is about 1.39, so the negative falloff is cut to 0 before it is
            // squared; without the cut the corners would brighten again.
            const float dx = (x + 0.5f - half) / half, dy = (y + 0.5f - half) / half;
            float falloff = 1.0f - std::sqrt(dx * dx + dy * dy);
            falloff = falloff < 0.0f ? 0.0f : falloff;
            uint8_t* pixel = pixels + (y * kSize + x) * 4; // ARGB32: alpha first
            pixel[0] = uint8_t(falloff * falloff * 255.0f + 0.5f);
            pixel[1] = pixel[2] = pixel[3] = 255;
        }
    }
    // Has to follow the loop, since the smaller levels are made from the pixels written there.
    texture.RebuildMipMap();
    // It is the spot lights' default cookie, whose projection the shaders do
    // not clip: repeated, the cone's disc would tile the ground around it.
    texture.GetSettingsForWriting().m_WrapMode = 1; // clamp
    texture.SetName("Soft");
    return true;
}

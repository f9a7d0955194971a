/*
 * Turns a JSON description of a terrain into a filled heightmap. ReadTerrainSource checks the
 * keys, resolution, size and thickness, then gathers samples x samples heights from a list of
 * numbers or, through ReadGreyPng, from an image scaled to 0..1. Leaving out both gives a flat
 * terrain at height 0. The TerrainData is touched after the last check has passed, so a refused
 * source leaves it as it was.
 */
#include "Tools/DataBuilder/TerrainSources.h"

#include <cmath>
#include <cstring>
#include <png.h>
#include <vector>

#include "Runtime/Terrain/TerrainData.h"
#include "Tools/DataBuilder/AssetsFolder.h"

namespace
{
// A missing key counts as success and leaves `out` alone, so the caller puts the default there
// beforehand, as it does with the thickness of 1.
bool ReadNumber(const SourceValue& source, const char* key, float& out, std::string& problem)
{
    SourceValue::const_iterator it = source.find(key);
    if (it == source.end())
        return true;
    if (!it->is_number() || !std::isfinite(it->get<double>()))
    {
        problem = std::string("\"") + key + "\" expects a finite number";
        return false;
    }
    out = it->get<float>();
    return true;
}

// Grey 16-bit samples, row after row (rows along z, columns along x).
bool ReadGreyPng(AssetsFolder& assets, const std::string& path, int& width, int& height, std::vector<uint16_t>& out,
                 std::string& problem)
{
    if (!assets.CheckPath(path, problem))
        return false;
    if (!assets.IsFile(path))
    {
        problem = "there is no heightmap \"" + path + "\"";
        return false;
    }
    png_image image;
    // libpng's simplified reader needs the struct zeroed and its version set before the first
    // call.
    memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    const std::string full = assets.GetRoot() + "/" + path;
    if (!png_image_begin_read_from_file(&image, full.c_str()))
    {
        problem = "heightmap \"" + path + "\" is not a PNG image";
        return false;
    }
    // Once the header is read, `format` describes the file itself: the linear flag marks 16-bit
    // samples, the colour flag anything beyond grey. An 8-bit grey file lacks the linear flag and
    // is refused, not widened.
    if ((image.format & PNG_FORMAT_FLAG_COLOR) != 0 || (image.format & PNG_FORMAT_FLAG_LINEAR) == 0)
    {
        // Leaving between begin and finish means the reader's state has to be released by hand.
        png_image_free(&image);
        problem = "heightmap \"" + path + "\" must be a 16-bit grey PNG";
        return false;
    }
    image.format = PNG_FORMAT_LINEAR_Y;
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    // The buffer needs its full size before decoding, which writes straight into it; the row
    // stride of 0 below means tightly packed rows. A 513 x 513 image takes 263169 samples.
    out.resize(static_cast<size_t>(width) * height);
    if (!png_image_finish_read(&image, nullptr, out.data(), 0, nullptr))
    {
        png_image_free(&image);
        problem = "heightmap \"" + path + "\" could not be decoded";
        return false;
    }
    return true;
}
}

bool ReadTerrainSource(AssetsFolder& assets, const SourceValue& source, TerrainData& data, std::string& problem)
{
    if (!source.is_object())
    {
        problem = "\"terrain\" expects an object";
        return false;
    }
    static const char* const kKeys[] = {"resolution", "size", "thickness", "heights", "heightmap"};
    // A misspelt optional key would otherwise pass unnoticed and leave its default in force.
    for (SourceValue::const_iterator it = source.begin(); it != source.end(); ++it)
    {
        bool known = false;
        for (const char* key : kKeys)
            known = known || it.key() == key;
        if (!known)
        {
            problem = "\"terrain\" has an unknown key \"" + it.key() + "\"";
            return false;
        }
    }
    SourceValue::const_iterator resolution = source.find("resolution");
    if (resolution == source.end() || !resolution->is_number_integer())
    {
        problem = "\"terrain\" needs \"resolution\", a whole number of samples per side";
        return false;
    }
    const int requested = resolution->get<int>();
    const int samples = Heightmap::GetAdjustedSize(requested);
    // The adjusted size serves as a test, not as a correction: 513 has the form 16 x 2^5 + 1,
    // while 512 does not and is refused with the adjusted size named.
    if (samples != requested)
    {
        problem = "\"resolution\" " + std::to_string(requested) + " is not 16 x 2^n + 1 (the nearest is " +
                  std::to_string(samples) + ")";
        return false;
    }
    // By default neighbouring samples lie one unit apart, and n samples span n - 1 gaps: 513
    // samples give 512 x 600 x 512.
    Vector3f size(samples - 1.0f, 600.0f, samples - 1.0f);
    SourceValue::const_iterator sizeValue = source.find("size");
    if (sizeValue != source.end())
    {
        // `ok` also guards the loop, so no element is indexed unless the value is an array of
        // three.
        bool ok = sizeValue->is_array() && sizeValue->size() == 3;
        for (size_t i = 0; ok && i < 3; ++i)
            ok = (*sizeValue)[i].is_number() && std::isfinite((*sizeValue)[i].get<double>()) && (*sizeValue)[i].get<double>() > 0;
        if (!ok)
        {
            problem = "\"size\" expects three positive numbers [x, y, z]";
            return false;
        }
        size = Vector3f((*sizeValue)[0].get<float>(), (*sizeValue)[1].get<float>(), (*sizeValue)[2].get<float>());
    }
    float thickness = 1.0f;
    if (!ReadNumber(source, "thickness", thickness, problem))
        return false;

    // values[j * samples + i] is sample (x i, z j), from 0 to 1.
    std::vector<float> values(static_cast<size_t>(samples) * samples, 0.0f);
    SourceValue::const_iterator list = source.find("heights");
    SourceValue::const_iterator image = source.find("heightmap");
    if (list != source.end() && image != source.end())
    {
        problem = "\"terrain\" takes \"heights\" or \"heightmap\", not both";
        return false;
    }
    if (list != source.end())
    {
        if (!list->is_array() || list->size() != values.size())
        {
            problem = "\"heights\" expects " + std::to_string(values.size()) + " numbers from 0 to 1";
            return false;
        }
        for (size_t k = 0; k < values.size(); ++k)
        {
            const SourceValue& v = (*list)[k];
            if (!v.is_number() || !(v.get<double>() >= 0.0 && v.get<double>() <= 1.0))
            {
                problem = "\"heights\" element " + std::to_string(k) + " is not a number from 0 to 1";
                return false;
            }
            values[k] = v.get<float>();
        }
    }
    else if (image != source.end())
    {
        if (!image->is_string())
        {
            problem = "\"heightmap\" expects the path of a 16-bit grey PNG below Assets/";
            return false;
        }
        int width = 0, height = 0;
        std::vector<uint16_t> grey;
        if (!ReadGreyPng(assets, image->get<std::string>(), width, height, grey, problem))
            return false;
        if (width != samples || height != samples)
        {
            problem = "heightmap \"" + image->get<std::string>() + "\" is " + std::to_string(width) + " x " +
                      std::to_string(height) + ", not " + std::to_string(samples) + " x " + std::to_string(samples);
            return false;
        }
        // Full white, 65535, becomes exactly 1 and black 0. Rows are taken in file order, so the
        // top row of the image lies at z = 0.
        for (size_t k = 0; k < values.size(); ++k)
            values[k] = grey[k] / 65535.0f;
    }

    Heightmap& map = data.GetHeightmap();
    // The resolution is set ahead of the heights, whose rectangle covers the whole samples x
    // samples grid.
    map.SetResolution(samples);
    map.SetThickness(thickness);
    map.SetSize(size);
    map.SetHeights(0, 0, samples, samples, values.data(), false);
    return true;
}

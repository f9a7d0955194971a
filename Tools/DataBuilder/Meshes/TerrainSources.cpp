/*
 * Turns the "terrain" object of a source into a filled TerrainData: heights first, then splat
 * layers, detail layers and trees. ReadTerrainSource drives the section readers in that order, and
 * the trees need it because they sample the finished heightmap. Plain values go straight into the
 * terrain's databases, while links to textures and prefabs are gathered in `references`, laid out
 * by field name, to be resolved later. The small readers share one contract: an absent key keeps
 * the caller's default and counts as success, and a bad value returns false with the reason in
 * `problem`. The first failure ends the whole read.
 */
#include "Tools/DataBuilder/Meshes/TerrainSources.h"

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <png.h>
#include <vector>

#include "Runtime/Terrain/DetailDatabase.h"
#include "Runtime/Terrain/SplatDatabase.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TreeDatabase.h"
#include "Tools/DataBuilder/Session/AssetsFolder.h"

namespace
{
// The caller puts the default into `out` before the call, since an absent key leaves it untouched
// and still returns true. A key that is present but null is not a number, so it is an error and
// does not mean the default.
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

// Opens a PNG below Assets/ for reading as `format`; what names the image in messages.
bool BeginPng(AssetsFolder& assets, const std::string& path, const char* what, png_image& image, std::string& problem)
{
    if (!assets.CheckPath(path, problem))
        return false;
    if (!assets.IsFile(path))
    {
        problem = std::string("there is no ") + what + " \"" + path + "\"";
        return false;
    }
    // libpng expects the struct zeroed with only the version set before a read begins; leftover
    // stack bytes would be taken for its internal state pointer.
    memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    const std::string full = assets.FullPath(path);
    if (!png_image_begin_read_from_file(&image, full.c_str()))
    {
        problem = std::string(what) + " \"" + path + "\" is not a PNG image";
        return false;
    }
    return true;
}

bool FinishPng(png_image& image, const std::string& path, const char* what, void* out, std::string& problem)
{
    if (!png_image_finish_read(&image, nullptr, out, 0, nullptr))
    {
        png_image_free(&image);
        problem = std::string(what) + " \"" + path + "\" could not be decoded";
        return false;
    }
    return true;
}

// Grey 16-bit samples, row after row (rows along z, columns along x).
bool ReadGreyPng(AssetsFolder& assets, const std::string& path, int& width, int& height, std::vector<uint16_t>& out,
                 std::string& problem)
{
    png_image image;
    if (!BeginPng(assets, path, "heightmap", image, problem))
        return false;
    // At this point image.format still describes the file: the colour flag means RGB, and the
    // linear flag means 16 bits per channel. The test has to come before the assignment below,
    // which turns the same field into the requested output layout.
    if ((image.format & PNG_FORMAT_FLAG_COLOR) != 0 || (image.format & PNG_FORMAT_FLAG_LINEAR) == 0)
    {
        // FinishPng is not reached on this path, so the state held since BeginPng has to be
        // released here.
        png_image_free(&image);
        problem = "heightmap \"" + path + "\" must be a 16-bit grey PNG";
        return false;
    }
    image.format = PNG_FORMAT_LINEAR_Y;
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    out.resize(static_cast<size_t>(width) * height);
    return FinishPng(image, path, "heightmap", out.data(), problem);
}

// Four 8-bit channels per pixel, as stored (no colour conversion).
bool ReadRgbaPng(AssetsFolder& assets, const std::string& path, int& width, int& height, std::vector<uint8_t>& out,
                 std::string& problem)
{
    png_image image;
    if (!BeginPng(assets, path, "alphamap", image, problem))
        return false;
    // Any PNG is accepted here, because libpng expands it to four bytes per pixel; a file without
    // an alpha channel gets 255 in the fourth byte. That matters for a fourth layer, whose weight
    // is read from alpha.
    image.format = PNG_FORMAT_RGBA;
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    out.resize(static_cast<size_t>(width) * height * 4);
    return FinishPng(image, path, "alphamap", out.data(), problem);
}

// Unknown keys are errors because the readers treat an absent key as "use the default": a misspelt
// "tileSise" would otherwise be dropped silently. It also proves that `source` is an object, so it
// stands first in each chain of checks, before the readers look up keys.
bool CheckKeys(const SourceValue& source, const char* where, std::initializer_list<const char*> keys, std::string& problem)
{
    if (!source.is_object())
    {
        problem = std::string(where) + " expects an object";
        return false;
    }
    for (SourceValue::const_iterator it = source.begin(); it != source.end(); ++it)
    {
        bool known = false;
        for (const char* key : keys)
            known = known || it.key() == key;
        if (!known)
        {
            problem = std::string(where) + " has an unknown key \"" + it.key() + "\"";
            return false;
        }
    }
    return true;
}

// count finite numbers at key into out, left as they are when the key is absent.
bool ReadNumbers(const SourceValue& source, const char* key, size_t count, float* out, const std::string& where,
                 std::string& problem)
{
    SourceValue::const_iterator it = source.find(key);
    if (it == source.end())
        return true;
    // Once `ok` is false the loop does not run, so a value that is not an array is never indexed.
    // Every element is checked before the first is written, so `out` is never left half filled.
    bool ok = it->is_array() && it->size() == count;
    for (size_t i = 0; ok && i < count; ++i)
        ok = (*it)[i].is_number() && std::isfinite((*it)[i].get<double>());
    if (!ok)
    {
        problem = where + " \"" + key + "\" expects " + std::to_string(count) + " numbers";
        return false;
    }
    // Callers pass the address of a first member such as &layer.tileSize.x or &p.healthyColor.r,
    // so those types must keep their floats next to each other in the order of the list.
    for (size_t i = 0; i < count; ++i)
        out[i] = (*it)[i].get<float>();
    return true;
}

// ReadNumber's message starts with the key, so putting the place in front gives, for example,
// "prototypes" element 0: "bendFactor" expects a finite number.
bool ReadScalar(const SourceValue& source, const char* key, float& out, const std::string& where, std::string& problem)
{
    if (ReadNumber(source, key, out, problem))
        return true;
    problem = where + " " + problem;
    return false;
}

// Both bounds are inclusive. The comparison is done in 64 bits, so 4294967297 is refused instead
// of being cut down to 1 and accepted. A number written with a fraction, such as 8.0, is not an
// integer to the JSON type and is refused too.
bool ReadWhole(const SourceValue& source, const char* key, int low, int high, int& out, const std::string& where,
               std::string& problem)
{
    SourceValue::const_iterator it = source.find(key);
    if (it == source.end())
        return true;
    if (!it->is_number_integer() || it->get<int64_t>() < low || it->get<int64_t>() > high)
    {
        problem = where + " \"" + key + "\" expects a whole number from " + std::to_string(low) + " to " +
                  std::to_string(high);
        return false;
    }
    out = it->get<int>();
    return true;
}

// A reference is resolved later with the object's fields; here only its form.
bool CopyReference(const SourceValue& source, const char* key, SourceValue& out, const std::string& where,
                   std::string& problem)
{
    SourceValue::const_iterator it = source.find(key);
    // The key is written even when the source lacks it, so a record always has the field. Callers
    // can then test it with is_null(), which covers both an absent reference and an explicit null.
    out[key] = nullptr;
    if (it == source.end())
        return true;
    if (!it->is_null() && !(it->is_object() && (it->contains("ref") || it->contains("asset"))))
    {
        problem = where + " \"" + key + "\" expects a reference ({\"asset\": path} or {\"ref\": name}) or null";
        return false;
    }
    out[key] = *it;
    return true;
}

// Used on values after the defaults have been applied, so a stored record is complete even where
// the source left keys out.
SourceValue List(const float* values, size_t count)
{
    SourceValue list = SourceValue::array();
    for (size_t i = 0; i < count; ++i)
        list.push_back(values[i]);
    return list;
}

// Ends in a colon, so the caller's text follows with a leading space.
std::string Element(const char* list, size_t index)
{
    return std::string("\"") + list + "\" element " + std::to_string(index) + ":";
}

// Works in two stages: the layers are checked and handed to the database and to `references`, then
// the weights are read into one array and set in a single call. Any error in the weights is found
// before SetAlphamaps, but by then the layers and the resolution have already been set.
bool ReadSplats(AssetsFolder& assets, const SourceValue& terrain, TerrainData& data, SourceValue& references,
                std::string& problem)
{
    SourceValue::const_iterator splats = terrain.find("splats");
    SourceValue::const_iterator alphamaps = terrain.find("alphamaps");
    SplatDatabase& database = data.GetSplatDatabase();
    // The database's present resolution is the default, so a source without "alphamapResolution"
    // must supply weights of that size.
    int resolution = database.GetAlphamapResolution();
    if (!ReadWhole(terrain, "alphamapResolution", 16, 2048, resolution, "\"terrain\"", problem))
        return false;
    if (splats == terrain.end())
    {
        if (alphamaps != terrain.end())
        {
            problem = "\"alphamaps\" needs \"splats\", the layers they weigh";
            return false;
        }
        return true;
    }
    if (!splats->is_array())
    {
        problem = "\"splats\" expects a list of splat layers";
        return false;
    }
    std::vector<SplatPrototype> layers(splats->size());
    SourceValue stored = SourceValue::array();
    for (size_t i = 0; i < layers.size(); ++i)
    {
        const SourceValue& entry = (*splats)[i];
        const std::string where = Element("splats", i);
        SplatPrototype& layer = layers[i];
        SourceValue record = SourceValue::object();
        if (!CheckKeys(entry, where.c_str(), {"texture", "normalMap", "tileSize", "tileOffset", "specularMetallic"}, problem) ||
            !CopyReference(entry, "texture", record, where, problem) ||
            !CopyReference(entry, "normalMap", record, where, problem) ||
            !ReadNumbers(entry, "tileSize", 2, &layer.tileSize.x, where, problem) ||
            !ReadNumbers(entry, "tileOffset", 2, &layer.tileOffset.x, where, problem) ||
            !ReadNumbers(entry, "specularMetallic", 4, &layer.specularMetallic.x, where, problem))
            return false;
        record["tileSize"] = List(&layer.tileSize.x, 2);
        record["tileOffset"] = List(&layer.tileOffset.x, 2);
        record["specularMetallic"] = List(&layer.specularMetallic.x, 4);
        stored.push_back(record);
    }
    // Assigning through operator[] creates the outer object when needed and keeps its other
    // fields. The detail and tree readers depend on this, since both write below
    // "m_DetailDatabase".
    references["m_SplatDatabase"]["m_Splats"] = stored;
    // The resolution has to be in place before SetAlphamaps, which is given a block covering the
    // full resolution x resolution square.
    database.SetAlphamapResolution(resolution);
    // The layers' textures are set with the references, after this.
    database.SetSplatPrototypes(layers, SplatDatabase::kBlendLater);
    // Without weights the database keeps whatever alphamap the two calls above left it with.
    if (alphamaps == terrain.end() || layers.empty())
        return true;

    // All layers of a texel together, texels row after row (x i, z j at j x resolution + i).
    const size_t count = layers.size();
    const size_t texels = static_cast<size_t>(resolution) * resolution;
    std::vector<float> weights(texels * count, 0.0f);
    // Rounds up to whole images of four layers: 4 layers need 1 image, 5 need 2.
    const size_t images = (count + 3) / 4;
    // The first element alone decides between image paths and plain numbers. The image branch
    // therefore still checks each later element for being a string, and the number branch refuses
    // a path that turns up further on.
    if (alphamaps->is_array() && !alphamaps->empty() && (*alphamaps)[0].is_string())
    {
        if (alphamaps->size() != images)
        {
            problem = "\"alphamaps\" expects " + std::to_string(images) + " images for " + std::to_string(count) +
                      " layers (four layers each, in R, G, B and A)";
            return false;
        }
        for (size_t t = 0; t < images; ++t)
        {
            if (!(*alphamaps)[t].is_string())
            {
                problem = Element("alphamaps", t) + " expects the path of a PNG below Assets/";
                return false;
            }
            const std::string path = (*alphamaps)[t].get<std::string>();
            int width = 0, height = 0;
            std::vector<uint8_t> pixels;
            if (!ReadRgbaPng(assets, path, width, height, pixels, problem))
                return false;
            // The copy below indexes `pixels` by the alphamap's texel count, so an image of
            // another size would be read out of step or past its end.
            if (width != resolution || height != resolution)
            {
                problem = "alphamap \"" + path + "\" is " + std::to_string(width) + " x " + std::to_string(height) +
                          ", not the alphamap resolution " + std::to_string(resolution) + " x " + std::to_string(resolution);
                return false;
            }
            // Image t holds layers t x 4 to t x 4 + 3, and the second condition skips channels
            // beyond the last layer. With 5 layers, image 1 gives only its R channel, for layer 4:
            // at texel 3 that is pixels[12], written to weights[3 x 5 + 4] = weights[19]. A byte
            // of 255 becomes 1.0.
            for (size_t k = 0; k < texels; ++k)
                for (size_t c = 0; c < 4 && t * 4 + c < count; ++c)
                    weights[k * count + t * 4 + c] = pixels[k * 4 + c] / 255.0f;
        }
    }
    else
    {
        // The plain form needs one number for each layer of each texel: 2 layers at resolution 16
        // take 16 x 16 x 2 = 512 numbers, with the 2 weights of a texel side by side.
        if (!alphamaps->is_array() || alphamaps->size() != weights.size())
        {
            problem = "\"alphamaps\" expects " + std::to_string(images) + " PNG paths or " +
                      std::to_string(weights.size()) + " weights from 0 to 1";
            return false;
        }
        for (size_t k = 0; k < weights.size(); ++k)
        {
            const SourceValue& v = (*alphamaps)[k];
            if (!v.is_number() || !(v.get<double>() >= 0.0 && v.get<double>() <= 1.0))
            {
                problem = "\"alphamaps\" element " + std::to_string(k) + " is not a weight from 0 to 1";
                return false;
            }
            weights[k] = v.get<float>();
        }
    }
    database.SetAlphamaps(0, 0, resolution, resolution, weights.data());
    return true;
}

// Checks the grid, then the prototypes, then the counts, and hands each part to the database as
// soon as it is complete. An absent "details" leaves the detail database untouched.
bool ReadDetails(const SourceValue& terrain, TerrainData& data, SourceValue& references, std::string& problem)
{
    SourceValue::const_iterator details = terrain.find("details");
    if (details == terrain.end())
        return true;
    if (!CheckKeys(*details, "\"details\"", {"resolution", "resolutionPerPatch", "prototypes", "layers"}, problem))
        return false;
    int resolution = 0, perPatch = 8;
    if (!ReadWhole(*details, "resolutionPerPatch", 8, 128, perPatch, "\"details\"", problem) ||
        !ReadWhole(*details, "resolution", 0, 4048, resolution, "\"details\"", problem))
        return false;
    // ReadWhole has kept perPatch at 8 or more, so the remainder never divides by zero. A
    // resolution of 1024 with 16 per patch passes; 1000 leaves 8 and is refused. The default
    // resolution 0 passes with any patch size.
    if (resolution % perPatch != 0)
    {
        problem = "\"details\" \"resolution\" " + std::to_string(resolution) + " is not a multiple of \"resolutionPerPatch\" " +
                  std::to_string(perPatch);
        return false;
    }
    SourceValue::const_iterator list = details->find("prototypes");
    // A named empty list, so that `entries` can refer to either list without a copy. It must live
    // as long as `entries` does.
    const SourceValue none = SourceValue::array();
    const SourceValue& entries = list != details->end() ? *list : none;
    if (!entries.is_array())
    {
        problem = "\"details\" \"prototypes\" expects a list";
        return false;
    }
    std::vector<DetailPrototype> prototypes(entries.size());
    SourceValue stored = SourceValue::array();
    for (size_t i = 0; i < prototypes.size(); ++i)
    {
        const SourceValue& entry = entries[i];
        const std::string where = Element("prototypes", i);
        DetailPrototype& p = prototypes[i];
        SourceValue record = SourceValue::object();
        if (!CheckKeys(entry, where.c_str(),
                       {"prototype", "prototypeTexture", "minWidth", "maxWidth", "minHeight", "maxHeight", "noiseSpread",
                        "bendFactor", "healthyColor", "dryColor", "lightmapFactor", "renderMode", "usePrototypeMesh"},
                       problem) ||
            !CopyReference(entry, "prototype", record, where, problem) ||
            !CopyReference(entry, "prototypeTexture", record, where, problem) ||
            !ReadScalar(entry, "minWidth", p.minWidth, where, problem) || !ReadScalar(entry, "maxWidth", p.maxWidth, where, problem) ||
            !ReadScalar(entry, "minHeight", p.minHeight, where, problem) ||
            !ReadScalar(entry, "maxHeight", p.maxHeight, where, problem) ||
            !ReadScalar(entry, "noiseSpread", p.noiseSpread, where, problem) ||
            !ReadScalar(entry, "bendFactor", p.bendFactor, where, problem) ||
            !ReadNumbers(entry, "healthyColor", 4, &p.healthyColor.r, where, problem) ||
            !ReadNumbers(entry, "dryColor", 4, &p.dryColor.r, where, problem) ||
            !ReadScalar(entry, "lightmapFactor", p.lightmapFactor, where, problem) ||
            !ReadWhole(entry, "renderMode", kDetailGrassBillboard, kDetailMeshGrass, p.renderMode, where, problem) ||
            !ReadWhole(entry, "usePrototypeMesh", 0, 1, p.usePrototypeMesh, where, problem))
            return false;
        // usePrototypeMesh decides which of the two references is required; the other may stay
        // null. CopyReference has written both keys, so neither lookup adds a new one.
        if (p.usePrototypeMesh != 0 ? record["prototype"].is_null() : record["prototypeTexture"].is_null())
        {
            problem = where + (p.usePrototypeMesh != 0 ? " a mesh layer needs \"prototype\"" : " a grass layer needs \"prototypeTexture\"");
            return false;
        }
        const float numbers[] = {p.minWidth, p.maxWidth, p.minHeight, p.maxHeight, p.noiseSpread, p.bendFactor};
        const char* names[] = {"minWidth", "maxWidth", "minHeight", "maxHeight", "noiseSpread", "bendFactor"};
        for (size_t n = 0; n < 6; ++n)
            record[names[n]] = numbers[n];
        record["healthyColor"] = List(&p.healthyColor.r, 4);
        record["dryColor"] = List(&p.dryColor.r, 4);
        record["lightmapFactor"] = p.lightmapFactor;
        record["renderMode"] = p.renderMode;
        record["usePrototypeMesh"] = p.usePrototypeMesh;
        stored.push_back(record);
    }
    references["m_DetailDatabase"]["m_DetailPrototypes"] = stored;
    DetailDatabase& database = data.GetDetailDatabase();
    // The grid and the prototypes must be set before SetLayers below, which addresses cells of
    // that grid and a prototype by its index.
    database.SetDetailResolution(resolution, perPatch);
    database.SetDetailPrototypes(prototypes);

    // One list of counts per prototype, cells row after row (x i, z j at j x resolution + i).
    SourceValue::const_iterator layers = details->find("layers");
    if (layers == details->end())
        return true;
    const size_t cells = static_cast<size_t>(resolution) * resolution;
    if (!layers->is_array() || layers->size() != prototypes.size())
    {
        problem = "\"details\" \"layers\" expects one list of counts per prototype (" + std::to_string(prototypes.size()) + ")";
        return false;
    }
    // One buffer serves all layers. Each layer must have exactly `cells` counts, so every entry is
    // overwritten and nothing carries over from the layer before. With resolution 0 each layer has
    // to be an empty list.
    std::vector<int> counts(cells);
    for (size_t l = 0; l < prototypes.size(); ++l)
    {
        const SourceValue& layer = (*layers)[l];
        if (!layer.is_array() || layer.size() != cells)
        {
            problem = Element("layers", l) + " expects " + std::to_string(cells) + " counts";
            return false;
        }
        for (size_t k = 0; k < cells; ++k)
        {
            if (!layer[k].is_number_integer() || layer[k].get<int64_t>() < 0 || layer[k].get<int64_t>() > 255)
            {
                problem = Element("layers", l) + " count " + std::to_string(k) + " is not a whole number from 0 to 255";
                return false;
            }
            counts[k] = layer[k].get<int>();
        }
        database.SetLayers(0, 0, resolution, resolution, static_cast<int>(l), counts.data());
    }
    return true;
}

// Prototypes are all checked before the database is touched; instances are then checked and added
// one at a time. Needs the heightmap to hold its final size and heights, because each tree's y is
// taken from it.
bool ReadTrees(const SourceValue& terrain, TerrainData& data, SourceValue& references, std::string& problem)
{
    SourceValue::const_iterator trees = terrain.find("trees");
    if (trees == terrain.end())
        return true;
    if (!CheckKeys(*trees, "\"trees\"", {"prototypes", "instances"}, problem))
        return false;
    SourceValue::const_iterator list = trees->find("prototypes");
    const SourceValue none = SourceValue::array();
    const SourceValue& entries = list != trees->end() ? *list : none;
    if (!entries.is_array())
    {
        problem = "\"trees\" \"prototypes\" expects a list";
        return false;
    }
    std::vector<TreePrototype> prototypes(entries.size());
    SourceValue stored = SourceValue::array();
    for (size_t i = 0; i < prototypes.size(); ++i)
    {
        const std::string where = Element("prototypes", i);
        SourceValue record = SourceValue::object();
        if (!CheckKeys(entries[i], where.c_str(), {"prefab", "bendFactor"}, problem) ||
            !CopyReference(entries[i], "prefab", record, where, problem) ||
            !ReadScalar(entries[i], "bendFactor", prototypes[i].bendFactor, where, problem))
            return false;
        // Covers a missing key as well as null, since CopyReference stores null for both.
        if (record["prefab"].is_null())
        {
            problem = where + " needs \"prefab\"";
            return false;
        }
        record["bendFactor"] = prototypes[i].bendFactor;
        stored.push_back(record);
    }
    references["m_DetailDatabase"]["m_TreePrototypes"] = stored;

    SourceValue::const_iterator instances = trees->find("instances");
    const SourceValue& planted = instances != trees->end() ? *instances : none;
    if (!planted.is_array())
    {
        problem = "\"trees\" \"instances\" expects a list";
        return false;
    }
    TreeDatabase& database = data.GetTreeDatabase();
    // Replaces any earlier prototypes and instances. The prefabs themselves are not set here: they
    // travel only in `references`, and the bend factor goes both ways.
    database.m_TreePrototypes = prototypes;
    database.m_TreeInstances.clear();
    const Heightmap& map = data.GetHeightmap();
    for (size_t i = 0; i < planted.size(); ++i)
    {
        const SourceValue& entry = planted[i];
        const std::string where = Element("instances", i);
        TreeInstance tree;
        float position[2] = {-1.0f, -1.0f};
        float color[4] = {1, 1, 1, 1};
        float lightmap[4] = {1, 1, 1, 1};
        // Stays at -1 only when the entry has no "prototype", because ReadWhole accepts nothing
        // below 0; the test further down relies on that. With 3 prototypes the valid indices are 0
        // to 2. With none the upper bound is -1, so no index can pass.
        tree.index = -1;
        if (!CheckKeys(entry, where.c_str(),
                       {"position", "prototype", "widthScale", "heightScale", "rotation", "color", "lightmapColor"}, problem) ||
            !ReadNumbers(entry, "position", 2, position, where, problem) ||
            !ReadWhole(entry, "prototype", 0, static_cast<int>(prototypes.size()) - 1, tree.index, where, problem) ||
            !ReadScalar(entry, "widthScale", tree.widthScale, where, problem) ||
            !ReadScalar(entry, "heightScale", tree.heightScale, where, problem) ||
            !ReadScalar(entry, "rotation", tree.rotation, where, problem) ||
            !ReadNumbers(entry, "color", 4, color, where, problem) || !ReadNumbers(entry, "lightmapColor", 4, lightmap, where, problem))
            return false;
        if (!entry.contains("position") || position[0] < 0 || position[0] > 1 || position[1] < 0 || position[1] > 1)
        {
            problem = where + " needs \"position\", [x, z] from 0 to 1 across the terrain";
            return false;
        }
        if (tree.index < 0)
        {
            problem = where + " needs \"prototype\", the index of one of the " + std::to_string(prototypes.size()) +
                      " tree prototypes";
            return false;
        }
        // Written as a negated comparison so that a NaN would fail as well.
        if (!(tree.widthScale > 0) || !(tree.heightScale > 0))
        {
            problem = where + " \"widthScale\" and \"heightScale\" must be above 0";
            return false;
        }
        for (float c : color)
            if (!(c >= 0 && c <= 1))
            {
                problem = where + " \"color\" expects four numbers from 0 to 1";
                return false;
            }
        for (float c : lightmap)
            if (!(c >= 0 && c <= 1))
            {
                problem = where + " \"lightmapColor\" expects four numbers from 0 to 1";
                return false;
            }
        tree.color = ColorRGBA32::FromColor(ColorRGBAf(color[0], color[1], color[2], color[3]));
        tree.lightmapColor = ColorRGBA32::FromColor(ColorRGBAf(lightmap[0], lightmap[1], lightmap[2], lightmap[3]));
        // Trees stand on the ground.
        const float height = map.GetSize().y;
        // Tree positions are fractions of the terrain's size on all three axes. The interpolated
        // height is divided by the full height to match: ground at 150 on a terrain 600 high gives
        // y = 0.25. The test on `height` avoids a division by zero.
        tree.position = Vector3f(position[0], height > 0 ? map.GetInterpolatedHeight(position[0], position[1]) / height : 0.0f,
                                 position[1]);
        database.m_TreeInstances.push_back(tree);
    }
    return true;
}
}

// `references` is emptied first, so nothing from an earlier call survives. The height section is
// checked completely before `data` is changed, but the later sections write as they go: after a
// false return `data` and `references` may be partly filled.
bool ReadTerrainSource(AssetsFolder& assets, const SourceValue& source, TerrainData& data, SourceValue& references,
                       std::string& problem)
{
    references = SourceValue::object();
    if (!source.is_object())
    {
        problem = "\"terrain\" expects an object";
        return false;
    }
    static const char* const kKeys[] = {"resolution", "size",   "thickness",          "heights", "heightmap",
                                        "splats",     "alphamaps", "alphamapResolution", "details", "trees"};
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
    // The adjusted size serves only as a test and a hint. A wrong resolution is refused, not
    // rounded, because the sample counts of "heights" and "heightmap" are checked against it. 513
    // is 16 x 2^5 + 1 and fits the form; 500 does not.
    const int samples = Heightmap::GetAdjustedSize(requested);
    if (samples != requested)
    {
        problem = "\"resolution\" " + std::to_string(requested) + " is not 16 x 2^n + 1 (the nearest is " +
                  std::to_string(samples) + ")";
        return false;
    }
    // The default spacing is one unit between samples: 513 samples have 512 gaps, so the terrain
    // is 512 wide and 512 deep.
    Vector3f size(samples - 1.0f, 600.0f, samples - 1.0f);
    SourceValue::const_iterator sizeValue = source.find("size");
    if (sizeValue != source.end())
    {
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
    // With neither key the samples keep their initial 0 and the terrain is flat.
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
        // Maps the full 16-bit range to 0 to 1, so 65535 becomes exactly 1. Image rows and samples
        // share one order, which puts the top row of the picture at z 0.
        for (size_t k = 0; k < values.size(); ++k)
            values[k] = grey[k] / 65535.0f;
    }

    Heightmap& map = data.GetHeightmap();
    // The resolution comes before SetHeights, whose block covers samples x samples. Size and
    // heights must both be set before ReadTrees runs below.
    map.SetResolution(samples);
    map.SetThickness(thickness);
    map.SetSize(size);
    map.SetHeights(0, 0, samples, samples, values.data(), false);
    return ReadSplats(assets, source, data, references, problem) && ReadDetails(source, data, references, problem) &&
           ReadTrees(source, data, references, problem);
}

// Seeds of the sound, image, shader-text, movie, glTF and stored-form
// targets, made by our own writers: the sound kit's WAV writer, libsndfile's
// encoders driven from here, libavformat's muxers over the test suites' clip
// writers, glTF documents made here, the image coders, the serialized-file writer over objects made
// from code, and the shader texts the data builder ships.
#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Platform/SoundKit/FMODKitInternal.h"
#include "Runtime/GfxDevice/Device/GfxDeviceTypes.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Meshes/Mesh/SharedMeshData.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/GameObject/GameObjectCreation.h"
#include "Runtime/Scene/GameObject/Component.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/Textures/Images/Image.h"
#include "Runtime/Textures/Images/ImageCodecs.h"
#include "Runtime/Textures/Texture/Texture2D.h"
#include "Runtime/GfxDevice/Formats/TextureFormats.h"
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Tools/DataBuilder/Animation/AnimationClipSources.h"
#include "Tools/DataBuilder/Graphics/FontSources.h"
#include "Tests/Common/TestVideoClip.h"
#include "fuzz/FuzzSeeds.h"

namespace
{
const int kSeedRate = 8000;
const int kSeedFrames = 400;

float SeedTone(int frame, int channel)
{
    const float v = 0.5f * static_cast<float>(std::sin(6.2831853 * 440.0 * frame / kSeedRate));
    return channel == 0 ? v : -v;
}

std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string TempPath(const char* name)
{
    char pattern[] = "/tmp/orvix-fuzz-media-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        exit(1);
    return std::string(pattern) + "/" + name;
}

void RemoveTemp(const std::string& path)
{
    remove(path.c_str());
    rmdir(path.substr(0, path.rfind('/')).c_str());
}

std::string WriteWithSndfile(int format, int channels)
{
    const std::string path = TempPath("sound");
    SF_INFO info;
    memset(&info, 0, sizeof(info));
    info.samplerate = kSeedRate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr)
    {
        fprintf(stderr, "orvix-fuzz-corpus: libsndfile cannot write format %#x: %s\n", format, sf_strerror(nullptr));
        exit(1);
    }
    std::vector<float> samples;
    for (int i = 0; i < kSeedFrames; ++i)
        for (int c = 0; c < channels; ++c)
            samples.push_back(SeedTone(i, c));
    sf_writef_float(file, samples.data(), kSeedFrames);
    sf_close(file);
    const std::string bytes = FileBytes(path);
    RemoveTemp(path);
    return bytes;
}

std::string WriteWithKitWavWriter()
{
    const std::string path = TempPath("mix.wav");
    FMOD::WavWriter writer;
    std::string error;
    if (!writer.Open(path, kSeedRate, 2, error))
    {
        fprintf(stderr, "orvix-fuzz-corpus: %s\n", error.c_str());
        exit(1);
    }
    std::vector<float> frames;
    for (int i = 0; i < kSeedFrames; ++i)
        for (int c = 0; c < 2; ++c)
            frames.push_back(SeedTone(i, c));
    writer.Write(frames.data(), kSeedFrames);
    writer.Close();
    const std::string bytes = FileBytes(path);
    RemoveTemp(path);
    return bytes;
}

// A ProTracker module of one pattern playing a short square sample.
std::string TinyModule()
{
    std::string mod(1084, '\0');
    memcpy(&mod[0], "seed", 4);
    char* sample = &mod[20];
    memcpy(sample, "square", 6);
    const int words = 16;
    sample[23] = words;
    sample[25] = 64;
    sample[29] = words;
    mod[950] = 1;
    mod[951] = 127;
    memcpy(&mod[1080], "M.K.", 4);
    std::string pattern(64 * 4 * 4, '\0');
    pattern[0] = char(428 >> 8);
    pattern[1] = char(428 & 0xFF);
    pattern[2] = 1 << 4;
    mod += pattern;
    for (int i = 0; i < words * 2; ++i)
        mod += char(i < words ? 0x60 : 0xA0);
    return mod;
}

std::string ImageBytes(bool png, int width, int height, int format)
{
    Orvix::OwnedImage image(width, height, format);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < image.GetRowBytes(); ++x)
            image.GetData()[y * image.GetRowBytes() + x] = uint8_t(x * 7 + y * 13);
    dynamic_array<uint8_t> bytes;
    if (!(png ? Orvix::EncodeImageToPNG(image, bytes) : Orvix::EncodeImageToJPEG(image, bytes, 75)))
    {
        fputs("orvix-fuzz-corpus: an image could not be encoded\n", stderr);
        exit(1);
    }
    return std::string(bytes.begin(), bytes.end());
}

Object* NewObject(int classID)
{
    Object* object = Object::CreateByClassID(classID, 0, kMemBaseObject, kCreateObjectDefault);
    if (object == nullptr)
        exit(1);
    object->OnCreatedOrLoaded(kAwakeDefault);
    return object;
}

// Every seed of a stored-form target in the writer's forms with and without type trees.
void AddStoredForms(FuzzSeeds& seeds, const std::vector<Object*>& objects, const std::string& prefix,
                    const FuzzObjectWriter& write)
{
    for (bool typeTrees : {false, true})
        seeds.Add(prefix + write(objects, typeTrees));
}
}

void MakeAudioDecodeFuzzSeeds(FuzzSeeds& seeds)
{
    seeds.Add(std::string(1, '\0') + WriteWithKitWavWriter());
    const int formats[][2] = {
        {SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1}, {SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 1},
        {SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2},  {SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 2},
        {SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1}, {SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2},
        {SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 1},
    };
    char mode = 0;
    for (const int* format : formats)
    {
        seeds.Add(std::string(1, mode) + WriteWithSndfile(format[0], format[1]));
        mode = char((mode + 1) % 3);
    }
    seeds.Add(std::string(1, '\0') + TinyModule());
    seeds.Add(std::string(1, '\1') + TinyModule());
    // Raw PCM: 16-bit stereo, then 24-bit mono.
    const std::string raw = WriteWithSndfile(SF_FORMAT_RAW | SF_FORMAT_PCM_16, 2);
    seeds.Add(std::string(1, char(3 | 1 << 2 | 1 << 5)) + raw);
    seeds.Add(std::string(1, char(3 | 2 << 2)) + raw.substr(0, 300));
}

void MakeImageFuzzSeeds(FuzzSeeds& seeds, const FuzzObjectWriter& write)
{
    using namespace Orvix;
    seeds.Add(std::string(1, '\0') + ImageBytes(true, 5, 3, kTexFormatRGB24));
    seeds.Add(std::string(1, '\1') + ImageBytes(true, 4, 4, kTexFormatARGB32));
    seeds.Add(std::string(1, '\1') + ImageBytes(true, 3, 2, kTexFormatAlpha8));
    seeds.Add(std::string(1, '\0') + ImageBytes(false, 9, 7, kTexFormatRGB24));
    seeds.Add(std::string(1, '\1') + ImageBytes(false, 16, 8, kTexFormatRGB24));
    for (int format : {kTexFormatRGB24, kTexFormatARGB32})
    {
        Texture2D* texture = Texture2D::Create(4, 4, format, format == kTexFormatARGB32, false);
        if (texture == nullptr)
            exit(1);
        AddStoredForms(seeds, {texture}, std::string(1, char(0x80)), write);
        DeleteObject(texture);
    }
}

void MakeMeshFuzzSeeds(FuzzSeeds& seeds, const FuzzObjectWriter& write)
{
    Mesh* mesh = ObjectCast<Mesh>(NewObject(ClassID_Mesh));
    if (mesh == nullptr)
        exit(1);
    const Vector3f positions[] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 1, 0)};
    const Vector3f normals[] = {Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f(0, 0, 1)};
    const Vector2f uvs[] = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(0, 1), Vector2f(1, 1)};
    const uint32_t triangles[] = {0, 2, 1, 1, 2, 3};
    const uint32_t lines[] = {0, 1, 1, 3};
    mesh->SetVertices(positions, 4);
    mesh->SetNormals(normals, 4);
    mesh->SetUV(0, uvs, 4);
    mesh->SetSubMeshCount(2, false);
    if (!mesh->SetIndicesFromInts(0, triangles, 6, kPrimitiveTriangles) ||
        !mesh->SetIndicesFromInts(1, lines, 4, kPrimitiveLines))
        exit(1);
    AddStoredForms(seeds, {mesh}, std::string(), write);
    DeleteObject(mesh);

    // A compressed skinned mesh: the packed record and its skin stream.
    Mesh* skinned = ObjectCast<Mesh>(NewObject(ClassID_Mesh));
    if (skinned == nullptr)
        exit(1);
    BoneInfluence skin[4] = {};
    for (int i = 0; i < 4; ++i)
    {
        skin[i].weight[0] = 0.75f;
        skin[i].weight[1] = 0.25f;
        skin[i].boneIndex[0] = i % 2;
        skin[i].boneIndex[1] = 2;
    }
    skinned->SetVertices(positions, 4);
    skinned->SetNormals(normals, 4);
    skinned->SetUV(0, uvs, 4);
    if (!skinned->SetIndicesFromInts(0, triangles, 6, kPrimitiveTriangles) || !skinned->SetBoneWeights(skin, 4))
        exit(1);
    skinned->SetMeshCompression(2);
    AddStoredForms(seeds, {skinned}, std::string(), write);
    DeleteObject(skinned);
}

void MakeParticleSystemFuzzSeeds(FuzzSeeds& seeds, const FuzzObjectWriter& write)
{
    Orvix::GameObject* go = CreateGameObject("sparks", "Transform", "ParticleSystem", nullptr);
    if (go == nullptr)
        exit(1);
    std::vector<Object*> objects;
    for (size_t i = 0; i < go->GetComponentCount(); ++i)
        objects.push_back(&go->GetComponentAtIndex(i));
    objects.push_back(go);
    AddStoredForms(seeds, objects, std::string(), write);
    DestroyGameObjectHierarchy(*go);
}

void MakeAudioClipFuzzSeeds(FuzzSeeds& seeds, const FuzzObjectWriter& write)
{
    Object* clip = NewObject(ClassID_AudioClip);
    AddStoredForms(seeds, {clip}, std::string(), write);
    DeleteObject(clip);
}

// An empty clip, and one the data builder makes: streamed, constant and
// Animator curves with events.
void MakeAnimationClipFuzzSeeds(FuzzSeeds& seeds, const FuzzObjectWriter& write)
{
    Object* empty = NewObject(ClassID_AnimationClip);
    AddStoredForms(seeds, {empty}, std::string(), write);
    DeleteObject(empty);
    AnimationClip* built = ObjectCast<AnimationClip>(NewObject(ClassID_AnimationClip));
    const SourceValue source = SourceValue::parse(R"({"sampleRate": 30, "loop": true, "curves": [
        {"path": "a/b", "property": "m_LocalPosition.x", "keys": [[0, 0, 0, 0], [0.5, 2, 1, 1], [1, 1, 0, 0]]},
        {"path": "a", "property": "m_LocalRotation.w", "keys": [[0, 1, 0, 0], [1, 0.5, 0, 0]]},
        {"path": "a", "property": "m_LocalScale.y", "keys": [[0, 2, 0, 0]]},
        {"path": "", "property": "Animator.RootT.x", "keys": [[0, 0, 1, 1], [1, 1, 1, 1]]},
        {"path": "", "property": "Animator.Speed", "keys": [[0, 1, 0, 0]]}],
      "events": [{"time": 0.5, "function": "Hit", "int": 2}]})");
    std::string problem;
    if (built == nullptr || !ReadAnimationClipSource(source, *built, problem))
        abort();
    AddStoredForms(seeds, {built}, std::string(), write);
    DeleteObject(built);
}

void MakeFontFuzzSeeds(FuzzSeeds& seeds, const FuzzObjectWriter& write)
{
    using TextRenderingPrivate::CharacterInfo;
    using TextRenderingPrivate::Font;
    // A grid font: 16x16 cells on a 256-pixel texture, kerning and case folding.
    Font* grid = ObjectCast<Font>(NewObject(ClassID_Font));
    grid->m_AsciiStartOffset = 32;
    grid->m_ConvertCase = 1;
    grid->m_PixelScale = -1.0f;
    for (unsigned int index = 0; index < 96; ++index)
    {
        CharacterInfo info;
        info.index = index;
        info.uv = Rectf((index % 16) / 16.0f, (index / 16) / 16.0f, 1.0f / 16.0f, 1.0f / 16.0f);
        info.vert = Rectf(0.0f, 0.0f, 16.0f, -16.0f);
        info.width = 16.0f;
        grid->m_CharacterRects.push_back(info);
    }
    grid->m_KerningValues.push_back({'A', 'V', -2.0f});
    AddStoredForms(seeds, {grid}, std::string(), write);
    DeleteObject(grid);

    // Dynamic: one by OS names only, one over its own face's bytes.
    Font* named = ObjectCast<Font>(NewObject(ClassID_Font));
    named->m_ConvertCase = Font::kDynamicFont;
    named->m_FontSize = 16;
    named->m_FontNames = {"Arial", "DejaVu Sans Bold"};
    AddStoredForms(seeds, {named}, std::string(), write);
    DeleteObject(named);

    Font* own = ObjectCast<Font>(NewObject(ClassID_Font));
    own->m_ConvertCase = Font::kDynamicFont;
    own->m_FontSize = 16;
    std::string problem;
    if (!ReadInstalledFontFile("DejaVuSansMono.ttf", own->m_FontData, problem))
    {
        fprintf(stderr, "orvix-fuzz-corpus: %s\n", problem.c_str());
        exit(1);
    }
    seeds.Add(write({own}, false));
    DeleteObject(own);
}

void MakeShaderTextFuzzSeeds(FuzzSeeds& seeds)
{
    const char* files[] = {"Assets/DefaultResources/Internal-Clear.shader",
                           "Assets/DefaultResources/Internal-ErrorShader.shader",
                           "Assets/DefaultResources/Internal-BlitCopy.shader",
                           "Assets/DefaultResources/Sprites-Default.shader"};
    char mode = 0;
    for (const char* file : files)
    {
        const std::string text = FileBytes(std::string(ORVIX_FUZZ_SOURCE_FOLDER) + "/" + file);
        if (text.empty())
        {
            fprintf(stderr, "orvix-fuzz-corpus: cannot read %s\n", file);
            exit(1);
        }
        seeds.Add(std::string(1, mode) + text);
        mode = char((mode + 1) % 3);
    }
}

namespace
{
// Movie seeds are written to a file by the libraries' muxers, then read back.
void AddMovieSeed(FuzzSeeds& seeds, const std::string& path, bool written)
{
    const std::string bytes = written ? FileBytes(path) : std::string();
    if (bytes.empty())
    {
        fprintf(stderr, "orvix-fuzz-corpus: cannot write the movie %s\n", path.c_str());
        exit(1);
    }
    seeds.Add(bytes);
}

// A glTF document over one buffer, an accessor and a view per array, the
// buffer embedded as base64 or as the binary container's BIN chunk.
struct GltfSeed
{
    nlohmann::json document = {{"asset", {{"version", "2.0"}}}};
    std::string bin;

    int AddView(const void* bytes, size_t size, size_t stride = 0)
    {
        bin.resize((bin.size() + 3) / 4 * 4, '\0');
        nlohmann::json view = {{"buffer", 0}, {"byteOffset", bin.size()}, {"byteLength", size}};
        if (stride != 0)
            view["byteStride"] = stride;
        document["bufferViews"].push_back(view);
        bin.append(static_cast<const char*>(bytes), size);
        return int(document["bufferViews"].size()) - 1;
    }
    int AddAccessor(int view, size_t offset, int componentType, const char* type, size_t count, bool normalized = false)
    {
        nlohmann::json accessor = {
            {"bufferView", view}, {"byteOffset", offset}, {"componentType", componentType}, {"count", count}, {"type", type}};
        if (normalized)
            accessor["normalized"] = true;
        document["accessors"].push_back(accessor);
        return int(document["accessors"].size()) - 1;
    }
    template<class T>
    int Add(const std::vector<T>& values, int componentType, const char* type, size_t count, bool normalized = false)
    {
        return AddAccessor(AddView(values.data(), values.size() * sizeof(T)), 0, componentType, type, count, normalized);
    }

    std::string Text() const
    {
        static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::string base64;
        for (size_t i = 0; i < bin.size(); i += 3)
        {
            uint32_t word = uint32_t(uint8_t(bin[i])) << 16;
            if (i + 1 < bin.size())
                word |= uint32_t(uint8_t(bin[i + 1])) << 8;
            if (i + 2 < bin.size())
                word |= uint8_t(bin[i + 2]);
            base64 += kAlphabet[word >> 18 & 63];
            base64 += kAlphabet[word >> 12 & 63];
            base64 += i + 1 < bin.size() ? kAlphabet[word >> 6 & 63] : '=';
            base64 += i + 2 < bin.size() ? kAlphabet[word & 63] : '=';
        }
        nlohmann::json out = document;
        out["buffers"] = {{{"byteLength", bin.size()}, {"uri", "data:application/octet-stream;base64," + base64}}};
        return out.dump();
    }
    std::string Binary() const
    {
        nlohmann::json out = document;
        out["buffers"] = {{{"byteLength", bin.size()}}};
        std::string json = out.dump();
        json.resize((json.size() + 3) / 4 * 4, ' ');
        std::string payload = bin;
        payload.resize((payload.size() + 3) / 4 * 4, '\0');
        const uint32_t header[7] = {0x46546C67u, 2, uint32_t(28 + json.size() + payload.size()), uint32_t(json.size()),
                                    0x4E4F534Au};
        std::string file(reinterpret_cast<const char*>(header), 20);
        file += json;
        const uint32_t chunk[2] = {uint32_t(payload.size()), 0x004E4942u};
        file.append(reinterpret_cast<const char*>(chunk), 8);
        return file + payload;
    }
};

const int kGltfFloat = 5126, kGltfUnsignedByte = 5121, kGltfUnsignedShort = 5123;
}

void MakeMovieFuzzSeeds(FuzzSeeds& seeds)
{
    const std::string folder = TempPath("clip.mkv");
    AddMovieSeed(seeds, folder, WriteTestVideoClip(folder, 8, 6, 6, 4));
    const std::string nut = folder.substr(0, folder.rfind('/')) + "/clip.nut";
    AddMovieSeed(seeds, nut, WriteRawTestVideoClip(nut, "nut", AV_PIX_FMT_YUV420P, 8, 6, 3));
    const std::string avi = folder.substr(0, folder.rfind('/')) + "/clip.avi";
    AddMovieSeed(seeds, avi, WriteRawTestVideoClip(avi, "avi", AV_PIX_FMT_BGR24, 6, 4, 2));
    const std::string mov = folder.substr(0, folder.rfind('/')) + "/clip.mov";
    AddMovieSeed(seeds, mov, WriteRawTestVideoClip(mov, "mov", AV_PIX_FMT_RGB24, 4, 4, 2));
    // A YUV4MPEG stream by hand: a text header, then two 4:2:0 frames of 8x6.
    std::string y4m = "YUV4MPEG2 W8 H6 F4:1 Ip A1:1 C420jpeg\n";
    for (int k = 0; k < 2; ++k)
        y4m += "FRAME\n" + std::string(8 * 6 * 3 / 2, char(16 + 100 * k));
    seeds.Add(y4m);
    for (const char* name : {"clip.mkv", "clip.nut", "clip.avi", "clip.mov"})
        remove((folder.substr(0, folder.rfind('/') + 1) + name).c_str());
    rmdir(folder.substr(0, folder.rfind('/')).c_str());
}

void MakeGltfFuzzSeeds(FuzzSeeds& seeds)
{
    // A triangle with normals, texture coordinates and 16-bit indices, as text and binary.
    GltfSeed triangle;
    const int position = triangle.Add(std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1, 0}, kGltfFloat, "VEC3", 3);
    const int normal = triangle.Add(std::vector<float>{0, 0, 1, 0, 0, 1, 0, 0, 1}, kGltfFloat, "VEC3", 3);
    const int uv = triangle.Add(std::vector<float>{0, 0, 1, 0, 0, 1}, kGltfFloat, "VEC2", 3);
    const int indices = triangle.Add(std::vector<uint16_t>{0, 1, 2}, kGltfUnsignedShort, "SCALAR", 3);
    triangle.document["meshes"] = {{{"name", "Tri"},
                                    {"primitives",
                                     {{{"attributes", {{"POSITION", position}, {"NORMAL", normal}, {"TEXCOORD_0", uv}}},
                                       {"indices", indices},
                                       {"mode", 4}}}}}};
    triangle.document["nodes"] = {{{"name", "Tri"}, {"mesh", 0}}};
    seeds.Add(triangle.Text());
    seeds.Add(triangle.Binary());

    // A skinned quad over two joints of a node tree, with a named morph target.
    GltfSeed skinned;
    const int corners = skinned.Add(std::vector<float>{0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, kGltfFloat, "VEC3", 4);
    const int joints = skinned.Add(std::vector<uint8_t>{0, 1, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0},
                                   kGltfUnsignedByte, "VEC4", 4);
    const int weights =
        skinned.Add(std::vector<float>{1, 0, 0, 0, 0.5f, 0.5f, 0, 0, 1, 0, 0, 0, 0.25f, 0.75f, 0, 0}, kGltfFloat, "VEC4", 4);
    const int up = skinned.Add(std::vector<float>{0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0}, kGltfFloat, "VEC3", 4);
    std::vector<float> inverseBinds(32, 0.0f);
    for (int m = 0; m < 2; ++m)
        for (int d = 0; d < 4; ++d)
            inverseBinds[16 * m + 5 * d] = 1.0f;
    inverseBinds[16 + 13] = -1.0f;
    const int binds = skinned.Add(inverseBinds, kGltfFloat, "MAT4", 2);
    const int quad = skinned.Add(std::vector<uint8_t>{0, 1, 2, 0, 2, 3}, kGltfUnsignedByte, "SCALAR", 6);
    skinned.document["meshes"] = {
        {{"name", "Flag"},
         {"extras", {{"targetNames", {"Up"}}, {"meshCompression", 1}}},
         {"primitives",
          {{{"attributes", {{"POSITION", corners}, {"JOINTS_0", joints}, {"WEIGHTS_0", weights}}},
            {"targets", {{{"POSITION", up}}}},
            {"indices", quad}}}}}};
    skinned.document["nodes"] = {{{"name", "Root"}, {"children", {1, 2}}},
                                 {{"name", "Hips"}, {"children", {3}}},
                                 {{"name", "Flag"}, {"mesh", 0}, {"skin", 0}},
                                 {{"name", "Spine"}, {"translation", {0, 1, 0}}}};
    skinned.document["skins"] = {{{"joints", {1, 3}}, {"inverseBindMatrices", binds}, {"skeleton", 0}}};
    skinned.document["scenes"] = {{{"nodes", {0}}}};
    skinned.document["scene"] = 0;
    seeds.Add(skinned.Binary());
    seeds.Add(skinned.Text());

    // Interleaved positions and normals (a strided view), normalised texture
    // coordinates and colours, a strip, a line loop and points.
    GltfSeed strips;
    std::vector<float> interleaved;
    for (int v = 0; v < 4; ++v)
        for (float value : {float(v % 2), float(v / 2), 0.0f, 0.0f, 0.0f, 1.0f})
            interleaved.push_back(value);
    const int view = strips.AddView(interleaved.data(), interleaved.size() * 4, 24);
    const int stripPositions = strips.AddAccessor(view, 0, kGltfFloat, "VEC3", 4);
    const int stripNormals = strips.AddAccessor(view, 12, kGltfFloat, "VEC3", 4);
    const int texcoords =
        strips.Add(std::vector<uint16_t>{0, 0, 65535, 0, 0, 65535, 65535, 65535}, kGltfUnsignedShort, "VEC2", 4, true);
    const int colours = strips.Add(std::vector<uint8_t>{255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 128, 255, 255, 255, 0},
                                   kGltfUnsignedByte, "VEC4", 4, true);
    const int loop = strips.Add(std::vector<uint16_t>{0, 1, 3, 2}, kGltfUnsignedShort, "SCALAR", 4);
    const nlohmann::json attributes = {
        {"POSITION", stripPositions}, {"NORMAL", stripNormals}, {"TEXCOORD_0", texcoords}, {"COLOR_0", colours}};
    strips.document["meshes"] = {{{"name", "Ribbon"},
                                  {"primitives",
                                   {{{"attributes", attributes}, {"mode", 5}},
                                    {{"attributes", {{"POSITION", stripPositions}}}, {"indices", loop}, {"mode", 2}},
                                    {{"attributes", {{"POSITION", stripPositions}}}, {"mode", 0}}}}},
                                 {{"primitives", {{{"attributes", {{"POSITION", stripPositions}}}, {"mode", 1}}}}}};
    seeds.Add(strips.Text());
}

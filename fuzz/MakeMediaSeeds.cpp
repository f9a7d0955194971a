// Seeds of the sound, image, shader-text and stored-form targets, made by
// our own writers: the sound kit's WAV writer, libsndfile's encoders driven
// from here, the image coders, the serialized-file writer over objects made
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
    if (!writer.Open(path, kSeedRate, 2))
        exit(1);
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

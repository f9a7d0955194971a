// Rendering and packing the 95 printable ASCII glyphs into a fresh glyph
// texture (uploads included, to the recording device), beside FreeType alone
// rendering the same glyphs with the same load flags in this process.
#include <benchmark/benchmark.h>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Device/GpuCapabilities.h"
#include "Runtime/GfxDevice/Device/RecordingGfxDevice.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/Textures/Texture/Texture2D.h"
#include "bench/BenchRatioReporter.h"
#include "bench/EngineSetup.h"

namespace
{
const char* const kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// Filled once in main and left alone afterwards. FreeType reads a memory face straight from this
// buffer without copying it, so it must neither change nor move while a face is open.
std::vector<char> s_FontData;
std::vector<uint16_t> s_Printable; // ' ' to '~'

// Builds a dynamic font around the bytes already read, with an empty texture of its own for the
// glyphs. The caller hands the result to DestroyFont, which removes both objects.
TextRenderingPrivate::Font* MakeFont(int size)
{
    using TextRenderingPrivate::Font;
    Font* font = static_cast<Font*>(Object::CreateByClassID(ClassID_Font, 0, kMemBaseObject, ObjectCreationMode(0)));
    font->Reset();
    font->m_ConvertCase = Font::kDynamicFont;
    font->m_FontSize = size;
    font->m_FontData = s_FontData;
    Texture2D* texture = static_cast<Texture2D*>(Object::CreateByClassID(ClassID_Texture2D, 0, kMemBaseObject, ObjectCreationMode(0)));
    texture->Reset();
    font->m_Texture = PPtr<Texture>(texture);
    // Comes last, once the mode, size, data and texture are in place.
    font->LoadFontData();
    return font;
}

void DestroyFont(TextRenderingPrivate::Font* font)
{
    // Read before the font is destroyed, because the member cannot be reached afterwards.
    Texture* texture = font->m_Texture;
    DestroyObjectWithChecks(font);
    DestroyObjectWithChecks(texture);
}

// Every printable character but the space has a rendered glyph in the
// texture: a font whose faces never loaded still lists its characters, empty.
bool EveryGlyphDrawn(const TextRenderingPrivate::Font& font)
{
    size_t drawn = 0;
    // A glyph counts as drawn when its rectangle in the texture has both width and height.
    for (const TextRenderingPrivate::CharacterInfo& info : font.GetCharacterInfos())
        drawn += info.uv.width != 0.0f && info.uv.height != 0.0f ? 1 : 0;
    // With 95 characters requested, 95 must be listed and exactly 94 drawn.
    return font.GetCharacterInfos().size() == s_Printable.size() && drawn == s_Printable.size() - 1;
}

void BM_EnginePackPrintableGlyphs(benchmark::State& state)
{
    const int size = int(state.range(0));
    for (auto _ : state)
    {
        state.PauseTiming();
        // A new font for each iteration means no glyph is already packed from the last one.
        // Creating, checking and destroying it happen while the timer is paused.
        TextRenderingPrivate::Font* font = MakeFont(size);
        state.ResumeTiming();
        // The request is made only if clearing succeeded; either failure leaves made false and
        // ends the benchmark with an error below.
        const bool made = font->ClearDynamicTexture() &&
                          font->RequestCharactersInTexture(s_Printable.data(), int(s_Printable.size()), 0, 0);
        benchmark::DoNotOptimize(made);
        state.PauseTiming();
        if (!made || !EveryGlyphDrawn(*font))
            state.SkipWithError("the glyphs were not packed");
        // Reached after a failure too, so the font and texture are released on that path as well,
        // and the timer is running again when the loop tests its condition.
        DestroyFont(font);
        state.ResumeTiming();
    }
}

void BM_FreeTypeRenderPrintableGlyphs(benchmark::State& state)
{
    const int size = int(state.range(0));
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    // The library and face are opened once, outside the timed loop, so the peer is timed on
    // sizing, loading and rendering alone.
    if (FT_Init_FreeType(&library) != 0 ||
        FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(s_FontData.data()), FT_Long(s_FontData.size()), 0, &face) != 0)
    {
        state.SkipWithError("FreeType could not open the font");
        return;
    }
    for (auto _ : state)
    {
        // FreeType takes the size in 1/64 points, and at 72 dpi a point is one pixel: size 16
        // passes 1024 and gives 16 pixels per em. The zero width means the same as the height.
        FT_Set_Char_Size(face, 0, size * 64, 72, 72);
        for (uint16_t code : s_Printable)
        {
            const FT_UInt index = FT_Get_Char_Index(face, code);
            // A glyph that loads as a bitmap needs no rendering; only the other formats go through
            // FT_Render_Glyph.
            if (FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING) == 0 && face->glyph->format != FT_GLYPH_FORMAT_BITMAP)
                FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL);
            benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
        }
    }
    // The face goes first: closing the library also frees its remaining faces, and this handle
    // would then dangle.
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

// Both sides run at the same three sizes, which the functions read through state.range(0).
BENCHMARK(BM_EnginePackPrintableGlyphs)->Arg(16)->Arg(32)->Arg(64)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FreeTypeRenderPrintableGlyphs)->Arg(16)->Arg(32)->Arg(64)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    std::ifstream in(kFontFile, std::ios::binary);
    s_FontData.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // A file that cannot be opened yields no bytes, so this one test covers both a missing and an
    // empty file.
    if (s_FontData.empty())
    {
        fprintf(stderr, "%s is missing (fonts-dejavu-core)\n", kFontFile);
        return 1;
    }
    for (uint16_t c = 32; c < 127; ++c)
        s_Printable.push_back(c);
    StartEngineForScenes();
    GetGraphicsCaps().maxTextureSize = 4096;
    RecordingGfxDevice device;
    SetGfxDevice(&device);

    benchmark::Initialize(&argc, argv);
    BenchRatioReporter reporter({{"BM_EnginePackPrintableGlyphs", "BM_FreeTypeRenderPrintableGlyphs", 2.0}});
    PeerTable::RunRounds(reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    // The device is a local of main, so the global pointer is cleared before it goes out of scope.
    SetGfxDevice(nullptr);
    return 0;
}

// LoadImage's decoding (no upload) of a 1024 x 1024 PNG and JPEG beside
// libpng and libjpeg-turbo decoding the same bytes into a plain buffer.
#include <benchmark/benchmark.h>
#include <cstdio>
#include <vector>

#include <jpeglib.h>
#include <png.h>

#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/GfxDevice/Formats/TextureFormats.h"
#include "Runtime/Textures/Data/SharedTextureData.h"
#include "Runtime/Textures/Images/Image.h"
#include "Runtime/Textures/Images/ImageCodecs.h"
#include "Runtime/Textures/Images/TextureImageLoading.h"
#include "bench/BenchRatioReporter.h"
#include "bench/EngineSetup.h"

namespace
{
// Encodes one generated image to PNG and JPEG in memory, then times the engine and the matching
// library decoding those same bytes. MakeSourceFiles must run before the benchmarks, which only
// read the two shared byte arrays. main stops if either array is empty, and otherwise runs the
// rounds and prints one ratio per format.
const int kSide = 1024;
std::vector<uint8_t> s_PNG;
std::vector<uint8_t> s_JPEG;

// Smooth gradients with a little texture, as photographs and painted art have.
void MakeSourceFiles()
{
    std::vector<uint8_t> pixels(size_t(kSide) * kSide * 4);
    uint32_t noise = 12345;
    for (int y = 0; y < kSide; ++y)
    {
        for (int x = 0; x < kSide; ++x)
        {
            noise = noise * 1664525u + 1013904223u;
            uint8_t* p = &pixels[(size_t(y) * kSide + x) * 4];
            // x >> 2 covers 0 to 255 across the image and the noise adds 0 to 7. The cast wraps,
            // so 255 + 7 becomes 6 near the right edge.
            p[0] = uint8_t((x >> 2) + (noise >> 29));
            p[1] = uint8_t((y >> 2) + (noise >> 30));
            // The shifted sum is at most 2046 >> 3 = 255, and the XOR changes only the low four
            // bits, so this channel never wraps.
            p[2] = uint8_t(((x + y) >> 3) ^ (noise >> 28));
            p[3] = 255;
        }
    }
    Orvix::ImageView image(kSide, kSide, kSide * 4, Orvix::kTexFormatRGBA32, pixels.data());
    dynamic_array<uint8_t> png(kMemTempAlloc);
    dynamic_array<uint8_t> jpeg(kMemTempAlloc);
    Orvix::EncodeImageToPNG(image, png);
    Orvix::EncodeImageToJPEG(image, jpeg, 75);
    // The encoders write to temporary arrays local to this function, so the bytes are copied out
    // for the benchmarks.
    s_PNG.assign(png.begin(), png.end());
    s_JPEG.assign(jpeg.begin(), jpeg.end());
}

void EngineLoad(benchmark::State& state, const std::vector<uint8_t>& bytes)
{
    // The same pointer is passed to every load and released once after the loop; it stays null if
    // no load ever sets it.
    Orvix::SharedTextureData* data = nullptr;
    for (auto _ : state)
    {
        if (!Orvix::LoadImageIntoTextureData(bytes.data(), bytes.size(), false, data))
            state.SkipWithError("the engine refused the image");
        benchmark::DoNotOptimize(data);
    }
    if (data != nullptr)
        data->Release();
}

void BM_EngineLoadPNG(benchmark::State& state)
{
    EngineLoad(state, s_PNG);
}

void BM_EngineLoadJPEG(benchmark::State& state)
{
    EngineLoad(state, s_JPEG);
}

void BM_LibpngDecode(benchmark::State& state)
{
    std::vector<uint8_t> out(size_t(kSide) * kSide * 4);
    for (auto _ : state)
    {
        png_image image = {};
        // libpng requires a zeroed structure with its version set before reading begins.
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_memory(&image, s_PNG.data(), s_PNG.size()))
            state.SkipWithError("libpng refused the image");
        // Set after the header is read, because that call fills in the file's own format. RGBA
        // gives the four bytes per pixel that out is sized for.
        image.format = PNG_FORMAT_RGBA;
        // A row stride of 0 means tightly packed rows.
        png_image_finish_read(&image, nullptr, out.data(), 0, nullptr);
        benchmark::DoNotOptimize(out.data());
    }
}

void BM_LibjpegDecode(benchmark::State& state)
{
    std::vector<uint8_t> out(size_t(kSide) * kSide * 3);
    for (auto _ : state)
    {
        jpeg_decompress_struct info;
        jpeg_error_mgr error;
        // The error handler must be in place before the decompressor is created, since creation
        // can already report errors. The standard handler exits the process on a fatal error.
        info.err = jpeg_std_error(&error);
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, s_JPEG.data(), static_cast<unsigned long>(s_JPEG.size()));
        jpeg_read_header(&info, TRUE);
        // jpeg_read_header chooses a default output colour space, so this has to follow it and
        // precede the start of decompression.
        info.out_color_space = JCS_RGB;
        jpeg_start_decompress(&info);
        while (info.output_scanline < info.output_height)
        {
            // jpeg_read_scanlines advances output_scanline, which both moves this pointer and ends
            // the loop. Row 2 starts at byte 2 * 1024 * 3 = 6144.
            JSAMPROW row = out.data() + size_t(info.output_scanline) * info.output_width * 3;
            jpeg_read_scanlines(&info, &row, 1);
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        benchmark::DoNotOptimize(out.data());
    }
}

BENCHMARK(BM_EngineLoadPNG)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_LibpngDecode)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_EngineLoadJPEG)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_LibjpegDecode)->Unit(benchmark::kMillisecond)->Repetitions(3);
}

int main(int argc, char** argv)
{
    StartEngineForScenes();
    MakeSourceFiles();
    if (s_PNG.empty() || s_JPEG.empty())
    {
        fprintf(stderr, "encoding the source images failed\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    BenchRatioReporter reporter({{"BM_EngineLoadPNG", "BM_LibpngDecode", 1.1}, {"BM_EngineLoadJPEG", "BM_LibjpegDecode", 1.1}});
    PeerTable::RunRounds(reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}

/*
 * Decodes PNG and JPEG bytes into images and encodes images back, through libpng and libjpeg. The
 * public functions check their input and hand over to a row function that drives the library. A
 * decoder reads the header, checks the declared size, asks the ImageDecodeTarget for an image and
 * only then writes pixels into it. Encoders first convert to a format the library takes, then
 * append to the caller's array. Files store the top row first and images the bottom row first, so
 * each row loop runs in reverse. Failures are logged and returned as false.
 */
#include "Runtime/Textures/Images/ImageCodecs.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <png.h>
#include <jpeglib.h>
#include <jerror.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/Formats/TextureFormats.h"

// Both libraries report errors by longjmp. The functions that call setjmp
// below hold only plain data (no destructors would run on the jump); every
// owning object (converted images, output arrays) lives in the caller.
namespace Orvix
{
namespace
{
const size_t kCodecMessageSize = 256;

void ReportCodecError(const char* what, const char* reason)
{
    // The extra 64 bytes leave room for the prefix in front of a full-length reason; anything
    // longer is cut by snprintf.
    char message[kCodecMessageSize + 64];
    snprintf(message, sizeof(message), "%s: %s", what, reason);
    ErrorString(message);
}

// Logs its own message on refusal, so callers only clean up and return. The upper limit also keeps
// the later casts of width and height to int in range.
bool CheckDeclaredSize(const char* what, unsigned long width, unsigned long height)
{
    if (width >= 1 && height >= 1 && width <= unsigned(kMaxDecodedImageSide) && height <= unsigned(kMaxDecodedImageSide))
        return true;
    char message[kCodecMessageSize];
    snprintf(message, sizeof(message), "%s: image declares %lu x %lu pixels, outside the limit of 1 to %d per side",
             what, width, height, kMaxDecodedImageSide);
    ErrorString(message);
    return false;
}

// A claimed size checked against the bytes that carry it, before the
// destination is made: `leastBytes` is what the file must hold at the
// least to encode that many pixels.
bool CheckClaimAgainstBytes(const char* what, unsigned long width, unsigned long height, uint64_t leastBytes,
                            size_t size)
{
    if (leastBytes <= size)
        return true;
    char message[kCodecMessageSize];
    snprintf(message, sizeof(message), "%s: image declares %lu x %lu pixels, more than its %zu bytes can hold", what,
             width, height, size);
    ErrorString(message);
    return false;
}

// Deflate turns at most 258 bytes into one match coded in as little as two
// bits, so no stream packs more than 1032 bytes into one.
const uint64_t kDeflateMostBytesPerByte = 1032;

// Runs inside library callbacks, where an exception must not travel through the C code in between.
// The callers turn false into the library's own error instead.
bool AppendBytes(dynamic_array<uint8_t>& output, const uint8_t* bytes, size_t count)
{
    try
    {
        output.insert(output.end(), bytes, bytes + count);
        return true;
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
}

// ---- PNG ----------------------------------------------------------------

struct PNGContext
{
    // Set by setjmp in the row functions; PNGErrorExit jumps back to it, so it is usable only
    // while that function is still running.
    jmp_buf jump;
    const uint8_t* data; // reader: whole input
    size_t size;
    // Bytes already handed to libpng; it never passes size, so the subtraction in
    // PNGReadFromMemory cannot wrap.
    size_t position;
    dynamic_array<uint8_t>* output; // writer
    // Kept here rather than in a local variable, because a local changed after setjmp has no
    // dependable value once longjmp has returned there.
    png_bytep* rows;                // reader's row table, freed on every path
    char reason[kCodecMessageSize];
};

[[noreturn]] void PNGErrorExit(png_structp png, png_const_charp message)
{
    PNGContext* context = static_cast<PNGContext*>(png_get_error_ptr(png));
    // The text is copied before the jump, since it can live in a stack frame that the jump
    // discards, as the message in PNGReadFromMemory does.
    snprintf(context->reason, sizeof(context->reason), "%s", message);
    longjmp(context->jump, 1);
}

// Drops warnings so they do not reach libpng's default handler, which prints them.
void PNGIgnoreWarning(png_structp, png_const_charp) {}

void PNGReadFromMemory(png_structp png, png_bytep destination, png_size_t length)
{
    PNGContext* context = static_cast<PNGContext*>(png_get_io_ptr(png));
    const size_t left = context->size - context->position;
    // A short read fails as a whole: with 100 bytes, position 90 and a request for 16, the message
    // reports 6 more needed. png_error does not return, so the copy below is not reached.
    if (length > left)
    {
        char message[kCodecMessageSize];
        snprintf(message, sizeof(message), "data truncated at byte %zu of %zu (%zu more needed)", context->size,
                 context->size, size_t(length - left));
        png_error(png, message);
    }
    memcpy(destination, context->data + context->position, length);
    context->position += length;
}

void PNGWriteToArray(png_structp png, png_bytep bytes, png_size_t length)
{
    PNGContext* context = static_cast<PNGContext*>(png_get_io_ptr(png));
    if (!AppendBytes(*context->output, bytes, length))
        png_error(png, "out of memory for the encoded bytes");
}

// Bytes are already in the array after each write. The function is still passed in, because libpng
// would otherwise fall back to a flush that expects a FILE pointer.
void PNGFlushNothing(png_structp) {}

// libpng's own alpha swap goes byte by byte; whole pixels turn in a loop the
// compiler vectorises, each row while it is still in cache.
void RGBARowToARGB(png_bytep row, png_uint_32 width)
{
    static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the pixel turn reads RGBA as a little-endian word");
    for (png_uint_32 x = 0; x < width; ++x)
    {
        uint32_t pixel;
        // memcpy lets the word be read from a row of any alignment.
        memcpy(&pixel, row + size_t(x) * 4, 4);
        // Bytes 11 22 33 44 (R G B A, in hex) load as 0x44332211; the turn gives 0x33221144,
        // stored as 44 11 22 33, which is A R G B.
        pixel = (pixel << 8) | (pixel >> 24);
        memcpy(row + size_t(x) * 4, &pixel, 4);
    }
}

// Expects the signature to be checked and context.reason to be filled already. A false result can
// come after some rows were written, so the target's pixels count only on true.
bool DecodePNGRows(PNGContext& context, ImageDecodeTarget& target)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &context, PNGErrorExit, PNGIgnoreWarning);
    if (png == nullptr)
    {
        ReportCodecError("PNG decode failed", "cannot create the reader");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    // setjmp returns 0 at first; a later png_error comes back here with 1. This one branch
    // therefore cleans up for every library error below, and context.rows is null, which free
    // accepts, until the table exists. When only info is missing, the preset reason is reported.
    if (info == nullptr || setjmp(context.jump))
    {
        png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
        free(context.rows);
        context.rows = nullptr;
        ReportCodecError("PNG decode failed", context.reason);
        return false;
    }
    png_set_read_fn(png, &context, PNGReadFromMemory);
    // A damaged chunk is an error, never silently used or skipped.
    png_set_crc_action(png, PNG_CRC_ERROR_QUIT, PNG_CRC_ERROR_QUIT);
    png_read_info(png, info);

    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colorType = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, &interlace, nullptr, nullptr);
    // The rows' packed bits, at the least, come out of the deflated data.
    const uint64_t rowBits = uint64_t(width) * png_get_channels(png, info) * unsigned(bitDepth);
    // An 8-bit RGBA image of 4096 x 4096 unpacks to 67108864 bytes, so the file must hold at least
    // 67108864 / 1032 = 65027. Both checks come before the target is asked for memory.
    if (!CheckDeclaredSize("PNG decode failed", width, height) ||
        !CheckClaimAgainstBytes("PNG decode failed", width, height,
                                (rowBits * height / 8) / kDeflateMostBytesPerByte, context.size))
    {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }

    // The settings from here on bring every colour type to 8-bit RGBA. They must follow
    // png_read_info, which supplies the header, and precede png_read_update_info, which puts them
    // into effect.
    png_set_strip_16(png);
    // Samples of 1, 2 or 4 bits come out one per byte, as the palette and grey steps need whole
    // bytes.
    png_set_packing(png);
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if ((colorType & PNG_COLOR_MASK_COLOR) == 0 && bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    if ((colorType & PNG_COLOR_MASK_COLOR) == 0)
        png_set_gray_to_rgb(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER); // opaque alpha where the file has none; rows turn ARGB below
    double fileGamma = 0.0;
    // Converts from the file's gamma to a display gamma of 2.0; without a reported file gamma the
    // samples are not adjusted.
    if (png_get_gAMA(png, info, &fileGamma))
        png_set_gamma(png, 2.0, fileGamma);
    // Gives 7 for an interlaced file and 1 otherwise, and has libpng merge the passes into full
    // rows.
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);

    ImageView view;
    // The view may be larger than the image but not smaller, and the format must match exactly,
    // because libpng writes 4 bytes per pixel straight into its rows. A larger view is filled from
    // its row 0 and column 0.
    if (!target.PrepareForDecode(int(width), int(height), kTexFormatARGB32, view) || view.GetData() == nullptr ||
        view.GetWidth() < int(width) || view.GetHeight() < int(height) || view.GetFormat() != kTexFormatARGB32)
    {
        png_destroy_read_struct(&png, &info, nullptr);
        ReportCodecError("PNG decode failed", "the destination image could not be prepared");
        return false;
    }
    context.rows = static_cast<png_bytep*>(malloc(sizeof(png_bytep) * height));
    // Jumps to the setjmp branch above, which destroys the reader.
    if (context.rows == nullptr)
        png_error(png, "out of memory for the row table");
    // Entry 0, the file's top row, points at the image's highest used row: with height 4, entries
    // 0 to 3 map to rows 3 to 0.
    for (png_uint_32 i = 0; i < height; ++i)
        context.rows[i] = view.GetRowPtr(int(height - 1 - i));
    if (passes == 1)
    {
        for (png_uint_32 i = 0; i < height; ++i)
        {
            png_read_row(png, context.rows[i], nullptr);
            RGBARowToARGB(context.rows[i], width);
        }
    }
    else
    {
        // Each pass adds pixels to rows the earlier ones left in RGBA order, so the turn to ARGB
        // has to wait until the last pass is done.
        for (int pass = 0; pass < passes; ++pass)
            png_read_rows(png, context.rows, nullptr, height);
        for (png_uint_32 i = 0; i < height; ++i)
            RGBARowToARGB(context.rows[i], width);
    }
    // Reads the chunks after the pixels up to the end marker, so damage or truncation there still
    // fails the decode.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    free(context.rows);
    context.rows = nullptr;
    return true;
}

// The image must already be in the 8-bit layout that colorType names, 3 or 4 bytes per pixel,
// since rows are passed on unconverted.
bool EncodePNGRows(PNGContext& context, const ImageView& image, int colorType)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &context, PNGErrorExit, PNGIgnoreWarning);
    if (png == nullptr)
    {
        ReportCodecError("PNG encode failed", "cannot create the writer");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr || setjmp(context.jump))
    {
        png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
        ReportCodecError("PNG encode failed", context.reason);
        return false;
    }
    png_set_write_fn(png, &context, PNGWriteToArray, PNGFlushNothing);
    // Level 1 is zlib's fastest setting and trades file size for speed.
    png_set_compression_level(png, 1);
    png_set_IHDR(png, info, png_uint_32(image.GetWidth()), png_uint_32(image.GetHeight()), 8, colorType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = image.GetHeight() - 1; y >= 0; --y)
        png_write_row(png, image.GetRowPtr(y));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// ---- JPEG ---------------------------------------------------------------

struct JPEGErrorContext
{
    jpeg_error_mgr manager; // first: the library hands back this pointer
    jmp_buf jump;
    // JMSG_LENGTH_MAX is the buffer size that format_message expects.
    char reason[JMSG_LENGTH_MAX];
};

// libjpeg requires that error_exit does not return. The message is formatted before the jump,
// because the setjmp branch destroys the codec object before it reports the reason.
[[noreturn]] void JPEGErrorExit(j_common_ptr info)
{
    JPEGErrorContext* context = reinterpret_cast<JPEGErrorContext*>(info->err);
    info->err->format_message(info, context->reason);
    longjmp(context->jump, 1);
}

// Warnings (a truncated file: "Premature end of JPEG file") go to the log.
void JPEGOutputMessage(j_common_ptr info)
{
    char message[JMSG_LENGTH_MAX];
    info->err->format_message(info, message);
    WarningString(message);
}

void InstallJPEGErrorHandling(JPEGErrorContext& context)
{
    // Fills in the whole manager, so the two replacements must come after it.
    jpeg_std_error(&context.manager);
    context.manager.error_exit = JPEGErrorExit;
    context.manager.output_message = JPEGOutputMessage;
    context.reason[0] = 0;
}

bool DecodeJPEGRows(const uint8_t* data, size_t size, ImageDecodeTarget& target)
{
    JPEGErrorContext error;
    jpeg_decompress_struct info;
    // A zeroed struct lets jpeg_destroy_decompress run harmlessly if the error strikes before
    // creation has finished.
    memset(&info, 0, sizeof(info));
    InstallJPEGErrorHandling(error);
    // Must be set before jpeg_create_decompress, which already reports its own errors through it.
    info.err = &error.manager;
    if (setjmp(error.jump))
    {
        jpeg_destroy_decompress(&info);
        ReportCodecError("JPEG decode failed", error.reason);
        return false;
    }
    jpeg_create_decompress(&info);
    // The library's memory source ends truncated data with a fake end marker
    // and a warning, so a cut-off file still loads at full size.
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    // Huffman coding spends at least one bit on each 8 x 8 block of the
    // full-resolution components. Arithmetic coding can spend less, so
    // there only the side limit holds.
    const uint64_t blocks = uint64_t((info.image_width + 7) / 8) * ((info.image_height + 7) / 8);
    // A 4096 x 4096 image has 512 x 512 = 262144 blocks, so at one bit each the file must hold at
    // least 32768 bytes.
    if (!CheckDeclaredSize("JPEG decode failed", info.image_width, info.image_height) ||
        (!info.arith_code &&
         !CheckClaimAgainstBytes("JPEG decode failed", info.image_width, info.image_height, blocks / 8, size)))
    {
        jpeg_destroy_decompress(&info);
        return false;
    }
    // Set after the header is read, which chooses a default, and before decompression starts. Grey
    // files are widened to RGB; a conversion the library lacks ends in JPEGErrorExit.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);

    ImageView view;
    const int width = int(info.output_width);
    const int height = int(info.output_height);
    // Rows are written at 3 bytes per pixel straight into the view, hence the checks on component
    // count, size and format.
    if (info.output_components != 3 || !target.PrepareForDecode(width, height, kTexFormatRGB24, view) ||
        view.GetData() == nullptr || view.GetWidth() < width || view.GetHeight() < height ||
        view.GetFormat() != kTexFormatRGB24)
    {
        jpeg_destroy_decompress(&info);
        ReportCodecError("JPEG decode failed", "the destination image could not be prepared");
        return false;
    }
    // The library advances output_scanline as it delivers rows: with height 4, scanline 0 lands in
    // row 3 and scanline 3 in row 0.
    while (info.output_scanline < info.output_height)
    {
        JSAMPROW row = view.GetRowPtr(height - 1 - int(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

// Encoded bytes go through one staging buffer into the caller's array.
const size_t kJPEGStagingSize = 65535;

struct JPEGDestination
{
    jpeg_destination_mgr manager; // first: the library hands back this pointer
    dynamic_array<uint8_t>* output;
    JOCTET staging[kJPEGStagingSize];
};

// Marks the staging buffer as empty. The library calls it when compression starts, and
// JPEGEmptyOutputBuffer calls it after each flush.
void JPEGInitDestination(j_compress_ptr info)
{
    JPEGDestination* destination = reinterpret_cast<JPEGDestination*>(info->dest);
    destination->manager.next_output_byte = destination->staging;
    destination->manager.free_in_buffer = kJPEGStagingSize;
}

boolean JPEGEmptyOutputBuffer(j_compress_ptr info)
{
    JPEGDestination* destination = reinterpret_cast<JPEGDestination*>(info->dest);
    // The library calls this once the buffer is full, and its contract is to write out all of it,
    // whatever free_in_buffer says.
    if (!AppendBytes(*destination->output, destination->staging, kJPEGStagingSize))
        ERREXIT(info, JERR_OUT_OF_MEMORY);
    JPEGInitDestination(info);
    // FALSE would ask the library to suspend, which the write loop does not handle.
    return TRUE;
}

void JPEGTermDestination(j_compress_ptr info)
{
    JPEGDestination* destination = reinterpret_cast<JPEGDestination*>(info->dest);
    // Only the used part is left to write: with 65000 bytes free, 535 are pending. This runs from
    // jpeg_finish_compress, so the array is incomplete until that call.
    const size_t pending = kJPEGStagingSize - destination->manager.free_in_buffer;
    if (!AppendBytes(*destination->output, destination->staging, pending))
        ERREXIT(info, JERR_OUT_OF_MEMORY);
}

// The image must be RGB24, because its rows go to the library as they are.
bool EncodeJPEGRows(const ImageView& image, int quality, JPEGDestination& destination)
{
    JPEGErrorContext error;
    jpeg_compress_struct info;
    memset(&info, 0, sizeof(info));
    InstallJPEGErrorHandling(error);
    info.err = &error.manager;
    // Without this handler the library's default error exit ends the process.
    if (setjmp(error.jump))
    {
        jpeg_destroy_compress(&info);
        ReportCodecError("JPEG encode failed", error.reason);
        return false;
    }
    jpeg_create_compress(&info);
    destination.manager.init_destination = JPEGInitDestination;
    destination.manager.empty_output_buffer = JPEGEmptyOutputBuffer;
    destination.manager.term_destination = JPEGTermDestination;
    info.dest = &destination.manager;
    info.image_width = JDIMENSION(image.GetWidth());
    info.image_height = JDIMENSION(image.GetHeight());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // Needs in_color_space to be set already, and resets the quality, so jpeg_set_quality has to
    // follow.
    jpeg_set_defaults(&info);
    // FALSE leaves quantisation values free to exceed the baseline limit of 255, which matters
    // only at very low quality.
    jpeg_set_quality(&info, quality, FALSE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height)
    {
        JSAMPROW row = image.GetRowPtr(image.GetHeight() - 1 - int(info.next_scanline));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

// The source itself when it already has the format, else a converted copy.
const ImageView& ImageInFormat(const ImageView& image, int format, OwnedImage& converted)
{
    // The result may refer to either argument, so both must stay alive while the rows are in use.
    if (image.GetFormat() == format)
        return image;
    converted.Reformat(image.GetWidth(), image.GetHeight(), format, true);
    CopyImageConverted(converted, image, kBlitCopy);
    return converted;
}

bool CheckEncodable(const char* what, const ImageView& image)
{
    if (image.GetData() != nullptr && image.GetWidth() >= 1 && image.GetHeight() >= 1)
        return true;
    char message[kCodecMessageSize];
    snprintf(message, sizeof(message), "%s: the image (%d x %d, format %d) has no pixels to encode", what,
             image.GetWidth(), image.GetHeight(), image.GetFormat());
    ErrorString(message);
    return false;
}
}

bool OwnedImageDecodeTarget::PrepareForDecode(int width, int height, int format, ImageView& view)
{
    m_Image.Reformat(width, height, format, true);
    // Hands out a view that borrows the pixels; it goes stale when m_Image is reformatted or
    // destroyed.
    view = m_Image;
    return m_Image.GetData() != nullptr;
}

bool IsPNGSignature(const uint8_t* data, size_t size)
{
    // The size test comes first because png_sig_cmp reads 8 bytes.
    return data != nullptr && size >= 8 && png_sig_cmp(data, 0, 8) == 0;
}

bool DecodePNGImage(const uint8_t* data, size_t size, ImageDecodeTarget& target)
{
    if (!IsPNGSignature(data, size))
    {
        ReportCodecError("PNG decode failed", "the first 8 bytes are not a PNG signature");
        return false;
    }
    PNGContext context = {};
    context.data = data;
    context.size = size;
    context.position = 0;
    // A fallback for failures that reach the error branch without a libpng message.
    snprintf(context.reason, sizeof(context.reason), "unknown libpng error");
    return DecodePNGRows(context, target);
}

bool DecodeJPEGImage(const uint8_t* data, size_t size, ImageDecodeTarget& target)
{
    if (data == nullptr || size == 0)
    {
        ReportCodecError("JPEG decode failed", "no data");
        return false;
    }
    return DecodeJPEGRows(data, size, target);
}

bool EncodeImageToPNG(const ImageView& image, dynamic_array<uint8_t>& output)
{
    if (!CheckEncodable("PNG encode failed", image))
        return false;
    // Whether the format has alpha, not whether any pixel uses it, decides between 4 and 3
    // channels.
    const bool alpha = TextureFormatHasAlpha(image.GetFormat());
    OwnedImage converted;
    const ImageView& rows = ImageInFormat(image, alpha ? kTexFormatRGBA32 : kTexFormatRGB24, converted);
    // Encoding appends, so this marks where the caller's own bytes end and what a failure must cut
    // back to.
    const size_t start = output.size();
    output.reserve(start + 4096);
    PNGContext context = {};
    context.output = &output;
    snprintf(context.reason, sizeof(context.reason), "unknown libpng error");
    if (!EncodePNGRows(context, rows, alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB))
    {
        output.resize_uninitialized(start); // leave the caller's bytes as they were
        return false;
    }
    return output.size() > start;
}

bool EncodeImageToJPEG(const ImageView& image, dynamic_array<uint8_t>& output, int quality)
{
    if (!CheckEncodable("JPEG encode failed", image))
        return false;
    OwnedImage converted;
    const ImageView& rows = ImageInFormat(image, kTexFormatRGB24, converted);
    const size_t start = output.size();
    // The staging array makes this struct about 64 KB, so it goes on the heap instead of the
    // stack.
    JPEGDestination* destination = new (std::nothrow) JPEGDestination();
    if (destination == nullptr)
    {
        ReportCodecError("JPEG encode failed", "out of memory for the staging buffer");
        return false;
    }
    destination->output = &output;
    // Library errors are caught inside this call and come back as false, so the delete below is
    // reached on both outcomes.
    const bool ok = EncodeJPEGRows(rows, quality, *destination);
    delete destination;
    if (!ok)
        output.resize_uninitialized(start); // leave the caller's bytes as they were
    return ok;
}
}

/*
 * Implements the resources of the recording device on the CPU: textures are byte arrays, and the
 * device checks descriptors before it makes objects from them. MTLCreateSystemDefaultDevice reads
 * the recording folder from the environment and makes the device that everything else is created
 * through. Pipeline states need functions, and those come by name from a library whose source was
 * scanned by newLibraryWithSource. The device counts what it makes, and the library and frame log
 * counts also number the files in the folder. Invalid requests return null or false, with the
 * reason reported or placed in the caller's MTLError.
 */
#include "Platform/Metal/MTLResources.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <regex>

#include "Platform/Log/PlatformLog.h"
#include "Platform/Metal/MTLCommandBuffer.h"


// ---- Textures ---------------------------------------------------------------------------

MTLTexture::MTLTexture(const MTLTextureDescriptor& d)
    : m_Type(d.textureType), m_Format(d.pixelFormat), m_Width(std::max(d.width, 1)), m_Height(std::max(d.height, 1)),
      m_Depth(d.textureType == MTLTextureType3D ? std::max(d.depth, 1) : 1), m_MipCount(std::max(d.mipmapLevelCount, 1)),
      m_SampleCount(std::max(d.sampleCount, 1)), m_ArrayLength(std::max(d.arrayLength, 1))
{
    // A cube stores six faces per array element, so a cube array of length 2 has 12 slices.
    const int slices = m_ArrayLength * (m_Type == MTLTextureTypeCube ? 6 : 1);
    m_Slices.resize(slices);
    for (std::vector<std::vector<uint8_t>>& levels : m_Slices)
    {
        levels.resize(m_MipCount);
        for (int level = 0; level < m_MipCount; ++level)
        {
            // Each level holds all its depth planes and samples in one block. Level 1 of a 256x256
            // RGBA8 texture takes 128 x 128 x 4 = 65536 bytes.
            const size_t bytes = MTLImageBytes(m_Format, levelWidth(level), levelHeight(level)) * size_t(levelDepth(level)) *
                                 size_t(m_SampleCount);
            levels[level].assign(bytes, 0);
        }
    }
}

// Each level halves the one before, rounding down but never below 1: a width of 5 gives 5, 2, 1,
// 1. Without the floor, the long side of a narrow texture could not go on shrinking after the
// short side reached 0.
int MTLTexture::levelWidth(int level) const { return std::max(m_Width >> level, 1); }
int MTLTexture::levelHeight(int level) const { return std::max(m_Height >> level, 1); }
int MTLTexture::levelDepth(int level) const { return std::max(m_Depth >> level, 1); }

// The pointer stays valid as long as the texture lives, because the storage is not resized after
// construction.
uint8_t* MTLTexture::imageBytes(int level, int slice)
{
    if (slice < 0 || slice >= int(m_Slices.size()) || level < 0 || level >= m_MipCount)
        return nullptr;
    return m_Slices[slice][level].data();
}

const uint8_t* MTLTexture::imageBytes(int level, int slice) const
{
    // Shares the bounds check of the non-const overload, which itself modifies nothing.
    return const_cast<MTLTexture*>(this)->imageBytes(level, slice);
}

size_t MTLTexture::imageSize(int level, int slice) const
{
    if (slice < 0 || slice >= int(m_Slices.size()) || level < 0 || level >= m_MipCount)
        return 0;
    return m_Slices[slice][level].size();
}

// Tests against the size of the given level, not of the whole texture: x = 100 is inside level 0
// of a 128-wide texture but outside level 1, which is 64 wide. Empty regions are refused as well.
bool MTLTexture::RegionInside(const MTLRegion& r, int level, int slice) const
{
    if (slice < 0 || slice >= int(m_Slices.size()) || level < 0 || level >= m_MipCount)
        return false;
    return r.origin.x >= 0 && r.origin.y >= 0 && r.origin.z >= 0 && r.size.width > 0 && r.size.height > 0 &&
           r.size.depth > 0 && r.origin.x + r.size.width <= levelWidth(level) &&
           r.origin.y + r.size.height <= levelHeight(level) && r.origin.z + r.size.depth <= levelDepth(level);
}

bool MTLTexture::replaceRegion(const MTLRegion& r, int level, int slice, const void* bytes, size_t bytesPerRow,
                               size_t bytesPerImage)
{
    MTLPixelFormatInfo info;
    // All refusals share one message, so it also appears for null bytes or a multisampled texture,
    // not just for a bad region.
    if (bytes == nullptr || m_SampleCount > 1 || !MTLGetPixelFormatInfo(m_Format, info) || !RegionInside(r, level, slice))
    {
        MTLReportError("MTLTexture replaceRegion: region outside texture #" + std::to_string(objectId()) + " (level " +
               std::to_string(level) + ", slice " + std::to_string(slice) + ")");
        return false;
    }
    // From here on the work is in blocks, with the origin rounded down and the size rounded up. In
    // an 8x8 block format, x = 16 and width = 20 give bx = 2 and blocksX = 27 / 8 = 3.
    const int bx = r.origin.x / info.blockWidth;
    const int by = r.origin.y / info.blockHeight;
    const int blocksX = (r.size.width + info.blockWidth - 1) / info.blockWidth;
    const int blocksY = (r.size.height + info.blockHeight - 1) / info.blockHeight;
    const size_t rowBytes = size_t(blocksX) * info.bytesPerBlock;
    const size_t levelRow = MTLImageBytes(m_Format, levelWidth(level), info.blockHeight);
    const size_t levelImage = MTLImageBytes(m_Format, levelWidth(level), levelHeight(level));
    // Zero means that the source planes follow each other directly. The step counts block rows,
    // not pixel rows: 64 pixel rows of a 4x4 block format are 16 rows of bytesPerRow each.
    if (bytesPerImage == 0)
        bytesPerImage = bytesPerRow * size_t(blocksY);
    uint8_t* image = imageBytes(level, slice);
    for (int z = 0; z < r.size.depth; ++z)
    {
        for (int y = 0; y < blocksY; ++y)
        {
            uint8_t* dst = image + size_t(r.origin.z + z) * levelImage + size_t(by + y) * levelRow +
                           size_t(bx) * info.bytesPerBlock;
            std::memcpy(dst, static_cast<const uint8_t*>(bytes) + z * bytesPerImage + y * bytesPerRow,
                        std::min(rowBytes, levelRow));
        }
    }
    return true;
}

bool MTLTexture::getBytes(void* bytes, size_t bytesPerRow, const MTLRegion& r, int level, int slice) const
{
    MTLPixelFormatInfo info;
    // Compressed formats are refused because the copy below addresses single pixels, and a region
    // may cover only one depth plane.
    if (bytes == nullptr || m_SampleCount > 1 || !MTLGetPixelFormatInfo(m_Format, info) || info.compressed ||
        !RegionInside(r, level, slice) || r.size.depth != 1)
    {
        MTLReportError("MTLTexture getBytes: region outside texture #" + std::to_string(objectId()));
        return false;
    }
    const size_t levelRow = size_t(levelWidth(level)) * info.bytesPerBlock;
    // Skips the planes in front of the wanted one; each is levelRow x level height bytes.
    const uint8_t* image = imageBytes(level, slice) + size_t(r.origin.z) * levelRow * levelHeight(level);
    // Rows are bytesPerRow apart in the caller's buffer, and any bytes between the end of one row
    // and the start of the next are left untouched.
    for (int y = 0; y < r.size.height; ++y)
        std::memcpy(static_cast<uint8_t*>(bytes) + y * bytesPerRow,
                    image + size_t(r.origin.y + y) * levelRow + size_t(r.origin.x) * info.bytesPerBlock,
                    size_t(r.size.width) * info.bytesPerBlock);
    return true;
}

// ---- State objects and libraries ------------------------------------------------------------

MTLDepthStencilState::MTLDepthStencilState(const MTLDepthStencilDescriptor& d) : descriptor(d)
{
    label = d.label;
    // Copying the descriptor copies only the pointers to its stencil parts. Without these fresh
    // copies, a caller that went on to edit its stencil descriptor would change a state already
    // made.
    if (d.frontFaceStencil)
        descriptor.frontFaceStencil = std::make_shared<MTLStencilDescriptor>(*d.frontFaceStencil);
    if (d.backFaceStencil)
        descriptor.backFaceStencil = std::make_shared<MTLStencilDescriptor>(*d.backFaceStencil);
}

MTLRenderPipelineState::MTLRenderPipelineState(const MTLRenderPipelineDescriptor& d) : descriptor(d)
{
    label = d.label;
    // The vertex descriptor is copied for the same reason, so a caller can reuse and edit its own
    // for the next pipeline.
    if (d.vertexDescriptor)
        descriptor.vertexDescriptor = std::make_shared<MTLVertexDescriptor>(*d.vertexDescriptor);
}

MTLFunctionRef MTLLibrary::newFunctionWithName(const std::string& name) const
{
    // Takes the first match in source order. Each successful call makes a new function object, so
    // two lookups of one name give different pointers.
    for (const auto& function : m_Functions)
    {
        if (function.first == name)
            return std::make_shared<MTLFunction>(name, function.second);
    }
    return nullptr;
}

// ---- Device -----------------------------------------------------------------------------

MTLDevice::MTLDevice(const std::string& folder) : m_Name("Orvix Recording GPU"), m_Folder(folder) {}

MTLBufferRef MTLDevice::newBufferWithLength(size_t length)
{
    ++m_Counters.buffers;
    return std::make_shared<MTLBuffer>(length);
}

MTLBufferRef MTLDevice::newBufferWithBytes(const void* bytes, size_t length)
{
    // Going through newBufferWithLength counts the buffer once and starts it zeroed, which is what
    // remains when bytes is null.
    MTLBufferRef buffer = newBufferWithLength(length);
    if (bytes != nullptr && length > 0)
        std::memcpy(buffer->contents(), bytes, length);
    return buffer;
}

MTLTextureRef MTLDevice::newTextureWithDescriptor(const MTLTextureDescriptor& d)
{
    MTLPixelFormatInfo info;
    const bool multisample = d.textureType == MTLTextureType2DMultisample;
    // The multisample type and a sample count above 1 must come together: a plain 2D texture with
    // 4 samples is refused, and so is a multisample one with 1. Depth and array length are not
    // tested here; the texture constructor raises them to at least 1.
    if (!MTLGetPixelFormatInfo(d.pixelFormat, info) || d.width <= 0 || d.height <= 0 || d.mipmapLevelCount <= 0 ||
        (multisample != (d.sampleCount > 1)) || (multisample && info.compressed))
    {
        MTLReportError("MTLDevice newTextureWithDescriptor: invalid descriptor (format " + std::to_string(d.pixelFormat) + ", " +
               std::to_string(d.width) + "x" + std::to_string(d.height) + ", samples " + std::to_string(d.sampleCount) + ")");
        return nullptr;
    }
    // Counted only after the checks, so refused descriptors do not show in the counters.
    ++m_Counters.textures;
    return std::make_shared<MTLTexture>(d);
}

MTLSamplerStateRef MTLDevice::newSamplerStateWithDescriptor(const MTLSamplerDescriptor& d)
{
    ++m_Counters.samplerStates;
    return std::make_shared<MTLSamplerState>(d);
}

MTLDepthStencilStateRef MTLDevice::newDepthStencilStateWithDescriptor(const MTLDepthStencilDescriptor& d)
{
    ++m_Counters.depthStencilStates;
    return std::make_shared<MTLDepthStencilState>(d);
}

MTLRenderPipelineStateRef MTLDevice::newRenderPipelineStateWithDescriptor(const MTLRenderPipelineDescriptor& d,
                                                                          MTLError* error)
{
    // Stays empty while the descriptor is acceptable; the first check that fails fills it. A
    // missing fragment function is accepted, but one of the wrong kind is not.
    std::string reason;
    if (!d.vertexFunction || d.vertexFunction->functionType != MTLFunctionTypeVertex)
        reason = "vertex function is missing or is not a vertex function";
    else if (d.fragmentFunction && d.fragmentFunction->functionType != MTLFunctionTypeFragment)
        reason = "fragment function is not a fragment function";
    else if (d.vertexDescriptor)
    {
        for (int i = 0; i < kMTLMaxVertexAttributes && reason.empty(); ++i)
        {
            const MTLVertexAttributeDescriptor& a = d.vertexDescriptor->attributes[i];
            // A stride of 0 means the buffer has no layout, unless its step function is constant,
            // where the data does not advance from vertex to vertex. The loop ends at the first
            // such attribute.
            if (a.format != MTLVertexFormatInvalid && d.vertexDescriptor->layouts[a.bufferIndex].stride == 0 &&
                d.vertexDescriptor->layouts[a.bufferIndex].stepFunction != MTLVertexStepFunctionConstant)
                reason = "attribute " + std::to_string(i) + " reads buffer " + std::to_string(a.bufferIndex) +
                         " which has no layout";
        }
    }
    if (!reason.empty())
    {
        // The caller may pass null when it does not want the reason. On success the error is left
        // as it was.
        if (error != nullptr)
        {
            error->localizedDescription = "Render pipeline state could not be made";
            error->localizedFailureReason = reason;
        }
        return nullptr;
    }
    ++m_Counters.pipelineStates;
    return std::make_shared<MTLRenderPipelineState>(d);
}

namespace
{
// Braces outside comments and string literals must balance.
bool BracesBalance(const std::string& s, std::string& reason)
{
    int depth = 0;
    int line = 1;
    for (size_t i = 0; i < s.size(); ++i)
    {
        const char c = s[i];
        if (c == '\n')
            ++line;
        else if (c == '/' && i + 1 < s.size() && s[i + 1] == '/')
        {
            // Stops on the newline and steps back one, so that the outer loop lands on it and
            // counts the line.
            while (i < s.size() && s[i] != '\n')
                ++i;
            --i;
        }
        else if (c == '/' && i + 1 < s.size() && s[i + 1] == '*')
        {
            const size_t end = s.find("*/", i + 2);
            if (end == std::string::npos)
            {
                reason = "unterminated comment";
                return false;
            }
            // Lines inside the comment are added here because the jump passes over them. The index
            // is left on the closing slash, and the outer loop then moves past it.
            line += int(std::count(s.begin() + i, s.begin() + end, '\n'));
            i = end + 1;
        }
        else if (c == '"')
        {
            // Skips the character after a backslash, so an escaped quote does not end the string
            // and a brace after it is still ignored.
            for (++i; i < s.size() && s[i] != '"'; ++i)
                if (s[i] == '\\')
                    ++i;
        }
        else if (c == '{')
            ++depth;
        else if (c == '}' && --depth < 0)
        {
            // Caught as soon as the depth falls below zero, so "}{" fails although its braces are
            // equal in number.
            reason = "program_source:" + std::to_string(line) + ": error: extraneous closing brace ('}')";
            return false;
        }
    }
    if (depth != 0)
    {
        // An unclosed brace shows only at the end, so the line given is the last one, not that of
        // the opening brace.
        reason = "program_source:" + std::to_string(line) + ": error: expected '}'";
        return false;
    }
    return true;
}
} // namespace

MTLLibraryRef MTLDevice::newLibraryWithSource(const std::string& source, MTLError* error)
{
    std::string reason;
    // Brace balance is the only test a source must pass; other mistakes in it still give a
    // library.
    if (!BracesBalance(source, reason))
    {
        if (error != nullptr)
        {
            error->localizedDescription = "Compilation failed: \n\n" + reason;
            error->localizedFailureReason = reason;
        }
        return nullptr;
    }
    // Matches a qualifier, a return type, a name and an opening parenthesis. "vertex VSOut
    // vs_main(" gives "vertex" as group 1 and "vs_main" as group 2. Being static, the pattern is
    // compiled once and shared by all calls.
    static const std::regex kFunction("\\b(vertex|fragment)\\s+[A-Za-z_][A-Za-z0-9_:<>, ]*?\\s+([A-Za-z_][A-Za-z0-9_]*)\\s*\\(");
    std::vector<std::pair<std::string, MTLFunctionType>> functions;
    for (std::sregex_iterator it(source.begin(), source.end(), kFunction), end; it != end; ++it)
        functions.emplace_back((*it)[2].str(), (*it)[1].str() == "vertex" ? MTLFunctionTypeVertex : MTLFunctionTypeFragment);
    // The number is taken from the atomic's own increment, so libraries made at the same time get
    // different file names. It goes up without a folder too.
    const int number = ++m_Counters.libraries;
    if (!m_Folder.empty())
    {
        char name[32];
        std::snprintf(name, sizeof(name), "/library_%04d.metal", number);
        std::ofstream out(m_Folder + name, std::ios::binary);
        out << source;
        // A failed write costs only the recording: it is reported and the library is still
        // returned.
        if (!out)
            MTLReportError("Metal recording: cannot write " + m_Folder + name);
    }
    return std::make_shared<MTLLibrary>(source, std::move(functions));
}

std::shared_ptr<MTLCommandQueue> MTLDevice::newCommandQueue()
{
    return std::make_shared<MTLCommandQueue>(MTLRetain(this));
}

std::string MTLDevice::NextFrameLogPath()
{
    // Counts the log even when there is no folder to write to. With the folder "rec", the third
    // call gives "rec/frame_00003.log".
    const int number = ++m_Counters.frameLogs;
    if (m_Folder.empty())
        return std::string();
    char name[32];
    std::snprintf(name, sizeof(name), "/frame_%05d.log", number);
    return m_Folder + name;
}

std::string MTLRecordingFolderFromEnvironment()
{
    const char* folder = std::getenv("ORVIX_METAL_RECORDING");
    // An unset variable and an empty one give the same result, and the device is then not created.
    return folder != nullptr ? std::string(folder) : std::string();
}

MTLDeviceRef MTLCreateSystemDefaultDevice()
{
    std::string folder = MTLRecordingFolderFromEnvironment();
    if (folder.empty())
        return nullptr;
    // File names are added with their own leading slash, so "rec//" is cut to "rec". The size test
    // keeps the root folder "/" from becoming empty.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    // A folder left by an earlier run is accepted. Only the last part of the path is made, so its
    // parent must already exist.
    if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST)
    {
        MTLReportError("Metal recording folder " + folder + " cannot be made: " + std::strerror(errno));
        return nullptr;
    }
    struct stat st;
    // The check above also lets through a plain file of that name, so this one makes sure it is a
    // folder and can be written to.
    if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || access(folder.c_str(), W_OK) != 0)
    {
        MTLReportError("Metal recording folder " + folder + " cannot be written");
        return nullptr;
    }
    return std::make_shared<MTLDevice>(folder);
}

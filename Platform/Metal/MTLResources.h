#pragma once
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Metal/MTLDescriptors.h"

// Resources and state objects of the recording Metal layer. Buffers and
// textures are real CPU memory; state objects keep a copy of their descriptor.

class MTLDevice;
class MTLCommandQueue;

class MTLBuffer : public MTLObject
{
public:
    explicit MTLBuffer(size_t length) : m_Bytes(length, 0) {}
    void* contents() { return m_Bytes.data(); }
    const void* contents() const { return m_Bytes.data(); }
    size_t length() const { return m_Bytes.size(); }

private:
    std::vector<uint8_t> m_Bytes;
};
typedef std::shared_ptr<MTLBuffer> MTLBufferRef;

class MTLTexture : public MTLObject
{
public:
    explicit MTLTexture(const MTLTextureDescriptor& descriptor);

    MTLTextureType textureType() const { return m_Type; }
    MTLPixelFormat pixelFormat() const { return m_Format; }
    int width() const { return m_Width; }
    int height() const { return m_Height; }
    int depth() const { return m_Depth; }
    int mipmapLevelCount() const { return m_MipCount; }
    int sampleCount() const { return m_SampleCount; }
    int arrayLength() const { return m_ArrayLength; }
    // Slices of storage: six per cube, one per array element otherwise.
    int sliceCount() const { return int(m_Slices.size()); }
    int levelWidth(int level) const;
    int levelHeight(int level) const;
    int levelDepth(int level) const;

    // Whole image of a level and slice (every sample, every depth plane);
    // null outside the texture.
    uint8_t* imageBytes(int level, int slice);
    const uint8_t* imageBytes(int level, int slice) const;
    size_t imageSize(int level, int slice) const;

    // Copies rows into (or out of) a region of one level and slice; a
    // region outside the level is reported and nothing is copied.
    bool replaceRegion(const MTLRegion& region, int level, int slice, const void* bytes, size_t bytesPerRow,
                       size_t bytesPerImage);
    bool replaceRegion(const MTLRegion& region, int level, const void* bytes, size_t bytesPerRow)
    {
        return replaceRegion(region, level, 0, bytes, bytesPerRow, 0);
    }
    bool getBytes(void* bytes, size_t bytesPerRow, const MTLRegion& region, int level, int slice = 0) const;

private:
    bool RegionInside(const MTLRegion& region, int level, int slice) const;

    MTLTextureType m_Type;
    MTLPixelFormat m_Format;
    int m_Width;
    int m_Height;
    int m_Depth;
    int m_MipCount;
    int m_SampleCount;
    int m_ArrayLength;
    std::vector<std::vector<std::vector<uint8_t>>> m_Slices; // [slice][level]
};
typedef std::shared_ptr<MTLTexture> MTLTextureRef;

class MTLSamplerState : public MTLObject
{
public:
    explicit MTLSamplerState(const MTLSamplerDescriptor& d) : descriptor(d) { label = d.label; }
    const MTLSamplerDescriptor descriptor;
};
typedef std::shared_ptr<MTLSamplerState> MTLSamplerStateRef;

class MTLDepthStencilState : public MTLObject
{
public:
    explicit MTLDepthStencilState(const MTLDepthStencilDescriptor& d);
    MTLDepthStencilDescriptor descriptor; // stencil descriptors copied, not shared
};
typedef std::shared_ptr<MTLDepthStencilState> MTLDepthStencilStateRef;

enum MTLFunctionType { MTLFunctionTypeVertex = 1, MTLFunctionTypeFragment = 2 };

class MTLFunction : public MTLObject
{
public:
    MTLFunction(const std::string& n, MTLFunctionType t) : name(n), functionType(t) {}
    const std::string name;
    const MTLFunctionType functionType;
};
typedef std::shared_ptr<MTLFunction> MTLFunctionRef;

class MTLLibrary : public MTLObject
{
public:
    MTLLibrary(const std::string& source, std::vector<std::pair<std::string, MTLFunctionType>> functions)
        : m_Source(source), m_Functions(std::move(functions)) {}
    // Null unless the source declares the name as a vertex or fragment function.
    MTLFunctionRef newFunctionWithName(const std::string& name) const;
    const std::string& source() const { return m_Source; }

private:
    std::string m_Source;
    std::vector<std::pair<std::string, MTLFunctionType>> m_Functions;
};
typedef std::shared_ptr<MTLLibrary> MTLLibraryRef;

class MTLRenderPipelineState : public MTLObject
{
public:
    explicit MTLRenderPipelineState(const MTLRenderPipelineDescriptor& d);
    MTLRenderPipelineDescriptor descriptor; // vertex descriptor copied, not shared
};
typedef std::shared_ptr<MTLRenderPipelineState> MTLRenderPipelineStateRef;

struct MTLError
{
    std::string localizedDescription;
    std::string localizedFailureReason;
};

// Counts of the objects a device made, for checks that caching works.
struct MTLDeviceCounters
{
    std::atomic<int> buffers{0};
    std::atomic<int> textures{0};
    std::atomic<int> samplerStates{0};
    std::atomic<int> depthStencilStates{0};
    std::atomic<int> pipelineStates{0};
    std::atomic<int> libraries{0};
    std::atomic<int> frameLogs{0};
};

class MTLDevice : public MTLObject
{
public:
    // `recordingFolder` empty: logs stay in memory (MTLCommandBuffer::logLines).
    explicit MTLDevice(const std::string& recordingFolder);

    const std::string& name() const { return m_Name; }
    const std::string& recordingFolder() const { return m_Folder; }

    MTLBufferRef newBufferWithLength(size_t length);
    MTLBufferRef newBufferWithBytes(const void* bytes, size_t length);
    // Null (after a report) for an unknown format, a zero size or mismatched sample count.
    MTLTextureRef newTextureWithDescriptor(const MTLTextureDescriptor& descriptor);
    MTLSamplerStateRef newSamplerStateWithDescriptor(const MTLSamplerDescriptor& descriptor);
    MTLDepthStencilStateRef newDepthStencilStateWithDescriptor(const MTLDepthStencilDescriptor& descriptor);
    // Null with `error` filled when the functions are missing or of the wrong
    // kind, or an attribute names a buffer without a layout.
    MTLRenderPipelineStateRef newRenderPipelineStateWithDescriptor(const MTLRenderPipelineDescriptor& descriptor,
                                                                   MTLError* error);
    // Checks that braces balance and collects the functions declared `vertex`
    // or `fragment`; a compiled source is written as library_NNNN.metal.
    MTLLibraryRef newLibraryWithSource(const std::string& source, MTLError* error);
    std::shared_ptr<MTLCommandQueue> newCommandQueue();

    MTLDeviceCounters& counters() { return m_Counters; }
    // The next frame log's path ("" without a folder).
    std::string NextFrameLogPath();

private:
    std::string m_Name;
    std::string m_Folder;
    MTLDeviceCounters m_Counters;
};
typedef std::shared_ptr<MTLDevice> MTLDeviceRef;

// The process's Metal device: present only when ORVIX_METAL_RECORDING names
// a folder that can be written (made when missing); null otherwise, with a
// report when the folder cannot be written. Each call makes a new device.
MTLDeviceRef MTLCreateSystemDefaultDevice();
// The folder ORVIX_METAL_RECORDING names ("" when unset).
std::string MTLRecordingFolderFromEnvironment();

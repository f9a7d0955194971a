#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The kit's package and linked-data formats and the CPU evaluation of an
// output graph. A package holds inputs (UID, type, default, range) and
// outputs, each a small node graph whose last node is the result; a node
// reads only nodes before it. Little-endian throughout.
namespace ProceduralKit
{
enum NodeKind : uint8_t
{
    kNodeConstant = 0,   // `a`, or the value of input `inputUID` when set
    kNodeGradient = 1,   // `a` to `b` along x (param 0) or y (param 1)
    kNodeChecker = 2,    // `a`/`b` in param x param cells
    kNodeValueNoise = 3, // `a` to `b` by value noise, param cells, seed + input `inputUID`
    kNodeBlend = 4,      // node childA to childB by input `inputUID`'s first value, 0 to 1
    kNodeImage = 5,      // the image of input `inputUID`, `a` without one
    kNodeKindCount
};

struct Node
{
    NodeKind kind = kNodeConstant;
    float a[4] = {0, 0, 0, 1};
    float b[4] = {1, 1, 1, 1};
    uint32_t param = 0;
    uint32_t inputUID = 0;
    uint16_t childA = 0;
    uint16_t childB = 0;
};

struct Input
{
    uint32_t uid = 0;
    uint32_t type = 0;
    float value[4] = {0, 0, 0, 0};
    float minimum = -3.4028235e38f;
    float maximum = 3.4028235e38f;
    std::string name;
    bool constant = false; // linked data only: baked, not an input of the handle
};

struct Output
{
    uint32_t uid = 0;
    std::string name;
    uint8_t log2Width = 8;
    uint8_t log2Height = 8;
    std::vector<Node> nodes;
};

struct ChannelSource
{
    uint32_t outputUID = 0;
    uint32_t channel = 0;
    float inverted = 0;
    float asIs = 1;
};

// An output as linking formatted it: each byte of the image from a channel
// of a graph output.
struct FormattedOutput
{
    uint32_t uid = 0;
    uint32_t format = 0;
    uint32_t mipmapCount = 0;
    ChannelSource channels[4];
    uint32_t applyWeights = 0;
};

struct Package
{
    std::vector<Input> inputs;
    std::vector<Output> outputs;
    std::vector<FormattedOutput> formatted; // linked data only
};

// Counts one live kit object of a kind for substanceLiveObjectCount.
struct LiveObject
{
    explicit LiveObject(unsigned kind);
    ~LiveObject();
    LiveObject(const LiveObject&) = delete;
    LiveObject& operator=(const LiveObject&) = delete;
    static std::atomic<unsigned>& Count(unsigned kind);
    const unsigned kind;
};

// Number of components of an input type; 0 for images and unknown types.
int InputComponentCount(uint32_t type);

std::vector<uint8_t> WritePackage(const Package& package);
std::vector<uint8_t> WriteLinkedData(const Package& linked);
// False with a message for anything malformed; never reads past `size`.
[[nodiscard]] bool ReadPackage(const void* data, size_t size, Package& package, std::string* error);
[[nodiscard]] bool ReadLinkedData(const void* data, size_t size, Package& linked, std::string* error);

struct InputImage
{
    const uint8_t* rgba = nullptr; // RGBA8 rows, top first
    int width = 0;
    int height = 0;
};

struct EvaluationInputs
{
    std::function<const float*(uint32_t uid)> value;      // null when unknown
    std::function<InputImage(uint32_t uid)> image;         // empty image when none
};

// Level-0 size of a graph: "$outputsize" (log2 width, log2 height) when the
// inputs hold it, else the graph's own.
void OutputSize(const Output& graph, const EvaluationInputs& inputs, const Package& package, int& width, int& height);

// RGBA floats 0-1, width * height * 4, rows top first.
std::vector<float> EvaluateGraph(const Output& graph, int width, int height, const EvaluationInputs& inputs);

// Bytes of an RGBA8 chain from width x height; mipmapCount 0 means down to 1x1.
size_t MipChainBytes(int width, int height, int mipmapCount);
// Fills levels 1.. of an RGBA8 chain whose level 0 is at the start of `chain`.
void BuildMips(uint8_t* chain, int width, int height, int mipmapCount);
} // namespace ProceduralKit

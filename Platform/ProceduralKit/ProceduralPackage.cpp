/*
 * Stores procedural packages in two binary layouts, reads them back, and renders their node graphs
 * to pixels on the CPU. Both layouts share one body writer and one body reader, told apart by a
 * magic number and a flag that adds the linked-only fields. Rendering leans on checks made while
 * reading: an output has at least one node, and a blend takes its children from earlier nodes.
 * OutputSize gives the dimensions that EvaluateGraph expects, and EvaluateGraph returns RGBA
 * floats. The mip functions work on RGBA8 bytes instead, with MipChainBytes giving the size of the
 * buffer that BuildMips fills.
 */
#include "Platform/ProceduralKit/ProceduralPackage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ProceduralKit
{
// Kinds 0 to 2 have a counter of their own; a larger kind shares the counter of kind 0 instead of
// indexing past the array. Being static, the counters start at zero.
std::atomic<unsigned>& LiveObject::Count(unsigned kind)
{
    static std::atomic<unsigned> counts[3];
    return counts[kind < 3 ? kind : 0];
}

LiveObject::LiveObject(unsigned k) : kind(k)
{
    Count(kind)++;
}

LiveObject::~LiveObject()
{
    Count(kind)--;
}

namespace
{
const uint32_t kPackageMagic = 0x474B504F; // "OPKG"
// The two magics must differ: a linked input record is one byte longer than a package one, so
// reading one layout as the other would misplace every later field.
const uint32_t kLinkedMagic = 0x4B4E4C4F;  // "OLNK"
const uint32_t kFormatVersion = 1;
// Bounds that keep a corrupt count from asking for huge allocations.
const uint32_t kMaxItems = 4096;
// Node indices are stored in 16 bits, so this limit has to stay within what childA and childB can
// address.
const uint32_t kMaxNodes = 1024;

// Appends values without padding or alignment. Raw copies the bytes as they lie in memory, so the
// byte order of the data is that of the host.
class Writer
{
public:
    std::vector<uint8_t> bytes;
    void U8(uint8_t v) { bytes.push_back(v); }
    void U16(uint16_t v) { Raw(&v, 2); }
    void U32(uint32_t v) { Raw(&v, 4); }
    void F32(float v) { Raw(&v, 4); }
    void Floats(const float* v, int n)
    {
        for (int i = 0; i < n; ++i)
            F32(v[i]);
    }
    void Str(const std::string& s)
    {
        // The prefix and the copy use the same limit, so the reader stays in step even when a name
        // is cut: 70000 characters are stored as length 65535 and 65535 bytes.
        U16(static_cast<uint16_t>(std::min<size_t>(s.size(), 0xFFFF)));
        Raw(s.data(), std::min<size_t>(s.size(), 0xFFFF));
    }
    void Raw(const void* p, size_t n)
    {
        const uint8_t* b = static_cast<const uint8_t*>(p);
        bytes.insert(bytes.end(), b, b + n);
    }
};

// Failure is sticky: after the first read that does not fit, ok stays false, the position stops
// moving and later reads give zeros or empty strings. Callers can therefore read a run of fields
// and test ok once, but must test it before trusting a count.
class Reader
{
public:
    Reader(const void* data, size_t size) : m_Data(static_cast<const uint8_t*>(data)), m_Size(data ? size : 0) {}
    bool ok = true;
    uint8_t U8()
    {
        uint8_t v = 0;
        Raw(&v, 1);
        return v;
    }
    uint16_t U16()
    {
        uint16_t v = 0;
        Raw(&v, 2);
        return v;
    }
    uint32_t U32()
    {
        uint32_t v = 0;
        Raw(&v, 4);
        return v;
    }
    float F32()
    {
        float v = 0;
        Raw(&v, 4);
        // A NaN or infinity fails the whole read, so floats from a successfully read package are
        // finite.
        return std::isfinite(v) ? v : (ok = false, 0.0f);
    }
    void Floats(float* v, int n)
    {
        for (int i = 0; i < n; ++i)
            v[i] = F32();
    }
    std::string Str()
    {
        uint16_t n = U16();
        // m_Pos never passes m_Size, so this subtraction cannot wrap, whereas m_Pos + n could
        // overflow for a large n.
        if (!ok || n > m_Size - m_Pos)
        {
            ok = false;
            return std::string();
        }
        std::string s(reinterpret_cast<const char*>(m_Data + m_Pos), n);
        m_Pos += n;
        return s;
    }
    void Raw(void* out, size_t n)
    {
        if (!ok || n > m_Size - m_Pos)
        {
            ok = false;
            return;
        }
        std::memcpy(out, m_Data + m_Pos, n);
        m_Pos += n;
    }
    bool AtEnd() const { return m_Pos == m_Size; }

private:
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_Pos = 0;
};

// Types 6 and 7 lie in the gap and are refused. Type 5 is accepted although InputComponentCount
// gives it 0 components.
bool ValidType(uint32_t type)
{
    return type <= 5 || (type >= 8 && type <= 10);
}

// The field order and widths here are the format: ReadBody must take the same fields in the same
// order, so a change to one needs the same change in the other.
void WriteBody(Writer& w, const Package& p, bool linked)
{
    w.U32(static_cast<uint32_t>(p.inputs.size()));
    for (const Input& in : p.inputs)
    {
        w.U32(in.uid);
        w.U32(in.type);
        w.Floats(in.value, 4);
        w.F32(in.minimum);
        w.F32(in.maximum);
        w.Str(in.name);
        if (linked)
            w.U8(in.constant ? 1 : 0);
    }
    w.U32(static_cast<uint32_t>(p.outputs.size()));
    for (const Output& out : p.outputs)
    {
        w.U32(out.uid);
        w.Str(out.name);
        w.U8(out.log2Width);
        w.U8(out.log2Height);
        w.U32(static_cast<uint32_t>(out.nodes.size()));
        for (const Node& n : out.nodes)
        {
            w.U8(n.kind);
            w.Floats(n.a, 4);
            w.Floats(n.b, 4);
            w.U32(n.param);
            w.U32(n.inputUID);
            w.U16(n.childA);
            w.U16(n.childB);
        }
    }
    if (!linked)
        return;
    w.U32(static_cast<uint32_t>(p.formatted.size()));
    for (const FormattedOutput& f : p.formatted)
    {
        w.U32(f.uid);
        w.U32(f.format);
        w.U32(f.mipmapCount);
        for (const ChannelSource& c : f.channels)
        {
            w.U32(c.outputUID);
            w.U32(c.channel);
            w.F32(c.inverted);
            w.F32(c.asIs);
        }
        w.U32(f.applyWeights);
    }
}

// Returns false so that a caller can set the message and leave in one statement; a null error
// drops the message.
bool Fail(std::string* error, const std::string& message)
{
    if (error)
        *error = message;
    return false;
}

// Each count is checked before the resize that uses it. On failure p keeps whatever was filled so
// far, so its content is only meaningful when this returns true.
bool ReadBody(Reader& r, Package& p, bool linked, std::string* error)
{
    uint32_t inputCount = r.U32();
    if (!r.ok || inputCount > kMaxItems)
        return Fail(error, "bad input count");
    p.inputs.resize(inputCount);
    for (Input& in : p.inputs)
    {
        in.uid = r.U32();
        in.type = r.U32();
        r.Floats(in.value, 4);
        in.minimum = r.F32();
        in.maximum = r.F32();
        in.name = r.Str();
        if (linked)
            in.constant = r.U8() != 0;
        // The type is judged only while the reader is good. Data that ends inside an input falls
        // through to the output count check, which then fails.
        if (r.ok && !ValidType(in.type))
            return Fail(error, "input '" + in.name + "' has unknown type " + std::to_string(in.type));
    }
    uint32_t outputCount = r.U32();
    if (!r.ok || outputCount > kMaxItems)
        return Fail(error, "bad output count");
    p.outputs.resize(outputCount);
    for (Output& out : p.outputs)
    {
        out.uid = r.U32();
        out.name = r.Str();
        out.log2Width = r.U8();
        out.log2Height = r.U8();
        uint32_t nodeCount = r.U32();
        // EvaluateGraph takes the last node as the result, so an empty graph is refused. A log2
        // size of 12 means 4096 pixels, the largest side accepted.
        if (!r.ok || nodeCount == 0 || nodeCount > kMaxNodes || out.log2Width > 12 || out.log2Height > 12)
            return Fail(error, "output '" + out.name + "' has a bad size or node count");
        out.nodes.resize(nodeCount);
        for (size_t i = 0; i < out.nodes.size(); ++i)
        {
            Node& n = out.nodes[i];
            uint8_t kind = r.U8();
            r.Floats(n.a, 4);
            r.Floats(n.b, 4);
            n.param = r.U32();
            n.inputUID = r.U32();
            n.childA = r.U16();
            n.childB = r.U16();
            // Leaves only the node loop; the failed reader is then caught by the next output's
            // check or by one of the checks after the loop.
            if (!r.ok)
                break;
            // The kind stays a plain byte until it is known to be in range, so the enum never
            // holds an unknown value.
            if (kind >= kNodeKindCount)
                return Fail(error, "output '" + out.name + "' node " + std::to_string(i) + " has unknown kind");
            n.kind = static_cast<NodeKind>(kind);
            // Evaluation runs once through the nodes in order, so a child must already be
            // computed: node 2 may blend nodes 0 and 1, and node 0 can never be a blend.
            if (n.kind == kNodeBlend && (n.childA >= i || n.childB >= i))
                return Fail(error, "output '" + out.name + "' node " + std::to_string(i) + " reads a later node");
        }
    }
    if (linked)
    {
        uint32_t formattedCount = r.U32();
        if (!r.ok || formattedCount > kMaxItems)
            return Fail(error, "bad formatted output count");
        p.formatted.resize(formattedCount);
        for (FormattedOutput& f : p.formatted)
        {
            f.uid = r.U32();
            f.format = r.U32();
            f.mipmapCount = r.U32();
            for (ChannelSource& c : f.channels)
            {
                c.outputUID = r.U32();
                c.channel = r.U32();
                c.inverted = r.F32();
                c.asIs = r.F32();
                if (r.ok && c.channel > 3)
                    return Fail(error, "bad channel");
            }
            f.applyWeights = r.U32();
        }
    }
    if (!r.ok)
        return Fail(error, "truncated data");
    // Leftover bytes mean the counts and the data disagree, so they are an error too.
    if (!r.AtEnd())
        return Fail(error, "trailing bytes");
    return true;
}

std::vector<uint8_t> Write(const Package& p, uint32_t magic, bool linked)
{
    Writer w;
    w.U32(magic);
    w.U32(kFormatVersion);
    WriteBody(w, p, linked);
    return w.bytes;
}

// Clears p first, so nothing from an earlier read survives. The magic is tested before the
// version, since a version means nothing in data of another kind.
bool Read(const void* data, size_t size, Package& p, std::string* error, uint32_t magic, bool linked)
{
    p = Package();
    Reader r(data, size);
    uint32_t m = r.U32();
    uint32_t version = r.U32();
    if (!r.ok || m != magic)
        return Fail(error, linked ? "not linked data" : "not a package");
    if (version != kFormatVersion)
        return Fail(error, "unsupported version " + std::to_string(version));
    return ReadBody(r, p, linked, error);
}

float Saturate(float v)
{
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}

// Unsigned arithmetic wraps by definition, which the multiplications rely on. The result depends
// on the arguments alone, so neighbouring pixels agree on the value of a shared cell corner.
uint32_t Hash(uint32_t seed, uint32_t x, uint32_t y)
{
    uint32_t h = seed * 0x9E3779B1u ^ x * 0x85EBCA77u ^ y * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

// Hashes the four corners of the cell around the point and interpolates between them, along x
// first and then y.
float ValueNoise(uint32_t seed, float x, float y)
{
    // A graph's cell count reaches 2^32: cells are numbered modulo 2^32, as
    // the hash takes them, without an int overflow on the way.
    const double floorX = std::floor(static_cast<double>(x)), floorY = std::floor(static_cast<double>(y));
    const uint32_t ix = static_cast<uint32_t>(static_cast<int64_t>(floorX));
    const uint32_t iy = static_cast<uint32_t>(static_cast<int64_t>(floorY));
    float fx = static_cast<float>(x - floorX), fy = static_cast<float>(y - floorY);
    // Smoothstep flattens the slope at cell borders so that the cells join without creases: 0.25
    // becomes 0.0625 * 2.5 = 0.15625.
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    // The shift leaves 24 bits, which a float holds exactly, so the division gives 0 to 1 with
    // both ends included.
    auto at = [&](uint32_t dx, uint32_t dy) { return (Hash(seed, ix + dx, iy + dy) >> 8) / 16777215.0f; };
    float top = at(0, 0) + (at(1, 0) - at(0, 0)) * fx;
    float bottom = at(0, 1) + (at(1, 1) - at(0, 1)) * fx;
    return top + (bottom - top) * fy;
}

void Lerp(const float* a, const float* b, float t, float* out)
{
    for (int c = 0; c < 4; ++c)
        out[c] = a[c] + (b[c] - a[c]) * t;
}
} // namespace

// Types 0 to 3 give 1 to 4 components and types 8 to 10 give 2 to 4, so type 9 has 3.
int InputComponentCount(uint32_t type)
{
    if (type <= 3)
        return static_cast<int>(type) + 1;
    if (type == 4)
        return 1;
    if (type >= 8 && type <= 10)
        return static_cast<int>(type) - 6;
    return 0;
}

std::vector<uint8_t> WritePackage(const Package& package)
{
    return Write(package, kPackageMagic, false);
}

std::vector<uint8_t> WriteLinkedData(const Package& linked)
{
    return Write(linked, kLinkedMagic, true);
}

bool ReadPackage(const void* data, size_t size, Package& package, std::string* error)
{
    return Read(data, size, package, error, kPackageMagic, false);
}

bool ReadLinkedData(const void* data, size_t size, Package& linked, std::string* error)
{
    return Read(data, size, linked, error, kLinkedMagic, true);
}

namespace
{
// An "$outputsize" component as a log2 size of 0-12, clamped before the
// conversion: a float outside int's range (or NaN) does not convert.
int Log2SizeFromInput(float value)
{
    // Written as a negated test so that NaN, which fails every comparison, also lands here.
    if (!(value > 0.0f))
        return 0;
    // The fraction is dropped: 9.7 gives 9, a side of 512.
    return value >= 12.0f ? 12 : static_cast<int>(value);
}

// A noise seed input: a float holding an integer, clamped into int's range
// before the conversion (NaN gives 0).
uint32_t SeedFromInput(float value)
{
    if (!(value == value))
        return 0;
    // Clamped as a double because a float cannot hold INT32_MAX: it would round up to 2^31, which
    // does not fit an int.
    const double clamped = std::min(std::max(static_cast<double>(value), double(INT32_MIN)), double(INT32_MAX));
    return static_cast<uint32_t>(static_cast<int32_t>(clamped));
}
}

// Only the first input named "$outputsize" counts. Its value comes from the callback, or from the
// package default when the callback is unset or returns null; values 9 and 10 give 512 x 1024.
void OutputSize(const Output& graph, const EvaluationInputs& inputs, const Package& package, int& width, int& height)
{
    width = 1 << graph.log2Width;
    height = 1 << graph.log2Height;
    for (const Input& in : package.inputs)
    {
        if (in.name != "$outputsize")
            continue;
        const float* v = inputs.value ? inputs.value(in.uid) : nullptr;
        if (!v)
            v = in.value;
        width = 1 << Log2SizeFromInput(v[0]);
        height = 1 << Log2SizeFromInput(v[1]);
        return;
    }
}

// Runs the whole node list for each pixel, keeping four floats per node in a scratch array that
// the next pixel overwrites. The graph must have at least one node.
std::vector<float> EvaluateGraph(const Output& graph, int width, int height, const EvaluationInputs& inputs)
{
    std::vector<float> result(static_cast<size_t>(width) * height * 4);
    std::vector<float> node(graph.nodes.size() * 4);
    static const float kZero[4] = {0, 0, 0, 0};
    // UID 0 stands for no input. A non-null pointer from the callback must lead to four readable
    // floats, as a constant node copies all four.
    auto inputValue = [&](uint32_t uid) -> const float* {
        const float* v = (uid && inputs.value) ? inputs.value(uid) : nullptr;
        return v ? v : kZero;
    };
    // Images are fetched once per image node, ahead of the pixel loops, so the callback is not run
    // for every pixel.
    std::vector<InputImage> images(graph.nodes.size());
    for (size_t i = 0; i < graph.nodes.size(); ++i)
        if (graph.nodes[i].kind == kNodeImage && inputs.image)
            images[i] = inputs.image(graph.nodes[i].inputUID);

    for (int y = 0; y < height; ++y)
    {
        // Samples at pixel centres: a height of 4 gives 0.125, 0.375, 0.625 and 0.875.
        float v = (y + 0.5f) / height;
        for (int x = 0; x < width; ++x)
        {
            float u = (x + 0.5f) / width;
            for (size_t i = 0; i < graph.nodes.size(); ++i)
            {
                const Node& n = graph.nodes[i];
                float* out = &node[i * 4];
                switch (n.kind)
                {
                case kNodeConstant:
                    std::memcpy(out, n.inputUID ? inputValue(n.inputUID) : n.a, sizeof(float) * 4);
                    break;
                case kNodeGradient:
                    Lerp(n.a, n.b, n.param == 0 ? u : v, out);
                    break;
                case kNodeChecker:
                {
                    uint32_t cells = std::max<uint32_t>(n.param, 1);
                    // With 4 cells, u = 0.375 and v = 0.125 fall in column 1 and row 0; the sum is
                    // odd, so the pixel takes b.
                    uint32_t cx = static_cast<uint32_t>(u * cells), cy = static_cast<uint32_t>(v * cells);
                    std::memcpy(out, ((cx + cy) & 1) ? n.b : n.a, sizeof(float) * 4);
                    break;
                }
                case kNodeValueNoise:
                {
                    uint32_t cells = std::max<uint32_t>(n.param, 1);
                    uint32_t seed = n.inputUID ? SeedFromInput(inputValue(n.inputUID)[0]) : 0;
                    Lerp(n.a, n.b, ValueNoise(seed, u * cells, v * cells), out);
                    break;
                }
                case kNodeBlend:
                    // Without an input the weight is 0 and the result is childA.
                    Lerp(&node[n.childA * 4], &node[n.childB * 4], Saturate(inputValue(n.inputUID)[0]), out);
                    break;
                case kNodeImage:
                {
                    const InputImage& image = images[i];
                    if (!image.rgba || image.width <= 0 || image.height <= 0)
                    {
                        std::memcpy(out, n.a, sizeof(float) * 4);
                        break;
                    }
                    // Picks the nearest texel without filtering: u = 0.625 in an image 4 wide
                    // gives column 2. The min keeps the index inside the row should the product
                    // round up to the width.
                    int ix = std::min(static_cast<int>(u * image.width), image.width - 1);
                    int iy = std::min(static_cast<int>(v * image.height), image.height - 1);
                    const uint8_t* texel = image.rgba + (static_cast<size_t>(iy) * image.width + ix) * 4;
                    for (int c = 0; c < 4; ++c)
                        out[c] = texel[c] / 255.0f;
                    break;
                }
                default:
                    break;
                }
            }
            std::memcpy(&result[(static_cast<size_t>(y) * width + x) * 4], &node[(graph.nodes.size() - 1) * 4],
                        sizeof(float) * 4);
        }
    }
    return result;
}

// A 4 x 2 image with mipmapCount 0 takes 32 + 8 + 4 = 44 bytes. A count beyond the 1x1 level adds
// nothing.
size_t MipChainBytes(int width, int height, int mipmapCount)
{
    size_t total = 0;
    for (int level = 0; mipmapCount == 0 || level < mipmapCount; ++level)
    {
        total += static_cast<size_t>(width) * height * 4;
        if (width == 1 && height == 1)
            break;
        width = std::max(width / 2, 1);
        height = std::max(height / 2, 1);
    }
    return total;
}

// Level 0 must be filled beforehand, and the buffer must hold MipChainBytes for the same
// arguments. Each level is averaged from the one before it.
void BuildMips(uint8_t* chain, int width, int height, int mipmapCount)
{
    const uint8_t* src = chain;
    for (int level = 1; mipmapCount == 0 || level < mipmapCount; ++level)
    {
        if (width == 1 && height == 1)
            break;
        int w = std::max(width / 2, 1), h = std::max(height / 2, 1);
        // Levels lie back to back, so the next one starts right after the bytes of the current
        // one.
        uint8_t* dst = const_cast<uint8_t*>(src) + static_cast<size_t>(width) * height * 4;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 4; ++c)
                {
                    int x0 = x * 2, y0 = y * 2;
                    // A side that is already 1 has no second texel, so the clamp counts the same
                    // one twice: a 4 x 1 level averages pairs along x.
                    int x1 = std::min(x0 + 1, width - 1), y1 = std::min(y0 + 1, height - 1);
                    int sum = src[(y0 * width + x0) * 4 + c] + src[(y0 * width + x1) * 4 + c] +
                              src[(y1 * width + x0) * 4 + c] + src[(y1 * width + x1) * 4 + c];
                    // Adding 2 rounds to nearest instead of down: a sum of 10 gives 3.
                    dst[(y * w + x) * 4 + c] = static_cast<uint8_t>((sum + 2) / 4);
                }
        src = dst;
        width = w;
        height = h;
    }
}
} // namespace ProceduralKit

/*
 * Turns the meshes of a .gltf or .glb file into GltfMeshData records and copies such a record into
 * an engine Mesh. ReadGltfMeshes first checks the JSON text by itself, then lets tinygltf load it
 * through callbacks bound to the file's folder. For each mesh a MeshReader decodes the accessors
 * while the primitives are appended into shared vertex arrays; extras, skin and flat normals
 * follow, then defaults are filled and the handedness is converted, in that order. A failed step
 * leaves its message in a problem string, and one bad mesh refuses the whole file.
 * FillMeshFromGltf is a separate last step that expects a record which has been through all of
 * this.
 */
#include "Tools/DataBuilder/Meshes/GltfImport.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream> // tinygltf's writers use it without including it
#include <set>

#include "Runtime/Core/Utilities/Hashing/CRC32.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Meshes/Mesh/SharedMeshData.h"
#include "Tools/DataBuilder/Sources/SourceFiles.h"

// tinygltf is compiled here, for the builder alone: no images (textures
// come from their own sources) and no file access but through the
// callbacks below, which keep every read inside the glTF file's folder.
#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#define TINYGLTF_NO_FS
#include <tiny_gltf.h>

namespace fs = std::filesystem;

namespace
{
// glTF primitive modes and component types.
enum
{
    kModePoints = 0,
    kModeLines = 1,
    kModeLineLoop = 2,
    kModeLineStrip = 3,
    kModeTriangles = 4,
    kModeTriangleStrip = 5,
    kModeTriangleFan = 6
};

const char kGlbMagic[4] = {'g', 'l', 'T', 'F'};
// The value is compared with a word copied straight from the file, so it spells "JSON" with the
// first letter in the lowest byte, as a little-endian host reads it.
const uint32_t kGlbJsonChunk = 0x4E4F534A; // "JSON"

std::string Quoted(const std::string& text)
{
    return "'" + text + "'";
}

// --- File access for tinygltf: only files inside the folder ----------------------------------

struct FolderAccess
{
    // IsInsideFolder compares this with a resolved path, so links and ".." have to be resolved
    // here as well.
    fs::path folder; // canonical
};

// True for a path strictly below the folder. The path is resolved first, so ".." and symbolic
// links are judged by where they lead, and a path that cannot be resolved counts as outside.
bool IsInsideFolder(const std::string& path, const FolderAccess& access)
{
    std::error_code failure;
    const fs::path resolved = fs::weakly_canonical(fs::path(path), failure);
    if (failure)
        return false;
    auto f = access.folder.begin();
    auto p = resolved.begin();
    // Whole path components are compared, not characters: with the folder /a/mesh, the path
    // /a/mesh2/x.bin fails at its third name, where a plain prefix test would let it through.
    for (; f != access.folder.end(); ++f, ++p)
        if (p == resolved.end() || *p != *f)
            return false;
    // A path equal to the folder has no component left here and is refused.
    return p != resolved.end();
}

// `user` is the FolderAccess registered in ReadGltfMeshes. A file outside the folder is reported
// as not existing.
bool FolderFileExists(const std::string& path, void* user)
{
    std::error_code failure;
    return IsInsideFolder(path, *static_cast<FolderAccess*>(user)) && fs::is_regular_file(path, failure);
}

// Hands the path back unexpanded, so a "~" or a variable name in it is taken literally.
std::string KeepPath(const std::string& path, void*)
{
    return path;
}

// Makes the folder check again by itself, so the rule does not depend on FolderFileExists having
// been asked about the same path first.
bool FolderReadWholeFile(std::vector<unsigned char>* out, std::string* err, const std::string& path, void* user)
{
    if (!IsInsideFolder(path, *static_cast<FolderAccess*>(user)))
    {
        *err = "outside the file's folder";
        return false;
    }
    return ReadWholeSourceFile(path, *out);
}

bool RefuseWrite(std::string* err, const std::string&, const std::vector<unsigned char>&, void*)
{
    *err = "the builder writes no glTF files";
    return false;
}

// Reports success without decoding anything: a false here would make tinygltf fail the load, and a
// mesh would be lost over a texture that is not used from this file.
bool IgnoreImage(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int, void*)
{
    return true;
}

// --- Checks of the JSON before tinygltf reads it -----------------------------------------------

bool IsBase64Character(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// Strict: whole groups of four, padding only at the end.
bool IsStrictBase64(const std::string& text)
{
    // Empty text passes, which stands for a buffer of no bytes.
    if (text.size() % 4 != 0)
        return false;
    size_t padding = 0;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '=')
        {
            // A '=' may stand only in the last two places, and once one is seen nothing but '='
            // may follow. "QQ==" passes; "Q=Q=" fails at index 1, since 1 + 2 < 4; "QQ=A" fails at
            // the 'A' because padding is already 1.
            if (i + 2 < text.size() || ++padding > 2)
                return false;
        }
        else if (padding != 0 || !IsBase64Character(text[i]))
            return false;
    }
    return true;
}

std::string PercentDecoded(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        // Both digits are tested before stoi, which would throw on anything else. A '%' without
        // two hex digits after it is kept as it stands. The text is decoded once: "a%20b" becomes
        // "a b", and "%252e" becomes "%2e", not ".".
        if (text[i] == '%' && i + 2 < text.size() && isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            isxdigit(static_cast<unsigned char>(text[i + 2])))
        {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        }
        else
            out += text[i];
    }
    return out;
}

// A buffer's URI: embedded base64 data, or a file named relative to the
// glTF file that stays in its folder.
bool CheckBufferUri(const std::string& uri, std::string& problem)
{
    if (uri.compare(0, 5, "data:") == 0)
    {
        const size_t comma = uri.find(',');
        // Without a comma this is the whole URI, which the npos test below then refuses. The size
        // test there keeps header.size() - 7 from wrapping for a short header such as "data:".
        const std::string header = uri.substr(0, comma);
        if (comma == std::string::npos || header.size() < 7 || header.compare(header.size() - 7, 7, ";base64") != 0 ||
            !IsStrictBase64(uri.substr(comma + 1)))
        {
            problem = "a buffer's data URI is not valid base64";
            return false;
        }
        return true;
    }
    // Decoding comes before the checks, so "%2e%2e/x.bin" is judged as "../x.bin". Backslashes and
    // colons are refused too, as they can act as separators, drive letters or URL schemes.
    const std::string path = PercentDecoded(uri);
    bool leaves = path.empty() || path[0] == '/' || path.find('\\') != std::string::npos ||
                  path.find(':') != std::string::npos || path.find('\0') != std::string::npos;
    size_t start = 0;
    // Looks at each name between slashes. The bound is <= so that a trailing slash yields one last
    // empty name: for "a/" the second round starts at 2, equal to the size, finds "" and refuses
    // it. "sub/mesh.bin" passes both rounds.
    while (!leaves && start <= path.size())
    {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string name = path.substr(start, end - start);
        leaves = name.empty() || name == "." || name == "..";
        start = end + 1;
    }
    if (leaves)
    {
        problem = "the buffer URI " + Quoted(uri) + " leaves the file's folder (buffers lie beside the file or below it)";
        return false;
    }
    return true;
}

// The JSON text of a .glb container.
bool ExtractGlbJson(const std::vector<unsigned char>& bytes, std::string& json, std::string& problem)
{
    // Five 32-bit words open the container: magic, version, total length, and the length and type
    // of the first chunk. The size test runs before the memcmp and the memcpy, so both have their
    // 20 bytes to read.
    uint32_t header[5] = {};
    if (bytes.size() < sizeof(header) || memcmp(bytes.data(), kGlbMagic, 4) != 0)
    {
        problem = "not a binary glTF file (no \"glTF\" header)";
        return false;
    }
    memcpy(header, bytes.data(), sizeof(header));
    const uint32_t length = header[2], chunkLength = header[3], chunkType = header[4];
    if (header[1] != 2 || length > bytes.size() || chunkType != kGlbJsonChunk || chunkLength > length - sizeof(header))
    {
        problem = "the binary glTF header or its JSON chunk does not fit the file";
        return false;
    }
    json.assign(reinterpret_cast<const char*>(bytes.data()) + sizeof(header), chunkLength);
    return true;
}

// Parses the text separately, before tinygltf sees it, to bound its nesting and to check the
// buffer URIs. Other parts of the document are not judged here.
bool CheckJson(const std::string& text, std::string& problem)
{
    // The glTF reader takes "extras" and "extensions" apart by recursion:
    // deeper values are dropped here and the file refused.
    bool tooDeep = false;
    // Called by the parser for its events with the current depth; returning false drops the value
    // concerned, and `tooDeep` remembers that it happened, because the parse itself goes on.
    const nlohmann::json::parser_callback_t depthGuard = [&](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
        if (depth <= kMaxSourceNesting)
            return true;
        tooDeep = true;
        return false;
    };
    // The last argument turns exceptions off, so broken text comes back as a discarded value,
    // which is tested below.
    nlohmann::json document = nlohmann::json::parse(text, depthGuard, false);
    // Tested before the discarded check, so that a file refused for its depth gets the nesting
    // message and not "broken JSON".
    if (tooDeep)
    {
        problem = SourceNestingProblem();
        return false;
    }
    if (document.is_discarded() || !document.is_object())
    {
        problem = "broken JSON";
        return false;
    }
    const nlohmann::json::const_iterator buffers = document.find("buffers");
    if (buffers == document.end() || !buffers->is_array())
        return true;
    for (const nlohmann::json& buffer : *buffers)
    {
        if (!buffer.is_object())
            continue;
        // A buffer may have no URI, as with the one that stands for the binary chunk of a .glb;
        // there is then nothing to check.
        const nlohmann::json::const_iterator uri = buffer.find("uri");
        if (uri != buffer.end() && uri->is_string() && !CheckBufferUri(uri->get<std::string>(), problem))
            return false;
    }
    return true;
}

// --- Reading accessors -----------------------------------------------------------------------------

class MeshReader
{
public:
    // Keeps references to both arguments, so they must outlive the reader. ReadGltfMeshes passes
    // the same string here and to the Append functions, so a message from either side ends up in
    // one place.
    MeshReader(const tinygltf::Model& model, std::string& problem) : m_Model(model), m_Problem(problem) {}

    // Reads `count` elements of `components` floats from the accessor, which
    // must have that shape; integers must be normalised where `normalised`
    // is allowed at all.
    bool ReadFloats(int index, const char* what, int components, bool integersAllowed, std::vector<float>& out,
                    size_t expectedCount);
    bool ReadIndices(int index, std::vector<uint32_t>& out);
    // JOINTS_0: `expectedCount` elements of four unsigned bytes or shorts.
    bool ReadJoints(int index, size_t expectedCount, std::vector<uint32_t>& out);
    // Of a checked accessor.
    size_t GetCount(int index) const { return m_Model.accessors[index].count; }
    int GetComponents(int index) const { return tinygltf::GetNumComponentsInType(m_Model.accessors[index].type); }
    bool CheckAccessor(int index, const char* what);

private:
    // Returns false so that a failed check can set its message and leave the method in one
    // statement.
    bool Fail(const std::string& problem)
    {
        m_Problem = problem;
        return false;
    }
    // The accessor's bytes: element i starts at data + i * stride.
    bool Locate(const tinygltf::Accessor& accessor, const char* what, const unsigned char*& data, size_t& stride);

    const tinygltf::Model& m_Model;
    std::string& m_Problem;
};

// Has to succeed before GetCount or GetComponents is called, since those index the accessor list
// without a test. It looks at the accessor alone; whether its bytes lie inside the buffer is for
// Locate to find out.
bool MeshReader::CheckAccessor(int index, const char* what)
{
    if (index < 0 || static_cast<size_t>(index) >= m_Model.accessors.size())
        return Fail(std::string(what) + " names no accessor");
    const tinygltf::Accessor& accessor = m_Model.accessors[index];
    // A sparse accessor keeps replaced elements in separate arrays that Locate does not look at,
    // so reading it as a plain one would give wrong values.
    if (accessor.sparse.isSparse)
        return Fail(std::string(what) + " uses a sparse accessor, which the builder does not take");
    switch (accessor.componentType)
    {
        case TINYGLTF_COMPONENT_TYPE_BYTE:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
        case TINYGLTF_COMPONENT_TYPE_SHORT:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
        case TINYGLTF_COMPONENT_TYPE_FLOAT:
            return true;
        default:
            return Fail(std::string(what) + " has the unknown component type " + std::to_string(accessor.componentType));
    }
}

// Follows accessor, buffer view and buffer, checking each index before it is used. `data` points
// into the model's own buffer, so it is valid only while the model stays unchanged.
bool MeshReader::Locate(const tinygltf::Accessor& accessor, const char* what, const unsigned char*& data, size_t& stride)
{
    const int componentSize = tinygltf::GetComponentSizeInBytes(accessor.componentType);
    const int components = tinygltf::GetNumComponentsInType(accessor.type);
    if (componentSize <= 0 || components <= 0)
        return Fail(std::string(what) + " has an unknown element type");
    const size_t elementSize = size_t(componentSize) * size_t(components);
    if (accessor.bufferView < 0 || static_cast<size_t>(accessor.bufferView) >= m_Model.bufferViews.size())
        return Fail(std::string(what) + " names no buffer view");
    const tinygltf::BufferView& view = m_Model.bufferViews[accessor.bufferView];
    if (view.buffer < 0 || static_cast<size_t>(view.buffer) >= m_Model.buffers.size())
        return Fail(std::string(what) + "'s buffer view names no buffer");
    const std::vector<unsigned char>& buffer = m_Model.buffers[view.buffer].data;
    // The offset is tested first, so the subtraction cannot wrap; adding offset and length instead
    // could overflow with values from the file.
    if (view.byteOffset > buffer.size() || view.byteLength > buffer.size() - view.byteOffset)
        return Fail(std::string(what) + "'s buffer view lies past the end of its buffer");
    // A stride of 0 means tightly packed elements.
    stride = view.byteStride != 0 ? view.byteStride : elementSize;
    if (stride < elementSize)
        return Fail(std::string(what) + "'s buffer view has a stride smaller than its elements");
    // The last element ends at offset + stride * (count - 1) + elementSize.
    const size_t count = accessor.count;
    // The division bounds count - 1 before the multiplication, which then cannot overflow. With 96
    // bytes left, stride 32 and elements of 12 bytes, a count of 3 ends at 2 * 32 + 12 = 76 and
    // fits; a count of 4 passes the division (3 > 3 is false) but ends at 108 and is refused. An
    // empty accessor needs only a valid offset.
    if (accessor.byteOffset > view.byteLength ||
        (count != 0 && ((count - 1) > (view.byteLength - accessor.byteOffset) / stride ||
                        stride * (count - 1) + elementSize > view.byteLength - accessor.byteOffset)))
        return Fail(std::string(what) + " reads past the end of its buffer view");
    data = buffer.data() + view.byteOffset + accessor.byteOffset;
    return true;
}

// Decodes into a flat array, `components` values per element, whatever the stride in the file. The
// count must equal `expectedCount`, so callers can index the result by vertex number. `out` is
// resized, which lets them reuse one vector; after a failure its contents mean nothing.
bool MeshReader::ReadFloats(int index, const char* what, int components, bool integersAllowed, std::vector<float>& out,
                            size_t expectedCount)
{
    if (!CheckAccessor(index, what))
        return false;
    const tinygltf::Accessor& accessor = m_Model.accessors[index];
    if (tinygltf::GetNumComponentsInType(accessor.type) != components)
        return Fail(std::string(what) + " has " + std::to_string(tinygltf::GetNumComponentsInType(accessor.type)) +
                    " components per element, not " + std::to_string(components));
    const bool isFloat = accessor.componentType == TINYGLTF_COMPONENT_TYPE_FLOAT;
    // Unsigned 32-bit integers are refused even when normalised. The switch below has no case for
    // them and would read them as signed shorts.
    if (!isFloat && (!integersAllowed || !accessor.normalized || accessor.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT))
        return Fail(std::string(what) + " must hold floats" + (integersAllowed ? " or normalised bytes or shorts" : ""));
    if (accessor.count != expectedCount)
        return Fail(std::string(what) + " has " + std::to_string(accessor.count) + " elements, POSITION " +
                    std::to_string(expectedCount));
    const unsigned char* data = nullptr;
    size_t stride = 0;
    if (!Locate(accessor, what, data, stride))
        return false;
    out.resize(accessor.count * components);
    for (size_t i = 0; i < accessor.count; ++i)
        for (int c = 0; c < components; ++c)
        {
            // The address may not be aligned for its type, so values wider than a byte are copied
            // out with memcpy rather than read through a cast pointer.
            const unsigned char* at = data + i * stride + c * tinygltf::GetComponentSizeInBytes(accessor.componentType);
            float value = 0.0f;
            switch (accessor.componentType)
            {
                case TINYGLTF_COMPONENT_TYPE_FLOAT: memcpy(&value, at, 4); break;
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: value = *at / 255.0f; break;
                // The signed range has one value more on the negative side: -128 / 127 is about
                // -1.008 and is clamped to -1, while 127 gives exactly 1. The signed shorts below
                // are treated alike.
                case TINYGLTF_COMPONENT_TYPE_BYTE: value = std::max(static_cast<int8_t>(*at) / 127.0f, -1.0f); break;
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
                {
                    uint16_t v;
                    memcpy(&v, at, 2);
                    value = v / 65535.0f;
                    break;
                }
                // Only signed shorts get here: CheckAccessor refused unknown types and the test
                // above refused unsigned 32-bit integers.
                default:
                {
                    int16_t v;
                    memcpy(&v, at, 2);
                    value = std::max(v / 32767.0f, -1.0f);
                    break;
                }
            }
            // Infinities and NaNs are stopped here, so later comparisons, sums and cross products
            // start from finite input.
            if (!std::isfinite(value))
                return Fail(std::string(what) + " holds a value that is not finite (element " + std::to_string(i) + ")");
            out[i * components + c] = value;
        }
    return true;
}

// Widens 8, 16 and 32-bit indices to 32 bits. The values are not compared with a vertex count
// here; AppendPrimitive does that, as it knows the primitive's own count.
bool MeshReader::ReadIndices(int index, std::vector<uint32_t>& out)
{
    if (!CheckAccessor(index, "the index accessor"))
        return false;
    const tinygltf::Accessor& accessor = m_Model.accessors[index];
    if (accessor.type != TINYGLTF_TYPE_SCALAR ||
        (accessor.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE &&
         accessor.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
         accessor.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT))
        return Fail("the indices must be unsigned scalars");
    const unsigned char* data = nullptr;
    size_t stride = 0;
    if (!Locate(accessor, "the index accessor", data, stride))
        return false;
    out.resize(accessor.count);
    for (size_t i = 0; i < accessor.count; ++i)
    {
        const unsigned char* at = data + i * stride;
        if (accessor.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE)
            out[i] = *at;
        else if (accessor.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT)
        {
            uint16_t v;
            memcpy(&v, at, 2);
            out[i] = v;
        }
        else
            memcpy(&out[i], at, 4);
    }
    return true;
}

// Gives four joint numbers per vertex in file order, as positions in the skin's joint list and not
// as node numbers. Their range is checked later, in ReadSkin.
bool MeshReader::ReadJoints(int index, size_t expectedCount, std::vector<uint32_t>& out)
{
    if (!CheckAccessor(index, "JOINTS_0"))
        return false;
    const tinygltf::Accessor& accessor = m_Model.accessors[index];
    const bool bytes = accessor.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE;
    if (accessor.type != TINYGLTF_TYPE_VEC4 || (!bytes && accessor.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT))
        return Fail("JOINTS_0 must hold four unsigned bytes or shorts per vertex");
    if (accessor.count != expectedCount)
        return Fail("JOINTS_0 has " + std::to_string(accessor.count) + " elements, POSITION " + std::to_string(expectedCount));
    const unsigned char* data = nullptr;
    size_t stride = 0;
    if (!Locate(accessor, "JOINTS_0", data, stride))
        return false;
    out.resize(accessor.count * 4);
    for (size_t i = 0; i < accessor.count; ++i)
        for (int c = 0; c < 4; ++c)
        {
            if (bytes)
                out[i * 4 + c] = data[i * stride + c];
            else
            {
                uint16_t v;
                memcpy(&v, data + i * stride + c * 2, 2);
                out[i * 4 + c] = v;
            }
        }
    return true;
}

// The engine's topology for a glTF mode; strips and loops become lists so
// that every triangle can be reversed alone. False for modes it has no form of.
bool ConvertTopology(int mode, std::vector<uint32_t>& indices, int& topology, std::string& problem)
{
    // Rewrites `indices` in place where the mode has no direct match. It works on any numbering,
    // so it can run after the indices were moved to mesh-wide numbers.
    switch (mode)
    {
        case kModePoints: topology = kMeshTopologyPoints; return true;
        case kModeLines: topology = kMeshTopologyLines; return true;
        case kModeLineStrip: topology = kMeshTopologyLineStrip; return true;
        case kModeLineLoop:
            topology = kMeshTopologyLineStrip;
            // Closing the loop repeats its first index: 0 1 2 becomes the strip 0 1 2 0. front()
            // on an empty list would be undefined.
            if (!indices.empty())
                indices.push_back(indices.front());
            return true;
        case kModeTriangles: topology = kMeshTopologyTriangles; return true;
        case kModeTriangleStrip:
        {
            std::vector<uint32_t> list;
            // Each odd triangle of a strip is wound the other way, so its first two corners are
            // exchanged to keep one facing. The strip 0 1 2 3 gives (0, 1, 2) and then (2, 1, 3).
            // Fewer than three indices give an empty list.
            for (size_t k = 0; k + 2 < indices.size(); ++k)
            {
                list.push_back(indices[k + (k % 2)]);
                list.push_back(indices[k + 1 - (k % 2)]);
                list.push_back(indices[k + 2]);
            }
            indices.swap(list);
            topology = kMeshTopologyTriangles;
            return true;
        }
        case kModeTriangleFan: problem = "triangle fans are not taken (use triangles or strips)"; return false;
        default: problem = "the primitive mode " + std::to_string(mode) + " is unknown"; return false;
    }
}

// Grows the channel to `count` elements of its default; never shrinks it.
template<class T>
void AppendDefaults(std::vector<T>& channel, size_t count, const T& value)
{
    if (channel.size() < count)
        channel.resize(count, value);
}

// Appends the primitive's morph-target deltas (POSITION, NORMAL, TANGENT,
// three floats each); earlier primitives hold zero deltas.
bool AppendMorphTargets(MeshReader& reader, const tinygltf::Primitive& primitive, size_t first, size_t count,
                        GltfMeshData& mesh, std::string& problem)
{
    // The mesh's first primitive fixes the number of targets; the ones after it must agree,
    // because a target spans the vertices of the whole mesh.
    if (first == 0)
        mesh.targets.resize(primitive.targets.size());
    if (primitive.targets.size() != mesh.targets.size())
    {
        problem = "its primitives have different numbers of morph targets";
        return false;
    }
    std::vector<float> values;
    for (size_t t = 0; t < primitive.targets.size(); ++t)
    {
        GltfMorphTarget& target = mesh.targets[t];
        // These point into mesh.targets, which is not resized again while they are in use.
        const std::pair<const char*, std::vector<Vector3f>*> channels[] = {
            {"POSITION", &target.positions}, {"NORMAL", &target.normals}, {"TANGENT", &target.tangents}};
        for (const auto& channel : channels)
        {
            const std::map<std::string, int>::const_iterator found = primitive.targets[t].find(channel.first);
            if (found == primitive.targets[t].end())
                continue;
            const std::string what = "morph target " + std::to_string(t) + " " + channel.first;
            if (!reader.ReadFloats(found->second, what.c_str(), 3, false, values, count))
                return false;
            // Brings the channel up to this primitive's first vertex before its own deltas go in.
            // If a first primitive of 4 vertices had no NORMAL deltas and this one has 3, the
            // channel becomes 4 zeros followed by 3 deltas. A gap at the end is closed later by
            // FillMissingDefaults.
            AppendDefaults(*channel.second, first, Vector3f::zero);
            for (size_t i = 0; i < count; ++i)
                channel.second->push_back(Vector3f(values[3 * i], values[3 * i + 1], values[3 * i + 2]));
        }
    }
    return true;
}

// Appends the primitive's JOINTS_0 and WEIGHTS_0 as influences, heaviest
// first; the joints are checked against the skin once the mesh is read.
// Either every primitive of a mesh has both or none has.
bool AppendSkinWeights(MeshReader& reader, const tinygltf::Primitive& primitive, size_t first, size_t count,
                       GltfMeshData& mesh, std::string& problem)
{
    const std::map<std::string, int>::const_iterator joints = primitive.attributes.find("JOINTS_0");
    const std::map<std::string, int>::const_iterator weights = primitive.attributes.find("WEIGHTS_0");
    const bool has = joints != primitive.attributes.end();
    if (has != (weights != primitive.attributes.end()))
    {
        problem = "a primitive has only one of JOINTS_0 and WEIGHTS_0";
        return false;
    }
    // A non-empty boneWeights tells that earlier primitives had influences. Mixing is refused
    // because boneWeights must hold one entry per vertex, and unlike the other channels it has no
    // default to fill a gap with.
    if (first != 0 && has != !mesh.boneWeights.empty())
    {
        problem = "some primitives have JOINTS_0 and WEIGHTS_0 and others not";
        return false;
    }
    if (!has)
        return true;
    std::vector<uint32_t> indices;
    std::vector<float> values;
    if (!reader.ReadJoints(joints->second, count, indices) ||
        !reader.ReadFloats(weights->second, "WEIGHTS_0", 4, true, values, count))
        return false;
    for (size_t i = 0; i < count; ++i)
    {
        int order[4] = {0, 1, 2, 3};
        const float* w = &values[i * 4];
        // Checked for all four before sorting. Written as a negated >= so that a NaN would fail as
        // well.
        for (int k = 0; k < 4; ++k)
            if (!(w[k] >= 0.0f))
            {
                problem = "WEIGHTS_0 holds a negative weight (vertex " + std::to_string(i) + ")";
                return false;
            }
        // Sorts positions, not the weights, so each weight can still be paired with its joint.
        // Weights 0.1, 0.6, 0, 0.3 give the order 1, 3, 0, 2. The stable sort keeps equal weights
        // in file order, which makes the result repeatable.
        std::stable_sort(order, order + 4, [w](int a, int b) { return w[a] > w[b]; });
        const float sum = w[0] + w[1] + w[2] + w[3];
        GltfBoneWeights influence;
        for (int k = 0; k < 4; ++k)
        {
            // Dividing by the sum also rescales weights that are plainly off: 0.2 and 0.2 become
            // 0.5 and 0.5. When all four are zero the division is skipped and they stay zero.
            const float weight = w[order[k]];
            // Normalised integer weights sum to 1 only within their rounding.
            influence.weight[k] = sum > 0.0f ? weight / sum : 0.0f;
            // A joint number beside a zero weight carries no meaning, so it is replaced by 0;
            // otherwise a leftover number there could fail the range check in ReadSkin.
            influence.bone[k] = weight > 0.0f ? static_cast<int>(indices[i * 4 + order[k]]) : 0;
        }
        mesh.boneWeights.push_back(influence);
    }
    return true;
}

// The mesh's extras: "meshCompression" (0 to 3) and "targetNames" (one per
// morph target; unnamed targets are called "Target <index>").
bool ReadMeshExtras(const tinygltf::Value& extras, GltfMeshData& mesh, std::string& problem)
{
    // Runs after the primitives have been appended, since mesh.targets gets its size there and the
    // names are counted against it.
    if (extras.IsObject() && extras.Has("meshCompression"))
    {
        const tinygltf::Value& level = extras.Get("meshCompression");
        // Only a JSON integer is taken; a number written as 2.0 is refused.
        if (!level.IsInt() || level.GetNumberAsInt() < 0 || level.GetNumberAsInt() > 3)
        {
            problem = "\"meshCompression\" must be 0, 1, 2 or 3";
            return false;
        }
        mesh.compression = level.GetNumberAsInt();
    }
    // Each target gets its fallback name first. "targetNames", when present, replaces them all; a
    // list of another length or with an empty name refuses the mesh.
    for (size_t t = 0; t < mesh.targets.size(); ++t)
        mesh.targets[t].name = "Target " + std::to_string(t);
    if (extras.IsObject() && extras.Has("targetNames"))
    {
        const tinygltf::Value& names = extras.Get("targetNames");
        if (!names.IsArray() || names.ArrayLen() != mesh.targets.size())
        {
            problem = "\"targetNames\" must name each morph target";
            return false;
        }
        for (size_t t = 0; t < mesh.targets.size(); ++t)
        {
            if (!names.Get(static_cast<int>(t)).IsString() || names.Get(static_cast<int>(t)).Get<std::string>().empty())
            {
                problem = "\"targetNames\" must name each morph target";
                return false;
            }
            mesh.targets[t].name = names.Get(static_cast<int>(t)).Get<std::string>();
        }
    }
    return true;
}

// Appends one primitive's vertices and its submesh.
bool AppendPrimitive(MeshReader& reader, const tinygltf::Primitive& primitive, GltfMeshData& mesh, std::string& problem)
{
    // The new vertices go behind those of earlier primitives, and `first`, the old vertex count,
    // links the two numberings. On failure the mesh may be left partly extended, so the caller has
    // to throw it away.
    const std::map<std::string, int>::const_iterator position = primitive.attributes.find("POSITION");
    if (position == primitive.attributes.end())
    {
        problem = "a primitive has no POSITION";
        return false;
    }
    // GetCount below needs a checked accessor.
    if (!reader.CheckAccessor(position->second, "POSITION"))
        return false;
    const size_t first = mesh.positions.size();
    const size_t count = reader.GetCount(position->second);
    // The limit applies to the mesh as a whole, because its primitives share one vertex array and
    // their indices address all of it.
    if (first + count > kMeshMaxVertexCount)
    {
        problem = "more than " + std::to_string(kMeshMaxVertexCount) + " vertices (indices are 16-bit)";
        return false;
    }
    std::vector<float> values;
    if (!reader.ReadFloats(position->second, "POSITION", 3, false, values, count))
        return false;
    for (size_t i = 0; i < count; ++i)
        mesh.positions.push_back(Vector3f(values[3 * i], values[3 * i + 1], values[3 * i + 2]));

    // What a vertex attribute must look like: its number of components, and whether normalised
    // integers are accepted beside floats.
    struct Channel
    {
        const char* name;
        int components;
        bool integers;
    };
    const Channel channels[] = {{"NORMAL", 3, false}, {"TANGENT", 4, false}, {"TEXCOORD_0", 2, true},
                                {"TEXCOORD_1", 2, true}, {"COLOR_0", 4, true}};
    for (const Channel& channel : channels)
    {
        const std::map<std::string, int>::const_iterator found = primitive.attributes.find(channel.name);
        if (found == primitive.attributes.end())
            continue;
        // CheckAccessor has to come before GetComponents, which does not test the index. If it
        // fails, ReadFloats fails on the same accessor right after and the message stands.
        int components = channel.components;
        // Colours may leave alpha out.
        if (strcmp(channel.name, "COLOR_0") == 0 && reader.CheckAccessor(found->second, channel.name) &&
            reader.GetComponents(found->second) == 3)
            components = 3;
        if (!reader.ReadFloats(found->second, channel.name, components, channel.integers, values, count))
            return false;
        // Earlier primitives without the channel hold its default.
        const bool isTexcoord = strncmp(channel.name, "TEXCOORD_", 9) == 0;
        // Character 9 is the digit behind "TEXCOORD_". The reference is bound for other channels
        // too, but only the texture coordinate branch uses it.
        std::vector<Vector2f>& uv = isTexcoord && channel.name[9] == '1' ? mesh.uv1 : mesh.uv0;
        for (size_t i = 0; i < count; ++i)
        {
            const float* v = &values[i * components];
            if (strcmp(channel.name, "NORMAL") == 0)
            {
                // This fills a gap only at i = 0. With first = 4 and an empty channel it adds 4
                // defaults; after the first push the size is 5, equal to first + 1, and nothing
                // more is added. The other branches work the same way.
                AppendDefaults(mesh.normals, first + i, Vector3f::zero);
                mesh.normals.push_back(Vector3f(v[0], v[1], v[2]));
            }
            else if (strcmp(channel.name, "TANGENT") == 0)
            {
                AppendDefaults(mesh.tangents, first + i, Vector4f(0, 0, 0, 0));
                mesh.tangents.push_back(Vector4f(v[0], v[1], v[2], v[3]));
            }
            else if (isTexcoord)
            {
                AppendDefaults(uv, first + i, Vector2f(0, 0));
                uv.push_back(Vector2f(v[0], v[1]));
            }
            else
            {
                AppendDefaults(mesh.colors, first + i, ColorRGBAf(1, 1, 1, 1));
                mesh.colors.push_back(ColorRGBAf(v[0], v[1], v[2], components == 4 ? v[3] : 1.0f));
            }
        }
    }

    if (!AppendMorphTargets(reader, primitive, first, count, mesh, problem) ||
        !AppendSkinWeights(reader, primitive, first, count, mesh, problem))
        return false;

    GltfSubMesh submesh;
    // Kept per submesh, since mesh.normals alone cannot tell a missing normal from a zero default;
    // GiveFlatNormals relies on it.
    submesh.withoutNormals = primitive.attributes.find("NORMAL") == primitive.attributes.end();
    if (primitive.indices >= 0)
    {
        if (!reader.ReadIndices(primitive.indices, submesh.indices))
            return false;
        for (uint32_t& index : submesh.indices)
        {
            // An index is compared with this primitive's own count before it is shifted. With
            // first = 100 and count = 4, index 2 becomes 102, while 4 is refused instead of
            // reaching into the next primitive's vertices.
            if (index >= count)
            {
                problem = "the index " + std::to_string(index) + " is out of range (" + std::to_string(count) + " vertices)";
                return false;
            }
            index += static_cast<uint32_t>(first);
        }
    }
    else
        for (size_t i = 0; i < count; ++i)
            submesh.indices.push_back(static_cast<uint32_t>(first + i));
    if (!ConvertTopology(primitive.mode, submesh.indices, submesh.topology, problem))
        return false;
    // An incomplete last triangle is dropped: 8 indices give 8 / 3 * 3 = 6.
    if (submesh.topology == kMeshTopologyTriangles && submesh.indices.size() % 3 != 0)
        submesh.indices.resize(submesh.indices.size() / 3 * 3);
    mesh.submeshes.push_back(submesh);
    return true;
}

// Channels some primitives lack hold their defaults for those vertices.
void FillMissingDefaults(GltfMeshData& mesh)
{
    // An empty channel stays empty, which FillMeshFromGltf takes as absent; one that exists is
    // brought to the full vertex count. Calling it again on a filled mesh changes nothing. Bone
    // weights need no filling, as either all primitives have them or none.
    const size_t count = mesh.positions.size();
    if (!mesh.normals.empty())
        AppendDefaults(mesh.normals, count, Vector3f::zero);
    if (!mesh.tangents.empty())
        AppendDefaults(mesh.tangents, count, Vector4f(0, 0, 0, 0));
    if (!mesh.uv0.empty())
        AppendDefaults(mesh.uv0, count, Vector2f(0, 0));
    if (!mesh.uv1.empty())
        AppendDefaults(mesh.uv1, count, Vector2f(0, 0));
    if (!mesh.colors.empty())
        AppendDefaults(mesh.colors, count, ColorRGBAf(1, 1, 1, 1));
    for (GltfMorphTarget& target : mesh.targets)
        for (std::vector<Vector3f>* deltas : {&target.positions, &target.normals, &target.tangents})
            if (!deltas->empty())
                AppendDefaults(*deltas, count, Vector3f::zero);
}

// Vertex `v` once more at the end of every channel it has.
void AppendVertexCopy(GltfMeshData& mesh, size_t v)
{
    // Needs each channel in use to be full length already, or the copy would land at a different
    // index in each. Normals are not tested for being empty because GiveFlatNormals has filled
    // them. Pushing a vector's own element is allowed even when the vector has to grow.
    mesh.positions.push_back(mesh.positions[v]);
    mesh.normals.push_back(mesh.normals[v]);
    if (!mesh.tangents.empty())
        mesh.tangents.push_back(mesh.tangents[v]);
    for (std::vector<Vector2f>* uv : {&mesh.uv0, &mesh.uv1})
        if (!uv->empty())
            uv->push_back((*uv)[v]);
    if (!mesh.colors.empty())
        mesh.colors.push_back(mesh.colors[v]);
    for (GltfMorphTarget& target : mesh.targets)
        for (std::vector<Vector3f>* deltas : {&target.positions, &target.normals, &target.tangents})
            if (!deltas->empty())
                deltas->push_back((*deltas)[v]);
    if (!mesh.boneWeights.empty())
        mesh.boneWeights.push_back(mesh.boneWeights[v]);
}

// glTF asks for flat normals where a triangle primitive gives none, or it
// would be drawn unlit: each corner takes its face's normal. A vertex shared
// by faces that look apart is copied, one copy per direction, so that faces
// in one plane keep sharing their vertices. Points and lines stay at zero.
bool GiveFlatNormals(GltfMeshData& mesh, std::string& problem)
{
    // Must run before ConvertGltfToEngineHandedness: the face normals come from glTF's winding,
    // and the conversion then mirrors them together with the normals read from the file. It
    // changes nothing when each triangle submesh has normals.
    bool needed = false;
    for (const GltfSubMesh& submesh : mesh.submeshes)
        needed = needed || (submesh.withoutNormals && submesh.topology == kMeshTopologyTriangles);
    if (!needed)
        return true;
    FillMissingDefaults(mesh);
    // FillMissingDefaults leaves normals empty when no primitive has any, yet they are written by
    // index below.
    AppendDefaults(mesh.normals, mesh.positions.size(), Vector3f::zero);
    const size_t original = mesh.positions.size();
    // Both lists are sized for the vertices that existed before any copy. That suffices because
    // each corner is visited once and still holds an original vertex when it is read.
    std::vector<bool> given(original, false);
    std::vector<std::vector<uint32_t> > copies(original);
    // For unit vectors this allows an angle of about 0.8 degrees, so rounding within one plane
    // does not split its vertices.
    const auto sameDirection = [](const Vector3f& a, const Vector3f& b) { return Dot(a, b) > 0.9999f; };
    for (GltfSubMesh& submesh : mesh.submeshes)
    {
        if (!submesh.withoutNormals || submesh.topology != kMeshTopologyTriangles)
            continue;
        for (size_t t = 0; t + 2 < submesh.indices.size(); t += 3)
        {
            uint32_t* corner = &submesh.indices[t];
            // A reference into positions, which AppendVertexCopy may reallocate; it must not be
            // used beyond the computation of `face`.
            const Vector3f& a = mesh.positions[corner[0]];
            // Counter-clockwise corners face the viewer in glTF: (0,0,0), (1,0,0), (0,1,0) give
            // (0,0,1).
            const Vector3f face = Cross(mesh.positions[corner[1]] - a, mesh.positions[corner[2]] - a);
            const float length = Magnitude(face);
            // A triangle without area faces nowhere.
            const Vector3f normal = length > 0.0f ? face / length : Vector3f::zero;
            for (int k = 0; k < 3; ++k)
            {
                const uint32_t v = corner[k];
                // The first face to reach a vertex takes the vertex itself; only faces that look
                // elsewhere cause copies. A cube of 8 shared corners ends with 24 vertices, since
                // three directions meet at each corner, while the two triangles of a side go on
                // sharing theirs.
                if (!given[v])
                {
                    given[v] = true;
                    mesh.normals[v] = normal;
                    continue;
                }
                if (sameDirection(mesh.normals[v], normal))
                    continue;
                const std::vector<uint32_t>::const_iterator copy = std::find_if(
                    copies[v].begin(), copies[v].end(), [&](uint32_t c) { return sameDirection(mesh.normals[c], normal); });
                if (copy != copies[v].end())
                {
                    corner[k] = *copy;
                    continue;
                }
                // Tested just before a copy is made, so a mesh may reach the limit exactly but not
                // pass it.
                if (mesh.positions.size() >= kMeshMaxVertexCount)
                {
                    problem = "more than " + std::to_string(kMeshMaxVertexCount) +
                              " vertices (indices are 16-bit) once its corners without NORMAL are split for flat normals";
                    return false;
                }
                AppendVertexCopy(mesh, v);
                // The copy came with the normal of the first face; the other channels keep what
                // was copied.
                mesh.normals.back() = normal;
                corner[k] = static_cast<uint32_t>(mesh.positions.size() - 1);
                copies[v].push_back(corner[k]);
            }
        }
    }
    return true;
}

// The skin the file's nodes draw mesh `meshIndex` with: -1 for none; false
// when two nodes draw it with different skins.
bool FindMeshSkin(const tinygltf::Model& model, int meshIndex, int& skin, std::string& problem)
{
    skin = -1;
    for (const tinygltf::Node& node : model.nodes)
    {
        // Nodes that draw the mesh without a skin are passed over, so one skinned node is enough
        // to settle the skin.
        if (node.mesh != meshIndex || node.skin < 0)
            continue;
        if (static_cast<size_t>(node.skin) >= model.skins.size())
        {
            problem = "a node draws it with the skin " + std::to_string(node.skin) + ", which does not exist";
            return false;
        }
        if (skin >= 0 && skin != node.skin)
        {
            problem = "nodes draw it with two different skins";
            return false;
        }
        skin = node.skin;
    }
    return true;
}

// The node's names from below `root` down to it, joined by "/"; from the top
// of its tree when `root` is not above it. `parents` has -1 for top nodes.
std::string NodePath(const tinygltf::Model& model, const std::vector<int>& parents, int node, int root)
{
    // Collects the nodes from the joint upwards, leaving out `root`, and joins their names in
    // reverse. With Armature > Hips > Spine > Chest and Hips as root, Chest gives "Spine/Chest"
    // and Hips itself gives "".
    std::vector<int> chain;
    // Bounded by the node count, so a cycle in the children lists ends.
    for (int at = node; at >= 0 && at != root && chain.size() < model.nodes.size(); at = parents[at])
        chain.push_back(at);
    std::string path;
    for (size_t k = chain.size(); k-- > 0;)
    {
        if (!path.empty())
            path += '/';
        path += model.nodes[chain[k]].name;
    }
    return path;
}

uint32_t PathHash(const std::string& path) { return ComputeCRC32(path.data(), path.size()); }

// Bind poses, bone names and hashes from the skin; every influence must name
// one of its joints.
bool ReadSkin(const tinygltf::Model& model, int skinIndex, MeshReader& reader, GltfMeshData& mesh, std::string& problem)
{
    // Checks come before use: joints and skeleton are tested against the node list, and influences
    // against the joint count, before any of them serves as an index below.
    const tinygltf::Skin& skin = model.skins[skinIndex];
    const size_t jointCount = skin.joints.size();
    if (jointCount == 0)
    {
        problem = "its skin has no joints";
        return false;
    }
    // glTF stores only lists of children, so the links upwards are built here. Children out of
    // range are skipped, and a node listed under several parents keeps the last one.
    std::vector<int> parents(model.nodes.size(), -1);
    for (size_t n = 0; n < model.nodes.size(); ++n)
        for (int child : model.nodes[n].children)
            if (child >= 0 && static_cast<size_t>(child) < parents.size())
                parents[child] = static_cast<int>(n);
    for (int joint : skin.joints)
        if (joint < 0 || static_cast<size_t>(joint) >= model.nodes.size())
        {
            problem = "its skin names the joint node " + std::to_string(joint) + ", which does not exist";
            return false;
        }
    if (skin.skeleton >= 0 && static_cast<size_t>(skin.skeleton) >= model.nodes.size())
    {
        problem = "its skin names a skeleton node that does not exist";
        return false;
    }
    for (size_t v = 0; v < mesh.boneWeights.size(); ++v)
        for (int bone : mesh.boneWeights[v].bone)
            if (bone < 0 || static_cast<size_t>(bone) >= jointCount)
            {
                problem = "vertex " + std::to_string(v) + " names the joint " + std::to_string(bone) + " of " +
                          std::to_string(jointCount);
                return false;
            }
    mesh.bindPoses.assign(jointCount, Matrix4x4f());
    if (skin.inverseBindMatrices >= 0)
    {
        if (!reader.CheckAccessor(skin.inverseBindMatrices, "the inverse bind matrices"))
            return false;
        if (reader.GetCount(skin.inverseBindMatrices) != jointCount)
        {
            problem = "the skin has " + std::to_string(jointCount) + " joints but " +
                      std::to_string(reader.GetCount(skin.inverseBindMatrices)) + " inverse bind matrices";
            return false;
        }
        std::vector<float> values;
        if (!reader.ReadFloats(skin.inverseBindMatrices, "the inverse bind matrices", 16, false, values, jointCount))
            return false;
        // Both are column-major.
        for (size_t j = 0; j < jointCount; ++j)
            mesh.bindPoses[j] = Matrix4x4f(&values[16 * j]);
    }
    // Without a named skeleton node the root is the top of the first joint's tree. The step count
    // ends the climb if the parent links form a circle.
    int root = skin.skeleton;
    if (root < 0)
    {
        root = skin.joints[0];
        for (size_t steps = 0; parents[root] >= 0 && steps < model.nodes.size(); ++steps)
            root = parents[root];
    }
    // Names and hashes are added in joint order, the same order as bindPoses and the bone numbers
    // of the influences; changing the order of one would break the others.
    for (int joint : skin.joints)
    {
        mesh.boneNames.push_back(model.nodes[joint].name);
        mesh.boneNameHashes.push_back(PathHash(NodePath(model, parents, joint, root)));
    }
    // The root's path relative to itself is empty, so its hash is that of the empty string, the
    // same value NodePath and PathHash give a joint that is the root.
    mesh.rootBoneNameHash = PathHash(std::string());
    return true;
}
}

// The comparison respects case: "rock.glb" is accepted and "rock.GLB" is not.
bool IsGltfSourcePath(const std::string& path)
{
    const std::string extension = fs::path(path).extension().string();
    return extension == ".gltf" || extension == ".glb";
}

bool ReadGltfMeshes(const std::string& filePath, std::vector<GltfMeshData>& out, std::string& problem)
{
    out.clear();
    std::vector<unsigned char> bytes;
    if (!ReadWholeSourceFile(filePath, bytes))
    {
        problem = "the file cannot be read";
        return false;
    }
    const bool binary = fs::path(filePath).extension() == ".glb";
    std::string json;
    if (binary && !ExtractGlbJson(bytes, json, problem))
        return false;
    if (!binary)
        json.assign(bytes.begin(), bytes.end());
    // Has to come before the loader, which would otherwise walk deep values by recursion and open
    // the buffers by their URIs.
    if (!CheckJson(json, problem))
        return false;

    std::error_code failure;
    FolderAccess access;
    access.folder = fs::weakly_canonical(fs::absolute(filePath, failure).parent_path(), failure);
    tinygltf::TinyGLTF loader;
    // The loader gets the address of `access`, which therefore has to live until loading is done.
    loader.SetFsCallbacks(tinygltf::FsCallbacks{&FolderFileExists, &KeepPath, &FolderReadWholeFile, &RefuseWrite, &access});
    loader.SetImageLoader(&IgnoreImage, nullptr);
    tinygltf::Model model;
    std::string error, warning;
    const std::string folder = access.folder.string();
    const bool loaded = binary ? loader.LoadBinaryFromMemory(&model, &error, &warning, bytes.data(),
                                                             static_cast<unsigned int>(bytes.size()), folder)
                               : loader.LoadASCIIFromString(&model, &error, &warning, json.c_str(),
                                                            static_cast<unsigned int>(json.size()), folder);
    if (!loaded)
    {
        // Puts tinygltf's lines into one: trailing line ends are dropped and inner ones become
        // semicolons, so "a\nb\n" reads "a;b".
        while (!error.empty() && error.back() == '\n')
            error.pop_back();
        for (char& c : error)
            if (c == '\n')
                c = ';';
        problem = "not a glTF 2.0 file the builder can read: " + error;
        return false;
    }
    std::set<std::string> names;
    const std::string stem = fs::path(filePath).stem().string();
    for (size_t m = 0; m < model.meshes.size(); ++m)
    {
        const tinygltf::Mesh& source = model.meshes[m];
        GltfMeshData mesh;
        // For rock.gltf an unnamed first mesh is called "rock" and an unnamed third one "rock 2".
        // These made-up names go through the duplicate check as well.
        mesh.name = !source.name.empty() ? source.name : (m == 0 ? stem : stem + " " + std::to_string(m));
        // Doubles as the state of this mesh: while it is empty the next step runs. That is why the
        // results of several calls below are ignored.
        std::string meshProblem;
        if (!names.insert(mesh.name).second)
            meshProblem = "two meshes have this name";
        else if (source.primitives.empty())
            meshProblem = "the mesh has no primitives";
        MeshReader reader(model, meshProblem);
        for (size_t p = 0; meshProblem.empty() && p < source.primitives.size(); ++p)
            if (!AppendPrimitive(reader, source.primitives[p], mesh, meshProblem) && meshProblem.empty())
                meshProblem = "primitive " + std::to_string(p) + " cannot be read";
        if (meshProblem.empty())
            ReadMeshExtras(source.extras, mesh, meshProblem);
        int skin = -1;
        // Comes after the primitives, because influences and a skin must occur together and only
        // now is it known whether there are influences.
        if (meshProblem.empty() && FindMeshSkin(model, static_cast<int>(m), skin, meshProblem))
        {
            if (skin >= 0 && mesh.boneWeights.empty())
                meshProblem = "a node draws it with a skin but it has no JOINTS_0 and WEIGHTS_0";
            else if (skin < 0 && !mesh.boneWeights.empty())
                meshProblem = "it has JOINTS_0 and WEIGHTS_0 but no node draws it with a skin";
            else if (skin >= 0)
                ReadSkin(model, skin, reader, mesh, meshProblem);
        }
        if (meshProblem.empty())
            GiveFlatNormals(mesh, meshProblem);
        if (!meshProblem.empty())
        {
            problem = "mesh " + Quoted(mesh.name) + ": " + meshProblem;
            // Meshes already read are dropped too, so the caller gets all of a file's meshes or
            // none.
            out.clear();
            return false;
        }
        // Filling goes before the conversion so that defaults are converted like read values: a
        // default texture coordinate (0, 0) becomes (0, 1) whichever primitive it belongs to.
        FillMissingDefaults(mesh);
        ConvertGltfToEngineHandedness(mesh);
        out.push_back(mesh);
    }
    if (out.empty())
    {
        problem = "the file holds no mesh";
        return false;
    }
    return true;
}

// Mirrors the mesh along x, in place. It must run once per mesh, as a second call would undo the
// first. In a bind pose the sign changes for entries in the first row or the first column, but
// entry (0, 0) lies in both and would be negated twice, so it stays.
void ConvertGltfToEngineHandedness(GltfMeshData& mesh)
{
    for (Vector3f& position : mesh.positions)
        position.x = -position.x;
    for (Vector3f& normal : mesh.normals)
        normal.x = -normal.x;
    for (Vector4f& tangent : mesh.tangents)
    {
        // Mirroring turns the cross product of normal and tangent around, so w changes sign to
        // make up for it. Normal (0,0,1), tangent (1,0,0) and w 1 give the bitangent (0,1,0);
        // mirrored, the cross product is (0,-1,0), and w -1 restores (0,1,0).
        tangent.x = -tangent.x;
        tangent.w = -tangent.w;
    }
    // Deltas are differences of mirrored values, so they are mirrored the same way. Tangent deltas
    // have no w to adjust.
    for (GltfMorphTarget& target : mesh.targets)
        for (std::vector<Vector3f>* deltas : {&target.positions, &target.normals, &target.tangents})
            for (Vector3f& delta : *deltas)
                delta.x = -delta.x;
    // Turns the v axis over: 0.25 becomes 0.75.
    for (std::vector<Vector2f>* uvs : {&mesh.uv0, &mesh.uv1})
        for (Vector2f& uv : *uvs)
            uv.y = 1.0f - uv.y;
    // A bind pose maps mesh space to bone space: mirrored on both sides.
    for (Matrix4x4f& pose : mesh.bindPoses)
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                if ((r == 0) != (c == 0))
                    pose.Get(r, c) = -pose.Get(r, c);
    // A mirrored triangle shows its back, and exchanging two corners turns it round again. This
    // works only on separate triangles, which is why ConvertTopology resolves strips beforehand.
    // Points and lines have no facing.
    for (GltfSubMesh& submesh : mesh.submeshes)
        if (submesh.topology == kMeshTopologyTriangles)
            for (size_t t = 0; t + 2 < submesh.indices.size(); t += 3)
                std::swap(submesh.indices[t + 1], submesh.indices[t + 2]);
}

namespace
{
// Each morph target is a channel of one frame at full weight 100, holding
// the vertices it moves.
BlendShapeData BuildBlendShapes(const GltfMeshData& data)
{
    BlendShapeData shapes;
    for (const GltfMorphTarget& target : data.targets)
    {
        // The frame starts where the shared vertex list currently ends, and its count grows below
        // with each vertex kept.
        MeshBlendShape frame = {static_cast<uint32_t>(shapes.vertices.size()), 0, !target.normals.empty(),
                                !target.tangents.empty()};
        for (size_t v = 0; v < data.positions.size(); ++v)
        {
            BlendShapeVertex delta = {target.positions.empty() ? Vector3f::zero : target.positions[v],
                                      target.normals.empty() ? Vector3f::zero : target.normals[v],
                                      target.tangents.empty() ? Vector3f::zero : target.tangents[v],
                                      static_cast<uint32_t>(v)};
            // Vertices the target leaves alone are not stored. For a target that moves only vertex
            // 2 of 4, one entry with index 2 is added and the next frame starts one further on.
            if (delta.vertex == Vector3f::zero && delta.normal == Vector3f::zero && delta.tangent == Vector3f::zero)
                continue;
            shapes.vertices.push_back(delta);
            ++frame.vertexCount;
        }
        // Frame, full weight and channel are added together, even for a target that moves nothing,
        // so their positions stay equal to the target's number in the file.
        shapes.shapes.push_back(frame);
        shapes.fullWeights.push_back(100.0f);
        shapes.AddChannel(target.name.c_str(), 1);
    }
    return shapes;
}
}

// Each channel that is not empty is passed with the position count, so it must have exactly that
// many elements, as it has after ReadGltfMeshes. On false the mesh may be partly filled.
bool FillMeshFromGltf(const GltfMeshData& data, Mesh& mesh)
{
    mesh.SetName(data.name.c_str());
    const uint32_t count = static_cast<uint32_t>(data.positions.size());
    if (!mesh.SetVertices(data.positions.data(), count))
        return false;
    if (!data.normals.empty())
        mesh.SetNormals(data.normals.data(), count);
    if (!data.tangents.empty())
        mesh.SetTangents(data.tangents.data(), count);
    if (!data.uv0.empty())
        mesh.SetUV(0, data.uv0.data(), count);
    if (!data.uv1.empty())
        mesh.SetUV(1, data.uv1.data(), count);
    if (!data.colors.empty())
        mesh.SetColors(data.colors.data(), count);
    // The submeshes have to exist before their indices are set by number.
    mesh.SetSubMeshCount(data.submeshes.size(), false);
    for (size_t s = 0; s < data.submeshes.size(); ++s)
    {
        const GltfSubMesh& submesh = data.submeshes[s];
        if (!mesh.SetIndicesFromInts(s, submesh.indices.data(), static_cast<uint32_t>(submesh.indices.size()),
                                     submesh.topology))
            return false;
    }
    if (!data.targets.empty())
        mesh.SetBlendShapeData(BuildBlendShapes(data));
    // Bind poses and bone hashes are set only along with influences, since ReadGltfMeshes lets a
    // skin through only together with them.
    if (!data.boneWeights.empty())
    {
        std::vector<BoneInfluence> influences(data.boneWeights.size());
        for (size_t v = 0; v < influences.size(); ++v)
            for (int k = 0; k < 4; ++k)
            {
                influences[v].weight[k] = data.boneWeights[v].weight[k];
                influences[v].boneIndex[k] = data.boneWeights[v].bone[k];
            }
        if (!mesh.SetBoneWeights(influences.data(), static_cast<uint32_t>(influences.size())))
            return false;
        mesh.SetBindposes(data.bindPoses.data(), static_cast<uint32_t>(data.bindPoses.size()));
        mesh.SetBoneNameHashes(data.boneNameHashes);
        mesh.SetRootBoneNameHash(data.rootBoneNameHash);
    }
    mesh.SetMeshCompression(data.compression);
    // Comes last, when positions and indices are in place.
    mesh.RecalculateBounds();
    return true;
}

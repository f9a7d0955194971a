// glTF 2.0 files as mesh sources: what the builder reads, how it turns them
// into the engine's handedness, and what it refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Runtime/Core/Utilities/Hashing/CRC32.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Meshes/Mesh/SharedMeshData.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Tools/DataBuilder/DataBuilderTestSupport.h"
#include "Tools/DataBuilder/Meshes/GltfImport.h"

namespace gltf_import_tests
{
using namespace data_builder_test_support;
using nlohmann::json;

// Takes three bytes at a time as one 24-bit word and writes it as four 6-bit digits. The single
// byte 1 gives the word 0x010000, the digits 0 and 16, and so "AQ=="; an empty input gives an
// empty string.
std::string Base64(const std::vector<uint8_t>& bytes)
{
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3)
    {
        // The last group may hold one or two bytes. The bounds checks keep the reads inside the
        // vector and let the absent bytes count as zero bits.
        const uint32_t a = bytes[i], b = i + 1 < bytes.size() ? bytes[i + 1] : 0, c = i + 2 < bytes.size() ? bytes[i + 2] : 0;
        const uint32_t word = (a << 16) | (b << 8) | c;
        out += kAlphabet[(word >> 18) & 63];
        out += kAlphabet[(word >> 12) & 63];
        // Padding depends on whether the source byte existed, not on its value, so a real zero
        // byte becomes 'A' while an absent one becomes '='.
        out += i + 1 < bytes.size() ? kAlphabet[(word >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kAlphabet[word & 63] : '=';
    }
    return out;
}

// A glTF document made in code: one buffer, a view and an accessor per
// array, meshes of primitives over them.
class GltfDocument
{
public:
    GltfDocument()
    {
        // The arrays exist from the start, so the Add methods can append and derive an index from
        // the size. "buffers" is left out on purpose: Text() and Binary() write it when the final
        // size is known.
        document["asset"] = {{"version", "2.0"}};
        document["meshes"] = json::array();
        document["accessors"] = json::array();
        document["bufferViews"] = json::array();
    }
    // The accessor's index.
    int AddFloats(const std::vector<float>& values, const char* type, int components)
    {
        std::vector<uint8_t> bytes(values.size() * 4);
        memcpy(bytes.data(), values.data(), bytes.size());
        return AddAccessor(bytes, type, 5126, values.size() / components);
    }
    // 5123 is glTF's code for an unsigned 16-bit integer, so an index takes two bytes and the
    // element count equals the number of values.
    int AddIndices(const std::vector<uint16_t>& indices)
    {
        std::vector<uint8_t> bytes(indices.size() * 2);
        memcpy(bytes.data(), indices.data(), bytes.size());
        return AddAccessor(bytes, "SCALAR", 5123, indices.size());
    }
    // JOINTS_0: four unsigned bytes per vertex.
    int AddJoints(const std::vector<uint8_t>& joints) { return AddAccessor(joints, "VEC4", 5121, joints.size() / 4); }
    // Hands back a reference into the "meshes" array. Adding another mesh can move the array's
    // elements, so finish with one mesh before adding the next. Adding accessors is harmless to
    // it, as they live in other arrays. A null name leaves "name" out altogether, which is how the
    // unnamed case is made.
    json& AddMesh(const char* name)
    {
        json mesh = {{"primitives", json::array()}};
        if (name != nullptr)
            mesh["name"] = name;
        document["meshes"].push_back(mesh);
        return document["meshes"].back();
    }
    // A negative `indices` leaves the key out, which makes the primitive non-indexed; mode 4 is
    // glTF's triangle list. The returned reference holds until another primitive is added to the
    // same mesh.
    static json& AddPrimitive(json& mesh, json attributes, int indices = -1, int mode = 4)
    {
        json primitive = {{"attributes", attributes}, {"mode", mode}};
        if (indices >= 0)
            primitive["indices"] = indices;
        mesh["primitives"].push_back(primitive);
        return mesh["primitives"].back();
    }
    // The text with the buffer embedded, or named by `uri`.
    std::string Text(const std::string& uri = std::string()) const
    {
        // Works on a copy, so `document` and `bin` stay open to further edits and the length
        // written is that of the buffer at this moment. A caller that passes its own `uri` still
        // gets `bin.size()` as the declared length.
        json out = document;
        out["buffers"] = json::array({{{"byteLength", bin.size()},
                                       {"uri", uri.empty() ? "data:application/octet-stream;base64," + Base64(bin) : uri}}});
        return out.dump();
    }
    // A binary container: the JSON chunk, then the buffer as the BIN chunk.
    std::string Binary() const
    {
        json out = document;
        // There is no "uri" here: in a binary container a first buffer without one stands for the
        // BIN chunk. The declared length is the unpadded size, so the chunk may be up to three
        // bytes longer than the buffer.
        out["buffers"] = json::array({{{"byteLength", bin.size()}}});
        std::string text = out.dump();
        // Chunks must end on a four-byte boundary. Rounding up turns 101 bytes into 104 and leaves
        // 100 as it is. JSON is filled with spaces, which a parser skips, and the binary part with
        // zeros.
        text.resize((text.size() + 3) / 4 * 4, ' ');
        std::vector<uint8_t> padded = bin;
        padded.resize((padded.size() + 3) / 4 * 4, 0);
        // Three words of file header (magic, version 2, total length), then the length and type of
        // the JSON chunk. The total counts the 12-byte header and two 8-byte chunk headers: 104
        // bytes of text and 8 of data give 12 + 8 + 104 + 8 + 8 = 140. Both sizes must be taken
        // after padding.
        const uint32_t header[5] = {0x46546C67, 2, uint32_t(12 + 8 + text.size() + 8 + padded.size()), uint32_t(text.size()),
                                    0x4E4F534A};
        std::string out2(reinterpret_cast<const char*>(header), sizeof(header));
        out2 += text;
        const uint32_t binHeader[2] = {uint32_t(padded.size()), 0x004E4942};
        out2.append(reinterpret_cast<const char*>(binHeader), sizeof(binHeader));
        out2.append(reinterpret_cast<const char*>(padded.data()), padded.size());
        return out2;
    }

    // Open to the tests, which edit it after the Add calls to build unusual or invalid files. Such
    // edits are written out as they stand, with no check here.
    json document;
    // The payload behind the single buffer. Tests also patch it in place, finding the bytes
    // through a view's "byteOffset".
    std::vector<uint8_t> bin;

private:
    // Appends one view and one accessor per call, so both carry the same number. The refused cases
    // depend on this when they use an accessor's index to pick its buffer view.
    int AddAccessor(const std::vector<uint8_t>& bytes, const char* type, int componentType, size_t count)
    {
        // Starts a view on a multiple of four, as float data needs. In Triangle() the indices end
        // at byte 150, so an array added later begins at 152. The filler lies between views and is
        // counted in neither "byteLength".
        while (bin.size() % 4 != 0)
            bin.push_back(0);
        document["bufferViews"].push_back({{"buffer", 0}, {"byteOffset", bin.size()}, {"byteLength", bytes.size()}});
        bin.insert(bin.end(), bytes.begin(), bytes.end());
        // The view has just been pushed, so its index is the array's size less one; this must come
        // after the push above.
        document["accessors"].push_back({{"bufferView", document["bufferViews"].size() - 1},
                                         {"componentType", componentType},
                                         {"count", count},
                                         {"type", type}});
        return static_cast<int>(document["accessors"].size()) - 1;
    }
};

// A triangle with every channel: (1, 2, 3), (4, 5, 6), (7, 8, 9).
GltfDocument Triangle()
{
    // The order of the Add calls is part of the contract: positions are accessor 0, normals 1,
    // tangents 2, texture coordinates 3 and indices 4. Later tests address them by these numbers.
    // The views start at bytes 0, 36, 72, 120 and 144.
    GltfDocument gltf;
    const int position = gltf.AddFloats({1, 2, 3, 4, 5, 6, 7, 8, 9}, "VEC3", 3);
    const int normal = gltf.AddFloats({0.6f, 0, 0.8f, 0, 1, 0, 0, 0, 1}, "VEC3", 3);
    // The third tangent has w = -1 and the others +1, so a test can see the sign flip in both
    // directions rather than a constant being written.
    const int tangent = gltf.AddFloats({1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, -1}, "VEC4", 4);
    const int uv = gltf.AddFloats({0, 0.25f, 1, 0, 0.5f, 1}, "VEC2", 2);
    const int indices = gltf.AddIndices({0, 1, 2});
    json& mesh = gltf.AddMesh("Tri");
    GltfDocument::AddPrimitive(mesh, {{"POSITION", position}, {"NORMAL", normal}, {"TANGENT", tangent}, {"TEXCOORD_0", uv}},
                               indices);
    return gltf;
}

class GltfImportTest : public ::testing::Test
{
protected:
    // m_Project is declared before m_Root, so the project exists when its root is asked for, and
    // both are ready when Folder() runs in the body. Changing the order of the fields would break
    // this.
    GltfImportTest() : m_Root(m_Project.Root()) { std::filesystem::create_directories(Folder()); }
    // Files lie in <root>/Models; <root> itself is outside their folder.
    std::string Folder() const { return m_Root + "/Models"; }
    // The stream is a temporary that closes at the end of its statement, so the bytes are on disk
    // before the path is returned. Binary mode keeps them unchanged. The target folder has to
    // exist already, since opening a stream does not create one.
    std::string Write(const std::string& name, const std::string& bytes, const std::string& folder = std::string())
    {
        const std::string path = (folder.empty() ? Folder() : folder) + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // Puts the bytes in the Models folder and runs the reader on that file, so the extension in
    // `name` goes with them and a relative buffer is looked up beside it.
    bool Read(const std::string& name, const std::string& bytes, std::vector<GltfMeshData>& meshes, std::string& problem)
    {
        return ReadGltfMeshes(Write(name, bytes), meshes, problem);
    }
    SourceProject m_Project; // only for its temporary folder
    std::string m_Root;
};

TEST_F(GltfImportTest, ATriangleIsMirroredInXWithItsWindingReversedAndVFlipped)
{
    std::vector<GltfMeshData> meshes;
    std::string problem;
    ASSERT_TRUE(Read("Tri.gltf", Triangle().Text(), meshes, problem)) << problem;
    ASSERT_EQ(1u, meshes.size());
    const GltfMeshData& mesh = meshes[0];
    EXPECT_EQ("Tri", mesh.name);
    ASSERT_EQ(3u, mesh.positions.size());
    // Negating x turns glTF's right-handed axes into left-handed ones: (1, 2, 3) becomes (-1, 2,
    // 3). Normals and tangent directions take the same change.
    EXPECT_EQ(Vector3f(-1, 2, 3), mesh.positions[0]);
    EXPECT_EQ(Vector3f(-7, 8, 9), mesh.positions[2]);
    EXPECT_EQ(Vector3f(-0.6f, 0, 0.8f), mesh.normals[0]);
    // Mirroring one axis reverses the direction of a cross product. The bitangent is cross(normal,
    // tangent) * w, so w must change sign as well or it would point the opposite way from the
    // mirrored surface.
    EXPECT_EQ(Vector4f(-1, 0, 0, -1), mesh.tangents[0]);
    EXPECT_EQ(Vector4f(-1, 0, 0, 1), mesh.tangents[2]) << "the tangent's sign flips";
    // V becomes 1 - v, because glTF counts it from the top of the image: 0.25 gives 0.75, and the
    // next vertex's 0 gives 1. U is untouched.
    EXPECT_EQ(Vector2f(0, 0.75f), mesh.uv0[0]);
    EXPECT_EQ(Vector2f(1, 1), mesh.uv0[1]);
    // Channels the file does not have stay empty instead of being filled with defaults, so an
    // empty array means "absent".
    EXPECT_TRUE(mesh.uv1.empty());
    EXPECT_TRUE(mesh.colors.empty());
    ASSERT_EQ(1u, mesh.submeshes.size());
    EXPECT_EQ(kMeshTopologyTriangles, mesh.submeshes[0].topology);
    // A mirror alone would turn the face inside out. Swapping the last two corners, 0, 1, 2 to 0,
    // 2, 1, restores the side it is seen from.
    EXPECT_EQ((std::vector<uint32_t>{0, 2, 1}), mesh.submeshes[0].indices);
}

TEST_F(GltfImportTest, PrimitivesBecomeSubmeshesOverOneVertexBuffer)
{
    GltfDocument gltf;
    // Three of the primitives in the first mesh and the one in the second draw on two position
    // arrays, with the quad used repeatedly. Sharing an accessor does not share vertices in the
    // result: the board still ends up with three separate blocks of four.
    const int quad = gltf.AddFloats({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, "VEC3", 3);
    const int colours = gltf.AddFloats({1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1}, "VEC3", 3);
    const int strip = gltf.AddFloats({0, 0, 5, 1, 0, 5, 0, 1, 5, 1, 1, 5}, "VEC3", 3);
    json& first = gltf.AddMesh("Board");
    GltfDocument::AddPrimitive(first, {{"POSITION", quad}, {"COLOR_0", colours}}, gltf.AddIndices({0, 1, 2, 0, 2, 3}));
    // Mode 5 is a triangle strip, and without indices its vertices are taken in order, 0 to 3. The
    // modes further down are 1 for separate lines and 0 for points.
    GltfDocument::AddPrimitive(first, {{"POSITION", strip}}, -1, 5);
    GltfDocument::AddPrimitive(first, {{"POSITION", quad}}, gltf.AddIndices({0, 1, 1, 2}), 1);
    // From here `first` must not be used, as adding this mesh may have moved the array element it
    // refers to.
    json& second = gltf.AddMesh(nullptr);
    GltfDocument::AddPrimitive(second, {{"POSITION", quad}}, -1, 0);

    std::vector<GltfMeshData> meshes;
    std::string problem;
    ASSERT_TRUE(Read("Pieces.gltf", gltf.Text(), meshes, problem)) << problem;
    ASSERT_EQ(2u, meshes.size());
    const GltfMeshData& board = meshes[0];
    ASSERT_EQ(12u, board.positions.size()) << "4 + 4 + 4 vertices, one buffer";
    // One primitive with colours is enough to give the whole mesh a colour channel, which must
    // then cover the vertices of the other two so that the arrays stay parallel.
    ASSERT_EQ(12u, board.colors.size());
    EXPECT_EQ(ColorRGBAf(0, 1, 0, 1), board.colors[1]) << "three components: alpha 1";
    EXPECT_EQ(ColorRGBAf(1, 1, 1, 1), board.colors[4]) << "a primitive without colours: white";
    ASSERT_EQ(3u, board.submeshes.size());
    // The file's (0, 1, 2) and (0, 2, 3) are each reversed. This is the first primitive, so its
    // indices need no offset; the next two are shifted by 4 and 8, the vertices placed before
    // them.
    EXPECT_EQ((std::vector<uint32_t>{0, 2, 1, 0, 3, 2}), board.submeshes[0].indices);
    // The strip 4, 5, 6, 7 as a list (4, 5, 6), (6, 5, 7), each reversed.
    EXPECT_EQ(kMeshTopologyTriangles, board.submeshes[1].topology);
    // Every second triangle of a strip runs the other way round, so it is first unrolled as (6, 5,
    // 7) to face like its neighbour. The mirror's reversal comes after that.
    EXPECT_EQ((std::vector<uint32_t>{4, 6, 5, 6, 7, 5}), board.submeshes[1].indices);
    EXPECT_EQ(kMeshTopologyLines, board.submeshes[2].topology);
    EXPECT_EQ((std::vector<uint32_t>{8, 9, 9, 10}), board.submeshes[2].indices) << "lines keep their order";
    EXPECT_EQ("Pieces 1", meshes[1].name) << "an unnamed mesh takes the file's name and its place";
    EXPECT_EQ(kMeshTopologyPoints, meshes[1].submeshes[0].topology);
}

TEST_F(GltfImportTest, BinaryFilesAndBuffersBesideTheFileAreRead)
{
    std::vector<GltfMeshData> meshes;
    std::string problem;
    ASSERT_TRUE(Read("Tri.glb", Triangle().Binary(), meshes, problem)) << problem;
    ASSERT_EQ(1u, meshes.size());
    EXPECT_EQ(Vector3f(-4, 5, 6), meshes[0].positions[1]);

    const GltfDocument gltf = Triangle();
    std::filesystem::create_directories(Folder() + "/buffers");
    // The file holds the bare buffer without any header, so the offsets in the views apply to it
    // directly. The URI used below is relative to the folder of the .gltf file.
    Write("tri.bin", std::string(gltf.bin.begin(), gltf.bin.end()), Folder() + "/buffers");
    ASSERT_TRUE(Read("External.gltf", gltf.Text("buffers/tri.bin"), meshes, problem)) << problem;
    EXPECT_EQ(Vector3f(-7, 8, 9), meshes[0].positions[2]);
}

TEST_F(GltfImportTest, AMeshFillsAnEngineMeshWithItsBounds)
{
    std::vector<GltfMeshData> meshes;
    std::string problem;
    ASSERT_TRUE(Read("Tri.gltf", Triangle().Text(), meshes, problem)) << problem;
    // The reader has already run without this; it is the engine object made next that needs the
    // builder set up.
    EnsureBuilderReady();
    Mesh* mesh = Mesh::Create();
    ASSERT_TRUE(FillMeshFromGltf(meshes[0], *mesh));
    EXPECT_STREQ("Tri", mesh->GetName());
    EXPECT_EQ(3, mesh->GetVertexCount());
    std::vector<uint32_t> triangles;
    mesh->GetTriangles(triangles);
    EXPECT_EQ((std::vector<uint32_t>{0, 2, 1}), triangles);
    // The bounds come from the mirrored positions: x runs from -7 to -1, y from 2 to 8 and z from
    // 3 to 9, which puts the centre at (-4, 5, 6).
    EXPECT_EQ(Vector3f(-4, 5, 6), mesh->GetLocalAABB().GetCenter());
    DestroySingleObject(mesh);
}

// A triangle primitive without NORMAL gets flat normals, as glTF asks: every
// corner the normal of its face (the engine's winding: (b - a) x (c - a)), a
// vertex split once per direction its faces look in, while faces in one
// plane (the base) share theirs. A primitive with normals keeps them.
TEST_F(GltfImportTest, TrianglesWithoutNormalsGetTheNormalsOfTheirFaces)
{
    // Starting from the full triangle puts a primitive with normals and tangents beside one that
    // has neither, so the test covers both kinds in one mesh and the filling of the other
    // channels.
    GltfDocument gltf = Triangle();
    // Vertex 0 is the apex and 1 to 4 are the base corners. The index list below has four sides
    // first and then the base as two triangles.
    const int pyramid = gltf.AddFloats({0, 1, 0, -1, 0, -1, 1, 0, -1, 1, 0, 1, -1, 0, 1}, "VEC3", 3);
    GltfDocument::AddPrimitive(gltf.document["meshes"][0], {{"POSITION", pyramid}},
                               gltf.AddIndices({0, 2, 1, 0, 3, 2, 0, 4, 3, 0, 1, 4, 1, 2, 3, 1, 3, 4}));
    std::vector<GltfMeshData> meshes;
    std::string problem;
    ASSERT_TRUE(Read("Pyramid.gltf", gltf.Text(), meshes, problem)) << problem;
    const GltfMeshData& mesh = meshes[0];
    // The triangle's 3, the pyramid's 5, the apex thrice and each base corner
    // twice more: once for its second side, once for the base.
    ASSERT_EQ(3u + 5u + 3u + 8u, mesh.positions.size());
    ASSERT_EQ(mesh.positions.size(), mesh.normals.size());
    ASSERT_EQ(mesh.positions.size(), mesh.tangents.size()) << "the other channels follow";
    EXPECT_EQ(Vector3f(-0.6f, 0, 0.8f), mesh.normals[0]) << "given normals stay";
    const std::vector<uint32_t>& corners = mesh.submeshes[1].indices;
    ASSERT_EQ(18u, corners.size());
    for (size_t t = 0; t < corners.size(); t += 3)
    {
        const Vector3f& a = mesh.positions[corners[t]];
        // Computed from the imported positions and the reversed winding, so it checks that the
        // normals agree with the faces the engine will draw, and not with the file's own axes.
        const Vector3f face = Normalize(Cross(mesh.positions[corners[t + 1]] - a, mesh.positions[corners[t + 2]] - a));
        for (size_t k = 0; k < 3; ++k)
        {
            const Vector3f& n = mesh.normals[corners[t + k]];
            EXPECT_NEAR(1.0f, Dot(face, n), 1e-5f) << "triangle " << t / 3 << ", corner " << k;
        }
    }
    // Corner 12 opens triangle 4, the first of the two in the base. Reversing the winding while
    // mirroring x leaves the y direction of its normal unchanged.
    EXPECT_NEAR(-1.0f, mesh.normals[corners[12]].y, 1e-6f) << "the base looks down";
}

// Splitting corners for flat normals keeps to the 16-bit index limit.
TEST_F(GltfImportTest, FlatNormalsThatWouldPassTheVertexLimitAreRefused)
{
    // The primitive fills the limit exactly, so its own size is acceptable and the refusal has to
    // come from the vertices added by splitting. Those past the first four are not referenced by a
    // face.
    std::vector<float> positions(3 * kMeshMaxVertexCount, 0.0f);
    // Two triangles folded along their shared edge 0-2: corners 0 and 2 must split.
    const float corners[] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 1};
    std::copy(std::begin(corners), std::end(corners), positions.begin());
    GltfDocument gltf;
    // The arguments may be evaluated in any order. That does no harm, because adding accessors
    // leaves the "meshes" array alone and the indices are passed on by value.
    GltfDocument::AddPrimitive(gltf.AddMesh("Fold"), {{"POSITION", gltf.AddFloats(positions, "VEC3", 3)}},
                               gltf.AddIndices({0, 1, 2, 0, 2, 3}));
    std::vector<GltfMeshData> meshes;
    std::string problem;
    EXPECT_FALSE(Read("Fold.gltf", gltf.Text(), meshes, problem));
    EXPECT_EQ("mesh 'Fold': more than 65535 vertices (indices are 16-bit) once its corners without NORMAL are split "
              "for flat normals",
              problem);
}

// Morph targets become blend-shape channels of one frame (full weight 100)
// holding the vertices they move, mirrored in x like the mesh; the extras
// name them and choose the compression level.
TEST_F(GltfImportTest, MorphTargetsBecomeBlendShapesAndExtrasChooseTheCompression)
{
    GltfDocument gltf = Triangle();
    // Morph targets store offsets from the base, not final positions. Smile moves vertex 1 by (1,
    // 2, 3) and changes only the normal of vertex 2; Blink moves vertex 0 alone.
    const int smile = gltf.AddFloats({0, 0, 0, 1, 2, 3, 0, 0, 0}, "VEC3", 3);
    const int smileNormals = gltf.AddFloats({0, 0, 0, 0, 0, 0, 0, 0.5f, 0}, "VEC3", 3);
    const int blink = gltf.AddFloats({0, 1, 0, 0, 0, 0, 0, 0, 0}, "VEC3", 3);
    gltf.document["meshes"][0]["primitives"][0]["targets"] = json::array({{{"POSITION", smile}, {"NORMAL", smileNormals}}, {{"POSITION", blink}}});
    gltf.document["meshes"][0]["extras"] = {{"targetNames", {"Smile", "Blink"}}, {"meshCompression", 2}};
    std::vector<GltfMeshData> meshes;
    std::string problem;
    ASSERT_TRUE(Read("Face.gltf", gltf.Text(), meshes, problem)) << problem;
    EnsureBuilderReady();
    Mesh* mesh = Mesh::Create();
    ASSERT_TRUE(FillMeshFromGltf(meshes[0], *mesh));
    EXPECT_EQ(2, mesh->GetMeshCompression());
    const BlendShapeData& shapes = mesh->GetBlendShapeData();
    ASSERT_EQ(2, shapes.GetChannelCount());
    EXPECT_EQ(0, shapes.GetChannelIndex("Smile"));
    EXPECT_STREQ("Blink", shapes.GetChannelName(1));
    ASSERT_EQ(2u, shapes.shapes.size());
    EXPECT_EQ((std::vector<float>{100.0f, 100.0f}), shapes.fullWeights);
    // A vertex counts as moved when its normal changes even though its position does not, which is
    // how vertex 2 gets in. Vertex 0 has zero offsets in both arrays and is dropped.
    EXPECT_EQ(2u, shapes.shapes[0].vertexCount) << "vertices 1 and 2 move";
    EXPECT_TRUE(shapes.shapes[0].hasNormals);
    EXPECT_FALSE(shapes.shapes[1].hasNormals);
    // Entries name the mesh vertex they act on, since unmoved ones are skipped: the first entry
    // belongs to vertex 1, not vertex 0.
    EXPECT_EQ(1u, shapes.vertices[0].index);
    EXPECT_EQ(Vector3f(-1, 2, 3), shapes.vertices[0].vertex);
    EXPECT_EQ(1u, shapes.shapes[1].vertexCount);
    // The shapes share one flat array of entries, so a shape's own entries have to be reached
    // through its firstVertex.
    EXPECT_EQ(0u, shapes.vertices[shapes.shapes[1].firstVertex].index);
    DestroySingleObject(mesh);
}

// Declared ahead because the skin test uses both helpers before their definitions, which stand
// with the refused cases.
json& FirstPrimitive(GltfDocument& gltf);
void AddSkin(GltfDocument& gltf, const std::vector<uint8_t>& joints);

// A skin becomes the mesh's bone weights (heaviest first, normalised),
// its bind poses (mirrored like the mesh) and its bone name hashes (paths
// below the skeleton's root).
TEST_F(GltfImportTest, ASkinGivesBoneWeightsBindPosesAndBoneNames)
{
    GltfDocument gltf = Triangle();
    AddSkin(gltf, {0, 1, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0});
    // Replaces the full-weight accessor that AddSkin attached. Vertex 0 lists its lighter bone
    // first to test the sorting, and vertex 2 sums to 0.9, so that 0.3 / 0.9 = 1/3 shows the
    // normalising.
    FirstPrimitive(gltf)["attributes"]["WEIGHTS_0"] =
        gltf.AddFloats({0.2f, 0.8f, 0, 0, 1, 0, 0, 0, 0.3f, 0.3f, 0.3f, 0}, "VEC4", 4);
    // Hips at the origin; Arm at (1, 2, 3), turned a quarter about z.
    const std::vector<float> inverseBinds = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1,
                                             0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, -2, 1, -3, 1};
    gltf.document["skins"][0]["inverseBindMatrices"] = gltf.AddFloats(inverseBinds, "MAT4", 16);
    std::vector<GltfMeshData> meshes;
    std::string problem;
    ASSERT_TRUE(Read("Body.gltf", gltf.Text(), meshes, problem)) << problem;
    const GltfMeshData& data = meshes[0];
    ASSERT_EQ(3u, data.boneWeights.size());
    EXPECT_FLOAT_EQ(0.8f, data.boneWeights[0].weight[0]);
    EXPECT_EQ(1, data.boneWeights[0].bone[0]) << "the heaviest bone comes first";
    EXPECT_FLOAT_EQ(0.2f, data.boneWeights[0].weight[1]);
    EXPECT_EQ(0, data.boneWeights[0].bone[1]);
    EXPECT_EQ(0.0f, data.boneWeights[0].weight[2]);
    EXPECT_FLOAT_EQ(1.0f / 3.0f, data.boneWeights[2].weight[0]) << "weights are normalised to sum 1";
    EXPECT_EQ(0, data.boneWeights[2].bone[0]) << "equal weights keep their order";
    EXPECT_EQ(1, data.boneWeights[2].bone[1]);
    // Vertex 2 names joint 1 in two slots. They stay two influences of a third each and are not
    // merged into one.
    EXPECT_EQ(1, data.boneWeights[2].bone[2]);
    EXPECT_EQ(0, data.boneWeights[2].bone[3]) << "an unused slot names bone 0";
    EXPECT_EQ((std::vector<std::string>{"Hips", "Arm"}), data.boneNames);
    const std::string arm = "Arm";
    // Paths start below the root, so Hips has the empty path with hash 0 and Arm is hashed as
    // "Arm", not "Hips/Arm". The order follows the skin's joint list, which the bone indices in
    // the weights refer to.
    EXPECT_EQ((std::vector<uint32_t>{0u, ComputeCRC32(arm.data(), arm.size())}), data.boneNameHashes);
    EXPECT_EQ(0u, data.rootBoneNameHash) << "the root's path is empty";

    // In engine axes the Arm's bind pose takes the mirrored bone to the origin.
    ASSERT_EQ(2u, data.bindPoses.size());
    EXPECT_TRUE(data.bindPoses[0].IsIdentity());
    const Vector3f armInBindSpace = data.bindPoses[1].MultiplyPoint3(Vector3f(-1, 2, 3));
    EXPECT_NEAR(0.0f, Magnitude(armInBindSpace), 1e-6f);
    // One unit along y from the Arm. In glTF's axes (1, 3, 3) goes to (1, 0, 0), which mirrors to
    // (-1, 0, 0). The point at the joint itself could not show whether the rotation had been
    // mirrored.
    const Vector3f along = data.bindPoses[1].MultiplyPoint3(Vector3f(-1, 3, 3));
    EXPECT_NEAR(0.0f, Magnitude(along - Vector3f(-1, 0, 0)), 1e-6f) << "a quarter turn the other way";

    EnsureBuilderReady();
    Mesh* mesh = Mesh::Create();
    ASSERT_TRUE(FillMeshFromGltf(data, *mesh));
    const SharedMeshData& shared = mesh->GetSharedMeshData();
    ASSERT_EQ(3u, shared.m_Skin.size());
    EXPECT_EQ(1, shared.m_Skin[0].boneIndex[0]);
    EXPECT_FLOAT_EQ(0.8f, shared.m_Skin[0].weight[0]);
    ASSERT_EQ(2u, shared.m_BindPose.size());
    // Compared byte for byte, as filling the mesh should hand the matrix over without computing it
    // again.
    EXPECT_EQ(0, memcmp(&data.bindPoses[1], &shared.m_BindPose[1], sizeof(Matrix4x4f)));
    EXPECT_EQ(data.boneNameHashes, mesh->GetBoneNameHashes());
    DestroySingleObject(mesh);
}

struct RefusedCase
{
    // More than a caption: the loop that runs the cases writes the file as .glb when this text
    // contains "binary", and as .gltf otherwise.
    const char* label;
    // Gets a fresh Triangle() that it may alter freely, and returns what goes to disk, which need
    // not be a valid document.
    std::function<std::string(GltfDocument&)> make; // the file's bytes
    // Matched as a substring, so an entry can give just the part of the message that matters.
    const char* problem;                             // what the reason contains
};

// Needs a document whose first mesh has a primitive. The reference points into the document, so
// assigning through it edits the file to be written.
json& FirstPrimitive(GltfDocument& gltf)
{
    return gltf.document["meshes"][0]["primitives"][0];
}

// Gives the first mesh a skin of two joints, "Hips" and its child "Arm",
// drawn by node 0; every vertex has its first joint at full weight.
void AddSkin(GltfDocument& gltf, const std::vector<uint8_t>& joints)
{
    // This reference stays good through the two Add calls below, which append to the accessor and
    // view arrays and to `bin`, not to the meshes. The weights cover three vertices whatever the
    // length of `joints`, so a caller can make the two disagree.
    json& attributes = FirstPrimitive(gltf)["attributes"];
    attributes["JOINTS_0"] = gltf.AddJoints(joints);
    attributes["WEIGHTS_0"] = gltf.AddFloats({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, "VEC4", 4);
    gltf.document["nodes"] =
        json::array({{{"name", "Body"}, {"mesh", 0}, {"skin", 0}}, {{"name", "Hips"}, {"children", {2}}}, {{"name", "Arm"}}});
    // The list holds node numbers, while JOINTS_0 holds positions in this list: joint 1 is node 2,
    // "Arm". No inverse bind matrices are given, which glTF reads as identities.
    gltf.document["skins"] = json::array({{{"joints", {1, 2}}}});
}

std::vector<uint8_t> ManyPositions(size_t count)
{
    std::vector<float> values(count * 3, 0.5f);
    std::vector<uint8_t> bytes(values.size() * 4);
    memcpy(bytes.data(), values.data(), bytes.size());
    return bytes;
}

// The numbers in these entries follow Triangle(): accessor and view 0 hold positions, 1 normals
// and 4 indices, in a buffer of 150 bytes with 3 vertices.
const RefusedCase kRefusedCases[] = {
    {"broken JSON", [](GltfDocument& g) { return g.Text().substr(0, 40); }, "broken JSON"},
    {"a view past its buffer",
     [](GltfDocument& g) {
         g.document["bufferViews"][0]["byteLength"] = 4000;
         return g.Text();
     },
     "mesh 'Tri': POSITION's buffer view lies past the end of its buffer"},
    {"an accessor past its view",
     [](GltfDocument& g) {
         // Four VEC3 elements need 48 bytes and the view holds 36. The view still fits its buffer,
         // so this reaches a different check from the entry above.
         g.document["accessors"][0]["count"] = 4;
         return g.Text();
     },
     "mesh 'Tri': POSITION reads past the end of its buffer view"},
    {"an index accessor past its view",
     [](GltfDocument& g) {
         const int indices = FirstPrimitive(g)["indices"];
         g.document["accessors"][indices]["count"] = 99;
         return g.Text();
     },
     "mesh 'Tri': the index accessor reads past the end of its buffer view"},
    {"an index out of range",
     [](GltfDocument& g) {
         // With three vertices the valid indices are 0 to 2, so 3 is the smallest wrong one and
         // tests the exact boundary. The offset adds two bytes to reach the second index.
         uint16_t bad = 3;
         const size_t offset = g.document["bufferViews"][4]["byteOffset"].get<size_t>() + 2;
         memcpy(&g.bin[offset], &bad, 2);
         return g.Text();
     },
     "mesh 'Tri': the index 3 is out of range (3 vertices)"},
    {"over 65535 vertices",
     [](GltfDocument& g) {
         // One such primitive fits, as 3 + 33000 = 33003; the second brings the mesh to 66003. The
         // limit therefore has to hold for the sum over the primitives, not for each alone.
         const int many = g.AddFloats(std::vector<float>(33000 * 3, 0.5f), "VEC3", 3);
         json& mesh = g.document["meshes"][0];
         GltfDocument::AddPrimitive(mesh, {{"POSITION", many}});
         GltfDocument::AddPrimitive(mesh, {{"POSITION", many}});
         return g.Text();
     },
     "mesh 'Tri': more than 65535 vertices"},
    {"no POSITION",
     [](GltfDocument& g) {
         FirstPrimitive(g)["attributes"].erase("POSITION");
         return g.Text();
     },
     "mesh 'Tri': a primitive has no POSITION"},
    {"a value that is not finite",
     [](GltfDocument& g) {
         const float nan = std::numeric_limits<float>::quiet_NaN();
         // Byte 4 is the y of the first vertex, because the position view starts at 0.
         memcpy(&g.bin[4], &nan, 4);
         return g.Text();
     },
     "mesh 'Tri': POSITION holds a value that is not finite"},
    {"an infinite normal",
     [](GltfDocument& g) {
         const float inf = std::numeric_limits<float>::infinity();
         memcpy(&g.bin[g.document["bufferViews"][1]["byteOffset"].get<size_t>()], &inf, 4);
         return g.Text();
     },
     "mesh 'Tri': NORMAL holds a value that is not finite"},
    {"a sparse accessor",
     [](GltfDocument& g) {
         g.document["accessors"][0]["sparse"] = {{"count", 1},
                                                 {"indices", {{"bufferView", 4}, {"componentType", 5123}}},
                                                 {"values", {{"bufferView", 0}}}};
         return g.Text();
     },
     "mesh 'Tri': POSITION uses a sparse accessor"},
    {"an unknown component type",
     [](GltfDocument& g) {
         g.document["accessors"][1]["componentType"] = 5130;
         return g.Text();
     },
     "mesh 'Tri': NORMAL has the unknown component type 5130"},
    {"integers for positions",
     [](GltfDocument& g) {
         // 5125 is a 32-bit unsigned integer, as wide as a float. The sizes still fit, so the type
         // itself is what gets this refused.
         g.document["accessors"][0]["componentType"] = 5125;
         return g.Text();
     },
     "mesh 'Tri': POSITION must hold floats"},
    {"a triangle fan",
     [](GltfDocument& g) {
         FirstPrimitive(g)["mode"] = 6;
         return g.Text();
     },
     "mesh 'Tri': triangle fans are not taken"},
    {"a buffer in the parent folder", [](GltfDocument& g) { return g.Text("../Outside.bin"); }, "leaves the file's folder"},
    {"a buffer in the parent folder, escaped",
     [](GltfDocument& g) { return g.Text("%2e%2e/Outside.bin"); },
     "leaves the file's folder"},
    {"a buffer at an absolute path", [](GltfDocument& g) { return g.Text("/etc/hostname"); }, "leaves the file's folder"},
    {"a buffer reached through a link out of the folder",
     [](GltfDocument& g) { return g.Text("outside/Outside.bin"); },
     "File not found : outside/Outside.bin"},
    {"a buffer behind a URL", [](GltfDocument& g) { return g.Text("file:///etc/hostname"); }, "leaves the file's folder"},
    {"bad base64",
     [](GltfDocument& g) { return g.Text("data:application/octet-stream;base64,AAAA@@@="); },
     "not valid base64"},
    {"base64 cut short",
     [](GltfDocument& g) { return g.Text("data:application/octet-stream;base64,AAAAA"); },
     "not valid base64"},
    {"a joint past the skin's joints",
     [](GltfDocument& g) {
         // The skin has two joints, so 0 and 1 are valid; the third vertex names 2, one past the
         // end.
         AddSkin(g, {0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0});
         return g.Text();
     },
     "mesh 'Tri': vertex 2 names the joint 2 of 2"},
    {"fewer inverse bind matrices than joints",
     [](GltfDocument& g) {
         AddSkin(g, {0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0});
         // Sixteen floats make one matrix where the skin needs two.
         g.document["skins"][0]["inverseBindMatrices"] = g.AddFloats(std::vector<float>(16, 0.0f), "MAT4", 16);
         return g.Text();
     },
     "mesh 'Tri': the skin has 2 joints but 1 inverse bind matrices"},
    {"JOINTS_0 without WEIGHTS_0",
     [](GltfDocument& g) {
         AddSkin(g, {0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0});
         FirstPrimitive(g)["attributes"].erase("WEIGHTS_0");
         return g.Text();
     },
     "mesh 'Tri': a primitive has only one of JOINTS_0 and WEIGHTS_0"},
    {"a skin on a mesh without joints",
     [](GltfDocument& g) {
         AddSkin(g, {0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0});
         FirstPrimitive(g)["attributes"].erase("WEIGHTS_0");
         FirstPrimitive(g)["attributes"].erase("JOINTS_0");
         return g.Text();
     },
     "mesh 'Tri': a node draws it with a skin but it has no JOINTS_0 and WEIGHTS_0"},
    {"joints without a skin",
     [](GltfDocument& g) {
         AddSkin(g, {0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0});
         // The node still draws the mesh and the skin stays in the document; what is gone is the
         // link that says which joints the indices mean.
         g.document["nodes"][0].erase("skin");
         return g.Text();
     },
     "mesh 'Tri': it has JOINTS_0 and WEIGHTS_0 but no node draws it with a skin"},
    {"a skin naming a node that does not exist",
     [](GltfDocument& g) {
         AddSkin(g, {0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0});
         g.document["skins"][0]["joints"] = {1, 7};
         return g.Text();
     },
     "joint"},
    {"JOINTS_0 shorter than the primitive",
     [](GltfDocument& g) {
         // Eight bytes make two elements for three vertices, while the weights AddSkin attaches
         // are complete.
         AddSkin(g, {0, 0, 0, 0, 1, 0, 0, 0});
         return g.Text();
     },
     "mesh 'Tri': JOINTS_0 has 2 elements, POSITION 3"},
    {"a negative weight",
     [](GltfDocument& g) {
         AddSkin(g, {0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0});
         FirstPrimitive(g)["attributes"]["WEIGHTS_0"] =
             g.AddFloats({1, 0, 0, 0, 1, 0, 0, 0, -1, 0, 0, 0}, "VEC4", 4);
         return g.Text();
     },
     "mesh 'Tri': WEIGHTS_0 holds a negative weight (vertex 2)"},
    {"a morph target shorter than the primitive",
     [](GltfDocument& g) {
         FirstPrimitive(g)["targets"] = json::array({{{"POSITION", g.AddFloats({0, 0, 0, 1, 1, 1}, "VEC3", 3)}}});
         return g.Text();
     },
     "mesh 'Tri': morph target 0 POSITION"},
    {"morph targets with one name too few",
     [](GltfDocument& g) {
         // Accessors 0 and 1 serve as offsets because they have the right length and type, which
         // leaves the count of names, one for two targets, as the thing refused.
         FirstPrimitive(g)["targets"] = json::array({{{"POSITION", 0}}, {{"NORMAL", 1}}});
         g.document["meshes"][0]["extras"] = {{"targetNames", {"Smile"}}};
         return g.Text();
     },
     "mesh 'Tri': \"targetNames\" must name each morph target"},
    {"a compression level above 3",
     [](GltfDocument& g) {
         g.document["meshes"][0]["extras"] = {{"meshCompression", 4}};
         return g.Text();
     },
     "mesh 'Tri': \"meshCompression\" must be 0, 1, 2 or 3"},
    {"a binary file whose chunk runs past its end",
     [](GltfDocument& g) { return g.Binary().substr(0, 60); },
     "does not fit the file"},
    {"extras nested deeper than the reader's stack takes",
     [](GltfDocument& g) {
         // Spliced as text: the JSON library's own writer recurses as well.
         const std::string text = g.Text();
         const int depth = 100000;
         // Drops the document's opening brace and puts a new one with the nested arrays in front,
         // so the rest of the file follows as ordinary members. The brackets balance, so depth is
         // the reason for refusal and not broken syntax.
         return "{\"extras\": " + std::string(depth, '[') + std::string(depth, ']') + "," + text.substr(1);
     },
     "values nest deeper than 512 levels"},
};

TEST_F(GltfImportTest, WhatTheEngineCannotTakeWholeIsRefusedWithTheMeshNamed)
{
    // What a buffer outside the folder would give, were it read.
    std::ofstream(m_Root + "/Outside.bin", std::ios::binary) << std::string(120, '\0');
    // Makes "outside/Outside.bin" lead to the file just written although the path has no ".." in
    // it. Since that file does exist, the expected "File not found" shows that the link was not
    // followed.
    std::filesystem::create_directory_symlink(m_Root, Folder() + "/outside");
    for (const RefusedCase& c : kRefusedCases)
    {
        SCOPED_TRACE(c.label);
        // Built anew for each case, as `make` changes the document and one case must not carry
        // over into the next.
        GltfDocument gltf = Triangle();
        const std::string bytes = c.make(gltf);
        const bool binary = std::string(c.label).find("binary") != std::string::npos;
        std::vector<GltfMeshData> meshes;
        std::string problem;
        EXPECT_FALSE(Read(binary ? "Case.glb" : "Case.gltf", bytes, meshes, problem));
        EXPECT_NE(std::string::npos, problem.find(c.problem)) << "got: " << problem;
        EXPECT_EQ(std::string::npos, problem.find('\n')) << "one line: " << problem;
        EXPECT_TRUE(meshes.empty()) << "nothing half read";
    }
}

// The builder: glTF files are mesh assets; the first mesh is the file's main
// object, the others are reached by "ref"; in a Resources folder they are resources.
class GltfSourceTest : public ::testing::Test
{
protected:
    void SetUp() override { EnsureBuilderReady(); }
    static std::string Settings()
    {
        return R"({"levels": ["Scenes/Main.scene.json"], "resourceFolders": ["Resources"]})";
    }
};

TEST_F(GltfSourceTest, MeshesAreAssetsAndResources)
{
    SourceProject project;
    project.Write("ProjectSettings.json", Settings());
    GltfDocument two = Triangle();
    // Reuses accessor 0 without indices, so this mesh has the same first vertex as "Tri" and the
    // check on x below holds for both.
    GltfDocument::AddPrimitive(two.AddMesh("Second"), {{"POSITION", 0}});
    project.Write("Models/Two.gltf", two.Text());
    project.Write("Resources/Props/Tri.glb", Triangle().Binary());
    // The first object names the file alone and gets its main mesh; the second adds "ref" to reach
    // the mesh called "Second".
    project.Write("Scenes/Main.scene.json", R"({"gameObjects": [
        {"name": "First", "components": [{"class": "Transform"},
            {"class": "MeshFilter", "fields": {"m_Mesh": {"asset": "Models/Two.gltf"}}}]},
        {"name": "Second", "components": [{"class": "Transform"},
            {"class": "MeshFilter", "fields": {"m_Mesh": {"asset": "Models/Two.gltf", "ref": "Second"}}}]}]})");
    EngineString error;
    ASSERT_TRUE(project.Build(error)) << error.c_str();

    DataView view(project.Data());
    int meshes = 0;
    for (const std::pair<int64_t, int>& entry : view.List("sharedassets0.assets"))
        if (entry.second == ClassID_Mesh)
        {
            Mesh* mesh = ObjectCast<Mesh>(view.Read("sharedassets0.assets", entry.first));
            ASSERT_NE(nullptr, mesh);
            // Relies on the file's meshes being listed in the order they have in the glTF file,
            // the main one first.
            EXPECT_STREQ(meshes == 0 ? "Tri" : "Second", mesh->GetName());
            std::vector<Vector3f> vertices(mesh->GetVertexCount());
            mesh->ExtractVertices(vertices.data());
            ASSERT_FALSE(vertices.empty());
            EXPECT_EQ(-1.0f, vertices[0].x) << "stored as imported: x mirrored";
            ++meshes;
        }
    EXPECT_EQ(2, meshes) << "both meshes of the file the level uses";
    int resources = 0;
    for (const std::pair<int64_t, int>& entry : view.List("resources.assets"))
        resources += entry.second == ClassID_Mesh ? 1 : 0;
    EXPECT_EQ(1, resources) << "the Resources folder's file";
}

TEST_F(GltfSourceTest, ABrokenFileFailsTheBuildNamingItAndLeavesTheLastBuild)
{
    SourceProject project;
    project.Write("ProjectSettings.json", Settings());
    project.Write("Scenes/Main.scene.json", R"({"gameObjects": [{"name": "A"}]})");
    project.Write("Resources/Tri.gltf", Triangle().Text());
    EngineString error;
    ASSERT_TRUE(project.Build(error)) << error.c_str();
    // Kept from the successful build, to compare after the failed one.
    const Bytes before = project.ReadData("resources.assets");
    ASSERT_FALSE(before.empty());

    GltfDocument broken = Triangle();
    FirstPrimitive(broken)["mode"] = 6;
    project.Write("Resources/Tri.gltf", broken.Text());
    // Counted just before the failing build, so that objects still held from the first build do
    // not enter into the comparison.
    const size_t objects = Object::GetLoadedObjectCount();
    CapturedConsole console;
    EXPECT_FALSE(project.Build(error));
    // Position 0 means the message must begin with the project-relative path, not merely contain
    // it somewhere.
    EXPECT_EQ(0u, std::string(error.c_str()).find("Resources/Tri.gltf: mesh 'Tri': triangle fans are not taken"))
        << error.c_str();
    EXPECT_EQ(before, project.ReadData("resources.assets"));
    EXPECT_EQ(objects, Object::GetLoadedObjectCount()) << "nothing made is left behind";
}
} // namespace gltf_import_tests

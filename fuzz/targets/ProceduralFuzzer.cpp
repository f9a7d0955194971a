// Fuzz target "procedural": the procedural-material kit's data as a material
// archive carries it and as linking makes it. A package is read, written
// back and read again, each output graph evaluated on a small image with
// the inputs' defaults, then pushed twice into a linker (the second push
// takes fresh UIDs, as two materials of one archive do), its outputs
// selected and linked; the linked data must read back and start a handle.
// Linked data given directly is read, written back, read again and started.
//
// Input: a mode byte (0 package, 1 linked data), then the bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Platform/ProceduralKit/ProceduralKit.h"
#include "Platform/ProceduralKit/ProceduralPackage.h"
#include "fuzz/FuzzSeeds.h"
#include "fuzz/FuzzTargets.h"

namespace
{
using namespace ProceduralKit;

// Shared by the StartHandle calls of all inputs. It is null until InitializeProceduralFuzzTarget
// creates it, so that must run first.
SubstanceContext* s_Context = nullptr;

// Compares identity and layout: UIDs, types, names, node counts and log2 sizes. Default values and
// the contents of nodes are not compared. The counts are checked first, which keeps the indexes
// into b within range in the loops below.
bool SameShape(const Package& a, const Package& b)
{
    if (a.inputs.size() != b.inputs.size() || a.outputs.size() != b.outputs.size() ||
        a.formatted.size() != b.formatted.size())
        return false;
    for (size_t i = 0; i < a.inputs.size(); ++i)
    {
        if (a.inputs[i].uid != b.inputs[i].uid || a.inputs[i].type != b.inputs[i].type ||
            a.inputs[i].name != b.inputs[i].name)
            return false;
    }
    for (size_t i = 0; i < a.outputs.size(); ++i)
    {
        if (a.outputs[i].uid != b.outputs[i].uid || a.outputs[i].nodes.size() != b.outputs[i].nodes.size() ||
            a.outputs[i].log2Width != b.outputs[i].log2Width || a.outputs[i].log2Height != b.outputs[i].log2Height)
            return false;
    }
    return true;
}

void Evaluate(const Package& package)
{
    EvaluationInputs inputs;
    // The lambda holds the package by reference and returns a pointer into its inputs, so the
    // package must outlive the evaluation. If two inputs share a UID the first wins, and an
    // unknown UID gives null.
    inputs.value = [&package](uint32_t uid) -> const float* {
        for (const Input& in : package.inputs)
        {
            if (in.uid == uid)
                return in.value;
        }
        return nullptr;
    };
    // A 2 x 2 image for every image input.
    static const uint8_t kImage[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    // The same picture answers any UID. It is static, so the returned pointer stays valid: 2 x 2
    // pixels of four bytes make its 16 bytes.
    inputs.image = [](uint32_t) { return InputImage{kImage, 2, 2}; };
    for (const Output& output : package.outputs)
    {
        int width = 0, height = 0;
        OutputSize(output, inputs, package, width, height);
        if (width < 1 || height < 1 || width > 4096 || height > 4096)
            abort();
        // The image is 4 x 3 whatever size OutputSize reported, so the cost per output does not
        // grow with the declared size. Four floats per pixel make 48 values.
        const std::vector<float> pixels = EvaluateGraph(output, 4, 3, inputs);
        if (pixels.size() != 4 * 3 * 4)
            abort();
    }
}

// Data that does not start a handle is an accepted outcome. Once started, the handle has its input
// and output descriptions walked and is then released.
void StartHandle(const void* data, size_t size)
{
    SubstanceHandle* handle = nullptr;
    if (substanceHandleInit(&handle, s_Context, data, size, nullptr) != 0)
        return;
    SubstanceInputDescRecord input;
    // A non-zero result marks the end of the list. The limit catches a list that never ends: a
    // description still returned at index 4097 aborts.
    for (unsigned i = 0; substanceHandleGetInputDesc(handle, i, &input) == 0; ++i)
    {
        if (i > 4096)
            abort();
    }
    SubstanceOutputDescRecord output;
    for (unsigned i = 0; substanceHandleGetOutputDesc(handle, i, &output) == 0; ++i)
    {
        if (i > 4096)
            abort();
    }
    substanceHandleRelease(handle);
}

// Expects bytes ReadPackage has already accepted, with the package read from them. That is why a
// refused push aborts here, while a link that does not succeed is tolerated.
void Link(const uint8_t* data, size_t size, const Package& package)
{
    SubstanceLinkerContext* context = nullptr;
    SubstanceLinkerHandle* linker = nullptr;
    if (substanceLinkerContextInit(&context, kProceduralLinkerVersion, kProceduralLinkerPlatform) != 0)
        abort();
    if (substanceLinkerHandleInit(&linker, context) != 0)
        abort();
    // What reads as a package is taken by the linker, twice.
    if (substanceLinkerHandlePushAssemblyMemory(linker, data, size) != 0 ||
        substanceLinkerHandlePushAssemblyMemory(linker, data, size) != 0)
        abort();
    // The UIDs come from the package as read. A refused selection is no failure, so the result is
    // dropped and linking goes ahead with whatever was selected.
    for (const Output& output : package.outputs)
        static_cast<void>(substanceLinkerHandleSelectOutputs(linker, 1, output.uid));
    const void* linked = nullptr;
    size_t linkedSize = 0;
    if (substanceLinkerHandleLink(linker, &linked, &linkedSize) == 0)
    {
        // The linker's own output reads back whole.
        Package again;
        std::string error;
        if (!ReadLinkedData(linked, linkedSize, again, &error))
        {
            fprintf(stderr, "procedural: linked data does not read back: %s\n", error.c_str());
            abort();
        }
        StartHandle(linked, linkedSize);
    }
    // The linked data was obtained from this linker, so the release waits until it has been read
    // back and started. The linker goes before the context it was made on.
    substanceLinkerHandleRelease(linker);
    substanceLinkerContextRelease(context);
}

// These two signatures let ReadAndRoundTrip serve both formats, packages and linked data.
typedef bool (*PackageReader)(const void* data, size_t size, Package& package, std::string* error);
typedef std::vector<uint8_t> (*PackageWriter)(const Package& package);

// False when the bytes do not read; what reads is written back and must read
// again with the same shape.
bool ReadAndRoundTrip(const uint8_t* data, size_t size, PackageReader read, PackageWriter write, Package& package)
{
    if (!read(data, size, package, nullptr))
        return false;
    const std::vector<uint8_t> written = write(package);
    Package again;
    if (!read(written.data(), written.size(), again, nullptr) || !SameShape(package, again))
        abort();
    return true;
}

// Evaluation and linking run only on a package that survived the round trip. The linker gets the
// original input bytes, not the rewritten ones, so it also meets encodings our writer would not
// produce.
void CheckPackage(const uint8_t* data, size_t size)
{
    Package package;
    if (!ReadAndRoundTrip(data, size, ReadPackage, WritePackage, package))
        return;
    Evaluate(package);
    Link(data, size, package);
}

// Linked data is already the linker's result, so it goes straight to StartHandle, again as the
// original bytes.
void CheckLinked(const uint8_t* data, size_t size)
{
    Package linked;
    if (!ReadAndRoundTrip(data, size, ReadLinkedData, WriteLinkedData, linked))
        return;
    Evaluate(linked);
    StartHandle(data, size);
}

// Fills one constant in each of a and b so that the seeds carry non-zero values there. Leaf nodes
// leave both children at 0.
Node MakeNode(NodeKind kind, uint32_t param, uint32_t inputUID, uint16_t childA = 0, uint16_t childB = 0)
{
    Node node;
    node.kind = kind;
    node.param = param;
    node.inputUID = inputUID;
    node.childA = childA;
    node.childB = childB;
    node.a[0] = 0.25f;
    node.b[2] = 0.5f;
    return node;
}
}

void MakeProceduralFuzzSeeds(FuzzSeeds& seeds)
{
    Package package;
    Input blend;
    blend.uid = 11;
    blend.type = 0;
    blend.value[0] = 0.5f;
    blend.minimum = 0;
    blend.maximum = 1;
    blend.name = "blend";
    // The other inputs start as copies of blend and replace what differs, so fields left alone,
    // such as the range, carry over.
    Input seed = blend;
    seed.uid = 12;
    seed.type = 4;
    seed.value[0] = 7;
    seed.name = "$randomseed";
    Input size = blend;
    size.uid = 13;
    size.type = 9;
    size.value[0] = 3;
    size.value[1] = 2;
    size.name = "$outputsize";
    Input image = blend;
    image.uid = 14;
    image.type = 5;
    image.name = "picture";
    package.inputs = {blend, seed, size, image};
    Output mixed;
    mixed.uid = 100;
    mixed.name = "diffuse";
    mixed.log2Width = 3;
    mixed.log2Height = 3;
    // Children are given as positions in this list, and each blend points back to earlier nodes:
    // node 3 blends nodes 0 and 2, and node 5 blends node 3 with the image at 4. UIDs 11, 12 and
    // 14 tie nodes to the inputs above.
    mixed.nodes = {MakeNode(kNodeGradient, 1, 0), MakeNode(kNodeChecker, 4, 0), MakeNode(kNodeValueNoise, 3, 12),
                   MakeNode(kNodeBlend, 0, 11, 0, 2), MakeNode(kNodeImage, 0, 14), MakeNode(kNodeBlend, 0, 11, 3, 4)};
    Output flat;
    flat.uid = 101;
    flat.name = "normal";
    // As powers of two this is 2 x 4, unequal on purpose of the check: SameShape would notice
    // width and height changing places.
    flat.log2Width = 1;
    flat.log2Height = 2;
    flat.nodes = {MakeNode(kNodeConstant, 0, 0)};
    package.outputs = {mixed, flat};
    const std::vector<uint8_t> packed = WritePackage(package);
    // The count-and-character form is needed for a zero mode byte; a "\0" literal would convert to
    // an empty string.
    seeds.Add(std::string(1, '\0') + std::string(packed.begin(), packed.end()));

    // The linker's form of the same package.
    SubstanceLinkerContext* context = nullptr;
    SubstanceLinkerHandle* linker = nullptr;
    const void* linked = nullptr;
    size_t linkedSize = 0;
    // Each step needs the one before, and the chain stops at the first failure. The package is
    // pushed once here, and 100 and 101 are the UIDs of the two outputs above.
    if (substanceLinkerContextInit(&context, kProceduralLinkerVersion, kProceduralLinkerPlatform) != 0 ||
        substanceLinkerHandleInit(&linker, context) != 0 ||
        substanceLinkerHandlePushAssemblyMemory(linker, packed.data(), packed.size()) != 0 ||
        substanceLinkerHandleSelectOutputs(linker, 1, 100) != 0 || substanceLinkerHandleSelectOutputs(linker, 1, 101) != 0 ||
        substanceLinkerHandleLink(linker, &linked, &linkedSize) != 0)
    {
        // A seed that does not link ends the program with an error, so the corpus is not silently
        // made without it.
        fputs("orvix-fuzz-corpus: the procedural package does not link\n", stderr);
        exit(1);
    }
    // The bytes are copied into the seed before the linker they came from is released.
    seeds.Add(std::string(1, '\1') + std::string(static_cast<const char*>(linked), linkedSize));
    substanceLinkerHandleRelease(linker);
    substanceLinkerContextRelease(context);
}

void InitializeProceduralFuzzTarget()
{
    StartFuzzEngine();
    SilenceFuzzConsole();
    // The null test keeps an existing context if this is called again.
    if (s_Context == nullptr && substanceContextInit(&s_Context, nullptr, kProceduralEngineVersion, nullptr) != 0)
        abort();
}

void RunProceduralFuzzTarget(const uint8_t* data, size_t size)
{
    // Inputs over 1 MiB are ignored.
    if (size > (1 << 20))
        return;
    FuzzInput input(data, size);
    const uint8_t mode = input.TakeByte();
    // Parity decides, so any mode byte is valid: 6 means a package and 7 linked data.
    if (mode % 2 == 0)
        CheckPackage(input.Rest(), input.RestSize());
    else
        CheckLinked(input.Rest(), input.RestSize());
}

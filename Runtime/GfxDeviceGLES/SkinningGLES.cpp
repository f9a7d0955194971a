/*
 * Skins meshes on the GPU: a generated vertex shader blends bone matrices and transform feedback
 * writes the moved vertices into a destination vertex buffer. UpdateSkinPoseBufferGLES first packs
 * a pose's matrices through one of three TFMethod classes, chosen by bone count.
 * RunGpuSkinningGLES then finds or builds the matching program and queues a job, and a call with
 * runNow set draws the whole queue. A method object goes through Map, Upload, Bind and Finish in
 * that order. Jobs hold plain pointers, so DropJobsUsing must run before a pose or buffer dies.
 */
#include "Runtime/GfxDeviceGLES/SkinningGLES.h"
#include <algorithm>
#include <cstring>
#include <map>
#include <vector>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Utilities/Strings/Word.h"
#include "Runtime/GfxDevice/Device/GpuCapabilities.h"
#include "Runtime/GfxDeviceGLES/BuffersGLES.h"
#include "Runtime/GfxDeviceGLES/GLFunctions.h"
#include "Runtime/GfxDeviceGLES/GLSLParamsGLES.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"

namespace
{
// Three rows of four floats; the fourth matrix row is taken as 0, 0, 0, 1 and comes from the
// shader text.
const int kSkinFloatsPerBone = 12;
const uint32_t kSkinPositionBit = 1u << kShaderChannelVertex;
const uint32_t kSkinNormalBit = 1u << kShaderChannelNormal;
const uint32_t kSkinTangentBit = 1u << kShaderChannelTangent;
// The bone-info stream's indices and weights arrive on these channels.
const int kSkinBoneIndexChannel = 4;
const int kSkinBoneWeightChannel = 5;

// Dividing the limit by 4 gives vec4 slots; ten are held back and a bone takes three. With a limit
// of 1024 that is (256 - 10) / 3 = 82, and the comparison is strict, so 81 bones fit and 82 do
// not.
bool UniformMethodFits(int boneCount)
{
    return boneCount < (GetGraphicsCaps().gles.maxVertexUniforms / 4 - 10) / 3;
}

// A bone takes 48 bytes, twelve floats. A 16384-byte block holds 341 bones; capacities come in
// steps of 8, so 336 is the largest that passes.
bool UniformBufferMethodFits(int boneCount)
{
    const GpuCapabilitiesGLES& gles = GetGraphicsCaps().gles;
    return gles.useUniformBuffers && gles.maxUniformBlockSize / 48 >= boneCount;
}

// Sends the bones as plain uniforms. Uniform values belong to a program, so Map and Upload stay on
// the CPU and Bind does the transfer for each job, once its program is current.
class UniformTFMethod : public TFMethod
{
public:
    UniformTFMethod() : TFMethod(kUniforms), m_Floats(kMemGfxDevice) {}
    float* Map(size_t floatCount) override
    {
        // Sized exactly, because Bind derives the vec4 count from the array's size: 16 bones give
        // 192 floats and 48 vectors.
        m_Floats.resize_uninitialized(floatCount);
        return m_Floats.data();
    }
    void Upload() override {}
    void Bind(GLint location) override
    {
        GL().glUniform4fv(location, static_cast<GLsizei>(m_Floats.size() / 4), m_Floats.data());
    }
    void Finish() override {}
    bool Fits(int boneCount) const override { return UniformMethodFits(boneCount); }

private:
    dynamic_array<float> m_Floats;
};

// Keeps the bones in a pooled uniform buffer, asked for anew at each Map so that a new pose is not
// written over one an earlier draw still reads. The object holds one buffer at a time and returns
// it to the pool when destroyed.
class UniformBufferTFMethod : public TFMethod
{
public:
    UniformBufferTFMethod() : TFMethod(kUniformBuffer), m_Buffer(nullptr) {}
    ~UniformBufferTFMethod() override
    {
        if (m_Buffer != nullptr)
            GetDataBufferPoolGLES().Release(m_Buffer);
    }
    float* Map(size_t floatCount) override
    {
        DataBufferPoolGLES& pool = GetDataBufferPoolGLES();
        // The pool holds a buffer back while the GPU may still read it.
        if (m_Buffer != nullptr)
            pool.Release(m_Buffer);
        const size_t bytes = floatCount * sizeof(float);
        m_Buffer = pool.Acquire(bytes, kDataBufferUniformDynamic);
        m_Buffer->AllocateIfNeeded(bytes);
        // Unsynchronized mapping makes GL skip its wait for pending draws, so it depends on the
        // pool doing that waiting. Old contents are dropped, so the caller has to write the full
        // range.
        const GLbitfield access = GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT | GL_MAP_UNSYNCHRONIZED_BIT;
        void* mapped = m_Buffer->MapRange(0, bytes, access);
        if (mapped == nullptr)
        {
            // Nothing to write into: a CPU copy keeps the caller safe, the bones are not sent.
            ErrorString("Unable to map the skinning bone buffer");
            m_Fallback.resize_uninitialized(floatCount);
            m_Mapped = false;
            return m_Fallback.data();
        }
        m_Mapped = true;
        return static_cast<float*>(mapped);
    }
    void Upload() override
    {
        // GL does not let a draw read a buffer that is still mapped, so this has to come before
        // the draw. After a failed map m_Mapped is false and the call is skipped.
        if (m_Buffer != nullptr && m_Mapped)
            m_Buffer->Unmap();
        m_Mapped = false;
    }
    void Bind(GLint) override
    {
        if (m_Buffer != nullptr)
            GL().glBindBufferBase(GL_UNIFORM_BUFFER, 0, m_Buffer->GetName());
    }
    void Finish() override
    {
        if (m_Buffer != nullptr)
            m_Buffer->MarkUsed();
    }
    bool Fits(int boneCount) const override { return UniformBufferMethodFits(boneCount); }

private:
    DataBufferGLES* m_Buffer;
    dynamic_array<float> m_Fallback{kMemGfxDevice};
    bool m_Mapped = false;
};

// Stores one bone per texture row, three RGBA float texels wide, as the last choice for large
// poses. Three textures take turns: Finish moves to the next after a draw, so the following Upload
// does not write into the one that draw reads. GL objects are made and deleted with the method, so
// both need a current context.
class TextureTFMethod : public TFMethod
{
public:
    TextureTFMethod() : TFMethod(kTexture), m_Floats(kMemGfxDevice), m_Current(0), m_Rows(0)
    {
        GL().glGenTextures(3, m_Textures);
        for (int& rows : m_AllocatedRows)
            rows = 0;
    }
    ~TextureTFMethod() override { GL().glDeleteTextures(3, m_Textures); }
    float* Map(size_t floatCount) override
    {
        if (m_Floats.size() < floatCount)
            m_Floats.resize_uninitialized(floatCount);
        m_Rows = static_cast<int>(floatCount / kSkinFloatsPerBone);
        return m_Floats.data();
    }
    void Upload() override
    {
        GLFunctions& gl = GL();
        gl.glBindTexture(GL_TEXTURE_2D, m_Textures[m_Current]);
        if (m_AllocatedRows[m_Current] < m_Rows)
        {
            // Float textures of 32 bits are not filterable in OpenGL ES 3.0 and the default
            // minifying filter expects mipmaps, so without nearest filtering the texture would
            // count as incomplete.
            gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
            gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
            gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, 3, m_Rows, 0, GL_RGBA, GL_FLOAT, m_Floats.data());
            m_AllocatedRows[m_Current] = m_Rows;
        }
        else
            gl.glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 3, m_Rows, GL_RGBA, GL_FLOAT, m_Floats.data());
        ForgetUnitZero();
    }
    void Bind(GLint) override
    {
        GfxDeviceGLES& device = GetGLESDevice();
        GLStateMirror& state = device.GetState();
        // The bones sampler is set to unit 0 when the program is built, so the texture has to be
        // bound there.
        if (state.activeUnit != 0)
        {
            GL().glActiveTexture(GL_TEXTURE0);
            state.activeUnit = 0;
        }
        GL().glBindTexture(GL_TEXTURE_2D, m_Textures[m_Current]);
        ForgetUnitZero();
    }
    void Finish() override { m_Current = (m_Current + 1) % 3; }
    bool Fits(int boneCount) const override { return GetGraphicsCaps().maxTextureSize >= boneCount; }

private:
    // The device's record of unit 0 no longer matches what GL has bound there.
    static void ForgetUnitZero()
    {
        TextureUnitGLES& unit = GetGLESDevice().GetState().units[0];
        unit.textureName = -1;
        unit.dimension = 0;
    }

    GLuint m_Textures[3];
    int m_AllocatedRows[3];
    dynamic_array<float> m_Floats;
    int m_Current;
    int m_Rows;
};

}

// Outside the unnamed namespace: the device's cache (a named class) holds them.
struct SkinningProgramGLES
{
    GLuint program;
    GLuint vertexShader;
    // Location of the bones uniform or sampler; -1 with the uniform buffer method, which uses
    // binding point 0 instead.
    GLint boneLocation;
};

// One queued skinning draw. It owns none of its pointers: pose, buffers and program entry have to
// outlive it, as they are read only when the queue runs.
struct SkinningJobGLES
{
    GLuint program;
    VertexStreamSource source;
    const SkinningProgramGLES* entry;
    VertexBuffer* destination;
    TransformFeedbackSkinPoseBuffer* pose;
    VertexBuffer* boneInfo;
    int vertexCount;
    int bonesPerVertex;
    uint32_t channelMask;
};

struct SkinningCacheGLES::Tables
{
    // Jobs keep pointers to the mapped values; std::map leaves its elements in place when others
    // are inserted.
    std::map<uint64_t, SkinningProgramGLES> programs;
    std::vector<SkinningJobGLES> jobs; // pending, in program order
    GLuint fragmentShader = 0;         // shared by every program; 0 until first needed
};

namespace
{

const char* const kSkinningFragmentText =
    "#version 300 es\n\nprecision lowp float;\nout vec4 outcol;\nvoid main(void) { outcol = vec4(1.0, 1.0, 1.0, 1.0); }\n";

EngineString SkinningInfoLog(GLuint object, bool program)
{
    char log[512];
    GLsizei length = 0;
    if (program)
        GL().glGetProgramInfoLog(object, sizeof(log), &length, log);
    else
        GL().glGetShaderInfoLog(object, sizeof(log), &length, log);
    return EngineString(log, static_cast<size_t>(length > 0 ? length : 0));
}

bool CompileSkinningShader(GLuint shader, const char* text, const char* failure)
{
    GLFunctions& gl = GL();
    gl.glShaderSource(shader, 1, &text, nullptr);
    gl.glCompileShader(shader);
    GLint status = 0;
    gl.glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status != 0)
        return true;
    PrintConsoleLog(failure, SkinningInfoLog(shader, false).c_str());
    return false;
}

// Packs the four choices into separate bit ranges: channel mask from bit 0, bones per vertex from
// 16, method kind from 19, capacity from 25. Mask 5, 2 bones, kind 1 and capacity 16 give
// 0x200A0005. A mask over 16 bits or more than 7 bones per vertex would spill into the next range
// and let two programs share a key.
uint64_t SkinningProgramKey(uint32_t channelMask, int bonesPerVertex, int kind, int capacity)
{
    return uint64_t(channelMask) + uint64_t(bonesPerVertex) * (uint64_t(1) << 16) + uint64_t(kind) * (uint64_t(1) << 19) +
           uint64_t(capacity) * (uint64_t(1) << 25);
}

// Null when a shader does not compile or the program does not link; nothing
// is cached then, so a later call tries again.
const SkinningProgramGLES* BuildSkinningProgram(SkinningCacheGLES::Tables& tables, uint64_t key, uint32_t channelMask,
                                                int bonesPerVertex, int kind, int capacity)
{
    GLFunctions& gl = GL();
    // A graphics program in OpenGL ES 3.0 needs both stages to link, so a trivial fragment shader
    // is made once, although skinning discards rasterization.
    if (tables.fragmentShader == 0)
    {
        const GLuint fragment = gl.glCreateShader(GL_FRAGMENT_SHADER);
        if (!CompileSkinningShader(fragment, kSkinningFragmentText,
                                   "ERROR: Unable to compile Transform Feedback fragment shader!\n Error log:\n%s"))
        {
            gl.glDeleteShader(fragment);
            return nullptr;
        }
        tables.fragmentShader = fragment;
    }
    const GLuint program = gl.glCreateProgram();
    const GLuint vertex = gl.glCreateShader(GL_VERTEX_SHADER);
    const EngineString text = GenerateSkinningVertexText(channelMask, bonesPerVertex, kind, capacity);
    if (!CompileSkinningShader(vertex, text.c_str(), "ERROR: Unable to compile Transform Feedback vertex shader!\n Error log:\n%s"))
    {
        gl.glDeleteShader(vertex);
        gl.glDeleteProgram(program);
        return nullptr;
    }
    gl.glAttachShader(program, vertex);
    gl.glAttachShader(program, tables.fragmentShader);
    const char* varyings[3];
    int varyingCount = 0;
    if (channelMask & kSkinPositionBit)
        varyings[varyingCount++] = "out_pos";
    if (channelMask & kSkinNormalBit)
        varyings[varyingCount++] = "out_normal";
    if (channelMask & kSkinTangentBit)
        varyings[varyingCount++] = "out_tangent";
    // Must precede the link, which is when GL takes the list. Interleaved capture packs outputs in
    // list order: position 12 bytes, normal 12, tangent 16, so 40 bytes a vertex with all three.
    gl.glTransformFeedbackVaryings(program, varyingCount, varyings, GL_INTERLEAVED_ATTRIBS);
    gl.glLinkProgram(program);
    GLint linked = 0;
    gl.glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked == 0)
    {
        PrintConsoleLog("ERROR: Unable to link Transform Feedback shader! Error: \n%s", SkinningInfoLog(program, true).c_str());
        gl.glDeleteShader(vertex);
        gl.glDeleteProgram(program);
        return nullptr;
    }
    SkinningProgramGLES entry = {program, vertex, -1};
    if (kind == TFMethod::kUniformBuffer)
    {
        const GLuint block = gl.glGetUniformBlockIndex(program, "MtxBlock");
        gl.glUniformBlockBinding(program, block, 0);
    }
    else if (kind == TFMethod::kTexture)
    {
        entry.boneLocation = gl.glGetUniformLocation(program, "bones");
        // glUniform1i acts on the current program, so this one has to be made current first.
        GetGLESDevice().UseProgram(program);
        gl.glUniform1i(entry.boneLocation, 0);
    }
    else
        entry.boneLocation = gl.glGetUniformLocation(program, "bones");
    return &tables.programs.insert(std::make_pair(key, entry)).first->second;
}

// Draws one job with the destination buffer capturing the outputs. The program is made current
// before the method's Bind, because the uniform method writes into the current program. A
// destination without storage drops this job alone; the caller's loop goes on.
void RunSkinningJob(GfxDeviceGLES& device, const SkinningJobGLES& job)
{
    GLFunctions& gl = GL();
    DataBufferGLES* destination = static_cast<VertexBufferGLES*>(job.destination)->GetDrawBuffer().GetDataBuffer();
    if (destination == nullptr)
    {
        ErrorString("GPU skinning: the destination vertex buffer has no storage");
        return;
    }
    gl.glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, destination->GetName());
    device.UseProgram(job.program);
    job.pose->GetMethod()->Bind(job.entry->boneLocation);

    VertexInputBindings bindings;
    // The inputs chosen here have to match the locations fixed in GenerateSkinningVertexText:
    // position 0, normal 2, tangent 3, bone indices 4, weights 5.
    bindings.Bind(kShaderChannelVertex, kVertexInputVertex);
    if (job.channelMask & kSkinNormalBit)
        bindings.Bind(kShaderChannelNormal, kVertexInputNormal);
    if (job.channelMask & kSkinTangentBit)
        bindings.Bind(kShaderChannelTangent, kVertexInputTexCoord0);
    bindings.Bind(kSkinBoneIndexChannel, kVertexInputTexCoord0 + 1);
    if (job.bonesPerVertex >= 2)
        bindings.Bind(kSkinBoneWeightChannel, kVertexInputTexCoord0 + 2);

    ChannelLayout layout;
    memset(&layout, 0, sizeof(layout));
    const ChannelInfo position = {0, 0, kChannelFormatFloat, 3};
    layout.channels[kShaderChannelVertex] = position;
    // Bytes before the tangent: 12 after a position alone, 24 when a normal sits between.
    uint8_t offset = 12;
    if (job.channelMask & kSkinNormalBit)
    {
        const ChannelInfo normal = {0, 12, kChannelFormatFloat, 3};
        layout.channels[kShaderChannelNormal] = normal;
        offset = 24;
    }
    if (job.channelMask & kSkinTangentBit)
    {
        const ChannelInfo tangent = {0, offset, kChannelFormatFloat, 4};
        layout.channels[kShaderChannelTangent] = tangent;
    }
    uint32_t boneStride = 1;
    if (job.bonesPerVertex == 4)
    {
        // Weights come first in the bone stream: four floats fill bytes 0 to 15 and four indices
        // bytes 16 to 31, hence the stride of 32. The two-bone form halves these numbers.
        const ChannelInfo indices = {1, 16, kChannelFormatUInt32, 4};
        const ChannelInfo weights = {1, 0, kChannelFormatFloat, 4};
        layout.channels[kSkinBoneIndexChannel] = indices;
        layout.channels[kSkinBoneWeightChannel] = weights;
        boneStride = 32;
    }
    else if (job.bonesPerVertex == 2)
    {
        const ChannelInfo indices = {1, 8, kChannelFormatUInt32, 2};
        const ChannelInfo weights = {1, 0, kChannelFormatFloat, 2};
        layout.channels[kSkinBoneIndexChannel] = indices;
        layout.channels[kSkinBoneWeightChannel] = weights;
        boneStride = 16;
    }
    else
    {
        const ChannelInfo indices = {1, 0, kChannelFormatUInt32, 1};
        layout.channels[kSkinBoneIndexChannel] = indices;
        if (job.bonesPerVertex == 1)
            boneStride = 4;
    }
    const VertexStreamSource streams[2] = {job.source, {job.boneInfo, boneStride}};
    VertexDeclaration* declaration = device.GetVertexDeclaration(layout);
    SetupVertexInputs(device, bindings, *static_cast<VertexDeclarationGLES*>(declaration), streams, 2);

    // Points make the captured records line up one to one with the input vertices. The destination
    // has to hold vertexCount of them, or GL refuses the draw: 100 vertices at 40 bytes need 4000
    // bytes.
    gl.glBeginTransformFeedback(GL_POINTS);
    gl.glDrawArrays(GL_POINTS, 0, job.vertexCount);
    gl.glEndTransformFeedback();
    job.pose->GetMethod()->Finish();
    destination->MarkUsed();
}

void RunPendingSkinningJobs(GfxDeviceGLES& device, std::vector<SkinningJobGLES>& jobs)
{
    GLFunctions& gl = GL();
    // Keeps the points out of the current render target. It has to be switched off again below, or
    // ordinary draws would show nothing.
    gl.glEnable(GL_RASTERIZER_DISCARD);
    for (const SkinningJobGLES& job : jobs)
        RunSkinningJob(device, job);
    jobs.clear();
    gl.glDisable(GL_RASTERIZER_DISCARD);
    gl.glBindBufferBase(GL_UNIFORM_BUFFER, 0, 0);
    gl.glBindVertexArray(0);
    gl.glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, 0);
    gl.glBindTransformFeedback(GL_TRANSFORM_FEEDBACK, 0);
}
}

// Packs the bones for the shader and picks the method that carries them. Uniforms are preferred,
// then a uniform buffer, then a texture, but the choice is made only when there is no method or
// the present one no longer fits, so a shrinking pose keeps its method. A negative count, or null
// bones with a positive count, leaves the pose unchanged.
void UpdateSkinPoseBufferGLES(TransformFeedbackSkinPoseBuffer& pose, const Matrix4x4f* bones, int boneCount)
{
    if (boneCount < 0 || (boneCount > 0 && bones == nullptr))
        return;
    // Rounded up to a multiple of 8, so poses of 9 to 16 bones can share a program: 13 + 7 = 20,
    // and clearing the low three bits leaves 16.
    const int capacity = (boneCount + 7) & ~7;
    if (capacity != pose.m_BoneCount && pose.m_Method != nullptr && !pose.m_Method->Fits(capacity))
    {
        delete pose.m_Method;
        pose.m_Method = nullptr;
    }
    pose.m_BoneCount = capacity;
    if (pose.m_Method == nullptr)
    {
        if (UniformMethodFits(capacity))
            pose.m_Method = new UniformTFMethod();
        else if (UniformBufferMethodFits(capacity))
            pose.m_Method = new UniformBufferTFMethod();
        else
            pose.m_Method = new TextureTFMethod();
    }
    float* rows = pose.m_Method->Map(static_cast<size_t>(kSkinFloatsPerBone) * capacity);
    const int filled = capacity < boneCount ? capacity : boneCount;
    for (int k = 0; k < filled; ++k)
    {
        const float* m = bones[k].GetPtr();
        float* out = rows + kSkinFloatsPerBone * k;
        for (int r = 0; r < 3; ++r)
        {
            // The source is stored column by column, so row r sits at r, r + 4, r + 8 and r + 12.
            // The translation, elements 12 to 14, becomes the fourth float of the rows.
            out[4 * r + 0] = m[r];
            out[4 * r + 1] = m[r + 4];
            out[4 * r + 2] = m[r + 8];
            out[4 * r + 3] = m[r + 12];
        }
    }
    // Bones past the count are not read by valid bone indices; keep them defined.
    if (filled < capacity)
        memset(rows + kSkinFloatsPerBone * filled, 0, sizeof(float) * kSkinFloatsPerBone * (capacity - filled));
    pose.m_Method->Upload();
}

// Queues a job when its parts are present, then runs the queue if runNow is set, even when this
// call added nothing. A pose without a method, as before its first successful
// UpdateSkinPoseBufferGLES, is skipped, and so is a job whose program cannot be built.
void RunGpuSkinningGLES(const VertexStreamSource& source, VertexBuffer* boneInfo, TransformFeedbackSkinPoseBuffer& pose,
                        VertexBuffer* destination, int vertexCount, int bonesPerVertex, uint32_t channelMask, bool runNow)
{
    GfxDeviceGLES& device = GetGLESDevice();
    SkinningCacheGLES::Tables& tables = device.GetSkinningCache().GetTables();
    if (pose.GetMethod() != nullptr && source.buffer != nullptr && boneInfo != nullptr && destination != nullptr)
    {
        // The program is picked from the pose's method and capacity now, while the bones are bound
        // when the queue runs, so both have to stay the same in between.
        const int kind = pose.GetMethod()->GetKind();
        const int capacity = pose.GetBoneCount();
        const uint64_t key = SkinningProgramKey(channelMask, bonesPerVertex, kind, capacity);
        std::map<uint64_t, SkinningProgramGLES>::const_iterator found = tables.programs.find(key);
        const SkinningProgramGLES* entry = found != tables.programs.end()
                                               ? &found->second
                                               : BuildSkinningProgram(tables, key, channelMask, bonesPerVertex, kind, capacity);
        if (entry != nullptr)
        {
            const SkinningJobGLES job = {entry->program, source, entry, destination, &pose, boneInfo,
                                         vertexCount, bonesPerVertex, channelMask};
            // Equal programs keep their order of arrival.
            std::vector<SkinningJobGLES>::iterator at =
                std::upper_bound(tables.jobs.begin(), tables.jobs.end(), job,
                                 [](const SkinningJobGLES& a, const SkinningJobGLES& b) { return a.program < b.program; });
            // Sorting by program name puts jobs of one program side by side, so the program
            // changes less often during the run.
            tables.jobs.insert(at, job);
        }
    }
    if (runNow)
        RunPendingSkinningJobs(device, tables.jobs);
}

SkinningCacheGLES::SkinningCacheGLES()
    : m_Tables(new Tables())
{
}

SkinningCacheGLES::~SkinningCacheGLES()
{
    // Deletes no GL object; an owner that wants them freed calls Release(true) first, while the
    // context lives.
    Release(false);
    delete m_Tables;
}

void SkinningCacheGLES::Release(bool deleteGLObjects)
{
    GLFunctions& gl = GL();
    const bool hasContext = deleteGLObjects && gl.glDeleteProgram != nullptr;
    for (const auto& entry : m_Tables->programs)
    {
        if (hasContext)
        {
            gl.glDeleteProgram(entry.second.program);
            gl.glDeleteShader(entry.second.vertexShader);
        }
    }
    m_Tables->programs.clear();
    // Jobs point into the program map just cleared, so they cannot outlive it.
    m_Tables->jobs.clear();
    if (hasContext && m_Tables->fragmentShader != 0)
        gl.glDeleteShader(m_Tables->fragmentShader);
    m_Tables->fragmentShader = 0;
}

// Builds the vertex shader for one combination of channels, bones per vertex and bone storage. The
// storage forms differ only in the declaration of bones and the GET_MATRIX macro, so the blending
// code is common to them. Bone counts other than 2 and 4 get a single index without weights.
EngineString GenerateSkinningVertexText(uint32_t channelMask, int bonesPerVertex, int methodKind, int boneCapacity)
{
    const bool normal = (channelMask & kSkinNormalBit) != 0;
    const bool tangent = (channelMask & kSkinTangentBit) != 0;
    EngineString text = "#version 300 es\n\nconst int max_bone_count = " + IntToString(boneCapacity) +
                        ";\nconst highp float max_bone_count_inv = 1.0 / float(max_bone_count); \n"
                        "const highp float half_texel = 0.5 * max_bone_count_inv; \nlayout(location=" +
                        IntToString(0) + ") in vec3 in_vertex;\n";
    if (normal)
        text += "layout(location=" + IntToString(2) + ") in vec3 in_normal;\n";
    if (tangent)
        text += "layout(location=" + IntToString(3) + ") in vec4 in_tangent;\n";
    if (bonesPerVertex == 2)
    {
        text += "layout(location=" + IntToString(4) + ") in ivec2 in_boneIndices;\n";
        text += "layout(location=" + IntToString(5) + ") in vec2  in_boneWeights;\n";
    }
    else if (bonesPerVertex == 4)
    {
        text += "layout(location=" + IntToString(4) + ") in ivec4 in_boneIndices;\n";
        text += "layout(location=" + IntToString(5) + ") in vec4  in_boneWeights;\n";
    }
    else
        text += "layout(location=" + IntToString(4) + ") in int in_boneIndices;\n";
    text += "out vec3 out_pos;\n";
    if (normal)
        text += "out vec3 out_normal;\n";
    if (tangent)
        text += "out vec4 out_tangent;\n";
    text += "\n";
    // The texture form samples at texel centres: 0.166, 0.5 and 0.833 across the three texels, and
    // (idx + 0.5) / capacity down the rows, so bone 5 of 16 reads at 5.5 / 16 = 0.34375.
    if (methodKind == TFMethod::kUniformBuffer)
        text += "uniform MtxBlock { vec4 bones[max_bone_count*3]; } Matrices;\n"
                "#define GET_MATRIX(idx) mat4( Matrices.bones[int(idx)*3 + 0], Matrices.bones[int(idx)*3 + 1], "
                "Matrices.bones[int(idx)*3 + 2]";
    else if (methodKind == TFMethod::kTexture)
        text += "uniform sampler2D bones;\n"
                "#define GET_MATRIX(idx) mat4(textureLod(bones, vec2(0.166, (float(idx) * max_bone_count_inv) + half_texel), 0.0), "
                "textureLod(bones, vec2(0.5, (float(idx) * max_bone_count_inv) + half_texel), 0.0), "
                "textureLod(bones, vec2(0.833, (float(idx) * max_bone_count_inv) + half_texel), 0.0) ";
    else
        text += "uniform vec4 bones[max_bone_count*3];\n"
                "#define GET_MATRIX(idx) mat4( bones[int(idx)*3 + 0], bones[int(idx)*3 + 1], bones[int(idx)*3 + 2]";
    // Each macro above ends with its parenthesis open; this closes it with the shared fourth
    // column and has to stay on the same line as the define.
    text += ", vec4(0.0, 0.0, 0.0, 1.0))\n\nvoid main(void)\n{\n\tvec4 inpos = vec4(in_vertex.xyz, 1.0);\n";
    if (bonesPerVertex == 2 || bonesPerVertex == 4)
    {
        // The first bone is read unconditionally and weights are not normalized here, so they are
        // expected to add up to 1. Later bones with zero weight skip their matrix reads.
        text += " mat4 localToWorldMatrix = GET_MATRIX(in_boneIndices.x) * in_boneWeights[0];\n";
        text += "\tif(in_boneWeights[1] > 0.0)\n";
        text += "\t\tlocalToWorldMatrix += GET_MATRIX(in_boneIndices.y) * in_boneWeights[1] ;\n ";
        if (bonesPerVertex == 4)
        {
            text += "\tif(in_boneWeights[2] > 0.0)\n";
            text += "\t\tlocalToWorldMatrix += GET_MATRIX(in_boneIndices.z) * in_boneWeights[2] ;\n ";
            text += "\tif(in_boneWeights[3] > 0.0)\n";
            text += "\t\tlocalToWorldMatrix += GET_MATRIX(in_boneIndices.w) * in_boneWeights[3] ;\n ";
        }
    }
    else
        text += " mat4 localToWorldMatrix = GET_MATRIX(in_boneIndices);\n";
    // The vector stands on the left because GET_MATRIX puts packed rows into columns: each output
    // component is the dot product of the position with one bone row.
    text += "\tout_pos = (inpos * localToWorldMatrix).xyz;\n\tgl_Position = vec4(out_pos.xyz, 1.0);\n";
    // A w of 0 leaves the translation out and is still 0 after the product, so normalizing all
    // four components equals normalizing xyz.
    if (normal)
        text += "\tout_normal = normalize( ( vec4(in_normal.xyz, 0.0) * localToWorldMatrix)).xyz;\n";
    if (tangent)
        text += "\tout_tangent = vec4( normalize( ( vec4(in_tangent.xyz, 0.0) * localToWorldMatrix)).xyz, in_tangent.w);\n";
    text += "}\n";
    return text;
}

size_t SkinningCacheGLES::GetProgramCount() const
{
    return m_Tables->programs.size();
}

size_t SkinningCacheGLES::GetPendingJobCount() const
{
    return m_Tables->jobs.size();
}

// Compares the address with all four object pointers of a job, so one function serves poses and
// buffers. remove_if keeps the remaining jobs in order, which the sorted insert in
// RunGpuSkinningGLES relies on.
void SkinningCacheGLES::DropJobsUsing(const void* object)
{
    std::vector<SkinningJobGLES>& jobs = m_Tables->jobs;
    jobs.erase(std::remove_if(jobs.begin(), jobs.end(),
                              [object](const SkinningJobGLES& job) {
                                  return job.source.buffer == object || job.boneInfo == object ||
                                         job.destination == object || job.pose == object;
                              }),
               jobs.end());
}

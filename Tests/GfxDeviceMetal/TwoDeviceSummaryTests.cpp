// The same device calls made on the OpenGL ES device (on Mesa) and on the
// Metal device (over the recording layer) must configure the same frames.
// Each device's own log is reduced to one summary: passes with their targets
// and load or clear values, and draws with primitive, count, blend, depth,
// cull and stencil state, textures, viewport and scissor. Targets and
// textures are named by first appearance, viewports with the origin at the
// top left, and states that do nothing (blending One/Zero/Add, a scissor
// covering the target) as off.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Platform/UIKit/Display/OrvixGLES.h"
#include "Runtime/Core/Utilities/Files/FileSystemServices.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Device/GpuCapabilities.h"
#include "Runtime/GfxDevice/Shaders/GpuProgram.h"
#include "Runtime/GfxDevice/Shaders/ShaderPropertyName.h"
#include "Runtime/GfxDeviceGLES/GLFunctions.h"
#include "Runtime/GfxDeviceMetal/GfxDeviceMetal.h"
#include "Runtime/GfxDeviceMetal/GpuProgramMetal.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Common/TestTempFolder.h"
#include "Tests/SceneRendering/StandardPixelTestSupport.h"
#include "Tools/DataBuilder/Graphics/MetalPrograms.h"

namespace two_devices
{
// Width and height of the back buffer on both devices, so that viewports and scissors can be
// compared as numbers.
enum { kSize = 64 };

// ---- Summary lines ----------------------------------------------------------------------------

// Names objects T0, T1, ... in the order they are first met.
class Namer
{
public:
    // Object names differ between the devices, but the order in which a scene meets its objects
    // does not. Each summary therefore needs a Namer of its own, and both summary functions have
    // to ask for names in the same order: the pass's target first, then the textures of its draws.
    std::string Name(const std::string& key)
    {
        auto found = m_Names.find(key);
        if (found != m_Names.end())
            return found->second;
        // The size before the insertion is the next free number, so the first key becomes T0 and
        // the second T1.
        const std::string name = "T" + std::to_string(m_Names.size());
        m_Names[key] = name;
        return name;
    }

private:
    std::map<std::string, std::string> m_Names;
};

// %g drops trailing zeros, so 1.0f prints as 1 and 0.25f as 0.25, the form that clear values have
// in the recording layer's log.
std::string Number(double value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%g", value);
    return text;
}

// The position in a table is the number both sides share. The numbers in the Metal log index the
// tables directly, while OpenGL constants are first mapped by GLFactor, GLBlendOp and GLStencilOp.
const char* const kFactorNames[] = {"0", "1", "sc", "1-sc", "sa", "1-sa", "dc", "1-dc", "da", "1-da", "sas"};
const char* const kOpNames[] = {"add", "sub", "rsub", "min", "max"};
const char* const kCompareNames[] = {"never", "less", "equal", "lequal", "greater", "notequal", "gequal", "always"};
const char* const kStencilOpNames[] = {"keep", "zero", "replace", "incr", "decr", "invert", "incrwrap", "decrwrap"};

// An index outside the table prints as "?" with the number, so an unmapped value shows up in the
// summary and never reads past the array.
template<size_t N>
std::string NameOf(const char* const (&names)[N], int index)
{
    return index >= 0 && size_t(index) < N ? names[index] : "?" + std::to_string(index);
}

// What one draw or pass needs, in shared terms; both logs fill it.
struct DrawRecord
{
    std::string primitive;
    int count = 0;
    bool blend = false;
    // Indices into the name tables: factor 1 is One, factor 0 is Zero and operation 0 is add,
    // which together replace the target's colour.
    int src = 1, dst = 0, op = 0, srcA = 1, dstA = 0, opA = 0;
    // Red is 8, green 4, blue 2 and alpha 1, so 15 writes all four.
    int mask = 15;
    // Index 7 is "always"; with depthWrite false this is a draw that depth does not touch.
    int depthCompare = 7;
    bool depthWrite = false;
    std::string cull = "none"; // none, front or back
    bool clockwise = true;
    bool stencil = false;
    int stencilRef = 0;
    std::string front, back; // compare,fail,zfail,pass,read,write
    std::vector<std::string> textures;
    // x, y, width and height; the scissor rectangle has the same order.
    int viewport[4] = {};
    bool scissor = false;
    int scissorRect[4] = {};
};

// Takes the record by value because it switches off the states that do nothing before printing.
// The two devices express "off" in different ways, and without this step those ways would count as
// differences.
std::string DrawLine(DrawRecord d, int targetWidth, int targetHeight)
{
    // A stencil that always passes and keeps every value does nothing.
    if (d.stencil && d.front.rfind("always,keep,keep,keep,", 0) == 0 && d.back.rfind("always,keep,keep,keep,", 0) == 0)
        d.stencil = false;
    // source * 1 + target * 0 is the source, for colour and alpha alike, so this is the same as no
    // blending.
    if (d.blend && d.src == 1 && d.dst == 0 && d.op == 0 && d.srcA == 1 && d.dstA == 0 && d.opA == 0)
        d.blend = false;
    // On a 64x64 target the rectangle 0,0,64,64 cuts nothing and becomes off, while 4,8,20,10
    // stays. The Metal side marks every draw as scissored and relies on this.
    if (d.scissor && d.scissorRect[0] <= 0 && d.scissorRect[1] <= 0 && d.scissorRect[0] + d.scissorRect[2] >= targetWidth &&
        d.scissorRect[1] + d.scissorRect[3] >= targetHeight)
        d.scissor = false;
    std::string line = "draw " + d.primitive + " " + std::to_string(d.count);
    line += " blend=" + (d.blend ? NameOf(kFactorNames, d.src) + "," + NameOf(kFactorNames, d.dst) + "," +
                                       NameOf(kOpNames, d.op) + "/" + NameOf(kFactorNames, d.srcA) + "," +
                                       NameOf(kFactorNames, d.dstA) + "," + NameOf(kOpNames, d.opA)
                                 : std::string("off"));
    line += " mask=" + std::to_string(d.mask);
    line += " depth=" + NameOf(kCompareNames, d.depthCompare) + (d.depthWrite ? ",write" : "");
    // The winding is printed only when something is culled, since without culling it has no effect
    // on the draw.
    line += " cull=" + d.cull + (d.cull != "none" ? (d.clockwise ? ",cw" : ",ccw") : "");
    line += " stencil=" + (d.stencil ? d.front + "/" + d.back + " ref=" + std::to_string(d.stencilRef) : std::string("off"));
    line += " textures=[";
    for (size_t i = 0; i < d.textures.size(); ++i)
        line += (i ? "," : "") + d.textures[i];
    line += "] viewport=" + std::to_string(d.viewport[0]) + "," + std::to_string(d.viewport[1]) + "," +
            std::to_string(d.viewport[2]) + "," + std::to_string(d.viewport[3]);
    line += " scissor=" + (d.scissor ? std::to_string(d.scissorRect[0]) + "," + std::to_string(d.scissorRect[1]) + "," +
                                           std::to_string(d.scissorRect[2]) + "," + std::to_string(d.scissorRect[3])
                                     : std::string("off"));
    return line;
}

// Passes are opened when the targets change; a pass that carries on the same
// targets and keeps their contents continues the one before. Clears made
// before a pass's first draw are its load values, however many there were.
class SummaryBuilder
{
public:
    // The line is added empty and then written through m_PassLine, so that a later Clear can
    // rewrite it in place. Pass("T0", "load", "load") and then Clear("0,0,0,1", "1") leave one
    // line: "pass color=T0 load=clear(0,0,0,1) depth=clear(1)".
    void Pass(const std::string& color, const std::string& colorLoad, const std::string& depthLoad)
    {
        // m_Color starts empty and the names given start with "T", so the first call cannot return
        // here and a pass line exists from then on.
        if (color == m_Color && colorLoad == "load" && depthLoad == "load")
            return;
        m_Color = color;
        m_ColorLoad = colorLoad;
        m_DepthLoad = depthLoad;
        m_Drawn = false;
        m_PassLine = m_Lines.size();
        m_Lines.push_back(std::string());
        WritePassLine();
    }
    void Clear(const std::string& color, const std::string& depth)
    {
        // After a draw the pass's load values are settled, so a clear gets a line of its own, in
        // order with the draws.
        if (m_Drawn)
        {
            m_Lines.push_back("clear" + (color.empty() ? "" : " color=" + color) + (depth.empty() ? "" : " depth=" + depth));
            return;
        }
        // An empty string means that the attachment is not cleared, and its earlier load value
        // stands. Of several clears before the first draw the last one wins.
        if (!color.empty())
            m_ColorLoad = "clear(" + color + ")";
        if (!depth.empty())
            m_DepthLoad = "clear(" + depth + ")";
        WritePassLine();
    }
    void Draw(const std::string& line)
    {
        m_Drawn = true;
        m_Lines.push_back(line);
    }
    const std::string& CurrentColor() const { return m_Color; }
    std::string Text() const
    {
        std::string text;
        for (const std::string& line : m_Lines)
            text += line + "\n";
        return text;
    }

private:
    // Writes into an existing entry of m_Lines, so Pass has to come before the first Clear.
    void WritePassLine() { m_Lines[m_PassLine] = "pass color=" + m_Color + " load=" + m_ColorLoad + " depth=" + m_DepthLoad; }

    std::string m_Color, m_ColorLoad, m_DepthLoad;
    bool m_Drawn = false;
    // An index and not a pointer, because push_back may move the strings.
    size_t m_PassLine = 0;
    std::vector<std::string> m_Lines;
};

int CountLines(const std::string& text, const char* start)
{
    int count = 0;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        count += line.rfind(start, 0) == 0 ? 1 : 0;
    return count;
}

// Counts lines and not occurrences: a line that holds the part twice adds 1.
int CountLinesContaining(const std::string& text, const char* part)
{
    int count = 0;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        count += line.find(part) != std::string::npos ? 1 : 0;
    return count;
}

// ---- The OpenGL ES side: a call log with the state each clear and draw saw -------------------------

struct GLLog
{
    std::vector<std::string> lines;
    std::map<int, std::pair<int, int>> textureSizes; // texture name -> size of level 0
    std::map<int, std::pair<int, int>> renderbufferSizes;
    // OpenGL sets clear values apart from the clear itself, so the latest ones are kept here until
    // glClear writes them into its line. The starting values are OpenGL's own: colour 0, depth 1,
    // stencil 0.
    float clearColor[4] = {0, 0, 0, 0};
    float clearDepth = 1.0f;
    int clearStencil = 0;
    int backBufferSize = kSize; // square
};
// OpenGL entry points are plain functions with no room for a context argument, so the logging
// functions reach the log through this pointer. It is set only while a GLCallLog lives.
GLLog* g_GLLog = nullptr;
// The function table as it was before logging. The logging functions call through this copy;
// through GL() they would call themselves.
GLFunctions g_RealGL;

int GLInt(GLenum name)
{
    // Room for four integers, so that a query which writes several values stays inside the array;
    // the first one is returned.
    GLint values[4] = {};
    g_RealGL.glGetIntegerv(name, values);
    return values[0];
}

// "fb=<attachment> WxH" for the bound framebuffer.
std::string FramebufferText()
{
    // Framebuffer 0 has no attachment object to ask for, so its size comes from the log's
    // backBufferSize.
    const int framebuffer = GLInt(GL_FRAMEBUFFER_BINDING);
    if (framebuffer == 0)
        return "fb=default " + std::to_string(g_GLLog->backBufferSize) + "x" + std::to_string(g_GLLog->backBufferSize);
    GLint type = 0, name = 0;
    g_RealGL.glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                                   GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
    g_RealGL.glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                                   GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
    std::pair<int, int> size(0, 0);
    std::string key;
    if (type == GL_TEXTURE)
    {
        // Textures and renderbuffers are numbered separately, so the prefix keeps texture 3 and
        // renderbuffer 3 apart. An object whose size was never recorded comes out as 0x0.
        key = "texture:" + std::to_string(name);
        size = g_GLLog->textureSizes[name];
    }
    else if (type == GL_RENDERBUFFER)
    {
        key = "renderbuffer:" + std::to_string(name);
        size = g_GLLog->renderbufferSizes[name];
    }
    else
        key = "none";
    return "fb=" + key + " " + std::to_string(size.first) + "x" + std::to_string(size.second);
}

void GL_APIENTRY LoggedClearColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a)
{
    const float c[4] = {r, g, b, a};
    std::memcpy(g_GLLog->clearColor, c, sizeof(c));
    g_RealGL.glClearColor(r, g, b, a);
}
void GL_APIENTRY LoggedClearDepthf(GLfloat d)
{
    g_GLLog->clearDepth = d;
    g_RealGL.glClearDepthf(d);
}
void GL_APIENTRY LoggedClearStencil(GLint s)
{
    g_GLLog->clearStencil = s;
    g_RealGL.glClearStencil(s);
}

// Only the buffers in the mask get a field, and the summary reads a missing field as not cleared.
// Clearing colour and depth of the window gives, for example, "glClear fb=default 64x64
// color=0,0,0,1 depth=1".
void GL_APIENTRY LoggedClear(GLbitfield mask)
{
    std::string line = "glClear " + FramebufferText();
    if (mask & GL_COLOR_BUFFER_BIT)
        line += " color=" + Number(g_GLLog->clearColor[0]) + "," + Number(g_GLLog->clearColor[1]) + "," +
                Number(g_GLLog->clearColor[2]) + "," + Number(g_GLLog->clearColor[3]);
    if (mask & GL_DEPTH_BUFFER_BIT)
        line += " depth=" + Number(g_GLLog->clearDepth);
    if (mask & GL_STENCIL_BUFFER_BIT)
        line += " stencil=" + std::to_string(g_GLLog->clearStencil);
    g_GLLog->lines.push_back(line);
    g_RealGL.glClear(mask);
}

void GL_APIENTRY LoggedInvalidateFramebuffer(GLenum target, GLsizei count, const GLenum* attachments)
{
    std::string line = "glInvalidateFramebuffer " + FramebufferText();
    // A framebuffer object's colour is named GL_COLOR_ATTACHMENT0 and the window's GL_COLOR_EXT.
    // What is neither, stencil included, is logged as depth.
    for (GLsizei i = 0; i < count; ++i)
        line += attachments[i] == GL_COLOR_ATTACHMENT0 || attachments[i] == GL_COLOR_EXT ? " color" : " depth";
    g_GLLog->lines.push_back(line);
    g_RealGL.glInvalidateFramebuffer(target, count, attachments);
}

// The call names a target and not a texture, so the size is filed under the texture bound at that
// moment. Smaller levels and cube faces are passed over, since FramebufferText needs the size of
// level 0 of a 2D target.
void RecordTextureSize(GLenum target, GLint level, GLsizei width, GLsizei height)
{
    if (target == GL_TEXTURE_2D && level == 0)
        g_GLLog->textureSizes[GLInt(GL_TEXTURE_BINDING_2D)] = {width, height};
}
void GL_APIENTRY LoggedTexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height,
                               GLint border, GLenum format, GLenum type, const void* pixels)
{
    RecordTextureSize(target, level, width, height);
    g_RealGL.glTexImage2D(target, level, internalFormat, width, height, border, format, type, pixels);
}
void GL_APIENTRY LoggedTexStorage2D(GLenum target, GLsizei levels, GLenum format, GLsizei width, GLsizei height)
{
    // The call allocates all levels at once and gives the size of level 0, hence the 0.
    RecordTextureSize(target, 0, width, height);
    g_RealGL.glTexStorage2D(target, levels, format, width, height);
}
void GL_APIENTRY LoggedRenderbufferStorage(GLenum target, GLenum format, GLsizei width, GLsizei height)
{
    // As with textures, the call works on whatever is bound, so the binding supplies the key.
    g_GLLog->renderbufferSizes[GLInt(GL_RENDERBUFFER_BINDING)] = {width, height};
    g_RealGL.glRenderbufferStorage(target, format, width, height);
}
void GL_APIENTRY LoggedRenderbufferStorageMultisample(GLenum target, GLsizei samples, GLenum format, GLsizei width,
                                                   GLsizei height)
{
    g_GLLog->renderbufferSizes[GLInt(GL_RENDERBUFFER_BINDING)] = {width, height};
    g_RealGL.glRenderbufferStorageMultisample(target, samples, format, width, height);
}

// The textures on the units that the current program's samplers read, in unit order.
std::string SampledTextures()
{
    typedef void(GL_APIENTRY * GetUniformiv)(GLuint, GLint, GLint*);
    // Looked up once for the process. If the symbol is missing the pointer is null and every
    // sampler is passed over, which leaves the list empty.
    static const GetUniformiv getUniformiv = reinterpret_cast<GetUniformiv>(LookupProcessSymbol("glGetUniformiv"));
    const GLuint program = GLuint(GLInt(GL_CURRENT_PROGRAM));
    // The unit stands first in the pair, so sorting puts the list in unit order and not in the
    // order the driver lists the uniforms.
    std::vector<std::pair<int, int>> units; // unit, binding query
    GLint uniforms = 0;
    g_RealGL.glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &uniforms);
    for (GLint i = 0; i < uniforms; ++i)
    {
        char name[256];
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        g_RealGL.glGetActiveUniform(program, GLuint(i), sizeof(name), &length, &size, &type, name);
        // A unit has a separate binding for each kind of texture, so the sampler's type picks
        // which one to query. Zero marks a uniform that is not one of these samplers.
        const int query = type == GL_SAMPLER_2D || type == GL_SAMPLER_2D_SHADOW ? GL_TEXTURE_BINDING_2D
                          : type == GL_SAMPLER_CUBE                             ? GL_TEXTURE_BINDING_CUBE_MAP
                          : type == GL_SAMPLER_3D                               ? GL_TEXTURE_BINDING_3D
                                                                                : 0;
        if (query == 0 || getUniformiv == nullptr)
            continue;
        GLint unit = 0;
        // The value of a sampler uniform is the number of the unit it reads.
        getUniformiv(program, g_RealGL.glGetUniformLocation(program, name), &unit);
        units.push_back({unit, query});
    }
    std::sort(units.begin(), units.end());
    // A unit's binding can be read only while that unit is active. The unit that was active is put
    // back after the loop, so that logging leaves the device's state as it found it.
    const int active = GLInt(GL_ACTIVE_TEXTURE);
    std::string text = "textures=[";
    for (size_t i = 0; i < units.size(); ++i)
    {
        g_RealGL.glActiveTexture(GLenum(GL_TEXTURE0 + units[i].first));
        text += (i ? "," : "") + std::to_string(GLInt(GLenum(units[i].second)));
    }
    g_RealGL.glActiveTexture(GLenum(active));
    return text + "]";
}

// Reads the state from OpenGL at the moment of the draw, so the individual state calls need no
// logging. Each field is one word of the form key=a,b,c, which is what Fields and Ints split, and
// SummaryOfGLLog picks the items by position: the order of names here and the indices there have
// to change together.
std::string GLStateText()
{
    std::string t = FramebufferText();
    auto add = [&](const char* key, std::initializer_list<GLenum> names) {
        t += std::string(" ") + key + "=";
        bool first = true;
        for (GLenum name : names)
        {
            t += (first ? "" : ",") + std::to_string(GLInt(name));
            first = false;
        }
    };
    add("blend", {GL_BLEND, GL_BLEND_SRC_RGB, GL_BLEND_DST_RGB, GL_BLEND_EQUATION_RGB, GL_BLEND_SRC_ALPHA,
                  GL_BLEND_DST_ALPHA, GL_BLEND_EQUATION_ALPHA});
    GLint mask[4] = {};
    g_RealGL.glGetIntegerv(GL_COLOR_WRITEMASK, mask);
    // Packed as in DrawRecord::mask: red and alpha alone give 8 | 1 = 9.
    t += " colorMask=" + std::to_string((mask[0] ? 8 : 0) | (mask[1] ? 4 : 0) | (mask[2] ? 2 : 0) | (mask[3] ? 1 : 0));
    add("depth", {GL_DEPTH_TEST, GL_DEPTH_FUNC, GL_DEPTH_WRITEMASK});
    add("cull", {GL_CULL_FACE, GL_CULL_FACE_MODE, GL_FRONT_FACE});
    add("stencil", {GL_STENCIL_TEST, GL_STENCIL_REF});
    // Function, the three operations, then read and write mask: the six items that GLStencilFace
    // takes by index. The back face below has the same order.
    add("front", {GL_STENCIL_FUNC, GL_STENCIL_FAIL, GL_STENCIL_PASS_DEPTH_FAIL, GL_STENCIL_PASS_DEPTH_PASS,
                  GL_STENCIL_VALUE_MASK, GL_STENCIL_WRITEMASK});
    add("back", {GL_STENCIL_BACK_FUNC, GL_STENCIL_BACK_FAIL, GL_STENCIL_BACK_PASS_DEPTH_FAIL,
                 GL_STENCIL_BACK_PASS_DEPTH_PASS, GL_STENCIL_BACK_VALUE_MASK, GL_STENCIL_BACK_WRITEMASK});
    GLint box[4] = {};
    g_RealGL.glGetIntegerv(GL_VIEWPORT, box);
    t += " viewport=" + std::to_string(box[0]) + "," + std::to_string(box[1]) + "," + std::to_string(box[2]) + "," +
         std::to_string(box[3]);
    g_RealGL.glGetIntegerv(GL_SCISSOR_BOX, box);
    // The enable flag comes first, so in this list x is item 1 and the height item 4.
    t += " scissor=" + std::to_string(GLInt(GL_SCISSOR_TEST)) + "," + std::to_string(box[0]) + "," +
         std::to_string(box[1]) + "," + std::to_string(box[2]) + "," + std::to_string(box[3]);
    return t + " " + SampledTextures();
}

void GL_APIENTRY LoggedDrawArrays(GLenum mode, GLint first, GLsizei count)
{
    // Mode and count stand as bare words right after the call's name, where SummaryOfGLLog reads
    // them. The state is taken before the real draw is made.
    g_GLLog->lines.push_back("glDrawArrays " + std::to_string(mode) + " " + std::to_string(count) + " " + GLStateText());
    g_RealGL.glDrawArrays(mode, first, count);
}
void GL_APIENTRY LoggedDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices)
{
    g_GLLog->lines.push_back("glDrawElements " + std::to_string(mode) + " " + std::to_string(count) + " " + GLStateText());
    g_RealGL.glDrawElements(mode, count, type, indices);
}

// Puts the logging entries into the device's table while it lives.
class GLCallLog
{
public:
    explicit GLCallLog(GLLog& log)
    {
        // The log is not owned and has to outlive this object.
        g_GLLog = &log;
        // The copy has to be made before the entries are replaced, or the logging functions would
        // end up calling themselves.
        g_RealGL = GL();
        GLFunctions& gl = GL();
        gl.glClearColor = &LoggedClearColor;
        gl.glClearDepthf = &LoggedClearDepthf;
        gl.glClearStencil = &LoggedClearStencil;
        gl.glClear = &LoggedClear;
        gl.glDrawArrays = &LoggedDrawArrays;
        gl.glDrawElements = &LoggedDrawElements;
        gl.glTexImage2D = &LoggedTexImage2D;
        gl.glRenderbufferStorage = &LoggedRenderbufferStorage;
        // These entries can be null. A null one stays null, so code that tests the entry still
        // finds it absent and no logging function calls through a null pointer.
        if (g_RealGL.glInvalidateFramebuffer != nullptr)
            gl.glInvalidateFramebuffer = &LoggedInvalidateFramebuffer;
        if (g_RealGL.glTexStorage2D != nullptr)
            gl.glTexStorage2D = &LoggedTexStorage2D;
        if (g_RealGL.glRenderbufferStorageMultisample != nullptr)
            gl.glRenderbufferStorageMultisample = &LoggedRenderbufferStorageMultisample;
    }
    ~GLCallLog()
    {
        // The real entries go back before the log pointer is cleared, since the logging functions
        // dereference it.
        GL() = g_RealGL;
        g_GLLog = nullptr;
    }
};

// Words without "=" are dropped: "glClear fb=default 64x64 depth=1" gives fb and depth, but
// neither the call nor the size. SummaryOfGLLog reads those two on its own.
std::map<std::string, std::string> Fields(const std::string& line)
{
    std::map<std::string, std::string> fields;
    std::istringstream words(line);
    std::string word;
    while (words >> word)
    {
        const size_t eq = word.find('=');
        if (eq != std::string::npos)
            fields[word.substr(0, eq)] = word.substr(eq + 1);
    }
    return fields;
}

// An empty text gives an empty list, so "textures=[]" lists nothing once its brackets are off.
std::vector<std::string> Items(const std::string& list)
{
    std::vector<std::string> items;
    std::istringstream in(list);
    for (std::string item; std::getline(in, item, ',');)
        items.push_back(item);
    return items;
}

std::vector<int> Ints(const std::string& list)
{
    std::vector<int> values;
    for (const std::string& item : Items(list))
        values.push_back(std::atoi(item.c_str()));
    return values;
}

// The result is the place in kFactorNames: GL_SRC_ALPHA gives 4, "sa". A constant not listed comes
// back negated, which NameOf prints with a question mark: GL_CONSTANT_COLOR, 0x8001, becomes
// "?-32769".
int GLFactor(int f)
{
    return f == GL_ZERO ? 0 : f == GL_ONE ? 1 : f == GL_SRC_COLOR ? 2 : f == GL_ONE_MINUS_SRC_COLOR ? 3 : f == GL_SRC_ALPHA ? 4
         : f == GL_ONE_MINUS_SRC_ALPHA ? 5 : f == GL_DST_COLOR ? 6 : f == GL_ONE_MINUS_DST_COLOR ? 7 : f == GL_DST_ALPHA ? 8
         : f == GL_ONE_MINUS_DST_ALPHA ? 9 : f == GL_SRC_ALPHA_SATURATE ? 10 : -f;
}
int GLBlendOp(int op)
{
    return op == GL_FUNC_ADD ? 0 : op == GL_FUNC_SUBTRACT ? 1 : op == GL_FUNC_REVERSE_SUBTRACT ? 2 : op == GL_MIN ? 3
         : op == GL_MAX ? 4 : -op;
}
// The constants do not follow the table, since GL_ZERO is 0 and GL_KEEP 0x1E00, so each is mapped
// by name.
int GLStencilOp(int op)
{
    return op == GL_KEEP ? 0 : op == GL_ZERO ? 1 : op == GL_REPLACE ? 2 : op == GL_INCR ? 3 : op == GL_DECR ? 4
         : op == GL_INVERT ? 5 : op == GL_INCR_WRAP ? 6 : op == GL_DECR_WRAP ? 7 : -op;
}
std::string GLPrimitive(int mode)
{
    return mode == GL_TRIANGLES ? "triangles" : mode == GL_TRIANGLE_STRIP ? "tristrip" : mode == GL_LINES ? "lines"
         : mode == GL_LINE_STRIP ? "linestrip" : mode == GL_POINTS ? "points" : "mode" + std::to_string(mode);
}
std::string GLStencilFace(const std::vector<int>& v)
{
    // The compare functions are consecutive from GL_NEVER in the table's order: GL_LEQUAL, 0x0203
    // - 0x0200, is 3, "lequal". The masks are cut to the eight stencil bits, so that a mask of all
    // ones, read as -1, prints as 255.
    return NameOf(kCompareNames, v[0] - GL_NEVER) + "," + NameOf(kStencilOpNames, GLStencilOp(v[1])) + "," +
           NameOf(kStencilOpNames, GLStencilOp(v[2])) + "," + NameOf(kStencilOpNames, GLStencilOp(v[3])) + "," +
           std::to_string(v[4] & 0xff) + "," + std::to_string(v[5] & 0xff);
}

std::string SummaryOfGLLog(const GLLog& log)
{
    SummaryBuilder summary;
    Namer names;
    // Attachments invalidated since the framebuffer was last drawn to.
    std::string invalidated;
    bool colorInvalidated = false, depthInvalidated = false;
    for (const std::string& line : log.lines)
    {
        std::map<std::string, std::string> f = Fields(line);
        std::istringstream head(line);
        std::string call, fb, size;
        head >> call;
        // The size is a bare word after the framebuffer, so both are read from "fb=" on:
        // "fb=default 64x64" gives "fb=default" and "64x64".
        std::istringstream(line.substr(line.find("fb="))) >> fb >> size;
        const int width = std::atoi(size.c_str());
        // For "64x64" the x is at 2, so the second number is read from position 3.
        const int height = std::atoi(size.c_str() + size.find('x') + 1);
        if (call == "glInvalidateFramebuffer")
        {
            // An invalidation is only remembered here. It becomes "dontcare" when the next clear
            // or draw on the same framebuffer opens a pass.
            invalidated = fb;
            colorInvalidated = line.find(" color") != std::string::npos;
            depthInvalidated = line.find(" depth") != std::string::npos;
            continue;
        }
        // Without "fb=" the key is "default" or, say, "texture:5". The list of sampled textures
        // below makes the same key, so a target keeps its name when a later draw reads it.
        const std::string target = names.Name(fb.substr(3));
        // OpenGL has no pass object, so a pass is taken to begin when the target changes, or when
        // the same framebuffer is used again after its contents were invalidated.
        if (target != summary.CurrentColor() || invalidated == fb)
        {
            const bool discarded = invalidated == fb;
            summary.Pass(target, discarded && colorInvalidated ? "dontcare" : "load",
                         discarded && depthInvalidated ? "dontcare" : "load");
            // Otherwise the next draw on this framebuffer would find the note again and open
            // another pass.
            invalidated.clear();
        }
        if (call == "glClear")
        {
            summary.Clear(f.count("color") ? f["color"] : "", f.count("depth") ? f["depth"] : "");
            continue;
        }
        DrawRecord d;
        int mode = 0;
        // The call's name has been read already, so the next two words are the mode and the count.
        head >> mode >> d.count;
        d.primitive = GLPrimitive(mode);
        // The enable flag, then source, target and operation for colour, then the same three for
        // alpha.
        const std::vector<int> blend = Ints(f["blend"]);
        d.blend = blend[0] != 0;
        d.src = GLFactor(blend[1]);
        d.dst = GLFactor(blend[2]);
        d.op = GLBlendOp(blend[3]);
        d.srcA = GLFactor(blend[4]);
        d.dstA = GLFactor(blend[5]);
        d.opA = GLBlendOp(blend[6]);
        d.mask = std::atoi(f["colorMask"].c_str());
        const std::vector<int> depth = Ints(f["depth"]);
        // With the test off nothing is tested or written.
        d.depthCompare = depth[0] ? depth[1] - GL_NEVER : 7;
        d.depthWrite = depth[0] && depth[2];
        const std::vector<int> cull = Ints(f["cull"]);
        d.cull = !cull[0] ? "none" : cull[1] == GL_FRONT ? "front" : cull[1] == GL_BACK ? "back" : "both";
        d.clockwise = cull[2] == GL_CW;
        const std::vector<int> stencil = Ints(f["stencil"]);
        d.stencil = stencil[0] != 0;
        d.stencilRef = stencil[1];
        d.front = GLStencilFace(Ints(f["front"]));
        d.back = GLStencilFace(Ints(f["back"]));
        // A unit with no texture (name 0) is not listed, as on Metal.
        for (int texture : Ints(f["textures"].substr(1, f["textures"].size() - 2)))
            if (texture != 0)
                d.textures.push_back(names.Name("texture:" + std::to_string(texture)));
        // Rows count from the top of the shown image: OpenGL's window rows
        // count from the bottom; a texture's rows are the same on both devices.
        const bool window = fb == "fb=default";
        const std::vector<int> viewport = Ints(f["viewport"]);
        const std::vector<int> scissor = Ints(f["scissor"]);
        d.viewport[0] = viewport[0];
        // OpenGL's y is the lowest row of the rectangle, so its top row counted from the top is
        // height - y - rectangle height.
        d.viewport[1] = window ? height - viewport[1] - viewport[3] : viewport[1];
        d.viewport[2] = viewport[2];
        d.viewport[3] = viewport[3];
        d.scissor = scissor[0] != 0;
        d.scissorRect[0] = scissor[1];
        // The enable flag is item 0, so y is item 2 and the height item 4.
        d.scissorRect[1] = window ? height - scissor[2] - scissor[4] : scissor[2];
        d.scissorRect[2] = scissor[3];
        d.scissorRect[3] = scissor[4];
        summary.Draw(DrawLine(d, width, height));
    }
    return summary.Text();
}

// ---- The Metal side: the recording layer's frame logs ---------------------------------------------

std::string AfterKey(const std::string& line, const std::string& key)
{
    // The space before the key and the "=" after it keep a key from matching inside a longer one:
    // "count" is not found in "indexCount=4", nor "depth" in "depthState=".
    const size_t at = line.find(" " + key + "=");
    if (at == std::string::npos)
        return std::string();
    // The 2 stands for the leading space and the "=".
    std::string value = line.substr(at + key.size() + 2);
    // Bracketed values may hold spaces.
    if (!value.empty() && value[0] == '[')
        return value.substr(0, value.find(']') + 1);
    // If no space follows, find answers npos and substr takes the rest of the line.
    return value.substr(0, value.find(' '));
}

std::string MetalStencilFace(const std::string& text)
{
    // A face without stencil prints as a test that always passes and keeps every value, the text
    // that DrawLine takes as doing nothing. If just one face is "none", the other still shows
    // beside it.
    if (text == "none")
        return "always,keep,keep,keep,255,255";
    const std::vector<int> v = Ints(text);
    return NameOf(kCompareNames, v[0]) + "," + NameOf(kStencilOpNames, v[1]) + "," + NameOf(kStencilOpNames, v[2]) + "," +
           NameOf(kStencilOpNames, v[3]) + "," + std::to_string(v[4] & 0xff) + "," + std::to_string(v[5] & 0xff);
}

std::string SummaryOfMetalLog(const std::vector<std::string>& lines)
{
    SummaryBuilder summary;
    Namer names;
    // Follows the encoder's state calls from line to line. Blend, depth, stencil operations and
    // textures are not among them: they stand in the draw's own line.
    DrawRecord state;
    int width = 0, height = 0;
    // The load action of the attachment whose text starts at `at`.
    auto load = [](const std::string& line, size_t at, const std::string& clear) {
        // Each attachment has its own "load=", so the search starts at that attachment. An action
        // other than Clear and DontCare, or none at all, reads as load.
        const std::string action = AfterKey(line.substr(at), "load");
        return action == "Clear" ? "clear(" + clear + ")" : action == "DontCare" ? std::string("dontcare") : std::string("load");
    };
    for (const std::string& line : lines)
    {
        std::istringstream words(line);
        std::string call;
        words >> call;
        if (call == "commandBuffer.renderCommandEncoder")
        {
            std::string colorId, sizeText;
            // The 7 steps over "color0=": from "color0=#3 64x64" come "#3" and "64x64".
            std::istringstream(line.substr(line.find("color0=") + 7)) >> colorId >> sizeText;
            width = std::atoi(sizeText.c_str());
            height = std::atoi(sizeText.c_str() + sizeText.find('x') + 1);
            const size_t colorAt = line.find(" color0=");
            const size_t depthAt = line.find(" depth=");
            // The colour part is cut off where the depth begins, so a depth clear cannot be taken
            // for the colour's. Without a depth attachment depthAt is npos and the whole line is
            // searched.
            std::string clearColor = AfterKey(line.substr(0, depthAt), "clear");
            // "(0,0,0,1)" loses its parentheses, which leaves the list that the OpenGL log has.
            if (!clearColor.empty())
                clearColor = clearColor.substr(1, clearColor.size() - 2);
            const std::string clearDepth = depthAt == std::string::npos ? "" : AfterKey(line.substr(depthAt), "clear");
            // "texture" and the id, "texture#3", is also the key made for a draw's fragment
            // textures, so a target keeps its name when it is sampled later.
            summary.Pass(names.Name("texture" + colorId), load(line, colorAt, clearColor),
                         depthAt == std::string::npos ? "load" : load(line, depthAt, clearDepth));
            // A new encoder starts from the layer's defaults.
            state = DrawRecord();
            // Viewport and scissor begin as the whole target; x and y are 0 from the fresh record.
            state.viewport[2] = state.scissorRect[2] = width;
            state.viewport[3] = state.scissorRect[3] = height;
            continue;
        }
        std::vector<std::string> args;
        for (std::string word; words >> word;)
            args.push_back(word);
        // Metal numbers the cull modes 0 none, 1 front and 2 back, and the windings 0 clockwise
        // and 1 counter-clockwise.
        if (call == "renderEncoder.setCullMode")
            state.cull = args[0] == "0" ? "none" : args[0] == "1" ? "front" : "back";
        else if (call == "renderEncoder.setFrontFacingWinding")
            state.clockwise = args[0] == "0";
        else if (call == "renderEncoder.setStencilReferenceValue")
            state.stencilRef = std::atoi(args[0].c_str());
        else if (call == "renderEncoder.setViewport")
            for (int i = 0; i < 4; ++i)
                state.viewport[i] = int(std::atof(args[size_t(i)].c_str()));
        else if (call == "renderEncoder.setScissorRect")
            for (int i = 0; i < 4; ++i)
                state.scissorRect[i] = std::atoi(args[size_t(i)].c_str());
        else if (call == "renderEncoder.drawPrimitives" || call == "renderEncoder.drawIndexedPrimitives")
        {
            // A copy, so that the blend, depth and textures of this draw do not carry over to the
            // next one.
            DrawRecord d = state;
            const std::string& type = args[0];
            d.primitive = type == "Triangle" ? "triangles" : type == "TriangleStrip" ? "tristrip" : type == "Line" ? "lines"
                        : type == "LineStrip" ? "linestrip" : type == "Point" ? "points" : type;
            // The two calls name their count differently, and AfterKey matches whole names only.
            d.count = std::atoi(AfterKey(line, call == "renderEncoder.drawPrimitives" ? "count" : "indexCount").c_str());
            const std::string blend = AfterKey(line, "blend");
            // In "[0:on,4,5,0,4,5,0/15]" the mode lies between the colon and the slash and the
            // write mask after it. Without its "on," the mode gives source 4, target 5 and
            // operation 0 twice, "sa,1-sa,add" for colour and for alpha.
            const size_t colon = blend.find(':'), slash = blend.find('/');
            const std::string mode = blend.substr(colon + 1, slash - colon - 1);
            d.mask = std::atoi(blend.c_str() + slash + 1);
            d.blend = mode != "off";
            if (d.blend)
            {
                const std::vector<int> v = Ints(mode.substr(3));
                d.src = v[0], d.dst = v[1], d.op = v[2], d.srcA = v[3], d.dstA = v[4], d.opA = v[5];
            }
            // If the line has no depth state, the defaults stay: always pass, write nothing, no
            // stencil.
            const std::string depthState = AfterKey(line, "depthState");
            if (!depthState.empty())
            {
                // From "[7,0 front=none back=none]" this takes "7,0": the compare function and the
                // write flag.
                const std::vector<int> depth = Ints(depthState.substr(1, depthState.find(' ') - 1));
                d.depthCompare = depth[0];
                d.depthWrite = depth[1] != 0;
                // The 6 is the length of "front=", both to step over it and to take it off the
                // distance to " back=".
                const std::string front = depthState.substr(depthState.find("front=") + 6,
                                                             depthState.find(" back=") - depthState.find("front=") - 6);
                // Here the 6 is "back=" and the closing bracket, which is the last character.
                const std::string back =
                    depthState.substr(depthState.find("back=") + 5, depthState.size() - depthState.find("back=") - 6);
                d.stencil = front != "none" || back != "none";
                d.front = MetalStencilFace(front);
                d.back = MetalStencilFace(back);
            }
            // The substr drops the brackets, and from an entry such as "0:#3" the part after the
            // colon is kept, the texture without its slot.
            const std::string textures = AfterKey(line, "fragmentTextures");
            for (const std::string& entry : Items(textures.substr(1, textures.size() - 2)))
                d.textures.push_back(names.Name("texture" + entry.substr(entry.find(':') + 1)));
            // Metal has no switch for the scissor, so each draw counts as scissored and DrawLine
            // turns a rectangle over the whole target into off.
            d.scissor = true;
            summary.Draw(DrawLine(d, width, height));
        }
    }
    return summary.Text();
}

// ---- One scene, two devices ----------------------------------------------------------------------

// What a scene needs from the device under test beside the device calls.
class Rig
{
public:
    virtual ~Rig() = default;
    virtual void BeginFrame() = 0;
    virtual void EndFrame() = 0;
    virtual void BindColorProgram(const float color[4]) = 0;
    virtual void BindTextureProgram(TextureID texture) = 0;

    // Asks for the current device at each call, so a scene written against Rig drives whichever
    // device the derived rig has registered.
    GfxDevice& Gfx() { return GetGfxDevice(); }

    void BindBackBuffer()
    {
        RenderTargetSetup setup = MakeRenderTargetSetup();
        setup.color[0] = Gfx().GetBackBufferColorSurface();
        setup.depth = Gfx().GetBackBufferDepthSurface();
        setup.colorCount = 1;
        Gfx().SetRenderTargets(setup);
    }

    // Two triangles over the whole target, positions only, drawn from both sides unless told.
    void DrawQuad(CullMode cull = kCullOff)
    {
        // Set with every quad, so the cull mode of an earlier quad does not stay in force.
        GfxRasterState raster = MakeDefaultRasterState();
        raster.cullMode = cull;
        Gfx().SetRasterState(Gfx().CreateRasterState(raster));
        // Made at the first draw and then reused, so a scene of several quads uploads once.
        if (m_Quad == nullptr)
        {
            const float corners[4][3] = {{-1, -1, 0}, {1, -1, 0}, {-1, 1, 0}, {1, 1, 0}};
            m_Quad = Gfx().CreateVertexBuffer();
            Gfx().UpdateVertexBuffer(m_Quad, kGfxBufferUsageStatic, 0, sizeof(corners), corners, 0);
        }
        ChannelLayout layout;
        std::memset(&layout, 0, sizeof(layout));
        layout.channels[kShaderChannelVertex].format = kChannelFormatFloat;
        layout.channels[kShaderChannelVertex].dimension = 3;
        VertexInputBindings bindings;
        bindings.Bind(kShaderChannelVertex, kVertexInputVertex);
        // The stride is three floats, 12 bytes, and the range ends with the vertex count: four
        // vertices of a strip make two triangles.
        VertexStreamSource stream = {m_Quad, 12};
        DrawBuffersRange range = {kPrimitiveTriangleStrip, 0, 0, 0, 0, 4};
        Gfx().DrawBuffers(nullptr, &stream, 1, &range, 1, Gfx().GetVertexDeclaration(layout), bindings);
    }

    // Rectangles in the engine's terms, rows from the bottom; on the back buffer
    // of a device that does not skip the flip they are flipped, as cameras do.
    void SetViewport(RectInt rect) { Gfx().SetViewport(Flipped(rect)); }
    void SetScissorRect(RectInt rect) { Gfx().SetScissorRect(Flipped(rect)); }

    // A derived destructor has to call this before it destroys its device; ~Rig would run too late
    // for that. The null check covers scenes that draw nothing.
    void ReleaseQuad()
    {
        if (m_Quad != nullptr)
            Gfx().DeleteVertexBuffer(m_Quad);
        m_Quad = nullptr;
    }

private:
    RectInt Flipped(RectInt rect)
    {
        // Turns a y counted from the bottom into one counted from the top. Rectangles on a texture
        // target pass unchanged, in line with SummaryOfGLLog, which turns over the window's rows
        // alone.
        if (!Gfx().SkipsRectFlip() && Gfx().GetActiveRenderColorSurface(0) == Gfx().GetBackBufferColorSurface())
            rect.y = Gfx().GetCurrentTargetHeight() - rect.y - rect.height;
        return rect;
    }

    VertexBuffer* m_Quad = nullptr;
};

typedef void (*Scene)(Rig& rig);

// One text holds both stages, split by the VERTEX and FRAGMENT symbols, which is why GLESRig binds
// the same program to both.
const char* const kColorProgramGLES =
    "!!GLES3#version 300 es\n#ifdef VERTEX\nin vec4 _glesVertex;\nvoid main() { gl_Position = _glesVertex; }\n#endif\n"
    "#ifdef FRAGMENT\nuniform vec4 _Color;\nout vec4 fragColor;\nvoid main() { fragColor = _Color; }\n#endif\n";
// Positions from -1 to 1 become texture coordinates from 0 to 1, so the quad shows the whole
// texture.
const char* const kTextureProgramGLES =
    "!!GLES3#version 300 es\n#ifdef VERTEX\nin vec4 _glesVertex;\nout vec2 uv;\n"
    "void main() { gl_Position = _glesVertex; uv = _glesVertex.xy * 0.5 + 0.5; }\n#endif\n"
    "#ifdef FRAGMENT\nuniform sampler2D _MainTex;\nin vec2 uv;\nout vec4 fragColor;\n"
    "void main() { fragColor = texture(_MainTex, uv); }\n#endif\n";

class GLESRig : public Rig
{
public:
    GLESRig()
    {
        // Tells Mesa's software rasterizer to start no worker threads. It reads the variable when
        // it starts, so this has to come before the device is made.
        setenv("LP_NUM_THREADS", "0", 1);
        SetHeadlessDisplaySize(kSize, kSize);
        CapturedConsole quiet;
        m_Started = StartGraphicsDevice(kRenderingAPIOpenGLES3);
        // Contents not needed are discarded, not cleared to black, so that a
        // don't-care load shows as one in the call log.
        GpuCapabilities& caps = GetGraphicsCaps();
        // The two switches are opposites, so exactly one is on, whatever the driver offers.
        caps.gles.adrenoSwitch = caps.gles.hasDiscardFramebuffer;
        caps.gles.powerVROrMaliSwitch = !caps.gles.hasDiscardFramebuffer;
    }
    ~GLESRig() override
    {
        // If the start failed there is no device for the calls below to work on.
        if (!m_Started)
            return;
        // The buffer and the programs need the device, and the device needs its context, so they
        // go in that order.
        ReleaseQuad();
        for (GpuProgram* program : m_Programs)
            delete program;
        DestroyGfxDevice();
        DestroyMainGLESContext();
    }
    bool Started() const { return m_Started; }

    void BeginFrame() override { Gfx().BeginFrame(); }
    void EndFrame() override { Gfx().EndFrame(); }

    void BindColorProgram(const float color[4]) override
    {
        CreateGpuProgramOutput& output = Program(kColorProgramGLES, m_ColorProgram, m_ColorOutput);
        uint8_t values[16];
        // Copies 16 bytes, the four floats of _Color.
        std::memcpy(values, color, sizeof(values));
        Bind(m_ColorProgram, output, values);
    }
    void BindTextureProgram(TextureID texture) override
    {
        CreateGpuProgramOutput& output = Program(kTextureProgramGLES, m_TextureProgram, m_TextureOutput);
        GpuTextureBinding binding;
        // The program's one parameter is a texture, so its value block is a single
        // GpuTextureBinding. It is cleared first so that the fields not set here hold no stray
        // bytes.
        std::memset(&binding, 0, sizeof(binding));
        binding.textureID = texture.m_ID;
        binding.dimension = kTexDim2D;
        Bind(m_TextureProgram, output, reinterpret_cast<const uint8_t*>(&binding));
    }

private:
    // Compiles on first use and afterwards returns the same output. The output is kept in a member
    // because Bind hands the device a pointer into it, the program's parameter set. The program
    // also goes into m_Programs, from which the destructor deletes it.
    CreateGpuProgramOutput& Program(const char* text, GpuProgram*& program, std::unique_ptr<CreateGpuProgramOutput>& output)
    {
        if (program == nullptr)
        {
            output.reset(new CreateGpuProgramOutput());
            program = Gfx().CreateGpuProgram(text, *output);
            m_Programs.push_back(program);
        }
        return *output;
    }
    void Bind(GpuProgram* program, CreateGpuProgramOutput& output, const uint8_t* values)
    {
        GpuProgram* stages[kShaderTypeCount] = {};
        const GpuParameterSet* params[kShaderTypeCount] = {};
        const uint8_t* stageValues[kShaderTypeCount] = {};
        // Parameters and values go to both stages too, as they belong to the one program.
        stages[kShaderVertex] = stages[kShaderFragment] = program;
        params[kShaderVertex] = params[kShaderFragment] = &output.GetParams();
        stageValues[kShaderVertex] = stageValues[kShaderFragment] = values;
        static_cast<GfxThreadableDevice&>(Gfx()).SetShadersThreadable(stages, params, stageValues);
    }

    bool m_Started = false;
    GpuProgram* m_ColorProgram = nullptr;
    GpuProgram* m_TextureProgram = nullptr;
    std::unique_ptr<CreateGpuProgramOutput> m_ColorOutput, m_TextureOutput;
    std::vector<GpuProgram*> m_Programs;
};

const char* const kVertexProgramMetal =
    "metal_vs\n#include <metal_stdlib>\nusing namespace metal;\n"
    "struct In { float4 p [[attribute(0)]]; };\n"
    "vertex float4 xlatMtlMain(In i [[stage_in]]) { return i.p; }\n";
// The struct at buffer 0 has to match the constant buffer that MetalRig describes in
// m_ColorParams.
const char* const kColorProgramMetal =
    "metal_fs\n#include <metal_stdlib>\nusing namespace metal;\n"
    "struct U { float4 _Color; };\n"
    "fragment half4 xlatMtlMain(constant U& u [[buffer(0)]]) { return half4(u._Color); }\n";
// Samples one fixed point: the summaries compare state and not pixels, so no texture coordinate is
// needed.
const char* const kTextureProgramMetal =
    "metal_fs\n#include <metal_stdlib>\nusing namespace metal;\n"
    "fragment half4 xlatMtlMain(texture2d<float> t [[texture(0)]], sampler s [[sampler(0)]]) {"
    " return half4(t.sample(s, float2(0.5))); }\n";

class MetalRig : public Rig
{
public:
    MetalRig() : m_Folder(MakeTestTempFolder("orvix-two-devices-"))
    {
        // Given a folder, the layer writes its frame logs there, and LogLines reads them back.
        m_Metal = std::make_shared<MTLDevice>(m_Folder);
        m_Device.reset(new GfxDeviceMetal(m_Metal));
        SetGfxDevice(m_Device.get());
        m_Color = m_Device->CreateRenderColorSurface(TextureID(), kSize, kSize, 1, 1, kTexDim2D, kRTFormatARGB32, 0);
        m_Depth = m_Device->CreateRenderDepthSurface(TextureID(), kSize, kSize, 1, kTexDim2D, kDepthFormat24, 0);
        m_Vertex = GpuProgramMetal::CreateFromText(m_Metal, kVertexProgramMetal, "two-devices");
        m_ColorFragment = GpuProgramMetal::CreateFromText(m_Metal, kColorProgramMetal, "two-devices");
        m_TextureFragment = GpuProgramMetal::CreateFromText(m_Metal, kTextureProgramMetal, "two-devices");
        // Describes the program's constants by hand: one 16-byte buffer that holds the four floats
        // of _Color. Finalize comes after the last parameter has been added.
        m_ColorParams.AddConstantBuffer(FastPropertyName::Intern("$Globals"), 16, 0);
        m_ColorParams.AddVectorParam(FastPropertyName::Intern("_Color"), 0, kMetalBaseFloat, 4, 0, nullptr);
        m_ColorParams.Finalize();
        m_TextureParams.AddTextureParam(0, 0, FastPropertyName::Intern("_MainTex"), kTexDim2D, nullptr);
        m_TextureParams.Finalize();
    }
    ~MetalRig() override
    {
        // Whatever the device made goes first, then the registration, the device and the layer.
        // The folder is deleted last, so logs have to be read while the rig lives.
        ReleaseQuad();
        m_Device->DestroyRenderSurface(m_Color);
        m_Device->DestroyRenderSurface(m_Depth);
        delete m_Vertex;
        delete m_ColorFragment;
        delete m_TextureFragment;
        SetGfxDevice(nullptr);
        m_Device.reset();
        m_Metal.reset();
        // Best effort on the way out.
        (void)DeleteFileOrDirectory(m_Folder.c_str());
    }

    void BeginFrame() override
    {
        // Hands the device its back buffer and a frame number that starts at 1. This comes before
        // BeginFrame, as the scene draws to those surfaces without setting targets itself.
        m_Device->StartFrameRendering(m_Color, m_Depth, ++m_Frame);
        m_Device->BeginFrame();
    }
    void EndFrame() override
    {
        m_Device->EndFrame();
        // The pass is closed before its buffer is taken and committed, and the wait lets the frame
        // finish before a test reads the log.
        m_Device->EndPass();
        if (MTLCommandBufferRef buffer = m_Device->TakeCommandBuffer())
        {
            buffer->commit();
            buffer->waitUntilCompleted();
        }
    }
    void BindColorProgram(const float color[4]) override
    {
        Bind(m_ColorFragment, &m_ColorParams, reinterpret_cast<const uint8_t*>(color));
    }
    void BindTextureProgram(TextureID texture) override
    {
        GpuTextureBinding binding;
        std::memset(&binding, 0, sizeof(binding));
        binding.textureID = texture.m_ID;
        binding.dimension = kTexDim2D;
        Bind(m_TextureFragment, &m_TextureParams, reinterpret_cast<const uint8_t*>(&binding));
    }

    // Every frame log the layer wrote, in order.
    std::vector<std::string> LogLines() const
    {
        std::vector<std::string> lines;
        // Reads the numbered files until one is missing. Only a missing number 0 is passed over; a
        // later gap ends the list.
        for (int frame = 0;; ++frame)
        {
            char name[32];
            std::snprintf(name, sizeof(name), "/frame_%05d.log", frame);
            std::ifstream in(m_Folder + name);
            if (!in)
            {
                if (frame == 0)
                    continue; // numbering may start at 1
                break;
            }
            for (std::string line; std::getline(in, line);)
                lines.push_back(line);
        }
        return lines;
    }

private:
    void Bind(GpuProgram* fragment, const GpuParameterSet* params, const uint8_t* values)
    {
        GpuProgram* stages[kShaderTypeCount] = {};
        const GpuParameterSet* stageParams[kShaderTypeCount] = {};
        const uint8_t* stageValues[kShaderTypeCount] = {};
        stages[kShaderVertex] = m_Vertex;
        stages[kShaderFragment] = fragment;
        // The vertex stage gets neither parameters nor values, since its program reads just the
        // position.
        stageParams[kShaderFragment] = params;
        stageValues[kShaderFragment] = values;
        m_Device->SetShadersThreadable(stages, stageParams, stageValues);
    }

    std::string m_Folder;
    MTLDeviceRef m_Metal;
    std::unique_ptr<GfxDeviceMetal> m_Device;
    RenderSurfaceBase* m_Color = nullptr;
    RenderSurfaceBase* m_Depth = nullptr;
    GpuProgram* m_Vertex = nullptr;
    GpuProgram* m_ColorFragment = nullptr;
    GpuProgram* m_TextureFragment = nullptr;
    GpuParameterSet m_ColorParams, m_TextureParams;
    uint32_t m_Frame = 0;
};

// ---- The scenes: the OpenGL ES pixel suite's frames, and one per kind of state --------------------

const float kBlack[4] = {0, 0, 0, 1};

// No draw at all: the pass has to show up through the clear alone, with a colour and a depth
// value.
void ClearOnly(Rig& rig)
{
    rig.BeginFrame();
    const float color[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    rig.Gfx().Clear(kGfxClearColor | kGfxClearDepth, color, 1.0f, 0);
    rig.EndFrame();
}

void ColorQuad(Rig& rig)
{
    rig.BeginFrame();
    // Depth is not cleared here, so the summary shows what each device does with the back buffer's
    // depth when nothing is said about it.
    rig.Gfx().Clear(kGfxClearColor, kBlack, 1.0f, 0);
    const float color[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    rig.BindColorProgram(color);
    rig.DrawQuad();
    rig.EndFrame();
}

void AlphaBlendedQuad(Rig& rig)
{
    rig.BeginFrame();
    rig.Gfx().Clear(kGfxClearColor, kBlack, 1.0f, 0);
    GfxBlendState blend = MakeDefaultBlendState();
    // Colour and alpha get the same factors, so "sa" and "1-sa" appear on both sides of the slash
    // in the summary.
    blend.srcBlend = blend.srcBlendAlpha = kBlendSrcAlpha;
    blend.dstBlend = blend.dstBlendAlpha = kBlendOneMinusSrcAlpha;
    rig.Gfx().SetBlendState(rig.Gfx().CreateBlendState(blend), 0.0f);
    const float white[4] = {1, 1, 1, 0.5f};
    rig.BindColorProgram(white);
    rig.DrawQuad();
    rig.EndFrame();
}

// Two passes. The texture is the first target and so T0, the back buffer is T1, and the second
// draw has to list T0 among its textures. That holds only if both logs name an object the same way
// as a target and as a texture.
void RenderedTextureOnTheBackBuffer(Rig& rig)
{
    rig.BeginFrame();
    GfxDevice& gfx = rig.Gfx();
    const TextureID texture = gfx.CreateTextureID();
    RenderSurfaceBase* color = gfx.CreateRenderColorSurface(texture, kSize, kSize, 1, 1, kTexDim2D, kRTFormatARGB32, 0);
    RenderTargetSetup setup = MakeRenderTargetSetup();
    setup.color[0] = color;
    setup.colorCount = 1;
    gfx.SetRenderTargets(setup);
    const float red[4] = {1, 0, 0, 1};
    gfx.Clear(kGfxClearColor, red, 1.0f, 0);
    const float green[4] = {0, 1, 0, 1};
    rig.BindColorProgram(green);
    rig.DrawQuad();
    // Ends the pass on the texture, whose contents the next draw samples.
    rig.BindBackBuffer();
    gfx.Clear(kGfxClearColor | kGfxClearDepth, kBlack, 1.0f, 0);
    gfx.SetTextureParams(texture, kTexDim2D, 0, 1, 1, false, 0);
    rig.BindTextureProgram(texture);
    rig.DrawQuad();
    rig.EndFrame();
    // Destroyed after the frame has ended, since its last draw still reads the texture.
    gfx.DestroyRenderSurface(color);
}

void DepthStencilCullViewportAndScissor(Rig& rig)
{
    rig.BeginFrame();
    GfxDevice& gfx = rig.Gfx();
    gfx.Clear(kGfxClearColor | kGfxClearDepth | kGfxClearStencil, kBlack, 1.0f, 0);
    GfxDepthState depth = MakeDefaultDepthState();
    depth.depthFunc = kFuncLEqual;
    depth.depthWrite = 0;
    gfx.SetDepthState(gfx.CreateDepthState(depth));
    GfxStencilState stencil = MakeDefaultStencilState();
    // Front and back get different functions and operations, and the two masks differ, 15 and 240
    // in the summary, so faces or masks that were swapped would show.
    stencil.stencilEnable = 1;
    stencil.readMask = 0x0f;
    stencil.writeMask = 0xf0;
    stencil.stencilFuncFront = kFuncEqual;
    stencil.stencilPassOpFront = kStencilOpReplace;
    stencil.stencilFuncBack = kFuncAlways;
    stencil.stencilPassOpBack = kStencilOpIncrWrap;
    stencil.stencilZFailOpBack = kStencilOpInvert;
    gfx.SetStencilState(gfx.CreateStencilState(stencil), 3);
    // Unequal positions and sizes, so that a wrong flip changes the numbers. On the 64 rows of the
    // back buffer the viewport's y of 4 becomes 64 - 4 - 16 = 44 from the top, and the scissor's 8
    // becomes 64 - 8 - 10 = 46.
    rig.SetViewport(RectInt(8, 4, 32, 16));
    rig.SetScissorRect(RectInt(4, 8, 20, 10));
    const float color[4] = {1, 1, 0, 1};
    rig.BindColorProgram(color);
    rig.DrawQuad(kCullBack);
    // Back to the whole target with the defaults.
    gfx.SetDepthState(gfx.CreateDepthState(MakeDefaultDepthState()));
    // Each state is set back explicitly, because it would otherwise stay in force for the second
    // quad.
    gfx.SetStencilState(gfx.CreateStencilState(MakeDefaultStencilState()), 0);
    gfx.DisableScissor();
    rig.SetViewport(RectInt(0, 0, kSize, kSize));
    GfxBlendState blend = MakeDefaultBlendState();
    // Red and alpha alone give the mask 8 | 1 = 9, which would read differently if one side packed
    // the channels in another order.
    blend.renderTargetWriteMask = kColorWriteR | kColorWriteA;
    blend.srcBlend = kBlendOne;
    blend.dstBlend = kBlendOne;
    blend.blendOp = kBlendOpSub;
    gfx.SetBlendState(gfx.CreateBlendState(blend), 0.0f);
    rig.DrawQuad(kCullFront);
    rig.EndFrame();
}

struct SceneCase
{
    const char* name;
    Scene scene;
    // The expected counts are checked against the OpenGL ES summary; once the two summaries are
    // equal they hold for Metal as well.
    int passes;
    int draws;
};

const SceneCase kScenes[] = {
    {"ClearOnly", &ClearOnly, 1, 0},
    {"ColorQuad", &ColorQuad, 1, 1},
    {"AlphaBlendedQuad", &AlphaBlendedQuad, 1, 1},
    {"RenderedTextureOnTheBackBuffer", &RenderedTextureOnTheBackBuffer, 2, 2},
    {"DepthStencilCullViewportAndScissor", &DepthStencilCullViewportAndScissor, 1, 2},
};

class TwoDeviceSummaryTest : public ::testing::TestWithParam<SceneCase>
{
};

TEST_P(TwoDeviceSummaryTest, TheRecordingLogAndTheGLCallLogSummarizeToTheSameFrame)
{
    const SceneCase& scene = GetParam();
    std::string gles;
    {
        // In a block of its own: each rig makes its device the current one, so the first has to be
        // gone before the second is made.
        GLESRig rig;
        ASSERT_TRUE(rig.Started());
        GLLog log;
        {
            // Logging covers the scene alone. It starts after the device has been set up and ends
            // before the rig releases its objects, so neither adds lines to the log.
            GLCallLog logging(log);
            scene.scene(rig);
        }
        gles = SummaryOfGLLog(log);
    }
    std::string metal;
    {
        MetalRig rig;
        scene.scene(rig);
        // Read inside the block, because the rig's destructor deletes the folder with the logs.
        metal = SummaryOfMetalLog(rig.LogLines());
    }
    EXPECT_EQ(gles, metal) << "OpenGL ES:\n" << gles << "Metal:\n" << metal;

    // The summary holds what the scene did, so equal summaries are not empty ones.
    EXPECT_EQ(CountLines(gles, "pass "), scene.passes) << gles;
    EXPECT_EQ(CountLines(gles, "draw "), scene.draws) << gles;
}

// Names each test after its scene and not by its index. GoogleTest wants these names unique and
// made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Scenes, TwoDeviceSummaryTest, ::testing::ValuesIn(kScenes),
                         [](const ::testing::TestParamInfo<SceneCase>& info) { return std::string(info.param.name); });

// ---- A lit scene through the render path ------------------------------------------------------

// The shadow suite's ground and cube under its sun, with a warm point lamp
// beside them, drawn by the camera's forward loop in "Standard". Both devices
// make every shader from the text the data builder stores, which holds the
// Metal programs beside the OpenGL ES ones. The fixture is set up and torn
// down once for each device inside the test.
class LitSceneOnTwoDevices : public SunAndCubePixelTest
{
protected:
    // Both are empty so that GoogleTest's own calls do nothing; RenderOn calls the base versions
    // itself, once for each device.
    void SetUp() override {}
    void TearDown() override {}

    // The summary of one frame of the scene on the device.
    std::string RenderOn(bool metal)
    {
        // StartDevice and RenderOn's later steps depend on the device chosen, so the flag is set
        // before the base SetUp runs.
        m_OnMetal = metal;
        std::string summary;
        SunAndCubePixelTest::SetUp();
        // A failed ASSERT leaves only the function it stands in, so a fatal failure in SetUp has
        // to be asked for here. The clean-up below runs either way.
        if (!HasFatalFailure())
        {
            MakeLamp(Vector3f(-3.0f, 1.5f, -3.0f), ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f), 30.0f);
            summary = metal ? RenderOnMetal() : RenderOnGLES();
        }
        // The surfaces exist in the Metal run alone and are this class's to release, before the
        // base TearDown takes the device down.
        for (RenderSurfaceBase** surface : {&m_Color, &m_Depth})
            if (*surface != nullptr)
                GetGfxDevice().DestroyRenderSurface(*surface);
        SunAndCubePixelTest::TearDown();
        return summary;
    }

    bool StartDevice() override
    {
        if (!m_OnMetal)
            return SunAndCubePixelTest::StartDevice();
        // A layer of the test's own, its logs kept in memory: the process's
        // layer keeps the first recording folder it was given.
        const MTLDeviceRef layer = std::make_shared<MTLDevice>(std::string());
        {
            CapturedConsole quiet;
            // The capabilities are global and may still describe the device of the run before, so
            // they are filled from this layer before the device is made.
            InitMetalCaps(GetGraphicsCaps(), *layer);
        }
        SetGfxDevice(new GfxDeviceMetal(layer)); // destroyed with the fixture's device
        device = nullptr;
        // The Metal device draws to surfaces handed to it, so the back buffer is made here and
        // passed on in RenderOnMetal.
        m_Color = GetGfxDevice().CreateRenderColorSurface(TextureID(), kSize, kSize, 1, 1, kTexDim2D, kRTFormatARGB32, 0);
        m_Depth = GetGfxDevice().CreateRenderDepthSurface(TextureID(), kSize, kSize, 1, kTexDim2D, kDepthFormat24, 0);
        return true;
    }

    Shader* ShaderFromText(const std::string& text) override
    {
        std::string stored, problem;
        EXPECT_TRUE(AddMetalPrograms(text, stored, problem)) << problem;
        return SunAndCubePixelTest::ShaderFromText(stored);
    }

private:
    void DrawFrame()
    {
        gfx->BeginFrame();
        // The updates run before the camera renders, inside the same frame.
        RunPreRenderUpdates();
        m_Camera->StandaloneRender(kRenderFlagSetRenderTarget);
        gfx->EndFrame();
    }

    std::string RenderOnGLES()
    {
        GLLog log;
        log.backBufferSize = kSize;
        {
            // The log is attached for this frame alone, so the calls that built the scene are not
            // in it.
            GLCallLog logging(log);
            DrawFrame();
        }
        return SummaryOfGLLog(log);
    }

    std::string RenderOnMetal()
    {
        // GoogleTest's ASSERT macros need a function that returns void, so a null device is
        // reported with EXPECT and left by hand.
        GfxDeviceMetal* metal = GetCurrentGfxDeviceMetal();
        EXPECT_NE(nullptr, metal);
        if (metal == nullptr)
            return std::string();
        // Has to come before the frame begins, because it sets the surfaces that serve as the back
        // buffer.
        metal->StartFrameRendering(m_Color, m_Depth, 1);
        DrawFrame();
        metal->EndPass();
        MTLCommandBufferRef buffer = metal->TakeCommandBuffer();
        EXPECT_TRUE(buffer != nullptr);
        if (!buffer)
            return std::string();
        buffer->commit();
        buffer->waitUntilCompleted();
        // Every draw feeds the program its vertex inputs.
        for (const std::string& line : buffer->logLines())
            EXPECT_EQ(std::string::npos, line.find(" vertexDescriptor=[] ")) << line;
        return SummaryOfMetalLog(buffer->logLines());
    }

    bool m_OnMetal = false;
    RenderSurfaceBase* m_Color = nullptr;
    RenderSurfaceBase* m_Depth = nullptr;
};

// The summary with each draw's texture list reduced to the number of
// distinct textures in it: the two compilers number a program's texture
// units differently, so the units' order says nothing.
std::string WithTextureCounts(const std::string& summary)
{
    std::string out;
    std::istringstream lines(summary);
    for (std::string line; std::getline(lines, line);)
    {
        const size_t at = line.find(" textures=[");
        if (at != std::string::npos)
        {
            // The 11 is the length of " textures=[". A list such as " textures=[T1,T2,T1]" becomes
            // " textures=2", and the rest of the line is kept.
            const size_t end = line.find(']', at);
            std::vector<std::string> textures = Items(line.substr(at + 11, end - at - 11));
            // unique drops equal neighbours only, so the list is sorted first.
            std::sort(textures.begin(), textures.end());
            textures.erase(std::unique(textures.begin(), textures.end()), textures.end());
            line = line.substr(0, at) + " textures=" + std::to_string(textures.size()) + line.substr(end + 1);
        }
        out += line + "\n";
    }
    return out;
}

TEST_F(LitSceneOnTwoDevices, TheForwardLoopsFrameSummarizesTheSameOnBothDevices)
{
    const std::string gles = RenderOn(false);
    ASSERT_FALSE(HasFatalFailure());
    // RenderOn has taken the first device down by now, so this run sets the whole scene up again
    // on its own device.
    const std::string metal = RenderOn(true);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(WithTextureCounts(gles), WithTextureCounts(metal)) << "OpenGL ES:\n" << gles << "Metal:\n" << metal;
    // The base pass reads the main texture and the sky's reflection probe,
    // the lamp's pass the main texture and the light's falloff.
    EXPECT_EQ(4, CountLinesContaining(WithTextureCounts(metal), " textures=2 ")) << metal;

    // The back buffer cleared to the camera's blue; each renderer drawn once
    // in its base pass under the sun and once added on for the lamp.
    EXPECT_EQ(1, CountLines(gles, "pass ")) << gles;
    EXPECT_EQ(4, CountLines(gles, "draw ")) << gles;
    EXPECT_NE(std::string::npos, gles.find("pass color=T0 load=clear(0,0,1,1) depth=clear(1)")) << gles;
}

// The summaries see what differs: a changed state in one log shows.
TEST(TwoDeviceSummary, AStateThatDiffersShowsInTheSummary)
{
    const std::vector<std::string> base = {
        "commandBuffer.renderCommandEncoder color0=#3 64x64 load=Clear store=Store clear=(0,0,0,1)",
        "renderEncoder.setViewport 0 0 64 64 0 1",
        "renderEncoder.drawPrimitives TriangleStrip start=0 count=4 pipeline=#9 vertexDescriptor=[] blend=[0:off/15] "
        "depthStencil=#10 depthState=[7,0 front=none back=none] vertexTextures=[] fragmentTextures=[]",
        "commandBuffer.commit"};
    std::vector<std::string> blended = base;
    // The 8 is the length of "0:off/15". The new text turns blending on with factors 4 and 5 and
    // operation 0 and keeps the mask.
    blended[2].replace(blended[2].find("0:off/15"), 8, "0:on,4,5,0,4,5,0/15");
    std::vector<std::string> culled = base;
    // Goes in at index 2, after the encoder's line and before the draw, since a state call reaches
    // only the draws that follow it.
    culled.insert(culled.begin() + 2, "renderEncoder.setCullMode 2");
    const std::string summary = SummaryOfMetalLog(base);
    // The encoder line has no depth attachment, which the summary shows as depth=load.
    EXPECT_NE(summary.find("pass color=T0 load=clear(0,0,0,1) depth=load\n"), std::string::npos) << summary;
    EXPECT_NE(summary.find("draw tristrip 4 blend=off mask=15 depth=always cull=none"), std::string::npos) << summary;
    EXPECT_NE(SummaryOfMetalLog(blended).find("blend=sa,1-sa,add/sa,1-sa,add"), std::string::npos);
    EXPECT_NE(SummaryOfMetalLog(culled).find("cull=back,cw"), std::string::npos);
}
} // namespace two_devices

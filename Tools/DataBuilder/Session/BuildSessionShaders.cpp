/*
 * Checks the project's shader files and stores them as shader objects with Metal programs added to
 * their text. MakeShaders takes each file through parsing, a trial compile on OpenGL ES 3, the
 * Metal conversion and a second parse before it registers the result. The first problem ends the
 * step. A second pass links shaders to the ones they name, which has to wait until every file has
 * its object. The script mapper is fetched or created when the first shader needs it.
 */
#include "Tools/DataBuilder/Animation/ControllerSources.h"
#include "Tools/DataBuilder/Graphics/MetalPrograms.h"
#include "Tools/DataBuilder/Session/BuildSession.h"
#include "Tools/DataBuilder/Session/BuildSessionInternal.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <cmath>
#include <string>

#include "Runtime/Animation/Avatars/AvatarBuilder.h"
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Terrain/SplatDatabase.h"
#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Managers/ManagerLoading.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Utilities/Strings/Word.h"
#include "Runtime/Loading/BuiltinResources.h"
#include "Runtime/Loading/PreloadData.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Embedding/MonoRuntime.h"
#include "Runtime/Mono/Behaviours/MonoScriptCache.h"
#include "Runtime/Mono/Interop/ScriptingInvocation.h"
#include "Runtime/Scene/Lifecycle/AddComponent.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/GameObject/GameObjectCreation.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"
#include "Runtime/Scene/Managers/TagManager.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/Serialization/SerializedFile/SerializedFileFormat.h"
#include "Runtime/Serialization/TypeTree/TypeTreeGenerator.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Platform/UIKit/Display/OrvixGLES.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Device/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/Shaders/GpuProgram.h"
#include "Runtime/Shaders/Glintor/ParserObjects.h"
#include "Runtime/Shaders/Glintor/ShaderErrors.h"
#include "Runtime/Shaders/Glintor/ShaderLookup.h"
#include "Runtime/Shaders/Glintor/ShaderParser.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/TextRendering/Font.h"
#include "Tools/DataBuilder/Session/AssetsFolder.h"
#include "Runtime/GfxDevice/Shaders/ShaderPropertyName.h"
#include "Tools/DataBuilder/Baking/GISources.h"
#include "Tools/DataBuilder/Baking/OcclusionSources.h"
#include "Tools/DataBuilder/Meshes/GltfImport.h"
#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/Navigation/NavMeshSources.h"
#include "Tools/DataBuilder/Sources/SourceFields.h"
#include "Tools/DataBuilder/Sources/SourceFiles.h"

using Orvix::GameObject;
using namespace BuildSessionShared;

namespace
{
// The fallback, the dependency targets and the shaders of UsePass references ("Shader/PASS").
void CollectNamedShaders(const Glintor::ParserShader& parsed, std::vector<std::string>& out)
{
    if (!parsed.m_FallbackName.empty())
        out.push_back(parsed.m_FallbackName);
    // Only the target shader's name, the second half of the pair, is wanted. The list may hold one
    // name several times, and MakeShaders filters repeats when it links.
    for (const std::pair<std::string, std::string>& dependency : parsed.m_Dependencies)
        out.push_back(dependency.second);
    for (const Glintor::ParserSubShader* sub : parsed.m_SubShaders)
        for (const Glintor::ParserBasePass* pass : sub->m_Passes)
        {
            // The cut is at the last slash, since shader names contain slashes themselves:
            // "FX/Glow/BLUR" gives "FX/Glow". A name without a slash, or with its only slash in
            // front, yields nothing.
            const size_t slash = pass->m_Name.rfind('/');
            if (pass->m_Kind == Glintor::kParserPassUse && slash != std::string::npos && slash > 0)
                out.push_back(pass->m_Name.substr(0, slash));
        }
}
}

namespace
{
// An OpenGL ES 3 device on Mesa (surfaceless) that compiles the shaders'
// programs; made on first use, taken down with the shader step. A device
// that runs already (a builder inside a test) is used and left running.
class ProgramCompiler
{
public:
    ~ProgramCompiler()
    {
        // Only a device that this object started is taken down, and the device goes before the
        // context it runs on.
        if (m_Started)
        {
            DestroyGfxDevice();
            DestroyMainGLESContext();
        }
    }

    // False when a "!!GLES3" program of the shader does not compile and link.
    bool CompileAll(const Glintor::ParserShader& parsed)
    {
        // Stops at the first program that fails. Programs whose text does not begin with "!!GLES3"
        // are passed over, so a shader without any of them counts as compiled and starts no
        // device.
        for (const Glintor::ParserSubShader* sub : parsed.m_SubShaders)
            for (const Glintor::ParserBasePass* base : sub->m_Passes)
            {
                // Only normal passes are ParserPass objects as far as this code relies on it, so
                // this test is what makes the cast below valid.
                if (base->m_Kind != Glintor::kParserPassNormal)
                    continue;
                const Glintor::ParserPass& pass = static_cast<const Glintor::ParserPass&>(*base);
                for (const Glintor::ParserProgramList* list : pass.m_Programs)
                    if (list != nullptr)
                        for (const Glintor::ParserSubProgram* program : *list)
                            if (program->m_Source.compare(0, 7, "!!GLES3") == 0 && !Compile(program->m_Source))
                                return false;
            }
        return true;
    }

private:
    bool Compile(const std::string& source)
    {
        // The device is made when the first program needs it, and later programs and files reuse
        // it.
        if (!IsGfxDevicePresent())
        {
            SetHeadlessDisplaySize(16, 16);
            m_Started = StartGraphicsDevice(kRenderingAPIOpenGLES3);
            if (!m_Started)
                return false;
        }
        CreateGpuProgramOutput output;
        GpuProgram* program = GetGfxDevice().CreateGpuProgram(source.c_str(), output);
        // A program object can be returned and still be unsupported, so both are tested. It is
        // destroyed in either case, as only the verdict is needed.
        const bool compiled = program != nullptr && program->IsSupported();
        if (program != nullptr)
            GetGfxDevice().DestroyGpuProgram(program);
        return compiled;
    }

    // Stays false when a device was already present, which keeps the destructor away from it.
    bool m_Started = false;
};
}

namespace
{
// The text the builder stores must parse on the Metal device as on OpenGL ES.
bool ParsesForMetal(const std::string& text, std::string& problem)
{
    Glintor::ShaderErrors errors;
    Glintor::ParserShader* parsed = Glintor::ParseShaderText(text.data(), text.size(), kGfxRendererMetal, errors);
    // The verdict is taken before the parse result is deleted. Having a result is not enough,
    // because the parser can return one and list errors as well.
    const bool parsedWhole = parsed != nullptr;
    delete parsed;
    if (parsedWhole && errors.entries.empty())
        return true;
    problem = errors.entries.empty() ? std::string("it cannot be parsed")
                                     : "line " + std::to_string(errors.entries.begin()->line) + ": " + errors.entries.begin()->message;
    return false;
}
}

// The level list must already have its first entry, because every shader is recorded as used by
// that level. A failure returns at once and leaves the shaders made so far in the session's lists.
bool BuildSession::MakeShaders()
{
    // Lives as long as the whole step, so one device serves all files and is taken down on every
    // way out, failures included.
    ProgramCompiler compiler;
    std::vector<std::string> files;
    std::string problem;
    if (!m_Assets.ListFiles("", files, problem))
        return Fail("", "", problem);
    ScriptMapper* mapper = nullptr;
    // What the linking pass needs to know about a shader once its parse result is gone: the names
    // it refers to and the unit to mark as used.
    struct MadeShader
    {
        Shader* shader;
        Unit* unit;
        std::string name;
        std::vector<std::string> named;
    };
    std::vector<MadeShader> made;
    for (const std::string& path : files)
    {
        if (!EndsWith(path, kShaderSuffix))
            continue;
        if (!m_Assets.CheckPath(path, problem))
            return Fail(path, "", problem);
        std::string text;
        if (!ReadWholeSourceFile(m_Assets.FullPath(path), text))
            return Fail(path, "", "the file cannot be read");

        // The engine's own parser decides: any problem it lists fails the build.
        Glintor::ShaderErrors errors;
        Glintor::ParserShader* parsed = Glintor::ParseShaderText(text.data(), text.size(), kGfxRendererOpenGLES30, errors);
        const bool parsedWhole = parsed != nullptr;
        const std::string name = parsedWhole ? parsed->m_Name : std::string();
        std::vector<std::string> named; // the shaders it falls back to, uses passes of or depends on
        // A text that did not parse counts as compiled here, so that the parse error below is
        // reported and not a misleading compile failure.
        const bool compiled = !parsedWhole || compiler.CompileAll(*parsed);
        DeclaredShader declared;
        declared.name = name;
        if (parsedWhole)
        {
            // Names and properties are copied out now, because the parse result is deleted a few
            // lines further down.
            CollectNamedShaders(*parsed, named);
            for (const Glintor::ParserProperty& property : parsed->m_Properties)
                declared.properties.insert(property.m_Name);
        }
        delete parsed;
        if (!compiled)
            return Fail(path, "", "a GLES3 program does not compile on OpenGL ES 3 (the log has the compiler's message)");
        if (!errors.entries.empty() || !parsedWhole)
        {
            if (errors.entries.empty())
                return Fail(path, "", "the shader text cannot be parsed");
            const Glintor::ShaderErrorEntry& first = *errors.entries.begin();
            return Fail(path, "line " + std::to_string(first.line), first.message);
        }

        m_Units.emplace_back();
        // Pointers to this unit and its scope are kept in the maps and in the made list while more
        // are appended, so both containers must keep the addresses of their elements.
        Unit& unit = m_Units.back();
        unit.path = path;
        unit.builtin = StartsWith(path, kDefaultResourcesFolder);
        // A shader file names no objects inside it; references give the shader itself.
        m_Scopes.push_back(Scope{path, {}});
        unit.scope = &m_Scopes.back();
        m_AssetUnits[path] = &unit;
        if (unit.builtin)
        {
            // The row name is the path below the default resources folder, with the file suffix
            // still on it. Both the name and the class "Shader" must match, as rows of other
            // classes may share the name.
            const std::string rowName = path.substr(strlen(kDefaultResourcesFolder));
            int64_t builtinID = 0;
            // The loop ends at the first match, with 0 standing for "not found yet".
            for (size_t r = 0; r < m_RowCount && builtinID == 0; ++r)
                if (rowName == m_Rows[r].name && strcmp(m_Rows[r].className, "Shader") == 0)
                    builtinID = m_Rows[r].localID;
            if (builtinID == 0)
                return Fail(path, "", "no built-in shader is named " + Quoted(rowName));
            unit.builtinIDs.push_back(builtinID);
        }
        Object* object = Object::CreateByClassID(ClassID_Shader, 0, kMemBaseObject, kCreateObjectDefault);
        Shader* shader = ObjectCast<Shader>(object);
        if (shader == nullptr)
            return Fail(path, "", "the shader cannot be made");
        // Stored as text: the player parses it for its own device when it loads it.
        std::string stored;
        // The trial compile above ran on the file's own text. What is stored is the converted
        // text, which is why it is parsed once more before use.
        if (!AddMetalPrograms(text, stored, problem))
            return Fail(path, "", "a GLES3 program has no Metal form: " + problem);
        if (!ParsesForMetal(stored, problem))
            return Fail(path, "", "the shader with its Metal programs does not parse: " + problem);
        object->Reset();
        object->ResetDefaults();
        // The length is passed along, so the text is taken whole and not only up to a zero byte.
        shader->SetScriptRaw(EngineString(stored.c_str(), stored.size()));
        m_Singles.push_back(object);
        Adopt(object, unit);
        unit.main = object;
        if (unit.builtin)
            StandInForBuiltinRow(*object, unit.builtinIDs.back());

        // Asked for at the first shader that gets this far, so a project without shader files does
        // not cause a mapper to be made here.
        if (mapper == nullptr && !MakeScriptMapper(mapper))
            return false;
        // The mapper gets the name declared inside the shader text, not the file's path.
        mapper->AddShader(shader->GetInstanceID(), name.c_str());
        // The mapper is loaded with "mainData": the first level's.
        m_Levels[0]->uses.insert(&unit);
        m_DeclaredShaders[shader->GetInstanceID()] = declared;
        made.push_back(MadeShader{shader, &unit, name, named});
    }

    // Written baked: the player resolves those names among the dependencies only.
    for (MadeShader& source : made)
    {
        for (const std::string& wanted : source.named)
        {
            // A reference may use a name that the engine has since renamed. A target matches under
            // the written name or the new one, and a null result means there is no new name.
            const char* renamed = Glintor::LookupRenamedShader(wanted.c_str());
            for (const MadeShader& target : made)
            {
                if (target.name != wanted && (renamed == nullptr || target.name != renamed))
                    continue;
                Shader::DependencyList& list = source.shader->GetDependencies();
                const int id = target.shader->GetInstanceID();
                // A shader may be named both as fallback and in a UsePass. Comparing instance IDs
                // keeps it in the dependency list once.
                if (std::none_of(list.begin(), list.end(), [id](const PPtr<Shader>& p) { return p.GetInstanceID() == id; }))
                    list.push_back(PPtr<Shader>(target.shader));
                // The unit that is referred to is marked as used as well. The inner loop then
                // stops, so the first shader in file order wins when two declare the same name. A
                // name that no file declares adds nothing and raises no error.
                source.unit->uses.insert(target.unit);
                break;
            }
        }
    }
    return true;
}

// Hands back the mapper among the managers or creates one, so repeated calls give the same object.
// When the loop finds none, out is left null and is then filled by the creation.
bool BuildSession::MakeScriptMapper(ScriptMapper*& out)
{
    for (Object* manager : m_Managers)
        if ((out = ObjectCast<ScriptMapper>(manager)) != nullptr)
            return true;
    out = ObjectCast<ScriptMapper>(CreateManagerFromCode(ClassID_ScriptMapper));
    if (out == nullptr)
        return Fail(kProjectSettingsPath, "", "the global manager ScriptMapper cannot be made");
    // Managers stay in the order of their table index.
    size_t at = 0;
    // Finds the first place whose index is not smaller. If the mapper's index were 5 and the list
    // held 1, 4 and 9, it would go to position 2.
    while (at < m_ManagerIndices.size() && m_ManagerIndices[at] < kScriptMapperIndex)
        ++at;
    // The two lists run in parallel, so both take the insertion at the same position. Changing one
    // alone would pair later managers with the wrong index.
    m_Managers.insert(m_Managers.begin() + at, out);
    m_ManagerIndices.insert(m_ManagerIndices.begin() + at, kScriptMapperIndex);
    m_Singles.push_back(out);
    m_AllObjects.push_back(out);
    return true;
}

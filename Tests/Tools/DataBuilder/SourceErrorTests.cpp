// Errors in sources fail the build with one line that names the source file,
// the object and the field, and leave the data folder as the last good build
// left it.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Objects/Object.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Tools/DataBuilder/DataBuilderTestSupport.h"

namespace source_error_tests
{
using namespace data_builder_test_support;

namespace
{
// The tables pair faulty source files with the line the build must report for them.
// ExpectSourceErrorCase builds a good project, writes a row's files over it and builds again; that
// second build must fail, and the error text, the console, the count of loaded objects and the
// data folder are checked against the state the first build left. Rows run one after another in
// one process and share its class registrations, which is why the flare layer is taken out only
// for the length of one test. The last test has no good build before it and checks that no
// mainData appears.
const char kGoodScene[] = R"({"gameObjects": [{"name": "A"}]})";

// Shader text nested deeper than the parser's stack takes.
std::string DeeplyNestedShader()
{
    std::string text = "Shader \"Deep\" {\n";
    // The count has to stay above the depth the parser accepts. The braces are balanced, so depth
    // is the fault under test; with too few levels the row's build would have no reason to fail.
    for (int i = 0; i < 10001; ++i)
        text += "Category { ";
    // The innermost block holds a complete subshader, so the text is not refused for an empty
    // Category.
    text += "SubShader { Pass { } } ";
    // Must run exactly as often as the opening loop. A brace too few or too many would give a
    // different syntax error once the depth is accepted.
    for (int i = 0; i < 10001; ++i)
        text += "} ";
    // The last brace closes the Shader block opened on the first line.
    return text + "}\n";
}

// A shader that declares three properties, and a scene whose renderer
// draws with the material Materials/Tint.asset.json.
const char kTintShader[] = "Shader \"Test/Tint\" {\n"
                           "    Properties {\n"
                           "        _Color (\"Main Color\", Color) = (1, 1, 1, 1)\n"
                           "        _MainTex (\"Base\", 2D) = \"white\" {}\n"
                           "        _Shininess (\"Shininess\", Range(0, 1)) = 0.5\n"
                           "    }\n"
                           "    SubShader { Pass { Color [_Color] } }\n"
                           "}\n";
// The scene leads to the material and the material leads to Shaders/Tint.shader, so building the
// scene has to read both. Rows that use it write all three files, and expect the error under the
// material's file and object, not under the renderer that refers to it.
const char kTintedScene[] = R"({"gameObjects": [{"name": "A", "components": [{"class": "MeshRenderer",
    "fields": {"m_Materials": [{"asset": "Materials/Tint.asset.json"}]}}]}]})";

// Makes the text of Materials/Tint.asset.json around the given saved properties. The argument is
// pasted in as it is, so it must be one complete JSON value: {"m_Colors": [...]} becomes the value
// of "m_SavedProperties". Anything less would turn the case into a parse error instead of a
// property error.
std::string TintMaterial(const char* savedProperties)
{
    // The closing text ends, in order, the fields, the material, the list of objects and the file.
    // The material is the list's first entry, so messages call it "object 0 (Material)" and leave
    // out its name "Tint".
    return std::string(R"({"objects": [{"class": "Material", "name": "Tint", "fields": {
        "m_Shader": {"asset": "Shaders/Tint.shader"}, "m_SavedProperties": )") + savedProperties + "}}]}";
}

// One broken project and the line it must produce. Rows fill the fields by position, so a field
// that is added or moved here has to be added or moved in both tables as well.
struct SourceErrorCase
{
    // Goes into the failure messages only. The rows of a table share one test, so without it a
    // failure would not tell which row it belongs to.
    const char* label;
    // Paths are relative to Assets/. A path the good project also has replaces that file, other
    // paths are added, and what is not named keeps its good text.
    std::map<std::string, std::string> files; // written over the good project
    // Joined to the problem with nothing between them, so it has to end in ": ". With no object to
    // name, it is just the file, as in "ProjectSettings.json: "; shader syntax errors give a line
    // number in place of an object.
    const char* where;                        // "file: object: " the line starts with
    // May stop before the end of the real message, since only the start of the line is compared.
    // "unknown field of Transform (fields: " leaves out the list that follows, so a new field of
    // Transform does not break the row.
    const char* problem;                      // what the line says after it
    // With "Out", Assets/Out leads to the project's root, and "Out/Outside.asset.json" reaches a
    // file outside Assets/ without any ".." in the path.
    const char* linkOutOfAssets;              // a link below Assets/ to the project's root; null for none
};

const SourceErrorCase kSourceErrorCases[] = {
    {"unknown class",
     {{"Scenes/Main.scene.json", R"({"gameObjects": [{"name": "A", "components": [{"class": "Transform"}, {"class": "Camerra"}]}]})"}},
     "Scenes/Main.scene.json: game object \"A\", component 1: ", "unknown class \"Camerra\"", nullptr},
    {"a class not built yet",
     {{"Scenes/Main.scene.json", R"({"gameObjects": [{"name": "A", "components": [{"class": "FlareLayer"}]}]})"}},
     "Scenes/Main.scene.json: game object \"A\", component 0: ", "the class \"FlareLayer\" is not built in this engine yet",
     nullptr},
    {"a script component without assemblies to find it in",
     {{"Scenes/Main.scene.json", R"({"gameObjects": [{"name": "A", "components": [{"script": "Game.Piece"}]}]})"}},
     "Scenes/Main.scene.json: game object \"A\", script \"Game.Piece\": ",
     "a script class is looked up in the assemblies that \"assemblies\" of ProjectSettings.json lists, and it lists none",
     nullptr},
    {"a script component named as a class",
     {{"Scenes/Main.scene.json", R"({"gameObjects": [{"name": "A", "components": [{"class": "MonoBehaviour"}]}]})"}},
     "Scenes/Main.scene.json: game object \"A\", component MonoBehaviour: ",
     "a script component names its class with \"script\"", nullptr},
    {"an assembly outside Managed/",
     {{"ProjectSettings.json", R"({"levels": ["Scenes/Main.scene.json"], "assemblies": ["../Game.dll"]})"}},
     "ProjectSettings.json: \"assemblies\"[0]: ",
     "expects the file name of an assembly in Managed/ (\"Assembly-CSharp.dll\"), got \"../Game.dll\"", nullptr},
    {"the scripting manager's lists are the builder's",
     {{"ProjectSettings.json",
       R"({"levels": ["Scenes/Main.scene.json"], "managers": {"MonoManager": {"m_AssemblyNames": []}}})"}},
     "ProjectSettings.json: manager MonoManager: ",
     "field m_AssemblyNames: the builder sets it from \"assemblies\" of ProjectSettings.json", nullptr},
    {"the network manager's prefab table is the builder's",
     {{"ProjectSettings.json",
       R"({"levels": ["Scenes/Main.scene.json"], "managers": {"NetworkManager": {"m_AssetToPrefab": []}}})"}},
     "ProjectSettings.json: manager NetworkManager: ",
     "field m_AssetToPrefab: the builder lists the prefabs that hold a NetworkView", nullptr},
    {"an abstract class",
     {{"Scenes/Main.scene.json", R"({"gameObjects": [{"name": "A", "components": [{"class": "Behaviour"}]}]})"}},
     "Scenes/Main.scene.json: game object \"A\", component 0: ", "the class \"Behaviour\" is abstract", nullptr},
    {"an unknown built-in resource",
     {{"Scenes/Main.scene.json",
       R"({"gameObjects": [{"name": "A", "components": [{"class": "MeshFilter", "fields": {"m_Mesh": {"builtin": "Cube.fxb"}}}]}]})"}},
     "Scenes/Main.scene.json: game object \"A\", component MeshFilter: ",
     "field m_Mesh: no built-in resource is named \"Cube.fxb\" (the built-in resources: ", nullptr},
    {"a built-in resource of another class",
     {{"Scenes/Main.scene.json",
       R"({"gameObjects": [{"name": "A", "components": [{"class": "MeshFilter", "fields": {"m_Mesh": {"builtin": "Soft.psd"}}}]}]})"}},
     "Scenes/Main.scene.json: game object \"A\", component MeshFilter: ",
     "field m_Mesh: the built-in resource \"Soft.psd\" is no Mesh", nullptr},
    {"a built-in reference with a local name",
     {{"Scenes/Main.scene.json",
       R"({"gameObjects": [{"name": "A", "components": [{"class": "MeshFilter", "fields": {"m_Mesh": {"builtin": "Cube.fbx", "ref": "x"}}}]}]})"}},
     "Scenes/Main.scene.json: game object \"A\", component MeshFilter: ",
     "field m_Mesh: {\"builtin\": name} names a built-in resource by itself", nullptr},
    {"a missing shader file",
     {{"Materials/M.asset.json", R"({"objects": [{"class": "Material", "fields": {"m_Shader": {"asset": "Shaders/Nope.shader"}}}]})"},
      {"Prefabs/P.prefab.json", R"({"root": {"name": "P", "components": [{"class": "MeshRenderer", "fields": {"m_Materials": [{"asset": "Materials/M.asset.json"}]}}]}})"},
      {"Scenes/Main.scene.json", R"({"gameObjects": [{"prefab": "Prefabs/P.prefab.json"}]})"}},
     "Materials/M.asset.json: object 0 (Material): ", "field m_Shader: no shader file \"Shaders/Nope.shader\" in Assets/",
     nullptr},
    {"a rotation that is no unit quaternion",
     {{"Scenes/Main.scene.json",
       R"({"gameObjects": [{"name": "A", "components": [{"class": "Transform", "fields": {"m_LocalRotation": [0, 90, 0, 1]}}]}]})"}},
     "Scenes/Main.scene.json: game object \"A\", component Transform: ",
     "field m_LocalRotation: the quaternion [0,90,0,1] has length 90.005555, not 1", nullptr},
    {"a rotation by angles with more keys",
     {{"Scenes/Main.scene.json",
       R"({"gameObjects": [{"name": "A", "components": [{"class": "Transform", "fields": {"m_LocalRotation": {"euler": [0, 90, 0], "w": 1}}}]}]})"}},
     "Scenes/Main.scene.json: game object \"A\", component Transform: ",
     "field m_LocalRotation: {\"euler\": [x, y, z]} gives a rotation by three angles in degrees, and nothing else", nullptr},
    {"unknown field",
     {{"Scenes/Main.scene.json",
       R"({"gameObjects": [{"name": "A", "components": [{"class": "Transform", "fields": {"m_Position": [1, 2, 3]}}]}]})"}},
     "Scenes/Main.scene.json: game object \"A\", component Transform: ",
     "field m_Position: unknown field of Transform (fields: ", nullptr},
    {"unknown field of a nested record",
     {{"Scenes/Main.scene.json",
       R"({"gameObjects": [{"name": "A", "components": [{"class": "Transform", "fields": {"m_LocalPosition": {"w": 1}}}]}]})"}},
     "Scenes/Main.scene.json: game object \"A\", component Transform: ", "field m_LocalPosition.w: unknown field of Vector3f",
     nullptr},
    {"a hierarchy link is no field",
     {{"Scenes/Main.scene.json",
       R"({"gameObjects": [{"name": "A", "components": [{"class": "Transform", "fields": {"m_Father": null}}]}]})"}},
     "Scenes/Main.scene.json: game object \"A\", component Transform: ", "field m_Father: unknown field", nullptr},
    {"wrong value type of a number",
     {{"Scenes/Main.scene.json",
       R"({"gameObjects": [{"name": "A", "components": [{"class": "Transform", "fields": {"m_LocalPosition": [0, "up", 0]}}]}]})"}},
     "Scenes/Main.scene.json: game object \"A\", component Transform: ", "field m_LocalPosition.y: expects a number, got a string",
     nullptr},
    {"wrong value type of a flag",
     {{"Scenes/Main.scene.json", R"({"gameObjects": [{"name": "A", "fields": {"m_IsActive": 1}}]})"}},
     "Scenes/Main.scene.json: game object \"A\": ", "field m_IsActive: expects true or false, got a whole number", nullptr},
    {"wrong count of a record's values",
     {{"Scenes/Main.scene.json",
       R"({"gameObjects": [{"name": "A", "components": [{"class": "Transform", "fields": {"m_LocalScale": [1, 2]}}]}]})"}},
     "Scenes/Main.scene.json: game object \"A\", component Transform: ", "field m_LocalScale: expects 3 values (x, y, z), got 2",
     nullptr},
    {"a packed colour's number outside 0 to 1",
     {{"Scenes/Main.scene.json",
       R"({"gameObjects": [{"name": "A", "components": [{"class": "TextMesh", "fields": {"m_Color": [1, 2, 0, 1]}}]}]})"}},
     "Scenes/Main.scene.json: game object \"A\", component TextMesh: ",
     "field m_Color: expects [r, g, b, a] of numbers from 0 to 1 (or the packed word [rgba]), got [1,2,0,1]", nullptr},
    {"a packed colour of three numbers",
     {{"Scenes/Main.scene.json",
       R"({"gameObjects": [{"name": "A", "components": [{"class": "TextMesh", "fields": {"m_Color": [1, 1, 1]}}]}]})"}},
     "Scenes/Main.scene.json: game object \"A\", component TextMesh: ",
     "field m_Color: expects [r, g, b, a] of numbers from 0 to 1 (or the packed word [rgba]), got [1,1,1]", nullptr},
    {"a number out of range",
     {{"Scenes/Main.scene.json", R"({"gameObjects": [{"name": "A", "fields": {"m_Layer": -1}}]})"}},
     "Scenes/Main.scene.json: game object \"A\": ", "field m_Layer: the number is out of range for unsigned int", nullptr},
    {"a layer past the 32 layers",
     {{"Scenes/Main.scene.json", R"({"gameObjects": [{"name": "A", "fields": {"m_Layer": 32}}]})"}},
     "Scenes/Main.scene.json: game object \"A\": ", "field m_Layer: 32 is no layer (0-31)", nullptr},
    {"a material colour its shader does not declare",
     {{"Scenes/Main.scene.json", kTintedScene}, {"Shaders/Tint.shader", kTintShader},
      {"Materials/Tint.asset.json", TintMaterial(R"({"m_Colors": [[["_Colour"], [1, 0, 0, 1]]]})")}},
     "Materials/Tint.asset.json: object 0 (Material): ",
     "field m_SavedProperties.m_Colors \"_Colour\": the shader \"Test/Tint\" declares no such property (its "
     "properties: _Color, _MainTex, _Shininess)", nullptr},
    {"a material texture its shader does not declare",
     {{"Scenes/Main.scene.json", kTintedScene}, {"Shaders/Tint.shader", kTintShader},
      {"Materials/Tint.asset.json",
       TintMaterial(R"({"m_Colors": [[["_Color"], [1, 0, 0, 1]]], "m_TexEnvs": [[["_BaseTex"], {"m_Scale": [1, 1]}]]})")}},
     "Materials/Tint.asset.json: object 0 (Material): ",
     "field m_SavedProperties.m_TexEnvs \"_BaseTex\": the shader \"Test/Tint\" declares no such property", nullptr},
    {"a material texture whose image is missing",
     {{"Scenes/Main.scene.json", kTintedScene}, {"Shaders/Tint.shader", kTintShader},
      {"Materials/Tint.asset.json",
       TintMaterial(R"({"m_TexEnvs": [[["_MainTex"], {"m_Texture": {"asset": "Textures/Missing.png"}}]]})")}},
     "Materials/Tint.asset.json: object 0 (Material): ",
     "field m_SavedProperties.m_TexEnvs[0].second.m_Texture: Textures/Missing.png: the image cannot be read", nullptr},
    {"a material texture whose image is a folder",
     {{"Scenes/Main.scene.json", kTintedScene}, {"Shaders/Tint.shader", kTintShader},
      {"Textures/Folder.png/Inside.txt", "a folder named like an image"},
      {"Materials/Tint.asset.json",
       TintMaterial(R"({"m_TexEnvs": [[["_MainTex"], {"m_Texture": {"asset": "Textures/Folder.png"}}]]})")}},
     "Materials/Tint.asset.json: object 0 (Material): ",
     "field m_SavedProperties.m_TexEnvs[0].second.m_Texture: Textures/Folder.png: the image cannot be read", nullptr},
    {"a tag past the project's tags",
     {{"Scenes/Main.scene.json", R"({"gameObjects": [{"name": "A", "fields": {"m_Tag": 20005}}]})"}},
     "Scenes/Main.scene.json: game object \"A\": ",
     "field m_Tag: 20005 is no tag (the built-in ones, or 20000 and up for the project's tags in order)", nullptr},
    {"a negative count",
     {{"ProjectSettings.json",
       R"({"levels": ["Scenes/Main.scene.json"], "managers": {"AudioManager": {"m_RealVoiceCount": -1}}})"}},
     "ProjectSettings.json: manager AudioManager: ", "field m_RealVoiceCount: a count cannot be negative", nullptr},
    {"a number out of a float's range",
     {{"Scenes/Main.scene.json",
       R"({"gameObjects": [{"name": "A", "components": [{"class": "Transform", "fields": {"m_LocalScale": [1e39, 1, 1]}}]}]})"}},
     "Scenes/Main.scene.json: game object \"A\", component Transform: ",
     "field m_LocalScale.x: the number is out of range for float", nullptr},
    {"a whole number given a fraction",
     {{"Scenes/Main.scene.json", R"({"gameObjects": [{"name": "A", "fields": {"m_Tag": 1.5}}]})"}},
     "Scenes/Main.scene.json: game object \"A\": ", "field m_Tag: expects a whole number, got a number with a fraction",
     nullptr},
    {"a string for a list",
     {{"ProjectSettings.json",
       R"({"levels": ["Scenes/Main.scene.json"], "managers": {"TagManager": {"tags": "Enemy"}}})"}},
     "ProjectSettings.json: manager TagManager: ", "field tags: expects a list, got a string", nullptr},
    {"a reference of the wrong class",
     {{"ProjectSettings.json",
       R"({"levels": ["Scenes/Main.scene.json"], "managers": {"PlayerSettings": {"defaultCursor": {"asset": "Bundle.asset.json"}}}})"},
      {"Bundle.asset.json", R"({"objects": [{"class": "AssetBundle"}]})"}},
     "ProjectSettings.json: manager PlayerSettings: ", "field defaultCursor: expects a reference to a Texture2D, got a AssetBundle",
     nullptr},
    {"a value where a reference belongs",
     {{"ProjectSettings.json",
       R"({"levels": ["Scenes/Main.scene.json"], "managers": {"PlayerSettings": {"preloadedAssets": ["Bundle.asset.json"]}}})"}},
     "ProjectSettings.json: manager PlayerSettings: ", "field preloadedAssets[0]: expects a reference, got a string", nullptr},
    {"dangling reference by local name",
     {{"ProjectSettings.json",
       R"({"levels": ["Scenes/Main.scene.json"], "managers": {"PlayerSettings": {"preloadedAssets": [{"ref": "ghost"}]}}})"}},
     "ProjectSettings.json: manager PlayerSettings: ",
     "field preloadedAssets[0]: dangling reference: ProjectSettings.json has no object \"ghost\"", nullptr},
    {"dangling reference into an asset file",
     {{"ProjectSettings.json",
       R"({"levels": ["Scenes/Main.scene.json"], "managers": {"PlayerSettings": {"preloadedAssets": [{"asset": "Bundle.asset.json", "ref": "ghost"}]}}})"},
      {"Bundle.asset.json", R"({"objects": [{"class": "AssetBundle", "id": "bundle"}]})"}},
     "ProjectSettings.json: manager PlayerSettings: ",
     "field preloadedAssets[0]: dangling reference: Bundle.asset.json has no object \"ghost\"", nullptr},
    {"dangling reference to a missing file",
     {{"ProjectSettings.json",
       R"({"levels": ["Scenes/Main.scene.json"], "managers": {"PlayerSettings": {"preloadedAssets": [{"asset": "Missing.asset.json"}]}}})"}},
     "ProjectSettings.json: manager PlayerSettings: ",
     "field preloadedAssets[0]: Missing.asset.json: no such file in Assets/", nullptr},
    {"dangling override",
     {{"Scenes/Main.scene.json", R"({"gameObjects": [{"prefab": "Prefabs/P.prefab.json", "overrides": {"ghost": {}}}]})"},
      {"Prefabs/P.prefab.json", R"({"root": {"name": "P"}})"}},
     "Scenes/Main.scene.json: prefab instance of \"Prefabs/P.prefab.json\": ",
     "dangling reference: \"overrides\" names \"ghost\", which Prefabs/P.prefab.json does not define", nullptr},
    {"duplicate local name",
     {{"Scenes/Main.scene.json", R"({"gameObjects": [{"name": "A", "id": "a"}, {"name": "B", "id": "a"}]})"}},
     "Scenes/Main.scene.json: game object \"B\": ", "duplicate local name \"a\"", nullptr},
    {"duplicate local name of a component",
     {{"Scenes/Main.scene.json",
       R"({"gameObjects": [{"name": "A", "id": "a", "components": [{"class": "Transform", "id": "a"}]}]})"}},
     "Scenes/Main.scene.json: game object \"A\", component Transform: ", "duplicate local name \"a\"", nullptr},
    {"a path that climbs out of Assets/",
     {{"Scenes/Main.scene.json", R"({"gameObjects": [{"prefab": "../P.prefab.json"}]})"}},
     "Scenes/Main.scene.json: prefab instance of \"../P.prefab.json\": ",
     "the path \"../P.prefab.json\" leaves Assets/", nullptr},
    {"an absolute path",
     {{"ProjectSettings.json",
       R"({"levels": ["Scenes/Main.scene.json"], "managers": {"PlayerSettings": {"preloadedAssets": [{"asset": "/etc/x.asset.json"}]}}})"}},
     "ProjectSettings.json: manager PlayerSettings: ", "field preloadedAssets[0]: the path \"/etc/x.asset.json\" leaves Assets/",
     nullptr},
    {"a level outside Assets/",
     {{"ProjectSettings.json", R"({"levels": ["Scenes/../../Main.scene.json"]})"}},
     "ProjectSettings.json: \"levels\"[0]: ", "the path \"Scenes/../../Main.scene.json\" leaves Assets/", nullptr},
    {"a path that leaves through a link",
     {{"ProjectSettings.json",
       R"({"levels": ["Scenes/Main.scene.json"], "managers": {"PlayerSettings": {"preloadedAssets": [{"asset": "Out/Outside.asset.json"}]}}})"}},
     "ProjectSettings.json: manager PlayerSettings: ",
     "field preloadedAssets[0]: the path \"Out/Outside.asset.json\" leaves Assets/ through a link", "Out"},
    {"a prefab that contains itself",
     {{"Scenes/Main.scene.json", R"({"gameObjects": [{"prefab": "Prefabs/A.prefab.json"}]})"},
      {"Prefabs/A.prefab.json", R"({"root": {"name": "A", "children": [{"prefab": "Prefabs/A.prefab.json"}]}})"}},
     "Prefabs/A.prefab.json: prefab instance of \"Prefabs/A.prefab.json\" under \"A\": ",
     "a cycle of prefabs: Prefabs/A.prefab.json -> Prefabs/A.prefab.json", nullptr},
    {"a cycle of two prefabs",
     {{"Scenes/Main.scene.json", R"({"gameObjects": [{"prefab": "Prefabs/A.prefab.json"}]})"},
      {"Prefabs/A.prefab.json", R"({"root": {"name": "A", "children": [{"prefab": "Prefabs/B.prefab.json"}]}})"},
      {"Prefabs/B.prefab.json", R"({"root": {"name": "B", "children": [{"prefab": "Prefabs/A.prefab.json"}]}})"}},
     "Prefabs/B.prefab.json: prefab instance of \"Prefabs/A.prefab.json\" under \"A/B\": ",
     "a cycle of prefabs: Prefabs/A.prefab.json -> Prefabs/B.prefab.json -> Prefabs/A.prefab.json", nullptr},
    {"a cycle of prefabs met through an asset reference",
     {{"ProjectSettings.json",
       R"({"levels": ["Scenes/Main.scene.json"], "managers": {"PlayerSettings": {"preloadedAssets": [{"asset": "Prefabs/A.prefab.json"}]}}})"},
      {"Prefabs/A.prefab.json", R"({"root": {"name": "A", "children": [{"prefab": "Prefabs/B.prefab.json"}]}})"},
      {"Prefabs/B.prefab.json", R"({"root": {"name": "B", "children": [{"prefab": "Prefabs/A.prefab.json"}]}})"}},
     "Prefabs/B.prefab.json: prefab instance of \"Prefabs/A.prefab.json\" under \"A/B\": ",
     "a cycle of prefabs: Prefabs/A.prefab.json -> Prefabs/B.prefab.json -> Prefabs/A.prefab.json", nullptr},
    {"a key given twice",
     {{"Scenes/Main.scene.json", R"({"gameObjects": [{"name": "A", "name": "B"}]})"}},
     "Scenes/Main.scene.json: ", "the key \"name\" is given twice in one object", nullptr},
    {"no JSON",
     {{"ProjectSettings.json", "{\"levels\": [\n"}},
     "ProjectSettings.json: ", "parse error at line 2", nullptr},
    {"an unknown key",
     {{"Scenes/Main.scene.json", R"({"gameObjects": [{"name": "A", "feilds": {}}]})"}},
     "Scenes/Main.scene.json: a game object: ", "unknown key \"feilds\" in a game object (keys: name, id, fields, components, children)",
     nullptr},
    {"a field the builder sets",
     {{"ProjectSettings.json", R"({"levels": ["Scenes/Main.scene.json"], "managers": {"BuildSettings": {"levels": []}}})"}},
     "ProjectSettings.json: manager BuildSettings: ", "field levels: the builder sets it", nullptr},
    {"a manager that is not one",
     {{"ProjectSettings.json", R"({"levels": ["Scenes/Main.scene.json"], "managers": {"Transform": {}}})"}},
     "ProjectSettings.json: manager Transform: ", "\"Transform\" is no global manager", nullptr},
    {"a missing scene",
     {{"ProjectSettings.json", R"({"levels": ["Scenes/None.scene.json"]})"}},
     "ProjectSettings.json: \"levels\"[0]: ", "Scenes/None.scene.json: no such file in Assets/", nullptr},
    {"a scene named in another case",
     {{"ProjectSettings.json", R"({"levels": ["scenes/main.scene.json"]})"}},
     "ProjectSettings.json: \"levels\"[0]: ",
     "scenes/main.scene.json: no such file in Assets/ (did you mean \"Scenes/Main.scene.json\"?)", nullptr},
    {"a component in an asset file",
     {{"Resources/T.asset.json", R"({"objects": [{"class": "Transform"}]})"},
      {"ProjectSettings.json", R"({"levels": ["Scenes/Main.scene.json"], "resourceFolders": ["Resources"]})"}},
     "Resources/T.asset.json: object 0 (Transform): ", "game objects and components belong in scenes and prefabs", nullptr},
    {"a built-in resource the table does not have",
     {{"DefaultResources/X.asset.json", R"({"objects": [{"class": "AssetBundle", "builtin": "Nothing"}]})"}},
     "DefaultResources/X.asset.json: object 0 (AssetBundle): ", "no built-in resource \"Nothing\" of class AssetBundle",
     nullptr},
    {"a shader with a syntax error",
     {{"Shaders/Broken.shader", "Shader \"Broken\" {\n  SubShader {\n    Pass { Blend Nowhere }\n  }\n}\n"}},
     "Shaders/Broken.shader: line 3: ", "Parse error: syntax error", nullptr},
    {"a shader with an unterminated comment",
     {{"Deep/Folder/Open.shader", "Shader \"Open\" {\n  /* never closed\n  SubShader { Pass { } }\n}\n"}},
     "Deep/Folder/Open.shader: line 5: ", "Parse error: Block comment not closed (EOF in comment)", nullptr},
    {"a shader nested too deep", {{"Shaders/Deep.shader", DeeplyNestedShader()}}, "Shaders/Deep.shader: line 2: ",
     "Parse error: memory exhausted", nullptr},
    {"a scene nested deeper than values are copied",
     {{"Scenes/Main.scene.json",
       "{\"x\": " + std::string(200000, '[') + std::string(200000, ']') + ", \"gameObjects\": [{\"name\": \"A\"}]}"}},
     "Scenes/Main.scene.json: ", "values nest deeper than 512 levels", nullptr},
    {"a shader whose program does not compile",
     {{"Shaders/Typo.shader",
       "Shader \"Typo\" { SubShader { Pass { Program \"vp\" { SubProgram \"gles3\" { \"!!GLES3#version 300 es\n"
       "#ifdef VERTEX\nvoid main() { gl_Position = vec4(0.0); }\n#endif\n"
       "#ifdef FRAGMENT\nout lowp vec4 c;\nvoid main() { c = undeclared; }\n#endif\n\" } } } } }\n"}},
     "Shaders/Typo.shader: ", "a GLES3 program does not compile on OpenGL ES 3", nullptr},
    {"a reference into a shader file",
     {{"Shaders/Plain.shader", "Shader \"Plain\" { SubShader { Pass { } } }\n"},
      {"Materials/M.asset.json",
       R"({"objects": [{"class": "Material", "fields": {"m_Shader": {"asset": "Shaders/Plain.shader", "ref": "x"}}}]})"},
      {"Scenes/Main.scene.json",
       R"({"gameObjects": [{"name": "A", "components": [{"class": "Transform"}, {"class": "MeshRenderer", "fields": {"m_Materials": [{"asset": "Materials/M.asset.json"}]}}]}]})"}},
     "Materials/M.asset.json: object 0 (Material): ", "field m_Shader: dangling reference: Shaders/Plain.shader has no object \"x\"",
     nullptr},
    {"a built-in shader without a row",
     {{"DefaultResources/Nothing.shader", "Shader \"Nothing\" { SubShader { Pass { } } }\n"}},
     "DefaultResources/Nothing.shader: ", "no built-in shader is named \"Nothing.shader\"", nullptr},
    {"a built-in mesh the builder generates",
     {{"DefaultResources/M.asset.json", R"({"objects": [{"class": "Mesh", "builtin": "Cube.fbx"}]})"}},
     "DefaultResources/M.asset.json: object 0 (Mesh): ", "the builder makes the built-in mesh \"Cube.fbx\" itself",
     nullptr},
};

// Shared by the tests that expect a failing build. It holds no state: each project is made inside
// a test or a helper, so nothing passes from one test to the next through the fixture.
class SourceErrorTest : public ::testing::Test
{
protected:
    // Runs before each test body, so what it prepares is in place before FlareLayerLeftOut reads
    // the registered function and before loaded objects are counted.
    void SetUp() override { EnsureBuilderReady(); }
};

// Every class is built in this engine now; a build without a module keeps its
// classes as stand-ins. The flare layer stands in for such a class here.
class FlareLayerLeftOut
{
public:
    // The order matters: the initialiser reads the registered function first, and only then does
    // the body replace it with null. Read afterwards, the saved value would be null and the class
    // could not be put back. With the null in place, a FlareLayer component gets the message "is
    // not built in this engine yet".
    FlareLayerLeftOut() : m_Built(GetRegisterClassFunction(ClassID_FlareLayer)) { OverrideRegisterClassFunction(ClassID_FlareLayer, nullptr); }
    // Puts the function back when the scope ends, by whatever way it is left, so tests that run
    // later in the same process find the class as it was.
    ~FlareLayerLeftOut() { OverrideRegisterClassFunction(ClassID_FlareLayer, m_Built); }

private:
    // The function found at construction, kept only to be registered again.
    ClassCallbackFunction m_Built;
};

// Builds the good project, then the case's files over it: the build fails
// with the case's line and leaves the last build as it was.
void ExpectSourceErrorCase(const SourceErrorCase& c, const char* goodScene)
{
    {
        // Each case gets a new project, so files or a link written for one row cannot reach the
        // next. The inner block ends the project's life together with the case.
        SourceProject project;
        project.Write("ProjectSettings.json", MinimalProjectSettings());
        project.Write("Scenes/Main.scene.json", goodScene);
        EngineString error;
        // A failed ASSERT returns from this function only. The caller's loop goes on, so one bad
        // case does not hide the results of the rows after it.
        ASSERT_TRUE(project.Build(error)) << c.label << ": the good project: " << error.c_str();
        // Read before the row's files are written and before the second build, so it is the output
        // of the good build alone.
        const Bytes before = project.ReadData("mainData");
        // Without this check, a mainData that could not be read both times would compare equal as
        // empty to empty, and the later comparison would prove nothing.
        ASSERT_FALSE(before.empty());

        // The data folder is left alone here; only sources change. The second build therefore
        // meets a finished older build, which is the state it must preserve.
        project.Write(c.files);
        // Done only after the good build, which must not meet the link.
        if (c.linkOutOfAssets != nullptr)
        {
            // The content is a usable asset file, so the link is the one thing wrong with the
            // reference. The stream is a temporary that closes at the end of the statement, which
            // puts the text on disk before the build reads it.
            std::ofstream(project.Root() + "/Outside.asset.json") << R"({"objects": [{"class": "AssetBundle"}]})";
            // The target comes first and the new link second. It links a folder, not the file, so
            // the refused path has the link in its middle and an ordinary file name at its end.
            std::filesystem::create_directory_symlink(project.Root(), project.Assets() + "/" + c.linkOutOfAssets);
        }
        // Counted after the good build, so objects which that build leaves loaded stand on both
        // sides of the comparison and do not look like a leak.
        const size_t objects = Object::GetLoadedObjectCount();
        // Starts after the good build, so the console text checked below comes from the failing
        // build.
        CapturedConsole console;
        // An EXPECT, so the checks below still run and show what else differs if the build wrongly
        // succeeds.
        EXPECT_FALSE(project.Build(error)) << c.label;
        // The good build used the same error variable, so the text is copied only after the second
        // build has set it.
        const std::string line = error.c_str();
        // Position 0 means that the line starts with the expected text; found further in, it would
        // fail too. For "unknown class" the line has to begin: Scenes/Main.scene.json: game object
        // "A", component 1: unknown class "Camerra". What follows is free.
        EXPECT_EQ(0u, line.find(std::string(c.where) + c.problem)) << c.label << "\n  got: " << line;
        // A message taken from a parser or a shader compiler may have line breaks of its own; none
        // may reach the error text.
        EXPECT_EQ(std::string::npos, line.find('\n')) << c.label << ": one line";
        // The console must carry the whole line, not just the expected start, so both reports of a
        // failure agree.
        EXPECT_TRUE(console.Contains(("Building the player data failed: " + line).c_str())) << c.label;
        // Objects made before the fault was met have to be destroyed by the failing build. A
        // single one left behind makes the counts differ, even if the message is right.
        EXPECT_EQ(objects, Object::GetLoadedObjectCount()) << c.label << ": everything made is gone";
        // Compared byte for byte, so a file that was partly rewritten fails as well as one that is
        // missing.
        EXPECT_EQ(before, project.ReadData("mainData")) << c.label << ": the last build stays";
        // Comes back empty when there is no such file. The failed build must not leave a level
        // file beside the kept mainData.
        EXPECT_TRUE(project.ReadData("level0").empty()) << c.label;
        // A failed build must clear away its unfinished output, which would show as an entry with
        // ".building-" in its name. Only the direct entries of the project's root are looked at,
        // not the folders below them.
        for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(project.Root()))
            EXPECT_EQ(std::string::npos, entry.path().filename().string().find(".building-")) << c.label;
    }
}

// Runs the main table. The rows need no order among themselves, since each starts from its own
// good build.
TEST_F(SourceErrorTest, EachErrorFailsTheBuildWithOneLineAndLeavesTheLastBuild)
{
    // Declared ahead of the loop so that it covers all the rows, though only "a class not built
    // yet" depends on it. The good builds run without the class too, which does no harm because
    // their scene has no flare layer.
    FlareLayerLeftOut leftOut;
    for (const SourceErrorCase& c : kSourceErrorCases)
        ExpectSourceErrorCase(c, kGoodScene);
}

// Enumerations stored as numbers take only the values their class knows.
// The good build has a light of its own, so what the first light makes for
// the process is there before the counts are compared.
const SourceErrorCase kEnumFieldCases[] = {
    {"a light type past the four types",
     {{"Scenes/Main.scene.json", R"({"gameObjects": [{"name": "A", "components": [{"class": "Light", "fields": {"m_Type": 9}}]}]})"}},
     "Scenes/Main.scene.json: game object \"A\", component Light: ",
     "field m_Type: 9 is not one of the values (0 spot, 1 directional, 2 point, 3 area)", nullptr},
    {"a light shadow kind past soft",
     {{"Scenes/Main.scene.json",
       R"({"gameObjects": [{"name": "A", "components": [{"class": "Light", "fields": {"m_Shadows": {"m_Type": 3}}}]}]})"}},
     "Scenes/Main.scene.json: game object \"A\", component Light: ",
     "field m_Shadows.m_Type: 3 is not one of the values (0 none, 1 hard, 2 soft)", nullptr},
    {"a negative light render mode",
     {{"Scenes/Main.scene.json",
       R"({"gameObjects": [{"name": "A", "components": [{"class": "Light", "fields": {"m_RenderMode": -1}}]}]})"}},
     "Scenes/Main.scene.json: game object \"A\", component Light: ",
     "field m_RenderMode: -1 is not one of the values (0 auto, 1 important, 2 not important)", nullptr},
};

// The values lie just outside or well outside the known ones: light type 9 where the list ends at
// 3, shadow kind 3 where it ends at 2, render mode -1 where it starts at 0. Both ends of a range
// are covered, and m_Shadows.m_Type shows that fields of a nested record are checked too.
TEST_F(SourceErrorTest, AnEnumerationFieldOutsideItsValuesFailsTheBuild)
{
    // Type 1 is a valid value, "directional" in the message's list, so this build succeeds. With
    // kGoodScene instead, the first light of the process would be made in the failing build, and
    // what stays loaded from it would upset the object count.
    const char goodScene[] = R"({"gameObjects": [{"name": "Sun", "components": [{"class": "Light", "fields": {"m_Type": 1}}]}]})";
    // The scene passed here is only the good one; each row replaces it with its own faulty scene
    // before the second build.
    for (const SourceErrorCase& c : kEnumFieldCases)
        ExpectSourceErrorCase(c, goodScene);
}

// Does not go through ExpectSourceErrorCase, which needs a good build first. Here the data folder
// has no earlier output, so the question is whether a failed build creates some.
TEST_F(SourceErrorTest, WithoutProjectSettingsNothingIsWritten)
{
    // Nothing is written into it, so the build already fails on its settings file and never gets
    // as far as a scene.
    SourceProject project;
    EngineString error;
    EXPECT_FALSE(project.Build(error));
    // The whole text is compared, not just its start. The line names no object or field, because
    // the file itself is what is missing.
    EXPECT_EQ("ProjectSettings.json: no such file in Assets/", std::string(error.c_str()));
    // Asks for the file itself instead of reading it, so even an empty mainData left by the failed
    // build would count as written.
    EXPECT_FALSE(std::filesystem::exists(project.Data() + "/mainData"));
}
}
}

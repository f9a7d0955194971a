#include "Runtime/Loading/BuiltinResources.h"

#include <algorithm>
#include <cstring>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Objects/PersistentManagerServices.h"

// InitializeBuiltinResources gives this name to the manager, and the table's local IDs are
// resolved against it.
const char* const kBuiltinResourcesPathName = "Library/orvix default resources";

namespace
{
// Table order is the order rows are added; sorting happens afterwards.
const BuiltinResourceRow kBuiltinRows[] = {
    {17, "Internal-ErrorShader.shader", "Shader"},
    {62, "Camera-DepthNormalTexture.shader", "Shader"},
    {64, "Internal-PrePassCollectShadows.shader", "Shader"},
    {65, "Internal-CombineDepthNormals.shader", "Shader"},
    {66, "Internal-BlitCopy.shader", "Shader"},
    {68, "Internal-Clear.shader", "Shader"},
    {70, "Internal-SplashShadowCaster.shader", "Shader"},
    {71, "Internal-SplashShadowBlur.shader", "Shader"},
    {72, "Internal-SplashShadowReceiver.shader", "Shader"},
    {73, "Internal-SplashShadowReceiverSimple.shader", "Shader"},
    {102, "Internal-Flare.shader", "Shader"},
    {105, "Internal-Halo.shader", "Shader"},
    {106, "Internal-CubeCopy.shader", "Shader"},
    {107, "Internal-CubeBlur.shader", "Shader"},
    {108, "Internal-CubeBlend.shader", "Shader"},
    {10001, "Soft.psd", "Texture2D"},
    {9000, "Internal-GUITextureClip.shader", "Shader"},
    {9001, "Internal-GUITextureClipText.shader", "Shader"},
    {9002, "Internal-GUITexture.shader", "Shader"},
    {9003, "Internal-GUITextureBlit.shader", "Shader"},
    {10100, "Arial.ttf", "Material"},
    {10101, "Font.shader", "Shader"},
    {10102, "Arial.ttf", "Font"},
    {10103, "Arial.ttf", "Texture2D"},
    {10202, "Cube.fbx", "Mesh"},
    {10206, "New-Cylinder.fbx", "Mesh"},
    {10207, "New-Sphere.fbx", "Mesh"},
    {10208, "New-Capsule.fbx", "Mesh"},
    {10209, "New-Plane.fbx", "Mesh"},
    {10210, "Quad.fbx", "Mesh"},
    {10211, "icosphere.fbx", "Mesh"},
    {10212, "icosahedron.fbx", "Mesh"},
    {10213, "pyramid.fbx", "Mesh"},
    {10200, "Sphere.fbx", "Mesh"},
    {10203, "Cylinder.fbx", "Mesh"},
    {10204, "Plane.fbx", "Mesh"},
    {10205, "Capsule.fbx", "Mesh"},
    {10753, "Sprites-Default.shader", "Shader"},
    {10754, "Sprites-Default.mat", "Material"},
    {10760, "UI-Default.shader", "Shader"},
    {10761, "UI-DefaultFont.shader", "Shader"},
    {11000, "GameSkin/GameSkin.guiskin", "MonoBehaviour"},
    {11001, "GameSkin/box.png", "Texture2D"},
    {11002, "GameSkin/button active.png", "Texture2D"},
    {11003, "GameSkin/button hover.png", "Texture2D"},
    {11004, "GameSkin/button on hover.png", "Texture2D"},
    {11005, "GameSkin/button on.png", "Texture2D"},
    {11006, "GameSkin/button.png", "Texture2D"},
    {11007, "GameSkin/horizontal scrollbar thumb.png", "Texture2D"},
    {11008, "GameSkin/horizontal scrollbar.png", "Texture2D"},
    {11009, "GameSkin/horizontalslider.png", "Texture2D"},
    {11010, "GameSkin/slider thumb active.png", "Texture2D"},
    {11011, "GameSkin/slider thumb.png", "Texture2D"},
    {11012, "GameSkin/slidert humb hover.png", "Texture2D"},
    {11013, "GameSkin/toggle active.png", "Texture2D"},
    {11014, "GameSkin/toggle hover.png", "Texture2D"},
    {11015, "GameSkin/toggle on hover.png", "Texture2D"},
    {11016, "GameSkin/toggle on.png", "Texture2D"},
    {11017, "GameSkin/toggle on active.png", "Texture2D"},
    {11018, "GameSkin/toggle.png", "Texture2D"},
    {11019, "GameSkin/vertical scrollbar thumb.png", "Texture2D"},
    {11020, "GameSkin/vertical scrollbar.png", "Texture2D"},
    {11021, "GameSkin/verticalslider.png", "Texture2D"},
    {11022, "GameSkin/window on.png", "Texture2D"},
    {11023, "GameSkin/window.png", "Texture2D"},
    {11024, "GameSkin/textfield.png", "Texture2D"},
    {11025, "GameSkin/textfield on.png", "Texture2D"},
    {11026, "GameSkin/textfield hover.png", "Texture2D"},
    {11998, "DeveloperConsole", "MonoScript"},
    {11999, "UserAuthorizationDialog", "MonoScript"},
    {12001, "GUISkin", "MonoScript"},
};

// (name, class ID) order of the sorted table.
int CompareKey(const BuiltinResourceEntry& entry, const char* name, int classID)
{
    // strcmp makes the match case-sensitive. The class ID then tells apart rows that share a name,
    // such as the three "Arial.ttf" rows for Material, Font and Texture2D.
    const int byName = strcmp(entry.name, name);
    if (byName != 0)
        return byName;
    // Compares instead of subtracting, so large IDs of opposite sign cannot overflow.
    return entry.classID < classID ? -1 : (entry.classID > classID ? 1 : 0);
}

DefaultResourceManager* s_DefaultResourceManager = nullptr;
}

// Hands out the static table itself, in table order and not by ID: 10200 stands after 10213.
const BuiltinResourceRow* GetBuiltinResourceRows(size_t& count)
{
    count = sizeof(kBuiltinRows) / sizeof(kBuiltinRows[0]);
    return kBuiltinRows;
}

void CreateDefaultResourceManager()
{
    // A second call keeps the existing manager together with its entries.
    if (s_DefaultResourceManager == nullptr)
        s_DefaultResourceManager = new DefaultResourceManager();
}

void DestroyDefaultResourceManager()
{
    delete s_DefaultResourceManager;
    // Resetting the pointer lets a later create call build a new manager, which has no entries
    // until InitializeBuiltinResources fills it. References obtained earlier are dead from here
    // on.
    s_DefaultResourceManager = nullptr;
}

bool HasDefaultResourceManager()
{
    return s_DefaultResourceManager != nullptr;
}

DefaultResourceManager::DefaultResourceManager()
    : m_Entries(kMemResource)
{
}

void DefaultResourceManager::Clear()
{
    m_Entries.clear();
}

void DefaultResourceManager::AddResource(int64_t localIdentifierInFile, const char* name, const char* className)
{
    BuiltinResourceEntry entry;
    // Only the pointer is kept, so the string has to outlive the entry; the literals of the table
    // do.
    entry.name = name;
    entry.classID = Object::GetClassIDByName(className);
    entry.localIdentifierInFile = localIdentifierInFile;
    entry.instanceID = GetPersistentManagerServices().InstanceIDForLocalID(m_ResourceFile.c_str(), localIdentifierInFile);
    // Appended without regard to order, so lookups have to wait for SortEntries.
    m_Entries.push_back(entry);
}

void DefaultResourceManager::SortEntries()
{
    // Uses the same comparison as LowerBound; sorting by any other rule would make the binary
    // search miss entries.
    std::sort(m_Entries.begin(), m_Entries.end(), [](const BuiltinResourceEntry& a, const BuiltinResourceEntry& b) {
        return CompareKey(a, b.name, b.classID) < 0;
    });
}

// Gives the index of the first entry not below (name, classID), or the size when there is none.
// The result need not match: with ("a", 1) and ("a", 5) stored, ("a", 3) gives index 1, so callers
// compare the entry they get.
size_t DefaultResourceManager::LowerBound(const char* name, int classID) const
{
    const BuiltinResourceEntry* first = std::lower_bound(
        m_Entries.begin(), m_Entries.end(), name,
        [classID](const BuiltinResourceEntry& entry, const char* key) { return CompareKey(entry, key, classID) < 0; });
    return static_cast<size_t>(first - m_Entries.begin());
}

int DefaultResourceManager::GetResourceInstanceID(int classID, const char* name) const
{
    // strcmp cannot take a null name, so it is answered here with 0, the same result as for an
    // unknown resource.
    if (name == nullptr)
        return 0;
    const size_t low = LowerBound(name, classID);
    if (low < m_Entries.size() && CompareKey(m_Entries[low], name, classID) == 0)
        return m_Entries[low].instanceID;
    return 0;
}

int DefaultResourceManager::BeginStandIn(const char* name, int classID, int64_t localIdentifierInFile, int instanceID)
{
    const size_t at = LowerBound(name, classID);
    if (at < m_Entries.size() && CompareKey(m_Entries[at], name, classID) == 0)
    {
        const int previous = m_Entries[at].instanceID;
        // Only the instance ID changes here; localIdentifierInFile is used just for a new entry.
        m_Entries[at].instanceID = instanceID;
        return previous;
    }
    BuiltinResourceEntry entry;
    entry.name = name;
    entry.classID = classID;
    entry.localIdentifierInFile = localIdentifierInFile;
    entry.instanceID = instanceID;
    // Inserting at the lower bound keeps the list sorted, so no new sort is needed.
    m_Entries.insert(m_Entries.begin() + at, entry);
    return 0;
}

void DefaultResourceManager::EndStandIn(const char* name, int classID, int previousInstanceID)
{
    const size_t at = LowerBound(name, classID);
    // The entry may be gone, for instance after Clear; then there is nothing to restore.
    if (at == m_Entries.size() || CompareKey(m_Entries[at], name, classID) != 0)
        return;
    // A previous ID of 0 means that BeginStandIn inserted the entry, so it is removed instead of
    // restored.
    if (previousInstanceID != 0)
        m_Entries[at].instanceID = previousInstanceID;
    else
        m_Entries.erase(m_Entries.begin() + at);
}

Object* DefaultResourceManager::GetResource(int classID, const char* name) const
{
    const int instanceID = GetResourceInstanceID(classID, name);
    Object* object = DereferenceInstanceID(instanceID, kDereferenceMainThread);
    // An object of a derived class is accepted too. One of an unrelated class is reported in the
    // same way as a missing one.
    if (object != nullptr && Object::IsDerivedFromClassID(object->GetClassID(), classID))
        return object;

    EngineString message("The resource ");
    // A null name gets this far as well, because the lookup only turned it into ID 0.
    message += name != nullptr ? name : "";
    message += " could not be loaded from the resource file!";
    ErrorString(message.c_str());
    // Said once: where the built-in resources come from, so a project whose
    // data lacks them knows what to make.
    static bool s_ToldWhere = false;
    // The flag is shared by all calls, so the hint appears once per run, while the error above is
    // logged at each failure.
    if (!s_ToldWhere)
    {
        s_ToldWhere = true;
        LogString("The built-in resources are read from the data's \"orvix default resources\" file, which the data "
                  "builder writes from the engine's Assets/DefaultResources/.");
    }
    return nullptr;
}

DefaultResourceManager& GetDefaultResourceManager()
{
    // Reachable before the start-up registry ran (tests, tools).
    CreateDefaultResourceManager();
    // The reference holds until DestroyDefaultResourceManager; a manager created by this call is
    // still empty.
    return *s_DefaultResourceManager;
}

void InitializeBuiltinResources()
{
    DefaultResourceManager& manager = GetDefaultResourceManager();
    manager.Clear();
    // Has to precede the loop, since AddResource asks for each instance ID with the file name held
    // at that moment.
    manager.SetResourceFile(kBuiltinResourcesPathName);
    for (const BuiltinResourceRow& row : kBuiltinRows)
        manager.AddResource(row.localID, row.name, row.className);
    manager.SortEntries();
}

#pragma once
#include <functional>
#include <map>
#include "Runtime/Core/Managers/GameManager.h"
#include "Runtime/Core/Utilities/Strings/EngineString.h"
#include "Runtime/Serialization/Transfer/SerializeMacros.h"

class Shader;

// Class 94, global manager 4: the shaders of the build by the name their
// source declares. Several shaders may share a name.
class ScriptMapper : public GlobalGameManager
{
public:
    // Instance ID -> shader name; what files hold.
    typedef std::map<int, EngineString> ObjectToName;
    // Name -> instance IDs, names compared byte-wise; rebuilt from ObjectToName.
    // Compared with std::less<>, so that a look-up by a C string builds no key.
    typedef std::multimap<EngineString, int, std::less<>> NameToObject;

    explicit ScriptMapper(MemLabelIdentifier label);

    ORVIX_DECLARE_CLASS_ID(ScriptMapper)
    DECLARE_OBJECT_SERIALIZE()

    // The loaded shader of that name (or of the name an old name was
    // renamed to); null when none resolves.
    Shader* LookupShaderByName(const char* name) const;

    // Adds or renames an entry.
    void AddShader(int instanceID, const char* name);
    const ObjectToName& GetShaders() const { return m_ObjectToName; }
    bool GetPreloadShaders() const { return m_PreloadShaders; }
    void SetPreloadShaders(bool preload) { m_PreloadShaders = preload; }

private:
    Shader* FindByExactName(const char* name) const;
    void RebuildNameMap();

    ObjectToName m_ObjectToName;
    NameToObject m_NameToObject;
    bool m_PreloadShaders;
};

// Null when mainData has none.
ScriptMapper* GetScriptMapperPtr();

void RegisterClass_ScriptMapper();

#pragma once
#include "Runtime/Core/Objects/NamedObject.h"
#include "Runtime/Core/Utilities/Strings/EngineString.h"
#include "Runtime/Serialization/Transfer/SerializeMacros.h"

// Class 49: a plain text (or raw bytes) resource and the path it came from;
// the base of the script asset and of shader assets.
class TextAsset : public NamedObject
{
public:
    explicit TextAsset(MemLabelIdentifier label);

    ORVIX_DECLARE_CLASS_ID(TextAsset)
    void OnCreatedOrLoaded(AwakeFromLoadMode) override {}
    DECLARE_OBJECT_SERIALIZE()

    // Stores the bytes. Unless keepBinary, text that is not valid UTF-8 is
    // rebuilt from the bytes of value 0-126 only. Always true.
    virtual bool SetScript(const EngineString& bytes, bool keepBinary);
    bool SetScriptText(const EngineString& bytes) { return SetScript(bytes, false); }
    // The script asset's class name; empty for a text asset.
    virtual const EngineString& GetScriptClassName() const;
    // Stores the bytes as they are (shader sources).
    void SetScriptRaw(const EngineString& bytes) { m_Script = bytes; }

    const EngineString& GetScript() const { return m_Script; }
    const EngineString& GetPathName() const { return m_PathName; }
    void SetPathName(const char* path) { m_PathName = path; }

protected:
    EngineString m_Script;   // the text or the raw bytes
    EngineString m_PathName; // may be empty
};

// True for valid UTF-8 (what the runtime turns into a managed string).
bool IsValidUtf8(const char* bytes, size_t length);

void RegisterClass_TextAsset();

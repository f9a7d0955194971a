#pragma once
#include <map>
#include <string>
#include <vector>
#include "Runtime/Core/Objects/NamedObject.h"
#include "Runtime/Serialization/Transfer/SerializeMacros.h"
#include "Runtime/Shaders/ShaderKeywords.h"

class Shader;

// Class 200: per shader, the variants (a pass type and a keyword set) a game
// will draw, so that it can make their device programs while loading
// instead of in the middle of a frame.
class ShaderVariantCollection : public NamedObject
{
public:
    struct VariantInfo
    {
        KeywordMask keywords;
        int passType; // light mode 0-11

        // By pass type, then by the mask read as a 128-bit number (word 3 highest).
        bool operator<(const VariantInfo& other) const;
        bool operator==(const VariantInfo& other) const;
    };
    struct ShaderInfo
    {
        std::vector<VariantInfo> variants; // sorted, no repeats
    };
    // Keyed by the shader's instance ID.
    typedef std::map<int, ShaderInfo> ShaderMap;

    explicit ShaderVariantCollection(MemLabelIdentifier label);
    ~ShaderVariantCollection() override;

    ORVIX_DECLARE_CLASS_ID(ShaderVariantCollection)
    DECLARE_OBJECT_SERIALIZE()

    // False for a pass type outside 0-11 or a null shader; otherwise true
    // when the variant was not there and is now.
    bool Add(Shader* shader, int passType, const KeywordMask& keywords);
    // True when the variant was there and is removed; the shader's entry stays.
    bool Remove(Shader* shader, int passType, const KeywordMask& keywords);
    bool Contains(Shader* shader, int passType, const KeywordMask& keywords) const;
    void Clear();

    int GetShaderCount() const { return static_cast<int>(m_Shaders.size()); }
    int GetVariantCount() const;
    bool IsWarmedUp() const { return m_IsWarmedUp; }
    const ShaderMap& GetShaders() const { return m_Shaders; }

    // Draws each listed variant once off screen; once until the next change.
    void WarmUp();

private:
    ShaderMap m_Shaders;
    bool m_IsWarmedUp; // not stored
};

// Names trimmed of blanks and tabs at both ends; empty ones set nothing.
// Keywords not registered yet are registered.
KeywordMask KeywordMaskFromNames(const std::vector<std::string>& names);

void RegisterClass_ShaderVariantCollection();

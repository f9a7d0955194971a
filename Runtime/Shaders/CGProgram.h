#pragma once
#include "Runtime/Scene/Scripting/TextAsset.h"

// Class 109: a text asset holding program source. Its two own strings are
// empty at creation and never stored: it reads and writes exactly what a
// text asset does.
class CGProgram : public TextAsset
{
public:
    explicit CGProgram(MemLabelIdentifier label);

    ORVIX_DECLARE_CLASS_ID(CGProgram)
    // The second of its own strings.
    const EngineString& GetScriptClassName() const override { return m_ScriptClassName; }

private:
    EngineString m_ProgramText;     // not serialized
    EngineString m_ScriptClassName; // not serialized
};

void RegisterClass_CGProgram();

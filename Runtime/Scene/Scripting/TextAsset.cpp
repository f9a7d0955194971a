/*
 * Holds text or raw bytes as an asset, serializes them with their path and registers the class.
 * SetScript decides what is stored: the bytes go in unchanged when the caller asks for binary or
 * IsValidUtf8 accepts them, and otherwise only a filtered copy does. Transfer runs no such check
 * on m_Script.
 */
#include "Runtime/Scene/Scripting/TextAsset.h"

#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"

namespace
{
Object* TextAssetFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<TextAsset>(label);
}
}

bool IsValidUtf8(const char* bytes, size_t length)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes);
    size_t i = 0;
    while (i < length)
    {
        const unsigned char c = p[i];
        if (c < 0x80)
        {
            ++i;
            continue;
        }
        size_t extra;
        uint32_t code;
        if ((c & 0xE0) == 0xC0)
        {
            extra = 1;
            code = c & 0x1F;
        }
        else if ((c & 0xF0) == 0xE0)
        {
            extra = 2;
            code = c & 0x0F;
        }
        else if ((c & 0xF8) == 0xF0)
        {
            extra = 3;
            code = c & 0x07;
        }
        else
            return false;
        // The last continuation byte sits at i + extra, so a sequence cut off by the end of the
        // data is refused before anything past it is read.
        if (i + extra >= length)
            return false;
        for (size_t k = 1; k <= extra; ++k)
        {
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
            // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC. C0 80 would
            // give 0, below the two-byte minimum of 0x80, and is refused below.
            code = (code << 6) | (p[i + k] & 0x3F);
        }
        // Overlong forms, surrogates and values past the last code point are not text.
        static const uint32_t kSmallest[4] = {0, 0x80, 0x800, 0x10000};
        if (code < kSmallest[extra] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
            return false;
        i += extra + 1;
    }
    return true;
}

TextAsset::TextAsset(MemLabelIdentifier label)
    : NamedObject(label)
{
}

bool TextAsset::SetScript(const EngineString& bytes, bool keepBinary)
{
    if (keepBinary || IsValidUtf8(bytes.data(), bytes.size()))
    {
        m_Script = bytes;
        return true;
    }
    // Text the scripts could not read as a string keeps its 7-bit bytes only.
    m_Script.clear();
    for (char c : bytes)
    {
        // The cast matters where char is signed: bytes from 0x80 up would be negative and pass the
        // test. 41 FF 42 becomes "AB".
        if (static_cast<unsigned char>(c) <= 126)
            m_Script += c;
    }
    return true;
}

const EngineString& TextAsset::GetScriptClassName() const
{
    // Never deleted, so the returned reference stays valid even during static destruction.
    static const EngineString* empty = new EngineString();
    return *empty;
}

template<class TransferFunction>
void TextAsset::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_Script, "m_Script");
    transfer.Transfer(m_PathName, "m_PathName");
}
IMPLEMENT_OBJECT_SERIALIZE(TextAsset)
INSTANTIATE_OBJECT_TRANSFER(TextAsset)

void RegisterClass_TextAsset()
{
    if (Object::GetClassRecord(ClassID_NamedObject) == nullptr)
        RegisterClassByID(ClassID_NamedObject);
    Object::RegisterClass(ClassID_TextAsset, ClassID_NamedObject, "TextAsset", sizeof(TextAsset), TextAssetFactory, false,
                          false);
}

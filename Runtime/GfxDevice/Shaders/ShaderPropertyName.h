#pragma once

// Shader property names as small integers. Ordinary names get consecutive
// indices from 0 in the order they are first seen; the engine's built-in
// parameter names (BuiltinShaderParams.h) carry their kind in the top two
// bits and their index in the device's built-in table in the low 30 bits, so
// a program bound to a built-in reads it straight from the device. -1 stands
// for no name (its top bits look like a texture tag, so every test of the
// tag excludes it first).
namespace FastPropertyName
{
enum BuiltinKind
{
    kBuiltinKindNone = 0,
    kBuiltinKindVector = 1,  // tag 0x40000000
    kBuiltinKindMatrix = 2,  // tag 0x80000000
    kBuiltinKindTexture = 3  // tag 0xC0000000
};

enum : unsigned
{
    kBuiltinKindShift = 30,
    kBuiltinIndexMask = 0x3FFFFFFFu
};

// The index of the name; -1 for a null or empty name.
int Intern(const char* name);
// The text of an index: "<noninit>" for -1 and for an own index not given
// out yet; a built-in reads back as its table's primary name.
const char* NameOf(int index);
// The 28-bit name hash animation bindings store: CRC-32 of the text, low 28 bits.
int NameHash(const char* name);
// The name interned so far with that hash (the last in name order); -1 for none.
int FindByHash(int hash);

inline int GetBuiltinKind(int index)
{
    return index == -1 ? kBuiltinKindNone : static_cast<int>(static_cast<unsigned>(index) >> kBuiltinKindShift);
}
inline bool IsBuiltin(int index)
{
    return GetBuiltinKind(index) != kBuiltinKindNone;
}
inline int GetBuiltinIndex(int index)
{
    return static_cast<int>(static_cast<unsigned>(index) & kBuiltinIndexMask);
}
inline int MakeBuiltin(int kind, int builtinIndex)
{
    return static_cast<int>((static_cast<unsigned>(kind) << kBuiltinKindShift) |
                            (static_cast<unsigned>(builtinIndex) & kBuiltinIndexMask));
}
}

#pragma once

// Shader property names as small integers. Ordinary names get consecutive
// indices from 0 in the order they are first seen; the engine's built-in
// parameter names (BuiltinShaderParams.h) get an index tagged with their
// kind and their index in the device's built-in block, so a program bound to
// a built-in reads it straight from the device. -1 stands for no name.
namespace FastPropertyName
{
enum BuiltinKind
{
    kBuiltinKindNone = 0,
    kBuiltinKindVector = 1,
    kBuiltinKindMatrix = 2,
    kBuiltinKindTexture = 3,
    kBuiltinKindPerDrawMatrix = 4
};

enum
{
    kBuiltinTag = 1 << 30,
    kBuiltinKindShift = 24,
    kBuiltinIndexMask = 0xFFFF
};

// The index of the name; -1 for a null or empty name.
int Intern(const char* name);
// The text of an index ("" when unknown).
const char* NameOf(int index);

inline bool IsBuiltin(int index)
{
    return index >= 0 && (index & kBuiltinTag) != 0;
}
inline int GetBuiltinKind(int index)
{
    return IsBuiltin(index) ? (index >> kBuiltinKindShift) & 0xF : kBuiltinKindNone;
}
inline int GetBuiltinIndex(int index)
{
    return index & kBuiltinIndexMask;
}
inline int MakeBuiltin(int kind, int builtinIndex)
{
    return kBuiltinTag | (kind << kBuiltinKindShift) | builtinIndex;
}
}

/*
 * Translates key codes to names and back through two process-wide maps. The code-to-name map is
 * filled first, from a fixed list and from generated patterns, and the name-to-code map is then
 * derived from it, so both hold the same pairs. Each lookup first makes sure the tables exist, so
 * callers need no set-up call. Freeing the tables also clears the built flag, and a later lookup
 * builds them again.
 */
#include "Runtime/Scene/Input/KeyCodes.h"

#include <cstdio>
#include <map>
#include <new>

#include "Runtime/Core/Allocator/STLAllocator.h"
#include "Runtime/Core/Memory/MemoryManager.h"

namespace
{
// Ordered by code; the reverse fill in BuildKeyNameTables relies on that order.
typedef std::map<int, EngineString, std::less<int>, stl_allocator<std::pair<const int, EngineString>, kMemInput> >
    KeyToNameMap;
typedef std::map<EngineString, int, std::less<EngineString>,
                 stl_allocator<std::pair<const EngineString, int>, kMemInput> >
    NameToKeyMap;

struct KeyName
{
    int code;
    const char* name;
};

// The irregular names; letters, "world" keys, mouse buttons and joystick
// buttons follow a pattern and are generated.
const KeyName kFixedKeyNames[] = {
    {8, "backspace"}, {9, "tab"}, {12, "clear"}, {13, "return"}, {19, "pause"}, {27, "escape"},
    {32, "space"}, {33, "!"}, {34, "\""}, {35, "#"}, {36, "$"}, {38, "&"}, {39, "'"}, {40, "("},
    {41, ")"}, {42, "*"}, {43, "+"}, {44, ","}, {45, "-"}, {46, "."}, {47, "/"},
    {48, "0"}, {49, "1"}, {50, "2"}, {51, "3"}, {52, "4"}, {53, "5"}, {54, "6"}, {55, "7"}, {56, "8"}, {57, "9"},
    {58, ":"}, {59, ";"}, {60, "<"}, {61, "="}, {62, ">"}, {63, "?"}, {64, "@"},
    {91, "["}, {92, "\\"}, {93, "]"}, {94, "^"}, {95, "_"}, {96, "`"},
    {127, "delete"},
    {256, "[0]"}, {257, "[1]"}, {258, "[2]"}, {259, "[3]"}, {260, "[4]"}, {261, "[5]"}, {262, "[6]"},
    {263, "[7]"}, {264, "[8]"}, {265, "[9]"}, {266, "[.]"}, {267, "[/]"}, {268, "[*]"}, {269, "[-]"},
    {270, "[+]"}, {271, "enter"}, {272, "equals"},
    {273, "up"}, {274, "down"}, {275, "right"}, {276, "left"},
    {277, "insert"}, {278, "home"}, {279, "end"}, {280, "page up"}, {281, "page down"},
    {282, "f1"}, {283, "f2"}, {284, "f3"}, {285, "f4"}, {286, "f5"}, {287, "f6"}, {288, "f7"}, {289, "f8"},
    {290, "f9"}, {291, "f10"}, {292, "f11"}, {293, "f12"}, {294, "f13"}, {295, "f14"}, {296, "f15"},
    {300, "numlock"}, {301, "caps lock"}, {302, "scroll lock"},
    {303, "right shift"}, {304, "left shift"}, {305, "right ctrl"}, {306, "left ctrl"},
    {307, "right alt"}, {308, "left alt"}, {309, "right cmd"}, {310, "left cmd"},
    {311, "left super"}, {312, "right super"}, {313, "alt gr"}, {314, "compose"}, {315, "help"},
    {316, "print screen"}, {317, "sys req"}, {318, "break"}, {319, "menu"}, {320, "power"},
    {321, "euro"}, {322, "undo"},
};

// The range ends at 160 + 95 = 255, just below "[0]" at 256. The generated names are written after
// the fixed ones, so a larger count would overwrite keypad names.
const int kWorldKeyCode = 160; // "world 0" to "world 95"
const int kWorldKeyCount = 96;

KeyToNameMap* s_KeyToName = nullptr;
NameToKeyMap* s_NameToKey = nullptr;
// Set only after both maps are completely filled; a failed allocation leaves it false and the next
// lookup tries again.
bool s_TablesBuilt = false;

// Placement new on labelled memory: what is made here has to be released through DeleteInInput,
// not with delete.
template<class T>
T* NewInInput()
{
    void* memory = MallocInternal(sizeof(T), 16, kMemInput, 0, "", __LINE__);
    return memory ? new (memory) T() : nullptr;
}

// The destructor runs before the memory goes back because it releases the map's nodes. Nulling the
// caller's pointer makes a second call do nothing and lets BuildKeyNameTables allocate afresh.
template<class T>
void DeleteInInput(T*& p)
{
    if (p == nullptr)
        return;
    p->~T();
    FreeWithLabel(p, kMemInput);
    p = nullptr;
}

void EnsureTables()
{
    if (!s_TablesBuilt)
        BuildKeyNameTables();
}
}

void BuildKeyNameTables()
{
    if (s_TablesBuilt)
        return;
    // Each map is made only when missing, so a retry after one failed allocation keeps the map
    // that succeeded.
    if (s_KeyToName == nullptr)
        s_KeyToName = NewInInput<KeyToNameMap>();
    if (s_NameToKey == nullptr)
        s_NameToKey = NewInInput<NameToKeyMap>();
    if (s_KeyToName == nullptr || s_NameToKey == nullptr)
        return; // out of memory was reported; names read as unknown

    KeyToNameMap& keyToName = *s_KeyToName;
    for (const KeyName& key : kFixedKeyNames)
        keyToName[key.code] = key.name;

    // The longest generated name, "joystick 11 button 19", takes 22 bytes with its terminator.
    char name[64];
    // A letter's code is its character value, 97 to 122, which fits the gap between "`" (96) and
    // "delete" (127).
    for (char letter = 'a'; letter <= 'z'; ++letter)
    {
        name[0] = letter;
        name[1] = '\0';
        keyToName[letter] = name;
    }
    for (int i = 0; i < kWorldKeyCount; ++i)
    {
        snprintf(name, sizeof(name), "world %d", i);
        keyToName[kWorldKeyCode + i] = name;
    }
    for (int b = 0; b < kMouseButtonCount; ++b)
    {
        snprintf(name, sizeof(name), "mouse %d", b);
        keyToName[kMouseButtonKeyCode + b] = name;
    }
    // Index 0 stands for any joystick, hence the inclusive upper bound. Joystick 3 button 4 gets
    // 330 + 20 * 3 + 4 = 394, and the last one, joystick 11 button 19, gets 569, which is
    // kKeyCodeCount - 1.
    for (int j = 0; j <= kJoystickCount; ++j)
    {
        for (int b = 0; b < kJoystickButtonCount; ++b)
        {
            if (j == 0)
                snprintf(name, sizeof(name), "joystick button %d", b);
            else
                snprintf(name, sizeof(name), "joystick %d button %d", j, b);
            keyToName[kJoystickButtonKeyCode + kJoystickButtonCount * j + b] = name;
        }
    }

    // Walking codes upwards: a name given twice would keep its highest code.
    NameToKeyMap& nameToKey = *s_NameToKey;
    nameToKey.clear();
    for (KeyToNameMap::const_iterator it = keyToName.begin(); it != keyToName.end(); ++it)
        nameToKey[it->second] = it->first;
    s_TablesBuilt = true;
}

void FreeKeyNameTables()
{
    DeleteInInput(s_KeyToName);
    DeleteInInput(s_NameToKey);
    s_TablesBuilt = false;
}

int StringToKey(const char* name)
{
    // Has to come before the null test on the map, which is also null before the first build.
    EnsureTables();
    if (name == nullptr || s_NameToKey == nullptr)
        return 0;
    NameToKeyMap::const_iterator it = s_NameToKey->find(EngineString(name));
    return it != s_NameToKey->end() ? it->second : 0;
}

EngineString KeyToString(int code)
{
    EnsureTables();
    if (s_KeyToName == nullptr)
        return EngineString();
    // Uses find rather than operator[], which would insert an empty name for an unknown code and
    // so change GetNamedKeyCount.
    KeyToNameMap::const_iterator it = s_KeyToName->find(code);
    return it != s_KeyToName->end() ? it->second : EngineString();
}

int GetNamedKeyCount()
{
    EnsureTables();
    return s_KeyToName ? static_cast<int>(s_KeyToName->size()) : 0;
}

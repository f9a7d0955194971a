#pragma once
#include <map>
#include <string>
#include <vector>
#include "Runtime/Core/Math/Rect.h"

class GUIState;

// The controls one object (or one window) asked IDs for, in order, so the
// same control gets the same ID in every event and every frame. During key
// downs it also notes the focusable neighbours of the keyboard control, for Tab.
class IDList
{
public:
    struct Entry
    {
        int hint;
        int id;
        bool focusable;
        Rectf rect; // (-1, -1, -1, -1) until a rect is recorded
    };

    IDList();

    // Resets the focus bookkeeping; the entries stay.
    void BeginOnGUI();
    // -1 during a used event.
    int GetNext(GUIState& state, int hint, int focusType);
    int GetNext(GUIState& state, int hint, int focusType, const Rectf& rect);

    // The bookkeeping Tab reads (-1: unknown).
    int m_FirstFocusable;
    int m_LastFocusable;
    int m_BeforeKeyboardControl;
    int m_AfterKeyboardControl;
    bool m_HasKeyboardControl;

    const std::vector<Entry>& GetEntries() const { return m_Entries; }

private:
    int CalculateNextFromHintList(GUIState& state, int hint, bool focusable);

    enum
    {
        kLookingForKeyboardControl = 1,
        kFoundKeyboardControl = 2,
        kFoundNext = 3
    };
    int m_SearchState;
    std::vector<Entry> m_Entries; // never shrunk while the owner lives
    size_t m_Position;            // the index after the entry last handed out
};

// Control names (GUI.SetNextControlName) to (ID, window ID; -1 outside windows).
class NamedKeyControlList
{
public:
    struct Control
    {
        int id;
        int windowID;
    };
    // A name moves to a new ID; an ID keeps only its newest name.
    void Add(const std::string& name, int id, int windowID);
    const Control* Find(const std::string& name) const;
    // The first name (in name order) of the control, or empty.
    std::string GetNameOf(int id) const;

private:
    std::map<std::string, Control> m_Controls;
};

// Focus types 1 and above 2 take keyboard focus; 2 (passive) takes no name.
inline bool IsFocusableFocusType(int focusType)
{
    return focusType == 1 || focusType > 2;
}

/*
 * Builds the 134 curve names once, in the index order of the header, and answers two questions
 * from that table: the name of an index, and the index behind a name's CRC32. The constructor
 * writes the names group by group, hashes the finished strings, then sorts a separate list of ID
 * and index pairs. Lookup by index reads the names directly, while lookup by ID searches the
 * sorted list.
 */
#include "Runtime/Animation/Kernel/Clips/AnimationSetCurveNames.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include "Runtime/Animation/Kernel/Human/HumanBody.h"
#include "Runtime/Core/Utilities/Hashing/CRC32.h"

namespace trovel
{
namespace
{
enum { kCurveNameCapacity = 128 };

struct CurveNameEntry
{
    int32_t index;
    uint32_t id;
};

// Appends with the bound of the buffer; the last character stays zero.
void AppendCurveName(char* buffer, const char* text)
{
    // The text already in the buffer must be zero-terminated. It is at most 127 characters long,
    // so the room computed next cannot wrap below zero.
    const size_t used = std::strlen(buffer);
    const size_t room = kCurveNameCapacity - 1 - used;
    std::strncat(buffer, text, room);
    buffer[kCurveNameCapacity - 1] = '\0';
}

// Built on first use (a function-local static, so once and thread-safe);
// read-only afterwards.
struct AnimationSetCurveNames
{
    char names[kAnimationSetCurveCount][kCurveNameCapacity];
    CurveNameEntry entries[kAnimationSetCurveCount]; // by ID, ascending

    AnimationSetCurveNames()
    {
        // AppendCurveName measures the existing text first, so each name has to start as an empty
        // string.
        std::memset(names, 0, sizeof(names));
        static const char* const kComponentSuffixes[7] = {"T.x", "T.y", "T.z", "Q.x", "Q.y", "Q.z", "Q.w"};
        // Runs on through all the groups, so the order of the loops is the index layout. The
        // fourth suffix of goal 1 lands at 14 + 7 + 3 = 24.
        int index = 0;
        for (const char* stem : {"Motion", "Root"})
            for (const char* suffix : kComponentSuffixes)
            {
                AppendCurveName(names[index], stem);
                AppendCurveName(names[index++], suffix);
            }
        for (int goal = 0; goal < kHumanGoalCount; ++goal)
            for (const char* suffix : kComponentSuffixes)
            {
                AppendCurveName(names[index], GetHumanBoneName(GetGoalBone(goal, 0)));
                AppendCurveName(names[index++], suffix);
            }
        for (int muscle = 0; muscle < kBodyMuscleCount; ++muscle)
            AppendCurveName(names[index++], GetBodyMuscleName(muscle));
        for (const char* hand : {"LeftHand.", "RightHand."})
            for (int muscle = 0; muscle < kHandMuscleCount; ++muscle)
            {
                AppendCurveName(names[index], hand);
                AppendCurveName(names[index], GetFingerName(muscle / kFingerMuscleKindCount));
                AppendCurveName(names[index], ".");
                AppendCurveName(names[index++], GetFingerMuscleName(muscle % kFingerMuscleKindCount));
            }

        // Each entry carries its index because the sort below loses the position.
        for (int i = 0; i < kAnimationSetCurveCount; ++i)
            entries[i] = {i, ComputeCRC32(names[i], std::strlen(names[i]))};
        std::sort(entries, entries + kAnimationSetCurveCount,
                  [](const CurveNameEntry& a, const CurveNameEntry& b) { return a.id < b.id; });
    }
};

const AnimationSetCurveNames& GetAnimationSetCurveNames()
{
    static const AnimationSetCurveNames table;
    return table;
}
}

const char* GetAnimationSetCurveName(int32_t index)
{
    return index >= 0 && index < kAnimationSetCurveCount ? GetAnimationSetCurveNames().names[index] : "";
}

int32_t FindAnimationSetCurveIndex(uint32_t id)
{
    const AnimationSetCurveNames& table = GetAnimationSetCurveNames();
    const CurveNameEntry* end = table.entries + kAnimationSetCurveCount;
    const CurveNameEntry* at =
        std::lower_bound(table.entries, end, id, [](const CurveNameEntry& e, uint32_t key) { return e.id < key; });
    // The search yields the first ID not below the key, which for an unknown name is a different
    // ID or the end.
    return at != end && at->id == id ? at->index : -1;
}
}

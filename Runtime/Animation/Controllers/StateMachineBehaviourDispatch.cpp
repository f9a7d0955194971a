/*
 * Delivers a state-machine message to the behaviours of one state on one layer. The dispatcher
 * finds the state's range by binary search, walks its part of the index array and hands each
 * behaviour to the invoker with a message-cache entry. The two hook slots hold the functions that
 * the scripting module installs.
 */
#include "Runtime/Animation/Controllers/StateMachineBehaviourDispatch.h"

#include <algorithm>
#include "Runtime/Animation/Controllers/RuntimeAnimatorController.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/Strings/Word.h"

namespace
{
// The line the warning about an unknown message has always carried.
const int kUnknownMessageLine = 58;
}

ORVIX_DEFINE_HOOK_SLOT(BehaviourMethodCall, BehaviourMethodCall)
ORVIX_DEFINE_HOOK_SLOT(BehaviourSharedQuery, BehaviourSharedQuery)

BehaviourMethodCall GetBehaviourMethodCall() { return GetBehaviourMethodCallHook().Get(); }

BehaviourSharedQuery GetBehaviourSharedQuery() { return GetBehaviourSharedQueryHook().Get(); }

// Bit n maps to entry 21 + n, so 8 (bit 3) gives 24. A combination such as 3 matches no case and
// gives -1.
int GetBehaviourMessageCacheEntry(int32_t message)
{
    switch (message)
    {
        case 1: return 21;
        case 2: return 22;
        case 4: return 23;
        case 8: return 24;
        case 16: return 25;
        case 32: return 26;
        case 64: return 27;
        default: return -1;
    }
}

bool DispatchBehaviourMessage(const StateMachineBehaviourVectorDescription& description, uint32_t stateID,
                              int32_t layerIndex, int32_t message, StateMachineBehaviourInvoker& invoker)
{
    typedef std::pair<StateKey, StateRange> RangeEntry;
    const std::vector<RangeEntry>& ranges = description.m_StateMachineBehaviourRanges;
    StateKey key;
    key.m_StateID = stateID;
    key.m_LayerIndex = layerIndex;
    // The search relies on the ranges being in ascending StateKey order; nothing here sorts them.
    // It yields the first key not below the wanted one, so the equality test is needed: with
    // states 5 and 9 on layer 0, looking for 7 lands on 9.
    std::vector<RangeEntry>::const_iterator it = std::lower_bound(
        ranges.begin(), ranges.end(), key, [](const RangeEntry& entry, const StateKey& k) { return entry.first < k; });
    if (it == ranges.end() || !(it->first == key))
        return false;
    const dynamic_array<uint32_t>& indices = description.m_StateMachineBehaviourIndices;
    bool ran = false;
    // The 64-bit sum cannot wrap, and the loop also stops at the end of the index array, so a
    // range reaching past it is cut short.
    const uint64_t end = uint64_t(it->second.m_StartIndex) + it->second.m_Count;
    for (uint64_t i = it->second.m_StartIndex; i < end && i < indices.size(); ++i)
    {
        // Asked again before each call because the previous behaviour may have ended the Animator.
        // Methods that already ran still count in the result.
        if (!invoker.IsAnimatorValid())
            break;
        const uint32_t behaviour = indices[size_t(i)];
        if (behaviour >= invoker.GetBehaviourCount())
            continue;
        const int entry = GetBehaviourMessageCacheEntry(message);
        // The check sits inside the loop, so an unknown message warns once per behaviour index in
        // range, and not at all for a state without behaviours.
        if (entry < 0)
        {
            ReportMessageAtLine(Format("Unknow Message ID: %x", message).c_str(), kLogModeWarning, kUnknownMessageLine,
                                invoker.GetContextInstanceID());
            continue;
        }
        if (invoker.InvokeBehaviour(behaviour, entry))
            ran = true;
    }
    return ran;
}

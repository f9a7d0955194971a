using System.Collections.Generic;
using OrvixEngine;

// Waits kept per length: a wait's length is read when it is yielded, so one
// object serves every coroutine that waits as long, and the turn flow's waits
// make no garbage once each length has been seen.
public static class Waits
{
    // Lengths computed at run time could be many: past this, waits are made.
    const int kMostKept = 64;

    static readonly Dictionary<float, WaitForSeconds> s_Kept = new Dictionary<float, WaitForSeconds>();

    public static WaitForSeconds Seconds(float seconds)
    {
        WaitForSeconds wait;
        if (s_Kept.TryGetValue(seconds, out wait))
            return wait;
        wait = new WaitForSeconds(seconds);
        if (s_Kept.Count < kMostKept)
            s_Kept.Add(seconds, wait);
        return wait;
    }
}

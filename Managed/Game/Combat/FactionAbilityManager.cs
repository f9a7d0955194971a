using System;
using System.Collections.Generic;
using OrvixEngine;

// Faction abilities and the energy pools that pay for them. Only the
// registration is in place so far.
public class FactionAbilityManager : MonoBehaviour
{
    public List<FactionAbility> abilityCatalogue = new List<FactionAbility>();
    public DurationTimer regenTimer = new DurationTimer(0f, 0f);

    public static FactionAbilityManager instance;

#pragma warning disable 0067 // raised once the rules that own them are in play
    public static event Action onAbilityCleared;
    public static event Action onAbilityCast;
#pragma warning restore 0067

    void Awake()
    {
        instance = this;
    }

    public static void StartRegenTimer() { }
}

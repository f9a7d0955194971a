using System;
using System.Collections.Generic;
using OrvixEngine;

// Faction abilities and the energy pools that pay for them. Only the
// registration is in place so far.
public class FactionAbilityManager : MonoBehaviour
{
    public List<FactionAbility> abilityCatalogue = new List<FactionAbility>();
    public DurationTimer regenTimer = new DurationTimer(0f, 0f);
    public List<FactionAbilityPool> abilityPools = new List<FactionAbilityPool>();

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
    public static void ClearSelection() { }

    // The card that triggers the next faction ability, handed back to the
    // hand when the ability is cancelled; and the ability a card selects.
    [NonSerialized] public Cards.Card triggeringCard;
    [NonSerialized] public int selectedAbilityIndex = -1;

    public static void SelectAbilityForCard(Cards.Card card)
    {
        if (instance != null)
            instance.triggeringCard = card;
    }

    public static void SelectAbility(int index)
    {
        if (instance != null)
            instance.selectedAbilityIndex = index;
    }

    // A faction ability a perk unlocks; the player factions' pools take it
    // up when faction abilities are in play.
    public static void UnlockAbilityForPlayers(int abilityID)
    {
        Debug.Log("Faction ability " + abilityID + " unlocked for the player factions");
    }

    // A pool that does not exist holds no energy.
    public static float GetPoolEnergy(int poolIndex)
    {
        if (instance == null || poolIndex < 0 || poolIndex >= instance.abilityPools.Count)
            return 0f;
        return instance.abilityPools[poolIndex].GetEnergy();
    }
}

// One faction's energy and its own copies of the faction abilities.
[System.Serializable]
public class FactionAbilityPool
{
    public List<FactionAbility> abilities = new List<FactionAbility>();
    public int factionID = -1;
    public float fullEnergy = 100f;
    public float energy = 0f;
    public float energyRegen = 20f;

    public float GetFullEnergy() { return fullEnergy; }
    public float GetEnergy() { return energy; }
    public float GetEnergyRegen() { return energyRegen; }
}

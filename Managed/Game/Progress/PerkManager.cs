using System;
using OrvixEngine;

// The player's perks and the currency that buys them. Only the registration
// is in place so far; a reward with no manager in the scene does nothing.
public partial class PerkManager : MonoBehaviour
{
    public int currency = 0;
    public int currencyReward = 0;
    public int purchasedCount = 0;

    public static PerkManager instance;

#pragma warning disable 0067 // raised once the rules that own them are in play
    public static event Action<int> onPerkCountChanged;
    public static event Action<int> onCurrencyChanged;
    public static event Action<Qorm.Perk> onPerkPurchased;
#pragma warning restore 0067

    public virtual void Init()
    {
        if (instance == null)
            instance = this;
    }

    public static bool IsOn() { return instance != null; }
    public static void GainCurrencyReward() { }
}

namespace Qorm
{
    // One purchasable perk; the catalogue holds the master copies.
    [System.Serializable]
    public class Perk
    {
        public string name;
        public int ID;
        public StatModifier stats = new StatModifier();
        public int abilityDuration = 0;
        public float abilityCost = 5f;
        public int abilityCooldown = 5;
        public int abilityUseLimit = -1;
        public int abilityRange = 5;
        public int abilityAreaRadius = 0;
        public float abilityHPChange = 0f;
        public float abilityAPChange = 0f;
        public int abilityStunTurns = 0;
    }
}

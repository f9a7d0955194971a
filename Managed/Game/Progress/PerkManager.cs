using System;
using System.Collections.Generic;
using OrvixEngine;
using Qorm;

// The player's perks: permanent upgrades bought with a currency won in
// battle, their effect written into the global modifier tables, a level and
// progress counter, and optionally the currency and purchases kept in the
// player preferences. One instance is registered; the static operations act
// on it.
public partial class PerkManager : MonoBehaviour
{
    public List<int> excludedPerkIDs = new List<int>();
    public List<int> prePurchasedPerkIDs = new List<int>();
    public List<Perk> perkList = new List<Perk>();
    public List<int> unlockedFactionAbilityIDs = new List<int>();
    public bool localSetup = false;
    public bool saveToPrefs = false;
    public int currency = 0;
    public int currencyReward = 3;
    public int progress = 0;
    public int level = 1;
    public int purchasedCount = 0;
    [NonSerialized] public bool initialised = false;

    public static PerkManager instance;
    static Dictionary<int, int> levelThresholds;
    // The tables are static and never cleared: a perk's effect goes in once
    // for the run, however many managers initialise with it purchased.
    static readonly HashSet<int> appliedPerkIDs = new HashSet<int>();

    public const string currencyKey = "PerkCurrency";
    public const string progressKey = "PerkProgress";
    public const string perkKeyPrefix = "Perk_";
    public const int highestLevel = 7;

    public static event Action<int> onPerkCountChanged;
    public static event Action<int> onCurrencyChanged;
    public static event Action<Perk> onPerkPurchased;

    void Awake()
    {
        if (instance == null)
            instance = this;
        else if (instance != this)
        {
            Destroy(gameObject);
            return;
        }
        if (!localSetup)
            DontDestroyOnLoad(gameObject);
        Init();
    }

    public virtual void Init()
    {
        if (initialised)
            return;
        initialised = true;
        if (instance == null)
            instance = this;
        if (instance != this)
            return;

        if (localSetup)
        {
            foreach (Perk perk in PerkCatalogue.GetList())
            {
                if (excludedPerkIDs.Contains(perk.ID))
                    continue;
                Perk copy = perk.Clone();
                if (prePurchasedPerkIDs.Contains(perk.ID))
                    copy.purchased = true;
                perkList.Add(copy);
            }
        }
        else
        {
            perkList = PerkCatalogue.GetCopies();
            string clash = PerkCatalogue.FindKeyClash(perkList);
            if (clash != "")
                Debug.LogError("The perks' saved purchases cannot be told apart: " + clash);
            if (saveToPrefs)
                Load();
        }
        foreach (Perk perk in perkList.ToArray())
            if (perk.purchased)
                PurchasePerk(perk, false);
    }

    // --- Queries -------------------------------------------------------------------------

    public static bool IsOn() { return instance != null; }
    public static List<Perk> GetPerkList() { return instance.perkList; }
    public static int GetPerkCount() { return instance.perkList.Count; }
    public static int GetCurrency() { return instance.currency; }
    public static int GetPerkCurrency() { return instance.currency; }
    public static int GetPurchasedCount() { return instance.purchasedCount; }

    public static Perk GetPerk(int perkID)
    {
        return instance.perkList.Find(p => p.ID == perkID);
    }

    public static bool IsPerkPurchased(int perkID)
    {
        Perk perk = GetPerk(perkID);
        return perk != null && perk.purchased;
    }

    public static string GetPerkStatus(int perkID)
    {
        Perk perk = GetPerk(perkID);
        return perk == null ? "No perk with ID " + perkID : perk.GetUnavailableReason();
    }

    public static List<int> GetUnlockedFactionAbilityIDs()
    {
        return instance == null ? new List<int>() : instance.unlockedFactionAbilityIDs;
    }

    public static void RecountPurchased()
    {
        instance.purchasedCount = instance.perkList.FindAll(p => p.purchased).Count;
    }

    // --- Purchases -----------------------------------------------------------------------

    public static string PurchasePerk(int perkID, bool useCurrency)
    {
        Perk perk = GetPerk(perkID);
        return perk == null ? "No perk with ID " + perkID + " to buy" : PurchasePerk(perk, useCurrency);
    }

    public static string PurchasePerk(Perk perk, bool useCurrency)
    {
        string reason = perk.Purchase(useCurrency);
        if (reason != "")
            return reason;
        PerkManager m = instance;
        if (m.saveToPrefs)
            m.Save();
        Raise(onPerkPurchased, perk);
        foreach (Perk other in m.perkList)
            if (!other.purchased && other.prerequisites.Count > 0)
                other.prerequisites.Remove(perk.ID);
        m.purchasedCount += 1;
        Raise(onPerkCountChanged, m.purchasedCount);
        if (appliedPerkIDs.Add(perk.ID))
            ApplyPerkEffect(perk);
        return "";
    }

    static void Raise<T>(Action<T> handlers, T value)
    {
        if (handlers != null)
            handlers(value);
    }

    public static void ApplyPerkEffect(Perk perk)
    {
        switch (perk.type)
        {
            case PerkType.UnitStats:
                foreach (int id in perk.targetIDs)
                    ApplyToUnitModifier(GetOrAddUnitModifier(id), perk);
                break;
            case PerkType.AllUnitStats:
                ApplyToUnitModifier(globalUnitModifier, perk);
                break;
            case PerkType.AbilityStats:
                foreach (int id in perk.targetIDs)
                    ApplyToAbilityModifier(GetOrAddAbilityModifier(id, false), perk);
                break;
            case PerkType.AllAbilityStats:
                ApplyToAbilityModifier(globalAbilityModifier, perk);
                break;
            case PerkType.FactionAbilityStats:
                foreach (int id in perk.targetIDs)
                    ApplyToAbilityModifier(GetOrAddAbilityModifier(id, true), perk);
                break;
            case PerkType.AllFactionAbilityStats:
                ApplyToAbilityModifier(globalFactionAbilityModifier, perk);
                break;
            case PerkType.NewUnitAbility:
                if (perk.targetIDs.Count == 0 && !perk.allUnits)
                {
                    Debug.LogWarning("Perk " + perk.name + " grants an ability to no unit");
                    break;
                }
                if (perk.targetIDs.Count > 0)
                    UnitAbilityManager.GrantAbility(perk.targetIDs[0], perk.abilityID);
                if (perk.allUnits)
                    globalUnitModifier.abilityIDs.Add(perk.abilityID);
                else
                    GetOrAddUnitModifier(perk.targetIDs[0]).abilityIDs.Add(perk.abilityID);
                break;
            case PerkType.NewFactionAbility:
                FactionAbilityManager.UnlockAbilityForPlayers(perk.abilityID);
                instance.unlockedFactionAbilityIDs.Add(perk.abilityID);
                break;
        }
    }

    // --- Currency and progress -----------------------------------------------------------

    // A negative amount is a gain. With saving on, every change is stored at
    // once, not only at the next purchase.
    public static void SpendCurrency(int amount)
    {
        PerkManager m = instance;
        m.currency -= amount;
        if (m.saveToPrefs)
            m.Save();
        Raise(onCurrencyChanged, m.currency);
    }

    public static void GainCurrencyReward()
    {
        if (instance != null)
            SpendCurrency(-instance.currencyReward);
    }

    public static int GetLevelThreshold(int lvl)
    {
        if (levelThresholds == null)
        {
            levelThresholds = new Dictionary<int, int>();
            levelThresholds[1] = 100;
            for (int l = 2; l <= 5; l++)
                levelThresholds[l] = 400 * (l - 2) + 300;
            levelThresholds[6] = 2000;
            levelThresholds[highestLevel] = 3000;
        }
        int need;
        return levelThresholds.TryGetValue(lvl, out need) ? need : -1;
    }

    // One level per step; the highest level keeps whatever comes after it.
    public static void GainProgress(int points)
    {
        PerkManager m = instance;
        int total = m.progress + points;
        while (true)
        {
            if (m.level >= highestLevel)
            {
                m.progress = total;
                return;
            }
            int need = GetLevelThreshold(m.level);
            if (total < need)
            {
                m.progress = total;
                return;
            }
            m.level += 1;
            m.progress = 0;
            total -= need;
        }
    }

    // --- Preferences ---------------------------------------------------------------------

    public static string PerkKey(Perk perk) { return perkKeyPrefix + perk.name; }

    public void Load()
    {
        currency = PlayerPrefs.GetInt(currencyKey, currency);
        foreach (Perk perk in perkList)
            if (PlayerPrefs.GetInt(PerkKey(perk), 0) == 1)
                perk.purchased = true;
    }

    public void Save()
    {
        PlayerPrefs.SetInt(currencyKey, currency);
        PlayerPrefs.SetInt(progressKey, progress);
        foreach (Perk perk in perkList)
            PlayerPrefs.SetInt(PerkKey(perk), perk.purchased ? 1 : 0);
    }

    public void ResetSaved()
    {
        PlayerPrefs.DeleteKey(currencyKey);
        foreach (Perk perk in perkList)
            PlayerPrefs.DeleteKey(PerkKey(perk));
    }
}

namespace Qorm
{
    public enum PerkType
    {
        UnitStats = 0,
        AllUnitStats = 1,
        AbilityStats = 2,
        AllAbilityStats = 3,
        FactionAbilityStats = 4,
        AllFactionAbilityStats = 5,
        NewUnitAbility = 6,
        NewFactionAbility = 7,
    }

    // One purchasable perk; the catalogue holds the master copies.
    [System.Serializable]
    public class Perk
    {
        public OrvixEngine.Sprite icon;
        public string name;
        public OrvixEngine.Object description;
        public List<int> prerequisites = new List<int>();
        public List<int> targetIDs = new List<int>();
        public StatModifier stats = new StatModifier();
        public int ID = 0;
        public PerkType type = PerkType.UnitStats;
        public bool purchased = false;
        public int cost = 1;
        public int minPerksPurchased = 0;
        public int abilityDuration = 0;
        public float abilityCost = 5f;
        public int abilityCooldown = 5;
        public int abilityUseLimit = -1;
        public int abilityRange = 5;
        public int abilityAreaRadius = 0;
        public float abilityHPChange = 0f;
        public float abilityAPChange = 0f;
        public int abilityStunTurns = 0;
        public bool allUnits = false;
        public int abilityID = 0;

        public const string alreadyBoughtText = "Already purchased";
        public const string notEnoughCurrencyText = "Not enough perk points";
        public const string tooFewPerksText = "Buy more perks first";
        public const string requiresText = "Requires ";
        public const string separatorText = ", ";

        public Perk Clone()
        {
            var copy = (Perk)MemberwiseClone();
            copy.prerequisites = new List<int>(prerequisites);
            copy.targetIDs = new List<int>(targetIDs);
            copy.stats = stats.Clone();
            return copy;
        }

        public string GetUnavailableReason()
        {
            PerkManager m = PerkManager.instance;
            if (purchased)
                return alreadyBoughtText;
            if (m.currency < cost)
                return notEnoughCurrencyText;
            if (m.purchasedCount < minPerksPurchased)
                return tooFewPerksText;
            if (prerequisites.Count == 0)
                return "";
            var names = new List<string>();
            foreach (int id in prerequisites)
            {
                Perk needed = PerkManager.GetPerk(id);
                if (needed != null)
                    names.Add(needed.name);
            }
            return requiresText + string.Join(separatorText, names.ToArray());
        }

        public string Purchase(bool useCurrency)
        {
            if (useCurrency && PerkManager.instance.currency < cost)
                return notEnoughCurrencyText;
            purchased = true;
            if (useCurrency)
                PerkManager.SpendCurrency(cost);
            return "";
        }
    }
}

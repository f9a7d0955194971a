using System;
using System.Collections;
using System.Collections.Generic;
using OrvixEngine;
using Qorm;

// Faction abilities and the energy pools that pay for them: one pool per
// faction, the selection of an ability of the faction whose turn it is, the
// target choice through the grid, the payment and the effect on the area.
public class FactionAbilityManager : MonoBehaviour
{
    public List<FactionAbilityPool> abilityPools = new List<FactionAbilityPool>();
    public List<FactionAbility> abilityCatalogue = new List<FactionAbility>();
    public FactionAbility selectedAbility;
    public DurationTimer regenTimer = new DurationTimer(0f, 0f);
    [NonSerialized] public Cards.Card triggeringCard;
    public bool fillEnergyAtStart = false;
    public int selectedIndex = -1;
    public bool selectedNeedsTarget = false;
    public bool castInProgress = false;

    // An ability whose name holds this is spawned in the air above its tile.
    public const string raisedEffectMarker = "(Air)";
    public const string targetChosenLog = "Faction ability target chosen";
    public const string noTargetLog = "No target for the faction ability: the selection is cancelled";

    public static FactionAbilityManager instance;

    public static event Action onAbilityCleared;
    public static event Action onAbilityCast;

    void Awake()
    {
        instance = this;
        abilityCatalogue = FactionAbilityCatalogue.GetList();
    }

    void Start()
    {
        BuildPools();
    }

    void OnEnable()
    {
        GameControl.onTurnEnded += OnTurnEnded;
    }

    void OnDisable()
    {
        GameControl.onTurnEnded -= OnTurnEnded;
    }

    void Update()
    {
        CheckTouches(Input.touchCount);
    }

    // Two fingers on the screen cancel a waiting selection.
    public static void CheckTouches(int touchCount)
    {
        if (touchCount == 2)
            ClearSelection();
    }

    static void Raise(Action handlers)
    {
        if (handlers != null)
            handlers();
    }

    // --- Pools ---------------------------------------------------------------------------

    public void BuildPools()
    {
        abilityPools = new List<FactionAbilityPool>();
        List<Faction> factions = FactionManager.GetFactionList();
        for (int i = 0; i < factions.Count; i++)
        {
            Faction f = factions[i];
            var pool = new FactionAbilityPool();
            pool.factionID = f.factionID;
            pool.fullEnergy = f.fullEnergy;
            pool.energyRegen = f.energyRegen;
            pool.Init(abilityCatalogue, i, f.excludedAbilityIDs, fillEnergyAtStart, f.isPlayerFaction);
            abilityPools.Add(pool);
        }
    }

    public static void StartRegenTimer()
    {
        if (instance != null)
            instance.regenTimer.Set(1);
    }

    void OnTurnEnded()
    {
        RegenerateEnergy();
        foreach (FactionAbilityPool pool in abilityPools)
            foreach (FactionAbility ability in pool.abilities)
                ability.TickCooldown();
    }

    // Energy refills once per round: when the round timer has run out.
    public void RegenerateEnergy()
    {
        regenTimer.Iterate();
        if (regenTimer.duration != 0f)
            return;
        foreach (FactionAbilityPool pool in abilityPools)
            pool.energy = Mathf.Min(pool.fullEnergy, pool.energy + pool.energyRegen);
        regenTimer.Set(1);
    }

    // The last catalogue ability with the ID; none when there is none.
    static FactionAbility FindLastInCatalogue(List<FactionAbility> catalogue, int id)
    {
        FactionAbility found = null;
        foreach (FactionAbility ability in catalogue)
            if (ability != null && ability.ID == id)
                found = ability;
        return found;
    }

    // A perk or a card grants a faction ability to every player faction.
    public static void UnlockAbilityForPlayers(int abilityID)
    {
        if (instance == null)
            return;
        FactionAbility source = FindLastInCatalogue(instance.abilityCatalogue, abilityID);
        if (source == null)
            return;
        for (int j = 0; j < instance.abilityPools.Count; j++)
        {
            FactionAbilityPool pool = instance.abilityPools[j];
            if (!FactionManager.IsPlayerFaction(pool.factionID))
                continue;
            FactionAbility copy = source.Clone(true);
            copy.ownerPoolIndex = j;
            pool.abilities.Add(copy);
        }
        if (GameControl.selectedUnit != null)
            GameControl.selectedUnit.NotifySelected();
    }

    // --- Selection -----------------------------------------------------------------------

    public static bool HasSelection()
    {
        return instance != null && instance.selectedIndex >= 0;
    }

    public static void SelectAbilityForCard(Cards.Card card)
    {
        if (instance == null)
            return;
        ClearSelection();
        instance.triggeringCard = card;
    }

    // "" when the ability is selected (or, selected a second time without
    // needing a target, cast); otherwise why it cannot be used.
    public static string SelectAbility(int index)
    {
        FactionAbilityManager m = instance;
        if (m == null)
            return Ability.invalidAbilityText;
        Unit selected = GameControl.selectedUnit;
        if (selected != null && selected.selectedAbility >= 0)
            selected.ClearAbilitySelection();

        if (m.selectedIndex >= 0)
        {
            if (index == m.selectedIndex && !m.selectedNeedsTarget)
                m.Cast(m.selectedAbility, null);
            ClearSelection();
        }

        FactionAbility ability = null;
        bool poolFound = false;
        int current = FactionManager.GetCurrentFactionID();
        foreach (FactionAbilityPool pool in m.abilityPools)
        {
            if (pool.factionID != current)
                continue;
            poolFound = true;
            ability = index >= 0 && index < pool.abilities.Count ? pool.abilities[index] : null;
        }
        // A refused selection lets go of the card that asked for it: a later
        // choice the player cancels must not hand that card back.
        if (!poolFound || ability == null)
        {
            m.triggeringCard = null;
            return Ability.invalidAbilityText;
        }

        string reason = ability.GetUnavailableReason();
        if (reason != "")
        {
            m.triggeringCard = null;
            return reason;
        }

        m.selectedIndex = index;
        m.selectedAbility = ability;
        m.selectedNeedsTarget = ability.needsTarget;
        if (ability.needsTarget)
            GridManager.EnterTargetMode(null, 0, ability.GetAreaRadius(), ability.targetFilter, m.OnTargetChosen);
        return "";
    }

    public void OnTargetChosen(Tile tile)
    {
        Debug.Log(targetChosenLog);
        if (tile == null)
        {
            Debug.Log(noTargetLog);
            ClearSelection();
            return;
        }
        if (selectedAbility == null)
        {
            Debug.LogWarning(Ability.invalidAbilityText);
            ClearSelection();
            return;
        }
        Cast(selectedAbility, tile);
    }

    // A selection that ends without a cast hands the card that made it back.
    public static void ClearSelection()
    {
        FactionAbilityManager m = instance;
        if (m == null)
            return;
        if (m.selectedIndex >= 0)
        {
            Debug.Log("Faction ability selection cleared, card: " + (m.triggeringCard != null ? m.triggeringCard.name : "none"));
            if (!m.castInProgress && m.triggeringCard != null && CardManager.instance != null)
                CardManager.ReturnCard(m.triggeringCard);
        }
        m.castInProgress = false;
        m.triggeringCard = null;
        m.selectedIndex = -1;
        m.selectedAbility = null;
        GridManager.ExitTargetMode(false);
        Raise(onAbilityCleared);
    }

    // --- Casting -------------------------------------------------------------------------

    public void Cast(FactionAbility ability, Tile tile)
    {
        castInProgress = true;
        ability.StartCooldown();
        if (ability.ownerPoolIndex >= 0 && ability.ownerPoolIndex < abilityPools.Count)
            abilityPools[ability.ownerPoolIndex].energy -= ability.GetCost();
        Raise(onAbilityCast);
        ActivateEffect(ability, tile);
        ClearSelection();
        GridManager.ExitTargetMode(false);
    }

    void ActivateEffect(FactionAbility ability, Tile tile)
    {
        GameObject castEffect = UnitAbilityManager.AsGameObject(ability.castEffectObject);
        if (castEffect != null && tile != null)
        {
            Debug.Log("Faction ability " + ability.name + " cast at " + tile.GetPos());
            Vector3 at = tile.GetPos();
            if (ability.name != null && ability.name.Contains(raisedEffectMarker))
                at += new Vector3(0f, 1.5f, 0f);
            ObjectPoolManager.Spawn(castEffect, at, Quaternion.identity);
        }
        if (ability.resolveEffects)
            StartCoroutine(ResolveEffect(ability, tile));
    }

    public IEnumerator ResolveEffect(FactionAbility ability, Tile tile)
    {
        if (ability.effectDelay > 0f)
            yield return new WaitForSeconds(ability.effectDelay);
        // Friend and foe are judged by the faction whose turn it is now,
        // after the delay.
        int f = FactionManager.GetCurrentFactionID();
        switch (ability.effectType)
        {
            case 0:
                ApplyAreaEffect(ability, tile, f);
                break;
            case 1:
                Summon(ability, tile);
                break;
            case 2:
                if (tile != null)
                    foreach (Tile t in UnitAbilityManager.AreaAround(tile, ability.GetAreaRadius()))
                        t.ForceVisible(ability.GetDuration());
                break;
        }
        yield return null;
    }

    static void ApplyAreaEffect(FactionAbility ability, Tile tile, int f)
    {
        List<Tile> targets;
        if (tile != null)
            targets = UnitAbilityManager.AreaAround(tile, ability.GetAreaRadius());
        else
        {
            targets = new List<Tile>();
            int filter = ability.targetFilter;
            foreach (Unit u in FactionManager.GetAllUnits())
                if (u.tile != null && (filter == 0 || (filter == 1 && u.factionID != f) || (filter == 2 && u.factionID == f)))
                    targets.Add(u.tile);
        }
        GameObject hitEffect = UnitAbilityManager.AsGameObject(ability.hitEffectObject);
        foreach (Tile t in targets)
        {
            if (t == null)
                continue;
            bool onTile = tile != null && ability.targetFilter == 3;
            if (onTile)
                t.ApplyEffect(ability.Clone(false));
            else if (t.unit != null && (tile == null || UnitAbilityManager.AreaFilterTakes(t, ability.targetFilter, f)))
                t.unit.ApplyEffect(ability.Clone(false));
            else
                continue;
            if (hitEffect != null)
                ObjectPoolManager.Spawn(hitEffect, t.GetPos(), Quaternion.identity);
        }
    }

    static void Summon(FactionAbility ability, Tile tile)
    {
        if (tile == null || ability.summonPrefab == null)
        {
            Debug.LogWarning("Faction ability " + ability.name + " summons nothing: no tile or no prefab");
            return;
        }
        GameObject made = UnitAbilityManager.AsGameObject(Instantiate(ability.summonPrefab, tile.GetPos(), Quaternion.identity));
        Unit unit = made != null ? made.GetComponent<Unit>() : null;
        if (unit == null)
        {
            Debug.LogWarning("The summon of faction ability " + ability.name + " is not a unit");
            if (made != null)
                Destroy(made);
            return;
        }
        tile.unit = unit;
        unit.tile = tile;
        FactionManager.InsertUnit(unit, FactionManager.GetCurrentFactionID());
        Unit selected = GameControl.selectedUnit;
        if (selected != null && selected.tile != null && GridManager.GetDistance(tile, selected.tile, false) <= selected.GetMoveRange())
            GameControl.SelectUnit(selected);
    }

    // --- Energy queries ------------------------------------------------------------------

    static FactionAbilityPool PoolOf(int factionID)
    {
        if (instance != null)
            foreach (FactionAbilityPool pool in instance.abilityPools)
                if (pool.factionID == factionID)
                    return pool;
        return null;
    }

    public static float GetFactionFullEnergy(int factionID) { FactionAbilityPool p = PoolOf(factionID); return p == null ? 0f : p.fullEnergy; }
    public static float GetFactionEnergy(int factionID) { FactionAbilityPool p = PoolOf(factionID); return p == null ? 0f : p.energy; }
    public static float GetFactionEnergyRegen(int factionID) { FactionAbilityPool p = PoolOf(factionID); return p == null ? 0f : p.energyRegen; }

    public static List<FactionAbility> GetFactionAbilities(int factionID)
    {
        FactionAbilityPool p = PoolOf(factionID);
        return p == null ? new List<FactionAbility>() : p.abilities;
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

    public void GainEnergy(int amount)
    {
        energy = Mathf.Min(energy + amount, fullEnergy);
    }

    // Abilities marked for unlocking reach a player pool only through the
    // unlocked list; AI pools never get them.
    public void Init(List<FactionAbility> catalogue, int index, List<int> excludedIDs, bool fill, bool isPlayer)
    {
        if (fill)
            energy = fullEnergy;
        abilities = new List<FactionAbility>();
        foreach (FactionAbility ability in catalogue)
            if (ability != null && !ability.onlyWhenUnlocked && (excludedIDs == null || !excludedIDs.Contains(ability.ID)))
                abilities.Add(ability.Clone(true));
        if (isPlayer)
        {
            foreach (int id in PerkManager.GetUnlockedFactionAbilityIDs())
            {
                foreach (FactionAbility ability in catalogue)
                {
                    if (ability != null && ability.ID == id)
                    {
                        abilities.Add(ability.Clone(true));
                        break;
                    }
                }
            }
        }
        foreach (FactionAbility ability in abilities)
            ability.ownerPoolIndex = index;
    }
}

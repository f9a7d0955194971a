using System;
using System.Collections;
using System.Collections.Generic;
using OrvixEngine;
using Object = OrvixEngine.Object;

// The catalogue of unit abilities: hands units their own copies, grants an
// ability to a kind of player unit during play, relays the end of a turn to
// the units' cooldowns and plays out the effect of a cast.
public class UnitAbilityManager : MonoBehaviour
{
    public List<UnitAbility> abilityCatalogue = new List<UnitAbility>();

    public static UnitAbilityManager instance;

    public static event Action onTurnEnded;
    public static event Action onUnitAbilityCast;

    void Awake()
    {
        if (instance == null)
            instance = this;
    }

    void OnEnable()
    {
        GameControl.onTurnEnded += RelayTurnEnded;
    }

    void OnDisable()
    {
        GameControl.onTurnEnded -= RelayTurnEnded;
    }

    public virtual void Init()
    {
        if (instance == null)
            instance = this;
        abilityCatalogue = UnitAbilityCatalogue.GetCopies();
    }

    void RelayTurnEnded()
    {
        Action handlers = onTurnEnded;
        if (handlers != null)
            handlers();
    }

    void Update()
    {
        CheckTouches(Input.touchCount);
    }

    // Two fingers on the screen cancel a pending ability of the selected unit.
    public static void CheckTouches(int touchCount)
    {
        Qorm.Unit selected = GameControl.selectedUnit;
        if (touchCount == 2 && selected != null && selected.selectedAbility >= 0)
            selected.ClearAbilitySelection();
    }

    UnitAbility FindInCatalogue(int id)
    {
        foreach (UnitAbility ability in abilityCatalogue)
            if (ability != null && ability.ID == id)
                return ability;
        return null;
    }

    // One independent copy per ID, in order; unknown IDs are skipped.
    public static List<UnitAbility> GetAbilitiesByID(List<int> ids)
    {
        var copies = new List<UnitAbility>();
        if (instance == null || ids == null)
            return copies;
        foreach (int id in ids)
        {
            UnitAbility source = instance.FindInCatalogue(id);
            if (source != null)
                copies.Add(source.Clone(true));
        }
        return copies;
    }

    // Every player unit of the prefab gets its own copy; AI units of the
    // same prefab do not.
    public static void GrantAbility(int unitPrefabID, int abilityID)
    {
        if (instance == null)
            return;
        UnitAbility source = instance.FindInCatalogue(abilityID);
        if (source == null)
            return;
        foreach (Qorm.Unit unit in FactionManager.GetAllUnits())
        {
            if (unit.isAIControlled || unit.prefabID != unitPrefabID)
                continue;
            UnitAbility copy = source.Clone(true);
            copy.SetOwner(unit);
            unit.abilityIDs.Add(abilityID);
            unit.abilities.Add(copy);
        }
        if (GameControl.selectedUnit != null)
            GameControl.selectedUnit.NotifySelected();
    }

    public static void RaiseUnitAbilityCast()
    {
        Action handlers = onUnitAbilityCast;
        if (handlers != null)
            handlers();
    }

    public static void StartAbilityEffect(Qorm.Unit caster, Qorm.Tile target, UnitAbility ability)
    {
        if (instance == null || ability == null || target == null)
        {
            Debug.LogWarning("A unit ability was cast without a manager, an ability or a target tile: it has no effect");
            return;
        }
        instance.StartCoroutine(instance.AbilityEffect(caster, target, ability));
    }

    public IEnumerator AbilityEffect(Qorm.Unit caster, Qorm.Tile target, UnitAbility ability)
    {
        if (ability.castEffectObject != null)
            Instantiate(ability.castEffectObject, target.GetPos(), Quaternion.identity);
        if (ability.effectDelay > 0f)
            yield return new WaitForSeconds(ability.effectDelay);

        switch (ability.effectType)
        {
            case 0:
                ApplyAreaEffect(caster, target, ability);
                break;
            case 1:
                GameControl.ClearSelectedUnit();
                caster.SetTile(target);
                GameControl.SelectUnit(caster);
                break;
            case 2:
                Summon(caster, target, ability);
                break;
            case 3:
                foreach (Qorm.Tile t in AreaAround(target, ability.GetAreaRadius()))
                    t.ForceVisible(ability.duration);
                break;
        }
        yield return null;
    }

    // The tiles within radius of the target, the target itself last.
    public static List<Qorm.Tile> AreaAround(Qorm.Tile target, int radius)
    {
        List<Qorm.Tile> tiles = radius > 0 ? GridManager.GetTilesWithinRange(target, radius, false, false) : new List<Qorm.Tile>();
        tiles.Add(target);
        return tiles;
    }

    // Who an area effect reaches: every unit (filter 0), units of another
    // faction (1) or of the same faction (2) than the given one, or every
    // tile (3). Any other filter reaches nothing.
    public static bool AreaFilterTakes(Qorm.Tile t, int filter, int factionID)
    {
        switch (filter)
        {
            case 0: return t.unit != null;
            case 1: return t.unit != null && t.unit.factionID != factionID;
            case 2: return t.unit != null && t.unit.factionID == factionID;
            case 3: return true;
            default: return false;
        }
    }

    // Each receiver gets its own copy with the perk modifiers baked in. The
    // area is the stored radius: perks do not widen it.
    static void ApplyAreaEffect(Qorm.Unit caster, Qorm.Tile target, UnitAbility ability)
    {
        int faction = caster != null ? caster.factionID : -1;
        foreach (Qorm.Tile t in AreaAround(target, ability.areaRadius))
        {
            if (t == null || !AreaFilterTakes(t, ability.targetFilter, faction))
                continue;
            if (ability.targetFilter == 3)
                t.ApplyEffect(ability.Clone(false));
            else
                t.unit.ApplyEffect(ability.Clone(false));
            if (ability.hitEffectObject != null)
                Instantiate(ability.hitEffectObject, t.GetPos(), Quaternion.identity);
        }
    }

    // A prefab is authored either as its game object or as one of its components.
    public static GameObject AsGameObject(Object made)
    {
        var component = made as Component;
        return component != null ? component.gameObject : made as GameObject;
    }

    static void Summon(Qorm.Unit caster, Qorm.Tile target, UnitAbility ability)
    {
        if (ability.summonPrefab == null || caster == null)
        {
            Debug.LogWarning("Ability " + ability.name + " summons nothing: no prefab or no caster");
            return;
        }
        GameObject summoned = AsGameObject(Instantiate(ability.summonPrefab, target.GetPos(), caster.transform.rotation));
        Qorm.Unit unit = summoned != null ? summoned.GetComponent<Qorm.Unit>() : null;
        if (unit == null)
        {
            Debug.LogWarning("The summon of ability " + ability.name + " is not a unit");
            if (summoned != null)
                Destroy(summoned);
            return;
        }
        unit.SetTile(target);
        FactionManager.InsertUnit(unit, caster.factionID);
        if (caster.tile != null && GridManager.GetDistance(target, caster.tile, false) <= caster.GetMoveRange())
            GameControl.SelectUnit(caster);
    }
}

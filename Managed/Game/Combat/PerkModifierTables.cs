using System;
using System.Collections.Generic;

// The modifier tables that purchased perks fill: one for unit stats and three
// for abilities (unit abilities, faction abilities), each with a global record
// and one record per prefab or ability ID. They live for the whole run; the
// perks are re-applied at start-up rather than saved.
public partial class PerkManager
{
    public static UnitModifier emptyUnitModifier = new UnitModifier();
    public static UnitModifier globalUnitModifier = new UnitModifier();
    public static List<UnitModifier> unitModifiers = new List<UnitModifier>();
    public static AbilityModifier emptyAbilityModifier = new AbilityModifier();
    public static AbilityModifier globalAbilityModifier = new AbilityModifier();
    public static List<AbilityModifier> abilityModifiers = new List<AbilityModifier>();
    public static AbilityModifier globalFactionAbilityModifier = new AbilityModifier();
    public static List<AbilityModifier> factionAbilityModifiers = new List<AbilityModifier>();

    // --- Lookups -------------------------------------------------------------------------

    public static int FindUnitModifierIndex(int prefabID)
    {
        // A loop, not FindIndex: every stat getter of every unit comes here,
        // and a predicate capturing the ID would be garbage per call.
        for (int i = 0; i < unitModifiers.Count; i++)
            if (unitModifiers[i].unitPrefabID == prefabID)
                return i;
        return -1;
    }

    public static UnitModifier GetUnitModifier(int prefabID)
    {
        int index = FindUnitModifierIndex(prefabID);
        return index < 0 ? emptyUnitModifier : unitModifiers[index];
    }

    static int IndexOf(List<AbilityModifier> table, int abilityID)
    {
        for (int i = 0; i < table.Count; i++)
            if (table[i].abilityID == abilityID)
                return i;
        return -1;
    }

    static AbilityModifier RecordOrEmpty(List<AbilityModifier> table, int abilityID)
    {
        int index = IndexOf(table, abilityID);
        return index < 0 ? emptyAbilityModifier : table[index];
    }

    public static int FindAbilityModifierIndex(int abilityID) { return IndexOf(abilityModifiers, abilityID); }
    public static int FindFactionAbilityModifierIndex(int abilityID) { return IndexOf(factionAbilityModifiers, abilityID); }
    public static AbilityModifier GetAbilityModifier(int abilityID) { return RecordOrEmpty(abilityModifiers, abilityID); }
    public static AbilityModifier GetFactionAbilityModifier(int abilityID) { return RecordOrEmpty(factionAbilityModifiers, abilityID); }

    // The record for one prefab or ability, made and appended on first use.
    public static UnitModifier GetOrAddUnitModifier(int prefabID)
    {
        int index = FindUnitModifierIndex(prefabID);
        if (index >= 0)
            return unitModifiers[index];
        var record = new UnitModifier();
        record.unitPrefabID = prefabID;
        unitModifiers.Add(record);
        return record;
    }

    public static AbilityModifier GetOrAddAbilityModifier(int abilityID, bool factionAbility)
    {
        List<AbilityModifier> table = factionAbility ? factionAbilityModifiers : abilityModifiers;
        int index = IndexOf(table, abilityID);
        if (index >= 0)
            return table[index];
        var record = new AbilityModifier();
        record.abilityID = abilityID;
        table.Add(record);
        return record;
    }

    // --- Unit stat modifiers: the global record plus the prefab's ------------------------

    static float UnitSum(int prefabID, Func<StatModifier, float> field)
    {
        return field(globalUnitModifier.stats) + field(GetUnitModifier(prefabID).stats);
    }

    static int UnitSum(int prefabID, Func<StatModifier, int> field)
    {
        return field(globalUnitModifier.stats) + field(GetUnitModifier(prefabID).stats);
    }

    public static float GetUnitFullHPModifier(int prefabID) { return UnitSum(prefabID, s => s.fullHP); }
    public static float GetUnitFullAPModifier(int prefabID) { return UnitSum(prefabID, s => s.fullAP); }
    public static float GetUnitMoveAPCostModifier(int prefabID) { return UnitSum(prefabID, s => s.moveAPCost); }
    public static float GetUnitAttackAPCostModifier(int prefabID) { return UnitSum(prefabID, s => s.attackAPCost); }
    public static float GetUnitTurnPriorityModifier(int prefabID) { return UnitSum(prefabID, s => s.turnPriority); }
    public static int GetUnitMoveRangeModifier(int prefabID) { return UnitSum(prefabID, s => s.moveRange); }
    public static int GetUnitAttackRangeModifier(int prefabID) { return UnitSum(prefabID, s => s.attackRange); }
    public static int GetUnitSightModifier(int prefabID) { return UnitSum(prefabID, s => s.sight); }
    public static int GetUnitMovesPerTurnModifier(int prefabID) { return UnitSum(prefabID, s => s.movesPerTurn); }
    public static int GetUnitAttacksPerTurnModifier(int prefabID) { return UnitSum(prefabID, s => s.attacksPerTurn); }
    public static int GetUnitCounterAttacksPerTurnModifier(int prefabID) { return UnitSum(prefabID, s => s.counterAttacksPerTurn); }
    public static float GetUnitDamageModifier(int prefabID) { return UnitSum(prefabID, s => s.damage); }
    public static float GetUnitHitChanceModifier(int prefabID) { return UnitSum(prefabID, s => s.hitChance); }
    public static float GetUnitDodgeChanceModifier(int prefabID) { return UnitSum(prefabID, s => s.dodgeChance); }
    public static float GetUnitCritChanceModifier(int prefabID) { return UnitSum(prefabID, s => s.critChance); }
    public static float GetUnitCritAvoidanceModifier(int prefabID) { return UnitSum(prefabID, s => s.critAvoidance); }
    public static float GetUnitCritMultiplierModifier(int prefabID) { return UnitSum(prefabID, s => s.critMultiplier); }
    public static float GetUnitStunChanceModifier(int prefabID) { return UnitSum(prefabID, s => s.stunChance); }
    public static float GetUnitStunAvoidanceModifier(int prefabID) { return UnitSum(prefabID, s => s.stunAvoidance); }
    public static int GetUnitStunDurationModifier(int prefabID) { return UnitSum(prefabID, s => s.stunDuration); }
    public static float GetUnitSilenceChanceModifier(int prefabID) { return UnitSum(prefabID, s => s.silenceChance); }
    public static float GetUnitSilenceAvoidanceModifier(int prefabID) { return UnitSum(prefabID, s => s.silenceAvoidance); }
    public static int GetUnitSilenceDurationModifier(int prefabID) { return UnitSum(prefabID, s => s.silenceDuration); }
    public static float GetUnitFlankingBonusModifier(int prefabID) { return UnitSum(prefabID, s => s.flankingBonus); }
    public static float GetUnitFlankedModifierModifier(int prefabID) { return UnitSum(prefabID, s => s.flankedModifier); }
    public static float GetUnitHPPerTurnModifier(int prefabID) { return UnitSum(prefabID, s => s.hpPerTurn); }
    public static float GetUnitAPPerTurnModifier(int prefabID) { return UnitSum(prefabID, s => s.apPerTurn); }

    public static List<int> GetUnitAbilityIDs(int prefabID)
    {
        var ids = new List<int>(globalUnitModifier.abilityIDs);
        ids.AddRange(GetUnitModifier(prefabID).abilityIDs);
        return ids;
    }

    // --- Ability modifiers: the global record of the kind plus the ability's -------------

    static float AbilitySum(int abilityID, bool factionAbility, Func<AbilityModifier, float> value)
    {
        if (factionAbility)
            return value(globalFactionAbilityModifier) + value(GetFactionAbilityModifier(abilityID));
        return value(globalAbilityModifier) + value(GetAbilityModifier(abilityID));
    }

    static int AbilitySum(int abilityID, bool factionAbility, Func<AbilityModifier, int> value)
    {
        if (factionAbility)
            return value(globalFactionAbilityModifier) + value(GetFactionAbilityModifier(abilityID));
        return value(globalAbilityModifier) + value(GetAbilityModifier(abilityID));
    }

    public static int GetAbilityDurationModifier(int id, bool faction) { return AbilitySum(id, faction, m => m.duration); }
    public static float GetAbilityCostModifier(int id, bool faction) { return AbilitySum(id, faction, m => m.cost); }
    public static int GetAbilityCooldownModifier(int id, bool faction) { return AbilitySum(id, faction, m => m.cooldown); }
    public static int GetAbilityUseLimitModifier(int id, bool faction) { return AbilitySum(id, faction, m => m.useLimit); }
    public static int GetAbilityRangeModifier(int id, bool faction) { return AbilitySum(id, faction, m => m.range); }
    public static int GetAbilityAreaRadiusModifier(int id, bool faction) { return AbilitySum(id, faction, m => m.areaRadius); }
    public static float GetAbilityHPChangeModifier(int id, bool faction) { return AbilitySum(id, faction, m => m.hpChange); }
    public static float GetAbilityAPChangeModifier(int id, bool faction) { return AbilitySum(id, faction, m => m.apChange); }
    public static int GetAbilityStunTurnsModifier(int id, bool faction) { return AbilitySum(id, faction, m => m.stunTurns); }

    public static float GetAbilityFullHPModifier(int id, bool faction) { return AbilitySum(id, faction, m => m.stats.fullHP); }
    public static float GetAbilityFullAPModifier(int id, bool faction) { return AbilitySum(id, faction, m => m.stats.fullAP); }
    public static float GetAbilityMoveAPCostModifier(int id, bool faction) { return AbilitySum(id, faction, m => m.stats.moveAPCost); }
    public static float GetAbilityAttackAPCostModifier(int id, bool faction) { return AbilitySum(id, faction, m => m.stats.attackAPCost); }
    public static float GetAbilityTurnPriorityModifier(int id, bool faction) { return AbilitySum(id, faction, m => m.stats.turnPriority); }
    public static int GetAbilityMoveRangeModifier(int id, bool faction) { return AbilitySum(id, faction, m => m.stats.moveRange); }
    public static int GetAbilityAttackRangeModifier(int id, bool faction) { return AbilitySum(id, faction, m => m.stats.attackRange); }
    public static int GetAbilitySightModifier(int id, bool faction) { return AbilitySum(id, faction, m => m.stats.sight); }
    public static int GetAbilityMovesPerTurnModifier(int id, bool faction) { return AbilitySum(id, faction, m => m.stats.movesPerTurn); }
    public static int GetAbilityAttacksPerTurnModifier(int id, bool faction) { return AbilitySum(id, faction, m => m.stats.attacksPerTurn); }
    public static int GetAbilityCounterAttacksPerTurnModifier(int id, bool faction) { return AbilitySum(id, faction, m => m.stats.counterAttacksPerTurn); }
    public static float GetAbilityDamageModifier(int id, bool faction) { return AbilitySum(id, faction, m => m.stats.damage); }
    public static float GetAbilityHitChanceModifier(int id, bool faction) { return AbilitySum(id, faction, m => m.stats.hitChance); }
    public static float GetAbilityDodgeChanceModifier(int id, bool faction) { return AbilitySum(id, faction, m => m.stats.dodgeChance); }
    public static float GetAbilityCritChanceModifier(int id, bool faction) { return AbilitySum(id, faction, m => m.stats.critChance); }
    public static float GetAbilityCritAvoidanceModifier(int id, bool faction) { return AbilitySum(id, faction, m => m.stats.critAvoidance); }
    public static float GetAbilityCritMultiplierModifier(int id, bool faction) { return AbilitySum(id, faction, m => m.stats.critMultiplier); }
    public static float GetAbilityStunChanceModifier(int id, bool faction) { return AbilitySum(id, faction, m => m.stats.stunChance); }
    public static float GetAbilityStunAvoidanceModifier(int id, bool faction) { return AbilitySum(id, faction, m => m.stats.stunAvoidance); }
    public static int GetAbilityStunDurationModifier(int id, bool faction) { return AbilitySum(id, faction, m => m.stats.stunDuration); }
    public static float GetAbilitySilenceChanceModifier(int id, bool faction) { return AbilitySum(id, faction, m => m.stats.silenceChance); }
    public static float GetAbilitySilenceAvoidanceModifier(int id, bool faction) { return AbilitySum(id, faction, m => m.stats.silenceAvoidance); }
    public static int GetAbilitySilenceDurationModifier(int id, bool faction) { return AbilitySum(id, faction, m => m.stats.silenceDuration); }
    public static float GetAbilityFlankingBonusModifier(int id, bool faction) { return AbilitySum(id, faction, m => m.stats.flankingBonus); }
    public static float GetAbilityFlankedModifierModifier(int id, bool faction) { return AbilitySum(id, faction, m => m.stats.flankedModifier); }
    public static float GetAbilityHPPerTurnModifier(int id, bool faction) { return AbilitySum(id, faction, m => m.stats.hpPerTurn); }
    public static float GetAbilityAPPerTurnModifier(int id, bool faction) { return AbilitySum(id, faction, m => m.stats.apPerTurn); }

    // --- Application ---------------------------------------------------------------------

    // Perks never change the silence or flanking fields: those five stay out.
    public static void AddStats(StatModifier target, StatModifier perkStats)
    {
        target.fullHP += perkStats.fullHP;
        target.fullAP += perkStats.fullAP;
        target.moveAPCost += perkStats.moveAPCost;
        target.attackAPCost += perkStats.attackAPCost;
        target.turnPriority += perkStats.turnPriority;
        target.moveRange += perkStats.moveRange;
        target.attackRange += perkStats.attackRange;
        target.damage += perkStats.damage;
        target.hitChance += perkStats.hitChance;
        target.dodgeChance += perkStats.dodgeChance;
        target.movesPerTurn += perkStats.movesPerTurn;
        target.attacksPerTurn += perkStats.attacksPerTurn;
        target.counterAttacksPerTurn += perkStats.counterAttacksPerTurn;
        target.critChance += perkStats.critChance;
        target.critAvoidance += perkStats.critAvoidance;
        target.critMultiplier += perkStats.critMultiplier;
        target.stunChance += perkStats.stunChance;
        target.stunAvoidance += perkStats.stunAvoidance;
        target.stunDuration += perkStats.stunDuration;
        target.hpPerTurn += perkStats.hpPerTurn;
        target.apPerTurn += perkStats.apPerTurn;
        target.sight += perkStats.sight;
    }

    public static void AddAbilityValues(AbilityModifier target, Qorm.Perk perk)
    {
        target.duration += perk.abilityDuration;
        target.cost += perk.abilityCost;
        target.cooldown += perk.abilityCooldown;
        target.useLimit += perk.abilityUseLimit;
        target.range += perk.abilityRange;
        target.areaRadius += perk.abilityAreaRadius;
        target.hpChange += perk.abilityHPChange;
        target.apChange += perk.abilityAPChange;
        target.stunTurns += perk.abilityStunTurns;
    }

    public static void ApplyToUnitModifier(UnitModifier target, Qorm.Perk perk)
    {
        AddStats(target.stats, perk.stats);
    }

    public static void ApplyToAbilityModifier(AbilityModifier target, Qorm.Perk perk)
    {
        AddAbilityValues(target, perk);
        AddStats(target.stats, perk.stats);
    }
}

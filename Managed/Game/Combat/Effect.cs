using System;
using System.Collections.Generic;
using OrvixEngine;
using Object = OrvixEngine.Object;

// A timed status effect on a unit or a tile: stat changes while it lasts,
// an immediate change of hit and action points, and a stun.
[System.Serializable]
public class Effect
{
    public Sprite icon;
    public string name;
    public Object description;
    public DurationTimer timer = new DurationTimer(0f, 0f);
    public StatModifier stats = new StatModifier();
    public int ID = 0;
    public int duration = -1;
    public float hpChangeMin;
    public float hpChangeMax;
    public float apChangeMin;
    public float apChangeMax;
    public int stunTurns;
    public bool clearFlag;

    public void StartTimer()
    {
        timer.Set(duration);
    }

    public void Tick()
    {
        timer.Iterate();
        duration = (int)timer.duration;
    }

    public bool IsExpired()
    {
        return !(timer.duration > 0f);
    }

    // One stat field summed over a holder's effects, in list order.
    public static float SumStats(List<Effect> effects, Func<StatModifier, float> field)
    {
        float sum = 0f;
        foreach (Effect e in effects)
            sum += field(e.stats);
        return sum;
    }

    public static int SumStats(List<Effect> effects, Func<StatModifier, int> field)
    {
        int sum = 0;
        foreach (Effect e in effects)
            sum += field(e.stats);
        return sum;
    }
}

// An effect that a unit or a faction uses on purpose, with a cost and a
// cooldown. Every value play uses is the ability's own plus the perk
// modifiers of its kind and ID; a copy made without raw bakes those in.
[System.Serializable]
public class Ability : Effect
{
    public DurationTimer cooldownTimer = new DurationTimer(0f, 0f);
    public Object shootObject;
    public Object castEffectObject;
    public Object hitEffectObject;
    public Object summonPrefab;
    public bool isFactionAbility;
    public bool onlyWhenUnlocked;
    public int targetFilter;
    public float cost = 5f;
    public int cooldown = 5;
    public int useLimit = -1;
    public int useCount;
    public bool optionFlag = true;
    public bool needsTarget;
    public int range = 5;
    public int areaRadius;
    public bool isAttack;
    public float effectDelay = 0.25f;
    public bool allowMoveAfter = true;
    public bool allowAttackAfter = true;
    public bool allowActionAfter = true;

    public const string usedUpText = "No uses left";
    public const string invalidAbilityText = "No such ability";

    public void StartCooldown()
    {
        cooldownTimer.Set(GetCooldown());
        useCount += 1;
    }

    public void TickCooldown()
    {
        cooldownTimer.Iterate();
    }

    public bool IsUsedUp()
    {
        int limit = GetUseLimit();
        return limit > 0 && useCount >= limit;
    }

    public int GetDuration() { return duration + PerkManager.GetAbilityDurationModifier(ID, isFactionAbility); }
    public float GetCost() { return cost + PerkManager.GetAbilityCostModifier(ID, isFactionAbility); }
    public int GetCooldown() { return cooldown + PerkManager.GetAbilityCooldownModifier(ID, isFactionAbility); }
    public int GetUseLimit() { return useLimit + PerkManager.GetAbilityUseLimitModifier(ID, isFactionAbility); }
    public int GetRange() { return range + PerkManager.GetAbilityRangeModifier(ID, isFactionAbility); }
    public int GetAreaRadius() { return areaRadius + PerkManager.GetAbilityAreaRadiusModifier(ID, isFactionAbility); }
    public float GetHPChangeMin() { return hpChangeMin + PerkManager.GetAbilityHPChangeModifier(ID, isFactionAbility); }
    public float GetHPChangeMax() { return hpChangeMax + PerkManager.GetAbilityHPChangeModifier(ID, isFactionAbility); }
    public float GetAPChangeMin() { return apChangeMin + PerkManager.GetAbilityAPChangeModifier(ID, isFactionAbility); }
    public float GetAPChangeMax() { return apChangeMax + PerkManager.GetAbilityAPChangeModifier(ID, isFactionAbility); }
    public int GetStunTurns() { return stunTurns + PerkManager.GetAbilityStunTurnsModifier(ID, isFactionAbility); }

    public float GetFullHP() { return stats.fullHP + PerkManager.GetAbilityFullHPModifier(ID, isFactionAbility); }
    public float GetFullAP() { return stats.fullAP + PerkManager.GetAbilityFullAPModifier(ID, isFactionAbility); }
    public float GetMoveAPCost() { return stats.moveAPCost + PerkManager.GetAbilityMoveAPCostModifier(ID, isFactionAbility); }
    public float GetAttackAPCost() { return stats.attackAPCost + PerkManager.GetAbilityAttackAPCostModifier(ID, isFactionAbility); }
    public float GetTurnPriority() { return stats.turnPriority + PerkManager.GetAbilityTurnPriorityModifier(ID, isFactionAbility); }
    public int GetMoveRange() { return stats.moveRange + PerkManager.GetAbilityMoveRangeModifier(ID, isFactionAbility); }
    public int GetAttackRange() { return stats.attackRange + PerkManager.GetAbilityAttackRangeModifier(ID, isFactionAbility); }
    public int GetSight() { return stats.sight + PerkManager.GetAbilitySightModifier(ID, isFactionAbility); }
    public int GetMovesPerTurn() { return stats.movesPerTurn + PerkManager.GetAbilityMovesPerTurnModifier(ID, isFactionAbility); }
    public int GetAttacksPerTurn() { return stats.attacksPerTurn + PerkManager.GetAbilityAttacksPerTurnModifier(ID, isFactionAbility); }
    public int GetCounterAttacksPerTurn() { return stats.counterAttacksPerTurn + PerkManager.GetAbilityCounterAttacksPerTurnModifier(ID, isFactionAbility); }
    public float GetDamage() { return stats.damage + PerkManager.GetAbilityDamageModifier(ID, isFactionAbility); }
    public float GetHitChance() { return stats.hitChance + PerkManager.GetAbilityHitChanceModifier(ID, isFactionAbility); }
    public float GetDodgeChance() { return stats.dodgeChance + PerkManager.GetAbilityDodgeChanceModifier(ID, isFactionAbility); }
    public float GetCritChance() { return stats.critChance + PerkManager.GetAbilityCritChanceModifier(ID, isFactionAbility); }
    public float GetCritAvoidance() { return stats.critAvoidance + PerkManager.GetAbilityCritAvoidanceModifier(ID, isFactionAbility); }
    public float GetCritMultiplier() { return stats.critMultiplier + PerkManager.GetAbilityCritMultiplierModifier(ID, isFactionAbility); }
    public float GetStunChance() { return stats.stunChance + PerkManager.GetAbilityStunChanceModifier(ID, isFactionAbility); }
    public float GetStunAvoidance() { return stats.stunAvoidance + PerkManager.GetAbilityStunAvoidanceModifier(ID, isFactionAbility); }
    public int GetStunDuration() { return stats.stunDuration + PerkManager.GetAbilityStunDurationModifier(ID, isFactionAbility); }
    public float GetFlankingBonus() { return stats.flankingBonus + PerkManager.GetAbilityFlankingBonusModifier(ID, isFactionAbility); }
    public float GetFlankedModifier() { return stats.flankedModifier + PerkManager.GetAbilityFlankedModifierModifier(ID, isFactionAbility); }
    public float GetHPPerTurn() { return stats.hpPerTurn + PerkManager.GetAbilityHPPerTurnModifier(ID, isFactionAbility); }
    public float GetAPPerTurn() { return stats.apPerTurn + PerkManager.GetAbilityAPPerTurnModifier(ID, isFactionAbility); }

    // raw copies the values as they stand; otherwise every value becomes the
    // source's effective one and the silence stats, which perks never touch
    // for abilities, stay 0.
    public void CopyFrom(Ability source, bool raw)
    {
        ID = source.ID;
        icon = source.icon;
        name = source.name;
        description = source.description;
        useCount = source.useCount;
        optionFlag = source.optionFlag;
        needsTarget = source.needsTarget;
        targetFilter = source.targetFilter;
        isAttack = source.isAttack;
        shootObject = source.shootObject;
        castEffectObject = source.castEffectObject;
        hitEffectObject = source.hitEffectObject;
        effectDelay = source.effectDelay;
        summonPrefab = source.summonPrefab;
        allowMoveAfter = source.allowMoveAfter;
        allowAttackAfter = source.allowAttackAfter;
        allowActionAfter = source.allowActionAfter;
        clearFlag = source.clearFlag;

        if (raw)
        {
            duration = source.duration;
            cost = source.cost;
            cooldown = source.cooldown;
            useLimit = source.useLimit;
            range = source.range;
            areaRadius = source.areaRadius;
            hpChangeMin = source.hpChangeMin;
            hpChangeMax = source.hpChangeMax;
            apChangeMin = source.apChangeMin;
            apChangeMax = source.apChangeMax;
            stunTurns = source.stunTurns;
            stats = source.stats.Clone();
            return;
        }

        duration = source.GetDuration();
        cost = source.GetCost();
        cooldown = source.GetCooldown();
        useLimit = source.GetUseLimit();
        range = source.GetRange();
        areaRadius = source.GetAreaRadius();
        hpChangeMin = source.GetHPChangeMin();
        hpChangeMax = source.GetHPChangeMax();
        apChangeMin = source.GetAPChangeMin();
        apChangeMax = source.GetAPChangeMax();
        stunTurns = source.GetStunTurns();

        stats.fullHP = source.GetFullHP();
        stats.fullAP = source.GetFullAP();
        stats.moveAPCost = source.GetMoveAPCost();
        stats.attackAPCost = source.GetAttackAPCost();
        stats.turnPriority = source.GetTurnPriority();
        stats.moveRange = source.GetMoveRange();
        stats.attackRange = source.GetAttackRange();
        stats.sight = source.GetSight();
        stats.movesPerTurn = source.GetMovesPerTurn();
        stats.attacksPerTurn = source.GetAttacksPerTurn();
        stats.counterAttacksPerTurn = source.GetCounterAttacksPerTurn();
        stats.damage = source.GetDamage();
        stats.hitChance = source.GetHitChance();
        stats.dodgeChance = source.GetDodgeChance();
        stats.critChance = source.GetCritChance();
        stats.critAvoidance = source.GetCritAvoidance();
        stats.critMultiplier = source.GetCritMultiplier();
        stats.stunChance = source.GetStunChance();
        stats.stunAvoidance = source.GetStunAvoidance();
        stats.stunDuration = source.GetStunDuration();
        stats.flankingBonus = source.GetFlankingBonus();
        stats.flankedModifier = source.GetFlankedModifier();
        stats.hpPerTurn = source.GetHPPerTurn();
        stats.apPerTurn = source.GetAPPerTurn();
    }
}

// A unit's own copy of a unit ability.
[System.Serializable]
public class UnitAbility : Ability
{
    public Qorm.Unit owner;
    public int effectType;

    public const string silencedText = "Silenced";
    public const string stunnedText = "Stunned";
    public const string lockedText = "No more abilities this turn";
    public const string notEnoughAPText = "Not enough action points";
    public const string coolingDownText = "Cooling down";

    public UnitAbility()
    {
        isFactionAbility = false;
    }

    public void SetOwner(Qorm.Unit unit)
    {
        owner = unit;
    }

    public UnitAbility Clone(bool raw)
    {
        var copy = new UnitAbility();
        copy.effectType = effectType;
        copy.CopyFrom(this, raw);
        return copy;
    }

    // "" when the ability can be used now, otherwise the first reason it cannot.
    public string GetUnavailableReason()
    {
        if (owner != null)
        {
            if (owner.IsSilenced())
                return silencedText;
            if (owner.IsStunned())
                return stunnedText;
            if (owner.IsAbilityLocked())
                return lockedText;
            if (owner.ap < GetCost())
                return notEnoughAPText;
        }
        if (cooldownTimer.duration > 0f)
            return coolingDownText;
        if (IsUsedUp())
            return usedUpText;
        return "";
    }
}

// A faction's own copy of a faction ability, paid from its pool's energy.
[System.Serializable]
public class FactionAbility : Ability
{
    public int ownerPoolIndex;
    public int effectType;
    public bool resolveEffects = true;

    public const string notEnoughEnergyText = "Not enough energy";
    public const string cooldownText = " is cooling down, rounds left: ";

    public FactionAbility()
    {
        resolveEffects = true;
        isFactionAbility = true;
    }

    public FactionAbility Clone(bool raw)
    {
        var copy = new FactionAbility();
        copy.ownerPoolIndex = ownerPoolIndex;
        copy.effectType = effectType;
        copy.resolveEffects = resolveEffects;
        copy.CopyFrom(this, raw);
        return copy;
    }

    // "" when the ability can be used now, otherwise the first reason it cannot.
    public string GetUnavailableReason()
    {
        if (FactionAbilityManager.GetPoolEnergy(ownerPoolIndex) < GetCost())
            return notEnoughEnergyText;
        if (cooldownTimer.duration > 0f)
            return name + cooldownText + cooldownTimer.duration.ToString(System.Globalization.CultureInfo.InvariantCulture);
        if (IsUsedUp())
            return usedUpText;
        return "";
    }
}

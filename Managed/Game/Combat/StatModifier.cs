// The 27 stat changes shared by status effects, tile effects and perks.
[System.Serializable]
public class StatModifier
{
    public float fullHP;
    public float fullAP;
    public float moveAPCost;
    public float attackAPCost;
    public float turnPriority;
    public int moveRange;
    public int attackRange;
    public int sight;
    public int movesPerTurn;
    public int attacksPerTurn;
    public int counterAttacksPerTurn;
    public float damage;
    public float hitChance;
    public float dodgeChance;
    public float critChance;
    public float critAvoidance;
    public float critMultiplier;
    public float stunChance;
    public float stunAvoidance;
    public int stunDuration;
    public float silenceChance;
    public float silenceAvoidance;
    public int silenceDuration;
    public float flankingBonus;
    public float flankedModifier;
    public float hpPerTurn;
    public float apPerTurn;

    public StatModifier Clone()
    {
        return (StatModifier)MemberwiseClone();
    }
}

// Perk stat changes for the units of one prefab (or, in the global record,
// for every unit), and the abilities the perks grant them.
[System.Serializable]
public class UnitModifier
{
    public StatModifier stats = new StatModifier();
    public System.Collections.Generic.List<int> abilityIDs = new System.Collections.Generic.List<int>();
    public int unitPrefabID;
}

// Perk changes for one ability (or, in the global records, for every ability
// of its kind): its stat changes and the nine ability values.
[System.Serializable]
public class AbilityModifier
{
    public StatModifier stats = new StatModifier();
    public int abilityID;
    public int duration;
    public float cost;
    public int cooldown;
    public int useLimit;
    public int range;
    public int areaRadius;
    public float hpChange;
    public float apChange;
    public int stunTurns;
}

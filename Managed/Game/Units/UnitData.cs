using OrvixEngine;

// A snapshot of one unit's prefab and base stats, carried into the next
// level. A stat of -1 is not set: the unit keeps its prefab's value.
[System.Serializable]
public class UnitData
{
    public Qorm.Unit prefab;
    public int level = 1;
    public float fullHP = -1f;
    public float fullAP = -1f;
    public float turnPriority = -1f;
    public int moveRange = -1;
    public int attackRange = -1;
    public float hitChance = -1f;
    public float dodgeChance = -1f;
    public float damageMin = -1f;
    public float damageMax = -1f;
    public float critChance = -1f;
    public float critAvoidance = -1f;
    public float critMultiplier = -1f;
    public float stunChance = -1f;
    public float stunAvoidance = -1f;
    public int stunDuration = -1;
    public float silenceChance = -1f;
    public float silenceAvoidance = -1f;
    public int silenceDuration = -1;
    public float hpPerTurn = -1f;
    public float apPerTurn = -1f;

    // Copies the unit's base values (not the effective ones).
    public void FromUnit(Qorm.Unit unit)
    {
        if (unit == null)
        {
            Debug.LogWarning("No unit to take carried-over data from");
            return;
        }
        prefab = unit;
        level = unit.level;
        fullHP = unit.fullHP;
        fullAP = unit.fullAP;
        turnPriority = unit.turnPriority;
        moveRange = unit.moveRange;
        attackRange = unit.attackRange;
        hitChance = unit.hitChance;
        dodgeChance = unit.dodgeChance;
        damageMin = unit.damageMin;
        damageMax = unit.damageMax;
        critChance = unit.critChance;
        critAvoidance = unit.critAvoidance;
        critMultiplier = unit.critMultiplier;
        stunChance = unit.stunChance;
        stunAvoidance = unit.stunAvoidance;
        stunDuration = unit.stunDuration;
        silenceChance = unit.silenceChance;
        silenceAvoidance = unit.silenceAvoidance;
        silenceDuration = unit.silenceDuration;
        hpPerTurn = unit.hpPerTurn;
        apPerTurn = unit.apPerTurn;
    }
}

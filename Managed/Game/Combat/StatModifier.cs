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
}

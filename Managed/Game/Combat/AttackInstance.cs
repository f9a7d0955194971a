// The record of one attack or counter-attack: who attacks whom and what the
// rolls gave. The chances and the rolls come with the attack rules; until
// then a record holds what its maker writes into it.
public class AttackInstance
{
    public Qorm.Unit attacker;
    public Qorm.Unit target;
    public bool isCounter;
    public bool missed;
    public bool critical;
    public float damage;
    public bool stunned;
    public int stunDuration;
    public bool silenced;
    public int silenceDuration;
}

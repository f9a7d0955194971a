using System.Text;
using OrvixEngine;

// The record of one attack, counter-attack or offensive ability: the two
// units' stats, the target's cover and the approach angle give the hit,
// critical, stun and silence chances; Resolve rolls them in that order (one
// draw each, through the engine's generator, so a fixed seed replays a
// battle) and computes the damage.
public class AttackInstance
{
    public Qorm.Unit attacker;
    public Qorm.Unit target;
    public bool resolved = false;
    public bool isAbilityAttack = false;
    public int abilityID = -1;
    public bool isCounter = false;
    public int coverType = 0;
    public float hitChance = 1f;
    public float critChance = 0f;
    public float stunChance = 0f;
    public float silenceChance = 0f;
    public bool missed = false;
    public bool critical = false;
    public bool stunned = false;
    public bool silenced = false;
    public bool flanked = false;
    // The damage exceeds the target's hit points, before its shield and its
    // tile's defence bonus: a forecast. Whether the hit really destroys the
    // target is the target's own damage rule (Unit.IsDestroyed afterwards).
    public bool destroyed = false;
    public float damage = 0f;
    public int stunDuration = 0;
    public int silenceDuration = 0;
    public float damageTableMultiplier = 1f;
    public float flankingMultiplier = 1f;
    public bool processed = false;

    // A blank record with the defaults, for a caller that writes the outcome itself.
    public AttackInstance()
    {
    }

    public AttackInstance(Qorm.Unit attacker, Qorm.Unit target, bool isCounter)
    {
        this.attacker = attacker;
        this.target = target;
        this.isCounter = isCounter;
        Process();
    }

    // An ability's record: it carries the caster and the ability to the shot
    // and rolls its hit against the given chance at once; the target comes later.
    public AttackInstance(Qorm.Unit attacker, int abilityIndex, float chance)
    {
        isAbilityAttack = true;
        this.attacker = attacker;
        abilityID = abilityIndex;
        hitChance = chance;
        if (hitChance < Draw())
            missed = true;
    }

    static float Draw() { return Random.Range(0f, 1f); }

    // The resolved outcome, for the log.
    public string DescribeResult()
    {
        return AppendResult(new StringBuilder()).ToString();
    }

    // The result's description at the end of text: a log line takes it in place.
    public StringBuilder AppendResult(StringBuilder text)
    {
        if (missed)
            return text.Append("missed");
        text.Append("hit for ").AppendTwoDecimals(damage).Append(" damage");
        if (critical)
            text.Append(", critical");
        if (stunned)
            text.Append(", stunned");
        if (silenced)
            text.Append(", silenced");
        if (destroyed)
            text.Append(", destroyed");
        return text;
    }

    public void SetTarget(Qorm.Unit unit)
    {
        target = unit;
        Process();
    }

    bool HasBoard()
    {
        return attacker != null && target != null && attacker.tile != null && target.tile != null;
    }

    public void Process()
    {
        if (processed)
            return;
        if (!HasBoard())
            return;
        processed = true;
        float hitPenalty = 0f;
        float critBonus = 0f;
        if (GameControl.IsCoverEnabled())
        {
            coverType = CoverSystem.GetCoverType(attacker.tile, target.tile);
            if (coverType == CoverSystem.halfCover)
                hitPenalty = CoverSystem.halfCoverPenalty;
            else if (coverType == CoverSystem.fullCover)
                hitPenalty = CoverSystem.fullCoverPenalty;
            else
                critBonus = CoverSystem.exposedCritBonus;
        }

        hitChance = Mathf.Clamp(attacker.GetHitChance() - (target.GetDodgeChance() + hitPenalty), 0f, 1f);
        critChance = Mathf.Clamp(attacker.GetCritChance() + critBonus - target.GetCritAvoidance(), 0f, 1f);
        stunChance = Mathf.Clamp(attacker.GetStunChance() - target.GetStunAvoidance(), 0f, 1f);
        silenceChance = Mathf.Clamp(attacker.GetSilenceChance() - target.GetSilenceAvoidance(), 0f, 1f);

        if (GameControl.IsFlankingEnabled())
        {
            float limit = 180f - Mathf.Min(180f, GameControl.GetFlankingAngle());
            Vector3 along = target.tile.GetPos() - attacker.tile.GetPos();
            Quaternion approach = Quaternion.LookRotation(along, Vector3.up);
            if (Quaternion.Angle(approach, target.transform.rotation) < limit)
                flanked = true;
        }
    }

    public void Resolve()
    {
        if (resolved)
            return;
        if (isAbilityAttack && hitChance < Draw())
        {
            missed = true;
            return;
        }
        resolved = true;
        Process();
        if (hitChance < Draw())
        {
            missed = true;
            return;
        }
        // An ability record that never got a target has nothing to damage.
        if (!HasBoard())
            return;

        damage = GetDamage(attacker.tile, target.tile, flanked, isCounter, this);
        if (Draw() < critChance)
        {
            critical = true;
            damage *= attacker.GetCritMultiplier();
        }
        if (Draw() < stunChance)
        {
            stunned = true;
            stunDuration = attacker.GetStunDuration();
        }
        if (Draw() < silenceChance)
        {
            silenced = true;
            silenceDuration = attacker.GetSilenceDuration();
        }
        if (target.hp < damage)
            destroyed = true;
    }

    // The attacker's minimum damage with its card bonus and its tile's attack
    // bonus, times the damage table's multiplier, the counter or flanking
    // factor, rounded half to even. The units are those standing on the tiles.
    public static int GetDamage(Qorm.Tile attackerTile, Qorm.Tile targetTile, bool flanked, bool isCounter,
                                AttackInstance record)
    {
        attackerTile.ApplyTerrainPreset();
        Qorm.Unit from = attackerTile.unit;
        Qorm.Unit to = targetTile.unit;
        if (from == null || to == null)
        {
            Debug.LogWarning("Damage asked between tiles without both units: none dealt");
            return 0;
        }

        float v = from.GetDamageMinWithCards() + attackerTile.terrainBonusB;
        float m = DamageTable.GetMultiplier(to.armorType, from.damageType);
        v *= m;
        if (isCounter)
            v *= GameControl.GetCounterDamageMultiplier();
        float f = 1f;
        if (!isCounter && flanked)
            f = 1f + GameControl.GetFlankingBonus() + from.GetFlankingBonus() - to.GetFlankedModifier();
        v *= f;
        if (record != null)
        {
            record.damageTableMultiplier = m;
            record.flankingMultiplier = f;
        }
        return Mathf.RoundToInt(v);
    }
}

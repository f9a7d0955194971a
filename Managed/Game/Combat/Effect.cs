using OrvixEngine;

// A timed status effect on a unit or a tile: stat changes while it lasts,
// an immediate change of hit and action points, and a stun.
[System.Serializable]
public class Effect
{
    public Object icon;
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
}

// An effect that a unit or a faction uses on purpose, with a cost and a
// cooldown. Copying and availability come with the abilities.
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
}

[System.Serializable]
public class UnitAbility : Ability
{
    public Qorm.Unit owner;
    public int effectType;

    public UnitAbility()
    {
        isFactionAbility = false;
    }
}

[System.Serializable]
public class FactionAbility : Ability
{
    public int ownerPoolIndex;
    public int effectType;
    public bool resolveEffects = true;

    public FactionAbility()
    {
        isFactionAbility = true;
    }
}

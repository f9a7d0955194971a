using System.Collections.Generic;
using OrvixEngine;

// An armour type of the damage table: what it is called and, for each damage
// type index, the multiplier of the damage it takes.
[System.Serializable]
public class ArmourType
{
    public string name = "";
    public string description = "";
    public float weight;
    public int rank;
    public List<float> modifiers = new List<float>();
}

// A damage type of the damage table: descriptive only; its index is what
// units carry and the armour types' multipliers are indexed by.
[System.Serializable]
public class DamageType
{
    public string name = "";
    public string description = "";
}

// The authored damage table: the component on its prefab in the resources.
public class DamageTableCatalogue : MonoBehaviour
{
    public const string resourcePath = "DamageTable";

    public List<ArmourType> armourTypes = new List<ArmourType>();
    public List<DamageType> damageTypes = new List<DamageType>();

    // None, without a log, when the game has no damage table: every
    // multiplier is then 1.
    public static DamageTableCatalogue Load()
    {
        GameObject holder = Resources.Load(resourcePath) as GameObject;
        return holder != null ? holder.GetComponent<DamageTableCatalogue>() : null;
    }
}

// The damage table for the whole run, taken from the catalogue when the
// component is created; the multiplier of an attack reads it.
public class DamageTable : MonoBehaviour
{
    static List<ArmourType> armourTypes = new List<ArmourType>();
    static List<DamageType> damageTypes = new List<DamageType>();

    void Awake()
    {
        Init();
    }

    public static void Init()
    {
        DamageTableCatalogue catalogue = DamageTableCatalogue.Load();
        if (catalogue == null)
            return;
        armourTypes = catalogue.armourTypes ?? new List<ArmourType>();
        damageTypes = catalogue.damageTypes ?? new List<DamageType>();
    }

    public static List<ArmourType> GetArmourTypeList() { return armourTypes; }
    public static List<DamageType> GetDamageTypeList() { return damageTypes; }

    // A negative index reads entry 0; an index past either list, or an armour
    // type whose list stops short, leaves the damage as it is.
    public static float GetMultiplier(int armour, int damage)
    {
        int a = Mathf.Max(armour, 0);
        int d = Mathf.Max(damage, 0);
        if (a >= armourTypes.Count || d >= damageTypes.Count)
            return 1f;
        ArmourType type = armourTypes[a];
        if (type == null || type.modifiers == null || d >= type.modifiers.Count)
            return 1f;
        return type.modifiers[d];
    }

    public static ArmourType GetArmourType(int index)
    {
        if (index < 0 || index >= armourTypes.Count)
        {
            Debug.LogWarning("No armour type " + index + " in the damage table");
            return null;
        }
        return armourTypes[index];
    }

    public static DamageType GetDamageType(int index)
    {
        if (index < 0 || index >= damageTypes.Count)
        {
            Debug.LogWarning("No damage type " + index + " in the damage table");
            return null;
        }
        return damageTypes[index];
    }
}

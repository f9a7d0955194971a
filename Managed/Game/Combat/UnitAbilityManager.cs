using System;
using System.Collections.Generic;
using OrvixEngine;

// The catalogue of unit abilities and the hand-out of ability copies to
// units. Only the registration is in place so far.
public class UnitAbilityManager : MonoBehaviour
{
    public List<UnitAbility> abilityCatalogue = new List<UnitAbility>();

    public static UnitAbilityManager instance;

#pragma warning disable 0067 // raised once the rules that own them are in play
    public static event Action onTurnEnded;
#pragma warning restore 0067
    public static event Action onUnitAbilityCast;

    public virtual void Init()
    {
        if (instance == null)
            instance = this;
    }

    public static List<UnitAbility> GetAbilitiesByID(List<int> ids) { return new List<UnitAbility>(); }
    public static void GrantAbility(int unitPrefabID, int abilityID) { }

    public static void RaiseUnitAbilityCast()
    {
        Action handlers = onUnitAbilityCast;
        if (handlers != null)
            handlers();
    }

    public static void StartAbilityEffect(Qorm.Unit caster, Qorm.Tile target, UnitAbility ability) { }
}

using System.Collections;
using System.Collections.Generic;
using OrvixEngine;
using Qorm;

// Small components that change a level's rules or rewards. The waits of a
// few frames let the units finish their own start-up first. Each rule
// listens only while it is enabled, so a rule of a level that has ended
// never acts in a later one.

// Every game over pays the player 30, whoever won.
public class GameOverRewardRule : MonoBehaviour
{
    public const int reward = 30;

    void OnEnable() { GameControl.onGameOver += OnGameOver; }
    void OnDisable() { GameControl.onGameOver -= OnGameOver; }

    void OnGameOver(int winnerFactionID)
    {
        if (!PerkManager.IsOn())
        {
            Debug.LogWarning("No perk manager to pay the game-over reward to");
            return;
        }
        PerkManager.SpendCurrency(-reward);
    }
}

// A rule that acts when deployment ends.
public abstract class DeploymentEndRule : MonoBehaviour
{
    void OnEnable() { FactionManager.onDeploymentPhase += OnDeploymentPhase; }
    void OnDisable() { FactionManager.onDeploymentPhase -= OnDeploymentPhase; }

    void OnDeploymentPhase(bool running)
    {
        if (!running)
            OnDeploymentEnded();
    }

    protected abstract void OnDeploymentEnded();
}

// Two moves a turn for every unit, once deployment is over.
public class DoubleMoveRule : DeploymentEndRule
{
    protected override void OnDeploymentEnded()
    {
        StartCoroutine(Apply());
    }

    IEnumerator Apply()
    {
        for (int i = 0; i < 3; i++)
            yield return null;
        foreach (Unit u in FactionManager.GetAllUnits())
        {
            u.movesPerTurn = 2;
            u.movesLeft = 2;
        }
    }
}

// Everyone sees 4 and moves 3.
public class ShortSightRule : DeploymentEndRule
{
    protected override void OnDeploymentEnded()
    {
        List<Unit> units = FactionManager.GetAllUnits();
        foreach (Unit u in units)
        {
            u.sight = 4;
            u.moveRange = 3;
        }
        foreach (Unit u in units)
            if (u.factionID == 0)
                u.UpdateSight(false);
    }
}

// Nobody moves, everyone reaches 12, the two sides face each other, a few
// movement abilities are taken away, and the squad leaves the level as it came.
public class StandoffRule : MonoBehaviour
{
    public static readonly string[] removedAbilityNames = { "Teleport", "Sprint", "Leap" };

    void Start()
    {
        StartCoroutine(ApplyLater());
    }

    IEnumerator ApplyLater()
    {
        for (int i = 0; i < 3; i++)
            yield return null;
        Apply();
    }

    public static void Apply()
    {
        foreach (Unit u in FactionManager.GetAllUnits())
        {
            u.moveRange = 0;
            u.attackRange = 12;
            u.transform.rotation = Quaternion.AngleAxis(u.factionID == 0 ? 30f : -150f, Vector3.up);
            for (int i = u.abilities.Count - 1; i >= 0; i--)
                if (u.abilities[i] != null && System.Array.IndexOf(removedAbilityNames, u.abilities[i].name) >= 0)
                    u.abilities.RemoveAt(i);
        }
        UnitDataStore.SetSaved(0, UnitDataStore.GetLoaded(0));
    }
}

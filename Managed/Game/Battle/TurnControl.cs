using System.Collections;
using System.Collections.Generic;
using OrvixEngine;

// Holds the turn mode and move order and advances play from turn to turn
// through the faction manager's operation that fits them. Its two counters
// hold back new orders while moves, shots and counter-attacks resolve.
public class TurnControl : MonoBehaviour
{
    public int turnMode = 0;   // 0, 1: factions take turns; 2: one queue of all units
    public int moveOrder = 0;  // 0: by faction; 1: random; 2: by unit (forced in mode 2)
    public int turnCount = -1;

    public static TurnControl instance;
    public static int actionsInProgress;
    public static int counterAttacksInProgress;

    public static int GetTurnMode() { return instance.turnMode; }
    public static int GetMoveOrder() { return instance.moveOrder; }

    public static void Register(TurnControl tc)
    {
        if (instance == null)
            instance = tc;
    }

    public virtual void Init()
    {
        Register(this);
        actionsInProgress = 0;
        counterAttacksInProgress = 0;
        turnCount = -1;
        if (turnMode == 2)
            moveOrder = 2;
    }

    public static void NextTurn()
    {
        if (instance != null)
            instance.AdvanceTurn();
    }

    void AdvanceTurn()
    {
        if (GameControl.gameState == 3)
            return;
        turnCount += 1;
        if (turnMode == 0)
        {
            if (moveOrder == 0)
                FactionManager.NextFactionTurn();
            else
                FactionManager.ContinueFactionTurn();
        }
        else if (turnMode == 1)
            FactionManager.NextFactionSimple();
        else
            FactionManager.NextUnitTurn();
    }

    // A player unit has nothing left to do this turn. In mode 0 the faction
    // goes on with its next unit, which could never act while the finished
    // one still held the lock: the lock ends with the unit's turn.
    public static void OnUnitDone()
    {
        if (GameControl.gameState == 3 || instance == null)
            return;
        if (instance.turnMode == 0)
        {
            if (GameControl.actingUnit != null)
                Debug.Log("Unit " + GameControl.actingUnit.name + " has finished its turn");
            GameControl.ReleaseUnitLock();
            FactionManager.ContinueFactionTurn();
        }
        else if (instance.turnMode == 1)
            GameControl.EndUnitTurn();
        else
            NextTurn();
    }

    public static bool IsClear() { return actionsInProgress == 0 && counterAttacksInProgress != 1; }
    public static bool IsCounterAttackRunning() { return counterAttacksInProgress == 1; }
    public static bool IsAtMostOneAction() { return actionsInProgress < 2; }

    public static void StartAction() { actionsInProgress += 1; }

    public static void EndAction(float delay)
    {
        if (EndsAtOnce(delay))
            actionsInProgress = Mathf.Max(0, actionsInProgress - 1);
        else
            instance.StartCoroutine(instance.ActionEnd(delay, false));
    }

    public static void StartCounterAttack() { counterAttacksInProgress += 1; }

    public static void EndCounterAttack(float delay)
    {
        if (EndsAtOnce(delay))
            counterAttacksInProgress = Mathf.Max(0, counterAttacksInProgress - 1);
        else
            instance.StartCoroutine(instance.ActionEnd(delay, true));
    }

    // An end without a delay counts down in ActionEnd's first step, which
    // runs inside StartCoroutine; its one frame after that does nothing. So
    // the count goes down here, without a coroutine and its handle, while
    // the coroutine could start (an inactive object logs why it cannot).
    static bool EndsAtOnce(float delay)
    {
        return !(delay > 0f) && instance != null && instance.gameObject.activeInHierarchy;
    }

    IEnumerator ActionEnd(float delay, bool counterAttack)
    {
        return ActionEndSteps.Take(delay, counterAttack);
    }

    // The steps of ActionEnd: after the delay (none: at once) the action or
    // counter-attack count goes down, then one more frame passes. Every
    // move, shot and counter-attack ends this way.
    sealed class ActionEndSteps : ReusableSteps<ActionEndSteps>
    {
        const int kStart = 0, kCount = 1, kLastFrame = 2, kDone = 3;

        float m_Delay;
        bool m_CounterAttack;

        public static ActionEndSteps Take(float delay, bool counterAttack)
        {
            ActionEndSteps steps = TakeSpare();
            steps.m_Delay = delay;
            steps.m_CounterAttack = counterAttack;
            return steps;
        }

        public override bool MoveNext()
        {
            if (m_Step == kStart && m_Delay > 0f)
            {
                m_Step = kCount;
                m_Current = Waits.Seconds(m_Delay);
                return true;
            }
            if (m_Step == kStart || m_Step == kCount)
            {
                if (m_CounterAttack)
                    counterAttacksInProgress = Mathf.Max(0, counterAttacksInProgress - 1);
                else
                    actionsInProgress = Mathf.Max(0, actionsInProgress - 1);
                m_Step = kLastFrame;
                m_Current = null;
                return true;
            }
            if (m_Step == kLastFrame)
            {
                m_Step = kDone;
                GiveBack();
            }
            return false;
        }
    }
}

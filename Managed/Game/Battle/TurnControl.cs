using OrvixEngine;

// Holds the turn mode and move order and advances play from turn to turn.
// The level-start reset and the two in-progress counters are in place; the
// turn advance itself waits for the faction manager's turn operations.
public class TurnControl : MonoBehaviour
{
    public int turnMode = 0;
    public int moveOrder = 0;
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

    public static void NextTurn() { }
    public static void OnUnitDone() { }
    public static bool IsClear() { return actionsInProgress == 0 && counterAttacksInProgress != 1; }
    public static bool IsCounterAttackRunning() { return counterAttacksInProgress == 1; }
    public static bool IsAtMostOneAction() { return actionsInProgress < 2; }
    public static void StartAction() { }
    public static void EndAction(float delay) { }
    public static void StartCounterAttack() { }
    public static void EndCounterAttack(float delay) { }
}

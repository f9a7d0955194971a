// Counts a duration in rounds by counting turn ends; a round is as many
// turns as the turn order gives: one per faction when factions take turns
// as a whole, otherwise one per unit.
[System.Serializable]
public class DurationTimer
{
    public float duration;
    public float countdown;

    public DurationTimer(float duration, float countdown)
    {
        this.duration = duration;
        this.countdown = countdown;
    }

    public DurationTimer Clone()
    {
        return new DurationTimer(duration, countdown);
    }

    public void Set(float value)
    {
        duration = value;
        ResetCountdown();
    }

    public void Iterate()
    {
        if (duration <= 0f)
            return;
        countdown -= 1f;
        if (countdown <= 0f)
        {
            ResetCountdown();
            duration -= 1f;
        }
    }

    public void ResetCountdown()
    {
        FactionManager factions = FactionManager.instance;
        if (factions == null)
        {
            countdown = 0f;
            return;
        }
        TurnControl turns = TurnControl.instance;
        bool factionRounds = turns != null && (turns.turnMode == 0 || turns.turnMode == 1) && turns.moveOrder == 0;
        countdown = factionRounds ? factions.factions.Count : factions.totalUnitCount;
    }
}

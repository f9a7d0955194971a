using OrvixEngine;

// The unit's support components. Only what the unit itself calls is here so
// far: sounds and animations play nothing and last no time, the markers show
// nothing, and the status indicator shows nothing.
public class UnitSound : MonoBehaviour
{
    public void PlaySelect() { }
    public void PlayMove() { }
    public void PlayHit() { }
    public float PlayDestroy() { return 0f; }
}

public class UnitAnimation : MonoBehaviour
{
    public void PlayMove() { }
    public void StopMove() { }
    public float PlayAttack() { return 0f; }
    public void PlayHit() { }
    public float PlayDestroy() { return 0f; }
}

public class UnitMarker : MonoBehaviour
{
    public void StopTargetMarker() { }
}

public class StatusIndicator : MonoBehaviour
{
    public static StatusIndicator instance;

    public static void Show(Qorm.Unit unit, int turns) { }
}

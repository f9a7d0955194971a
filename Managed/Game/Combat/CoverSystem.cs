using OrvixEngine;

// The cover penalties and the exposed bonus of the attack rules; the battle
// set-up copies its own values in when cover is on. The cover lists of the
// tiles come with the attack rules.
public static class CoverSystem
{
    public static float fullCoverPenalty = 0.75f;
    public static float halfCoverPenalty = 0.25f;
    public static float exposedCritBonus = 0.3f;

    public static float GetFullCoverPenalty() { return fullCoverPenalty; }
    public static void SetFullCoverPenalty(float value) { fullCoverPenalty = value; }
    public static float GetHalfCoverPenalty() { return halfCoverPenalty; }
    public static void SetHalfCoverPenalty(float value) { halfCoverPenalty = value; }
    public static float GetExposedCritBonus() { return exposedCritBonus; }
    public static void SetExposedCritBonus(float value) { exposedCritBonus = value; }

    public static void BuildCoverList(Qorm.Tile tile) { }
}

// One cover direction of a tile; the cover rules build the list.
[System.Serializable]
public class CoverInfo
{
    public float angle;
    public int type;
    public Vector3 overlayPosition;
    public Quaternion overlayRotation = Quaternion.identity;
}

using System.Collections.Generic;
using OrvixEngine;

// The cover that obstacles next to a tile give, and which of it faces an
// attacker. The battle set-up copies its own penalty and bonus values in
// when cover is on.
public static class CoverSystem
{
    public static float fullCoverPenalty = 0.75f;
    public static float halfCoverPenalty = 0.25f;
    public static float exposedCritBonus = 0.3f;

    // Cover types of a CoverInfo and of GetCoverType.
    public const int noCover = 0;
    public const int halfCover = 1;
    public const int fullCover = 2;

    // A cover counts against an attacker whose facing angle lies within this
    // many degrees of the cover's direction (plain difference, no wrap at 360).
    const float coverArc = 90f;

    public static float GetFullCoverPenalty() { return fullCoverPenalty; }
    public static void SetFullCoverPenalty(float value) { fullCoverPenalty = value; }
    public static float GetHalfCoverPenalty() { return halfCoverPenalty; }
    public static void SetHalfCoverPenalty(float value) { halfCoverPenalty = value; }
    public static float GetExposedCritBonus() { return exposedCritBonus; }
    public static void SetExposedCritBonus(float value) { exposedCritBonus = value; }

    // One ray toward each neighbour, three quarters of a step long, against
    // the two cover layers only: what it hits first is that side's cover.
    public static void BuildCoverList(Qorm.Tile tile)
    {
        var list = new List<CoverInfo>();
        float reach = GridManager.GetTileSize() * GridManager.GetSpacing() * 0.75f;
        int full = LayerRegistry.GetFullCoverLayer();
        int half = LayerRegistry.GetHalfCoverLayer();
        int mask = (1 << full) | (1 << half);
        float overlayFactor = GridManager.GetGridType() == 1 ? 0.4f : 0.35f;
        Vector3 from = tile.GetPos();
        foreach (Qorm.Tile neighbour in tile.GetNeighbourList(false))
        {
            Vector3 dir = (neighbour.GetPos() - from).normalized;
            RaycastHit hit;
            if (!Physics.Raycast(from, dir, out hit, reach, mask))
                continue;
            var cover = new CoverInfo();
            cover.angle = Mathf.Round(Utility.DirectionAngle(dir.x, dir.z));
            int layer = hit.collider.gameObject.layer;
            if (layer == full)
                cover.type = fullCover;
            else if (layer == half)
                cover.type = halfCover;
            Debug.DrawLine(from, from + dir * reach, cover.type == fullCover ? Color.red : Color.white, 2f);
            cover.overlayPosition = from + dir * reach * overlayFactor;
            cover.overlayRotation = Quaternion.FromEulerDegrees(0f, OverlayYaw(cover.angle), 0f);
            list.Add(cover);
        }
        tile.covers = list;
    }

    // The marker stands across the cover's direction; the four slanted hex
    // directions take the hex edge's own slant instead.
    static float OverlayYaw(float angle)
    {
        if (angle == 30f)
            return 60f;
        if (angle == 150f)
            return 120f;
        if (angle == 210f)
            return 240f;
        if (angle == 330f)
            return 300f;
        return angle + 90f;
    }

    // A counting full cover wins at once; otherwise the last counting cover.
    public static int GetCoverType(Qorm.Tile attackerTile, Qorm.Tile targetTile)
    {
        Vector3 d = attackerTile.GetPos() - targetTile.GetPos();
        int gridType = GridManager.GetGridType();
        float a = 0f;
        if (gridType == 1)
            a = Utility.FacingAngleSquare(d.x, d.z);
        else if (gridType == 0)
            a = Utility.FacingAngleHex(d.x, d.z);

        int result = noCover;
        foreach (CoverInfo cover in targetTile.covers)
        {
            if (Mathf.Abs(cover.angle - a) >= coverArc)
                continue;
            if (cover.type == fullCover)
                return fullCover;
            result = cover.type;
        }
        return result;
    }
}

// One cover direction of a tile, made by CoverSystem.BuildCoverList.
[System.Serializable]
public class CoverInfo
{
    public float angle;
    public int type;
    public Vector3 overlayPosition;
    public Quaternion overlayRotation = Quaternion.identity;
}

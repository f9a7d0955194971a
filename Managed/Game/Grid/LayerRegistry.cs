// The engine layers the game puts its objects on and casts its rays against.
// Ray masks are 1 << layer.
public static class LayerRegistry
{
    static readonly int unitLayer = 31;
    static readonly int hiddenUnitLayer = 29;
    static readonly int tileLayer = 28;
    static readonly int halfCoverLayer = 27;
    static readonly int fullCoverLayer = 26;

    public static int GetUnitLayer() { return unitLayer; }
    public static int GetHiddenUnitLayer() { return hiddenUnitLayer; }
    public static int GetTileLayer() { return tileLayer; }
    public static int GetHalfCoverLayer() { return halfCoverLayer; }
    public static int GetFullCoverLayer() { return fullCoverLayer; }
}

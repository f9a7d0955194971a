namespace OrvixEngine.UI
{
    // The corner of the first cell: bit 0 the side (left, right), bit 1 the
    // edge (upper, lower).
    public enum GridCorner
    {
        UpperLeft = 0,
        UpperRight = 1,
        LowerLeft = 2,
        LowerRight = 3
    }

    // Whether consecutive children advance along a row or down a column.
    public enum GridAxis
    {
        Horizontal = 0,
        Vertical = 1
    }

    public enum GridConstraint
    {
        Free = 0,
        FixedColumns = 1,
        FixedRows = 2
    }
}

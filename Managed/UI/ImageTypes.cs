namespace OrvixEngine.UI
{
    // Which mesh builder an image runs; any other value draws nothing.
    public enum ImageDrawMode
    {
        Stretch = 0,
        Sliced = 1,
        Tiled = 2,
        Filled = 3,
    }

    public enum ImageFillStyle
    {
        Horizontal = 0,
        Vertical = 1,
        RadialQuarter = 2,
        RadialHalf = 3,
        RadialFull = 4,
    }

    // The fill start values, one set per fill style.
    public enum HorizontalFillStart
    {
        Left = 0,
        Right = 1,
    }

    public enum VerticalFillStart
    {
        Bottom = 0,
        Top = 1,
    }

    // The pivot corner of a quarter sweep.
    public enum QuarterFillStart
    {
        BottomLeft = 0,
        TopLeft = 1,
        TopRight = 2,
        BottomRight = 3,
    }

    // The edge whose middle is the pivot of a half sweep.
    public enum HalfFillStart
    {
        Bottom = 0,
        Left = 1,
        Top = 2,
        Right = 3,
    }

    // The direction from the centre at which a full sweep begins.
    public enum FullFillStart
    {
        Bottom = 0,
        Right = 1,
        Top = 2,
        Left = 3,
    }
}

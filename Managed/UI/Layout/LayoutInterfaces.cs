namespace OrvixEngine.UI
{
    // A component with an opinion about its own size. Negative values mean no
    // opinion; a higher priority overrides a lower one. Axis 0 is the width.
    public interface ILayoutElement
    {
        void MeasureHorizontal();
        void MeasureVertical();
        float minimumWidth { get; }
        float preferredWidth { get; }
        float flexWidth { get; }
        float minimumHeight { get; }
        float preferredHeight { get; }
        float flexHeight { get; }
        int hintPriority { get; }
    }

    // A component that places or sizes rect transforms.
    public interface ILayoutDriver
    {
        void PlaceHorizontal();
        void PlaceVertical();
    }

    // A driver that places its children.
    public interface ILayoutContainer : ILayoutDriver
    {
    }

    // A driver that sizes its own rect transform; it is placed before the others.
    public interface ILayoutSelfDriver : ILayoutDriver
    {
    }

    // An element that layout containers leave out.
    public interface ILayoutExcluded
    {
        bool excludeFromLayout { get; }
    }
}

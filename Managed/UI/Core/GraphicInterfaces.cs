using System.Collections.Generic;

namespace OrvixEngine.UI
{
    // Changes the vertices of the graphic on the same game object after the
    // graphic built them and before they reach the canvas renderer.
    public interface IVertexListModifier
    {
        void ModifyVertices(List<UIVertex> vertices);
    }

    // Maps the material a graphic would draw with to the one it draws with.
    public interface IRenderMaterialModifier
    {
        Material ModifyMaterial(Material baseMaterial);
    }

    // Told when a graphic on the same game object is enabled or disabled.
    public interface ISiblingGraphicListener
    {
        void OnSiblingGraphicToggled();
    }

    // A component that clips the graphics below it while it masks.
    public interface IMaskSource
    {
        bool IsMasking();
    }

    // Told when the state of a mask above changes.
    public interface IMaskStateListener
    {
        void OnParentMaskChanged();
    }
}

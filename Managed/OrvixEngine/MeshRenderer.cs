namespace OrvixEngine
{
    // Draws the mesh of its game object's MeshFilter.
    public class MeshRenderer : Renderer
    {
    }
}

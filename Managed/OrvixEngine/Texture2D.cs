namespace OrvixEngine
{
    // A two-dimensional texture; its members come with the texture interface.
    public class Texture2D : Texture
    {
    }
}

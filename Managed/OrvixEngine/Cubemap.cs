namespace OrvixEngine
{
    // A cube-map texture asset; cameras render into its six faces. Its image
    // members come with the texture classes.
    public sealed class Cubemap : Texture
    {
    }
}

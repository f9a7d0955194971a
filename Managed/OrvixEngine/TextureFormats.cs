namespace OrvixEngine
{
    // The engine's texture and render-texture format codes; the texture
    // interface names the rest of them.
    public enum RenderTextureFormat
    {
        ARGB32 = 0
    }

    public enum TextureFormat
    {
        Alpha8 = 1
    }
}

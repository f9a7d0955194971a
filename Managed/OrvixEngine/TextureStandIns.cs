namespace OrvixEngine
{
    // Textures the managed classes make or look up (social placeholder images,
    // the authorization dialog's pictures). Textures cannot be made or loaded
    // yet, so every answer is null; this is the one place that changes when
    // they can.
    internal static class TextureStandIns
    {
        internal static Texture2D NewTexture(int width, int height)
        {
            return null;
        }

        internal static Texture2D BuiltinTexture(string name)
        {
            return null;
        }
    }
}

namespace OrvixEngine
{
    // Accepted by the calls by name; the engine does not act on it.
    public enum SendMessageOptions
    {
        RequireReceiver = 0,
        DontRequireReceiver = 1
    }
}

namespace OrvixEngine
{
    // A group of an audio mixer that sources can name as their output.
    // Mixers are not built yet: no group exists, so sources name none.
    public class AudioMixerGroup : Object
    {
        internal AudioMixerGroup()
        {
        }
    }
}

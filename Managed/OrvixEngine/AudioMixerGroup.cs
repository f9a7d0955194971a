using System.Runtime.CompilerServices;

namespace OrvixEngine.Audio
{
    // A group of an audio mixer that sources and other mixers route into.
    public class AudioMixerGroup : Object
    {
        internal AudioMixerGroup()
        {
        }

        public extern AudioMixer audioMixer { [MethodImpl(MethodImplOptions.InternalCall)] get; }
    }
}

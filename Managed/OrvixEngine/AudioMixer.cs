using System.Runtime.CompilerServices;

namespace OrvixEngine.Audio
{
    // An audio mixer asset: groups, snapshots and parameters scripts set by name.
    public class AudioMixer : Object
    {
        internal AudioMixer()
        {
        }

        public extern AudioMixerGroup outputAudioMixerGroup { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern AudioMixerGroup[] FindMatchingGroups(string subPath);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern AudioMixerSnapshot FindSnapshot(string name);

        public void TransitionToOwnSnapshot(AudioMixerSnapshot snapshot, float timeToReach)
        {
            if (snapshot == null || snapshot.audioMixer != this)
                return;
            snapshot.TransitionTo(timeToReach);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void TransitionToSnapshots(AudioMixerSnapshot[] snapshots, float[] weights, float timeToReach);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool SetFloat(string name, float value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool ClearFloat(string name);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool GetFloat(string name, out float value);
    }

    // A named snapshot of a mixer's parameters.
    public class AudioMixerSnapshot : Object
    {
        internal AudioMixerSnapshot()
        {
        }

        public extern AudioMixer audioMixer { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void TransitionTo(float timeToReach);
    }
}

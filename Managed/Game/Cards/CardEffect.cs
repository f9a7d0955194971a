using OrvixEngine;

namespace Cards
{
    // The visual effect a card shows when it is played. The engine has no
    // particle system yet, so this carries just what the cards drive: an
    // emission switch, play and stop, and how long one play lasts.
    public class CardEffect : MonoBehaviour
    {
        public float duration = 1f;
        public bool emitting = true;
        [System.NonSerialized] public bool playing;

        public void SetEmission(bool on) { emitting = on; }
        public void Play() { playing = true; }
        public void Stop() { playing = false; }
    }
}

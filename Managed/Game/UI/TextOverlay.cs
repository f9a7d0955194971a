using System;
using OrvixEngine;

namespace Qorm
{
    // A short floating text at a world position. Making one announces it to
    // whoever draws them (the overlay manager); the position gets a small
    // random jitter so that texts raised at one spot do not cover each other.
    public class TextOverlay
    {
        public string text;
        public Vector3 position;
        public Color colour;
        public bool useColour;

        public static event Action<TextOverlay> onTextOverlay;

        public TextOverlay(Vector3 position, string text)
        {
            Place(position, text);
            Announce();
        }

        public TextOverlay(Vector3 position, string text, Color colour)
        {
            Place(position, text);
            this.colour = colour;
            useColour = true;
            if (!Announce())
                Debug.Log(LogLine.Begin().Append("Text overlay with nobody to show it: ").Append(text));
        }

        void Place(Vector3 at, string value)
        {
            float x = OrvixEngine.Random.Range(-0.25f, 0.25f);
            float y = OrvixEngine.Random.Range(-0.25f, 0.25f);
            float z = OrvixEngine.Random.Range(-0.25f, 0.25f);
            position = at + new Vector3(x, y, z);
            text = value;
        }

        bool Announce()
        {
            Action<TextOverlay> handlers = onTextOverlay;
            if (handlers == null)
                return false;
            handlers(this);
            return true;
        }
    }
}

using System;
using System.Collections.Generic;
using OrvixEngine;

#pragma warning disable 649

namespace FuzzScripts
{
    [Serializable]
    public class Entry
    {
        public string name = "";
        public int count;
        public Vector3 position;
        public List<int> tags = new List<int>();
    }

    [Serializable]
    public struct Step
    {
        public short x;
        public byte y;
        public bool open;
    }

    public enum Side { North, South = 7 }

    // Fields of every kind the script-field reader handles, for the fuzz
    // target "scriptfields".
    public class Fields : MonoBehaviour
    {
        public bool flag;
        public char letter;
        public sbyte small;
        public ushort word;
        public long big;
        public float ratio;
        public double precise;
        public string label;
        public Side side;
        public byte[] bytes;
        public int[] numbers;
        public List<string> names;
        public Entry entry;
        public Entry[] entries;
        public List<Entry> entryList;
        public Step step;
        public Step[] steps;
        public Color32 tint;
        public Matrix4x4 pose;
        public Component other;

        // Values for the seed inputs.
        public void Fill()
        {
            flag = true;
            letter = 'Z';
            small = -5;
            word = 60000;
            big = -1234567890123L;
            ratio = 0.5f;
            precise = -2.25;
            label = "seed \u00e9";
            side = Side.South;
            bytes = new byte[] { 1, 2, 3, 250 };
            numbers = new int[] { -1, 0, 65536 };
            names = new List<string> { "a", "", "bc" };
            entry = new Entry { name = "lead", count = 3, position = new Vector3(1, 2, 3) };
            entry.tags.Add(9);
            entries = new Entry[] { new Entry { name = "x" }, new Entry { name = "y", count = -1 } };
            entryList = new List<Entry> { new Entry { name = "z" } };
            step = new Step { x = -2, y = 200, open = true };
            steps = new Step[] { step, new Step { x = 4 } };
            tint = new Color32(10, 20, 30, 40);
            pose = Matrix4x4.identity;
            other = this;
        }
    }
}

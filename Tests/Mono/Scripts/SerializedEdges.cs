using System;
using System.Collections.Generic;
using OrvixEngine;

#pragma warning disable 649

namespace TestScripts
{
    // A value type that hears of its own serialization: its callbacks run on
    // the field's own storage, inside the script and inside an array.
    [Serializable]
    public struct Stamp : ISerializationCallbackReceiver
    {
        public int value;

        public void OnBeforeSerialize() { Recorder.Record("stamp-before:" + value); }
        public void OnAfterDeserialize()
        {
            Recorder.Record("stamp-after:" + value);
            value += 100;
        }
    }

    public class Stamped : MonoBehaviour
    {
        public Stamp stamp = new Stamp { value = 5 };
        public Stamp[] stamps = { new Stamp { value = 6 }, new Stamp { value = 7 } };

        public string Describe() { return stamp.value + ";" + stamps[0].value + "," + stamps[1].value; }
    }

    // A script whose fields come from a closed generic base.
    public class GenericHolder<T> : MonoBehaviour
    {
        public T item;
        public List<T> items = new List<T>();
    }

    public class IntHolder : GenericHolder<int>
    {
        public int own = 9;

        public void Fill()
        {
            item = 4;
            items.Add(5);
            items.Add(6);
        }

        public string Describe() { return item + ";" + String.Join(",", items.ConvertAll(i => i.ToString()).ToArray()) + ";" + own; }
    }
}

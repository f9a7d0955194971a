using System;
using System.Collections.Generic;
using System.IO;
using System.Runtime.Serialization;
using System.Runtime.Serialization.Formatters.Binary;
using OrvixEngine;

namespace TestScripts
{
    // Surrogates for lists and dictionaries; each group returns its failed
    // expectations, one per line.
    public static class SurrogateChecks
    {
        static List<string> s_Failures = new List<string>();

        static void Expect(bool condition, string what)
        {
            if (!condition)
                s_Failures.Add(what);
        }

        static string Report()
        {
            string text = String.Join("\n", s_Failures.ToArray());
            s_Failures.Clear();
            return text;
        }

        static object RoundTrip(object value)
        {
            BinaryFormatter formatter = new BinaryFormatter();
            formatter.SurrogateSelector = new CollectionSurrogateSelector();
            using (MemoryStream stream = new MemoryStream())
            {
                formatter.Serialize(stream, value);
                stream.Position = 0;
                return formatter.Deserialize(stream);
            }
        }

        public static string Selection()
        {
            CollectionSurrogateSelector selector = new CollectionSurrogateSelector();
            StreamingContext context = new StreamingContext(StreamingContextStates.All);
            ISurrogateSelector chosen;
            ISerializationSurrogate first = selector.GetSurrogate(typeof(List<int>), context, out chosen);
            Expect(chosen == selector, "a list's selector is the selector itself");
            Expect(first != null && first == selector.GetSurrogate(typeof(List<string>), context, out chosen), "one shared list surrogate");
            ISerializationSurrogate dictionary = selector.GetSurrogate(typeof(Dictionary<string, int>), context, out chosen);
            Expect(dictionary is DictionarySurrogate<string, int>, "a dictionary surrogate of the dictionary's arguments");
            Expect(dictionary != selector.GetSurrogate(typeof(Dictionary<string, int>), context, out chosen), "a new dictionary surrogate each time");
            Expect(selector.GetSurrogate(typeof(string), context, out chosen) == null && chosen == null, "a non-generic type");
            Expect(selector.GetSurrogate(typeof(HashSet<int>), context, out chosen) == null && chosen == null, "another generic type");
            try
            {
                selector.GetNextSelector();
                s_Failures.Add("GetNextSelector did not raise");
            }
            catch (NotImplementedException)
            {
            }
            return Report();
        }

        public static string Lists()
        {
            SerializationInfo info = new SerializationInfo(typeof(List<int>), new FormatterConverter());
            ListSurrogate.Shared.GetObjectData(new List<int> { 1, 2, 3 }, info, new StreamingContext());
            Expect(info.MemberCount == 3, "three stored entries");
            SerializationInfoEnumerator entries = info.GetEnumerator();
            entries.MoveNext();
            Expect(3.Equals(entries.Value), "the count first");
            entries.MoveNext();
            int[] items = entries.Value as int[];
            Expect(items != null && items.Length == 3 && items[2] == 3, "an int array of the elements");
            entries.MoveNext();
            Expect(0.Equals(entries.Value), "a 0 last");

            List<int> back = RoundTrip(new List<int> { 1, 2, 3 }) as List<int>;
            Expect(back != null && back.Count == 3 && back[0] == 1 && back[2] == 3, "a list of three reads back");
            List<string> empty = RoundTrip(new List<string>()) as List<string>;
            Expect(empty != null && empty.Count == 0, "an empty list reads back empty");

            SerializationInfo shortInfo = new SerializationInfo(typeof(List<int>), new FormatterConverter());
            shortInfo.AddValue("count", 3);
            shortInfo.AddValue("items", new int[] { 1, 2 });
            shortInfo.AddValue("reserved", 0);
            try
            {
                ListSurrogate.Shared.SetObjectData(new List<int>(), shortInfo, new StreamingContext(), null);
                s_Failures.Add("a stored array shorter than its count was accepted");
            }
            catch (InvalidOperationException)
            {
            }
            return Report();
        }

        public static string Dictionaries()
        {
            Dictionary<string, int> original = new Dictionary<string, int>(StringComparer.OrdinalIgnoreCase);
            original["a"] = 1;
            original["b"] = 2;
            Dictionary<string, int> back = RoundTrip(original) as Dictionary<string, int>;
            Expect(back != null && back.Count == 2 && back["A"] == 1 && back["b"] == 2, "pairs and comparer read back");

            // What the dictionary writes when it is empty: no pairs entry.
            SerializationInfo info = new SerializationInfo(typeof(Dictionary<string, int>), new FormatterConverter());
            new Dictionary<string, int>(StringComparer.OrdinalIgnoreCase).GetObjectData(info, new StreamingContext());
            Expect(info.MemberCount == 3, "an empty dictionary stores three members, not " + info.MemberCount);
            Dictionary<string, int> empty = (Dictionary<string, int>)new DictionarySurrogate<string, int>().SetObjectData(
                new Dictionary<string, int>(), info, new StreamingContext(), null);
            Expect(empty.Count == 0 && empty.Comparer.Equals(StringComparer.OrdinalIgnoreCase), "read back empty with its comparer");
            return Report();
        }
    }
}

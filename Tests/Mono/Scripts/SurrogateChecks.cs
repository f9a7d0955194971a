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
            Expect check = new Expect();
            CollectionSurrogateSelector selector = new CollectionSurrogateSelector();
            StreamingContext context = new StreamingContext(StreamingContextStates.All);
            ISurrogateSelector chosen;
            ISerializationSurrogate first = selector.GetSurrogate(typeof(List<int>), context, out chosen);
            check.True("a list's selector is the selector itself", chosen == selector);
            check.True("one shared list surrogate", first != null && first == selector.GetSurrogate(typeof(List<string>), context, out chosen));
            ISerializationSurrogate dictionary = selector.GetSurrogate(typeof(Dictionary<string, int>), context, out chosen);
            check.True("a dictionary surrogate of the dictionary's arguments", dictionary is DictionarySurrogate<string, int>);
            check.True("a new dictionary surrogate each time", dictionary != selector.GetSurrogate(typeof(Dictionary<string, int>), context, out chosen));
            check.True("a non-generic type", selector.GetSurrogate(typeof(string), context, out chosen) == null && chosen == null);
            check.True("another generic type", selector.GetSurrogate(typeof(HashSet<int>), context, out chosen) == null && chosen == null);
            try
            {
                selector.GetNextSelector();
                check.True("GetNextSelector did not raise", false);
            }
            catch (NotImplementedException)
            {
            }
            return check.Report();
        }

        public static string Lists()
        {
            Expect check = new Expect();
            SerializationInfo info = new SerializationInfo(typeof(List<int>), new FormatterConverter());
            ListSurrogate.Shared.GetObjectData(new List<int> { 1, 2, 3 }, info, new StreamingContext());
            check.True("three stored entries", info.MemberCount == 3);
            SerializationInfoEnumerator entries = info.GetEnumerator();
            entries.MoveNext();
            check.True("the count first", 3.Equals(entries.Value));
            entries.MoveNext();
            int[] items = entries.Value as int[];
            check.True("an int array of the elements", items != null && items.Length == 3 && items[2] == 3);
            entries.MoveNext();
            check.True("a 0 last", 0.Equals(entries.Value));

            List<int> back = RoundTrip(new List<int> { 1, 2, 3 }) as List<int>;
            check.True("a list of three reads back", back != null && back.Count == 3 && back[0] == 1 && back[2] == 3);
            List<string> empty = RoundTrip(new List<string>()) as List<string>;
            check.True("an empty list reads back empty", empty != null && empty.Count == 0);

            SerializationInfo shortInfo = new SerializationInfo(typeof(List<int>), new FormatterConverter());
            shortInfo.AddValue("count", 3);
            shortInfo.AddValue("items", new int[] { 1, 2 });
            shortInfo.AddValue("reserved", 0);
            try
            {
                ListSurrogate.Shared.SetObjectData(new List<int>(), shortInfo, new StreamingContext(), null);
                check.True("a stored array shorter than its count was accepted", false);
            }
            catch (InvalidOperationException)
            {
            }
            return check.Report();
        }

        public static string Dictionaries()
        {
            Expect check = new Expect();
            Dictionary<string, int> original = new Dictionary<string, int>(StringComparer.OrdinalIgnoreCase);
            original["a"] = 1;
            original["b"] = 2;
            Dictionary<string, int> back = RoundTrip(original) as Dictionary<string, int>;
            check.True("pairs and comparer read back", back != null && back.Count == 2 && back["A"] == 1 && back["b"] == 2);

            // What the dictionary writes when it is empty: no pairs entry.
            SerializationInfo info = new SerializationInfo(typeof(Dictionary<string, int>), new FormatterConverter());
            new Dictionary<string, int>(StringComparer.OrdinalIgnoreCase).GetObjectData(info, new StreamingContext());
            check.True("an empty dictionary stores three members, not " + info.MemberCount, info.MemberCount == 3);
            Dictionary<string, int> empty = (Dictionary<string, int>)new DictionarySurrogate<string, int>().SetObjectData(
                new Dictionary<string, int>(), info, new StreamingContext(), null);
            check.True("read back empty with its comparer", empty.Count == 0 && empty.Comparer.Equals(StringComparer.OrdinalIgnoreCase));
            return check.Report();
        }
    }
}

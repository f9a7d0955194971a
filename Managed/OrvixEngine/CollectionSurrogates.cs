using System;
using System.Collections;
using System.Collections.Generic;
using System.Runtime.Serialization;

namespace OrvixEngine
{
    // Surrogates for the binary formatter: generic lists and dictionaries.
    // Nothing installs the selector; scripts hand it to a formatter.
    public class CollectionSurrogateSelector : ISurrogateSelector
    {
        public void ChainSelector(ISurrogateSelector selector)
        {
            throw new NotImplementedException();
        }

        public ISurrogateSelector GetNextSelector()
        {
            throw new NotImplementedException();
        }

        public ISerializationSurrogate GetSurrogate(Type type, StreamingContext context, out ISurrogateSelector selector)
        {
            if (type.IsGenericType)
            {
                Type definition = type.GetGenericTypeDefinition();
                if (definition == typeof(List<>))
                {
                    selector = this;
                    return ListSurrogate.Shared;
                }
                if (definition == typeof(Dictionary<,>))
                {
                    selector = this;
                    Type surrogateType = typeof(DictionarySurrogate<,>).MakeGenericType(type.GetGenericArguments());
                    return (ISerializationSurrogate)Activator.CreateInstance(surrogateType);
                }
            }
            selector = null;
            return null;
        }
    }

    // A list as its count, an array of its elements and a reserved 0.
    public class ListSurrogate : ISerializationSurrogate
    {
        public static readonly ISerializationSurrogate Shared;

        const string kCountName = "count";
        const string kItemsName = "items";
        const string kReservedName = "reserved";

        static ListSurrogate()
        {
            Shared = new ListSurrogate();
        }

        public void GetObjectData(object obj, SerializationInfo info, StreamingContext context)
        {
            IList list = (IList)obj;
            info.AddValue(kCountName, list.Count);
            info.AddValue(kItemsName, ArrayFromList(list));
            info.AddValue(kReservedName, 0);
        }

        public object SetObjectData(object obj, SerializationInfo info, StreamingContext context, ISurrogateSelector selector)
        {
            IList list = (IList)Activator.CreateInstance(obj.GetType());
            int count = info.GetInt32(kCountName);
            if (count == 0)
                return list;
            IEnumerable items = (IEnumerable)info.GetValue(kItemsName, typeof(Array));
            IEnumerator item = items.GetEnumerator();
            for (int i = 0; i < count; i++)
            {
                if (!item.MoveNext())
                    throw new InvalidOperationException("The stored list holds fewer elements than its count");
                list.Add(item.Current);
            }
            return list;
        }

        public static Array ArrayFromList(IList list)
        {
            Type elementType = list.GetType().GetGenericArguments()[0];
            Array array = Array.CreateInstance(elementType, list.Count);
            list.CopyTo(array, 0);
            return array;
        }
    }

    // Written as the dictionary writes itself; read back through its comparer
    // and its key-value pairs, which it leaves out when it is empty.
    public class DictionarySurrogate<TKey, TValue> : ISerializationSurrogate
    {
        const string kComparerName = "Comparer";
        const string kPairsName = "KeyValuePairs";

        public void GetObjectData(object obj, SerializationInfo info, StreamingContext context)
        {
            ((Dictionary<TKey, TValue>)obj).GetObjectData(info, context);
        }

        public object SetObjectData(object obj, SerializationInfo info, StreamingContext context, ISurrogateSelector selector)
        {
            IEqualityComparer<TKey> comparer = (IEqualityComparer<TKey>)info.GetValue(kComparerName, typeof(IEqualityComparer<TKey>));
            Dictionary<TKey, TValue> dictionary = new Dictionary<TKey, TValue>(comparer);
            if (info.MemberCount > 3)
            {
                KeyValuePair<TKey, TValue>[] pairs =
                    (KeyValuePair<TKey, TValue>[])info.GetValue(kPairsName, typeof(KeyValuePair<TKey, TValue>[]));
                if (pairs != null)
                {
                    foreach (KeyValuePair<TKey, TValue> pair in pairs)
                        dictionary.Add(pair.Key, pair.Value);
                }
            }
            return dictionary;
        }
    }
}

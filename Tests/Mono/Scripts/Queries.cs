using System;
using System.Collections.Generic;
using OrvixEngine;

namespace TestScripts
{
    public class QueryBase : MonoBehaviour
    {
    }

    public class QueryDerived : QueryBase
    {
    }

    public static class QueryProbes
    {
        public static string NullType(GameObject go)
        {
            try
            {
                go.GetComponents((Type)null);
                return "none";
            }
            catch (ArgumentException e)
            {
                return e.Message;
            }
        }

        public static object NewComponentList(int capacity)
        {
            return new List<Component>(capacity);
        }

        public static int ListCount(List<Component> list)
        {
            return list.Count;
        }

        public static int ListCapacity(List<Component> list)
        {
            return list.Capacity;
        }

        // A list whose count was cut without clearing its array (stale entries
        // past the count) filled through the managed calls: "same array,
        // count, entries left past the count" for each way in.
        public static string RefillStaleList(GameObject go)
        {
            System.Reflection.BindingFlags flags = System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Instance;
            System.Reflection.FieldInfo items = typeof(List<Component>).GetField("_items", flags);
            System.Reflection.FieldInfo size = typeof(List<Component>).GetField("_size", flags);
            string text = "";
            for (int way = 0; way < 2; ++way)
            {
                List<Component> list = new List<Component>(8);
                for (int i = 0; i < 5; ++i)
                    list.Add(go.transform);
                size.SetValue(list, 1);
                Component[] before = (Component[])items.GetValue(list);
                if (way == 0)
                    go.GetComponents(typeof(Component), list);
                else
                    go.transform.GetComponents(typeof(Component), list);
                Component[] after = (Component[])items.GetValue(list);
                int stale = 0;
                for (int i = list.Count; i < after.Length; ++i)
                    stale += after[i] != null ? 1 : 0;
                text += (way == 0 ? "" : ";") + ReferenceEquals(before, after) + "," + list.Count + "," + stale;
            }
            return text;
        }

        public static string ListNames(List<Component> list)
        {
            string text = "";
            foreach (Component c in list)
                text += (text.Length == 0 ? "" : ",") + c.GetType().Name + ":" + c.name;
            return text;
        }
    }
}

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

        public static string ListNames(List<Component> list)
        {
            string text = "";
            foreach (Component c in list)
                text += (text.Length == 0 ? "" : ",") + c.GetType().Name + ":" + c.name;
            return text;
        }
    }
}

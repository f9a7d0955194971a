using System;
using System.Collections.Generic;
using OrvixEngine;

namespace OrvixEngine.EventSystems
{
    // A stack of reusable items with optional actions on take and give back.
    public class SimpleObjectPool<T> where T : new()
    {
        readonly Stack<T> m_Free = new Stack<T>();
        readonly Action<T> m_OnTake;
        readonly Action<T> m_OnGiveBack;

        public SimpleObjectPool(Action<T> onTake, Action<T> onGiveBack)
        {
            m_OnTake = onTake;
            m_OnGiveBack = onGiveBack;
        }

        public int countAll { get; private set; }
        public int countFree { get { return m_Free.Count; } }

        public T Take()
        {
            T item;
            if (m_Free.Count == 0)
            {
                item = new T();
                countAll++;
            }
            else
            {
                item = m_Free.Pop();
            }
            if (m_OnTake != null)
                m_OnTake(item);
            return item;
        }

        public void GiveBack(T item)
        {
            if (m_Free.Count > 0 && ReferenceEquals(m_Free.Peek(), item))
                Debug.LogError("An item was given back to its pool twice.");
            if (m_OnGiveBack != null)
                m_OnGiveBack(item);
            m_Free.Push(item);
        }
    }

    // Emptied lists of one element type, shared by all callers.
    public static class SharedListPool<T>
    {
        static readonly SimpleObjectPool<List<T>> s_Pool = new SimpleObjectPool<List<T>>(null, list => list.Clear());

        public static List<T> Take()
        {
            return s_Pool.Take();
        }

        public static void GiveBack(List<T> list)
        {
            s_Pool.GiveBack(list);
        }
    }
}

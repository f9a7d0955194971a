using System;
using System.Collections.Generic;

namespace OrvixEngine.UI
{
    // A stack of spare instances, handed out most recently returned first.
    public class SimpleObjectPool<T> where T : new()
    {
        readonly Stack<T> m_Spares = new Stack<T>();
        readonly Action<T> m_OnTake;
        readonly Action<T> m_OnReturn;

        public SimpleObjectPool(Action<T> onTake, Action<T> onReturn)
        {
            m_OnTake = onTake;
            m_OnReturn = onReturn;
        }

        public int createdCount { get; set; }

        public int activeCount { get { return createdCount - inactiveCount; } }

        public int inactiveCount { get { return m_Spares.Count; } }

        public T Get()
        {
            T element;
            if (m_Spares.Count == 0)
            {
                element = new T();
                createdCount++;
            }
            else
            {
                element = m_Spares.Pop();
            }
            if (m_OnTake != null)
                m_OnTake(element);
            return element;
        }

        // A second return of the element on top would hand one instance to two
        // later users, so it is reported and dropped.
        public void Release(T element)
        {
            if (m_Spares.Count > 0 && ReferenceEquals(m_Spares.Peek(), element))
            {
                Debug.LogError("An object that has already been returned to its pool is being returned again.");
                return;
            }
            if (m_OnReturn != null)
                m_OnReturn(element);
            m_Spares.Push(element);
        }
    }

    // Shared lists of one element type for lookups and queries, handed back emptied.
    public static class SharedListPool<T>
    {
        static readonly SimpleObjectPool<List<T>> s_Pool = new SimpleObjectPool<List<T>>(null, Empty);

        static void Empty(List<T> list)
        {
            list.Clear();
        }

        public static List<T> Get()
        {
            return s_Pool.Get();
        }

        public static void Release(List<T> list)
        {
            s_Pool.Release(list);
        }
    }
}

using System;
using System.Collections;
using System.Collections.Generic;

namespace OrvixEngine.UI
{
    // A list without duplicates: constant-time membership, append and removal.
    // Removal moves the last item into the freed slot, so order is not kept;
    // callers walk it by index.
    public class IndexedUniqueList<T> : IList<T>
    {
        readonly List<T> m_Items = new List<T>();
        readonly Dictionary<T, int> m_Positions = new Dictionary<T, int>();

        void ICollection<T>.Add(T item)
        {
            AddUnique(item);
        }

        public void AddUnique(T item)
        {
            if (m_Positions.ContainsKey(item))
                return;
            m_Items.Add(item);
            m_Positions.Add(item, m_Items.Count - 1);
        }

        public bool Remove(T item)
        {
            int index;
            if (!m_Positions.TryGetValue(item, out index))
                return false;
            RemoveAt(index);
            return true;
        }

        public void RemoveAt(int index)
        {
            T item = m_Items[index];
            m_Positions.Remove(item);
            int last = m_Items.Count - 1;
            if (index != last)
            {
                T moved = m_Items[last];
                m_Items[index] = moved;
                m_Positions[moved] = index;
            }
            m_Items.RemoveAt(last);
        }

        public bool Contains(T item)
        {
            return m_Positions.ContainsKey(item);
        }

        public int IndexOf(T item)
        {
            int index;
            return m_Positions.TryGetValue(item, out index) ? index : -1;
        }

        public int Count { get { return m_Items.Count; } }

        public bool IsReadOnly { get { return false; } }

        public T this[int index]
        {
            get { return m_Items[index]; }
            set
            {
                T old = m_Items[index];
                m_Positions.Remove(old);
                m_Items[index] = value;
                m_Positions[value] = index;
            }
        }

        public void Clear()
        {
            m_Items.Clear();
            m_Positions.Clear();
        }

        public void CopyTo(T[] array, int arrayIndex)
        {
            m_Items.CopyTo(array, arrayIndex);
        }

        // Each item is tested once, also the ones moved into a freed slot.
        public void RemoveAll(Predicate<T> match)
        {
            int i = 0;
            while (i < m_Items.Count)
            {
                T item = m_Items[i];
                if (match(item))
                    Remove(item);
                else
                    i++;
            }
        }

        public void Sort(Comparison<T> comparison)
        {
            m_Items.Sort(comparison);
            for (int i = 0; i < m_Items.Count; ++i)
                m_Positions[m_Items[i]] = i;
        }

        public void Insert(int index, T item)
        {
            throw new NotSupportedException("An item cannot be inserted at a chosen place: the list keeps no order.");
        }

        public IEnumerator<T> GetEnumerator()
        {
            throw new NotImplementedException();
        }

        IEnumerator IEnumerable.GetEnumerator()
        {
            throw new NotImplementedException();
        }
    }
}

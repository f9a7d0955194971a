using System;
using System.Collections.Generic;
using System.Linq;
using OrvixEngine;
using OrvixEngine.EventSystems;

namespace OrvixEngine.UI
{
    // The toggles attached to it switch each other off: switching one on
    // switches the others off, and unless allowAllOff the last one that is on
    // stays on.
    public class ToggleSet : UIComponentBase
    {
        // Made once: AnyOn and OnToggles allocate no predicate per call.
        static Predicate<Toggle> s_IsOnPredicate;
        static Func<Toggle, bool> s_IsOnFilter;

        readonly List<Toggle> m_Toggles = new List<Toggle>(); // registration order, no duplicates
        [SerializeField] bool m_AllowAllOff;

        public bool allowAllOff { get { return m_AllowAllOff; } set { m_AllowAllOff = value; } }

        // Null (or destroyed) is not taken: every member is walked later.
        public void AddMember(Toggle toggle)
        {
            if (toggle != null && !m_Toggles.Contains(toggle))
                m_Toggles.Add(toggle);
        }

        public void RemoveMember(Toggle toggle)
        {
            m_Toggles.Remove(toggle);
        }

        void EnsureMember(Toggle toggle)
        {
            if (toggle == null || !m_Toggles.Contains(toggle))
                throw new ArgumentException(string.Format("Toggle {0} is not part of ToggleSet {1}", new object[] { toggle, this }));
        }

        // The others' events (false) come before the caller raises its own (true).
        public void OnMemberSwitchedOn(Toggle toggle)
        {
            EnsureMember(toggle);
            for (int i = 0; i < m_Toggles.Count; ++i)
            {
                if (m_Toggles[i] == toggle)
                    continue;
                m_Toggles[i].isChecked = false;
            }
        }

        public bool AnyOn()
        {
            if (s_IsOnPredicate == null)
                s_IsOnPredicate = t => t.isChecked;
            // A destroyed first match counts as none.
            return m_Toggles.Find(s_IsOnPredicate) != null;
        }

        public IEnumerable<Toggle> OnToggles()
        {
            if (s_IsOnFilter == null)
                s_IsOnFilter = t => t.isChecked;
            return m_Toggles.Where(s_IsOnFilter);
        }

        public void SwitchAllOff()
        {
            bool saved = m_AllowAllOff;
            m_AllowAllOff = true;
            for (int i = 0; i < m_Toggles.Count; ++i)
                m_Toggles[i].isChecked = false;
            m_AllowAllOff = saved;
        }
    }
}

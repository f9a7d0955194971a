using System;
using OrvixEngine;

namespace OrvixEngine.UI
{
    // Bits 1 and 2 allow the automatic search on the horizontal and the
    // vertical axis; ExplicitLinks uses only the four stored targets.
    public enum NavigationKind
    {
        NoNavigation = 0,
        AutoHorizontal = 1,
        AutoVertical = 2,
        AutoBoth = 3,
        ExplicitLinks = 4,
    }

    // How keyboard and controller navigation leaves a selectable control.
    // A zero-filled record is NoNavigation; the default is AutoBoth.
    [Serializable]
    public struct NavigationLinks : IEquatable<NavigationLinks>
    {
        [SerializeField] NavigationKind m_Kind;
        [SerializeField] Selectable m_Up;    // targets under ExplicitLinks; each may be none
        [SerializeField] Selectable m_Down;
        [SerializeField] Selectable m_Left;
        [SerializeField] Selectable m_Right;

        public NavigationKind kind { get { return m_Kind; } set { m_Kind = value; } }
        public Selectable up { get { return m_Up; } set { m_Up = value; } }
        public Selectable down { get { return m_Down; } set { m_Down = value; } }
        public Selectable left { get { return m_Left; } set { m_Left = value; } }
        public Selectable right { get { return m_Right; } set { m_Right = value; } }

        public static NavigationLinks defaultValue
        {
            get
            {
                NavigationLinks links = new NavigationLinks();
                links.m_Kind = NavigationKind.AutoBoth;
                return links;
            }
        }

        // Whether a stored kind is one of the five; stored data can hold anything.
        public static bool IsKnownKind(NavigationKind kind)
        {
            return kind >= NavigationKind.NoNavigation && kind <= NavigationKind.ExplicitLinks;
        }

        public bool Equals(NavigationLinks other)
        {
            return m_Kind == other.m_Kind && m_Up == other.m_Up && m_Down == other.m_Down && m_Left == other.m_Left &&
                   m_Right == other.m_Right;
        }

        public override bool Equals(object obj)
        {
            return obj is NavigationLinks && Equals((NavigationLinks)obj);
        }

        public override int GetHashCode()
        {
            return (int)m_Kind;
        }
    }
}

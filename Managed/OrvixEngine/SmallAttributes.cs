using System;
using System.Collections;

namespace OrvixEngine
{
    // Annotations for tools; nothing reads them at run time.

    // Carries one value; equal to another such attribute with an equal value.
    public class ValueAttribute : Attribute
    {
        readonly object m_Value;

        public ValueAttribute(object value)
        {
            m_Value = value;
        }

        public object Value { get { return m_Value; } }

        public override bool Equals(object obj)
        {
            ValueAttribute other = obj as ValueAttribute;
            if (other == null)
                return false;
            if (m_Value == null)
                return other.Value == null;
            return m_Value.Equals(other.Value);
        }

        public override int GetHashCode()
        {
            return m_Value == null ? base.GetHashCode() : m_Value.GetHashCode();
        }
    }

    public class MarkerAttribute : Attribute
    {
        public MarkerAttribute()
        {
        }
    }

    public class OptionalValueAttribute : Attribute
    {
        readonly int m_Value;

        public OptionalValueAttribute()
        {
        }

        public OptionalValueAttribute(int value)
        {
            m_Value = value;
        }

        public int Value { get { return m_Value; } }
    }

    // Stands where an operation must exist but may never succeed.
    public class FailingOperation
    {
        public FailingOperation()
        {
        }

        public void Run()
        {
            throw new Exception();
        }
    }

    public enum AnnotationName
    {
        Unnamed = 0,
        Engine = 1,
        Script = 2
    }

    public class NameAttribute : Attribute
    {
        readonly string m_Name;

        public NameAttribute(AnnotationName name)
        {
            m_Name = name.ToString();
        }

        public NameAttribute(string name)
        {
            m_Name = name;
        }

        public override string ToString()
        {
            return m_Name;
        }
    }

    // The immediate-mode GUI's stack of layout groups.
    public class LayoutStack : Stack
    {
        public LayoutStack() : base()
        {
        }
    }
}

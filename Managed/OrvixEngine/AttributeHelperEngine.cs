using System;
using System.Collections.Generic;
using System.Reflection;

namespace OrvixEngine
{
    // At most one component of the class (or of the topmost class in its
    // chain that carries this) may be on a game object.
    [AttributeUsage(AttributeTargets.Class, Inherited = false)]
    public sealed class SingleComponentAttribute : Attribute
    {
        public SingleComponentAttribute()
        {
        }
    }

    // Component classes that must be present whenever the class is added.
    [AttributeUsage(AttributeTargets.Class, AllowMultiple = true)]
    public sealed class RequiredComponentsAttribute : Attribute
    {
        public Type m_Type0;
        public Type m_Type1;
        public Type m_Type2;

        public RequiredComponentsAttribute(Type requiredComponent)
        {
            m_Type0 = requiredComponent;
        }

        public RequiredComponentsAttribute(Type requiredComponent, Type requiredComponent2)
        {
            m_Type0 = requiredComponent;
            m_Type1 = requiredComponent2;
        }

        public RequiredComponentsAttribute(Type requiredComponent, Type requiredComponent2, Type requiredComponent3)
        {
            m_Type0 = requiredComponent;
            m_Type1 = requiredComponent2;
            m_Type2 = requiredComponent3;
        }
    }

    // The class's messages also run outside play mode.
    public sealed class EditModeScriptAttribute : Attribute
    {
        public EditModeScriptAttribute()
        {
        }
    }

    // Answers about script classes that only reflection can give; the engine
    // calls these by name. A class's chain is the class and its bases up to,
    // not including, MonoBehaviour; each class is asked for its own attributes.
    internal sealed class AttributeHelperEngine
    {
        static Type GetParentTypeDisallowingMultipleInclusion(Type type)
        {
            Stack<Type> chain = new Stack<Type>();
            while (type != null && type != typeof(MonoBehaviour))
            {
                chain.Push(type);
                type = type.BaseType;
            }
            while (chain.Count > 0)
            {
                Type candidate = chain.Pop();
                if (candidate.GetCustomAttributes(typeof(SingleComponentAttribute), false).Length != 0)
                    return candidate;
            }
            return null;
        }

        static Type[] GetRequiredComponents(Type klass)
        {
            List<Type> list = null;
            while (klass != null && klass != typeof(MonoBehaviour))
            {
                object[] attributes = klass.GetCustomAttributes(typeof(RequiredComponentsAttribute), false);
                Type baseType = klass.BaseType;
                foreach (object attribute in attributes)
                {
                    RequiredComponentsAttribute required = (RequiredComponentsAttribute)attribute;
                    if (list == null && attributes.Length == 1 && baseType == typeof(MonoBehaviour))
                        return new Type[] { required.m_Type0, required.m_Type1, required.m_Type2 };
                    if (list == null)
                        list = new List<Type>();
                    if (required.m_Type0 != null)
                        list.Add(required.m_Type0);
                    if (required.m_Type1 != null)
                        list.Add(required.m_Type1);
                    if (required.m_Type2 != null)
                        list.Add(required.m_Type2);
                }
                klass = baseType;
            }
            return list != null ? list.ToArray() : null;
        }

        static bool CheckIsEditorScript(Type klass)
        {
            while (klass != null && klass != typeof(MonoBehaviour))
            {
                if (klass.GetCustomAttributes(typeof(EditModeScriptAttribute), false).Length != 0)
                    return true;
                klass = klass.BaseType;
            }
            return false;
        }
    }

    // Calls of script methods known by name; reflection errors reach the caller.
    public sealed class SetupCoroutine
    {
        const BindingFlags kInstanceMethod = BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.InvokeMethod;
        const BindingFlags kStaticMethod = BindingFlags.Static | BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.InvokeMethod;

        public SetupCoroutine()
        {
        }

        static object[] ArgumentsOf(object variable)
        {
            return variable != null ? new object[] { variable } : null;
        }

        internal static object InvokeMember(object behaviour, string name, object variable)
        {
            return behaviour.GetType().InvokeMember(name, kInstanceMethod, null, behaviour, ArgumentsOf(variable), null, null, null);
        }

        internal static object InvokeStatic(Type klass, string name, object variable)
        {
            return klass.InvokeMember(name, kStaticMethod, null, null, ArgumentsOf(variable), null, null, null);
        }
    }

    // The class library's console writes reach the platform console.
    public sealed class ConsoleSetup
    {
        public static void Init()
        {
            OrvixLogWriter.Init();
        }
    }
}

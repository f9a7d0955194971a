using System;
using System.Reflection;

namespace OrvixEngine
{
    // Calls by name that the engine cannot make directly (an argument that
    // does not fit the parameter as it stands): reflection binds it.
    internal sealed class SetupCoroutine
    {
        const BindingFlags kInstance = BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.InvokeMethod;
        const BindingFlags kStatic = BindingFlags.Static | BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.InvokeMethod;

        static object InvokeMember(object behaviour, string name, object variable)
        {
            object[] args = variable != null ? new object[] { variable } : null;
            return behaviour.GetType().InvokeMember(name, kInstance, null, behaviour, args, null, null, null);
        }

        static object InvokeStatic(Type klass, string name, object variable)
        {
            object[] args = variable != null ? new object[] { variable } : null;
            return klass.InvokeMember(name, kStatic, null, null, args, null, null, null);
        }
    }
}

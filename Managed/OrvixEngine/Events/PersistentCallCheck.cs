using System;
using System.Reflection;

namespace OrvixEngine.Events
{
    // The data builder's check of the stored calls of a script's events (a
    // button's m_OnClick, ...): a call whose target has no public method of
    // that name for its arguments does nothing when the event fires, and says
    // nothing, so the build refuses it with the field, the call and the method.
    static class PersistentCallCheck
    {
        // Called by the builder on each script component whose fields it set:
        // the problem of the first call that cannot be made, or empty.
        static string Check(object behaviour)
        {
            if (behaviour == null)
                return string.Empty;
            const BindingFlags declared =
                BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.DeclaredOnly;
            for (Type type = behaviour.GetType(); type != null && type != typeof(MonoBehaviour); type = type.BaseType)
            {
                foreach (FieldInfo field in type.GetFields(declared))
                {
                    if (!typeof(OrvixEventBase).IsAssignableFrom(field.FieldType) || field.IsNotSerialized ||
                        !(field.IsPublic || field.IsDefined(typeof(SerializeField), false)))
                        continue;
                    OrvixEventBase stored = field.GetValue(behaviour) as OrvixEventBase;
                    string problem = stored != null ? CheckCalls(stored) : null;
                    if (problem != null)
                        return "field " + field.Name + ": " + problem;
                }
            }
            return string.Empty;
        }

        static string CheckCalls(OrvixEventBase stored)
        {
            PersistentCallList calls = stored.PersistentCalls;
            for (int i = 0; i < calls.Count; ++i)
            {
                PersistentCall call = calls.GetCall(i);
                // Calls that are off never run, and a call without a target is empty.
                if (call == null || call.CallState == PersistentCallState.Off || call.Target == null)
                    continue;
                if (String.IsNullOrEmpty(call.MethodName))
                    return "call " + i + " names no method (its methodName is empty)";
                if (stored.ResolveMethod(call) != null)
                    continue;
                Type target = call.Target.GetType();
                string wanted = "\"" + call.MethodName + "\" that takes " + ArgumentsOf(call, stored);
                return "call " + i + ": " + target.FullName + " has no public method " + wanted +
                       OtherMethods(target, call.MethodName);
            }
            return null;
        }

        static string ArgumentsOf(PersistentCall call, OrvixEventBase stored)
        {
            switch (call.Mode)
            {
                case PersistentCallMode.EventArguments:
                    Type[] types = EventArgumentTypes(stored.GetType());
                    return types.Length == 0 ? "no argument" : "the event's arguments (" + Names(types) + ")";
                case PersistentCallMode.NoArgument:
                    return "no argument";
                case PersistentCallMode.ObjectArgument:
                    return "one " + call.Arguments.ResolveObjectArgumentType().FullName;
                case PersistentCallMode.IntArgument:
                    return "one int";
                case PersistentCallMode.FloatArgument:
                    return "one float";
                case PersistentCallMode.StringArgument:
                    return "one string";
                case PersistentCallMode.BoolArgument:
                    return "one bool";
                default:
                    return "the arguments of mode " + (int)call.Mode + ", which is no mode (0 to 6)";
            }
        }

        // The argument types of the OrvixEvent<...> the event's class derives from.
        static Type[] EventArgumentTypes(Type eventType)
        {
            for (Type type = eventType; type != null && type != typeof(OrvixEventBase); type = type.BaseType)
                if (type.IsGenericType && type.Namespace == typeof(OrvixEventBase).Namespace &&
                    type.Name.StartsWith("OrvixEvent`"))
                    return type.GetGenericArguments();
            return new Type[0];
        }

        static string Names(Type[] types)
        {
            string[] names = new string[types.Length];
            for (int i = 0; i < types.Length; ++i)
                names[i] = types[i].FullName;
            return String.Join(", ", names);
        }

        // What the target has of that name instead: a method that is not
        // public, or one with other parameters.
        static string OtherMethods(Type target, string name)
        {
            const BindingFlags any =
                BindingFlags.Instance | BindingFlags.Static | BindingFlags.Public | BindingFlags.NonPublic;
            for (Type type = target; type != null && type != typeof(object); type = type.BaseType)
            {
                foreach (MethodInfo method in type.GetMethods(any | BindingFlags.DeclaredOnly))
                {
                    if (method.Name != name)
                        continue;
                    if (!method.IsPublic)
                        return " (its " + name + " is not public: a stored call reaches public methods only)";
                    if (method.IsStatic)
                        return " (its " + name + " is static: a stored call reaches instance methods only)";
                    return " (its " + name + " takes " + ParametersOf(method) + ")";
                }
            }
            return string.Empty;
        }

        static string ParametersOf(MethodInfo method)
        {
            ParameterInfo[] parameters = method.GetParameters();
            if (parameters.Length == 0)
                return "no argument";
            Type[] types = new Type[parameters.Length];
            for (int i = 0; i < parameters.Length; ++i)
                types[i] = parameters[i].ParameterType;
            return Names(types);
        }
    }
}

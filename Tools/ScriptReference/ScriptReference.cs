// Writes the scripting reference of the engine's assemblies: every public
// type with its public members, read by reflection from the assemblies the
// build made, so the text cannot drift from what scripts compile against.
// Usage: mono ScriptReference.exe <out.md> <assembly.dll>...
using System;
using System.Collections.Generic;
using System.IO;
using System.Linq;
using System.Reflection;
using System.Text;

static class ScriptReference
{
    const BindingFlags Declared = BindingFlags.Public | BindingFlags.Instance | BindingFlags.Static |
                                  BindingFlags.DeclaredOnly;

    static string Name(Type type)
    {
        if (type.IsByRef)
            return Name(type.GetElementType());
        if (type.IsArray)
            return Name(type.GetElementType()) + "[" + new string(',', type.GetArrayRank() - 1) + "]";
        if (type.IsGenericParameter)
            return type.Name;
        string name;
        switch (type.FullName)
        {
            case "System.Void": return "void";
            case "System.Boolean": return "bool";
            case "System.Byte": return "byte";
            case "System.SByte": return "sbyte";
            case "System.Int16": return "short";
            case "System.UInt16": return "ushort";
            case "System.Int32": return "int";
            case "System.UInt32": return "uint";
            case "System.Int64": return "long";
            case "System.UInt64": return "ulong";
            case "System.Single": return "float";
            case "System.Double": return "double";
            case "System.String": return "string";
            case "System.Object": return "object";
            case "System.Char": return "char";
        }
        name = type.Name;
        int tick = name.IndexOf('`');
        if (tick >= 0)
            name = name.Substring(0, tick);
        if (type.IsGenericType)
            name += "<" + string.Join(", ", type.GetGenericArguments().Select(Name)) + ">";
        if (type.IsNested)
            name = Name(type.DeclaringType) + "." + name;
        return name;
    }

    static string Parameters(ParameterInfo[] parameters)
    {
        return string.Join(", ", parameters.Select(p =>
            (p.ParameterType.IsByRef ? (p.IsOut ? "out " : "ref ") : "") + Name(p.ParameterType) + " " + p.Name));
    }

    static string Kind(Type type)
    {
        if (type.IsEnum) return "enum";
        if (type.IsInterface) return "interface";
        if (type.IsValueType) return "struct";
        if (typeof(Delegate).IsAssignableFrom(type)) return "delegate";
        return type.IsAbstract && type.IsSealed ? "static class" : "class";
    }

    static IEnumerable<string> Members(Type type)
    {
        if (type.IsEnum)
        {
            foreach (string name in Enum.GetNames(type))
                yield return "`" + name + " = " + Convert.ToInt64(Enum.Parse(type, name)) + "`";
            yield break;
        }
        foreach (ConstructorInfo c in type.GetConstructors(Declared).OrderBy(c => c.GetParameters().Length))
            yield return "`" + Name(type) + "(" + Parameters(c.GetParameters()) + ")`";
        foreach (FieldInfo f in type.GetFields(Declared).OrderBy(f => f.Name, StringComparer.Ordinal))
            yield return "`" + (f.IsLiteral ? "const " : f.IsStatic ? "static " : "") + Name(f.FieldType) + " " +
                         f.Name + "`";
        foreach (PropertyInfo p in type.GetProperties(Declared).OrderBy(p => p.Name, StringComparer.Ordinal))
        {
            MethodInfo getter = p.GetGetMethod();
            MethodInfo setter = p.GetSetMethod();
            MethodInfo any = getter ?? setter;
            string index = p.GetIndexParameters().Length > 0 ? "this[" + Parameters(p.GetIndexParameters()) + "]" : p.Name;
            yield return "`" + (any != null && any.IsStatic ? "static " : "") + Name(p.PropertyType) + " " + index +
                         " { " + (getter != null ? "get; " : "") + (setter != null ? "set; " : "") + "}`";
        }
        foreach (EventInfo e in type.GetEvents(Declared).OrderBy(e => e.Name, StringComparer.Ordinal))
            yield return "`event " + Name(e.EventHandlerType) + " " + e.Name + "`";
        foreach (MethodInfo m in type.GetMethods(Declared).Where(m => !m.IsSpecialName)
                     .OrderBy(m => m.Name, StringComparer.Ordinal).ThenBy(m => m.GetParameters().Length))
        {
            string generic = m.IsGenericMethodDefinition
                                 ? "<" + string.Join(", ", m.GetGenericArguments().Select(Name)) + ">"
                                 : "";
            yield return "`" + (m.IsStatic ? "static " : "") + Name(m.ReturnType) + " " + m.Name + generic + "(" +
                         Parameters(m.GetParameters()) + ")`";
        }
    }

    static int Main(string[] args)
    {
        if (args.Length < 2)
        {
            Console.Error.WriteLine("usage: ScriptReference.exe <out.md> <assembly.dll>...");
            return 2;
        }
        var text = new StringBuilder();
        text.Append("# Scripting reference\n\n");
        text.Append("Generated from the engine's assemblies by reflection: every public type and its public members\n");
        text.Append("as scripts compile against them. Members are listed where they are declared; see the base\n");
        text.Append("type for the inherited ones.\n");
        foreach (string path in args.Skip(1))
        {
            Assembly assembly = Assembly.LoadFrom(path);
            Type[] types = assembly.GetExportedTypes()
                               .OrderBy(t => t.Namespace ?? "", StringComparer.Ordinal)
                               .ThenBy(t => Name(t), StringComparer.Ordinal).ToArray();
            text.Append("\n# " + Path.GetFileName(path) + "\n");
            foreach (Type type in types)
            {
                text.Append("\n## " + (type.Namespace != null ? type.Namespace + "." : "") + Name(type) + "\n\n");
                text.Append(Kind(type));
                if (type.BaseType != null && !type.IsEnum && !type.IsValueType && type.BaseType != typeof(object) &&
                    !typeof(Delegate).IsAssignableFrom(type))
                    text.Append(", derived from `" + Name(type.BaseType) + "`");
                Type[] interfaces = type.GetInterfaces();
                if (interfaces.Length > 0 && !type.IsEnum)
                    text.Append("; implements " + string.Join(", ", interfaces.Select(i => "`" + Name(i) + "`")
                                                                            .OrderBy(s => s, StringComparer.Ordinal)));
                text.Append("\n\n");
                foreach (string member in Members(type))
                    text.Append("- " + member + "\n");
            }
        }
        File.WriteAllText(args[0], text.ToString());
        return 0;
    }
}

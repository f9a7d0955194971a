using System;
using System.Reflection;

namespace OrvixEngine
{
    // Helpers of a sandboxed deployment that this player does not have.
    // Nothing in the engine calls them; they keep their answers for scripts
    // written against them.
    public sealed class SocketPolicySecurity
    {
        const string kPolicyHelperType = "OrvixEngine.CrossDomainPolicyHelper";
        const string kPolicyHelperAssembly = "CrossDomainPolicy, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";
        const string kTokenFormat = "{0:x2}{1:x2}{2:x2}{3:x2}{4:x2}{5:x2}{6:x2}{7:x2}";

        public SocketPolicySecurity()
        {
        }

        // Without a sandbox there is no socket policy to fetch: a connection
        // is not held back by one.
        public static bool PrefetchSocketPolicy(string ip, int atPort)
        {
            return true;
        }

        public static bool PrefetchSocketPolicy(string ip, int atPort, int timeout)
        {
            return true;
        }

        // A public method of the policy helper type, by name.
        public static MethodInfo GetPolicyHelperMethod(string methodName)
        {
            Type helper = Type.GetType(kPolicyHelperType + ", " + kPolicyHelperAssembly, false);
            if (helper == null)
                throw new System.Security.SecurityException("Cannot load the socket policy helper type");
            MethodInfo method = helper.GetMethod(methodName, BindingFlags.Public | BindingFlags.Static | BindingFlags.Instance);
            if (method == null)
                throw new System.Security.SecurityException("Cannot find the policy helper method " + methodName);
            return method;
        }

        // The first eight bytes of a token in lower-case hexadecimal; "" for
        // none or a shorter one.
        public static string TokenToHex(byte[] token)
        {
            if (token == null || token.Length < 8)
                return "";
            return string.Format(kTokenFormat, token[0], token[1], token[2], token[3], token[4], token[5], token[6], token[7]);
        }

        // Code is never loaded from bytes here: there is no verified assembly
        // and no chain-of-trust value.
        public static Assembly LoadVerifiedAssembly(byte[] assemblyData, string authorizationKey)
        {
            return null;
        }

        public static Assembly LoadVerifiedAssembly(byte[] assemblyData)
        {
            return null;
        }

        public static string GetTrustValue(string name)
        {
            return null;
        }
    }
}

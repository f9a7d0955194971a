using System;
using System.Collections.Generic;
using System.Globalization;
using OrvixEngine;

namespace TestScripts
{
    // Collects failed expectations; each check group returns them as one text
    // ("" when everything held), which the native tests compare with "".
    public sealed class Expect
    {
        readonly List<string> m_Failures = new List<string>();

        static unsafe int Bits(float value)
        {
            return *(int*)&value;
        }

        static string Show(float value)
        {
            return value.ToString("R", CultureInfo.InvariantCulture) + String.Format(" [0x{0:x8}]", Bits(value));
        }

        public void True(string what, bool value)
        {
            if (!value)
                m_Failures.Add(what + ": expected true");
        }

        public void False(string what, bool value)
        {
            if (value)
                m_Failures.Add(what + ": expected false");
        }

        // Bit for bit (so NaN matches NaN and 0 does not match -0).
        public void Exact(string what, float expected, float actual)
        {
            if (Bits(expected) != Bits(actual))
                m_Failures.Add(what + ": expected " + Show(expected) + " got " + Show(actual));
        }

        public void Near(string what, float expected, float actual, float tolerance)
        {
            if (!(Math.Abs(expected - actual) <= tolerance))
                m_Failures.Add(what + ": expected " + Show(expected) + " +- " + tolerance + " got " + Show(actual));
        }

        public void Equal<T>(string what, T expected, T actual)
        {
            if (!EqualityComparer<T>.Default.Equals(expected, actual))
                m_Failures.Add(what + ": expected " + expected + " got " + actual);
        }

        public void Exact(string what, Vector3 expected, Vector3 actual)
        {
            Exact(what + ".x", expected.x, actual.x);
            Exact(what + ".y", expected.y, actual.y);
            Exact(what + ".z", expected.z, actual.z);
        }

        public void Near(string what, Vector3 expected, Vector3 actual, float tolerance)
        {
            Near(what + ".x", expected.x, actual.x, tolerance);
            Near(what + ".y", expected.y, actual.y, tolerance);
            Near(what + ".z", expected.z, actual.z, tolerance);
        }

        public void Exact(string what, Vector4 expected, Vector4 actual)
        {
            Exact(what + ".x", expected.x, actual.x);
            Exact(what + ".y", expected.y, actual.y);
            Exact(what + ".z", expected.z, actual.z);
            Exact(what + ".w", expected.w, actual.w);
        }

        public void Exact(string what, Quaternion expected, Quaternion actual)
        {
            Exact(what, new Vector4(expected.x, expected.y, expected.z, expected.w),
                  new Vector4(actual.x, actual.y, actual.z, actual.w));
        }

        public void Near(string what, Quaternion expected, Quaternion actual, float tolerance)
        {
            Near(what + ".x", expected.x, actual.x, tolerance);
            Near(what + ".y", expected.y, actual.y, tolerance);
            Near(what + ".z", expected.z, actual.z, tolerance);
            Near(what + ".w", expected.w, actual.w, tolerance);
        }

        public void Throws<E>(string what, Action action) where E : Exception
        {
            try
            {
                action();
                m_Failures.Add(what + ": expected " + typeof(E).Name);
            }
            catch (E)
            {
            }
            catch (Exception other)
            {
                m_Failures.Add(what + ": expected " + typeof(E).Name + " got " + other.GetType().Name);
            }
        }

        // The same, and the exception's message must be `message`.
        public void Throws<E>(string what, string message, Action action) where E : Exception
        {
            try
            {
                action();
                m_Failures.Add(what + ": expected " + typeof(E).Name);
            }
            catch (E raised)
            {
                if (raised.Message != message)
                    m_Failures.Add(what + ": expected the message \"" + message + "\" got \"" + raised.Message + "\"");
            }
            catch (Exception other)
            {
                m_Failures.Add(what + ": expected " + typeof(E).Name + " got " + other.GetType().Name);
            }
        }

        public string Report()
        {
            return String.Join("\n", m_Failures.ToArray());
        }
    }
}

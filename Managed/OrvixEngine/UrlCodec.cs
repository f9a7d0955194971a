using System.Collections.Generic;
using System.Text;

namespace OrvixEngine
{
    // Escaping for URLs ('%' escapes, '+' for space; query components) and
    // for quoted-printable encoded words ('=' escapes, '_' for space), through
    // one escaping and one unescaping routine.
    public class UrlCodec
    {
        static byte[] upperHexDigits;
        static byte[] lowerHexDigits;
        static byte urlEscape;
        static byte urlSpaceSubstitute;
        static byte[] urlEscapedSet;
        static byte qpEscape;
        static byte qpSpaceSubstitute;
        static byte[] qpEscapedSet;

        static UrlCodec()
        {
            Encoding ascii = Encoding.ASCII;
            upperHexDigits = ascii.GetBytes("0123456789ABCDEF");
            lowerHexDigits = ascii.GetBytes("0123456789abcdef");
            urlEscape = 37;
            urlSpaceSubstitute = 43;
            // Everything printable but the unreserved characters.
            urlEscapedSet = ascii.GetBytes("!\"#$%&'()*+,/:;<=>?@[\\]^`{|}");
            qpEscape = 61;
            qpSpaceSubstitute = 95;
            // What may not stand bare in an encoded word, '=', '?' and '_' above all.
            qpEscapedSet = ascii.GetBytes("\"#$%&'(),.:;<=>?@[\\]^_`{|}~");
        }

        public UrlCodec()
        {
        }

        public static string UrlEncode(string toEncode)
        {
            return UrlEncode(toEncode, Encoding.UTF8);
        }

        public static string UrlEncode(string toEncode, Encoding e)
        {
            byte[] escaped = EscapeBytes(e.GetBytes(toEncode), urlEscape, urlSpaceSubstitute, urlEscapedSet, false);
            return Encoding.ASCII.GetString(escaped, 0, escaped.Length);
        }

        public static byte[] UrlEncode(byte[] toEncode)
        {
            return EscapeBytes(toEncode, urlEscape, urlSpaceSubstitute, urlEscapedSet, false);
        }

        public static string QuotedPrintableEncode(string toEncode)
        {
            return QuotedPrintableEncode(toEncode, Encoding.UTF8);
        }

        public static string QuotedPrintableEncode(string toEncode, Encoding e)
        {
            byte[] escaped = EscapeBytes(e.GetBytes(toEncode), qpEscape, qpSpaceSubstitute, qpEscapedSet, true);
            return Encoding.ASCII.GetString(escaped, 0, escaped.Length);
        }

        public static byte[] QuotedPrintableEncode(byte[] toEncode)
        {
            return EscapeBytes(toEncode, qpEscape, qpSpaceSubstitute, qpEscapedSet, true);
        }

        public static string UrlDecode(string toDecode)
        {
            return UrlDecode(toDecode, Encoding.UTF8);
        }

        public static string UrlDecode(string toDecode, Encoding e)
        {
            byte[] decoded = UnescapeBytes(Encoding.ASCII.GetBytes(toDecode), urlEscape, urlSpaceSubstitute);
            return e.GetString(decoded, 0, decoded.Length);
        }

        public static byte[] UrlDecode(byte[] toDecode)
        {
            return UnescapeBytes(toDecode, urlEscape, urlSpaceSubstitute);
        }

        public static string QuotedPrintableDecode(string toDecode)
        {
            return QuotedPrintableDecode(toDecode, Encoding.UTF8);
        }

        public static string QuotedPrintableDecode(string toDecode, Encoding e)
        {
            byte[] decoded = UnescapeBytes(Encoding.ASCII.GetBytes(toDecode), qpEscape, qpSpaceSubstitute);
            return e.GetString(decoded, 0, decoded.Length);
        }

        public static byte[] QuotedPrintableDecode(byte[] toDecode)
        {
            return UnescapeBytes(toDecode, qpEscape, qpSpaceSubstitute);
        }

        public static byte[] EscapeBytes(byte[] input, byte escapeChar, byte space, byte[] forceEscape, bool uppercase)
        {
            byte[] digits = uppercase ? upperHexDigits : lowerHexDigits;
            List<byte> output = new List<byte>(input.Length * 2);
            foreach (byte b in input)
            {
                if (b == 32)
                {
                    output.Add(space);
                }
                else if (b < 32 || b > 126 || Contains(forceEscape, b))
                {
                    output.Add(escapeChar);
                    output.AddRange(ByteToHexPair(b, digits));
                }
                else
                {
                    output.Add(b);
                }
            }
            return output.ToArray();
        }

        public static byte[] UnescapeBytes(byte[] input, byte escapeChar, byte space)
        {
            List<byte> output = new List<byte>(input.Length);
            for (int i = 0; i < input.Length; i++)
            {
                byte b = input[i];
                if (b == space)
                {
                    output.Add(32);
                }
                else if (b == escapeChar && i + 2 < input.Length)
                {
                    output.Add(HexPairToByte(input, i + 1));
                    i += 2;
                }
                else
                {
                    output.Add(b);
                }
            }
            return output.ToArray();
        }

        // Two hexadecimal digits as a byte; 63 ('?') when either is not one.
        public static byte HexPairToByte(byte[] b, int offset)
        {
            int result = 0;
            for (int i = offset; i < offset + 2; i++)
            {
                int digit = HexDigitValue(b[i]);
                if (digit < 0)
                    return 63;
                result = result * 16 + digit;
            }
            return (byte)result;
        }

        static int HexDigitValue(byte c)
        {
            if (c >= '0' && c <= '9')
                return c - '0';
            if (c >= 'A' && c <= 'F')
                return c - 'A' + 10;
            if (c >= 'a' && c <= 'f')
                return c - 'a' + 10;
            return -1;
        }

        public static byte[] ByteToHexPair(byte b, byte[] hexChars)
        {
            return new byte[] { hexChars[b >> 4], hexChars[b & 15] };
        }

        public static bool Contains(byte[] array, byte b)
        {
            return System.Array.IndexOf(array, b) >= 0;
        }

        public static bool IsPrintableAscii(string s)
        {
            return IsPrintableAscii(s, Encoding.UTF8);
        }

        public static bool IsPrintableAscii(string s, Encoding e)
        {
            return IsPrintableAscii(e.GetBytes(s));
        }

        public static bool IsPrintableAscii(byte[] bytes)
        {
            foreach (byte b in bytes)
            {
                if (b < 32 || b > 126)
                    return false;
            }
            return true;
        }
    }
}

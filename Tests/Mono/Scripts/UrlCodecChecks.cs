using System;
using System.Collections.Generic;
using System.Text;
using OrvixEngine;

namespace TestScripts
{
    // The URL and quoted-printable codec; each group returns its failed
    // expectations, one per line.
    public static class UrlCodecChecks
    {
        static List<string> s_Failures = new List<string>();

        static void Same(string expected, string actual, string what)
        {
            if (expected != actual)
                s_Failures.Add(what + ": expected \"" + expected + "\", got \"" + actual + "\"");
        }

        static string Report()
        {
            string text = String.Join("\n", s_Failures.ToArray());
            s_Failures.Clear();
            return text;
        }

        static string Ascii(byte[] bytes)
        {
            return Encoding.ASCII.GetString(bytes);
        }

        public static string Escaping()
        {
            Same("a+b", UrlCodec.UrlEncode("a b"), "url space");
            Same("a_b", UrlCodec.QuotedPrintableEncode("a b"), "qp space");
            Same("%0a%ff", Ascii(UrlCodec.UrlEncode(new byte[] { 0x0A, 0xFF })), "url control and high bytes");
            Same("=0A=FF", Ascii(UrlCodec.QuotedPrintableEncode(new byte[] { 0x0A, 0xFF })), "qp control and high bytes");
            Same("na%c3%afve", UrlCodec.UrlEncode("na\u00efve"), "url of UTF-8");
            Same("a=3D=3Fb=5F", UrlCodec.QuotedPrintableEncode("a=?b_"), "qp escapes its own markers");
            Same("a%3db%26c%2bd-e.f~g_h", UrlCodec.UrlEncode("a=b&c+d-e.f~g_h"), "url query characters");
            Same("%e9", UrlCodec.UrlEncode("\u00e9", Encoding.GetEncoding("iso-8859-1")), "url in another encoding");
            return Report();
        }

        public static string Unescaping()
        {
            Same("AJJ %", UrlCodec.UrlDecode("%41%4a%4A+%"), "escapes, space and a short escape");
            Same("?", UrlCodec.UrlDecode("%zz"), "not hexadecimal");
            Same("%4", UrlCodec.UrlDecode("%4"), "escape too close to the end");
            Same("?", UrlCodec.UrlDecode("\u00e9"), "a non-ASCII character");
            Same("a=?b_", UrlCodec.QuotedPrintableDecode(UrlCodec.QuotedPrintableEncode("a=?b_")), "qp round trip");
            Same("na\u00efve", UrlCodec.UrlDecode(UrlCodec.UrlEncode("na\u00efve")), "url round trip");
            // Bytes from 0x80 are never hexadecimal digits.
            Same("63", UrlCodec.HexPairToByte(new byte[] { 0xC1, 0x41 }, 0).ToString(), "high byte");
            Same("255", UrlCodec.HexPairToByte(new byte[] { 0x66, 0x46 }, 0).ToString(), "ff");
            try
            {
                UrlCodec.HexPairToByte(new byte[] { 0x41 }, 0);
                s_Failures.Add("reading past the end did not raise");
            }
            catch (IndexOutOfRangeException)
            {
            }
            return Report();
        }

        public static string Printable()
        {
            Same("False", UrlCodec.IsPrintableAscii("a\tb").ToString(), "tab");
            Same("True", UrlCodec.IsPrintableAscii("").ToString(), "empty");
            Same("True", UrlCodec.IsPrintableAscii(" ~").ToString(), "edges");
            Same("False", UrlCodec.IsPrintableAscii("na\u00efve").ToString(), "non-ASCII");
            return Report();
        }
    }
}

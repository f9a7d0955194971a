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



        static string Ascii(byte[] bytes)
        {
            return Encoding.ASCII.GetString(bytes);
        }

        public static string Escaping()
        {
            Expect check = new Expect();
            check.Equal("url space", "a+b", UrlCodec.UrlEncode("a b"));
            check.Equal("qp space", "a_b", UrlCodec.QuotedPrintableEncode("a b"));
            check.Equal("url control and high bytes", "%0a%ff", Ascii(UrlCodec.UrlEncode(new byte[] { 0x0A, 0xFF })));
            check.Equal("qp control and high bytes", "=0A=FF", Ascii(UrlCodec.QuotedPrintableEncode(new byte[] { 0x0A, 0xFF })));
            check.Equal("url of UTF-8", "na%c3%afve", UrlCodec.UrlEncode("na\u00efve"));
            check.Equal("qp escapes its own markers", "a=3D=3Fb=5F", UrlCodec.QuotedPrintableEncode("a=?b_"));
            check.Equal("url query characters", "a%3db%26c%2bd-e.f~g_h", UrlCodec.UrlEncode("a=b&c+d-e.f~g_h"));
            check.Equal("url in another encoding", "%e9", UrlCodec.UrlEncode("\u00e9", Encoding.GetEncoding("iso-8859-1")));
            return check.Report();
        }

        public static string Unescaping()
        {
            Expect check = new Expect();
            check.Equal("escapes, space and a short escape", "AJJ %", UrlCodec.UrlDecode("%41%4a%4A+%"));
            check.Equal("not hexadecimal", "?", UrlCodec.UrlDecode("%zz"));
            check.Equal("escape too close to the end", "%4", UrlCodec.UrlDecode("%4"));
            check.Equal("a non-ASCII character", "?", UrlCodec.UrlDecode("\u00e9"));
            check.Equal("qp round trip", "a=?b_", UrlCodec.QuotedPrintableDecode(UrlCodec.QuotedPrintableEncode("a=?b_")));
            check.Equal("url round trip", "na\u00efve", UrlCodec.UrlDecode(UrlCodec.UrlEncode("na\u00efve")));
            // Bytes from 0x80 are never hexadecimal digits.
            check.Equal("high byte", "63", UrlCodec.HexPairToByte(new byte[] { 0xC1, 0x41 }, 0).ToString());
            check.Equal("ff", "255", UrlCodec.HexPairToByte(new byte[] { 0x66, 0x46 }, 0).ToString());
            try
            {
                UrlCodec.HexPairToByte(new byte[] { 0x41 }, 0);
                check.True("reading past the end did not raise", false);
            }
            catch (IndexOutOfRangeException)
            {
            }
            return check.Report();
        }

        public static string Printable()
        {
            Expect check = new Expect();
            check.Equal("tab", "False", UrlCodec.IsPrintableAscii("a\tb").ToString());
            check.Equal("empty", "True", UrlCodec.IsPrintableAscii("").ToString());
            check.Equal("edges", "True", UrlCodec.IsPrintableAscii(" ~").ToString());
            check.Equal("non-ASCII", "False", UrlCodec.IsPrintableAscii("na\u00efve").ToString());
            return check.Report();
        }
    }
}

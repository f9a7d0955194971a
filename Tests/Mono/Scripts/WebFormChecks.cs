using System;
using System.Collections.Generic;
using System.Text;
using OrvixEngine;

namespace TestScripts
{
    // The web form builder; each group returns its failed expectations, one per line.
    public static class WebFormChecks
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

        static string Boundary(WebForm form)
        {
            string type = form.requestHeaders["Content-Type"];
            int start = type.IndexOf("boundary=\"") + 10;
            return type.Substring(start, type.Length - start - 1);
        }

        public static string TextFields()
        {
            WebForm form = new WebForm();
            Same("", Encoding.ASCII.GetString(form.body), "an empty form");
            form.AddTextField("a b", "c d");
            Same("a+b=c+d", Encoding.ASCII.GetString(form.body), "one field");
            form.AddTextField("x", 1);
            Same("a+b=c+d&x=1", Encoding.ASCII.GetString(form.body), "two fields");
            Same("application/x-www-form-urlencoded", form.requestHeaders["Content-Type"], "the URL-encoded type");
            return Report();
        }

        public static string Multipart()
        {
            WebForm form = new WebForm();
            WebForm second = new WebForm();
            form.AddTextField("plain", "v");
            byte[] png = { 137, 80, 78, 71, 13, 10, 26, 10, 0 };
            form.AddBinaryField("f", png);
            second.AddBinaryField("f", new byte[] { 137, 80, 78, 71, 13, 10, 26, 10 });
            string boundary = Boundary(form);
            if (boundary.Length != 40 || boundary == Boundary(second))
                s_Failures.Add("boundaries of 40 characters, one per form: " + boundary);
            foreach (char c in boundary)
            {
                if (!Char.IsLetterOrDigit(c) || c > 127)
                    s_Failures.Add("boundary character " + (int)c);
            }
            string body = Encoding.UTF8.GetString(form.body);
            string expectedStart = "\r\n--" + boundary + "\r\nContent-Type: text/plain; charset=\"utf-8\"\r\n" +
                                   "Content-disposition: form-data; name=\"plain\"\r\n\r\nv\r\n--" + boundary +
                                   "\r\nContent-Type: image/png\r\nContent-disposition: form-data; name=\"f\"; filename=\"f.png\"\r\n\r\n";
            if (!body.StartsWith(expectedStart))
                s_Failures.Add("multipart parts: " + body);
            if (!body.EndsWith("\r\n--" + boundary + "--\r\n"))
                s_Failures.Add("the closing delimiter");
            string signatureOnly = Encoding.UTF8.GetString(second.body);
            if (!signatureOnly.Contains("filename=\"f.dat\"") || !signatureOnly.Contains("application/octet-stream"))
                s_Failures.Add("eight signature bytes alone are not a PNG image");

            WebForm named = new WebForm();
            named.AddBinaryField("na\u00efve", new byte[] { 1 }, "a=?b");
            string namedBody = Encoding.UTF8.GetString(named.body);
            if (!namedBody.Contains("name=\"=?utf-8?Q?na=C3=AFve?=\"; filename=\"=?utf-8?Q?a=3D=3Fb?=\""))
                s_Failures.Add("encoded words: " + namedBody);
            try
            {
                new WebForm().AddBinaryField("f", null);
                s_Failures.Add("null contents were accepted");
            }
            catch (NullReferenceException)
            {
            }
            return Report();
        }
    }
}

using System;
using System.Collections.Generic;
using System.Text;
using OrvixEngine;

namespace TestScripts
{
    // The web form builder; each group returns its failed expectations, one per line.
    public static class WebFormChecks
    {



        static string Boundary(WebForm form)
        {
            string type = form.requestHeaders["Content-Type"];
            int start = type.IndexOf("boundary=\"") + 10;
            return type.Substring(start, type.Length - start - 1);
        }

        public static string TextFields()
        {
            Expect check = new Expect();
            WebForm form = new WebForm();
            check.Equal("an empty form", "", Encoding.ASCII.GetString(form.body));
            form.AddTextField("a b", "c d");
            check.Equal("one field", "a+b=c+d", Encoding.ASCII.GetString(form.body));
            form.AddTextField("x", 1);
            check.Equal("two fields", "a+b=c+d&x=1", Encoding.ASCII.GetString(form.body));
            check.Equal("the URL-encoded type", "application/x-www-form-urlencoded", form.requestHeaders["Content-Type"]);
            return check.Report();
        }

        public static string Multipart()
        {
            Expect check = new Expect();
            WebForm form = new WebForm();
            WebForm second = new WebForm();
            form.AddTextField("plain", "v");
            byte[] png = { 137, 80, 78, 71, 13, 10, 26, 10, 0 };
            form.AddBinaryField("f", png);
            second.AddBinaryField("f", new byte[] { 137, 80, 78, 71, 13, 10, 26, 10 });
            string boundary = Boundary(form);
            if (boundary.Length != 40 || boundary == Boundary(second))
                check.True("boundaries of 40 characters, one per form: " + boundary, false);
            foreach (char c in boundary)
            {
                if (!Char.IsLetterOrDigit(c) || c > 127)
                    check.True("boundary character " + (int)c, false);
            }
            string body = Encoding.UTF8.GetString(form.body);
            string expectedStart = "\r\n--" + boundary + "\r\nContent-Type: text/plain; charset=\"utf-8\"\r\n" +
                                   "Content-disposition: form-data; name=\"plain\"\r\n\r\nv\r\n--" + boundary +
                                   "\r\nContent-Type: image/png\r\nContent-disposition: form-data; name=\"f\"; filename=\"f.png\"\r\n\r\n";
            if (!body.StartsWith(expectedStart))
                check.True("multipart parts: " + body, false);
            if (!body.EndsWith("\r\n--" + boundary + "--\r\n"))
                check.True("the closing delimiter", false);
            string signatureOnly = Encoding.UTF8.GetString(second.body);
            if (!signatureOnly.Contains("filename=\"f.dat\"") || !signatureOnly.Contains("application/octet-stream"))
                check.True("eight signature bytes alone are not a PNG image", false);

            WebForm named = new WebForm();
            named.AddBinaryField("na\u00efve", new byte[] { 1 }, "a=?b");
            string namedBody = Encoding.UTF8.GetString(named.body);
            if (!namedBody.Contains("name=\"=?utf-8?Q?na=C3=AFve?=\"; filename=\"=?utf-8?Q?a=3D=3Fb?=\""))
                check.True("encoded words: " + namedBody, false);
            try
            {
                new WebForm().AddBinaryField("f", null);
                check.True("null contents were accepted", false);
            }
            catch (NullReferenceException)
            {
            }
            WebForm refused = new WebForm();
            check.Throws<ArgumentException>("a MIME type with a line break",
                () => refused.AddBinaryField("f", new byte[] { 1 }, "f.dat", "text/plain\r\nX-B: 1"));
            check.Equal("nothing added", 0, refused.body.Length);
            return check.Report();
        }
    }
}

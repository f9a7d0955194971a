using System;
using System.Collections.Generic;
using System.IO;
using System.Text;

namespace OrvixEngine
{
    // The fields of a form for a POST request: URL-encoded while every field
    // is text, multipart form data (RFC 2046, RFC 7578) once a binary field
    // is added, with RFC 2047 encoded words for names that need them.
    public sealed class WebForm
    {
        static readonly byte[] kPngSignature = { 137, 80, 78, 71, 13, 10, 26, 10 };

        List<byte[]> values;
        List<string> names;
        List<string> uploadNames;
        List<string> contentTypes;
        byte[] boundary;
        bool hasBinaryFields;

        public WebForm()
        {
            values = new List<byte[]>();
            names = new List<string>();
            uploadNames = new List<string>();
            contentTypes = new List<string>();
            boundary = new byte[40];
            for (int i = 0; i < boundary.Length; i++)
            {
                // 62 draws onto '0'-'9', 'A'-'Z', 'a'-'z'.
                int r = Random.Range(48, 110);
                if (r > 57)
                    r += 7;
                if (r > 90)
                    r += 6;
                boundary[i] = (byte)r;
            }
        }

        public void AddTextField(string fieldName, string value)
        {
            AddTextField(fieldName, value, Encoding.UTF8);
        }

        public void AddTextField(string fieldName, string value, Encoding e)
        {
            names.Add(fieldName);
            uploadNames.Add(null);
            values.Add(e.GetBytes(value));
            contentTypes.Add("text/plain; charset=\"" + e.WebName + "\"");
        }

        public void AddTextField(string fieldName, int i)
        {
            AddTextField(fieldName, i.ToString());
        }

        public void AddBinaryField(string fieldName, byte[] contents)
        {
            AddBinaryField(fieldName, contents, null, null);
        }

        public void AddBinaryField(string fieldName, byte[] contents, string fileName)
        {
            AddBinaryField(fieldName, contents, fileName, null);
        }

        public void AddBinaryField(string fieldName, byte[] contents, string fileName, string mimeType)
        {
            // The type goes into a part's header: a line break would start another header.
            if (mimeType != null && mimeType.IndexOfAny(new char[] { '\r', '\n' }) >= 0)
                throw new ArgumentException("The MIME type must not hold a line break", "mimeType");
            hasBinaryFields = true;
            bool png = IsPng(contents);
            if (fileName == null)
                fileName = fieldName + (png ? ".png" : ".dat");
            if (mimeType == null)
                mimeType = png ? "image/png" : "application/octet-stream";
            names.Add(fieldName);
            uploadNames.Add(fileName);
            values.Add(contents);
            contentTypes.Add(mimeType);
        }

        public Dictionary<string, string> requestHeaders
        {
            get
            {
                Dictionary<string, string> headers = new Dictionary<string, string>();
                if (hasBinaryFields)
                    headers["Content-Type"] = "multipart/form-data; boundary=\"" + Encoding.UTF8.GetString(boundary, 0, boundary.Length) + "\"";
                else
                    headers["Content-Type"] = "application/x-www-form-urlencoded";
                return headers;
            }
        }

        public byte[] body
        {
            get { return hasBinaryFields ? MultipartBody() : UrlEncodedBody(); }
        }

        // Longer than the signature alone and starting with it.
        static bool IsPng(byte[] contents)
        {
            if (contents.Length <= kPngSignature.Length)
                return false;
            for (int i = 0; i < kPngSignature.Length; i++)
            {
                if (contents[i] != kPngSignature[i])
                    return false;
            }
            return true;
        }

        byte[] MultipartBody()
        {
            Encoding ascii = Encoding.ASCII;
            byte[] lineBreak = ascii.GetBytes("\r\n");
            byte[] dashes = ascii.GetBytes("--");
            byte[] quote = ascii.GetBytes("\"");
            MemoryStream data = new MemoryStream(1024);
            for (int i = 0; i < names.Count; i++)
            {
                Write(data, lineBreak);
                Write(data, dashes);
                Write(data, boundary);
                Write(data, lineBreak);
                Write(data, ascii.GetBytes("Content-Type: "));
                Write(data, Encoding.UTF8.GetBytes(contentTypes[i]));
                Write(data, lineBreak);
                Write(data, ascii.GetBytes("Content-disposition: form-data; name=\""));
                Write(data, Encoding.UTF8.GetBytes(HeaderWord(names[i])));
                Write(data, quote);
                if (uploadNames[i] != null)
                {
                    Write(data, ascii.GetBytes("; filename=\""));
                    Write(data, Encoding.UTF8.GetBytes(HeaderWord(uploadNames[i])));
                    Write(data, quote);
                }
                Write(data, lineBreak);
                Write(data, lineBreak);
                Write(data, values[i]);
            }
            Write(data, lineBreak);
            Write(data, dashes);
            Write(data, boundary);
            Write(data, dashes);
            Write(data, lineBreak);
            return data.ToArray();
        }

        byte[] UrlEncodedBody()
        {
            MemoryStream data = new MemoryStream(1024);
            for (int i = 0; i < names.Count; i++)
            {
                if (i > 0)
                    data.WriteByte((byte)'&');
                Write(data, UrlCodec.UrlEncode(Encoding.UTF8.GetBytes(names[i])));
                data.WriteByte((byte)'=');
                Write(data, UrlCodec.UrlEncode(values[i]));
            }
            return data.ToArray();
        }

        // Plain printable ASCII as it is; anything else as an encoded word.
        static string HeaderWord(string text)
        {
            if (UrlCodec.IsPrintableAscii(text) && !text.Contains("=?"))
                return text;
            return "=?" + Encoding.UTF8.WebName + "?Q?" + UrlCodec.QuotedPrintableEncode(text, Encoding.UTF8) + "?=";
        }

        static void Write(MemoryStream stream, byte[] bytes)
        {
            stream.Write(bytes, 0, bytes.Length);
        }
    }
}

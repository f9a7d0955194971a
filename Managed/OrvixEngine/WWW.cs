using System;
using System.Collections;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;
using System.Text;
using System.Threading;

namespace OrvixEngine
{
    // One web request (or one cached asset-bundle download). The native
    // request does the transfer; this handle holds one reference to it in its
    // only field, which coroutines read to wait for it.
    [StructLayout(LayoutKind.Sequential)]
    public class WWW : IDisposable
    {
        internal IntPtr m_Ptr;

        const string kStatusLinePrefix = "HTTP/";
        const string kStatusKey = "STATUS";
        const string kNotDoneMessage = "WWW is not ready downloading yet";
        const string kRefusedTextMessage = "WWW: a URL or header holding a line break or NUL is refused; no request was made";

        public WWW(string url)
        {
            Start(url, null, null);
        }

        public WWW(string url, byte[] postData)
        {
            Start(url, postData, null);
        }

        public WWW(string url, byte[] postData, Dictionary<string, string> headers)
        {
            Start(url, postData, FlattenHeaders(headers));
        }

        public WWW(string url, WebForm form)
        {
            if (form == null)
                throw new NullReferenceException("form");
            string[] headers = FlattenHeaders(form.requestHeaders);
            byte[] body = form.body;
            Start(url, body, headers);
        }

        // Headers as a hash table are not taken: nothing starts.
        public WWW(string url, byte[] postData, Hashtable headers)
        {
            Debug.LogError("This overload is not supported: pass the headers as a Dictionary<string, string>.");
        }

        public WWW(string url, Hash128 hash, uint crc)
        {
            INTERNAL_CALL_WWW(this, url, ref hash, crc);
        }

        // A line break would end the request line or a header early and let
        // the rest pose as further headers; a NUL would cut the text short.
        void Start(string url, byte[] postData, string[] headers)
        {
            bool safe = IsSafeRequestText(url);
            if (headers != null)
            {
                for (int i = 0; i < headers.Length && safe; i++)
                    safe = IsSafeRequestText(headers[i]);
            }
            if (!safe)
            {
                Debug.LogError(kRefusedTextMessage);
                return;
            }
            InitWWW(url, postData, headers);
        }

        static bool IsSafeRequestText(string text)
        {
            return text == null || text.IndexOfAny(new char[] { '\r', '\n', '\0' }) < 0;
        }

        public void Dispose()
        {
            DestroyWWW(true);
        }

        ~WWW()
        {
            DestroyWWW(false);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void DestroyWWW(bool cancel);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void InitWWW(string url, byte[] postData, string[] iHeaders);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool enforceWebSecurityRestrictions();

        public static string UrlEscape(string s)
        {
            return UrlEscape(s, Encoding.UTF8);
        }

        public static string UrlEscape(string s, Encoding e)
        {
            if (s == null)
                return null;
            if (s == "")
                return "";
            if (e == null)
                return null;
            return UrlCodec.UrlEncode(s, e);
        }

        public static string UrlUnescape(string s)
        {
            return UrlUnescape(s, Encoding.UTF8);
        }

        public static string UrlUnescape(string s, Encoding e)
        {
            if (s == null)
                return null;
            if (s.IndexOf('%') == -1 && s.IndexOf('+') == -1)
                return s;
            return UrlCodec.UrlDecode(s, e);
        }

        public Dictionary<string, string> responseHeaderTable
        {
            get
            {
                if (!isDone)
                    throw new OrvixException(kNotDoneMessage);
                return ParseHeaders(responseHeadersString);
            }
        }

        extern string responseHeadersString
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public string text
        {
            get
            {
                if (!isDone)
                    throw new OrvixException(kNotDoneMessage);
                byte[] data = bytes;
                return ResponseEncoding().GetString(data, 0, data.Length);
            }
        }

        public string legacyText
        {
            get { return text; }
        }

        internal static Encoding AsciiEncoding
        {
            get { return Encoding.ASCII; }
        }

        Encoding ResponseEncoding()
        {
            string contentType;
            if (!responseHeaderTable.TryGetValue("CONTENT-TYPE", out contentType))
                return Encoding.UTF8;
            int charset = contentType.IndexOf("charset", StringComparison.OrdinalIgnoreCase);
            if (charset == -1)
                return Encoding.UTF8;
            int equals = contentType.IndexOf('=', charset);
            if (equals == -1)
                return Encoding.UTF8;
            string name = contentType.Substring(equals + 1).Trim().Trim('\'', '"').Trim();
            int semicolon = name.IndexOf(';');
            if (semicolon > -1)
                name = name.Substring(0, semicolon);
            try
            {
                return Encoding.GetEncoding(name);
            }
            catch (ThreadAbortException)
            {
                throw;
            }
            catch (Exception)
            {
                Debug.Log("Unsupported encoding: '" + name + "'");
                return Encoding.UTF8;
            }
        }

        public extern byte[] bytes
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        // A new texture holding the downloaded PNG or JPEG image.
        public Texture2D texture
        {
            get { return GetTexture(false); }
        }

        public Texture2D nonReadableTexture
        {
            get { return GetTexture(true); }
        }

        // A request for the URL made now, and its texture at once: the
        // placeholder image unless the data is already there.
        public static Texture2D TextureFromUrl(string url)
        {
            return new WWW(url).texture;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern Texture2D GetTexture(bool markNonReadable);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void LoadImageIntoTexture(Texture2D tex);

        // A new clip over the download; the type from the URL's extension
        // unless given. Null (with an error) when the clip cannot be made.
        public AudioClip audioClip
        {
            get { return GetClip(true); }
        }

        public AudioClip GetClip(bool threeD)
        {
            return GetClip(threeD, false);
        }

        public AudioClip GetClip(bool threeD, bool stream)
        {
            return GetClip(threeD, stream, AudioType.UNKNOWN);
        }

        public AudioClip GetClip(bool threeD, bool stream, AudioType audioType)
        {
            return GetAudioClipInternal(threeD, stream, false, audioType);
        }

        // The same, its sound kept compressed in memory (never streamed).
        public AudioClip compressedClip
        {
            get { return GetCompressedClip(true); }
        }

        public AudioClip GetCompressedClip(bool threeD)
        {
            return GetCompressedClip(threeD, AudioType.UNKNOWN);
        }

        public AudioClip GetCompressedClip(bool threeD, AudioType audioType)
        {
            return GetAudioClipInternal(threeD, false, true, audioType);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern AudioClip GetAudioClipInternal(bool threeD, bool stream, bool compressed, AudioType audioType);

        public extern int size
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public extern string error
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public extern bool isDone
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        // The data a fresh GET already holds, without waiting.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string GetURL(string url);

        public extern float progress
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public extern float uploadProgress
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public extern int bytesDownloaded
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public extern string url
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public extern AssetBundle assetBundle
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public extern ThreadPriority threadPriority
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_WWW(WWW self, string url, ref Hash128 hash, uint crc);

        public static WWW CachedDownload(string url, int version)
        {
            return CachedDownload(url, version, 0);
        }

        public static WWW CachedDownload(string url, int version, uint crc)
        {
            return CachedDownload(url, new Hash128(0, 0, 0, (uint)version), crc);
        }

        public static WWW CachedDownload(string url, Hash128 hash)
        {
            return CachedDownload(url, hash, 0);
        }

        public static WWW CachedDownload(string url, Hash128 hash, uint crc)
        {
            return new WWW(url, hash, crc);
        }

        // Key, value, key, value... in the dictionary's order.
        public static string[] FlattenHeaders(Dictionary<string, string> headers)
        {
            if (headers == null)
                return null;
            string[] flat = new string[headers.Count * 2];
            int i = 0;
            foreach (KeyValuePair<string, string> entry in headers)
            {
                flat[i++] = entry.Key;
                flat[i++] = entry.Value;
            }
            return flat;
        }

        // One entry per "Key: value" line under the key in upper case (the
        // last line of a key wins); a first line "HTTP/..." goes under "STATUS".
        public static Dictionary<string, string> ParseHeaders(string headers)
        {
            if (headers == null)
                throw new ArgumentException("headers must not be null");
            Dictionary<string, string> table = new Dictionary<string, string>();
            string[] lines = headers.Split(new string[] { "\r\n", "\n", "\r" }, StringSplitOptions.None);
            for (int i = 0; i < lines.Length; i++)
            {
                string line = lines[i];
                if (i == 0 && line.StartsWith(kStatusLinePrefix, StringComparison.Ordinal))
                {
                    table[kStatusKey] = line;
                    continue;
                }
                int separator = line.IndexOf(": ", StringComparison.Ordinal);
                if (separator == -1)
                    continue;
                table[line.Substring(0, separator).ToUpperInvariant()] = line.Substring(separator + 2);
            }
            return table;
        }
    }
}

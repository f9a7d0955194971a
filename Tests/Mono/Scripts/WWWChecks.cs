using System;
using System.Collections;
using System.Collections.Generic;
using System.Text;
using OrvixEngine;

namespace TestScripts
{
    // The managed side of web requests; each group returns its failed expectations.
    public static class WWWChecks
    {
        public static string Headers()
        {
            Expect expect = new Expect();
            Dictionary<string, string> table = WWW.ParseHeaders(
                "HTTP/1.1 200 OK\nContent-Type: text/html; charset='ISO-8859-1'\r\nX-A: 1\rx-a: 2");
            expect.Equal("entries", 3, table.Count);
            expect.Equal("status line", "HTTP/1.1 200 OK", Lookup(table, "STATUS"));
            expect.Equal("content type", "text/html; charset='ISO-8859-1'", Lookup(table, "CONTENT-TYPE"));
            expect.Equal("last of a key wins", "2", Lookup(table, "X-A"));

            Dictionary<string, string> loose = WWW.ParseHeaders("Key:value\nX-B:  spaced \nServer: HTTP/1.1 later");
            expect.False("no space after the colon is skipped", loose.ContainsKey("KEY"));
            expect.Equal("the value is not trimmed", " spaced ", Lookup(loose, "X-B"));
            expect.Equal("a status text past the first line is a value", "HTTP/1.1 later", Lookup(loose, "SERVER"));
            expect.Throws<ArgumentException>("null block", () => WWW.ParseHeaders(null));

            Dictionary<string, string> headers = new Dictionary<string, string>();
            expect.Equal("empty flattens to empty", 0, WWW.FlattenHeaders(headers).Length);
            expect.True("null flattens to null", WWW.FlattenHeaders(null) == null);
            headers["A"] = "1";
            headers["B"] = "2";
            expect.Equal("pairs in order", "A,1,B,2", String.Join(",", WWW.FlattenHeaders(headers)));
            return expect.Report();
        }

        public static string Escaping()
        {
            Expect expect = new Expect();
            string plain = "a b";
            expect.True("nothing to unescape: the same object", object.ReferenceEquals(plain, WWW.UrlUnescape(plain)));
            expect.Equal("unescape", "a b/c", WWW.UrlUnescape("a+b%2fc"));
            expect.Equal("escape empty", "", WWW.UrlEscape(""));
            expect.True("escape null", WWW.UrlEscape(null) == null);
            expect.True("escape without encoding", WWW.UrlEscape("x", null) == null);
            expect.Equal("escape", "a+b%2fc", WWW.UrlEscape("a b/c"));
            return expect.Report();
        }

        // Without a transfer behind it a request ends at once with an error;
        // a disposed, refused or never started one raises on every query.
        public static string Disposal()
        {
            Expect expect = new Expect();
            WWW request = new WWW("http://127.0.0.1:9/none");
            expect.True("done", request.isDone);
            expect.True("an error", request.error != null);
            expect.Equal("no bytes", 0, request.bytes.Length);
            request.Dispose();
            ExpectDisposed(expect, "disposed", request);
            request.Dispose();

            ExpectDisposed(expect, "headers as a hash table", new WWW("http://127.0.0.1:9/none", null, new Hashtable()));
            ExpectDisposed(expect, "line break in the URL", new WWW("http://127.0.0.1:9/a\r\nX-B: 1"));
            Dictionary<string, string> headers = new Dictionary<string, string>();
            headers["X-A"] = "a\0b";
            ExpectDisposed(expect, "NUL in a header", new WWW("http://127.0.0.1:9/a", null, headers));
            expect.Equal("GetURL holds nothing yet", "", WWW.GetURL("http://127.0.0.1:9/none"));
            expect.Throws<NullReferenceException>("null form", () => new WWW("http://127.0.0.1:9/a", (WebForm)null));
            return expect.Report();
        }

        static void ExpectDisposed(Expect expect, string what, WWW request)
        {
            try
            {
                bool done = request.isDone;
                expect.True(what + ": expected NullReferenceException, isDone " + done, false);
            }
            catch (NullReferenceException e)
            {
                expect.Equal(what, "WWW class has already been disposed.", e.Message);
            }
        }

        static string Lookup(Dictionary<string, string> table, string key)
        {
            string value;
            return table.TryGetValue(key, out value) ? value : "<missing " + key + ">";
        }
    }

    // A behaviour that fetches URLs from a coroutine, one after the other,
    // yielding each request, and records what each looked like when the
    // coroutine resumed.
    public class WWWFetcher : MonoBehaviour
    {
        public static readonly List<string> Results = new List<string>();
        public static bool Finished;
        public static int FramesWaited;

        public static void Reset()
        {
            Results.Clear();
            Finished = false;
            FramesWaited = 0;
        }

        public IEnumerator Fetch(string[] urls)
        {
            foreach (string url in urls)
            {
                WWW request = new WWW(url);
                int frameAtStart = Time.frameCount;
                yield return request;
                FramesWaited += Time.frameCount - frameAtStart;
                Results.Add(Describe(request));
                request.Dispose();
            }
            Finished = true;
        }

        // done|error|text|X-Orvix header echoed by the server
        static string Describe(WWW request)
        {
            string error = request.error;
            string text;
            try
            {
                text = request.text;
            }
            catch (Exception e)
            {
                text = e.GetType().Name;
            }
            return (request.isDone ? "done" : "running") + "|" + (error ?? "") + "|" + text;
        }
    }

    public static class WWWProbes
    {
        public static string Start(WWWFetcher fetcher, string urls)
        {
            WWWFetcher.Reset();
            fetcher.StartCoroutine(fetcher.Fetch(urls.Split(' ')));
            return "";
        }

        public static string State()
        {
            return (WWWFetcher.Finished ? "finished" : "running") + "\n" + String.Join("\n", WWWFetcher.Results.ToArray());
        }

        public static string FramesWaited()
        {
            return WWWFetcher.FramesWaited.ToString();
        }

        public static string Stop(WWWFetcher fetcher)
        {
            fetcher.StopAllCoroutines();
            return "";
        }
    }
}

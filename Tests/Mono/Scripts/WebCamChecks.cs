using System;
using OrvixEngine;

namespace TestScripts
{
    // A webcam texture on a machine without cameras.
    public static class WebCamChecks
    {
        public static string WithoutCameras()
        {
            Expect e = new Expect();
            e.Equal("no devices", 0, WebCamTexture.devices.Length);
            WebCamTexture texture = new WebCamTexture();
            e.Equal("the default name", "no camera available.", texture.deviceName);
            WebCamTexture named = new WebCamTexture("Back", 640, 480, 30);
            e.Equal("a given name is kept", "Back", named.deviceName);
            e.Equal("requested width", 640, named.requestedWidth);
            e.Equal("requested height", 480, named.requestedHeight);
            e.Exact("requested rate", 30f, named.requestedFPS);
            named.requestedFPS = 60;
            e.Exact("the rate as set", 60f, named.requestedFPS);
            named.MarkNonReadable();
            e.True("still readable", named.isReadable);
            texture.Play();
            e.True("no camera: playing all the same", texture.isPlaying);
            e.False("no new frame", texture.didUpdateThisFrame);
            e.Equal("an empty block without a read", 0, texture.GetPixels(0, 0, 0, 4).Length);
            Color[] block = texture.GetPixels(2, 2, 3, 2);
            e.Equal("a block of zeros", 6, block.Length);
            e.Equal("zero", new Color(0, 0, 0, 0), block[5]);
            e.Equal("the whole placeholder", texture.width * texture.height, texture.GetPixels().Length);
            e.Equal("a pixel of zeros", new Color(0, 0, 0, 0), texture.GetPixel(1, 1));
            e.True("a wrong length answers null", texture.GetPixels32(new Color32[5]) == null);
            e.Equal("null allocates", texture.width * texture.height, texture.GetPixels32().Length);
            e.Throws<ArgumentException>("a negative block", () => texture.GetPixels(0, 0, -1, 4));
            e.Throws<ArgumentException>("a block beyond one array", () => texture.GetPixels(0, 0, 65536, 65536));
            OrvixEngine.Object.DestroyImmediate(named);
            e.Throws<NullReferenceException>("a destroyed texture", () => { bool b = named.isPlaying; });
            return e.Report();
        }

        static WebCamTexture s_Camera;

        // With ORVIX_CAMERAS "Desk:front;Desk:back" and the camera granted.
        public static string StartCamera()
        {
            Expect e = new Expect();
            WebCamDevice[] devices = WebCamTexture.devices;
            e.Equal("two cameras", 2, devices.Length);
            e.Equal("the first name", "Desk", devices[0].name);
            e.Equal("a repeated name is numbered", "Desk 1", devices[1].name);
            e.True("the first faces front", devices[0].isFrontFacing);
            e.False("the second faces back", devices[1].isFrontFacing);
            s_Camera = new WebCamTexture("Desk 1", 352, 288, 30);
            s_Camera.Play();
            e.True("playing", s_Camera.isPlaying);
            return e.Report();
        }

        // After a player frame: the synthetic frame (green = source row, blue =
        // column) read with its bottom row first.
        public static string ReadCamera()
        {
            Expect e = new Expect();
            e.Equal("the preset's width", 352, s_Camera.width);
            e.Equal("the preset's height", 288, s_Camera.height);
            Color32[] pixels = s_Camera.GetPixels32();
            e.Equal("every pixel", 352 * 288, pixels.Length);
            e.Equal("the bottom row first", (byte)31, pixels[0].g);
            e.Equal("the top row last", (byte)0, pixels[287 * 352].g);
            e.Equal("blue is the column", (byte)5, pixels[5].b);
            s_Camera.Stop();
            e.False("stopped", s_Camera.isPlaying);
            e.Equal("no pixels once stopped", new Color(0, 0, 0, 0), s_Camera.GetPixel(1, 1));
            OrvixEngine.Object.DestroyImmediate(s_Camera);
            s_Camera = null;
            return e.Report();
        }
    }
}

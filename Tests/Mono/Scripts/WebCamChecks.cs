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
    }
}

using System;
using System.Collections.Generic;
using OrvixEngine;

namespace TestScripts
{
    // Probes of the input, sensor, screen and cursor classes.
    public static class InputScreenProbes
    {
        static string Raises(Action action)
        {
            return EngineServiceProbes.Raises(action);
        }

        public static string KeyChecks()
        {
            return Input.GetKey(KeyCode.None) + "|" + Raises(() => Input.GetKey((KeyCode)570)) + "|" +
                   Raises(() => Input.GetKeyDown((KeyCode)(-1))) + "|" + Input.GetKeyUp((KeyCode)569) + "|" +
                   Raises(() => Input.GetKey("no such key")) + "|" + Input.GetKey("space") + "|" +
                   Raises(() => Input.GetMouseButton(7)) + "|" + Raises(() => Input.GetMouseButtonUp(-1)) + "|" +
                   Input.GetMouseButton(6);
        }

        public static string HeldKeys()
        {
            return Input.GetKey(KeyCode.Space) + "," + Input.GetKeyDown("space") + "," + Input.GetMouseButton(0) + "," +
                   Input.GetMouseButtonDown(0) + "," + Input.anyKey + "," + Input.anyKeyDown + "," +
                   Input.GetKey(KeyCode.UpArrow);
        }

        public static string Axes()
        {
            return Input.GetAxis("Twin") + "," + Input.GetAxis("Nobody") + "," + Input.GetButton("Nobody") + "," +
                   Input.GetAxisRaw("Nobody");
        }

        public static string Mouse()
        {
            Vector3 p = Input.mousePosition;
            Vector2 scroll = Input.mouseScrollDelta;
            Input.compositionCursorPos = new Vector2 { x = 3, y = 4 };
            Vector2 cursor = Input.compositionCursorPos;
            Input.imeCompositionMode = IMECompositionMode.On;
            return p.x + "," + p.y + "," + p.z + "," + scroll.y + "," + cursor.x + "," + cursor.y + "," +
                   (int)Input.imeCompositionMode + "," + Input.inputString;
        }

        public static string NoTouches()
        {
            return Input.touchCount + "|" + Input.touches.Length + "|" + Raises(() => Input.GetTouch(0)) + "|" +
                   Input.accelerationEvents.Length + "|" + Raises(() => Input.GetAccelerationEvent(0)) + "|" +
                   Input.mousePresent + "|" + Input.touchSupported + "|" + (Input.gyro == Input.gyro) + "|" +
                   (Input.location == Input.location) + "|" + (Input.compass == Input.compass) + "|" +
                   Input.GetRotation(5).w + "|" + Input.GetPosition(5).x + "|" + Input.GetJoystickNames().Length;
        }

        public static string Touches()
        {
            List<string> parts = new List<string>();
            foreach (Touch t in Input.touches)
                parts.Add(t.fingerId + ":" + t.position.x + "/" + t.position.y + ":" + t.rawPosition.y + ":" + t.deltaPosition.x +
                          ":" + t.deltaTime + ":" + t.tapCount + ":" + t.phase);
            parts.Add(Raises(() => Input.GetTouch(Input.touchCount)));
            return String.Join("|", parts.ToArray());
        }

        public static string LostTouch()
        {
            return Raises(() => Input.GetTouch(1));
        }

        public static string Sensors()
        {
            AccelerationEvent[] events = Input.accelerationEvents;
            Gyroscope g = Input.gyro;
            g.enabled = true;
            g.updateInterval = 0.5f;
            LocationService location = Input.location;
            location.Start(5);
            LocationInfo fix = location.lastData;
            Compass compass = Input.compass;
            return events.Length + ":" + events[1].acceleration.y + ":" + events[1].deltaTime + "|" + Input.acceleration.z + "|" +
                   g.gravity.z + ":" + g.attitude.w + ":" + g.enabled + ":" + g.updateInterval + "|" + fix.latitude + ":" +
                   fix.longitude + ":" + fix.timestamp + ":" + fix.verticalAccuracy + ":" + location.status + "|" +
                   compass.trueHeading + ":" + compass.rawVector.x + ":" + compass.timestamp + ":" + compass.enabled + "|" +
                   String.Join(",", Input.GetJoystickNames()) + "|" + (int)Input.deviceOrientation;
        }

        public static string ScreenFacts()
        {
            Resolution current = Screen.currentResolution;
            return Screen.width + "," + Screen.height + "," + (Screen.dpi > 0) + "," + current.width + "," + current.height + "," +
                   Screen.resolutions.Length;
        }

        public static string ScreenRequests()
        {
            Screen.fullScreen = true;
            Screen.fullScreen = false;
            Screen.fullScreen = false;
            Screen.autorotateToLandscapeLeft = true;
            Screen.autorotateToLandscapeLeft = true;
            Screen.autorotateToPortrait = true;
            Screen.autorotateToPortrait = false;
            Screen.orientation = ScreenOrientation.LandscapeRight;
            Screen.sleepTimeout = -2;
            Screen.SetResolution(640, 480, true);
            Resolution[] modes = Screen.resolutions;
            return Screen.autorotateToLandscapeLeft + "," + Screen.autorotateToPortrait + "," + Screen.autorotateToLandscapeRight + "," +
                   (int)Screen.orientation + "," + Screen.sleepTimeout + "," + Screen.dpi + "," + modes.Length + "," +
                   modes[1].width + "x" + modes[1].height + "@" + modes[1].refreshRate;
        }

        public static string CursorLock()
        {
            Cursor.visible = false;
            bool visible = Cursor.visible;
            Screen.cursorLocked = true;
            bool locked = Screen.cursorLocked;
            Screen.cursorLocked = false;
            Cursor.SetCursor(null, CursorMode.Auto);
            return visible + "," + locked + "," + Screen.cursorLocked;
        }

        public static string SystemFacts()
        {
            return Raises(() => SystemInfo.SupportsRenderTextureFormat((RenderTextureFormat)21)) + "|" +
                   Raises(() => SystemInfo.SupportsRenderTextureFormat((RenderTextureFormat)22)) + "|" +
                   Raises(() => SystemInfo.SupportsRenderTextureFormat((RenderTextureFormat)(-1))) + "|" +
                   Raises(() => SystemInfo.SupportsTextureFormat((TextureFormat)0)) + "|" +
                   SystemInfo.SupportsTextureFormat((TextureFormat)1) + "," + SystemInfo.SupportsTextureFormat((TextureFormat)59) + "|" +
                   Raises(() => SystemInfo.SupportsTextureFormat((TextureFormat)60)) + "|" +
                   (int)SystemInfo.deviceType + "," + SystemInfo.supportsAccelerometer + "," + SystemInfo.supportsLocationService + "," +
                   (SystemInfo.processorCount > 0) + "," + SystemInfo.graphicsPixelFillrate + "," + SystemInfo.supportsVertexPrograms;
        }

        public static string GraphicsFacts()
        {
            string first = SystemInfo.graphicsDeviceName;
            string second = SystemInfo.graphicsDeviceName;
            return first + "," + (first == second) + "," + ((object)first != (object)second) + "," + SystemInfo.supportsRenderTextures + "," +
                   SystemInfo.SupportsRenderTextureFormat((RenderTextureFormat)21) + "," + SystemInfo.supportedRenderTargetCount + "," +
                   SystemInfo.maxTextureSize + "," + SystemInfo.graphicsMultiThreaded + "," + SystemInfo.supportsShadows;
        }
    }
}

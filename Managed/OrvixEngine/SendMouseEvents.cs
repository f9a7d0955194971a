namespace OrvixEngine
{
    // Turns the pointer into per-object mouse messages for scripts. The player
    // loop calls DoSendMouseEvents once per frame, after the GUI has seen the
    // input; nothing in this library calls it.
    //
    // Three independent channels: 0 the legacy GUI layers, 1 3D physics, 2 2D
    // physics. Each has its own enter/exit and down/up tracking, so one game
    // object may get the same message once per channel in a frame.
    internal static class SendMouseEvents
    {
        const string kMouseDown = "OnMouseDown";
        const string kMouseUp = "OnMouseUp";
        const string kMouseUpAsButton = "OnMouseUpAsButton";
        const string kMouseDrag = "OnMouseDrag";
        const string kMouseEnter = "OnMouseEnter";
        const string kMouseOver = "OnMouseOver";
        const string kMouseExit = "OnMouseExit";

        const int kChannelGUI = 0;
        const int kChannel3D = 1;
        const int kChannel2D = 2;

        struct HitInfo
        {
            public GameObject target; // under the mouse, or null
            public Camera camera;     // the camera it was found through, or null

            public HitInfo(GameObject target, Camera camera)
            {
                this.target = target;
                this.camera = camera;
            }

            // A handler may destroy its object at once (up-as-button before up,
            // enter before over): the object's later messages of the frame are
            // dropped instead of raising and cutting the frame's dispatch short.
            public void SendMessage(string name)
            {
                if (target != null)
                    target.SendMessage(name, null, SendMessageOptions.DontRequireReceiver);
            }

            // A destroyed target or camera makes the hit false.
            public static implicit operator bool(HitInfo exists)
            {
                return exists.target != null && exists.camera != null;
            }

            public static bool Compare(HitInfo lhs, HitInfo rhs)
            {
                return lhs.target == rhs.target && lhs.camera == rhs.camera;
            }
        }

        static HitInfo[] lastHit;      // under the mouse in the previous frame
        static HitInfo[] mouseDownHit; // where the button went down, until it is released
        static HitInfo[] currentHit;   // under the mouse in this frame
        static Camera[] cameras;       // reused for the list of all cameras

        static SendMouseEvents()
        {
            lastHit = new HitInfo[] { new HitInfo(), new HitInfo(), new HitInfo() };
            mouseDownHit = new HitInfo[] { new HitInfo(), new HitInfo(), new HitInfo() };
            currentHit = new HitInfo[] { new HitInfo(), new HitInfo(), new HitInfo() };
        }

        // mouseUsed: the GUI took the mouse this frame, so nothing is hit-tested
        // and only the bookkeeping against empty hits runs.
        static void DoSendMouseEvents(int mouseUsed, int skipRenderTextureCameras)
        {
            Vector3 mousePosition = Input.mousePosition;

            int cameraCount = Camera.allCamerasCount;
            if (cameras == null || cameras.Length != cameraCount)
                cameras = new Camera[cameraCount];
            Camera.GetAllCameras(cameras);

            for (int i = 0; i < currentHit.Length; ++i)
                currentHit[i] = new HitInfo();

            if (mouseUsed == 0)
            {
                // Later cameras win whenever they find something.
                foreach (Camera camera in cameras)
                {
                    if (camera == null || (skipRenderTextureCameras != 0 && camera.targetTexture != null))
                        continue;
                    if (!camera.pixelRect.Contains(mousePosition))
                        continue;

                    HitTestGUILayer(camera, mousePosition);

                    if (camera.eventMask == 0)
                        continue;
                    Ray ray = camera.ScreenPointToRay(mousePosition);
                    float directionZ = ray.direction.z;
                    float distance = Mathf.NearlyEqual(0f, directionZ)
                        ? float.PositiveInfinity
                        : Mathf.Abs((camera.farClipPlane - camera.nearClipPlane) / directionZ);
                    int mask = camera.cullingMask & camera.eventMask;

                    StorePhysicsHit(kChannel3D, camera, camera.RaycastTry(ray, distance, mask));
                    StorePhysicsHit(kChannel2D, camera, camera.RaycastTry2D(ray, distance, mask));
                }
            }

            for (int channel = 0; channel < currentHit.Length; ++channel)
                SendEvents(channel, currentHit[channel]);
        }

        // Channel 0. A camera without a GUI layer leaves what an earlier
        // camera found; one with a layer replaces it, with nothing on a miss.
        static void HitTestGUILayer(Camera camera, Vector3 mousePosition)
        {
            GUILayer layer = camera.GetComponent<GUILayer>();
            if (layer == null)
                return;
            GUIElement element = layer.HitTest(mousePosition);
            currentHit[kChannelGUI] = element != null ? new HitInfo(element.gameObject, camera) : new HitInfo();
        }

        // A camera that clears the screen and finds nothing hides what an
        // earlier camera found behind it; other clear modes keep it.
        static void StorePhysicsHit(int channel, Camera camera, GameObject hit)
        {
            if (hit != null)
                currentHit[channel] = new HitInfo(hit, camera);
            else if (camera.clearFlags == CameraClearFlags.Skybox || camera.clearFlags == CameraClearFlags.SolidColor)
                currentHit[channel] = new HitInfo();
        }

        static void SendEvents(int channel, HitInfo hit)
        {
            bool down = Input.GetMouseButtonDown(0);
            bool held = Input.GetMouseButton(0);

            if (down)
            {
                if (hit)
                {
                    mouseDownHit[channel] = hit;
                    mouseDownHit[channel].SendMessage(kMouseDown);
                }
            }
            else if (!held)
            {
                if (mouseDownHit[channel])
                {
                    if (HitInfo.Compare(hit, mouseDownHit[channel]))
                        mouseDownHit[channel].SendMessage(kMouseUpAsButton);
                    mouseDownHit[channel].SendMessage(kMouseUp);
                    mouseDownHit[channel] = new HitInfo();
                }
            }
            else if (mouseDownHit[channel])
            {
                mouseDownHit[channel].SendMessage(kMouseDrag);
            }

            if (HitInfo.Compare(hit, lastHit[channel]))
            {
                if (hit)
                    hit.SendMessage(kMouseOver);
            }
            else
            {
                if (lastHit[channel])
                    lastHit[channel].SendMessage(kMouseExit);
                if (hit)
                {
                    hit.SendMessage(kMouseEnter);
                    hit.SendMessage(kMouseOver);
                }
            }
            lastHit[channel] = hit;
        }
    }
}

using System;
using System.Collections.Generic;
using OrvixEngine;

namespace OrvixEngine.EventSystems
{
    // Finds what lies under a pointer; known to the event system while enabled.
    public abstract class RaycasterBase : UIComponentBase
    {
        public virtual int renderOrderPriority { get { return int.MinValue; } }
        public virtual int sortOrderPriority { get { return int.MinValue; } }
        public virtual int priority { get { return 0; } }
        public abstract Camera eventCamera { get; }

        // Appends the hits for the data's pointer.
        public abstract void Raycast(PointerEventData data, List<RaycastResult> results);

        protected override void OnEnable()
        {
            base.OnEnable();
            RaycasterRegistry.AddRaycaster(this);
        }

        protected override void OnDisable()
        {
            RaycasterRegistry.RemoveRaycaster(this);
            base.OnDisable();
        }

        public override string ToString()
        {
            return "Name: " + gameObject + "\n" + "eventCamera: " + eventCamera + "\n" + "sortOrderPriority: " +
                   sortOrderPriority + "\n" + "renderOrderPriority: " + renderOrderPriority;
        }
    }

    // Lets scene objects with 3D colliders take part in pointer events.
    public class PhysicsRaycaster3D : RaycasterBase
    {
        // Without an event camera.
        protected const int kNoEventMask = -1;
        const int kDepthWithoutCamera = 0xFFFFFF;

        Camera m_CachedCamera;
        [SerializeField] protected LayerMask m_EventMask = kNoEventMask;

        static Comparison<RaycastHit> s_DistanceComparison;

        public LayerMask eventMask
        {
            get { return m_EventMask; }
            set { m_EventMask = value; }
        }

        // This object's camera, else the main camera.
        public override Camera eventCamera
        {
            get
            {
                if (m_CachedCamera == null)
                    m_CachedCamera = GetComponent<Camera>();
                return m_CachedCamera != null ? m_CachedCamera : Camera.main;
            }
        }

        public virtual int depth
        {
            get
            {
                Camera camera = eventCamera;
                return camera != null ? (int)camera.depth : kDepthWithoutCamera;
            }
        }

        public int finalEventMask
        {
            get
            {
                Camera camera = eventCamera;
                return camera != null ? camera.cullingMask & m_EventMask : kNoEventMask;
            }
        }

        // Hits nearest first, numbered in the order appended.
        // The pointer's ray through the event camera and the length of the
        // camera's clip range; false without a camera.
        protected bool PointerRay(PointerEventData data, out Camera camera, out Ray ray, out float length)
        {
            camera = eventCamera;
            ray = new Ray();
            length = 0;
            if (camera == null)
                return false;
            ray = camera.ScreenPointToRay(data.position);
            length = camera.farClipPlane - camera.nearClipPlane;
            return true;
        }

        public override void Raycast(PointerEventData data, List<RaycastResult> results)
        {
            Camera camera;
            Ray ray;
            float length;
            if (!PointerRay(data, out camera, out ray, out length))
                return;
            RaycastHit[] hits = Physics.RaycastAll(ray, length, finalEventMask);
            if (hits.Length > 1)
            {
                if (s_DistanceComparison == null)
                    s_DistanceComparison = (a, b) => a.distance.CompareTo(b.distance);
                Array.Sort(hits, s_DistanceComparison);
            }
            if (hits.Length > 0)
            {
                data.worldPosition = hits[0].point;
                data.worldNormal = hits[0].normal;
            }
            for (int i = 0; i < hits.Length; ++i)
            {
                RaycastResult result = new RaycastResult
                {
                    gameObject = hits[i].collider.gameObject,
                    module = this,
                    distance = hits[i].distance,
                    index = results.Count,
                };
                results.Add(result);
            }
        }
    }

    // Lets scene objects with 2D colliders take part; the hits carry the
    // sorting layer and order of the object's renderer.
    public class PhysicsRaycaster2D : PhysicsRaycaster3D
    {
        public override void Raycast(PointerEventData data, List<RaycastResult> results)
        {
            Camera camera;
            Ray ray;
            float length;
            if (!PointerRay(data, out camera, out ray, out length))
                return;
            RaycastHit2D[] hits = Physics2D.RaycastAll(ray.origin, ray.direction, length, finalEventMask);
            if (hits.Length > 0)
            {
                data.worldPosition = hits[0].point;
                data.worldNormal = hits[0].normal;
            }
            for (int i = 0; i < hits.Length; ++i)
            {
                GameObject hitObject = hits[i].collider.gameObject;
                Renderer renderer = hitObject.GetComponent<Renderer>();
                Transform hitTransform = hits[i].transform;
                RaycastResult result = new RaycastResult
                {
                    gameObject = hitObject,
                    module = this,
                    distance = Vector3.Distance(camera.transform.position,
                                                hitTransform != null ? hitTransform.position : hitObject.transform.position),
                    index = results.Count,
                    sortingLayer = renderer != null ? renderer.sortingLayerID : 0,
                    sortingOrder = renderer != null ? renderer.sortingOrder : 0,
                };
                results.Add(result);
            }
        }
    }
}

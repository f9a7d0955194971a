using System;
using System.Collections.Generic;
using OrvixEngine;

namespace TestScripts
{
    // Keeps the hits its character controller's moves report.
    public class ControllerHitRecorder : MonoBehaviour
    {
        public readonly List<ControllerColliderHit> Hits = new List<ControllerColliderHit>();

        void OnControllerColliderHit(ControllerColliderHit hit)
        {
            Hits.Add(hit);
        }
    }

    // Moves again from inside its first hit, noting at which depth each hit came.
    public class NestedMover : MonoBehaviour
    {
        public readonly List<int> Depths = new List<int>();
        int m_Depth;
        bool m_Moved;

        void OnControllerColliderHit(ControllerColliderHit hit)
        {
            Depths.Add(m_Depth);
            if (m_Moved)
                return;
            m_Moved = true;
            ++m_Depth;
            hit.controller.Move(new Vector3(0.0f, -0.2f, 0.0f));
            --m_Depth;
        }
    }

    // Character controllers as scripts see them, far from the built level.
    public static class ControllerChecks
    {
        static BoxCollider NewBox(string name, Vector3 position, Vector3 size)
        {
            GameObject go = new GameObject(name);
            go.transform.position = position;
            BoxCollider box = go.AddComponent<BoxCollider>();
            box.size = size;
            return box;
        }

        public static string Moves()
        {
            Expect e = new Expect();
            Vector3 origin = new Vector3(-400.0f, 0.0f, -400.0f);
            NewBox("Controller floor", origin + new Vector3(0.0f, -0.5f, 0.0f), new Vector3(40.0f, 1.0f, 40.0f));
            BoxCollider wall = NewBox("Controller wall", origin + new Vector3(3.0f, 2.0f, 0.0f), new Vector3(1.0f, 4.0f, 40.0f));

            GameObject go = new GameObject("Controller mover");
            go.transform.position = origin + new Vector3(0.0f, 1.2f, 0.0f);
            CharacterController controller = go.AddComponent<CharacterController>();
            ControllerHitRecorder recorder = go.AddComponent<ControllerHitRecorder>();
            e.Exact("default height", 2.0f, controller.height);
            e.Exact("default step offset", 0.3f, controller.stepOffset);
            controller.radius = 0.5f;
            e.Exact("radius", 0.5f, controller.radius);
            controller.isTrigger = true;
            e.False("never a trigger", controller.isTrigger);
            controller.center = new Vector3(0.0f, 0.1f, 0.0f);
            e.Exact("center", new Vector3(0.0f, 0.1f, 0.0f), controller.center);
            controller.center = Vector3.zero;

            controller.Move(new Vector3(0.0f, -1.0f, 0.0f));
            e.True("grounded after falling onto the floor", controller.isGrounded);
            recorder.Hits.Clear();
            CollisionFlags flags = controller.Move(new Vector3(5.0f, -0.1f, 0.0f));
            e.Equal("flags against the wall on the floor", CollisionFlags.Sides | CollisionFlags.Below, flags);
            e.Equal("stored flags", flags, controller.collisionFlags);
            e.Near("stopped a skin before the wall", 2.5f - 0.5f - 0.08f, go.transform.position.x - origin.x, 0.02f);

            ControllerColliderHit wallHit = null;
            foreach (ControllerColliderHit hit in recorder.Hits)
                if (hit.collider == wall)
                    wallHit = hit;
            e.True("the wall was reported to the mover", wallHit != null);
            if (wallHit != null)
            {
                e.True("the hit names the mover", wallHit.controller == controller);
                e.True("and the wall's game object", wallHit.gameObject == wall.gameObject);
                e.Near("normal points back at the mover", new Vector3(-1.0f, 0.0f, 0.0f), wallHit.normal, 1e-3f);
                e.True("a move length", wallHit.moveLength > 0.0f);
                e.False("the engine's flag is clear", wallHit.userFlag);
                wallHit.userFlag = true;
                e.True("a script's flag reads back", wallHit.userFlag);
            }
            ControllerColliderHit blank = new ControllerColliderHit();
            bool raised = false;
            try { GameObject unused = blank.gameObject; }
            catch (NullReferenceException) { raised = true; }
            e.True("a hit without a collider raises for its game object", raised);
            return e.Report();
        }

        // A handler that moves its controller again gets the inner move's hits,
        // and the outer move's remaining hits still arrive after it.
        public static string NestedMoves()
        {
            Expect e = new Expect();
            Vector3 origin = new Vector3(-400.0f, 0.0f, 400.0f);
            NewBox("Nested floor", origin + new Vector3(0.0f, -0.5f, 0.0f), new Vector3(40.0f, 1.0f, 40.0f));
            NewBox("Nested wall", origin + new Vector3(3.0f, 2.0f, 0.0f), new Vector3(1.0f, 4.0f, 40.0f));
            GameObject go = new GameObject("Nested mover");
            go.transform.position = origin + new Vector3(0.0f, 1.2f, 0.0f);
            CharacterController controller = go.AddComponent<CharacterController>();
            controller.radius = 0.5f;
            controller.Move(new Vector3(0.0f, -1.0f, 0.0f));
            NestedMover mover = go.AddComponent<NestedMover>();
            controller.Move(new Vector3(5.0f, -0.1f, 0.0f));
            e.True("the first hit came from the outer move", mover.Depths.Count > 0 && mover.Depths[0] == 0);
            e.True("the inner move's hits came inside it", mover.Depths.Contains(1));
            e.True("outer hits came after the inner move", mover.Depths.Count > 2 && mover.Depths[mover.Depths.Count - 1] == 0);
            return e.Report();
        }
    }
}

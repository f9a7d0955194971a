using System.Runtime.CompilerServices;

namespace OrvixEngine
{
    // Asked of the components of an element a UI raycast hits.
    public interface IRaycastLocationFilter
    {
        bool IsRaycastLocationValid(Vector2 screenPoint, Camera eventCamera);
    }

    // Alpha, interaction and raycast switches shared by a branch of the UI.
    public sealed class CanvasGroup : Behaviour, IRaycastLocationFilter
    {
        public extern float alpha
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern bool interactable
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern bool blocksRaycasts
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern bool ignoreParentGroups
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public bool IsRaycastLocationValid(Vector2 screenPoint, Camera eventCamera)
        {
            return blocksRaycasts;
        }
    }
}

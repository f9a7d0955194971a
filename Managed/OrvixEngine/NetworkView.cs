using System.Runtime.CompilerServices;

namespace OrvixEngine
{
    // A game object's network identity; its state lives natively.
    public sealed class NetworkView : Behaviour
    {
        public extern Component observed
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern NetworkStateSynchronization stateSynchronization
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Internal_GetViewID(out NetworkViewID viewID);

        void Internal_SetViewID(NetworkViewID viewID)
        {
            INTERNAL_CALL_Internal_SetViewID(this, ref viewID);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Internal_SetViewID(NetworkView self, ref NetworkViewID viewID);

        public NetworkViewID viewID
        {
            get
            {
                NetworkViewID id = new NetworkViewID();
                Internal_GetViewID(out id);
                return id;
            }
            set { Internal_SetViewID(value); }
        }

        public extern int group
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public bool isMine
        {
            get { return viewID.isMine; }
        }

        public NetworkPlayer owner
        {
            get { return viewID.owner; }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool SetScope(NetworkPlayer player, bool relevancy);

        public static NetworkView Find(NetworkViewID viewID)
        {
            return INTERNAL_CALL_Find(ref viewID);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern NetworkView INTERNAL_CALL_Find(ref NetworkViewID viewID);
    }
}

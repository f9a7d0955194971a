using System.Runtime.CompilerServices;

namespace OrvixEngine
{
    // A game object's network identity; its state lives natively.
    public sealed class NetworkView : Behaviour
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_RPC(NetworkView view, string name, RPCMode mode, object[] args);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_RPC_Target(NetworkView view, string name, NetworkPlayer target, object[] args);

        // Calls the named method, marked [RPC], of this object's scripts on the peers the mode names.
        public void RPC(string name, RPCMode mode, params object[] args)
        {
            Internal_RPC(this, name, mode, args);
        }

        public void RPC(string name, NetworkPlayer target, params object[] args)
        {
            Internal_RPC_Target(this, name, target, args);
        }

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

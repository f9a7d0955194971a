using System.Runtime.CompilerServices;

namespace OrvixEngine
{
    // Where an incoming remote call or state came from; filled natively.
    public struct NetworkMessageInfo
    {
#pragma warning disable 649 // written by the native side only
        double m_TimeStamp;
        NetworkPlayer m_Sender;
        NetworkViewID m_ViewID;
#pragma warning restore 649

        public double timestamp
        {
            get { return m_TimeStamp; }
        }

        public NetworkPlayer sender
        {
            get { return m_Sender; }
        }

        public NetworkView networkView
        {
            get
            {
                if (m_ViewID == NetworkViewID.unassigned)
                {
                    Debug.LogError("This message came without a network view ID: it names no network view.");
                    return NullNetworkView();
                }
                return NetworkView.Find(m_ViewID);
            }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern NetworkView NullNetworkView();
    }
}

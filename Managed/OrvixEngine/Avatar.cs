namespace OrvixEngine
{
    // The rig description an Animator binds its curves through.
    public class Avatar : Object
    {
        public Avatar()
        {
        }
    }
}

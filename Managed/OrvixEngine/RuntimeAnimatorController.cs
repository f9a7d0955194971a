namespace OrvixEngine
{
    // What an Animator plays: a controller asset or an override controller.
    public class RuntimeAnimatorController : Object
    {
        public RuntimeAnimatorController()
        {
        }
    }
}

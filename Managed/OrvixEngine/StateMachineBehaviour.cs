namespace OrvixEngine
{
    // Base of the scripts an animator state machine calls. The scripting
    // bridge binds each message a script class overrides; these empty bodies
    // never bind. Made like any scriptable object.
    public abstract class StateMachineBehaviour : ScriptableObject
    {
        protected StateMachineBehaviour()
        {
        }

        public virtual void OnStateEnter(Animator animator, AnimatorStateInfo stateInfo, int layerIndex)
        {
        }

        public virtual void OnStateUpdate(Animator animator, AnimatorStateInfo stateInfo, int layerIndex)
        {
        }

        public virtual void OnStateExit(Animator animator, AnimatorStateInfo stateInfo, int layerIndex)
        {
        }

        public virtual void OnStateMove(Animator animator, AnimatorStateInfo stateInfo, int layerIndex)
        {
        }

        public virtual void OnStateIK(Animator animator, AnimatorStateInfo stateInfo, int layerIndex)
        {
        }

        public virtual void OnStateMachineEnter(Animator animator, int stateMachinePathHash)
        {
        }

        public virtual void OnStateMachineExit(Animator animator, int stateMachinePathHash)
        {
        }
    }
}

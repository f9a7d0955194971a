using OrvixEngine;

namespace BuilderScripts
{
    // A state's behaviour in the unit's controller: logs the state messages it hears with its label.
    public class StateLogger : StateMachineBehaviour
    {
        public string label = "";

        public override void OnStateEnter(Animator animator, AnimatorStateInfo stateInfo, int layerIndex)
        {
            Debug.Log("STATE ENTER " + label + " on " + animator.name + " layer " + layerIndex +
                      (stateInfo.IsName(label) ? " (named)" : " (other name)"));
        }

        public override void OnStateExit(Animator animator, AnimatorStateInfo stateInfo, int layerIndex)
        {
            Debug.Log("STATE EXIT " + label);
        }
    }
}

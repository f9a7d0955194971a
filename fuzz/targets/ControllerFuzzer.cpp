// The "controller" target: a serialized file of animator controllers, read
// as the objects target reads any file (the load-time check refuses a blob
// that does not hold together), then used as an Animator uses one: the run-time
// records made for every state machine, each machine stepped through a
// few frames with every trigger set, and every state looked up by its hashes.
//
// Input: a serialized file; the writer's forms of a built controller are the seeds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <vector>

#include "Runtime/Animation/Controllers/AnimatorController.h"
#include "Runtime/Animation/Controllers/ControllerBuilder.h"
#include "Runtime/Animation/Kernel/Controller/ControllerConstant.h"
#include "Runtime/Animation/Kernel/Controller/ControllerRecords.h"
#include "Runtime/Animation/Kernel/Controller/StateMachine.h"
#include "Runtime/Animation/Kernel/Shared/TrovelAllocator.h"
#include "Runtime/Animation/Kernel/Clips/ValueArray.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/FileSystems/FileHelpers.h"
#include "Runtime/Serialization/PersistentManager/PathNamePersistentManager.h"
#include "fuzz/FuzzSeeds.h"
#include "fuzz/FuzzTargets.h"

namespace
{
// 1 << 20 is 1,048,576 bytes; an input of exactly that size still runs.
const size_t kControllerFuzzMaxBytes = 1 << 20;

// Expects a constant that FindControllerConstantFault accepts. Memory, workspace and output of a
// machine are all picked by the same index m, and the records serve all machines of the controller
// in turn.
void StepController(const trovel::ControllerConstant* controller)
{
    using namespace trovel;
    memory::TrovelAllocator heap(kMemAnimation);
    const uint32_t capacity = GetControllerLeafCapacity(controller);
    ControllerMemory* memory = CreateControllerMemory(controller, nullptr, nullptr, false, heap);
    ControllerWorkspace* workspace = CreateControllerWorkspace(controller, nullptr, capacity, nullptr, false, heap);
    if (memory == nullptr || workspace == nullptr)
        abort();
    ValueArray* values = memory->m_Values.Get();
    // The null test sits in the loop condition, so a controller without values skips the loop. The
    // values are set once, before the first machine: whatever a step changes in them is what later
    // steps and machines see.
    for (uint32_t b = 0; values != nullptr && b < values->m_BoolCount; ++b)
        values->m_BoolValues[b] = 1;
    GotoStateInfo request = {};
    for (uint32_t m = 0; m < controller->m_StateMachineCount; ++m)
    {
        const StateMachineConstant* machine = controller->m_StateMachineArray[m].Get();
        // The weight array is shared by the machines, so each one sets the entries for its own
        // motion sets again before it is stepped.
        for (uint32_t w = 0; w < machine->m_MotionSetCount; ++w)
            workspace->m_MotionSetTimingWeightArray[w] = 1.0f;
        StateMachineInput input = {};
        input.m_Values = values;
        input.m_MotionSetTimingWeightArray = workspace->m_MotionSetTimingWeightArray;
        input.m_GotoStateInfo = &request;
        for (int step = 0; step < 4; ++step)
        {
            input.m_DeltaTime = 0.4f;
            // The first step uses stage 1 and the other three stage 2. The four steps of 0.4 add
            // up to 1.6.
            input.m_EvaluationStage = step == 0 ? 1 : 2;
            EvaluateStateMachine(machine, &input, workspace->m_StateMachineOutput[m], memory->m_StateMachineMemory[m].Get(),
                                 workspace->m_StateMachineWorkspace[m], nullptr, 0);
            // After each step the current state must be a valid index. A machine without states is
            // exempt, because no index could be below a count of zero.
            if (memory->m_StateMachineMemory[m]->m_CurrentStateIndex >= machine->m_StateConstantCount &&
                machine->m_StateConstantCount != 0)
                abort();
        }
        for (uint32_t s = 0; s < machine->m_StateConstantCount; ++s)
        {
            const StateConstant* state = machine->m_StateConstantArray[s].Get();
            // States may share a hash, and then the lookup may answer with the earlier one: if
            // states 1 and 3 have the same ID, asking for state 3 may give 1. An index after s, or
            // a negative one, means the lookup missed a state that is there. The sign is tested
            // before the cast, which would turn -1 into a huge number.
            const int32_t found = FindStateIndex(machine, state->m_FullPathID);
            if (found < 0 || uint32_t(found) > s)
                abort();
        }
    }
    DestroyControllerWorkspace(workspace, heap);
    DestroyControllerMemory(memory, heap);
}

// A controller without a constant is passed over, but a constant that is present and faulty
// aborts.
void UseController(Object& object)
{
    RuntimeAnimatorController* controller = ObjectCast<RuntimeAnimatorController>(&object);
    if (controller == nullptr)
        return;
    const trovel::ControllerConstant* constant = controller->GetControllerConstant();
    if (constant == nullptr)
        return;
    // What is kept passed the load-time check; the Animator trusts it from here on.
    if (trovel::FindControllerConstantFault(constant) != nullptr)
        abort();
    StepController(constant);
    // Without layers there is no first element to read, so ID 0 is asked for instead.
    static_cast<void>(controller->StringFromID(constant->m_LayerCount != 0 ? constant->m_LayerArray[0]->m_Binding : 0));
}
}

void InitializeControllerFuzzTarget()
{
    StartFuzzEngine();
    SilenceFuzzConsole();
}

// The input is stored as a file in memory, loaded through the persistent manager, used object by
// object and unloaded again.
void RunControllerFuzzTarget(const uint8_t* data, size_t size)
{
    if (size == 0 || size > kControllerFuzzMaxBytes)
        return;
    const EngineString path("mem:/fuzz-controller");
    MountFuzzMemoryFileSystem();
    if (!WriteWholeFile(data, size, path.c_str()))
        abort();
    dynamic_array<int> instanceIDs(kMemTempAlloc);
    PersistentManager& manager = GetPersistentManager();
    // The result is dropped because a refused file is a normal outcome; the IDs collected here
    // decide what is used. Those that lead to no object are skipped below.
    static_cast<void>(manager.LoadFileObjects(path.c_str(), nullptr, instanceIDs, -1, false, nullptr));
    manager.LoadAndIntegrateAll();
    for (int instanceID : instanceIDs)
    {
        if (Object* object = Object::IDToPointer(instanceID))
            UseController(*object);
    }
    // This must come before the check for files left in memory.
    UnloadFuzzObjectFile(path.c_str());
    AbortOnLeftMemoryFiles("controller");
}

// Describes a controller of three states in two layers, builds its constant and writes it in both
// forms.
void MakeControllerFuzzSeeds(FuzzSeeds& seeds, const FuzzObjectWriter& write)
{
    ControllerDescription d;
    ControllerDescription::Parameter move, attack, speed, hits;
    move.name = "move";
    move.type = trovel::kBoolType;
    attack.name = "attack";
    attack.type = trovel::kTriggerType;
    // Unlike the other three parameters, this one keeps the default type of the description.
    speed.name = "speed";
    hits.name = "hits";
    hits.type = trovel::kIntType;
    d.parameters = {move, attack, speed, hits};
    ControllerDescription::Layer layer;
    layer.name = "Base";
    ControllerDescription::State idle, walk, strike;
    idle.name = "Idle";
    walk.name = "Walk";
    walk.motion = 0;
    strike.name = "Attack";
    strike.motion = 1;
    layer.states = {idle, walk, strike};
    ControllerDescription::Transition toWalk, back, any;
    // The ends of a transition are indexes into layer.states: 0 is Idle, 1 Walk and 2 Attack.
    // Reordering the states changes what the transitions connect.
    toWalk.from = 0;
    toWalk.to = 1;
    toWalk.duration = 0.25f;
    toWalk.conditions = {{"move", trovel::kConditionModeIf, 0.0f}, {"hits", trovel::kConditionModeGreater, 1.0f}};
    back.from = 1;
    back.to = 0;
    // This transition has no conditions and relies on its exit time alone.
    back.hasExitTime = true;
    back.exitTime = 0.75f;
    // -1 stands for no particular source state.
    any.from = -1;
    any.to = 2;
    any.conditions = {{"attack", trovel::kConditionModeIf, 0.0f}};
    layer.transitions = {toWalk, back, any};
    // The layer is copied twice, so it must be complete by now. The copies differ only in the name
    // and default weight set below.
    d.layers = {layer, layer};
    d.layers[1].name = "Upper";
    d.layers[1].defaultWeight = 0.5f;

    AnimatorController* controller = ObjectCast<AnimatorController>(Object::CreateByClassID(ClassID_AnimatorController, 0, kMemBaseObject, kCreateObjectDefault));
    if (controller == nullptr)
        abort();
    std::map<uint32_t, EngineString> paths;
    std::string error;
    // The constant is built with the controller's own allocator, so the controller has to exist
    // first. The build also fills the paths that SetTOS receives.
    trovel::ControllerConstant* blob = BuildControllerConstant(d, controller->GetBlobAllocator(), paths, error);
    if (blob == nullptr || !controller->SetControllerConstant(blob, 0))
        abort();
    controller->SetTOS(paths);
    for (bool typeTrees : {false, true})
        seeds.Add(write({controller}, typeTrees));
    DeleteObject(controller);
}

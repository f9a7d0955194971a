/*
 * Both functions hand work to the kit's worker through Post, except that a lighting copy runs
 * directly when no update thread is running.
 */
#include "Runtime/GI/Enlighten/GICommands.h"

void PostCommand(Enlighten::IUpdateManager& manager, const Enlighten::Command& command)
{
    // Only a command that cannot be copied is refused; callers answer nothing.
    (void)manager.GetWorker().Post(command);
}

void PostCopyInputLighting(Enlighten::IUpdateManager& manager, const Enlighten::CopyInputLightingBufferInfo& info)
{
    Enlighten::MultithreadCpuWorker& worker = manager.GetWorker();
    if (!worker.IsUpdateThreadRunning())
    {
        worker.CopyInputLighting(info);
        return;
    }
    // Only the command is copied into the ring, so the buffer behind info.output must stay alive
    // until a flush.
    PostCommand(manager, Enlighten::WorkerFunctionParameterCommand<Enlighten::CopyInputLightingBufferInfo>(
                             &Enlighten::MultithreadCpuWorker::CopyInputLighting, info));
}

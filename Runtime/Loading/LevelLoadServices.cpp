#include "Runtime/Loading/LevelLoadServices.h"

#include <atomic>

namespace
{
LevelLoadServices s_DefaultServices;
std::atomic<LevelLoadServices*> s_Services{nullptr};
}

void SetLevelLoadServices(LevelLoadServices* services)
{
    s_Services.store(services, std::memory_order_release);
}

LevelLoadServices& GetLevelLoadServices()
{
    LevelLoadServices* services = s_Services.load(std::memory_order_acquire);
    return services != nullptr ? *services : s_DefaultServices;
}

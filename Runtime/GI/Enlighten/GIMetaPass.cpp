#include "Runtime/GI/Enlighten/GIMetaPass.h"

#include "Runtime/Shaders/Glintor/Pass.h"
#include "Runtime/Shaders/Glintor/RuntimeShader.h"
#include "Runtime/Shaders/Glintor/SubShader.h"
#include "Runtime/Shaders/Material.h"

int FindMetaPass(const Orvix::Material& material)
{
    const Glintor::RuntimeShader* shader = material.GetRuntimeShader(false);
    if (shader == nullptr)
        return -1;
    const int active = shader->m_ActiveSubShader;
    if (active < 0 || active >= shader->GetSubShaderCount())
        return -1;
    const Glintor::SubShader& sub = shader->GetSubShader(active);
    for (int i = static_cast<int>(sub.m_Passes.size()) - 1; i >= 0; --i)
    {
        if (sub.m_Passes[i] != nullptr && sub.m_Passes[i]->m_State.m_LightMode == Glintor::kLightModeMeta)
            return i;
    }
    return -1;
}

bool DrawsGIEmission(unsigned int materialGIFlags, unsigned int renderFlags)
{
    if ((materialGIFlags & 4) != 0)
        return false;
    return ((renderFlags & kGIRenderRealtimeEmission) != 0 && (materialGIFlags & 1) != 0) ||
           ((renderFlags & kGIRenderBakedEmission) != 0 && (materialGIFlags & 2) != 0);
}

#pragma once
// The engine's copy shader (the built-in one's source, or a text made from
// it) and a render manager, made for a test and destroyed with it.
#include <fstream>
#include <sstream>
#include <string>

#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Core/Services/ShaderServices.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/Blitting/LowerResBlitTexture.h"
#include "Runtime/iOSPlatform/Device/ScreenManagerIPhone.h"
#include "Tests/Common/ClassesReady.h"

struct EngineBlitResources
{
    static std::string CopyShaderText()
    {
        std::ifstream in(std::string(ORVIX_GAME_ASSETS) + "/DefaultResources/Internal-BlitCopy.shader");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    void Install(const std::string& shaderText = CopyShaderText())
    {
        EnsureClassesAndMessagesReady();
        if (GetCameraManagerPtr() == nullptr)
        {
            CreateCameraManager();
            ownsCameraManager = true;
        }
        copyShader = Shader::CreateFromText(EngineString(shaderText.c_str()));
        if (copyShader != nullptr)
            UseAsBlitCopyShader(*copyShader);
    }
    void Release()
    {
        if (Object* material = copyShader != nullptr ? GetShaderServices().GetBlitCopyMaterial() : nullptr)
            DestroyObjectWithChecks(material);
        if (copyShader != nullptr)
            DestroyObjectWithChecks(copyShader);
        copyShader = nullptr;
        if (LowerResBlitTexture* proxy = GetScreenManager().GetLowerResBlitTexture())
            DestroyObjectWithChecks(proxy);
        if (ownsCameraManager)
            DestroyCameraManager();
        ownsCameraManager = false;
    }

    Shader* copyShader = nullptr;
    bool ownsCameraManager = false;
};

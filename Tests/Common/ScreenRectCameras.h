#pragma once
// Camera services whose screen (the window screenshots read) is a fixed size.
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Services/CameraServices.h"

class ScreenRectCameras : public CameraServices
{
public:
    ScreenRectCameras(float width, float height) : m_Width(width), m_Height(height) {}
    bool GetScreenRect(Rectf& out) override
    {
        out = Rectf(0, 0, m_Width, m_Height);
        return true;
    }

private:
    float m_Width;
    float m_Height;
};

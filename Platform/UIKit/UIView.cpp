#include "Platform/UIKit/UIView.h"

#include "Platform/UIKit/OrvixGLES.h"

UIScreen& UIScreen::MainScreen()
{
    static UIScreen s_MainScreen;
    return s_MainScreen;
}

CGRect UIScreen::GetBounds() const
{
    int width = 0;
    int height = 0;
    GetHeadlessDisplaySize(width, height);
    CGRect bounds = {0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)};
    return bounds;
}

/*
 * Holds one unowned view pointer; setting null clears it.
 */
#include "Runtime/iOSPlatform/Display/EngineView.h"

namespace
{
UIView* s_EngineView = nullptr;
}

void SetEngineView(UIView* view)
{
    s_EngineView = view;
}

UIView* GetEngineView()
{
    return s_EngineView;
}

#pragma once

class UIView;

// The shell's engine view, as the platform layer needs it: the space of
// relocated touches, the owner of the multiple-touch switch, the view the
// keyboard's controls are added to. The engine view sets itself when made
// and clears itself when destroyed (not owned; null for none).
void SetEngineView(UIView* view);
UIView* GetEngineView();

#pragma once
#include "Platform/UIKit/UIView.h"

// The engine view: every touch event on it goes to the engine's touch pool.
class OrvixView : public UIView
{
public:
    explicit OrvixView(const CGRect& frame);
    ~OrvixView() override;

    void touchesBegan(const std::vector<std::shared_ptr<UITouch> >& touches, const UIEvent& event) override;
    void touchesMoved(const std::vector<std::shared_ptr<UITouch> >& touches, const UIEvent& event) override;
    void touchesEnded(const std::vector<std::shared_ptr<UITouch> >& touches, const UIEvent& event) override;
    void touchesCancelled(const std::vector<std::shared_ptr<UITouch> >& touches, const UIEvent& event) override;
};

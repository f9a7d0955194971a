#pragma once
#include <string>

#include "Platform/UIKit/Application/UIView.h"

// The game service's own views: plain view controllers that tell their
// delegate when the player closes them.

class GKAchievementViewController;
class GKLeaderboardViewController;

class GKAchievementViewControllerDelegate
{
public:
    virtual ~GKAchievementViewControllerDelegate() {}
    virtual void achievementViewControllerDidFinish(GKAchievementViewController* controller) = 0;
};

class GKLeaderboardViewControllerDelegate
{
public:
    virtual ~GKLeaderboardViewControllerDelegate() {}
    virtual void leaderboardViewControllerDidFinish(GKLeaderboardViewController* controller) = 0;
};

class GKAchievementViewController : public UIViewController
{
public:
    GKAchievementViewControllerDelegate* delegate = nullptr; // not owned
    // The player closed the view. The delegate may drop the controller:
    // nothing of it is touched afterwards.
    void Finish()
    {
        if (delegate != nullptr)
            delegate->achievementViewControllerDidFinish(this);
    }
};

class GKLeaderboardViewController : public UIViewController
{
public:
    GKLeaderboardViewControllerDelegate* delegate = nullptr; // not owned
    std::string category; // empty: the default leaderboard
    int timeScope = 2;
    void Finish()
    {
        if (delegate != nullptr)
            delegate->leaderboardViewControllerDidFinish(this);
    }
};

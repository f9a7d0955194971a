#pragma once
#include <functional>
#include <memory>
#include <string>
#include "Platform/UIKit/Application/UIView.h"

// The platform's full-screen movie player. Headless nothing can be played:
// making a player for a URL answers none, unless a player maker is set
// (tests). Main thread.

enum MPMovieControlStyle
{
    MPMovieControlStyleNone = 0,
    MPMovieControlStyleEmbedded = 1,
    MPMovieControlStyleFullscreen = 2
};

// Posted with the player as object.
extern const char* const MPMoviePlayerPlaybackDidFinishNotification;
extern const char* const MPMoviePlayerDidExitFullscreenNotification;
// Posted with no object when the audio route changes (headphones in or out).
extern const char* const AVAudioSessionRouteChangeNotification;

class MPMoviePlayerController
{
public:
    explicit MPMoviePlayerController(const std::string& url) : m_URL(url) {}
    virtual ~MPMoviePlayerController() {}

    const std::string& contentURL() const { return m_URL; }
    // The background view's colour, components 0-1.
    void setBackgroundColor(float r, float g, float b, float a);
    const float* backgroundColor() const { return m_Background; }
    void setControlStyle(int style) { m_ControlStyle = style; }
    int controlStyle() const { return m_ControlStyle; }
    // 0 none, 1 aspect fit, 2 aspect fill, 3 fill.
    void setScalingMode(int mode) { m_ScalingMode = mode; }
    int scalingMode() const { return m_ScalingMode; }

    virtual void play() { m_Playing = true; }
    virtual void pause() { m_Playing = false; }
    virtual void stop() { m_Playing = false; }
    bool isPlaying() const { return m_Playing; }

    // The platform's side: the movie reached its end, or the user left full screen.
    void FinishPlayback();
    void ExitFullscreen();

private:
    std::string m_URL;
    float m_Background[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    int m_ControlStyle = MPMovieControlStyleFullscreen;
    int m_ScalingMode = 1;
    bool m_Playing = false;
};

// Makes the player for a URL; null when it cannot be played.
typedef std::function<std::unique_ptr<MPMoviePlayerController>(const std::string& url)> MoviePlayerMaker;
// Null restores the headless maker, which can play nothing.
void SetMoviePlayerMaker(const MoviePlayerMaker& maker);

// A view controller that shows a player for the URL over the whole screen.
// Its player starts playing when it is presented.
class MPMoviePlayerViewController : public UIViewController
{
public:
    explicit MPMoviePlayerViewController(const std::string& url);
    // Null when the URL cannot be played.
    MPMoviePlayerController* moviePlayer() const { return m_Player.get(); }
    void viewDidAppear() override;

private:
    std::unique_ptr<MPMoviePlayerController> m_Player;
};

/*
 * Holds the slot for the movie player maker and turns the platform's events on a player into
 * notifications. A view controller asks the maker once, when it is constructed, and starts the
 * resulting player when it appears; without a maker it has no player and appearing does nothing.
 */
#include "Platform/UIKit/Device/MediaPlayer.h"

#include "Platform/UIKit/Foundation/NSNotificationCenter.h"

const char* const MPMoviePlayerPlaybackDidFinishNotification = "MPMoviePlayerPlaybackDidFinishNotification";
const char* const MPMoviePlayerDidExitFullscreenNotification = "MPMoviePlayerDidExitFullscreenNotification";
const char* const AVAudioSessionRouteChangeNotification = "AVAudioSessionRouteChangeNotification";

namespace
{
MoviePlayerMaker& CurrentMoviePlayerMaker()
{
    static MoviePlayerMaker s_MoviePlayerMaker;
    return s_MoviePlayerMaker;
}
}

void MPMoviePlayerController::setBackgroundColor(float r, float g, float b, float a)
{
    m_Background[0] = r;
    m_Background[1] = g;
    m_Background[2] = b;
    m_Background[3] = a;
}

void MPMoviePlayerController::FinishPlayback()
{
    // Cleared before posting, so an observer that asks isPlaying during the notification already
    // gets false.
    m_Playing = false;
    NSNotificationCenter::DefaultCenter().PostNotification(MPMoviePlayerPlaybackDidFinishNotification, this);
}

void MPMoviePlayerController::ExitFullscreen()
{
    NSNotificationCenter::DefaultCenter().PostNotification(MPMoviePlayerDidExitFullscreenNotification, this);
}

void SetMoviePlayerMaker(const MoviePlayerMaker& maker)
{
    // Only view controllers constructed after this use the new maker; existing ones keep the
    // player they have.
    CurrentMoviePlayerMaker() = maker;
}

MPMoviePlayerViewController::MPMoviePlayerViewController(const std::string& url)
{
    // No decoder here: only a maker a test set can play anything.
    const MoviePlayerMaker& maker = CurrentMoviePlayerMaker();
    if (maker)
        m_Player = maker(url);
}

void MPMoviePlayerViewController::viewDidAppear()
{
    if (m_Player)
        m_Player->play();
}

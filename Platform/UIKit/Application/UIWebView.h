#pragma once
#include <functional>
#include <string>

#include "Platform/UIKit/Application/UIView.h"

// A web view and a button as plain objects. Nothing renders pages here: a
// requested page starts loading and then finishes or fails only when the
// platform side below says so (a test driver).

class UIWebView;

class UIWebViewDelegate
{
public:
    virtual ~UIWebViewDelegate() {}
    virtual void webViewDidStartLoad(UIWebView& webView) = 0;
    virtual void webViewDidFinishLoad(UIWebView& webView) = 0;
    virtual void webViewDidFailLoad(UIWebView& webView, const char* localizedDescription) = 0;
};

class UIWebView : public UIView
{
public:
    explicit UIWebView(const CGRect& frame) : UIView(frame) {}

    UIWebViewDelegate* GetDelegate() const { return m_Delegate; }
    void SetDelegate(UIWebViewDelegate* delegate) { m_Delegate = delegate; } // not owned
    bool HasWhiteBackground() const { return m_WhiteBackground; }
    void SetWhiteBackground(bool white) { m_WhiteBackground = white; }
    bool ScalesPageToFit() const { return m_ScalesPageToFit; }
    void SetScalesPageToFit(bool scales) { m_ScalesPageToFit = scales; }

    // Starts loading the URL (the delegate hears the start). A text that is
    // no URL (empty, or without a scheme) fails at once with "unsupported URL".
    void loadRequest(const std::string& url);
    // Shows the HTML text; baseURL empty for none.
    void loadHTMLString(const std::string& html, const std::string& baseURL);
    const std::string& GetRequestedURL() const { return m_RequestedURL; }
    const std::string& GetHTML() const { return m_HTML; }
    const std::string& GetBaseURL() const { return m_BaseURL; }
    bool IsLoading() const { return m_Loading; }

    // --- The platform side --------------------------------------------------------------
    void FinishLoad();
    void FailLoad(const char* localizedDescription);

private:
    UIWebViewDelegate* m_Delegate = nullptr;
    bool m_WhiteBackground = false;
    bool m_ScalesPageToFit = false;
    bool m_Loading = false;
    std::string m_RequestedURL;
    std::string m_HTML;
    std::string m_BaseURL;
};

enum UIButtonType
{
    UIButtonTypeCustom = 0,
    UIButtonTypeRoundedRect = 1
};

class UIButton : public UIView
{
public:
    UIButton(UIButtonType type, const CGRect& frame) : UIView(frame), m_Type(type) {}

    UIButtonType GetButtonType() const { return m_Type; }
    // The title in the normal state.
    const std::string& GetTitle() const { return m_Title; }
    void SetTitle(const std::string& title) { m_Title = title; }
    bool HasClearBackground() const { return m_ClearBackground; }
    void SetClearBackground(bool clear) { m_ClearBackground = clear; }
    // What a touch that ends inside the button does (one target-action).
    void SetTouchUpInsideAction(const std::function<void()>& action) { m_TouchUpInside = action; }

    // --- The platform side: the user taps the button -------------------------------------
    void Tap();

private:
    UIButtonType m_Type;
    std::string m_Title;
    bool m_ClearBackground = false;
    std::function<void()> m_TouchUpInside;
};

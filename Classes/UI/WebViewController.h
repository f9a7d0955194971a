#pragma once
#include <memory>
#include <string>

#include "Platform/UIKit/Application/UIWebView.h"

// A web page over the game in the key window, with a "Close" button under
// it; closing takes both away, hides the status bar and resumes the player.
class WebViewController : public UIViewController, public UIWebViewDelegate
{
public:
    WebViewController();
    ~WebViewController() override;

    void load(const std::string& url);
    // The Close button's action; harmless when nothing is shown.
    void action();

    void webViewDidStartLoad(UIWebView& webView) override;
    void webViewDidFinishLoad(UIWebView& webView) override;
    // The page is replaced by the error's text in red.
    void webViewDidFailLoad(UIWebView& webView, const char* localizedDescription) override;

    UIWebView& webView() { return *m_WebView; }
    UIButton& closeButton() { return *m_CloseButton; }

private:
    std::unique_ptr<UIWebView> m_WebView;
    std::unique_ptr<UIButton> m_CloseButton;
};

// The page shown for a failed load, the description escaped for HTML.
std::string WebViewErrorPage(const char* localizedDescription);

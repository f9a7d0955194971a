/*
 * Shows a web page and a Close button over the game and takes them down again. The controller owns
 * both views and is the web view's delegate: load() adds them to the key window and starts the
 * request, a failed load comes back through webViewDidFailLoad(), and a tap on the button runs
 * action(). load() does not pause the player, though action() resumes it.
 */
#include "Classes/UI/WebViewController.h"

#include "Platform/UIKit/Application/UIApplication.h"
#include "Runtime/iOSPlatform/Player/PlayerEntryPoints.h"

namespace
{
void ShowWebViewStatusBar(bool shown)
{
    if (UIApplication* application = UIApplication::SharedApplication())
        application->SetStatusBarHidden(!shown);
}

// The description may carry the failed URL, which came from a script: it
// stays text in the page.
std::string EscapeWebViewHTMLText(const char* text)
{
    std::string escaped;
    // Works one source character at a time, so the ampersands it adds are not escaped again. Null
    // gives empty text.
    for (const char* c = text != nullptr ? text : ""; *c != '\0'; ++c)
    {
        switch (*c)
        {
            case '<': escaped += "&lt;"; break;
            case '>': escaped += "&gt;"; break;
            case '&': escaped += "&amp;"; break;
            case '"': escaped += "&quot;"; break;
            case '\'': escaped += "&#39;"; break;
            default: escaped += *c; break;
        }
    }
    return escaped;
}
}

std::string WebViewErrorPage(const char* localizedDescription)
{
    return "<html><center><font size=+5 color='red'>An error occurred:<br>" +
           EscapeWebViewHTMLText(localizedDescription) + "</font></center></html>";
}

// The layout is fixed: the page spans y 16 to 448 and the button 448 to 480, so a new page height
// means moving the button.
WebViewController::WebViewController()
    : m_WebView(new UIWebView(CGRect{0.0f, 16.0f, 320.0f, 432.0f})),
      m_CloseButton(new UIButton(UIButtonTypeRoundedRect, CGRect{0.0f, 448.0f, 320.0f, 32.0f}))
{
    m_WebView->SetWhiteBackground(true);
    m_WebView->SetScalesPageToFit(true);
    m_WebView->SetDelegate(this);
    m_CloseButton->SetTitle("Close");
    m_CloseButton->SetClearBackground(true);
    m_CloseButton->SetTouchUpInsideAction([this] { action(); });
}

WebViewController::~WebViewController()
{
    // The delegate goes first: the views are destroyed after this body, and must not call back
    // into a controller being torn down.
    m_WebView->SetDelegate(nullptr);
    m_WebView->RemoveFromSuperview();
    m_CloseButton->RemoveFromSuperview();
}

void WebViewController::load(const std::string& url)
{
    // Without a key window neither view is attached, yet the request still starts.
    if (UIWindow* window = UIWindow::GetKeyWindow())
    {
        window->AddSubview(m_WebView.get());
        window->AddSubview(m_CloseButton.get());
    }
    ShowWebViewStatusBar(true);
    m_WebView->loadRequest(url);
}

void WebViewController::action()
{
    m_WebView->RemoveFromSuperview();
    m_CloseButton->RemoveFromSuperview();
    ShowWebViewStatusBar(false);
    PlayerSetPaused(false);
}

void WebViewController::webViewDidStartLoad(UIWebView&)
{
}

void WebViewController::webViewDidFinishLoad(UIWebView&)
{
}

void WebViewController::webViewDidFailLoad(UIWebView& webView, const char* localizedDescription)
{
    webView.loadHTMLString(WebViewErrorPage(localizedDescription), std::string());
}

#include "Platform/UIKit/Application/UIWebView.h"

namespace
{
// scheme ":" with a scheme of a letter, then letters, digits, "+", "-", ".".
bool HasURLScheme(const std::string& text)
{
    const size_t colon = text.find(':');
    if (colon == std::string::npos || colon == 0)
        return false;
    for (size_t i = 0; i < colon; ++i)
    {
        const char c = text[i];
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool other = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
        if (!letter && (i == 0 || !other))
            return false;
    }
    return true;
}
}

void UIWebView::loadRequest(const std::string& url)
{
    m_RequestedURL = url;
    m_HTML.clear();
    m_BaseURL.clear();
    if (!HasURLScheme(url))
    {
        FailLoad("unsupported URL");
        return;
    }
    m_Loading = true;
    if (m_Delegate != nullptr)
        m_Delegate->webViewDidStartLoad(*this);
}

void UIWebView::loadHTMLString(const std::string& html, const std::string& baseURL)
{
    m_Loading = false;
    m_RequestedURL.clear();
    m_HTML = html;
    m_BaseURL = baseURL;
}

void UIWebView::FinishLoad()
{
    m_Loading = false;
    if (m_Delegate != nullptr)
        m_Delegate->webViewDidFinishLoad(*this);
}

void UIWebView::FailLoad(const char* localizedDescription)
{
    m_Loading = false;
    if (m_Delegate != nullptr)
        m_Delegate->webViewDidFailLoad(*this, localizedDescription != nullptr ? localizedDescription : "");
}

void UIButton::Tap()
{
    if (m_TouchUpInside)
        m_TouchUpInside();
}

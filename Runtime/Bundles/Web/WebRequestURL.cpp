#include "Runtime/Bundles/Web/WebRequestURL.h"

EngineString URLWithoutUserPart(std::string_view url)
{
    // The authority follows "scheme://" (or a leading "//") and ends at the
    // first '/', '?' or '#'; an '@' inside it ends the user part. An '@'
    // further on belongs to the path or the query and stays.
    size_t authorityStart;
    const size_t scheme = url.find("://");
    if (scheme != std::string_view::npos)
        authorityStart = scheme + 3;
    else if (url.substr(0, 2) == "//")
        authorityStart = 2;
    else
        return EngineString(url);

    size_t authorityEnd = url.find_first_of("/?#", authorityStart);
    if (authorityEnd == std::string_view::npos)
        authorityEnd = url.size();
    const std::string_view authority = url.substr(authorityStart, authorityEnd - authorityStart);
    const size_t at = authority.rfind('@');
    if (at == std::string_view::npos)
        return EngineString(url);

    EngineString result(url.substr(0, authorityStart));
    result += url.substr(authorityStart + at + 1);
    return result;
}

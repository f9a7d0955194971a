/*
 * Runs the engine's web requests over libcurl. An iPhoneWWW starts its connection in its
 * constructor through StartWWWConnection, which picks the delegate class and the request provider
 * by the names in the settings, builds the request and joins the delegate to an
 * OrvixURLConnection. The connection's events arrive at the delegate's connection methods, and
 * these hand them to the ReportWWW functions, which write lengths, data, progress and the final
 * result into the owning iPhoneWWW. InstallWWWConnection initialises libcurl and puts the service
 * into the engine's slot.
 */
#include "Classes/Orvix/WWWConnection.h"

#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>

#include <curl/curl.h>

#include "Runtime/Bundles/Web/WebRequestServices.h"
#include "Runtime/Bundles/Web/WebRequestURL.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/Environment/PlatformServices.h"

namespace
{
// The file and line given with the two class lookup asserts are fixed values, so editing the code
// here does not shift them.
const char kWWWConnectionSourceFile[] = "Classes/Orvix/WWWConnection";
const int kWWWDelegateAssertLine = 83;
const int kWWWProviderAssertLine = 96;
const char kWWWDelegateClassMessage[] = "You MUST subclass OrvixWWWConnectionDelegate";
const char kWWWProviderClassMessage[] = "You MUST implement OrvixWWWRequestProvider protocol";
// Reserved ahead of the body: the stated length, at most this much (a
// server's claim alone must not make us allocate gigabytes).
const size_t kWWWLargestReservation = 1024 * 1024;
// Used when the response states no length.
const size_t kWWWDefaultReservation = 1024;

// One name can carry a delegate factory, a request provider or both. Each lookup checks the slot
// it needs, so a name registered only for the other kind counts as not found.
struct WWWConnectionClassEntry
{
    OrvixWWWConnectionDelegateFactoryFunction delegateFactory = nullptr;
    OrvixWWWRequestProvider* provider = nullptr;
};

// Declared ahead because the class table takes their addresses; the bodies follow further down.
OrvixWWWConnectionDelegate* NewBaseConnectionDelegate();
OrvixWWWConnectionDelegate* NewSelfSignedCertConnectionDelegate();

// The table is built on first use, so a registration made during static initialisation already
// finds it filled with the built-in classes.
std::map<EngineString, WWWConnectionClassEntry>& WWWConnectionClasses()
{
    static OrvixWWWRequestDefaultProvider s_DefaultProvider;
    static std::map<EngineString, WWWConnectionClassEntry> s_Classes = []() {
        std::map<EngineString, WWWConnectionClassEntry> classes;
        classes["OrvixWWWConnectionDelegate"].delegateFactory = &NewBaseConnectionDelegate;
        classes["OrvixWWWConnectionSelfSignedCertDelegate"].delegateFactory = &NewSelfSignedCertConnectionDelegate;
        classes["OrvixWWWRequestDefaultProvider"].provider = &s_DefaultProvider;
        return classes;
    }();
    return s_Classes;
}

// Uses find rather than the index operator, so that asking for an unknown name does not add an
// empty entry. The returned pointer is good until that name is unregistered.
const WWWConnectionClassEntry* FindWWWConnectionClass(const EngineString& name)
{
    std::map<EngineString, WWWConnectionClassEntry>& classes = WWWConnectionClasses();
    std::map<EngineString, WWWConnectionClassEntry>::const_iterator it = classes.find(name);
    return it != classes.end() ? &it->second : nullptr;
}

void ReportWWWConnectionAssert(const char* message, int line)
{
    ReportMessageAtFileLine(message, kLogModeAssert, kWWWConnectionSourceFile, line);
}

bool EqualsIgnoringCase(const EngineString& a, const char* b)
{
    const size_t length = strlen(b);
    if (a.size() != length)
        return false;
    for (size_t i = 0; i < length; ++i)
    {
        // The casts matter: tolower is undefined for negative values, which a plain char holding a
        // non-ASCII byte can be.
        if (tolower(static_cast<unsigned char>(a[i])) != tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// Returns an empty string when the URL lacks the part, so a caller that must tell a missing part
// from an empty one asks HasURLPart as well. The text is allocated by libcurl and has to go back
// through curl_free, which accepts null.
EngineString CopyURLPart(CURLU* handle, CURLUPart part, unsigned int flags = 0)
{
    char* text = nullptr;
    EngineString result;
    if (curl_url_get(handle, part, &text, flags) == CURLUE_OK && text != nullptr)
        result = text;
    curl_free(text);
    return result;
}

bool HasURLPart(CURLU* handle, CURLUPart part)
{
    char* text = nullptr;
    const bool present = curl_url_get(handle, part, &text, 0) == CURLUE_OK && text != nullptr;
    curl_free(text);
    return present;
}

struct WWWStatusPhrase
{
    int code;
    const char* phrase;
};

// Looked up by exact code in LocalizedStringForStatusCode; a code that is not listed gets the
// general phrase of its hundred.
const WWWStatusPhrase kWWWStatusPhrases[] = {
    {100, "continue"}, {101, "switching protocols"}, {200, "no error"}, {201, "created"}, {202, "accepted"},
    {203, "non-authoritative information"}, {204, "no content"}, {205, "reset content"}, {206, "partial content"},
    {300, "multiple choices"}, {301, "moved permanently"}, {302, "found"}, {303, "see other"}, {304, "not modified"},
    {305, "needs proxy"}, {307, "temporarily redirected"}, {308, "permanent redirect"}, {400, "bad request"},
    {401, "unauthorized"}, {402, "payment required"}, {403, "forbidden"}, {404, "not found"},
    {405, "method not allowed"}, {406, "unacceptable"}, {407, "proxy authentication required"},
    {408, "request timed out"}, {409, "conflict"}, {410, "no longer exists"}, {411, "length required"},
    {412, "precondition failed"}, {413, "request too large"}, {414, "requested URL too long"},
    {415, "unsupported media type"}, {416, "requested range not satisfiable"}, {417, "expectation failed"},
    {429, "too many requests"}, {500, "internal server error"}, {501, "unimplemented"}, {502, "bad gateway"},
    {503, "service unavailable"}, {504, "gateway timed out"}, {505, "unsupported version"},
};
} // namespace

// ---- URL ------------------------------------------------------------------------------

bool OrvixURL::Parse(const char* text)
{
    *this = OrvixURL();
    // The object has been reset by now, so a failed parse leaves default values and not the parts
    // of an earlier URL.
    if (text == nullptr)
        return false;
    CURLU* handle = curl_url();
    if (handle == nullptr)
        return false;
    // Any scheme parses (a file URL too); which ones may be fetched is the transfer's rule.
    const bool parsed = curl_url_set(handle, CURLUPART_URL, text, CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK;
    if (parsed)
    {
        scheme = CopyURLPart(handle, CURLUPART_SCHEME);
        // Credentials as typed, not as escaped for the URL ("%40" is "@").
        user = CopyURLPart(handle, CURLUPART_USER, CURLU_URLDECODE);
        password = CopyURLPart(handle, CURLUPART_PASSWORD, CURLU_URLDECODE);
        host = CopyURLPart(handle, CURLUPART_HOST);
        const EngineString portText = CopyURLPart(handle, CURLUPART_PORT);
        port = portText.empty() ? -1 : atoi(portText.c_str());
        path = CopyURLPart(handle, CURLUPART_PATH);
        hasQuery = HasURLPart(handle, CURLUPART_QUERY);
        query = CopyURLPart(handle, CURLUPART_QUERY);
        hasFragment = HasURLPart(handle, CURLUPART_FRAGMENT);
        fragment = CopyURLPart(handle, CURLUPART_FRAGMENT);
    }
    curl_url_cleanup(handle);
    return parsed;
}

EngineString OrvixURL::AbsoluteStringWithoutUser() const
{
    EngineString text = scheme + "://" + host;
    if (port >= 0)
    {
        char digits[16];
        snprintf(digits, sizeof(digits), ":%d", port);
        text += digits;
    }
    text += path;
    // Decided by the flag and not by the text, so a query recorded as present but empty keeps its
    // question mark. The fragment below works the same way.
    if (hasQuery)
        text += "?" + query;
    if (hasFragment)
        text += "#" + fragment;
    return text;
}

// ---- Requests --------------------------------------------------------------------------

void OrvixURLRequest::SetValueForHTTPHeaderField(const char* value, const char* field)
{
    // Field names compare without case: setting one replaces it in every spelling.
    for (WWWHeaders::iterator it = headerFields.begin(); it != headerFields.end();)
        it = EqualsIgnoringCase(it->first, field) ? headerFields.erase(it) : std::next(it);
    // A null value is stored as an empty string. The field name itself must not be null, since the
    // comparison above measures its length.
    headerFields[EngineString(field)] = value != nullptr ? value : "";
}

// Returns static text that the caller must not free. An unlisted 418 becomes "client error"; the
// last return serves the 5xx codes and also any number below 100 or above 599.
const char* LocalizedStringForStatusCode(int statusCode)
{
    for (const WWWStatusPhrase& entry : kWWWStatusPhrases)
    {
        if (entry.code == statusCode)
            return entry.phrase;
    }
    if (statusCode >= 100 && statusCode < 200)
        return "informational";
    if (statusCode >= 200 && statusCode < 300)
        return "success";
    if (statusCode >= 300 && statusCode < 400)
        return "redirected";
    if (statusCode >= 400 && statusCode < 500)
        return "client error";
    return "server error";
}

// The caller receives a newly allocated request. Its URL carries no credentials; those are given
// only in answer to a challenge.
OrvixURLRequest* OrvixWWWRequestDefaultProvider::allocRequestForHTTPMethod(const char* method, const OrvixURL& url,
                                                                           const WWWHeaders& headers)
{
    OrvixURLRequest* request = new OrvixURLRequest();
    request->url = url.AbsoluteStringWithoutUser();
    request->httpMethod = method;
    // Goes through the setter, so two headers whose names differ only in case end up as one, with
    // the value of the later one in iteration order.
    for (const auto& entry : headers)
        request->SetValueForHTTPHeaderField(entry.second.c_str(), entry.first.c_str());
    return request;
}

// ---- Authentication challenges -----------------------------------------------------------

void OrvixAuthenticationChallenge::UseCredential(const char* userName, const char* secret)
{
    disposition = kUseCredential;
    user = userName != nullptr ? userName : "";
    password = secret != nullptr ? secret : "";
}

// Accepts the server by a certificate file and a public key pin instead of a user name. Both kinds
// of answer share the same disposition, and the filled fields tell them apart.
void OrvixAuthenticationChallenge::UseCredentialForTrust(const char* certificateFile, const char* publicKeyPin)
{
    disposition = kUseCredential;
    trustedCertificateFile = certificateFile != nullptr ? certificateFile : "";
    pinnedPublicKey = publicKeyPin != nullptr ? publicKeyPin : "";
}

void OrvixAuthenticationChallenge::Cancel()
{
    disposition = kCancel;
}

// ---- Classes by name ----------------------------------------------------------------------

namespace
{
OrvixWWWConnectionDelegate* NewBaseConnectionDelegate()
{
    return new OrvixWWWConnectionDelegate();
}

OrvixWWWConnectionDelegate* NewSelfSignedCertConnectionDelegate()
{
    return new OrvixWWWConnectionSelfSignedCertDelegate();
}
}

// Registering a name again replaces its factory, for the built-in names too, and leaves a provider
// stored under the same name alone. A null name or factory is ignored.
void RegisterWWWConnectionDelegateClass(const char* name, OrvixWWWConnectionDelegateFactoryFunction factory)
{
    if (name != nullptr && factory != nullptr)
        WWWConnectionClasses()[EngineString(name)].delegateFactory = factory;
}

// Only the pointer is stored, so the provider has to outlive its registration.
void RegisterWWWRequestProviderClass(const char* name, OrvixWWWRequestProvider* provider)
{
    if (name != nullptr && provider != nullptr)
        WWWConnectionClasses()[EngineString(name)].provider = provider;
}

// Removes the whole entry, so a factory and a provider sharing the name both go.
void UnregisterWWWConnectionClass(const char* name)
{
    if (name != nullptr)
        WWWConnectionClasses().erase(EngineString(name));
}

// One settings object for the process. The class names are read when a connection starts, so
// changing them affects later requests only.
WWWConnectionSettings& GetWWWConnectionSettings()
{
    static WWWConnectionSettings s_Settings;
    return s_Settings;
}

// ---- The delegate ---------------------------------------------------------------------------

OrvixWWWConnectionDelegate::~OrvixWWWConnectionDelegate()
{
    cleanup();
}

// Returns null for text that does not parse, and the caller then treats the request as not
// started.
OrvixWWWConnectionDelegate* OrvixWWWConnectionDelegate::newDelegateWithCStringURL(const char* url, iPhoneWWW* udata)
{
    OrvixURL parsed;
    if (!parsed.Parse(url))
        return nullptr;
    return newDelegateWithURL(parsed, udata);
}

// The class is chosen by name at run time. An unknown name, or one without a factory, is reported
// as an assert and gives null. Otherwise the caller owns the delegate, which still has no
// connection until setConnection is called.
OrvixWWWConnectionDelegate* OrvixWWWConnectionDelegate::newDelegateWithURL(const OrvixURL& url, iPhoneWWW* udata)
{
    const WWWConnectionClassEntry* entry = FindWWWConnectionClass(GetWWWConnectionSettings().delegateClassName);
    if (entry == nullptr || entry->delegateFactory == nullptr)
    {
        ReportWWWConnectionAssert(kWWWDelegateClassMessage, kWWWDelegateAssertLine);
        return nullptr;
    }
    OrvixWWWConnectionDelegate* delegate = entry->delegateFactory();
    if (delegate == nullptr)
        return nullptr;
    // The factory takes no arguments, so the URL and the owner are set here, before anyone else
    // sees the delegate.
    delegate->initWithURL(url, udata);
    return delegate;
}

// Looks the provider up in the same table as the delegate class, but under its own setting, so the
// two can be replaced independently.
OrvixURLRequest* OrvixWWWConnectionDelegate::newRequestForHTTPMethod(const char* method, const OrvixURL& url,
                                                                     const WWWHeaders& headers)
{
    const WWWConnectionClassEntry* entry = FindWWWConnectionClass(GetWWWConnectionSettings().requestProviderClassName);
    if (entry == nullptr || entry->provider == nullptr)
    {
        ReportWWWConnectionAssert(kWWWProviderClassMessage, kWWWProviderAssertLine);
        return nullptr;
    }
    return entry->provider->allocRequestForHTTPMethod(method, url, headers);
}

// When the URL names a user, the credentials move into m_User and m_Password and m_URL keeps a
// copy without them. Resetting the count gives the new URL its one attempt at answering a
// challenge.
void OrvixWWWConnectionDelegate::initWithURL(const OrvixURL& url, iPhoneWWW* udata)
{
    m_RetryCount = 0;
    m_URL = url.user.empty() ? url : extractUserPassFromUrl(url);
    m_UData = udata;
}

OrvixURL OrvixWWWConnectionDelegate::extractUserPassFromUrl(const OrvixURL& url)
{
    m_User = url.user;
    m_Password = url.password;
    OrvixURL stripped = url;
    stripped.user.clear();
    stripped.password.clear();
    return stripped;
}

// May be called repeatedly: the pointer is cleared after the first time, so the destructor finds
// nothing left to do after DestroyWWWConnection has run it. The transfer is cancelled before its
// object is deleted.
void OrvixWWWConnectionDelegate::cleanup()
{
    if (m_Connection == nullptr)
        return;
    m_Connection->cancel();
    delete m_Connection;
    m_Connection = nullptr;
}

// The hook for subclasses: returning true means the challenge has been answered, while false
// leaves it to the credential rule in the caller.
bool OrvixWWWConnectionDelegate::connection_handleAuthenticationChallenge(OrvixURLConnection& /*connection*/,
                                                                          OrvixAuthenticationChallenge& /*challenge*/)
{
    return false;
}

void OrvixWWWConnectionDelegate::connection_didReceiveResponse(OrvixURLConnection& connection,
                                                               const OrvixHTTPURLResponse* response)
{
    // A missing response object counts as a plain 200 without headers.
    m_Status = 200;
    const char* headerText = nullptr;
    if (response != nullptr)
    {
        headerText = response->headerText.c_str();
        m_Status = response->statusCode;
        // An unknown or negative length becomes 0, which the progress, reservation and
        // remaining-time code reads as "not stated".
        m_EstimatedLength = response->expectedContentLength > 0 ? response->expectedContentLength : 0;
    }
    // Any status outside 200 to 299 ends the request as an error, and the body is not wanted. The
    // report below still runs, so the owner gets the headers of a 404 as well.
    if (m_Status < 200 || m_Status > 299)
    {
        ReportWWWStatusError(m_UData, m_Status, LocalizedStringForStatusCode(m_Status));
        connection.cancel();
    }
    ReportWWWReceivedResponse(m_UData, m_Status, m_EstimatedLength, headerText);
}

void OrvixWWWConnectionDelegate::connection_didReceiveData(OrvixURLConnection& connection, const void* bytes,
                                                           size_t length)
{
    // The chunk is handed over before the abort flag is looked at, so data that has already
    // arrived is kept.
    ReportWWWReceivedData(m_UData, bytes, length, m_EstimatedLength);
    if (m_ShouldAbort)
        connection.cancel();
}

void OrvixWWWConnectionDelegate::connection_didFailWithError(OrvixURLConnection& /*connection*/,
                                                             const char* description)
{
    ReportWWWFailedWithError(m_UData, description);
}

void OrvixWWWConnectionDelegate::connectionDidFinishLoading(OrvixURLConnection& /*connection*/)
{
    ReportWWWFinishedLoadingData(m_UData);
}

void OrvixWWWConnectionDelegate::connection_didSendBodyData(OrvixURLConnection& /*connection*/,
                                                            int64_t totalBytesWritten, int64_t totalBytesExpectedToWrite)
{
    ReportWWWSentData(m_UData, totalBytesWritten, totalBytesExpectedToWrite);
}

// The URL's credentials answer the first challenge of the URL's own host,
// and only over https (plain http would carry them readable); every other
// challenge is cancelled.
void OrvixWWWConnectionDelegate::connection_willSendRequestForAuthenticationChallenge(
    OrvixURLConnection& connection, OrvixAuthenticationChallenge& challenge)
{
    if (connection_handleAuthenticationChallenge(connection, challenge))
        return;
    // Counts each challenge that gets this far, including cancelled ones. The first sees 0 and may
    // be answered; if the server refuses the credentials and asks again, the next sees 1 and is
    // cancelled, so a wrong password cannot loop.
    const int previous = m_RetryCount++;
    // Scheme, host and port must all agree, so a redirect to another host or port does not receive
    // the credentials. Host names compare without case.
    const bool ownHost = challenge.challengedURL.scheme == "https" && m_URL.scheme == "https" &&
                         EqualsIgnoringCase(challenge.challengedURL.host, m_URL.host.c_str()) &&
                         challenge.challengedURL.port == m_URL.port;
    if (previous == 0 && !m_User.empty() && !m_Password.empty() && ownHost)
        challenge.UseCredential(m_User.c_str(), m_Password.c_str());
    else
        challenge.Cancel();
}

// Answers a server trust challenge from the settings, and only when a certificate file is
// configured. Other challenges go to the base method, whose false sends them on to the credential
// rule without this class having touched the retry count.
bool OrvixWWWConnectionSelfSignedCertDelegate::connection_handleAuthenticationChallenge(
    OrvixURLConnection& connection, OrvixAuthenticationChallenge& challenge)
{
    const WWWConnectionSettings& settings = GetWWWConnectionSettings();
    if (challenge.authenticationMethod == kOrvixAuthenticationMethodServerTrust &&
        !settings.trustedCertificateFile.empty())
    {
        challenge.UseCredentialForTrust(settings.trustedCertificateFile.c_str(), settings.pinnedPublicKey.c_str());
        return true;
    }
    return OrvixWWWConnectionDelegate::connection_handleAuthenticationChallenge(connection, challenge);
}

// ---- iPhoneWWW --------------------------------------------------------------------------------

iPhoneWWW::iPhoneWWW(const char* url, const void* body, size_t bodyLength, const WWWHeaders& headers, bool cached,
                     const Hash128& version, uint32_t crc)
    : BufferedWWW(url, cached, version, crc)
{
    m_StartTime = GetTimeSinceStartup();
    const char* text = url != nullptr ? url : "";
    // A null or empty body makes the request a GET, so a POST without content cannot be sent this
    // way.
    if (body != nullptr && bodyLength >= 1)
        m_Connection = StartWWWConnectionPost(this, headers, text, body, bodyLength);
    else
        m_Connection = StartWWWConnectionGet(this, headers, text);
    if (m_Connection != nullptr)
    {
        m_DisplayURL = m_Connection->url().AbsoluteStringWithoutUser();
        return;
    }
    // Without a connection there is no parsed URL to ask, so the user part is cut from the raw
    // text. The request is completed at once with an error, and callers waiting for it do not wait
    // forever.
    m_DisplayURL = URLWithoutUserPart(text);
    CompleteTransfer(kWWWErrorNotStarted);
}

iPhoneWWW::~iPhoneWWW()
{
    // Cancels and deletes the connection while this object still exists, because the delegate
    // reports into it through a plain pointer.
    DestroyWWWConnection(m_Connection);
    m_Connection = nullptr;
}

float iPhoneWWW::GetRemainingTime()
{
    return IsTransferDone() ? 0.0f : float(m_ETA);
}

void iPhoneWWW::Abort()
{
    // A finished transfer keeps its result, and one that never started has nothing to cancel.
    if (IsTransferDone() || m_Connection == nullptr)
        return;
    CancelWWWConnection(m_Connection);
}

float iPhoneWWW::GetProgress()
{
    if (IsTransferDone())
        return 1.0f;
    // Without a stated length the progress stays 0 until the transfer is done, then jumps to 1.
    if (m_ExpectedLength == 0)
        return 0.0f;
    // With 300 of 1200 bytes received this is 0.25. The cap covers a body longer than the stated
    // length.
    const float progress = float(GetSize()) / float(m_ExpectedLength);
    return progress > 1.0f ? 1.0f : progress;
}

float iPhoneWWW::GetUploadProgress()
{
    // A response means the upload is over, so this gives 1 from then on, also for a GET that sent
    // no body.
    return m_ResponseReceived ? 1.0f : float(m_UploadProgress);
}

const char* iPhoneWWW::GetUrl() const
{
    // The pointer belongs to this object and must not be used after it is gone.
    return m_DisplayURL.c_str();
}

// ---- Between the request and its connection ---------------------------------------------------

namespace
{
// Builds delegate, request and connection in that order, since the request needs the delegate's
// stripped URL and the connection needs both. If a later step fails, the delegate is deleted and
// null returned, so the caller never holds a half-built one.
OrvixWWWConnectionDelegate* StartWWWConnection(iPhoneWWW* owner, const WWWHeaders& headers, const char* url,
                                               const void* body, size_t length)
{
    OrvixWWWConnectionDelegate* delegate = OrvixWWWConnectionDelegate::newDelegateWithCStringURL(url, owner);
    if (delegate == nullptr)
        return nullptr;
    OrvixURLRequest* request =
        OrvixWWWConnectionDelegate::newRequestForHTTPMethod(body != nullptr ? "POST" : "GET", delegate->url(), headers);
    if (request == nullptr)
    {
        delete delegate;
        return nullptr;
    }
    if (body != nullptr)
    {
        const uint8_t* bytes = static_cast<const uint8_t*>(body);
        // The body is copied into the request, so the caller's buffer need not last as long as the
        // transfer.
        request->httpBody.assign(bytes, bytes + length);
        char digits[24];
        snprintf(digits, sizeof(digits), "%" PRIu64, static_cast<uint64_t>(length));
        // Set after the caller's headers, so it replaces any length they gave, in whatever case
        // the name was spelled. A body of 5 bytes gives "5".
        request->SetValueForHTTPHeaderField(digits, "Content-Length");
    }
    OrvixURLConnection* connection = OrvixURLConnection::connectionWithRequest(request, delegate);
    if (connection == nullptr)
    {
        delete delegate;
        return nullptr;
    }
    delegate->setConnection(connection);
    return delegate;
}
}

OrvixWWWConnectionDelegate* StartWWWConnectionGet(iPhoneWWW* owner, const WWWHeaders& headers, const char* url)
{
    return StartWWWConnection(owner, headers, url, nullptr, 0);
}

OrvixWWWConnectionDelegate* StartWWWConnectionPost(iPhoneWWW* owner, const WWWHeaders& headers, const char* url,
                                                   const void* body, size_t length)
{
    return StartWWWConnection(owner, headers, url, body, length);
}

void DestroyWWWConnection(OrvixWWWConnectionDelegate* connection)
{
    if (connection == nullptr)
        return;
    connection->cleanup();
    delete connection;
}

// The text sits in one shared buffer that the next call overwrites, so a caller who needs it
// longer must copy it. Null gives an empty string.
const char* GetWWWConnectionUrl(OrvixWWWConnectionDelegate* connection)
{
    static EngineString s_Text;
    s_Text = connection != nullptr ? connection->url().AbsoluteStringWithoutUser() : EngineString();
    return s_Text.c_str();
}

// The flag makes connection_didReceiveData stop the transfer if another chunk still comes in.
void CancelWWWConnection(OrvixWWWConnectionDelegate* connection)
{
    if (connection == nullptr)
        return;
    connection->setShouldAbort(true);
    // Stopped now rather than after the next chunk: a transfer whose last
    // chunk already arrived would otherwise still report that it finished.
    if (connection->connection() != nullptr)
        connection->connection()->cancel();
}

// ---- Reports ------------------------------------------------------------------------------------

void ReportWWWReceivedResponse(iPhoneWWW* owner, int /*status*/, int64_t expectedLength, const char* headerText)
{
    owner->m_ResponseReceived = true;
    owner->m_ExpectedLength = expectedLength > 0 ? uint64_t(expectedLength) : 0;
    owner->SetExpectedContentLength(owner->m_ExpectedLength);
    if (headerText != nullptr)
        owner->SetResponseHeaders(headerText);
}

// Produces text such as "404: not found"; snprintf cuts anything beyond 255 characters.
void ReportWWWStatusError(iPhoneWWW* owner, int status, const char* description)
{
    char text[256];
    snprintf(text, sizeof(text), "%d: %s", status, description != nullptr ? description : "");
    owner->CompleteTransfer(text);
}

void ReportWWWReceivedData(iPhoneWWW* owner, const void* bytes, size_t length, int64_t expectedLength)
{
    // Reserves once, ahead of the first bytes. A stated length of 300 reserves 300, one of 5000000
    // is held to 1048576, and an unknown one takes 1024.
    if (owner->GetBufferCapacity() == 0)
    {
        size_t reservation = kWWWDefaultReservation;
        if (expectedLength > 0)
            reservation = uint64_t(expectedLength) < kWWWLargestReservation ? size_t(expectedLength) : kWWWLargestReservation;
        owner->ReserveBytes(reservation);
    }
    const uint64_t expected = expectedLength > 0 ? uint64_t(expectedLength) : 0;
    // The chunk is not in the buffer yet, so its length is added by hand. Moving ReceiveBytes
    // above this line would count it twice.
    const uint64_t received = owner->GetSize() + length;
    owner->m_ETA = EstimateETA(received, expected, owner->m_StartTime, GetTimeSinceStartup());
    owner->ReceiveBytes(bytes, length);
}

// CompleteTransfer takes null as success, as the finishing report below shows, so a failure
// without a description needs a text of its own.
void ReportWWWFailedWithError(iPhoneWWW* owner, const char* description)
{
    owner->CompleteTransfer(description != nullptr && description[0] != 0 ? description : "unknown error");
}

void ReportWWWFinishedLoadingData(iPhoneWWW* owner)
{
    owner->CompleteTransfer(nullptr);
}

void ReportWWWSentData(iPhoneWWW* owner, int64_t bytesWritten, int64_t bytesExpected)
{
    // Skips an unknown total, which would divide by zero, and leaves the previous progress in
    // place.
    if (bytesExpected > 0)
        owner->m_UploadProgress = double(float(bytesWritten) / float(bytesExpected));
}

// Seconds left at the average rate so far. With 500 of 2000 bytes after 2 seconds the rate is 250
// and the 1500 left take 6 seconds. Elapsed time counts as at least 0.1, which avoids a division
// by zero at the start; an unknown total, or nothing received, gives 0.
double EstimateETA(uint64_t received, uint64_t expected, double startTime, double now)
{
    const double elapsed = now - startTime > 0.1 ? now - startTime : 0.1;
    const double rate = double(received) / elapsed;
    const double left = expected > received ? double(expected - received) : 0.0;
    return rate > 0.0 ? left / rate : 0.0;
}

// ---- Installation ------------------------------------------------------------------------------

namespace
{
class WWWConnectionServices : public WebRequestServices
{
public:
    WWW* CreatePlatformRequest(const char* url, const void* body, size_t bodyLength, const WWWHeaders& headers,
                               bool cached, const Hash128& version, uint32_t crc) override
    {
        // An object comes back even when the connection could not start; it is then already
        // completed with an error.
        return new iPhoneWWW(url, body, bodyLength, headers, cached, version, crc);
    }
};

WWWConnectionServices s_WWWConnectionServices;
}

bool InstallWWWConnection()
{
    // Runs once per process and its result is remembered, so a failed initialisation is not tried
    // again by a later call.
    static const bool s_CurlReady = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    if (!s_CurlReady)
    {
        ErrorString("libcurl could not be initialised: web requests are unavailable");
        return false;
    }
    return GetWebRequestServicesSlot().Install(&s_WWWConnectionServices);
}

void UninstallWWWConnection()
{
    // Running connections are cancelled before the service leaves the slot. libcurl stays
    // initialised, so the service can be installed again.
    CancelAllWWWConnections();
    GetWebRequestServicesSlot().Uninstall(&s_WWWConnectionServices);
}

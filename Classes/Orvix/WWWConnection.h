#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "Runtime/Bundles/Web/WWW.h"
#include "Runtime/Core/Utilities/Strings/EngineString.h"

// The shell's web requests over libcurl.
//
// iPhoneWWW is the engine's platform request (CreateWWW makes one through the
// installed WebRequestServices). Its transfer is an OrvixURLConnection: one
// libcurl easy handle on the process's single multi handle, which the main
// run loop drives, so every delegate message (and every report to the
// request) happens on the main thread. The connection's delegate is an
// OrvixWWWConnectionDelegate (or a subclass) and the request it sends comes
// from an OrvixWWWRequestProvider, both chosen by name in the settings.
//
// Rules every transfer follows: peer and host name verified (the system's
// CAs unless a delegate answers the server-trust challenge with its own
// configured certificate), at most 10 redirects and only to http and https,
// credentials taken out of the URL and sent only when the URL's own https
// host asks for them, once.

class iPhoneWWW;
class OrvixURLConnection;

// The error of a transfer whose authentication challenge was cancelled.
constexpr char kWWWErrorAuthenticationCancelled[] = "Authentication cancelled";
class OrvixWWWConnectionDelegate;

// --- URL -------------------------------------------------------------------------

// A parsed absolute URL; parts absent from the text are empty (the port is
// -1 when absent).
struct OrvixURL
{
    EngineString scheme;
    EngineString user;
    EngineString password;
    EngineString host;
    int port = -1;
    EngineString path;
    EngineString query;
    EngineString fragment;
    bool hasQuery = false;
    bool hasFragment = false;

    // False when the text is not an absolute URL.
    [[nodiscard]] bool Parse(const char* text);
    // scheme "://" host [":" port] path ["?" query] ["#" fragment]; the user
    // part is never written.
    EngineString AbsoluteStringWithoutUser() const;
};

// --- Requests and responses ----------------------------------------------------------

// What a connection sends.
struct OrvixURLRequest
{
    EngineString url;        // never with a user part
    EngineString httpMethod; // "GET" or "POST"
    WWWHeaders headerFields;
    std::vector<uint8_t> httpBody;

    void SetValueForHTTPHeaderField(const char* value, const char* field);
};

// What arrived before the body.
struct OrvixHTTPURLResponse
{
    int statusCode = 200;
    int64_t expectedContentLength = -1; // -1 when not stated
    EngineString headerText;            // "Name: value\n" per header field
    EngineString url;                   // where the response came from (after redirects)
};

// The lower-case reason phrase of an HTTP status ("internal server error"),
// or its class ("server error") for a code without one.
const char* LocalizedStringForStatusCode(int statusCode);

// Builds the request for a connection.
class OrvixWWWRequestProvider
{
public:
    virtual ~OrvixWWWRequestProvider() {}
    // A new request (the caller owns it) with the method, the URL and every header field.
    virtual OrvixURLRequest* allocRequestForHTTPMethod(const char* method, const OrvixURL& url,
                                                       const WWWHeaders& headers) = 0;
};

class OrvixWWWRequestDefaultProvider : public OrvixWWWRequestProvider
{
public:
    OrvixURLRequest* allocRequestForHTTPMethod(const char* method, const OrvixURL& url,
                                               const WWWHeaders& headers) override;
};

// --- Authentication ----------------------------------------------------------------

enum OrvixAuthenticationMethod
{
    kOrvixAuthenticationMethodHTTP,       // a 401 with WWW-Authenticate
    kOrvixAuthenticationMethodServerTrust // the TLS server's certificate
};

// A challenge and the answer the delegate gives through it.
struct OrvixAuthenticationChallenge
{
    enum Disposition
    {
        kNoAnswer,
        kUseCredential,
        kCancel
    };

    OrvixAuthenticationMethod authenticationMethod = kOrvixAuthenticationMethodHTTP;
    OrvixURL challengedURL; // the URL that asked (after redirects)
    EngineString authenticateHeader; // an HTTP challenge's WWW-Authenticate value
    Disposition disposition = kNoAnswer;
    EngineString user;     // kUseCredential of an HTTP challenge
    EngineString password;
    EngineString trustedCertificateFile; // kUseCredential of a server-trust challenge (PEM)
    EngineString pinnedPublicKey;        // "sha256//<base64>", optional

    void UseCredential(const char* userName, const char* secret);
    void UseCredentialForTrust(const char* certificateFile, const char* publicKeyPin);
    void Cancel();
};

// --- The delegate -------------------------------------------------------------------

// The connection's delegate: keeps the URL without its user part, answers
// HTTP challenges with the URL's credentials once, and reports the
// connection's messages to its iPhoneWWW.
class OrvixWWWConnectionDelegate
{
public:
    OrvixWWWConnectionDelegate() {}
    virtual ~OrvixWWWConnectionDelegate();

    // A delegate of the configured class for the URL, or null (reported)
    // when that class is not a delegate class or the URL is not absolute.
    static OrvixWWWConnectionDelegate* newDelegateWithCStringURL(const char* url, iPhoneWWW* udata);
    static OrvixWWWConnectionDelegate* newDelegateWithURL(const OrvixURL& url, iPhoneWWW* udata);
    // A request from the configured provider, or null (reported) when that
    // class is not a provider.
    static OrvixURLRequest* newRequestForHTTPMethod(const char* method, const OrvixURL& url, const WWWHeaders& headers);

    void initWithURL(const OrvixURL& url, iPhoneWWW* udata);
    // Keeps user and password and returns the URL without them.
    OrvixURL extractUserPassFromUrl(const OrvixURL& url);
    // Cancels and drops the connection; no message arrives afterwards.
    void cleanup();

    // The subclass hook: true when it answered the challenge.
    virtual bool connection_handleAuthenticationChallenge(OrvixURLConnection& connection,
                                                          OrvixAuthenticationChallenge& challenge);

    // The connection's messages.
    void connection_didReceiveResponse(OrvixURLConnection& connection, const OrvixHTTPURLResponse* response);
    void connection_didReceiveData(OrvixURLConnection& connection, const void* bytes, size_t length);
    void connection_didFailWithError(OrvixURLConnection& connection, const char* description);
    void connectionDidFinishLoading(OrvixURLConnection& connection);
    void connection_didSendBodyData(OrvixURLConnection& connection, int64_t totalBytesWritten,
                                    int64_t totalBytesExpectedToWrite);
    void connection_willSendRequestForAuthenticationChallenge(OrvixURLConnection& connection,
                                                              OrvixAuthenticationChallenge& challenge);

    const OrvixURL& url() const { return m_URL; }
    const EngineString& user() const { return m_User; }
    const EngineString& password() const { return m_Password; }
    OrvixURLConnection* connection() const { return m_Connection; }
    void setConnection(OrvixURLConnection* connection) { m_Connection = connection; }
    iPhoneWWW* udata() const { return m_UData; }
    bool shouldAbort() const { return m_ShouldAbort; }
    void setShouldAbort(bool abort) { m_ShouldAbort = abort; }
    int retryCount() const { return m_RetryCount; }

private:
    iPhoneWWW* m_UData = nullptr;             // not owned
    OrvixURLConnection* m_Connection = nullptr; // owned until cleanup
    OrvixURL m_URL;                           // without user and password
    EngineString m_User;
    EngineString m_Password;
    int m_Status = 200;
    int64_t m_EstimatedLength = 0;
    int m_RetryCount = 0;
    bool m_ShouldAbort = false;
};

// A delegate that trusts the server certificate configured in the settings
// (a CA, or the self-signed certificate itself), optionally pinned to a
// public key. Peer and host verification stay on; without a configured
// certificate it trusts what the base trusts.
class OrvixWWWConnectionSelfSignedCertDelegate : public OrvixWWWConnectionDelegate
{
public:
    bool connection_handleAuthenticationChallenge(OrvixURLConnection& connection,
                                                  OrvixAuthenticationChallenge& challenge) override;
};

// Makes a delegate of a registered class.
typedef OrvixWWWConnectionDelegate* (*OrvixWWWConnectionDelegateFactoryFunction)();

// Classes by name, as the settings name them. "OrvixWWWConnectionDelegate",
// "OrvixWWWConnectionSelfSignedCertDelegate" and
// "OrvixWWWRequestDefaultProvider" are always there. A provider stays owned
// by its registrant and must outlive its registration.
void RegisterWWWConnectionDelegateClass(const char* name, OrvixWWWConnectionDelegateFactoryFunction factory);
void RegisterWWWRequestProviderClass(const char* name, OrvixWWWRequestProvider* provider);
void UnregisterWWWConnectionClass(const char* name);

// Read each time a request is built.
struct WWWConnectionSettings
{
    EngineString delegateClassName = "OrvixWWWConnectionDelegate";
    EngineString requestProviderClassName = "OrvixWWWRequestDefaultProvider";
    // For OrvixWWWConnectionSelfSignedCertDelegate.
    EngineString trustedCertificateFile;
    EngineString pinnedPublicKey;
};
WWWConnectionSettings& GetWWWConnectionSettings();

// --- The connection -----------------------------------------------------------------

// One transfer on the run loop's multi handle. Made and owned by its
// delegate; every delegate message arrives from OrvixURLConnection's pump on
// the main thread.
class OrvixURLConnection
{
public:
    // Starts the transfer at once; null (reported) when it could not start.
    static OrvixURLConnection* connectionWithRequest(OrvixURLRequest* request, OrvixWWWConnectionDelegate* delegate);
    ~OrvixURLConnection();

    // Stops the transfer; no delegate message follows.
    void cancel();
    bool IsRunning() const;

    struct Transfer;

private:
    OrvixURLConnection() {}
    Transfer* m_Transfer = nullptr;
    friend struct Transfer;
};

// Transfers still on the multi handle.
size_t GetRunningWWWConnectionCount();
// Stops every transfer on the multi handle; none of them reports again.
void CancelAllWWWConnections();

// --- iPhoneWWW ----------------------------------------------------------------------

// The request scripts and the engine see. Moves from running to done once
// (finished, failed, or refused by status); a cancelled transfer never
// reports and stays not done.
class iPhoneWWW : public BufferedWWW
{
public:
    // A body of at least one byte makes a POST, anything else a GET.
    iPhoneWWW(const char* url, const void* body, size_t bodyLength, const WWWHeaders& headers, bool cached,
              const Hash128& version, uint32_t crc);

    float GetRemainingTime() override;
    void Abort() override;
    float GetProgress() override;
    float GetUploadProgress() override;
    const char* GetUrl() const override;
    bool IsResultReady() override { return IsTransferDone(); }

    OrvixWWWConnectionDelegate* GetConnection() const { return m_Connection; }
    bool HasReceivedResponse() const { return m_ResponseReceived; }
    uint64_t GetExpectedLength() const { return m_ExpectedLength; }
    size_t GetReservedCapacity() const { return GetBufferCapacity(); }

protected:
    ~iPhoneWWW() override;

private:
    OrvixWWWConnectionDelegate* m_Connection = nullptr; // owned
    EngineString m_DisplayURL; // the URL without user part when no delegate could be made
    double m_StartTime = 0.0;
    double m_ETA = 0.0;
    double m_UploadProgress = 0.0;
    uint64_t m_ExpectedLength = 0;
    bool m_ResponseReceived = false;

    friend void ReportWWWReceivedResponse(iPhoneWWW*, int, int64_t, const char*);
    friend void ReportWWWStatusError(iPhoneWWW*, int, const char*);
    friend void ReportWWWReceivedData(iPhoneWWW*, const void*, size_t, int64_t);
    friend void ReportWWWFailedWithError(iPhoneWWW*, const char*);
    friend void ReportWWWFinishedLoadingData(iPhoneWWW*);
    friend void ReportWWWSentData(iPhoneWWW*, int64_t, int64_t);
};

// Between iPhoneWWW and its connection.
OrvixWWWConnectionDelegate* StartWWWConnectionGet(iPhoneWWW* owner, const WWWHeaders& headers, const char* url);
OrvixWWWConnectionDelegate* StartWWWConnectionPost(iPhoneWWW* owner, const WWWHeaders& headers, const char* url,
                                                   const void* body, size_t length);
void DestroyWWWConnection(OrvixWWWConnectionDelegate* connection);
const char* GetWWWConnectionUrl(OrvixWWWConnectionDelegate* connection);
void CancelWWWConnection(OrvixWWWConnectionDelegate* connection);

// The connection's reports to its request (main thread).
void ReportWWWReceivedResponse(iPhoneWWW* owner, int status, int64_t expectedLength, const char* headerText);
void ReportWWWStatusError(iPhoneWWW* owner, int status, const char* description);
void ReportWWWReceivedData(iPhoneWWW* owner, const void* bytes, size_t length, int64_t expectedLength);
void ReportWWWFailedWithError(iPhoneWWW* owner, const char* description);
void ReportWWWFinishedLoadingData(iPhoneWWW* owner);
void ReportWWWSentData(iPhoneWWW* owner, int64_t bytesWritten, int64_t bytesExpected);

// Seconds left: max(0, expected - received) / (received / max(0.1, now - start)).
double EstimateETA(uint64_t received, uint64_t expected, double startTime, double now);

// Installs iPhoneWWW as the engine's platform request (once, at launch);
// false when another implementation was in place or libcurl cannot start.
[[nodiscard]] bool InstallWWWConnection();
// Cancels every running transfer and uninstalls.
void UninstallWWWConnection();

// --- Asynchronous send on an operation queue -----------------------------------------

// A serial queue of operations on its own worker thread. Destroying it
// drops the operations not started, stops the running transfer and joins
// the thread: no handler runs after the destructor returned.
class OrvixOperationQueue
{
public:
    OrvixOperationQueue();
    ~OrvixOperationQueue();

    void addOperation(const std::function<void()>& operation);
    // Blocks until every queued operation ran.
    void waitUntilAllOperationsAreFinished();
    // Set once the queue is being torn down; transfers on it stop.
    bool IsCancelled() const;

    struct State;

private:
    OrvixOperationQueue(const OrvixOperationQueue&) = delete;
    OrvixOperationQueue& operator=(const OrvixOperationQueue&) = delete;
    State* m_State;
};

// Response (null when none arrived), the received bytes and the error
// description (null on success).
typedef std::function<void(const OrvixHTTPURLResponse* response, const std::vector<uint8_t>& data, const char* error)>
    OrvixURLCompletionHandler;

// Sends the request synchronously on the queue's thread, with the same rules
// as the run loop's transfers, then calls the handler there. Returns at once.
void CustomSendAsynchronousRequest(const OrvixURLRequest& request, OrvixOperationQueue& queue,
                                   const OrvixURLCompletionHandler& handler);

// The libcurl side of the shell's web requests: the run loop's transfers on
// one multi handle, and the blocking send of the operation queues. Both set
// their easy handles up the same way (ConfigureOrvixTransfer).

#include "Classes/Orvix/WWWConnection.h"
#include "Classes/Orvix/HTTPResponseFields.h"

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include <curl/curl.h>

#include "Platform/UIKit/Foundation/NSRunLoop.h"
#include "Runtime/Core/Logging/LogAssert.h"

namespace
{
const long kOrvixTransferMaxRedirects = 10;
// Seconds between two turns of the multi handle while transfers run.
const double kOrvixTransferPumpInterval = 0.004;
// A transfer that receives nothing for this long fails (the platform's idle timeout).
const long kOrvixTransferIdleSeconds = 60;

// Fills the response from the handle's state and the fields; false when the
// transfer was not HTTP (a file URL): no HTTP response then.
bool DescribeResponse(CURL* easy, const OrvixResponseCollector& collector, OrvixHTTPURLResponse& response)
{
    long code = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
    curl_off_t length = -1;
    curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    char* effective = nullptr;
    curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &effective);
    response.url = effective != nullptr ? effective : "";
    response.expectedContentLength = length >= 0 ? int64_t(length) : -1;
    response.statusCode = 200;
    response.headerText.clear();
    if (code == 0 || !(StartsWithIgnoringCase(response.url.c_str(), "http:") ||
                       StartsWithIgnoringCase(response.url.c_str(), "https:")))
        return false;
    response.statusCode = int(code);
    response.headerText = collector.HeaderText();
    return true;
}

size_t CollectOrvixHeaderLine(char* data, size_t size, size_t count, void* userData)
{
    static_cast<OrvixResponseCollector*>(userData)->OnLine(data, size * count);
    return size * count;
}

// The rules every transfer follows. `headerList` receives the list the
// handle points at; the caller frees it after the transfer.
void ConfigureOrvixTransfer(CURL* easy, const OrvixURLRequest& request, const EngineString& trustedCertificateFile,
                            const EngineString& pinnedPublicKey, curl_slist** headerList, char* errorBuffer)
{
    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https,file");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kOrvixTransferMaxRedirects);
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // Credentials never follow a redirect to another host, port or scheme.
    curl_easy_setopt(easy, CURLOPT_UNRESTRICTED_AUTH, 0L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!trustedCertificateFile.empty())
        curl_easy_setopt(easy, CURLOPT_CAINFO, trustedCertificateFile.c_str());
    if (!pinnedPublicKey.empty())
        curl_easy_setopt(easy, CURLOPT_PINNEDPUBLICKEY, pinnedPublicKey.c_str());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, kOrvixTransferIdleSeconds);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
    errorBuffer[0] = 0;

    curl_slist* list = nullptr;
    for (const auto& field : request.headerFields)
    {
        // "Name;" is libcurl's way of sending a field with an empty value.
        const EngineString line = field.second.empty() ? field.first + ";" : field.first + ": " + field.second;
        list = curl_slist_append(list, line.c_str());
    }
    // No "Expect: 100-continue" round before a large body.
    list = curl_slist_append(list, "Expect:");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, list);
    *headerList = list;

    if (request.httpMethod == "POST")
    {
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.httpBody.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.httpBody.empty() ? "" : reinterpret_cast<const char*>(request.httpBody.data()));
    }
    else
    {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    }
}

EngineString DescribeOrvixTransferError(CURLcode code, const char* errorBuffer)
{
    return errorBuffer[0] != 0 ? EngineString(errorBuffer) : EngineString(curl_easy_strerror(code));
}

long AuthenticationSchemeFor(const EngineString& authenticate)
{
    if (StartsWithIgnoringCase(authenticate.c_str(), "Digest"))
        return long(CURLAUTH_DIGEST);
    if (StartsWithIgnoringCase(authenticate.c_str(), "Basic"))
        return long(CURLAUTH_BASIC);
    return long(CURLAUTH_ANYSAFE);
}
} // namespace

// ---- The run loop's transfers ------------------------------------------------------------

struct OrvixURLConnection::Transfer
{
    OrvixURLConnection* connection = nullptr;
    OrvixWWWConnectionDelegate* delegate = nullptr;
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    std::unique_ptr<OrvixURLRequest> request; // the handle points into it
    EngineString trustedCertificateFile;
    EngineString pinnedPublicKey;
    OrvixResponseCollector collector;
    char errorBuffer[CURL_ERROR_SIZE];
    int64_t lastBytesSent = -1;
    bool responseDelivered = false;
    bool challenged = false; // the response was a 401 with a challenge; its body is dropped
    bool cancelled = false;
    bool onMulti = false;

    // Cancelled transfers are only taken off the multi handle between two turns.
    void Cancel();
    // The response (once) before the first byte of its body or at the end.
    void DeliverResponse();
    void HandleDone(CURLcode result);
    [[nodiscard]] bool Restart();

    static size_t OnData(char* data, size_t size, size_t count, void* userData);
    static int OnProgress(void* userData, curl_off_t, curl_off_t, curl_off_t totalUp, curl_off_t nowUp);
};

namespace
{
// The multi handle, driven by tasks on the main run loop while transfers run.
struct OrvixTransferPump
{
    CURLM* multi = nullptr;
    std::vector<OrvixURLConnection::Transfer*> transfers; // on the multi handle, in start order
    bool inPerform = false;
    // Alive while a pump task is queued: a run loop Reset drops the task
    // and with it this token, so the next start queues a new one.
    std::weak_ptr<int> queuedToken;

    void Add(OrvixURLConnection::Transfer* transfer)
    {
        if (multi == nullptr)
            multi = curl_multi_init();
        curl_multi_add_handle(multi, transfer->easy);
        transfer->onMulti = true;
        transfers.push_back(transfer);
        Schedule();
    }

    void Remove(OrvixURLConnection::Transfer* transfer)
    {
        if (transfer->onMulti)
        {
            curl_multi_remove_handle(multi, transfer->easy);
            transfer->onMulti = false;
        }
        transfers.erase(std::remove(transfers.begin(), transfers.end(), transfer), transfers.end());
    }

    void Schedule()
    {
        if (!queuedToken.expired() || transfers.empty())
            return;
        std::shared_ptr<int> token = std::make_shared<int>(0);
        queuedToken = token;
        NSRunLoop::Main().PerformAfterDelay([token]() { Pump(); }, kOrvixTransferPumpInterval);
    }

    static OrvixTransferPump& Get()
    {
        static OrvixTransferPump s_Pump;
        return s_Pump;
    }

    static void Pump();
};

void OrvixTransferPump::Pump()
{
    OrvixTransferPump& pump = Get();
    pump.queuedToken.reset();
    if (pump.multi == nullptr)
        return;
    int running = 0;
    pump.inPerform = true;
    curl_multi_perform(pump.multi, &running);
    pump.inPerform = false;

    std::vector<std::pair<CURL*, CURLcode> > finished;
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(pump.multi, &left))
    {
        if (message->msg == CURLMSG_DONE)
            finished.push_back(std::make_pair(message->easy_handle, message->data.result));
    }
    // Transfers cancelled inside a callback leave the handle now.
    const std::vector<OrvixURLConnection::Transfer*> current = pump.transfers;
    for (OrvixURLConnection::Transfer* transfer : current)
    {
        if (transfer->cancelled)
            pump.Remove(transfer);
    }
    for (const auto& done : finished)
    {
        // A delegate message may cancel or restart other transfers: look each up anew.
        for (OrvixURLConnection::Transfer* transfer : pump.transfers)
        {
            if (transfer->easy == done.first)
            {
                pump.Remove(transfer);
                transfer->HandleDone(done.second);
                break;
            }
        }
    }
    pump.Schedule();
}
} // namespace

void OrvixURLConnection::Transfer::Cancel()
{
    cancelled = true;
    OrvixTransferPump& pump = OrvixTransferPump::Get();
    if (!pump.inPerform)
        pump.Remove(this);
}

void OrvixURLConnection::Transfer::DeliverResponse()
{
    if (responseDelivered || challenged)
        return;
    OrvixHTTPURLResponse response;
    const bool http = DescribeResponse(easy, collector, response);
    if (http && response.statusCode == 401 && collector.Find("WWW-Authenticate") != nullptr)
    {
        challenged = true;
        return;
    }
    responseDelivered = true;
    delegate->connection_didReceiveResponse(*connection, http ? &response : nullptr);
}

size_t OrvixURLConnection::Transfer::OnData(char* data, size_t size, size_t count, void* userData)
{
    Transfer* transfer = static_cast<Transfer*>(userData);
    const size_t length = size * count;
    if (transfer->cancelled)
        return 0;
    transfer->DeliverResponse();
    if (transfer->challenged)
        return length;
    if (transfer->cancelled)
        return 0;
    transfer->delegate->connection_didReceiveData(*transfer->connection, data, length);
    return transfer->cancelled ? 0 : length;
}

int OrvixURLConnection::Transfer::OnProgress(void* userData, curl_off_t, curl_off_t, curl_off_t totalUp, curl_off_t nowUp)
{
    Transfer* transfer = static_cast<Transfer*>(userData);
    if (transfer->cancelled)
        return 1;
    if (totalUp > 0 && nowUp != transfer->lastBytesSent)
    {
        transfer->lastBytesSent = nowUp;
        transfer->delegate->connection_didSendBodyData(*transfer->connection, nowUp, totalUp);
    }
    return transfer->cancelled ? 1 : 0;
}

bool OrvixURLConnection::Transfer::Restart()
{
    collector.fields.clear();
    responseDelivered = false;
    challenged = false;
    lastBytesSent = -1;
    errorBuffer[0] = 0;
    OrvixTransferPump::Get().Add(this);
    return true;
}

void OrvixURLConnection::Transfer::HandleDone(CURLcode result)
{
    if (cancelled)
        return;
    // A response without a body is first seen here, and a 401 among them is still a challenge.
    if (result == CURLE_OK)
    {
        DeliverResponse();
        if (cancelled)
            return;
    }
    if (challenged)
    {
        OrvixAuthenticationChallenge challenge;
        challenge.authenticationMethod = kOrvixAuthenticationMethodHTTP;
        OrvixHTTPURLResponse response;
        DescribeResponse(easy, collector, response);
        if (!challenge.challengedURL.Parse(response.url.c_str()))
            challenge.challengedURL = OrvixURL();
        if (const EngineString* authenticate = collector.Find("WWW-Authenticate"))
            challenge.authenticateHeader = *authenticate;
        delegate->connection_willSendRequestForAuthenticationChallenge(*connection, challenge);
        if (cancelled)
            return;
        if (challenge.disposition == OrvixAuthenticationChallenge::kUseCredential)
        {
            curl_easy_setopt(easy, CURLOPT_USERNAME, challenge.user.c_str());
            curl_easy_setopt(easy, CURLOPT_PASSWORD, challenge.password.c_str());
            curl_easy_setopt(easy, CURLOPT_HTTPAUTH, AuthenticationSchemeFor(challenge.authenticateHeader));
            // Resent to the URL that asked (a redirect may have led there).
            curl_easy_setopt(easy, CURLOPT_URL, response.url.c_str());
            if (Restart())
                return;
        }
        delegate->connection_didFailWithError(*connection, kWWWErrorAuthenticationCancelled);
        return;
    }
    if (result == CURLE_OK)
    {
        delegate->connectionDidFinishLoading(*connection);
        return;
    }
    delegate->connection_didFailWithError(*connection, DescribeOrvixTransferError(result, errorBuffer).c_str());
}

OrvixURLConnection* OrvixURLConnection::connectionWithRequest(OrvixURLRequest* request,
                                                              OrvixWWWConnectionDelegate* delegate)
{
    std::unique_ptr<OrvixURLRequest> owned(request);
    if (request == nullptr || delegate == nullptr)
        return nullptr;
    CURL* easy = curl_easy_init();
    if (easy == nullptr)
    {
        ErrorString("libcurl could not make a transfer");
        return nullptr;
    }
    OrvixURLConnection* connection = new OrvixURLConnection();
    Transfer* transfer = new Transfer();
    connection->m_Transfer = transfer;
    transfer->connection = connection;
    transfer->delegate = delegate;
    transfer->easy = easy;
    transfer->request = std::move(owned);

    // The server's certificate: the system's CAs unless the delegate answers
    // the server-trust challenge with its own certificate.
    OrvixURL url;
    if (url.Parse(transfer->request->url.c_str()) && url.scheme == "https")
    {
        OrvixAuthenticationChallenge trust;
        trust.authenticationMethod = kOrvixAuthenticationMethodServerTrust;
        trust.challengedURL = url;
        if (delegate->connection_handleAuthenticationChallenge(*connection, trust) &&
            trust.disposition == OrvixAuthenticationChallenge::kUseCredential)
        {
            transfer->trustedCertificateFile = trust.trustedCertificateFile;
            transfer->pinnedPublicKey = trust.pinnedPublicKey;
        }
    }
    ConfigureOrvixTransfer(easy, *transfer->request, transfer->trustedCertificateFile, transfer->pinnedPublicKey,
                           &transfer->headerList, transfer->errorBuffer);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &CollectOrvixHeaderLine);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer->collector);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::OnData);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer);
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Transfer::OnProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, transfer);
    OrvixTransferPump::Get().Add(transfer);
    return connection;
}

OrvixURLConnection::~OrvixURLConnection()
{
    if (m_Transfer == nullptr)
        return;
    OrvixTransferPump::Get().Remove(m_Transfer);
    curl_easy_cleanup(m_Transfer->easy);
    curl_slist_free_all(m_Transfer->headerList);
    delete m_Transfer;
}

void OrvixURLConnection::cancel()
{
    if (m_Transfer != nullptr)
        m_Transfer->Cancel();
}

bool OrvixURLConnection::IsRunning() const
{
    return m_Transfer != nullptr && m_Transfer->onMulti && !m_Transfer->cancelled;
}

size_t GetRunningWWWConnectionCount()
{
    return OrvixTransferPump::Get().transfers.size();
}

void CancelAllWWWConnections()
{
    const std::vector<OrvixURLConnection::Transfer*> transfers = OrvixTransferPump::Get().transfers;
    for (OrvixURLConnection::Transfer* transfer : transfers)
        transfer->Cancel();
}

// ---- Operation queues ---------------------------------------------------------------------

struct OrvixOperationQueue::State
{
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::function<void()> > operations;
    bool running = false; // an operation is under way
    bool cancelled = false;
    std::thread worker;

    void Work()
    {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;)
        {
            changed.wait(lock, [this]() { return cancelled || !operations.empty(); });
            if (cancelled)
                break;
            std::function<void()> operation = operations.front();
            operations.pop_front();
            running = true;
            lock.unlock();
            operation();
            lock.lock();
            running = false;
            changed.notify_all();
        }
        operations.clear();
        changed.notify_all();
    }
};

OrvixOperationQueue::OrvixOperationQueue() : m_State(new State())
{
    m_State->worker = std::thread([state = m_State]() { state->Work(); });
}

OrvixOperationQueue::~OrvixOperationQueue()
{
    {
        std::lock_guard<std::mutex> lock(m_State->mutex);
        m_State->cancelled = true;
    }
    m_State->changed.notify_all();
    m_State->worker.join();
    delete m_State;
}

void OrvixOperationQueue::addOperation(const std::function<void()>& operation)
{
    {
        std::lock_guard<std::mutex> lock(m_State->mutex);
        if (m_State->cancelled)
            return;
        m_State->operations.push_back(operation);
    }
    m_State->changed.notify_all();
}

void OrvixOperationQueue::waitUntilAllOperationsAreFinished()
{
    std::unique_lock<std::mutex> lock(m_State->mutex);
    m_State->changed.wait(lock, [this]() { return m_State->cancelled || (m_State->operations.empty() && !m_State->running); });
}

bool OrvixOperationQueue::IsCancelled() const
{
    std::lock_guard<std::mutex> lock(m_State->mutex);
    return m_State->cancelled;
}

namespace
{
struct OrvixBlockingTransfer
{
    const OrvixOperationQueue* queue;
    std::vector<uint8_t> data;
    OrvixResponseCollector collector;

    static size_t OnData(char* bytes, size_t size, size_t count, void* userData)
    {
        OrvixBlockingTransfer* transfer = static_cast<OrvixBlockingTransfer*>(userData);
        if (transfer->queue->IsCancelled())
            return 0;
        transfer->data.insert(transfer->data.end(), bytes, bytes + size * count);
        return size * count;
    }

    static int OnProgress(void* userData, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
    {
        return static_cast<OrvixBlockingTransfer*>(userData)->queue->IsCancelled() ? 1 : 0;
    }
};

void SendOrvixRequestSynchronously(const OrvixURLRequest& request, const OrvixOperationQueue& queue,
                                   const OrvixURLCompletionHandler& handler)
{
    CURL* easy = curl_easy_init();
    if (easy == nullptr)
    {
        handler(nullptr, std::vector<uint8_t>(), "libcurl could not make a transfer");
        return;
    }
    OrvixBlockingTransfer transfer;
    transfer.queue = &queue;
    curl_slist* headerList = nullptr;
    char errorBuffer[CURL_ERROR_SIZE];
    ConfigureOrvixTransfer(easy, request, EngineString(), EngineString(), &headerList, errorBuffer);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &CollectOrvixHeaderLine);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer.collector);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &OrvixBlockingTransfer::OnData);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &OrvixBlockingTransfer::OnProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &transfer);
    const CURLcode result = curl_easy_perform(easy);

    OrvixHTTPURLResponse response;
    const bool http = DescribeResponse(easy, transfer.collector, response);
    long code = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
    const EngineString error = result == CURLE_OK ? EngineString() : DescribeOrvixTransferError(result, errorBuffer);
    curl_easy_cleanup(easy);
    curl_slist_free_all(headerList);
    // A queue being torn down runs no more handlers.
    if (queue.IsCancelled())
        return;
    const bool responded = http || (result == CURLE_OK && code == 0);
    handler(responded ? &response : nullptr, transfer.data, result == CURLE_OK ? nullptr : error.c_str());
}
}

void CustomSendAsynchronousRequest(const OrvixURLRequest& request, OrvixOperationQueue& queue,
                                   const OrvixURLCompletionHandler& handler)
{
    OrvixOperationQueue* target = &queue;
    queue.addOperation([request, target, handler]() { SendOrvixRequestSynchronously(request, *target, handler); });
}

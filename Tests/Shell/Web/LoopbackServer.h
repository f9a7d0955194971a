#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for the web-request tests, plain or
// over TLS with a certificate of a test CA made when the test runs. Every
// request is answered by the test's handler on the connection's own thread
// and recorded; each connection carries one request and is closed after.
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace loopback_server
{
struct TestRequest
{
    std::string method;
    std::string target; // path and query as sent
    std::vector<std::pair<std::string, std::string> > headers;
    std::string body;

    // The first value of the header (names compare without case), or "" and false.
    bool Header(const char* name, std::string* value = nullptr) const;
};

struct TestResponse
{
    int status = 200;
    std::string reason = "OK";
    std::vector<std::pair<std::string, std::string> > headers;
    std::string body;
    bool sendContentLength = true; // without it the body ends when the connection closes
    // The body goes out in pieces of this size with the pause between them (0: at once).
    size_t chunkSize = 0;
    int chunkPauseMilliseconds = 0;
};

// A test CA and a server certificate for "localhost" and 127.0.0.1 signed by
// it, made with OpenSSL (EC P-256), kept in memory and as PEM files in `folder`.
struct TestCertificates
{
    std::string caFile;           // the CA's certificate (PEM)
    std::string otherCAFile;      // an unrelated CA's certificate (PEM)
    std::string serverPublicKeyPin; // "sha256//<base64>" of the server's key
    void* serverCertificate = nullptr;    // X509*
    void* misnamedCertificate = nullptr;  // X509* of the same key for "elsewhere.test" only
    void* serverKey = nullptr;            // EVP_PKEY*

    bool Make(const std::string& folder);
    ~TestCertificates();
};

class LoopbackServer
{
public:
    typedef std::function<TestResponse(const TestRequest&)> Handler;

    // Plain HTTP, or TLS with the certificates' server certificate (or the
    // one for another host name).
    explicit LoopbackServer(Handler handler, const TestCertificates* tls = nullptr, bool misnamed = false);
    ~LoopbackServer();

    bool IsListening() const { return m_ListenSocket >= 0; }
    int Port() const { return m_Port; }
    // "http://127.0.0.1:<port>" or "https://localhost:<port>".
    std::string BaseURL() const;

    std::vector<TestRequest> Requests() const;
    size_t RequestCount() const;

private:
    void AcceptLoop();
    void Serve(int socket);

    Handler m_Handler;
    void* m_TLSContext = nullptr; // SSL_CTX*
    int m_ListenSocket = -1;
    int m_Port = 0;
    std::atomic<bool> m_Stopping{false};
    std::thread m_AcceptThread;
    mutable std::mutex m_Mutex;
    std::vector<std::thread> m_Connections;
    std::vector<int> m_OpenSockets;
    std::vector<TestRequest> m_Requests;
};
}

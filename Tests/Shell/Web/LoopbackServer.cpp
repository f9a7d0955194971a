#include "Tests/Shell/Web/LoopbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace loopback_server
{
namespace
{
bool AddExtension(X509* certificate, X509* issuer, int nid, const char* value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    if (extension == nullptr)
        return false;
    const bool added = X509_add_ext(certificate, extension, -1) == 1;
    X509_EXTENSION_free(extension);
    return added;
}

// A certificate for `key` named `commonName`, signed by the issuer's key
// (itself when issuer is null).
X509* MakeCertificate(EVP_PKEY* key, const char* commonName, X509* issuer, EVP_PKEY* issuerKey, bool authority,
                      long serial, const char* alternativeNames = "DNS:localhost,IP:127.0.0.1")
{
    X509* certificate = X509_new();
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), serial);
    X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 7 * 24 * 3600);
    X509_set_pubkey(certificate, key);
    X509_NAME* name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    X509* signer = issuer != nullptr ? issuer : certificate;
    X509_set_issuer_name(certificate, X509_get_subject_name(signer));
    bool ok = true;
    if (authority)
    {
        ok = ok && AddExtension(certificate, signer, NID_basic_constraints, "critical,CA:TRUE");
        ok = ok && AddExtension(certificate, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    }
    else
    {
        ok = ok && AddExtension(certificate, signer, NID_basic_constraints, "critical,CA:FALSE");
        ok = ok && AddExtension(certificate, signer, NID_subject_alt_name, alternativeNames);
        ok = ok && AddExtension(certificate, signer, NID_ext_key_usage, "serverAuth");
    }
    ok = ok && AddExtension(certificate, signer, NID_subject_key_identifier, "hash");
    if (!ok || X509_sign(certificate, issuerKey != nullptr ? issuerKey : key, EVP_sha256()) == 0)
    {
        X509_free(certificate);
        return nullptr;
    }
    return certificate;
}

bool WritePEM(const std::string& path, X509* certificate)
{
    FILE* file = fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = PEM_write_X509(file, certificate) == 1;
    fclose(file);
    return written;
}

std::string PublicKeyPin(EVP_PKEY* key)
{
    unsigned char* der = nullptr;
    const int length = i2d_PUBKEY(key, &der);
    if (length <= 0)
        return std::string();
    unsigned char digest[32];
    unsigned int digestLength = 0;
    EVP_Digest(der, size_t(length), digest, &digestLength, EVP_sha256(), nullptr);
    OPENSSL_free(der);
    unsigned char base64[64];
    const int encoded = EVP_EncodeBlock(base64, digest, int(digestLength));
    return "sha256//" + std::string(reinterpret_cast<char*>(base64), size_t(encoded));
}

// One accepted connection, plain or TLS.
struct TestConnection
{
    int socket = -1;
    SSL* ssl = nullptr;

    int Read(char* buffer, int size)
    {
        if (ssl != nullptr)
            return SSL_read(ssl, buffer, size);
        return int(recv(socket, buffer, size_t(size), 0));
    }

    bool Write(const char* data, size_t size)
    {
        while (size > 0)
        {
            const int written = ssl != nullptr ? SSL_write(ssl, data, int(size))
                                               : int(send(socket, data, size, MSG_NOSIGNAL));
            if (written <= 0)
                return false;
            data += written;
            size -= size_t(written);
        }
        return true;
    }
};

bool ReadRequest(TestConnection& connection, TestRequest& request)
{
    std::string data;
    char buffer[4096];
    size_t headerEnd = std::string::npos;
    while ((headerEnd = data.find("\r\n\r\n")) == std::string::npos)
    {
        const int got = connection.Read(buffer, sizeof(buffer));
        if (got <= 0)
            return false;
        data.append(buffer, size_t(got));
    }
    const std::string head = data.substr(0, headerEnd);
    size_t lineEnd = head.find("\r\n");
    const std::string requestLine = head.substr(0, lineEnd);
    const size_t space1 = requestLine.find(' ');
    const size_t space2 = requestLine.find(' ', space1 + 1);
    if (space1 == std::string::npos || space2 == std::string::npos)
        return false;
    request.method = requestLine.substr(0, space1);
    request.target = requestLine.substr(space1 + 1, space2 - space1 - 1);
    size_t position = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
    while (position < head.size())
    {
        size_t end = head.find("\r\n", position);
        if (end == std::string::npos)
            end = head.size();
        const std::string line = head.substr(position, end - position);
        const size_t colon = line.find(':');
        if (colon != std::string::npos)
        {
            size_t valueStart = colon + 1;
            while (valueStart < line.size() && line[valueStart] == ' ')
                ++valueStart;
            request.headers.push_back(std::make_pair(line.substr(0, colon), line.substr(valueStart)));
        }
        position = end + 2;
    }
    std::string lengthText;
    const size_t bodyLength = request.Header("Content-Length", &lengthText) ? size_t(atoll(lengthText.c_str())) : 0;
    request.body = data.substr(headerEnd + 4);
    while (request.body.size() < bodyLength)
    {
        const int got = connection.Read(buffer, sizeof(buffer));
        if (got <= 0)
            return false;
        request.body.append(buffer, size_t(got));
    }
    return true;
}

void WriteResponse(TestConnection& connection, const TestResponse& response)
{
    std::string head = "HTTP/1.1 " + std::to_string(response.status) + " " + response.reason + "\r\n";
    for (const auto& header : response.headers)
        head += header.first + ": " + header.second + "\r\n";
    if (response.sendContentLength)
        head += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
    head += "Connection: close\r\n\r\n";
    if (!connection.Write(head.data(), head.size()))
        return;
    if (response.chunkSize == 0)
    {
        connection.Write(response.body.data(), response.body.size());
        return;
    }
    for (size_t offset = 0; offset < response.body.size(); offset += response.chunkSize)
    {
        const size_t size = std::min(response.chunkSize, response.body.size() - offset);
        if (!connection.Write(response.body.data() + offset, size))
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(response.chunkPauseMilliseconds));
    }
}
} // namespace

bool TestRequest::Header(const char* name, std::string* value) const
{
    for (const auto& header : headers)
    {
        if (strcasecmp(header.first.c_str(), name) == 0)
        {
            if (value != nullptr)
                *value = header.second;
            return true;
        }
    }
    return false;
}

bool TestCertificates::Make(const std::string& folder)
{
    EVP_PKEY* caKey = EVP_EC_gen("P-256");
    EVP_PKEY* otherKey = EVP_EC_gen("P-256");
    EVP_PKEY* key = EVP_EC_gen("P-256");
    if (caKey == nullptr || otherKey == nullptr || key == nullptr)
        return false;
    X509* ca = MakeCertificate(caKey, "Orvix Test CA", nullptr, nullptr, true, 1);
    X509* other = MakeCertificate(otherKey, "Orvix Other Test CA", nullptr, nullptr, true, 2);
    X509* server = ca != nullptr ? MakeCertificate(key, "localhost", ca, caKey, false, 3) : nullptr;
    X509* misnamed =
        ca != nullptr ? MakeCertificate(key, "elsewhere.test", ca, caKey, false, 4, "DNS:elsewhere.test") : nullptr;
    caFile = folder + "/test-ca.pem";
    otherCAFile = folder + "/other-ca.pem";
    const bool written = ca != nullptr && other != nullptr && server != nullptr && WritePEM(caFile, ca) &&
                         WritePEM(otherCAFile, other);
    serverPublicKeyPin = PublicKeyPin(key);
    X509_free(ca);
    X509_free(other);
    EVP_PKEY_free(caKey);
    EVP_PKEY_free(otherKey);
    serverCertificate = server;
    misnamedCertificate = misnamed;
    serverKey = key;
    return written && server != nullptr && misnamed != nullptr;
}

TestCertificates::~TestCertificates()
{
    X509_free(static_cast<X509*>(serverCertificate));
    X509_free(static_cast<X509*>(misnamedCertificate));
    EVP_PKEY_free(static_cast<EVP_PKEY*>(serverKey));
}

LoopbackServer::LoopbackServer(Handler handler, const TestCertificates* tls, bool misnamed)
    : m_Handler(std::move(handler))
{
    if (tls != nullptr)
    {
        SSL_CTX* context = SSL_CTX_new(TLS_server_method());
        if (context == nullptr ||
            SSL_CTX_use_certificate(context, static_cast<X509*>(misnamed ? tls->misnamedCertificate
                                                                          : tls->serverCertificate)) != 1 ||
            SSL_CTX_use_PrivateKey(context, static_cast<EVP_PKEY*>(tls->serverKey)) != 1)
        {
            SSL_CTX_free(context);
            return;
        }
        m_TLSContext = context;
    }
    const int listening = socket(AF_INET, SOCK_STREAM, 0);
    if (listening < 0)
        return;
    sockaddr_in address;
    memset(&address, 0, sizeof(address));
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    if (bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || listen(listening, 16) != 0 ||
        getsockname(listening, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    {
        close(listening);
        return;
    }
    m_Port = ntohs(address.sin_port);
    m_ListenSocket = listening;
    m_AcceptThread = std::thread([this]() { AcceptLoop(); });
}

LoopbackServer::~LoopbackServer()
{
    m_Stopping = true;
    if (m_AcceptThread.joinable())
        m_AcceptThread.join();
    {
        // Connections still waiting for a peer that went away end now.
        std::lock_guard<std::mutex> lock(m_Mutex);
        for (int open : m_OpenSockets)
            shutdown(open, SHUT_RDWR);
    }
    for (std::thread& connection : m_Connections)
        connection.join();
    if (m_ListenSocket >= 0)
        close(m_ListenSocket);
    SSL_CTX_free(static_cast<SSL_CTX*>(m_TLSContext));
}

std::string LoopbackServer::BaseURL() const
{
    if (m_TLSContext != nullptr)
        return "https://localhost:" + std::to_string(m_Port);
    return "http://127.0.0.1:" + std::to_string(m_Port);
}

std::vector<TestRequest> LoopbackServer::Requests() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Requests;
}

size_t LoopbackServer::RequestCount() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Requests.size();
}

void LoopbackServer::AcceptLoop()
{
    while (!m_Stopping)
    {
        pollfd entry;
        entry.fd = m_ListenSocket;
        entry.events = POLLIN;
        entry.revents = 0;
        if (poll(&entry, 1, 20) <= 0)
            continue;
        const int accepted = accept(m_ListenSocket, nullptr, nullptr);
        if (accepted < 0)
            continue;
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_OpenSockets.push_back(accepted);
        m_Connections.push_back(std::thread([this, accepted]() { Serve(accepted); }));
    }
}

void LoopbackServer::Serve(int socket)
{
    TestConnection connection;
    connection.socket = socket;
    bool ready = true;
    if (m_TLSContext != nullptr)
    {
        connection.ssl = SSL_new(static_cast<SSL_CTX*>(m_TLSContext));
        SSL_set_fd(connection.ssl, socket);
        ready = SSL_accept(connection.ssl) == 1;
    }
    TestRequest request;
    if (ready && ReadRequest(connection, request))
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Requests.push_back(request);
        }
        WriteResponse(connection, m_Handler(request));
    }
    if (connection.ssl != nullptr)
    {
        SSL_shutdown(connection.ssl);
        SSL_free(connection.ssl);
    }
    std::lock_guard<std::mutex> lock(m_Mutex);
    shutdown(socket, SHUT_RDWR);
    close(socket);
    m_OpenSockets.erase(std::remove(m_OpenSockets.begin(), m_OpenSockets.end(), socket), m_OpenSockets.end());
}
}

// AMI over TLS with OpenSSL. The socket is non-blocking: the reader thread's reads and
// the senders' writes on the main connection take turns under one lock, and neither
// holds it while it waits for the network, except a send that waits to go out.
#include "Stream.h"

#if defined(CALLVEX_WITH_TLS)

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <chrono>
#include <cstdint>
#include <mutex>

namespace callvex::net {

namespace {

using Clock = std::chrono::steady_clock;

// How long the handshake may take, and a send that cannot go out (as for plain TCP).
constexpr int kHandshakeMs = 10000;
constexpr int kSendLimitMs = 10000;

std::string lastError(const char* fallback) {
    const unsigned long e = ERR_peek_last_error();
    const char* reason = e ? ERR_reason_error_string(e) : nullptr;
    ERR_clear_error();
    return reason ? reason : fallback;
}

// The TLS session reads and writes through the library's socket layer, whose sends never
// raise SIGPIPE when the switch has gone (OpenSSL's own socket writes would, and the
// signal ends the client program).
Socket socketOf(BIO* bio) {
    return static_cast<Socket>(reinterpret_cast<std::intptr_t>(BIO_get_data(bio)));
}

int bioWrite(BIO* bio, const char* data, int len) {
    BIO_clear_retry_flags(bio);
    const long n = sendOnce(socketOf(bio), data, static_cast<std::size_t>(len));
    if (n < 0 && lastWouldBlock()) BIO_set_retry_write(bio);
    return static_cast<int>(n);
}

int bioRead(BIO* bio, char* buf, int len) {
    BIO_clear_retry_flags(bio);
    bool retry = false;
    const long n = net::recvSome(socketOf(bio), buf, static_cast<std::size_t>(len), &retry);
    if (n < 0 && retry) BIO_set_retry_read(bio);
    return static_cast<int>(n);
}

long bioCtrl(BIO*, int cmd, long, void*) {
    return cmd == BIO_CTRL_FLUSH ? 1 : 0;
}

int bioCreate(BIO* bio) {
    BIO_set_init(bio, 1);
    return 1;
}

BIO_METHOD* socketMethod() {
    static BIO_METHOD* method = [] {
        BIO_METHOD* m = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "callvex socket");
        if (m) {
            BIO_meth_set_write(m, bioWrite);
            BIO_meth_set_read(m, bioRead);
            BIO_meth_set_ctrl(m, bioCtrl);
            BIO_meth_set_create(m, bioCreate);
        }
        return m;
    }();
    return method;
}

struct CtxFree {
    void operator()(SSL_CTX* c) const { SSL_CTX_free(c); }
};
struct SslFree {
    void operator()(SSL* s) const { SSL_free(s); }
};

class TlsStream final : public Stream {
public:
    TlsStream(Socket socket, std::unique_ptr<SSL_CTX, CtxFree> ctx, std::unique_ptr<SSL, SslFree> ssl)
        : socket_(socket), ctx_(std::move(ctx)), ssl_(std::move(ssl)) {}
    ~TlsStream() override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            SSL_shutdown(ssl_.get()); // one close_notify, not waited for
            ERR_clear_error();
        }
        ssl_.reset();
        close(socket_);
    }

    long send(const char* data, std::size_t len) override {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto deadline = Clock::now() + std::chrono::milliseconds(kSendLimitMs);
        for (;;) {
            ERR_clear_error();
            std::size_t written = 0;
            if (SSL_write_ex(ssl_.get(), data, len, &written) == 1) return static_cast<long>(written);
            const int err = SSL_get_error(ssl_.get(), 0);
            const long left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) return -1;
            int r;
            if (err == SSL_ERROR_WANT_WRITE)
                r = waitWritable(socket_, static_cast<int>(left));
            else if (err == SSL_ERROR_WANT_READ)
                r = net::waitReadable(socket_, static_cast<int>(left));
            else
                return -1;
            if (r < 0) return -1;
        }
    }

    int waitReadable(int timeoutMs) override {
        {
            // A record already taken off the socket is not seen by the socket's wait.
            std::lock_guard<std::mutex> lock(mutex_);
            if (SSL_pending(ssl_.get()) > 0) return 1;
        }
        return net::waitReadable(socket_, timeoutMs);
    }

    long recvSome(char* buf, std::size_t max, bool* retry) override {
        std::lock_guard<std::mutex> lock(mutex_);
        if (retry) *retry = false;
        ERR_clear_error();
        std::size_t got = 0;
        if (SSL_read_ex(ssl_.get(), buf, max, &got) == 1) return static_cast<long>(got);
        switch (SSL_get_error(ssl_.get(), 0)) {
        case SSL_ERROR_ZERO_RETURN:
            return 0;
        case SSL_ERROR_WANT_READ:
        case SSL_ERROR_WANT_WRITE:
            if (retry) *retry = true;
            return -1;
        case SSL_ERROR_SYSCALL:
            // The switch closed the TCP connection without a close_notify.
            if (ERR_peek_error() == 0) return 0;
            ERR_clear_error();
            return -1;
        default:
            ERR_clear_error();
            return -1;
        }
    }

    void shutdownBoth() override { net::shutdownBoth(socket_); }

private:
    Socket socket_;
    std::unique_ptr<SSL_CTX, CtxFree> ctx_;
    std::unique_ptr<SSL, SslFree> ssl_;
    std::mutex mutex_;
};

std::unique_ptr<SSL_CTX, CtxFree> makeContext(const Transport& t, std::string& refusal) {
    std::unique_ptr<SSL_CTX, CtxFree> ctx(SSL_CTX_new(TLS_client_method()));
    if (!ctx) {
        refusal = "TLS is not usable: " + lastError("no context");
        return nullptr;
    }
    SSL_CTX_set_min_proto_version(ctx.get(), TLS1_2_VERSION);
    SSL_CTX_set_verify(ctx.get(), SSL_VERIFY_PEER, nullptr);
    if (!t.caFile.empty()) {
        if (SSL_CTX_load_verify_locations(ctx.get(), t.caFile.c_str(), nullptr) != 1) {
            refusal = "CA file not usable (" + t.caFile + "): " + lastError("unreadable");
            return nullptr;
        }
    } else if (SSL_CTX_set_default_verify_paths(ctx.get()) != 1) {
        refusal = "system CA store not usable: " + lastError("unreadable");
        return nullptr;
    }
    if (!t.certFile.empty()) {
        const std::string& key = t.keyFile.empty() ? t.certFile : t.keyFile;
        if (SSL_CTX_use_certificate_chain_file(ctx.get(), t.certFile.c_str()) != 1 ||
            SSL_CTX_use_PrivateKey_file(ctx.get(), key.c_str(), SSL_FILETYPE_PEM) != 1 ||
            SSL_CTX_check_private_key(ctx.get()) != 1) {
            refusal = "client certificate not usable (" + t.certFile + "): " + lastError("unreadable");
            return nullptr;
        }
    }
    return ctx;
}

} // namespace

std::unique_ptr<Stream> openTls(const Transport& t, const char* host, int port,
                                const std::atomic<bool>* cancel, std::string& refusal) {
    ERR_clear_error();
    auto ctx = makeContext(t, refusal);
    if (!ctx) return nullptr;
    std::unique_ptr<SSL, SslFree> ssl(SSL_new(ctx.get()));
    if (!ssl) {
        refusal = "TLS is not usable: " + lastError("no session");
        return nullptr;
    }
    // The switch's name (or, without one, the host as given: its address, or its name) must
    // be in its certificate. A name that cannot be set would leave the certificate's name
    // unchecked, so it refuses the connection.
    const std::string& name = t.serverName.empty() ? std::string(host) : t.serverName;
    X509_VERIFY_PARAM* param = SSL_get0_param(ssl.get());
    if (t.serverName.empty() && X509_VERIFY_PARAM_set1_ip_asc(param, host) == 1) {
        // an address: checked against the certificate's IP entries
    } else if (SSL_set_tlsext_host_name(ssl.get(), name.c_str()) != 1 || SSL_set1_host(ssl.get(), name.c_str()) != 1) {
        refusal = "the expected name cannot be checked: " + name + " (" + lastError("rejected") + ")";
        return nullptr;
    }

    Socket s = connectTcp(host, port);
    if (s == kInvalid) return nullptr; // no connection at all: not a refusal (the thread's failure says why)
    BIO* bio = socketMethod() ? BIO_new(socketMethod()) : nullptr;
    if (!setNonBlocking(s) || !bio) {
        BIO_free(bio);
        close(s);
        refusal = "TLS is not usable on this socket";
        return nullptr;
    }
    BIO_set_data(bio, reinterpret_cast<void*>(static_cast<std::intptr_t>(s)));
    SSL_set_bio(ssl.get(), bio, bio); // the session owns the BIO, the stream the socket
    const auto deadline = Clock::now() + std::chrono::milliseconds(kHandshakeMs);
    for (;;) {
        ERR_clear_error();
        const int r = SSL_connect(ssl.get());
        if (r == 1) break;
        const int err = SSL_get_error(ssl.get(), r);
        int ready = -1;
        if (err == SSL_ERROR_WANT_READ || err == SSL_ERROR_WANT_WRITE) {
            // Watched in short slices so that unloading is not held up.
            for (ready = 0; ready == 0;) {
                if ((cancel && cancel->load()) || Clock::now() >= deadline) break;
                ready = err == SSL_ERROR_WANT_READ ? net::waitReadable(s, 100) : waitWritable(s, 100);
            }
            if (ready > 0) continue;
            refusal = ready < 0 ? "TLS handshake failed: connection lost" : "TLS handshake failed: no answer";
        } else {
            const long verify = SSL_get_verify_result(ssl.get());
            if (verify != X509_V_OK)
                refusal = std::string("certificate refused: ") + X509_verify_cert_error_string(verify);
            else
                refusal = "TLS handshake failed: " + lastError("the switch closed the connection");
        }
        ssl.reset();
        close(s);
        return nullptr;
    }
    return std::make_unique<TlsStream>(s, std::move(ctx), std::move(ssl));
}

} // namespace callvex::net

#endif // CALLVEX_WITH_TLS

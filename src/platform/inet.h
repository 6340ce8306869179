#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <memory>

#include "platform/inetbatch.h"

class QEventLoop;

// The transfer control. Execute starts an HTTP(S) GET and returns at once;
// StateChanged reports its progress, always through the event queue: 3 while
// connecting, 7 whenever body bytes are waiting to be read (at most one 7 is
// queued at a time, and all come before the end), then exactly one 12
// (completed; headers and body available) or 11 (error). Only a status of
// 200 or 203 with the whole body is success. Any other final status (204, 205
// and 206 included), a malformed or cut chunked body, a body shorter than its
// Content-Length, a connection cut early, more than 20 redirects, a redirect
// to anything but http or https or from https to http, a certificate that does
// not verify and an inactivity timeout are errors. The inactivity limit spans
// the whole request: connecting, every redirect hop and the body, and any
// arriving byte pushes it back. The hosts "invalid" and "*.invalid" fail at
// once without touching the network.
//
// Requests go through libcurl on the event loop of the thread that made the
// control; every control of that thread shares one connection pool. The
// usual proxy variables (http_proxy, https_proxy, all_proxy, no_proxy) apply,
// and servers are verified against the system's certificate store, or the
// file and folder named by SSL_CERT_FILE and SSL_CERT_DIR when set.
//
// The body is taken out of the network layer as it arrives. ReadAvailable
// hands over what has come so far while the request runs; what nobody has
// taken yet is kept in memory up to a few MiB, in a temporary file beyond
// that, so a large page costs little memory either way. GetChunk reads the
// rest in order once the request has completed.
//
// Cancel abandons the current request: no further StateChanged comes for it.
// A new Execute (or OpenURLs) cancels the request still running.
namespace platform {

class Inet : public QObject {
    Q_OBJECT
public:
    enum State {
        icNone = 0,
        icResolvingHost = 1,
        icHostResolved = 2,
        icConnecting = 3,
        icConnected = 4,
        icRequesting = 5,
        icRequestSent = 6,
        icReceivingResponse = 7,
        icResponseReceived = 8,
        icDisconnecting = 9,
        icDisconnected = 10,
        icError = 11,
        icResponseCompleted = 12,
    };

    explicit Inet(QObject* parent = nullptr);
    ~Inet() override;

    QString URL;

    // operation is "GET <address>" (or just "GET"); url may be left empty to
    // use URL. An address without a scheme is taken as http://. Throws
    // InetError when the request cannot be issued at all: no address, an
    // address that is not an http or https URL with a host, or another
    // operation than GET.
    void Execute(const QString& url, const QString& operation);
    QString GetHeader(const QString& name) const;  // case-insensitive; "" when absent
    // The next body bytes, at most size; empty at the end. Throws InetError
    // when a body kept in its temporary file cannot be read back.
    QByteArray GetChunk(int size);
    // Body bytes received and not read yet, at most max, without waiting:
    // empty when none are waiting (the request may still be running). Bytes
    // come as they arrived, so fewer than max may come while more wait: call
    // again until it is empty. The same stream as GetChunk: bytes taken here
    // are not returned again.
    QByteArray ReadAvailable(qint64 max);
    void Cancel();
    bool StillExecuting() const;
    QString errorText() const;  // why the last request failed

    // Fetches the addresses batch.next() hands out, up to parallel at a time
    // over connections of their own, and blocks until all are whole and done,
    // while the windows keep painting and timers keep running (user input
    // waits). Emits no StateChanged. The first failure in the order of the
    // fetches ends the batch: the fetches after it are abandoned and nothing
    // more is heard of them, the ones before it run to their end and are
    // done, and then InetError says why it failed. An exception from next(),
    // write() or done() is the failure of the fetch it concerns. The rules of
    // a request and this control's timeout apply to each fetch; Cancel
    // abandons them all.
    void OpenURLs(InetBatch& batch, int parallel);

    // Seconds without any data before a request fails (default 60; the
    // environment variable KAVO_TIMEOUT_SECONDS overrides the default).
    void setTimeoutSeconds(int seconds);
    int timeoutSeconds() const;

    // Body bytes kept in memory before the rest goes to a temporary file.
    static constexpr qint64 memoryLimit = 4 * 1024 * 1024;

signals:
    void StateChanged(int state);

private:
    void waitIn(QEventLoop& loop, bool needed);

    struct Private;
    std::unique_ptr<Private> d;
};

}  // namespace platform

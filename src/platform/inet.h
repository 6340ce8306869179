#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>
#include <memory>
#include <stdexcept>

class QNetworkAccessManager;
class QNetworkReply;
class QTemporaryFile;

// The transfer control. Execute starts an HTTP(S) GET and returns at once;
// StateChanged reports its progress, always through the event queue: 3 while
// connecting, other intermediate codes as they happen, then exactly one 12
// (completed; headers and body available) or 11 (error). A 4xx/5xx status,
// a failed redirect and an inactivity timeout are errors. The hosts
// "invalid" and "*.invalid" fail at once without touching the network.
namespace platform {

class InetError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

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

    // operation is "GET <address>". Throws InetError when it cannot be issued.
    void Execute(const QString& url, const QString& operation);
    QString GetHeader(const QString& name) const;  // case-insensitive; "" when absent
    QByteArray GetChunk(int size);                 // next body bytes; empty at the end
    void Cancel();
    bool StillExecuting() const;
    QString errorText() const;                     // why the last request failed

    // Blocks until the whole body has arrived while the windows keep painting
    // and timers keep running (user input waits). Throws InetError on failure.
    QByteArray OpenURL(const QString& url);

    // Seconds without any data before a request fails (default 60; the
    // environment variable KAVO_TIMEOUT_SECONDS overrides the default).
    void setTimeoutSeconds(int seconds);
    int timeoutSeconds() const;

signals:
    void StateChanged(int state);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

}  // namespace platform

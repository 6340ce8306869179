#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QPair>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <memory>

#include "platform/curlmulti.h"

namespace platform {

// One GET on the thread's CurlMulti, under the rules every transfer of the
// program keeps (see Inet): redirects followed here hop by hop, only a whole
// 200 or 203 is success, one inactivity limit over the whole request, the
// reserved "invalid" hosts refused without the network. What becomes of the
// body is the subclass's business. The curl handle is made for the first
// request and kept for the next ones.
class CurlTransfer : public CurlMulti::Owner {
public:
    CurlTransfer();
    virtual ~CurlTransfer();
    CurlTransfer(const CurlTransfer&) = delete;
    CurlTransfer& operator=(const CurlTransfer&) = delete;

    // Starts a request; one still running is abandoned first. ended() may
    // come before this returns (a reserved host), never from inside curl.
    void start(const QUrl& url, int timeoutSeconds);
    // Abandons the request: nothing more is heard of it.
    void cancel();
    bool running() const { return running_; }

    // The headers of the final response (of the current hop while it runs).
    const QList<QPair<QByteArray, QByteArray>>& headers() const { return headers_; }

    // An http or https address; one without a scheme is taken as http://.
    // Throws InetError for anything else, or when there is no address.
    static QUrl address(QString text);
    // "invalid" and "*.invalid" are reserved never to resolve (RFC 6761).
    static bool isReservedInvalid(QString host);

protected:
    // Body bytes of the response that counts, as they arrive, from inside
    // curl. Returns size when taken, 0 after fail(), or CURL_WRITEFUNC_PAUSE
    // to have the same bytes handed over again after resume().
    virtual size_t body(const char* data, size_t size) = 0;
    // The request is over: whole, or failed with why. Called from the event
    // loop, never from inside curl; the handle is free for another start().
    virtual void ended(bool ok, const QString& why) = 0;

    // From body(): the request fails with why.
    void fail(const QString& why) { failure_ = why; }
    void resume();
    // Whether the request is in curl's hands (not between hops or ended).
    bool inDriver() const { return inDriver_; }

private:
    void prepare();
    void request(const QUrl& url);
    void verifyWithTheCurrentStore();
    void checkActivity();
    void finish(bool ok, const QString& why);
    void follow();
    void leaveDriver();
    QString statusText() const;
    void transferDone(CURLcode result) override;
    static size_t onHeader(char* data, size_t size, size_t count, void* self);
    static size_t onBody(char* data, size_t size, size_t count, void* self);

    std::shared_ptr<CurlMulti> driver_;
    CURL* easy_ = nullptr;
    curl_slist* requestHeaders_ = nullptr;
    char curlError_[CURL_ERROR_SIZE] = {};
    bool inDriver_ = false;
    bool running_ = false;
    int timeoutSeconds_ = 60;
    QString failure_;  // why body() stopped the transfer
    QUrl current_;     // the address of this hop
    int redirects_ = 0;
    long status_ = 0;
    QByteArray reason_;
    QList<QPair<QByteArray, QByteArray>> headers_;
    QElapsedTimer sinceData_;  // restarted whenever bytes arrive
    QTimer inactivity_;
    QByteArray caFile_, caPath_;  // what the handle verifies with now
};

}  // namespace platform

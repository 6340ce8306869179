#pragma once

#include <QObject>
#include <QTimer>
#include <curl/curl.h>
#include <memory>
#include <unordered_map>
#include <vector>

class QSocketNotifier;

namespace platform {

// libcurl's multi interface driven by the event loop of the thread that made
// it: a socket notifier for each socket curl watches and one timer for the
// timeouts it asks for. No thread of our own. Every transfer control of the
// thread shares one driver, and so one connection pool: the page and its
// pictures go over the same kept-alive connection.
//
// Curl calls back only from inside socketAction, which runs from a notifier or
// the timer; a finished transfer is handed to its owner after curl has
// returned, so an owner may remove, change and add its handle again there.
class CurlMulti : public QObject {
    Q_OBJECT
public:
    class Owner {
    public:
        virtual void transferDone(CURLcode result) = 0;

    protected:
        ~Owner() = default;
    };

    // The driver of this thread, made on first use and kept while anybody
    // holds it.
    static std::shared_ptr<CurlMulti> acquire();
    ~CurlMulti() override;

    void add(CURL* easy, Owner* owner);
    void remove(CURL* easy);  // nothing is reported for it afterwards

private:
    CurlMulti();
    struct Watch;

    static int onSocket(CURL* easy, curl_socket_t socket, int what, void* self, void* watch);
    static int onTimer(CURLM* multi, long timeoutMs, void* self);
    void socketAction(curl_socket_t socket, int events);
    void handOverFinished();
    void drop(Watch* watch);

    CURLM* multi_ = nullptr;
    QTimer timer_;
    std::unordered_map<CURL*, Owner*> owners_;
    std::unordered_map<curl_socket_t, Watch*> watches_;
    std::vector<Watch*> retired_;  // switched off, deleted when the event loop is back
};

}  // namespace platform

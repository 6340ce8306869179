/*
 * Drives libcurl's multi interface from the Qt event loop. Curl calls onSocket, which keeps a
 * Watch of two socket notifiers per socket and enables them as asked, and onTimer, which arms one
 * single-shot timer. Notifier and timer events run socketAction, and handOverFinished then passes
 * each finished transfer to the Owner registered for its handle in add. Watches that curl stops
 * using are switched off and deleted on a later turn of the event loop.
 */
#include "platform/curlmulti.h"

#include <QSocketNotifier>
#include <mutex>

namespace platform {

// The notifiers of one socket curl watches; enabled as curl asks.
struct CurlMulti::Watch {
    QSocketNotifier read;
    QSocketNotifier write;
    Watch(curl_socket_t socket, CurlMulti* driver)
        : read(socket, QSocketNotifier::Read), write(socket, QSocketNotifier::Write) {
        // Each notifier reports the direction it watches, so curl learns which way the socket is
        // ready.
        QObject::connect(&read, &QSocketNotifier::activated, driver,
                         [driver, socket] { driver->socketAction(socket, CURL_CSELECT_IN); });
        QObject::connect(&write, &QSocketNotifier::activated, driver,
                         [driver, socket] { driver->socketAction(socket, CURL_CSELECT_OUT); });
    }
};

std::shared_ptr<CurlMulti> CurlMulti::acquire() {
    static std::once_flag global;
    std::call_once(global, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    // Only a weak reference is kept. While any holder has the driver, every call returns it; after
    // the last one lets go, the next call makes a fresh one.
    static std::weak_ptr<CurlMulti> current;
    if (std::shared_ptr<CurlMulti> driver = current.lock()) return driver;
    std::shared_ptr<CurlMulti> driver(new CurlMulti);
    current = driver;
    return driver;
}

CurlMulti::CurlMulti() : multi_(curl_multi_init()) {
    timer_.setSingleShot(true);
    // A timeout with no socket lets curl handle its own deadlines.
    connect(&timer_, &QTimer::timeout, this, [this] { socketAction(CURL_SOCKET_TIMEOUT, 0); });
    curl_multi_setopt(multi_, CURLMOPT_SOCKETFUNCTION, &CurlMulti::onSocket);
    curl_multi_setopt(multi_, CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(multi_, CURLMOPT_TIMERFUNCTION, &CurlMulti::onTimer);
    curl_multi_setopt(multi_, CURLMOPT_TIMERDATA, this);
}

CurlMulti::~CurlMulti() {
    // Handles are taken out of the multi handle before it is cleaned up. The queued deletion of
    // retired watches dies with this object, so they are deleted here.
    for (const auto& [easy, owner] : owners_) curl_multi_remove_handle(multi_, easy);
    owners_.clear();
    curl_multi_cleanup(multi_);
    for (const auto& [socket, watch] : watches_) delete watch;
    watches_.clear();
    for (Watch* watch : retired_) delete watch;
}

void CurlMulti::add(CURL* easy, Owner* owner) {
    owners_[easy] = owner;
    curl_multi_add_handle(multi_, easy);
}

void CurlMulti::remove(CURL* easy) {
    // Unknown or already removed handles are ignored, so a second remove does nothing.
    if (owners_.erase(easy) == 0) return;
    curl_multi_remove_handle(multi_, easy);
}

int CurlMulti::onSocket(CURL*, curl_socket_t socket, int what, void* self, void*) {
    auto* driver = static_cast<CurlMulti*>(self);
    auto found = driver->watches_.find(socket);
    if (what == CURL_POLL_REMOVE) {
        if (found != driver->watches_.end()) {
            driver->drop(found->second);
            driver->watches_.erase(found);
        }
        return 0;
    }
    Watch* watch = found != driver->watches_.end() ? found->second : nullptr;
    if (!watch) {
        watch = new Watch(socket, driver);
        driver->watches_.emplace(socket, watch);
    }
    watch->read.setEnabled(what == CURL_POLL_IN || what == CURL_POLL_INOUT);
    watch->write.setEnabled(what == CURL_POLL_OUT || what == CURL_POLL_INOUT);
    return 0;
}

// A notifier may be the one whose signal is being delivered right now: it is
// switched off at once and deleted once the event loop is back.
void CurlMulti::drop(Watch* watch) {
    watch->read.setEnabled(false);
    watch->write.setEnabled(false);
    // Only the first watch retired in a turn queues the deletion, and later ones join the same
    // batch. So two sockets dropped by one socketAction are deleted by one call.
    if (retired_.empty())
        QMetaObject::invokeMethod(
            this,
            [this] {
                for (Watch* w : retired_) delete w;
                retired_.clear();
            },
            Qt::QueuedConnection);
    retired_.push_back(watch);
}

int CurlMulti::onTimer(CURLM*, long timeoutMs, void* self) {
    auto* driver = static_cast<CurlMulti*>(self);
    // A negative timeout means curl wants no timer. Zero starts the timer for the next turn of the
    // loop, so curl is not called from inside its own callback. Long waits are capped at a day so
    // the value fits an int.
    if (timeoutMs < 0)
        driver->timer_.stop();
    else
        driver->timer_.start(int(qMin<long>(timeoutMs, 24L * 3600 * 1000)));
    return 0;
}

void CurlMulti::socketAction(curl_socket_t socket, int events) {
    int running = 0;
    curl_multi_socket_action(multi_, socket, events, &running);
    handOverFinished();
}

void CurlMulti::handOverFinished() {
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
        if (message->msg != CURLMSG_DONE) continue;
        const auto found = owners_.find(message->easy_handle);
        if (found != owners_.end()) found->second->transferDone(message->data.result);
    }
}

}  // namespace platform

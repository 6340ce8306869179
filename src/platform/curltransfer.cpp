/*
 * Runs one HTTP GET at a time on the shared CurlMulti and decides its outcome. start checks the
 * host and begins the inactivity timer, and request sends one hop. onHeader records each
 * response's status and headers, and onBody passes only a successful response's bytes to the
 * subclass. When curl reports the transfer, transferDone either follows a redirect with a new
 * request or calls finish, which hands the result to ended.
 */
#include "platform/curltransfer.h"

#include "platform/inetbatch.h"

namespace platform {

namespace {

bool isRedirect(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Only a whole 200 or 203 is the page; 204, 205, a 206 nobody asked for and
// everything else are not.
bool isSuccess(long status) { return status == 200 || status == 203; }

constexpr int kMaxRedirects = 20;
constexpr long kReceiveBufferSize = 256 * 1024;

// The CA bundle or folder to verify servers with: the usual OpenSSL variables
// when set, else the system's store that libcurl was built with.
QByteArray certificateSetting(const char* variable, const char* builtIn) {
    const QByteArray fromEnvironment = qgetenv(variable);
    // An empty variable counts as unset, and a null built-in value gives an empty setting.
    if (!fromEnvironment.isEmpty()) return fromEnvironment;
    return builtIn ? QByteArray(builtIn) : QByteArray();
}

}  // namespace

QUrl CurlTransfer::address(QString text) {
    text = text.trimmed();
    if (text.isEmpty()) throw InetError("no address to fetch");
    if (!text.contains(QLatin1String("://"))) text.prepend(QLatin1String("http://"));
    const QUrl url(text, QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        throw InetError(("not an http or https address: " + text).toStdString());
    return url;
}

bool CurlTransfer::isReservedInvalid(QString host) {
    host = host.toLower();
    // One trailing dot is dropped so the fully qualified form matches too: "Foo.INVALID." is
    // reserved, "notinvalid" is not.
    if (host.endsWith(QLatin1Char('.'))) host.chop(1);
    return host == QLatin1String("invalid") || host.endsWith(QLatin1String(".invalid"));
}

CurlTransfer::CurlTransfer() {
    inactivity_.setSingleShot(true);
    QObject::connect(&inactivity_, &QTimer::timeout, [this] { checkActivity(); });
}

CurlTransfer::~CurlTransfer() {
    leaveDriver();
    // The handle leaves the multi handle first, so the driver never holds a freed handle.
    if (easy_) curl_easy_cleanup(easy_);
    curl_slist_free_all(requestHeaders_);
}

void CurlTransfer::prepare() {
    // The handle and its options outlive each request; only per-hop settings change in request.
    if (easy_) return;
    driver_ = CurlMulti::acquire();
    easy_ = curl_easy_init();
    // Asks the server for the body without a content coding, so body() gets it exactly as sent.
    requestHeaders_ = curl_slist_append(nullptr, "Accept-Encoding: identity");
    curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, 0L);  // followed here, hop by hop
    curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, requestHeaders_);
    curl_easy_setopt(easy_, CURLOPT_USERAGENT, "KAVO/" KAVO_VERSION);
    curl_easy_setopt(easy_, CURLOPT_BUFFERSIZE, kReceiveBufferSize);
    curl_easy_setopt(easy_, CURLOPT_ERRORBUFFER, curlError_);
    curl_easy_setopt(easy_, CURLOPT_TCP_KEEPALIVE, 1L);
    curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &CurlTransfer::onBody);
    curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy_, CURLOPT_HEADERFUNCTION, &CurlTransfer::onHeader);
    curl_easy_setopt(easy_, CURLOPT_HEADERDATA, this);
}

void CurlTransfer::start(const QUrl& url, int timeoutSeconds) {
    // Abandoning a running request first lets start be called at any time, ended() included.
    cancel();
    running_ = true;
    timeoutSeconds_ = timeoutSeconds;
    redirects_ = 0;
    if (isReservedInvalid(url.host())) {
        finish(false, QStringLiteral("host not found: %1").arg(url.host()));
        return;
    }
    // The elapsed clock and the timer start once per start, not per hop, so all redirects share
    // one limit.
    sinceData_.start();
    inactivity_.start(timeoutSeconds_ * 1000);
    request(url);
}

void CurlTransfer::cancel() {
    leaveDriver();
    inactivity_.stop();
    running_ = false;
    // ended() is not called here: a cancelled request is simply forgotten, and a stale failure
    // cannot leak into the next one.
    failure_.clear();
    headers_.clear();
}

// One hop: the address asked for, or where a redirect sent us.
void CurlTransfer::request(const QUrl& url) {
    prepare();
    current_ = url;
    status_ = 0;
    reason_.clear();
    headers_.clear();
    // Cleared so transferDone can tell whether curl wrote a message for this hop.
    curlError_[0] = '\0';
    verifyWithTheCurrentStore();
    // The fragment never goes to the server. libcurl copies the string, so the local array may go.
    const QByteArray address = url.toEncoded(QUrl::RemoveFragment);
    curl_easy_setopt(easy_, CURLOPT_URL, address.constData());
    // Connecting on each hop gets the same number of seconds as the inactivity limit.
    curl_easy_setopt(easy_, CURLOPT_CONNECTTIMEOUT_MS, long(timeoutSeconds_) * 1000);
    inDriver_ = true;
    driver_->add(easy_, this);
}

void CurlTransfer::verifyWithTheCurrentStore() {
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    // Read again for every hop, so a changed variable takes effect on the next request; curl is
    // told only when a value changed.
    const QByteArray file = certificateSetting("SSL_CERT_FILE", info->cainfo);
    const QByteArray path = certificateSetting("SSL_CERT_DIR", info->capath);
    if (file != caFile_) {
        caFile_ = file;
        curl_easy_setopt(easy_, CURLOPT_CAINFO, caFile_.isEmpty() ? nullptr : caFile_.constData());
    }
    if (path != caPath_) {
        caPath_ = path;
        curl_easy_setopt(easy_, CURLOPT_CAPATH, caPath_.isEmpty() ? nullptr : caPath_.constData());
    }
}

void CurlTransfer::resume() {
    // Between hops or after the end there is nothing paused to continue.
    if (running_ && inDriver_) curl_easy_pause(easy_, CURLPAUSE_CONT);
}

void CurlTransfer::leaveDriver() {
    if (!inDriver_) return;
    inDriver_ = false;
    driver_->remove(easy_);
}

// The inactivity limit spans the whole request: connecting, every redirect
// hop and the body. Bytes arriving push it back.
void CurlTransfer::checkActivity() {
    const qint64 limit = qint64(timeoutSeconds_) * 1000;
    const qint64 quiet = sinceData_.elapsed();
    if (quiet < limit) {
        // Example: with a 60 s limit, the timer fires 60 s after the start; if bytes last came 15
        // s ago, it rearms for 45 s instead of failing.
        inactivity_.start(int(limit - quiet));
        return;
    }
    finish(false, QStringLiteral("no data for %1 seconds").arg(timeoutSeconds_));
}

void CurlTransfer::finish(bool ok, const QString& why) {
    leaveDriver();
    // The handle is out of curl and the state is reset before ended(), so ended() may start the
    // next request.
    inactivity_.stop();
    running_ = false;
    ended(ok, why);
}

QString CurlTransfer::statusText() const {
    // Example: 404 and "Not Found" give "HTTP 404 Not Found"; an empty reason leaves just "HTTP
    // 404".
    return QStringLiteral("HTTP %1 %2").arg(status_).arg(QString::fromLatin1(reason_)).trimmed();
}

size_t CurlTransfer::onHeader(char* data, size_t size, size_t count, void* self) {
    auto* t = static_cast<CurlTransfer*>(self);
    const size_t n = size * count;
    t->sinceData_.start();
    const QByteArray line = QByteArray(data, qsizetype(n)).trimmed();
    if (line.startsWith("HTTP/")) {
        // A new response: an interim one, a redirect hop or the final one.
        t->headers_.clear();
        // Example: "HTTP/1.1 301 Moved Permanently" gives status 301 and that reason. "HTTP/2 200"
        // has no second space, so the code runs to the end of the line and the reason stays empty.
        const qsizetype afterVersion = line.indexOf(' ');
        const qsizetype afterCode = afterVersion < 0 ? -1 : line.indexOf(' ', afterVersion + 1);
        t->status_ = afterVersion < 0 ? 0
                                      : line.mid(afterVersion + 1,
                                                 afterCode < 0 ? -1 : afterCode - afterVersion - 1)
                                            .toLong();
        t->reason_ = afterCode < 0 ? QByteArray() : line.mid(afterCode + 1).trimmed();
    } else if (const qsizetype colon = line.indexOf(':'); colon > 0) {
        // Lines with no colon, or with the colon first, are skipped; the blank line that ends the
        // headers is one of them.
        t->headers_.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    // Everything is taken; a smaller count would make curl fail the transfer.
    return n;
}

size_t CurlTransfer::onBody(char* data, size_t size, size_t count, void* self) {
    auto* t = static_cast<CurlTransfer*>(self);
    const size_t n = size * count;
    t->sinceData_.start();
    if (isRedirect(t->status_)) return n;  // the hop's own page: not ours
    if (!isSuccess(t->status_)) {
        t->failure_ = t->statusText();  // an error page is not the page
        // Returning fewer bytes than given makes curl stop with a write error, and transferDone
        // reports failure_ instead.
        return 0;
    }
    return t->body(data, n);
}

void CurlTransfer::transferDone(CURLcode result) {
    leaveDriver();
    // A failure set by onBody or fail() wins over the curl write error it caused.
    if (!failure_.isEmpty()) return finish(false, failure_);
    if (result != CURLE_OK) {
        const QString why = curlError_[0] ? QString::fromLocal8Bit(curlError_)
                                          : QString::fromLatin1(curl_easy_strerror(result));
        return finish(false, why);
    }
    // The status curl saw for this hop's final response replaces the parsed one.
    curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status_);
    if (isRedirect(status_)) return follow();
    if (!isSuccess(status_)) return finish(false, statusText());
    finish(true, QString());
}

// Redirects go on to http and https addresses only, never from https back to
// plain http, and at most kMaxRedirects times.
void CurlTransfer::follow() {
    char* location = nullptr;
    // Curl resolves the Location against the current address even though it does not follow it.
    curl_easy_getinfo(easy_, CURLINFO_REDIRECT_URL, &location);
    if (!location) return finish(false, statusText() + QStringLiteral(" without a Location"));
    const QUrl next(QString::fromUtf8(location), QUrl::TolerantMode);
    const QString scheme = next.scheme().toLower();
    // Counted before the other checks, so the 21st redirect of one start fails.
    if (++redirects_ > kMaxRedirects)
        return finish(false, QStringLiteral("more than %1 redirects").arg(kMaxRedirects));
    if ((scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        next.host().isEmpty())
        return finish(
            false,
            QStringLiteral("redirected to a refused address: %1").arg(next.toDisplayString()));
    if (current_.scheme().toLower() == QLatin1String("https") && scheme == QLatin1String("http"))
        return finish(
            false,
            QStringLiteral("redirected from https to plain http: %1").arg(next.toDisplayString()));
    if (isReservedInvalid(next.host()))
        return finish(false, QStringLiteral("host not found: %1").arg(next.host()));
    request(next);
}

}  // namespace platform

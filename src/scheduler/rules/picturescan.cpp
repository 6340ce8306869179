#include "scheduler/rules/picturescan.h"

#include <QStringDecoder>
#include <QUrl>
#include <cstring>

namespace scheduler {

namespace {

// The n bytes at i, or fewer where the line ends.
bool bytesAt(QByteArrayView line, qsizetype i, const char* text, qsizetype n) {
    return i + n <= line.size() && std::memcmp(line.data() + i, text, size_t(n)) == 0;
}

}  // namespace

QList<QByteArray> PictureScanner::feed(QByteArrayView block) {
    QList<QByteArray> found;
    const char* p = block.data();
    const char* const end = p + block.size();
    if (p == end) return found;
    if (afterCr_ && *p == '\n') ++p;
    afterCr_ = false;
    while (p < end) {
        const auto* cr = static_cast<const char*>(std::memchr(p, '\r', size_t(end - p)));
        if (!cr) {
            lineBytes(QByteArrayView(p, end - p), found);
            break;
        }
        endLine(QByteArrayView(p, cr - p), found);
        p = cr + 1;
        if (p == end)
            afterCr_ = true;
        else if (*p == '\n')
            ++p;
    }
    return found;
}

QList<QByteArray> PictureScanner::finish() {
    QList<QByteArray> found;
    endLine({}, found);
    afterCr_ = false;
    return found;
}

QList<QByteArray> PictureScanner::scanLine(QByteArrayView line) {
    QList<QByteArray> found;
    endLine(line, found);
    return found;
}

// Positions are scanned once the 5 bytes after them are known; the rest wait
// for more of the line or for its end.
void PictureScanner::lineBytes(QByteArrayView bytes, QList<QByteArray>& found) {
    if (bytes.isEmpty()) return;
    if (pending_.isEmpty()) {
        const qsizetype limit = bytes.size() > 5 ? bytes.size() - 5 : 0;
        scan(bytes, limit, found);
        pending_ = bytes.sliced(limit).toByteArray();
        return;
    }
    QByteArray work = pending_;
    work.append(bytes);
    const qsizetype limit = work.size() > 5 ? work.size() - 5 : 0;
    scan(work, limit, found);
    pending_ = work.sliced(limit);
}

// The line ends after lastBytes. Its last byte is never a scan position:
// nothing can follow it.
void PictureScanner::endLine(QByteArrayView lastBytes, QList<QByteArray>& found) {
    if (pending_.isEmpty()) {
        if (lastBytes.size() > 1) scan(lastBytes, lastBytes.size() - 1, found);
    } else {
        QByteArray work = pending_;
        work.append(lastBytes);
        if (work.size() > 1) scan(work, work.size() - 1, found);
        pending_.clear();
    }
    capturing_ = false;
}

void PictureScanner::scan(QByteArrayView line, qsizetype limit, QList<QByteArray>& found) {
    const char* data = line.data();
    for (qsizetype i = 0; i < limit; ++i) {
        if (!capturing_ && captured_.isEmpty() && !overlong_) {
            // Idle: only an "=" can change anything.
            const auto* eq =
                static_cast<const char*>(std::memchr(data + i, '=', size_t(limit - i)));
            if (!eq) return;
            i = eq - data;
        }
        step(line, i, found);
    }
}

void PictureScanner::step(QByteArrayView line, qsizetype i, QList<QByteArray>& found) {
    const qsizetype n = line.size();
    bool started = false;
    if (line[i] == '=' && !capturing_) {
        capturing_ = true;
        started = true;
    }
    const char next = i + 1 < n ? line[i + 1] : '\0';
    if ((capturing_ && next == '>') || next == '=' || bytesAt(line, i + 1, "http", 4)) {
        drop();
    } else if (started && i + 1 < n && next != '"' && next != '\'') {
        append(next);  // an unquoted value starts right after the "="
    }
    if (capturing_ && bytesAt(line, i + 2, ".jpg", 4)) {
        if (!overlong_) found.append(captured_);
        drop();
    }
    if (capturing_ && i + 2 < n) append(line[i + 2]);
}

void PictureScanner::append(char c) {
    if (overlong_) return;
    if (captured_.size() >= kMaxLink) {  // forget the bytes, remember the length
        overlong_ = true;
        captured_.clear();
        return;
    }
    captured_.append(c);
}

void PictureScanner::drop() {
    captured_.clear();
    capturing_ = false;
    overlong_ = false;
}

QString pictureAddress(const QString& pageAddress, const QByteArray& link) {
    QUrl base(pageAddress.trimmed(), QUrl::TolerantMode);
    if (base.scheme().isEmpty()) base = QUrl(QStringLiteral("http://") + pageAddress.trimmed());
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(link);
    if (utf8.hasError()) text = QString::fromLatin1(link);
    const QUrl reference(text + QStringLiteral(".jpg"), QUrl::TolerantMode);
    return base.resolved(reference).toString(QUrl::FullyEncoded);
}

}  // namespace scheduler

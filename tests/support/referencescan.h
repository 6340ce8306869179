#pragma once

// The picture scan as it was first written: it walks every byte after an "="
// one at a time. It is slow but plain, so it stays here as the reference the
// fast scanner (engine::PictureScanner) is checked against, by a test and by
// its fuzzer. Its rules are the ones in scheduler/rules/picturescan.h.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <cstring>

namespace reference {

class ByteScanner {
public:
    static constexpr qsizetype kMaxLink = 64 * 1024;

    QList<QByteArray> feed(QByteArrayView block);
    QList<QByteArray> finish();
    // One whole line, without its line end.
    QList<QByteArray> scanLine(QByteArrayView line);

private:
    void lineBytes(QByteArrayView bytes, QList<QByteArray>& found);
    void endLine(QByteArrayView lastBytes, QList<QByteArray>& found);
    void scan(QByteArrayView line, qsizetype limit, QList<QByteArray>& found);
    void step(QByteArrayView line, qsizetype i, QList<QByteArray>& found);
    void append(char c);
    void drop();

    QByteArray pending_;  // the current line's last bytes, not scanned yet
    QByteArray captured_;
    bool capturing_ = false;
    bool overlong_ = false;
    bool afterCr_ = false;  // a line feed right after a carriage return is part of the line end
};

namespace detail {

// The n bytes at i, or fewer where the line ends.
inline bool bytesAt(QByteArrayView line, qsizetype i, const char* text, qsizetype n) {
    return i + n <= line.size() && std::memcmp(line.data() + i, text, size_t(n)) == 0;
}

}  // namespace detail

inline QList<QByteArray> ByteScanner::feed(QByteArrayView block) {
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

inline QList<QByteArray> ByteScanner::finish() {
    QList<QByteArray> found;
    endLine({}, found);
    afterCr_ = false;
    return found;
}

inline QList<QByteArray> ByteScanner::scanLine(QByteArrayView line) {
    QList<QByteArray> found;
    endLine(line, found);
    return found;
}

// Positions are scanned once the 5 bytes after them are known; the rest wait
// for more of the line or for its end.
inline void ByteScanner::lineBytes(QByteArrayView bytes, QList<QByteArray>& found) {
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
inline void ByteScanner::endLine(QByteArrayView lastBytes, QList<QByteArray>& found) {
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

inline void ByteScanner::scan(QByteArrayView line, qsizetype limit, QList<QByteArray>& found) {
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

inline void ByteScanner::step(QByteArrayView line, qsizetype i, QList<QByteArray>& found) {
    const qsizetype n = line.size();
    bool started = false;
    if (line[i] == '=' && !capturing_) {
        capturing_ = true;
        started = true;
    }
    const char next = i + 1 < n ? line[i + 1] : '\0';
    if ((capturing_ && next == '>') || next == '=' || detail::bytesAt(line, i + 1, "http", 4)) {
        drop();
    } else if (started && i + 1 < n && next != '"' && next != '\'') {
        append(next);  // an unquoted value starts right after the "="
    }
    if (capturing_ && detail::bytesAt(line, i + 2, ".jpg", 4)) {
        if (!overlong_) found.append(captured_);
        drop();
    }
    if (capturing_ && i + 2 < n) append(line[i + 2]);
}

inline void ByteScanner::append(char c) {
    if (overlong_) return;
    if (captured_.size() >= kMaxLink) {  // forget the bytes, remember the length
        overlong_ = true;
        captured_.clear();
        return;
    }
    captured_.append(c);
}

inline void ByteScanner::drop() {
    captured_.clear();
    capturing_ = false;
    overlong_ = false;
}

// The links of a whole page fed at once.
inline QList<QByteArray> linksOf(QByteArrayView page) {
    ByteScanner scanner;
    return scanner.feed(page) + scanner.finish();
}

}  // namespace reference

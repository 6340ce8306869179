#include "scheduler/rules/picturescan.h"

#include <QStringDecoder>
#include <QUrl>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace scheduler {

namespace {

// The first byte at or after p that is one of Cs, or end.
template <char... Cs>
const char* findAny(const char* p, const char* const end) {
#if defined(__SSE2__)
    while (end - p >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i hits = _mm_setzero_si128();
        ((hits = _mm_or_si128(hits, _mm_cmpeq_epi8(bytes, _mm_set1_epi8(Cs)))), ...);
        if (const int mask = _mm_movemask_epi8(hits)) return p + std::countr_zero(unsigned(mask));
        p += 16;
    }
#endif
    for (; p < end; ++p)
        if (((*p == Cs) || ...)) return p;
    return end;
}

// The 4 bytes of text at p, all before end.
bool startsWith(const char* p, const char* end, const char (&text)[5]) {
    return end - p >= 4 && std::memcmp(p, text, 4) == 0;
}

}  // namespace

QList<QByteArray> PictureScanner::feed(QByteArrayView block) {
    QList<QByteArray> found;
    const char* p = block.data();
    const char* const end = p + block.size();
    if (p == end) return found;
    if (pendingSize_ > 0) {
        // The last block's undecided bytes, with enough of this one to decide them.
        constexpr qsizetype kJoin = 16;
        char joined[sizeof pending_ + kJoin];
        const qsizetype taken = qMin(block.size(), kJoin);
        std::memcpy(joined, pending_, size_t(pendingSize_));
        std::memcpy(joined + pendingSize_, p, size_t(taken));
        const qsizetype size = pendingSize_ + taken;
        const qsizetype used = scan(joined, joined + size, false, found) - joined;
        if (taken == block.size()) {
            pendingSize_ = size - used;
            std::memmove(pending_, joined + used, size_t(pendingSize_));
            return found;
        }
        Q_ASSERT(used >= pendingSize_);  // a stop leaves at most 4 bytes behind it
        p += used - pendingSize_;
        pendingSize_ = 0;
    }
    const char* const stop = scan(p, end, false, found);
    pendingSize_ = end - stop;
    std::memcpy(pending_, stop, size_t(pendingSize_));
    return found;
}

QList<QByteArray> PictureScanner::finish() {
    QList<QByteArray> found;
    scan(pending_, pending_ + pendingSize_, true, found);
    pendingSize_ = 0;
    if (state_ == State::Capture)
        state_ = held_.isEmpty() && !overlong_ ? State::Idle : State::Carry;
    lineStart_ = true;
    return found;
}

// Scans from p and returns where it stopped: every byte before that is
// decided. It stops early only where a byte needs up to 4 more to be decided
// and the block ends first; unless the page ends there, those bytes wait.
const char* PictureScanner::scan(const char* p, const char* const end, bool pageEnds,
                                 QList<QByteArray>& found) {
    const char* from = p;  // Capture: where its text in these bytes begins
    const auto stop = [&](const char* at) {
        if (state_ == State::Capture) keep(from, at);
        return at;
    };
    while (p < end) {
        switch (state_) {
            case State::Idle: {
                if (*p != '=') {
                    p = static_cast<const char*>(std::memchr(p, '=', size_t(end - p)));
                    if (!p) return end;
                }
                const char* const next = open(p, end, pageEnds, from);
                if (!next) return p;
                p = next;
                break;
            }
            case State::Capture: {
                // The text so far is [from, y); each of these bytes ends it or may.
                const char* const y = findAny<'>', '=', 'h', '.', '\r'>(p, end);
                if (y == end) {
                    p = end;
                    break;
                }
                if (*y == '\r') {
                    if (y + 1 == end && !pageEnds) return stop(y);  // a line feed may follow
                    keep(from, y);
                    state_ = held_.isEmpty() && !overlong_ ? State::Idle : State::Carry;
                    p = endLine(y, end);
                } else if (*y == '>' || *y == '=') {
                    drop();  // an "=" here may start the next capture
                    p = y;
                } else if (end - y < 4 && !pageEnds) {
                    return stop(y);
                } else if (*y == '.' && startsWith(y, end, ".jpg")) {
                    if (!overlong_ && held_.size() + (y - from) <= kMaxLink)
                        found.append(held_.isEmpty() ? QByteArray(from, y - from)
                                                     : held_ + QByteArray(from, y - from));
                    drop();
                    p = y + 4;
                } else if (*y == 'h' && startsWith(y, end, "http")) {
                    drop();
                    p = y + 4;
                } else {
                    p = y + 1;
                }
                break;
            }
            case State::Carry: {
                // The text carried from an earlier line joins a capture whose
                // "=" starts a line; an "=" or "http" anywhere else drops it.
                if (lineStart_) {
                    if (*p == '=') {
                        const char* const next = open(p, end, pageEnds, from);
                        if (!next) return p;
                        p = next;
                    } else if (*p == '\r') {
                        if (p + 1 == end && !pageEnds) return p;
                        p = endLine(p, end);
                        break;
                    } else {
                        ++p;
                    }
                    lineStart_ = false;
                    break;
                }
                const char* const y = findAny<'=', 'h', '\r'>(p, end);
                if (y == end) {
                    p = end;
                } else if (*y == '=') {
                    drop();
                    p = y;
                } else if (*y == '\r') {
                    if (y + 1 == end && !pageEnds) return y;
                    p = endLine(y, end);
                } else if (end - y < 4 && !pageEnds) {
                    return y;
                } else if (startsWith(y, end, "http")) {
                    drop();
                    p = y + 4;
                } else {
                    p = y + 1;
                }
                break;
            }
        }
    }
    return stop(end);
}

// An "=" that is not the last byte of its line starts a capture; the byte
// after it decides at once whether the capture is dropped, or is the first
// byte of its text, or a quote that is skipped. Returns where the scan goes on,
// or null when the block ends too soon to say.
const char* PictureScanner::open(const char* eq, const char* const end, bool pageEnds,
                                 const char*& from) {
    if (end - eq < 5 && !pageEnds) return nullptr;
    const char* const first = eq + 1;
    if (first == end || *first == '\r') return first;
    if (*first == '>' || *first == '=' || startsWith(first, end, "http")) {
        drop();
        return first;
    }
    state_ = State::Capture;
    from = *first == '"' || *first == '\'' ? first + 1 : first;
    return first + 1;
}

// Past the carriage return at cr and a line feed right after it.
const char* PictureScanner::endLine(const char* cr, const char* const end) {
    lineStart_ = true;
    const char* p = cr + 1;
    return p < end && *p == '\n' ? p + 1 : p;
}

// The capture's bytes [from, to) join its text; past kMaxLink only its length counts.
void PictureScanner::keep(const char* from, const char* to) {
    if (overlong_ || from == to) return;
    if (held_.size() + (to - from) > kMaxLink) {
        overlong_ = true;
        held_.clear();
        return;
    }
    held_.append(from, to - from);
}

void PictureScanner::drop() {
    state_ = State::Idle;
    overlong_ = false;
    if (!held_.isEmpty()) held_.clear();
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

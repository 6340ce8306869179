#include "engine/rules/picturescan.h"

#include <QStringDecoder>
#include <QUrl>
#include <array>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine {

namespace {

// The 4 bytes of text at p, all before end.
bool startsWith(const char* p, const char* end, const char (&text)[5]) {
    return end - p >= 4 && std::memcmp(p, text, 4) == 0;
}

// What the byte after an "=" makes of the capture it starts.
enum class AfterEqual : unsigned char { Text, Quote, LineEnd, Drops, H };
constexpr auto kAfterEqual = [] {
    std::array<AfterEqual, 256> kinds{};
    kinds['"'] = kinds['\''] = AfterEqual::Quote;
    kinds['\r'] = AfterEqual::LineEnd;
    kinds['>'] = kinds['='] = AfterEqual::Drops;
    kinds['h'] = AfterEqual::H;
    return kinds;
}();

// Where a capture ends or may: at ">", "=", CR, "http" and ".jpg". Near the
// end of the bytes an "h" or "." that the end cuts short counts too; the scan
// decides it. The positions are found 64 at a time and remembered, so events
// close together cost one search.
class Events {
public:
    explicit Events(const char* end) : end_(end) {}

    // The first event at or after p, or end.
    const char* next(const char* p) {
        for (;;) {
            if (!base_ || size_t(p - base_) >= kWidth) {
                base_ = p;
                mask_ = look(p, end_);
            }
            if (const quint64 bits = mask_ & (~quint64(0) << (p - base_)))
                return base_ + std::countr_zero(bits);
            p = base_ + kWidth;
            if (p >= end_) return end_;
        }
    }

private:
    static constexpr qsizetype kWidth = 64;

    // The events in the bytes at p. Out of line, so that next() stays small
    // enough to inline.
    Q_NEVER_INLINE static quint64 look(const char* at, const char* end) {
        const qsizetype n = end - at;
        quint64 mask = 0;
#if defined(__SSE2__)
        if (n >= kWidth + 3) {
            for (int i = 0; i < kWidth; i += 16) mask |= quint64(events16(at + i)) << i;
            return mask;
        }
#endif
        for (qsizetype i = 0; i < qMin(n, kWidth); ++i) {
            const char* const c = at + i;
            const bool cut = n - i < 4;
            if (*c == '>' || *c == '=' || *c == '\r' ||
                (*c == 'h' && (cut || startsWith(c, end, "http"))) ||
                (*c == '.' && (cut || startsWith(c, end, ".jpg"))))
                mask |= quint64(1) << i;
        }
        return mask;
    }

#if defined(__SSE2__)
    // The events among the 16 bytes at p; the 3 after them are read too.
    static unsigned events16(const char* p) {
        const auto load = [p](int i) {
            return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        };
        const auto is = [](__m128i bytes, char c) {
            return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c));
        };
        const __m128i b0 = load(0), b1 = load(1), b2 = load(2), b3 = load(3);
        const __m128i ends = _mm_or_si128(_mm_or_si128(is(b0, '>'), is(b0, '=')), is(b0, '\r'));
        const __m128i http = _mm_and_si128(_mm_and_si128(is(b0, 'h'), is(b1, 't')),
                                           _mm_and_si128(is(b2, 't'), is(b3, 'p')));
        const __m128i jpg = _mm_and_si128(_mm_and_si128(is(b0, '.'), is(b1, 'j')),
                                          _mm_and_si128(is(b2, 'p'), is(b3, 'g')));
        return unsigned(_mm_movemask_epi8(_mm_or_si128(ends, _mm_or_si128(http, jpg))));
    }
#endif

    const char* const end_;
    const char* base_ = nullptr;  // the bytes looked at
    quint64 mask_ = 0;            // bit i: an event at base_ + i
};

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
    State state = state_;  // kept in a register while the bytes go by
    const char* from = p;  // Capture: where its text in these bytes begins
    Events events(end);
    const auto stop = [&](const char* at) {
        if (state == State::Capture) keep(from, at);
        state_ = state;
        return at;
    };
    bool holding = overlong_ || !held_.isEmpty();  // text from before these bytes
    const auto drop = [&] {
        state = State::Idle;
        if (holding) {
            overlong_ = false;
            held_.clear();
            holding = false;
        }
    };
    // An "=" that is not the last byte of its line starts a capture; the byte
    // after it decides at once whether the capture is dropped, or is the first
    // byte of its text, or a quote that is skipped. Returns where the scan
    // goes on, or null when the bytes end too soon to say.
    const auto open = [&](const char* eq) -> const char* {
        if (end - eq < 5 && !pageEnds) return nullptr;
        const char* const first = eq + 1;
        if (first == end) return first;
        const AfterEqual kind = kAfterEqual[uchar(*first)];
        if (kind == AfterEqual::Text ||
            (kind == AfterEqual::H && !startsWith(first, end, "http"))) {
            from = first;
        } else if (kind == AfterEqual::Quote) {
            from = first + 1;
        } else {
            if (kind != AfterEqual::LineEnd) drop();
            return first;
        }
        state = State::Capture;
        return first + 1;
    };

    while (p < end) {
        switch (state) {
            case State::Idle: {
                if (*p != '=') {
                    p = static_cast<const char*>(std::memchr(p, '=', size_t(end - p)));
                    if (!p) return stop(end);
                }
                const char* const next = open(p);
                if (!next) return stop(p);
                p = next;
                break;
            }
            case State::Capture: {
                // The text so far is [from, y); each of these bytes ends it or may.
                const char* const y = events.next(p);
                if (y == end) {
                    p = end;
                } else if (*y == '=') {
                    drop();  // and the "=" may start the next capture at once
                    const char* const next = open(y);
                    if (!next) return stop(y);
                    p = next;
                } else if (*y == '>') {
                    drop();
                    p = y + 1;
                } else if (*y == '\r') {
                    if (y + 1 == end && !pageEnds) return stop(y);  // a line feed may follow
                    keep(from, y);
                    holding = overlong_ || !held_.isEmpty();
                    state = holding ? State::Carry : State::Idle;
                    p = endLine(y, end);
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
                        const char* const next = open(p);
                        if (!next) return stop(p);
                        p = next;
                    } else if (*p == '\r') {
                        if (p + 1 == end && !pageEnds) return stop(p);
                        p = endLine(p, end);
                        break;
                    } else {
                        ++p;
                    }
                    lineStart_ = false;
                    break;
                }
                const char* const y = events.next(p);
                if (y == end) {
                    p = end;
                } else if (*y == '=') {
                    drop();
                    p = y;
                } else if (*y == '\r') {
                    if (y + 1 == end && !pageEnds) return stop(y);
                    p = endLine(y, end);
                } else if (*y == 'h' && end - y < 4 && !pageEnds) {
                    return stop(y);
                } else if (startsWith(y, end, "http")) {
                    drop();
                    p = y + 4;
                } else {
                    p = y + 1;  // a ">" or ".jpg" means nothing here
                }
                break;
            }
        }
    }
    return stop(end);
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

QString pictureAddress(const QString& pageAddress, const QByteArray& link) {
    QUrl base(pageAddress.trimmed(), QUrl::TolerantMode);
    if (base.scheme().isEmpty()) base = QUrl(QStringLiteral("http://") + pageAddress.trimmed());
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(link);
    if (utf8.hasError()) text = QString::fromLatin1(link);
    const QUrl reference(text + QStringLiteral(".jpg"), QUrl::TolerantMode);
    return base.resolved(reference).toString(QUrl::FullyEncoded);
}

}  // namespace engine

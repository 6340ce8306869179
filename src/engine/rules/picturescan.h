#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

namespace engine {

// Finds the pictures a saved page links to by a relative ".jpg" address.
//
// The page is read as lines: a line ends at a carriage return, alone or
// followed by a line feed; a bare line feed is an ordinary character. In each
// line an "=" starts a capture and the text after it is collected until
// ".jpg" follows (a link found) or the capture is dropped: at a ">" or another
// "=", or when "http" follows (absolute addresses are not followed). A quoted
// value skips its quote; an unquoted one is captured whole. The captured text
// carries over to the next line; only the capture itself ends with the line.
//
// Bytes may be fed in blocks of any size, so a page of any length is scanned
// with a few bytes of look-ahead; a capture longer than kMaxLink bytes is no
// link and is dropped when its ".jpg" comes.
//
// The cost is linear in the page: the scanner searches for what can change
// anything (an "=" when nothing is captured; ">", "=", the line end, "http"
// and ".jpg" while capturing) rather than stepping through every byte, and a
// capture is kept as a range of the block until the block or the line ends.
class PictureScanner {
public:
    static constexpr qsizetype kMaxLink = 64 * 1024;

    // Page bytes as they are read; returns the links completed in them, in order.
    QList<QByteArray> feed(QByteArrayView block);
    // End of the page: its last line ends here.
    QList<QByteArray> finish();

private:
    enum class State : unsigned char {
        Idle,     // nothing captured
        Capture,  // after an "=", on its line
        Carry,    // the line of a capture ended; its text waits for an "=" starting a line
    };

    const char* scan(const char* p, const char* end, bool pageEnds, QList<QByteArray>& found);
    const char* endLine(const char* cr, const char* end);
    void keep(const char* from, const char* to);

    State state_ = State::Idle;
    bool lineStart_ = true;  // Carry: the next byte is the first of a line
    bool overlong_ = false;  // the capture grew past kMaxLink; its bytes are forgotten
    QByteArray held_;        // captured text from earlier blocks and lines
    char pending_[8];        // undecided bytes at the end of the last block: at most 4
    qsizetype pendingSize_ = 0;
};

// The address of a found picture: link + ".jpg" resolved against the page
// address as a browser resolves a relative reference. For a plain relative
// path that is the page's folder followed by the link.
QString pictureAddress(const QString& pageAddress, const QByteArray& link);

}  // namespace engine

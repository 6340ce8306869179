#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

namespace scheduler {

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
class PictureScanner {
public:
    static constexpr qsizetype kMaxLink = 64 * 1024;

    // Page bytes as they are read; returns the links completed in them, in order.
    QList<QByteArray> feed(QByteArrayView block);
    // End of the page: its last line ends here.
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

// The address of a found picture: link + ".jpg" resolved against the page
// address as a browser resolves a relative reference. For a plain relative
// path that is the page's folder followed by the link.
QString pictureAddress(const QString& pageAddress, const QByteArray& link);

}  // namespace scheduler

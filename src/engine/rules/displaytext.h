#pragma once

#include <QString>
#include <QtGlobal>

// Texts of the status display and the event log.
namespace engine {

// A byte count in " Kb", " Mb" or " Gb": the value's decimal text with a sign
// position (a blank when not negative), cut to its first 4 characters.
// 1536 -> " 1.5 Kb", 1024000 -> " 100 Kb", 3145728 -> " 3 Mb".
QString sizeText(qint64 bytes);

// The speed shown once a second, in Kb/s.
struct SpeedTexts {
    bool busy = false;  // data flowed during the last second
    QString line;       // MainWindow's speed line: "Speed: " + 4 characters + " Kb/s"
    QString caption;    // MainWindow's caption: "KAVO 1000 Kb/s"
    QString bar;        // the drop bar: "1000 Kb/s"
};
SpeedTexts speedTexts(qint64 speedKb);  // zero or negative shows 0

// A text that stays on the one line it is written on: each control character
// in it (line breaks included, and the Unicode line and paragraph separators)
// percent-encoded, byte by byte of its UTF-8 form ("\r\n" -> "%0D%0A").
QString oneLine(const QString& text);

// One line of downloads.log, without its line end:
// "OK    " or "ERROR " + date + " " + time + "  " + address, the address as
// oneLine writes it, so a stored address can never forge a line of its own.
QString logLine(bool ok, const QString& date, const QString& time, const QString& address);

}  // namespace engine

#pragma once

// Helpers shared by the fuzzers: texts made from raw bytes, and a private
// HOME and settings folder so nothing of the user's is read or written.

#include <fuzzer/FuzzedDataProvider.h>

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzztext {

// Text as it can reach a rule: typed or pasted (any UTF-16, lone surrogates
// included), read from a page (UTF-8, possibly invalid) or from an old file (Latin-1).
inline QString decode(const std::string& bytes, unsigned char how) {
    switch (how % 3) {
        case 0:
            return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
        case 1:
            return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
        default:
            return QString(reinterpret_cast<const QChar*>(bytes.data()),
                           qsizetype(bytes.size() / 2));
    }
}

inline QString takeText(FuzzedDataProvider& in, size_t maxBytes) {
    const unsigned char how = in.ConsumeIntegral<unsigned char>();
    return decode(in.ConsumeRandomLengthString(maxBytes), how);
}

inline QString restAsText(FuzzedDataProvider& in) {
    const unsigned char how = in.ConsumeIntegral<unsigned char>();
    return decode(in.ConsumeRemainingBytesAsString(), how);
}

// A property of the rule does not hold: report it as a crash, so libFuzzer
// keeps the input.
[[noreturn]] inline void broken(const char* what, const QString& input, const QString& got) {
    std::fprintf(stderr, "property broken: %s\n  input: %s\n  got:   %s\n", what,
                 input.toUtf8().toPercentEncoding("/\\:.=?&").constData(),
                 got.toUtf8().toPercentEncoding("/\\:.=?&").constData());
    std::abort();
}

// HOME, XDG_CONFIG_HOME and the working folder in a temporary folder, removed
// at exit.
inline QString privateHome() {
    static QTemporaryDir* dir = [] {
        auto* made = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/kavo-fuzz-XXXXXX"));
        const QString base = made->path();
        QDir(base).mkpath(QStringLiteral("home/work"));
        QDir(base).mkpath(QStringLiteral("config"));
        qputenv("HOME", QFile::encodeName(base + QStringLiteral("/home")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(base + QStringLiteral("/config")));
        QDir::setCurrent(base + QStringLiteral("/home/work"));
        std::atexit([] { delete dir; });
        return made;
    }();
    return dir->path() + QStringLiteral("/home");
}

}  // namespace fuzztext

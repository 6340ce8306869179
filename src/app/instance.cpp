/*
 * Keeps a single KAVO working in a folder, through a lock on the current folder whose holder also
 * answers calls. A --once round either takes the lock or gives up at once with kFolderHeld, and
 * then answers callers with "once". A windowed start loops: it takes the lock when it is free.
 * Otherwise it asks the holder and ends with 0 when a windowed holder answers. It keeps waiting
 * while a round answers, and gives up after 30 s of silence.
 */
#include "app/instance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <cstdio>

namespace app {

namespace {

// Answers of a holder.
const QByteArray kShown = "shown";
const QByteArray kNotShown = "not shown";
const QByteArray kRunningOnce = "once";

// A holder that neither answers nor goes away in this time is given up on.
constexpr int kSilentHolderMs = 30000;

void say(const QString& line) {
    std::fputs(qPrintable(QStringLiteral("kavo: ") + line + QLatin1Char('\n')), stderr);
}

}  // namespace

// The lock is bound to the folder that is current at construction. Any change of working folder,
// such as entering the data folder, must therefore happen before an Instance is made.
Instance::Instance() : lock_(QDir::currentPath()) {}

std::optional<int> Instance::holdFolder(bool once, const ShowWindows& showWindows) {
    const QString folder = QDir::toNativeSeparators(lock_.folder());
    if (once) {
        if (!lock_.tryHold()) {
            say(QStringLiteral("another KAVO holds %1; nothing done").arg(folder));
            return kFolderHeld;
        }
        lock_.listen([] { return kRunningOnce; });
        return std::nullopt;
    }

    bool toldWaiting = false;
    QElapsedTimer silence;
    silence.start();
    for (;;) {
        if (lock_.tryHold()) {
            lock_.listen([showWindows] { return showWindows() ? kShown : kNotShown; });
            return std::nullopt;
        }
        // call waits up to 2000 ms. An empty or unknown answer falls through to the silence check
        // below.
        const QByteArray answer = lock_.call(2000);
        if (answer == kShown || answer == kNotShown) {
            say(answer == kShown
                    ? QStringLiteral("KAVO already runs in %1: its drop bar and main window are "
                                     "shown")
                          .arg(folder)
                    : QStringLiteral("KAVO already runs in %1").arg(folder));
            return 0;
        }
        if (answer == kRunningOnce) {
            // Each "once" answer restarts the silence timer. A round that keeps answering is
            // therefore waited for however long it runs, and the waiting line is printed only
            // once.
            silence.restart();
            if (!toldWaiting)
                say(QStringLiteral("a round runs in %1; KAVO starts when it ends").arg(folder));
            toldWaiting = true;
        } else if (silence.hasExpired(kSilentHolderMs)) {
            say(QStringLiteral("another KAVO holds %1 and does not answer").arg(folder));
            return kFolderHeld;
        }
        QThread::msleep(200);
    }
}

}  // namespace app

/*
 * Gives each test process a throwaway folder tree and points the environment at it. enter()
 * creates a temporary root holding home, config, runtime and work folders, sets HOME and the XDG
 * variables to them, defaults Qt to the offscreen platform and makes work/ current. It also
 * registers an exit handler that leaves and deletes the tree. Every path function builds on
 * root(), so enter() must run before any of them.
 */
#include "support/sandbox.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>

#include "platform/settings.h"

namespace sandbox {

namespace {
QTemporaryDir* rootDir = nullptr;
int workCounter = 0;

void setEnv(const char* name, const QString& value) {
    qputenv(name, QFile::encodeName(value));
}
}  // namespace

void enter() {
    // A second call returns at once, so the environment and the exit handler are set up only once
    // per process.
    if (rootDir) return;
    rootDir = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/kavo-test-XXXXXX"));
    // Any non-empty KAVO_KEEP_SANDBOX keeps the tree on disk after the process ends.
    rootDir->setAutoRemove(qEnvironmentVariableIsEmpty("KAVO_KEEP_SANDBOX"));
    const QString base = rootDir->path();
    for (const char* sub : {"home", "config", "runtime", "work"}) QDir(base).mkpath(QString::fromLatin1(sub));
    // Owner read, write and execute only, which is mode 0700.
    QFile::setPermissions(base + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    setEnv("HOME", home());
    setEnv("XDG_CONFIG_HOME", configHome());
    setEnv("XDG_RUNTIME_DIR", base + QStringLiteral("/runtime"));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) setEnv("QT_QPA_PLATFORM", QStringLiteral("offscreen"));
    QDir::setCurrent(workDir());
    std::atexit([] {
        // The current folder is moved out of the tree before the tree is deleted.
        QDir::setCurrent(QDir::tempPath());
        delete rootDir;
        rootDir = nullptr;
    });
}

// rootDir is null until enter() has run.
QString root() { return rootDir->path(); }
QString home() { return root() + QStringLiteral("/home"); }
QString configHome() { return root() + QStringLiteral("/config"); }
QString workDir() { return root() + QStringLiteral("/work"); }

QString freshWorkDir() {
    // The counter only grows, so the folders are work1, work2 and so on, never reused, and never
    // the same as work/.
    const QString dir = root() + QStringLiteral("/work%1").arg(++workCounter);
    QDir().mkpath(dir);
    QDir::setCurrent(dir);
    return dir;
}

QString settingsFile() {
    return configHome() + QLatin1Char('/') + platform::kSettingsApp + QStringLiteral(".ini");
}

void clearSettings() {
    QDir config(configHome());
    // Only .ini files directly inside configHome are removed.
    for (const QString& name : config.entryList({QStringLiteral("*.ini")}, QDir::Files))
        config.remove(name);
}

}  // namespace sandbox

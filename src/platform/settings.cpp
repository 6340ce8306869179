#include "platform/settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace platform {

namespace {

QString configHome() {
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!xdg.isEmpty()) return xdg;
    return QDir::homePath() + QStringLiteral("/.config");
}

// A file that cannot be read, or whose content is malformed, reads as empty.
// One that cannot be written is read all the same.
bool readable(const QSettings& store) {
    return store.status() == QSettings::NoError || store.status() == QSettings::AccessError;
}

// Whether what was changed through store reached the file. A malformed file
// leaves its format error behind even when the write after it worked; a
// change Qt could not write stays waiting, and a second look tries it again.
bool written(const QSettings& store) {
    if (store.status() != QSettings::FormatError) return store.status() == QSettings::NoError;
    const QSettings again(store.fileName(), QSettings::IniFormat);
    return again.status() == QSettings::NoError;
}

QString plainText(const QVariant& value) {
    if (!value.isValid() || value.typeId() != QMetaType::QString) return QString();
    return value.toString();
}

}  // namespace

QString settingsFilePath(const QString& app) {
    return configHome() + QLatin1Char('/') + app + QStringLiteral(".ini");
}

QString GetSetting(const QString& app, const QString& section, const QString& key) {
    // A fresh QSettings per call: the path follows the environment, and a
    // value written by another window is seen at once.
    QSettings store(settingsFilePath(app), QSettings::IniFormat);
    if (!readable(store)) return QString();
    return plainText(store.value(section + QLatin1Char('/') + key));
}

QList<QPair<QString, QString>> GetAllSettings(const QString& app, const QString& section) {
    QSettings store(settingsFilePath(app), QSettings::IniFormat);
    QList<QPair<QString, QString>> entries;
    if (!readable(store)) return entries;
    store.beginGroup(section);
    for (const QString& key : store.childKeys()) {
        const QString value = plainText(store.value(key));
        if (!value.isEmpty()) entries.append({key, value});
    }
    return entries;
}

bool SaveSetting(const QString& app, const QString& section, const QString& key,
                 const QString& value) {
    const QString path = settingsFilePath(app);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSettings store(path, QSettings::IniFormat);
    const QString name = section + QLatin1Char('/') + key;
    const QVariant before = store.value(name);
    store.setValue(name, value);
    store.sync();
    if (written(store)) return true;
    // Qt keeps a change it could not write, shows it to every reader of the
    // file and writes it with the next save that succeeds: the change goes.
    if (before.isValid())
        store.setValue(name, before);
    else
        store.remove(name);
    return false;
}

bool RemoveSetting(const QString& app, const QString& section, const QString& key) {
    const QString path = settingsFilePath(app);
    if (!QFileInfo::exists(path)) return true;
    QSettings store(path, QSettings::IniFormat);
    store.remove(section + QLatin1Char('/') + key);
    store.sync();
    return written(store);
}

}  // namespace platform

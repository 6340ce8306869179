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
    if (store.status() != QSettings::NoError) return QString();
    return plainText(store.value(section + QLatin1Char('/') + key));
}

QList<QPair<QString, QString>> GetAllSettings(const QString& app, const QString& section) {
    QSettings store(settingsFilePath(app), QSettings::IniFormat);
    QList<QPair<QString, QString>> entries;
    if (store.status() != QSettings::NoError) return entries;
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
    store.setValue(section + QLatin1Char('/') + key, value);
    store.sync();
    return store.status() == QSettings::NoError;
}

bool RemoveSetting(const QString& app, const QString& section, const QString& key) {
    const QString path = settingsFilePath(app);
    if (!QFileInfo::exists(path)) return true;
    QSettings store(path, QSettings::IniFormat);
    store.remove(section + QLatin1Char('/') + key);
    store.sync();
    return store.status() == QSettings::NoError;
}

}  // namespace platform

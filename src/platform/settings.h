#pragma once

#include <QList>
#include <QPair>
#include <QString>

// Per-user settings: one INI file per application name under
// $XDG_CONFIG_HOME (or ~/.config), addressed by section and key.
// Unreadable or malformed files read as empty.
namespace platform {

// The application name the program keeps its settings under; its INI file is
// named after it.
inline const QString kSettingsApp = QStringLiteral("VU 6 Zuzizezu Daru");

QString settingsFilePath(const QString& app);
QString GetSetting(const QString& app, const QString& section, const QString& key);
// False when the value could not be stored: the file or its folder cannot be
// written, or the file cannot be read to keep what else it holds.
bool SaveSetting(const QString& app, const QString& section, const QString& key,
                 const QString& value);
// Removes a key; true when it is gone (or never was there).
bool RemoveSetting(const QString& app, const QString& section, const QString& key);
// Every key of a section with its value, sorted by key; values that are not
// plain text read as absent, as in GetSetting.
QList<QPair<QString, QString>> GetAllSettings(const QString& app, const QString& section);

}  // namespace platform

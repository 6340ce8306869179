#pragma once

#include <QString>

// Per-user settings: one INI file per application name under
// $XDG_CONFIG_HOME (or ~/.config), addressed by section and key.
// Unreadable or malformed files read as empty.
namespace platform {

QString settingsFilePath(const QString& app);
QString GetSetting(const QString& app, const QString& section, const QString& key);
void SaveSetting(const QString& app, const QString& section, const QString& key,
                 const QString& value);

}  // namespace platform

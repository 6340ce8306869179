#include "schedule/lastround.h"

#include "platform/files.h"
#include "platform/filesystem.h"
#include "platform/settings.h"
#include "schedule/ownfiles.h"
#include "schedule/schedule.h"

namespace schedule {

namespace {

// A stamp and its line end; anything longer is no record of ours.
constexpr qint64 kMostBytes = 64;

QString earlierRecord() {
    return platform::GetSetting(kSettingsApp, kOptionsSection, kLastRoundKey);
}

}  // namespace

QString lastRound() {
    if (!platform::FileSystem::FileExists(ownfiles::kLastRoundFile)) return earlierRecord();
    try {
        platform::FileReader file(ownfiles::kLastRoundFile);
        return QString::fromUtf8(file.read(kMostBytes)).trimmed();
    } catch (const platform::FsError&) {
        return QString();  // unreadable: nothing is caught up, the next round writes it again
    }
}

bool recordLastRound(const QString& stamp) {
    try {
        platform::AtomicWriter file(ownfiles::kLastRoundFile);
        file.write((stamp + QLatin1Char('\n')).toUtf8());
        file.commit();
    } catch (const platform::FsError&) {
        return false;
    }
    if (!earlierRecord().isEmpty())
        platform::RemoveSetting(kSettingsApp, kOptionsSection, kLastRoundKey);
    return true;
}

}  // namespace schedule

#include "support/hostfiles.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace sandbox {

QByteArray readBytes(const QString& hostPath) {
    QFile file(hostPath);
    if (!file.open(QIODevice::ReadOnly)) return QByteArray();
    return file.readAll();
}

void writeBytes(const QString& hostPath, const QByteArray& bytes) {
    QFile file(hostPath);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(bytes);
}

QStringList entriesOf(const QString& hostFolder) {
    return QDir(hostFolder)
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                   QDir::Name);
}

int openDescriptorsTo(const QString& hostPath) {
    const QString target = QFileInfo(hostPath).canonicalFilePath();
    int count = 0;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& fd :
         fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        if (QFileInfo(fds.filePath(fd)).symLinkTarget() == target) ++count;
    }
    return count;
}

namespace {
constexpr unsigned kModeCapabilities =
    (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER);

bool capabilities(__user_cap_data_struct (&data)[2], bool set) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return syscall(set ? SYS_capset : SYS_capget, &header, data) == 0;
}
}  // namespace

ModesEnforced::ModesEnforced() {
    if (geteuid() != 0) {
        active_ = true;
        return;
    }
    __user_cap_data_struct data[2] = {};
    if (!capabilities(data, false)) return;
    savedEffective_ = data[0].effective;
    data[0].effective &= ~kModeCapabilities;
    dropped_ = capabilities(data, true);
    active_ = dropped_;
}

ModesEnforced::~ModesEnforced() {
    if (!dropped_) return;
    __user_cap_data_struct data[2] = {};
    if (!capabilities(data, false)) return;
    data[0].effective = savedEffective_;
    capabilities(data, true);
}

}  // namespace sandbox

#include "platform/inet.h"

// Placeholder until the transfer control lands.
namespace platform {
struct Inet::Private {};
Inet::Inet(QObject* parent) : QObject(parent), d(new Private) {}
Inet::~Inet() = default;
void Inet::Execute(const QString&, const QString&) { throw InetError("not built"); }
QString Inet::GetHeader(const QString&) const { return {}; }
QByteArray Inet::GetChunk(int) { return {}; }
void Inet::Cancel() {}
bool Inet::StillExecuting() const { return false; }
QString Inet::errorText() const { return {}; }
QByteArray Inet::OpenURL(const QString&) { throw InetError("not built"); }
void Inet::setTimeoutSeconds(int) {}
int Inet::timeoutSeconds() const { return 60; }
}  // namespace platform

/*
 * Gathers facts about this workstation and turns them into the one-line texts of the info menu.
 * Host facts come from environment variables, the machine's host name and, for the workgroup, the
 * Samba configuration. Disk figures come from QStorageInfo, and the mail link is built with QUrl.
 * The overloads that take plain values format their texts without touching the system.
 */
#include "app/info.h"

#include <QFile>
#include <QHostInfo>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QSysInfo>
#include <QUrl>
#include <QUrlQuery>

namespace tarvo::app {

namespace {
QString workgroupName() {
    // The environment variable wins; next comes the first workgroup line of smb.conf, matched
    // case-insensitively at the start of any line; otherwise the fixed default.
    const QString fromEnv = qEnvironmentVariable("USERDOMAIN");
    if (!fromEnv.isEmpty()) {
        return fromEnv;
    }
    QFile smb(QStringLiteral("/etc/samba/smb.conf"));
    if (smb.open(QIODevice::ReadOnly)) {
        // Static, so the pattern is compiled only once per process.
        static const QRegularExpression re(QStringLiteral("^\\s*workgroup\\s*=\\s*(\\S+)"),
                                           QRegularExpression::CaseInsensitiveOption |
                                               QRegularExpression::MultilineOption);
        const auto m = re.match(QString::fromUtf8(smb.readAll()));
        if (m.hasMatch()) {
            return m.captured(1);
        }
    }
    return QStringLiteral("WORKGROUP");
}
}  // namespace

HostInfo currentHost() {
    // USER comes first and USERNAME is the fallback; if both are empty, the name is empty.
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty()) {
        user = qEnvironmentVariable("USERNAME");
    }
    return HostInfo{QSysInfo::machineHostName(), user, workgroupName()};
}

QString ipAddressMessage(const QString& resolvedAddress) {
    return QStringLiteral("IP cim: ") +
           (resolvedAddress.isEmpty() ? QStringLiteral("0.0.0.0") : resolvedAddress);
}

QString ipAddressMessage() {
    // Blocks while the local name is resolved; the first IPv4 address is used and IPv6 addresses
    // are skipped.
    const QHostInfo info = QHostInfo::fromName(QHostInfo::localHostName());
    QString address;
    for (const QHostAddress& a : info.addresses()) {
        if (a.protocol() == QAbstractSocket::IPv4Protocol) {
            address = a.toString();
            break;
        }
    }
    return ipAddressMessage(address);
}

QString utcTimeMessage(const QDateTime& now) {
    return now.toUTC().toString(QStringLiteral("yyyy.MM.dd hh:mm:ss")) + QStringLiteral(" UTC");
}

QString workgroupMessage(const HostInfo& host) {
    return QStringLiteral("Workgroup: ") + host.workgroup + QStringLiteral(" Gépnév: ") +
           host.computerName + QStringLiteral(" Felhasználó: ") + host.osUserName;
}

DiskSpace diskSpaceOf(qint64 totalBytes, qint64 freeBytes, const QString& root) {
    // Both figures are rounded down separately: 5 000 000 000 bytes total and 1 500 000 000 free
    // give used 3 and free 1.
    constexpr qint64 unit = 1024LL * 1000000LL;
    return DiskSpace{(totalBytes - freeBytes) / unit, freeBytes / unit, root};
}

DiskSpace diskSpace(const QString& path) {
    const QStorageInfo s(path);
    return diskSpaceOf(s.bytesTotal(), s.bytesAvailable(), s.rootPath());
}

QString makerMailLink(const QString& programName, const QString& address) {
    // The query is fully percent-encoded, so spaces in the program name and the accented body text
    // survive in the link.
    QUrl url(QStringLiteral("mailto:") + address);
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("subject"), programName);
    q.addQueryItem(QStringLiteral("body"), QStringLiteral("Üzenet:"));
    url.setQuery(q);
    return url.toString(QUrl::FullyEncoded);
}

}  // namespace tarvo::app

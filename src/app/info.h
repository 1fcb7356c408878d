#pragma once

#include <QDateTime>
#include <QString>

namespace tarvo::app {

// What the operating system tells about this workstation.
struct HostInfo {
    QString computerName;
    QString osUserName;
    QString workgroup;
};
HostInfo currentHost();

// "IP cim: " and the address this computer's own name resolves to.
QString ipAddressMessage();
QString ipAddressMessage(const QString& resolvedAddress);
// The current date and time in UTC.
QString utcTimeMessage(const QDateTime& now);
// "Workgroup: ... Gépnév: ... Felhasználó: ..."
QString workgroupMessage(const HostInfo& host);

// Used and free space of a drive in units of 1024 × 1 000 000 bytes,
// rounded down.
struct DiskSpace {
    qint64 used = 0;
    qint64 free = 0;
    QString root;
};
DiskSpace diskSpace(const QString& path);
DiskSpace diskSpaceOf(qint64 totalBytes, qint64 freeBytes, const QString& root);

// The mail to the maker: address, subject and body as a mailto link.
QString makerMailLink(const QString& programName, const QString& address);

}  // namespace tarvo::app

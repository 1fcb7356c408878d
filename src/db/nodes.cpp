/*
 * Turns a host setting that may list several servers into per-node connection parameters and opens
 * the first usable one. With several nodes, a node that answers but is a cluster member not ready
 * for work, with wsrep_ready not ON, is closed and skipped. A single node is opened without that
 * check. The reasons from all failed nodes are joined into one error.
 */
#include "db/nodes.h"

namespace tarvo::db {

namespace {
// The value of the first row of a SHOW VARIABLES / SHOW STATUS; empty when
// the server does not know the name.
QString shown(Connection& connection, const QByteArray& statement) {
    const ResultSet r = connection.execute(statement);
    return r.ok() && r.lastRec() >= 1 ? r.value(1, 2).toString() : QString();
}
}  // namespace

// Example: "db1:3307, /run/mysqld/mysqld.sock, db2" gives db1 on port 3307, the socket with no
// host, and db2 on the given port. If the text after the last colon is not a number, the whole
// part is the host; a parsed port outside 1..65535 falls back to the given one. A host with no
// comma returns params unchanged.
QList<ConnectParams> serverNodes(const ConnectParams& params) {
    if (!params.host.contains(u',')) {
        return {params};
    }
    QList<ConnectParams> nodes;
    for (const QString& part : params.host.split(u',', Qt::SkipEmptyParts)) {
        const QString text = part.trimmed();
        if (text.isEmpty()) {
            continue;
        }
        ConnectParams node = params;
        node.socket.clear();
        if (text.startsWith(u'/')) {
            node.host.clear();
            node.socket = text;
        } else if (const qsizetype colon = text.lastIndexOf(u':'); colon > 0) {
            bool ok = false;
            const uint port = text.mid(colon + 1).toUInt(&ok);
            node.host = ok ? text.left(colon) : text;
            node.port = ok && port > 0 && port < 65536 ? port : params.port;
        } else {
            node.host = text;
        }
        nodes.append(node);
    }
    return nodes.isEmpty() ? QList<ConnectParams>{params} : nodes;
}

QString nodeName(const ConnectParams& node) {
    if (!node.socket.isEmpty()) {
        return node.socket;
    }
    // Port 3306 is left out, so a node reads as "db1" or "db1:3307".
    return node.port == 3306 ? node.host : node.host + u':' + QString::number(node.port);
}

bool isClusterNode(Connection& connection) {
    return shown(connection, "SHOW VARIABLES LIKE 'wsrep_on'")
               .compare(u"ON", Qt::CaseInsensitive) == 0;
}

// Returns the index of the opened node in serverNodes' list. When every node fails, the message
// reads "db1: ...; db2: ..." and carries the last node's code.
core::Result<int> openFirstNode(Connection& connection, const ConnectParams& params) {
    const QList<ConnectParams> nodes = serverNodes(params);
    if (nodes.size() == 1) {
        auto opened = connection.open(nodes.first());
        if (!opened) {
            return std::unexpected(opened.error());
        }
        return 0;
    }
    QStringList reasons;
    int lastCode = 0;
    for (int i = 0; i < nodes.size(); ++i) {
        auto opened = connection.open(nodes[i]);
        if (!opened) {
            reasons.append(nodeName(nodes[i]) + QStringLiteral(": ") + opened.error().message);
            lastCode = opened.error().code;
            continue;
        }
        // A node cut off from the others, or still catching up, refuses
        // work until it has joined again.
        if (isClusterNode(connection) && shown(connection, "SHOW STATUS LIKE 'wsrep_ready'")
                                                 .compare(u"ON", Qt::CaseInsensitive) != 0) {
            connection.close();
            reasons.append(nodeName(nodes[i]) +
                           QStringLiteral(": a fürt csomópontja nem kész a munkára"));
            lastCode = 1047;
            continue;
        }
        return i;
    }
    const QString text = reasons.join(QStringLiteral("; "));
    return core::fail(text, text, lastCode);
}

}  // namespace tarvo::db

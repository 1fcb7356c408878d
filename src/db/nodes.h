#pragma once

#include "core/result.h"
#include "db/connection.h"

#include <QList>

namespace tarvo::db {

// A server may be given as a list of nodes, the primary first and standbys
// after it, separated by commas: "db1, db2:3307, /run/mysqld/node3.sock".
// A node is a host with an optional port, or an absolute socket path. One
// server without a comma is a list of one.
QList<ConnectParams> serverNodes(const ConnectParams& params);

// How a node is shown to the clerk ("db2:3307", the socket path).
QString nodeName(const ConnectParams& node);

// Opens the first node of the list that answers and can take work (a
// cluster node that is not synced with the others cannot) and returns its
// position in the list. When none can, the error names each node's reason;
// a single server fails with its own reason.
core::Result<int> openFirstNode(Connection& connection, const ConnectParams& params);

// True when the open connection is on a node of a Galera cluster.
bool isClusterNode(Connection& connection);

}  // namespace tarvo::db

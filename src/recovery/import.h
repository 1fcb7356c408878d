#pragma once

#include "core/result.h"
#include "db/database.h"

#include <QString>
#include <functional>

namespace tarvo::recovery {

// The lock that keeps two imports apart across workstations.
inline constexpr char16_t kImportLockName[] = u"recovery_import";

struct ImportReport {
    qint64 created = 0;
};

// ONACTION_IMPORTNEWRECORDS' work: refreshes every subscriber's debt state
// (P_ft_status), then opens one case ("uj", dated the server's today) for
// every inactive subscriber in debt whose latest case (by datum, then id) is
// missing or in a status after which a new case is due ("behajtva" or an
// unknown one). The inserts are one transaction; a second import while one
// runs is refused with a message. phase is told the wait text.
core::Result<ImportReport> importDebtors(db::Database& db, const QString& userName,
                                         const std::function<void(const QString&)>& phase = {});

}  // namespace tarvo::recovery

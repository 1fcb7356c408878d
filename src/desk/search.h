#pragma once

#include "core/result.h"
#include "core/text_log.h"
#include "db/database.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace tarvo::desk {

// The filter modes of the desk's combo_szur, 1-based as the list shows them.
enum FilterMode {
    All = 1, Active, Paused, Ended, Blocked, PhoneSubscribers, DeactivatedPhones,
    InternetSubscribers, Balances, OpenFaults, QualityFaults, ByServiceLocation,
    InCampaign, OwnPrice, WithoutRate, NewNotActive, ManualBilling, PeriodicBilling
};
const QStringList& filterEntries();

// The seven search fields under the grid (sState ... sKieg).
struct SearchFields {
    QString state, id, name, town, street, houseNumber, extra;
};

struct SearchRequest {
    SearchFields fields;
    int mode = All;
    int limit = 300;
    bool showPayment = false;
};

struct Statement {
    QString text;
    db::Params params;
};

// The subscriber ids from first to last; contiguous when none is missing
// between them.
struct SubscriberIdSpan {
    qint64 first = 0, last = 0;
    bool contiguous = false;
};

// The statement of a search; no value when the grid must stay as it is
// (limit 0, or "-" in the extra field). The "by location" mode looks for
// locations without a subscriber only outside a contiguous id span.
std::optional<Statement> searchStatement(const SearchRequest& request, QDate today,
                                         const std::optional<QString>& upToName = std::nullopt,
                                         const std::optional<SubscriberIdSpan>& subscriberIds = std::nullopt);
// For browsing a mode without search texts: the statement that reads the
// name of the limit-th row in name order, which bounds the rows the full
// statement must sort (upToName). No value where the order is not by name.
std::optional<Statement> nameBoundStatement(const SearchRequest& request, QDate today);

// One row of GridPart.
struct GridRow {
    QString status, code, name, town, street, houseNumber, extra, billingCycle;
};
enum class RowTint { White, Periodic, Manual };
// The row's colour follows its subscriber's billing cycle.
RowTint rowTint(const GridRow& row);

// PULTGRID_FILL without the grid: runs the search; no value when the grid
// must stay. The "without rate" mode writes its statement to its own log.
core::Result<std::optional<QList<GridRow>>> runSearch(db::Database& db, const SearchRequest& request,
                                                      QDate today, core::TextLog* log = nullptr);

// "3 / 120 sor"; "0 / 120 sor" with nothing selected.
QString recordsLabel(int selectedRow, int rowCount);

// A LIKE pattern of the text with its wildcards matching literally ('!' is
// the escape character of the statements that use it).
QString likeContains(const QString& text);
QString likeStartsWith(const QString& text);

}  // namespace tarvo::desk

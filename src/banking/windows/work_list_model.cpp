/*
 * Supplies the two table models behind the bank deposit Work list and its archive, together with
 * the colour rules both share. Each model holds a QList of rows that reset replaces wholesale, and
 * data() maps a column to a row field for display while passing colour roles to colourRole, which
 * decides only from the row's status text and row number. depositCellColours picks a background
 * and a foreground in two separate status checks, and statusCellBackground colours the status
 * column for three duplicate decisions. WorkListModel can also replace one row through setRow and
 * count rows that carry a given status.
 */
#include "banking/windows/work_list_model.h"

#include "banking/status.h"
#include "core/formats.h"

#include <QBrush>

namespace tarvo::banking {

namespace {

// Ten captions; their count sets WorkListModel::columnCount, so data()'s cases 0–9 must stay in
// step with this list.
const QStringList kWorkHeaders{QStringLiteral("#"),      QStringLiteral("ID"),         QStringLiteral("Ügyfél"),
                               QStringLiteral("Összeg"), QStringLiteral("Dátum"),      QStringLiteral("Státusz"),
                               QStringLiteral("B#"),     QStringLiteral("Bank"),       QStringLiteral("Importálva"),
                               QStringLiteral("CSV Rekord...")};
// Eleven captions, with date and amount in the opposite order to the Work list; column 5 is still
// the status, so colourRole treats both tables alike.
const QStringList kArchiveHeaders{QStringLiteral("#"),      QStringLiteral("ID"),        QStringLiteral("Ügyfél"),
                                  QStringLiteral("Dátum"),  QStringLiteral("Összeg"),    QStringLiteral("Státusz"),
                                  QStringLiteral("B#"),     QStringLiteral("Bank"),      QStringLiteral("Importálva"),
                                  QStringLiteral("CSV Rekord"), QStringLiteral("File neve")};

// Statuses are kept as their display text, so a status is matched by comparing against statusText
// of the enum value.
bool is(const QString& status, DepositStatus s) {
    return status == statusText(s);
}

// Columns 1–4 take both colours from depositCellColours; column 5 takes only a background, and
// only when statusCellBackground returns a valid colour. Every other column and role returns an
// empty QVariant, so the view's default paint is used.
QVariant colourRole(const QString& status, int row, int column, int role) {
    if (column >= 1 && column <= 4) {
        const CellColours c = depositCellColours(status, row);
        return role == Qt::BackgroundRole ? QBrush(c.background) : QBrush(c.foreground);
    }
    if (column == 5 && role == Qt::BackgroundRole) {
        const QColor c = statusCellBackground(status);
        return c.isValid() ? QVariant(QBrush(c)) : QVariant();
    }
    return {};
}

}  // namespace

// The background is chosen by the first match: Unknown, Storno, a status starting with the UGIRO
// error prefix, or else a stripe by row parity (row 0 grey 240, row 1 white). The foreground is
// chosen independently, so an Unknown row gets dark red behind bright yellow text.
CellColours depositCellColours(const QString& status, int row) {
    CellColours c;
    if (is(status, DepositStatus::Unknown)) {
        c.background = QColor(128, 0, 0);
    } else if (is(status, DepositStatus::Storno)) {
        c.background = QColor(30, 30, 128);
    } else if (status.startsWith(QString::fromUtf16(kUgiroErrorPrefix))) {
        c.background = QColor(255, 200, 200);
    } else {
        c.background = row % 2 == 0 ? QColor(240, 240, 240) : QColor(255, 255, 255);
    }
    if (is(status, DepositStatus::Payment)) {
        c.foreground = QColor(200, 200, 0);
    } else if (is(status, DepositStatus::Identified)) {
        c.foreground = QColor(0, 128, 0);
    } else if (is(status, DepositStatus::Unknown)) {
        c.foreground = QColor(255, 255, 100);
    } else if (is(status, DepositStatus::Storno)) {
        c.foreground = QColor(255, 255, 60);
    } else {
        c.foreground = QColor(40, 40, 160);
    }
    return c;
}

// Only the three AlreadyPayed statuses get a colour; any other status returns a default QColor,
// which is invalid.
QColor statusCellBackground(const QString& status) {
    if (is(status, DepositStatus::AlreadyPayed)) {
        return QColor(128, 0, 0);
    }
    if (is(status, DepositStatus::AlreadyPayedButPayin)) {
        return QColor(30, 128, 30);
    }
    if (is(status, DepositStatus::AlreadyPayedButNo)) {
        return QColor(30, 30, 128);
    }
    return {};
}

int WorkListModel::rowCount(const QModelIndex& parent) const {
    // A flat table: any valid parent has no children.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int WorkListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(kWorkHeaders.size());
}

QVariant WorkListModel::data(const QModelIndex& index, int role) const {
    // The row bound check returns nothing for an index that is beyond the current row list.
    if (!index.isValid() || index.row() >= rows_.size()) {
        return {};
    }
    const WorkRow& r = rows_[index.row()];
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
            case 0: return QString::number(r.id);
            case 1: return r.subId;
            case 2: return r.caption;
            case 3: return r.amount;
            case 4: return r.date;
            case 5: return r.status;
            case 6: return QString::number(r.bankId);
            case 7: return r.bank;
            case 8: return r.created;
            case 9: return r.line;
            default: return {};
        }
    }
    // Only the amount column is right-aligned; the archive model sets no alignment.
    if (role == Qt::TextAlignmentRole && index.column() == 3) {
        return int(Qt::AlignRight | Qt::AlignVCenter);
    }
    if (role == Qt::BackgroundRole || role == Qt::ForegroundRole) {
        return colourRole(r.status, index.row(), index.column(), role);
    }
    return {};
}

QVariant WorkListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Sections past the caption list, and vertical headers, fall back to the base class.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < kWorkHeaders.size()) {
        return kWorkHeaders[section];
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

// Views drop their current index and selection on a reset, so callers reselect afterwards.
void WorkListModel::reset(QList<WorkRow> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

// No bounds check: r must be an existing row. dataChanged spans every column so both the text and
// the status colours repaint.
void WorkListModel::setRow(int r, const WorkRow& row) {
    rows_[r] = row;
    emit dataChanged(index(r, 0), index(r, columnCount() - 1));
}

// Exact text match; a status carrying extra text, such as an error prefix followed by details, is
// not counted under the bare prefix.
int WorkListModel::count(const QString& status) const {
    int n = 0;
    for (const WorkRow& r : rows_) {
        n += r.status == status ? 1 : 0;
    }
    return n;
}

int ArchiveModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ArchiveModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(kArchiveHeaders.size());
}

QVariant ArchiveModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_.size()) {
        return {};
    }
    const ArchiveRow& r = rows_[index.row()];
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
            case 0: return QString::number(r.id);
            // A subId of zero or below shows as an empty cell.
            case 1: return r.subId > 0 ? QString::number(r.subId) : QString();
            case 2: return r.customer;
            case 3: return core::dateText(r.date);
            // The amount is shown as the whole number returned by roundedForint.
            case 4: return QString::number(r.amount.roundedForint());
            case 5: return r.status;
            case 6: return QString::number(r.bankId);
            case 7: return r.bank;
            case 8: return r.created;
            case 9: return r.line;
            case 10: return r.fileName;
            default: return {};
        }
    }
    if (role == Qt::BackgroundRole || role == Qt::ForegroundRole) {
        return colourRole(r.status, index.row(), index.column(), role);
    }
    return {};
}

QVariant ArchiveModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < kArchiveHeaders.size()) {
        return kArchiveHeaders[section];
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

void ArchiveModel::reset(QList<ArchiveRow> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

}  // namespace tarvo::banking

#include "moc_work_list_model.cpp"

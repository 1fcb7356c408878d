#pragma once

#include "banking/lookups.h"
#include "banking/worklist.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QList>

namespace tarvo::banking {

// The colours of the Work list and the archive: cells 2–5 by status, the
// status cell by the duplicate decisions.
struct CellColours {
    QColor background;
    QColor foreground;
};
CellColours depositCellColours(const QString& status, int row);
// The status cell's background; invalid when it keeps the grid's.
QColor statusCellBackground(const QString& status);

// Grid_BankDepositsTable's rows behind a view, so that a long list scrolls
// and repaints without a widget per cell.
class WorkListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void reset(QList<WorkRow> rows);
    const QList<WorkRow>& rows() const { return rows_; }
    const WorkRow& row(int r) const { return rows_[r]; }
    void setRow(int r, const WorkRow& row);
    int count(const QString& status) const;

private:
    QList<WorkRow> rows_;
};

// Grid_ArchiveBankDepositsTable's rows.
class ArchiveModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void reset(QList<ArchiveRow> rows);
    const ArchiveRow& row(int r) const { return rows_[r]; }

private:
    QList<ArchiveRow> rows_;
};

}  // namespace tarvo::banking

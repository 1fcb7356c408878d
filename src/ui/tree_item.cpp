/*
 * Stores a tree item's kind letter and row id in two custom data roles of column 0, and reads them
 * back with the column-0 text.
 */
#include "ui/tree_item.h"

#include <QTreeWidgetItem>

namespace tarvo::ui {

namespace {
constexpr int kKindRole = Qt::UserRole + 1;
constexpr int kIdRole = Qt::UserRole + 2;
}  // namespace

void setTreeItemRef(QTreeWidgetItem* item, QChar kind, qint64 id) {
    item->setData(0, kKindRole, QString(kind));
    item->setData(0, kIdRole, id);
}

std::optional<TreeItemRef> treeItemRef(const QTreeWidgetItem* item) {
    if (!item) {
        return std::nullopt;
    }
    const QString kind = item->data(0, kKindRole).toString();
    // A kind that is absent or not exactly one character yields nothing.
    if (kind.size() != 1) {
        return std::nullopt;
    }
    return TreeItemRef{kind.front(), item->data(0, kIdRole).toLongLong(), item->text(0)};
}

}  // namespace tarvo::ui

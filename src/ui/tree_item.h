#pragma once

#include <QChar>
#include <QString>
#include <optional>

class QTreeWidgetItem;

namespace tarvo::ui {

// What a tree item stands for: its kind letter ("H" a service location, "C"
// a rate, "P" a phone, "B" a box), the row's id and the shown text. The kind
// and id live in the item's data roles, so no window parses a caption.
struct TreeItemRef {
    QChar kind;
    qint64 id = 0;
    QString text;
};

void setTreeItemRef(QTreeWidgetItem* item, QChar kind, qint64 id);
// Nothing for an item without a kind (the root, a group header).
std::optional<TreeItemRef> treeItemRef(const QTreeWidgetItem* item);

}  // namespace tarvo::ui

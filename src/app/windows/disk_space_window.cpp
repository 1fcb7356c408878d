/*
 * Shows the used and free space of one drive as a fixed-size modal dialog: two coloured labels
 * carry the figures, and the painted pie uses the same blue and magenta so the two can be matched.
 * Escape rejects the dialog.
 */
#include "app/windows/disk_space_window.h"

#include "ui/named.h"

#include <QLabel>
#include <QPainter>
#include <QShortcut>
#include <QVBoxLayout>

namespace tarvo::app {

DiskSpaceWindow::DiskSpaceWindow(DiskSpace space, QWidget* parent)
    : QDialog(parent), space_(std::move(space)) {
    setObjectName(QStringLiteral("Win_1"));
    setWindowTitle(space_.root);
    setFixedSize(260, 260);
    setModal(true);
    auto* used = ui::named<QLabel>("Foglalt", QStringLiteral("Foglalt terület: %1").arg(space_.used));
    used->setStyleSheet(QStringLiteral("color: blue;"));
    auto* free = ui::named<QLabel>("Szabad", QStringLiteral("Szabad terület: %1").arg(space_.free));
    free->setStyleSheet(QStringLiteral("color: magenta;"));
    auto* layout = new QVBoxLayout(this);
    layout->addStretch(1);
    layout->addWidget(used);
    layout->addWidget(free);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QDialog::reject);
}

void DiskSpaceWindow::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF pie(55, 10, 150, 150);
    const qint64 total = space_.used + space_.free;
    // drawPie measures angles in sixteenths of a degree, so 5760 is a full circle. For example,
    // used 30 and free 90 give 5760*30/120 = 1440, a quarter circle. When total is zero the used
    // slice is empty and the whole pie is magenta.
    const int usedSpan = total > 0 ? static_cast<int>(5760 * space_.used / total) : 0;
    p.setBrush(Qt::blue);
    // 90*16 starts the used slice at twelve o'clock, and the free slice continues from where it
    // ends.
    p.drawPie(pie, 90 * 16, usedSpan);
    p.setBrush(Qt::magenta);
    p.drawPie(pie, 90 * 16 + usedSpan, 5760 - usedSpan);
}

}  // namespace tarvo::app

#include "moc_disk_space_window.cpp"

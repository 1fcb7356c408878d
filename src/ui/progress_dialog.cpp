/*
 * Wraps a window-modal QProgressDialog that shows at once and lets events through on each update,
 * while the work polls cancelRequested between steps.
 */
#include "ui/progress_dialog.h"

#include <QCoreApplication>
#include <QPushButton>

namespace tarvo::ui {

ProgressDialog::ProgressDialog(QWidget* parent, const QString& title, bool cancellable)
    : dialog_(new QProgressDialog(parent)) {
    dialog_->setObjectName(QStringLiteral("ProgressDialog"));
    dialog_->setWindowTitle(title);
    dialog_->setWindowModality(Qt::WindowModal);
    dialog_->setMinimumDuration(0);
    dialog_->setAutoClose(false);
    dialog_->setAutoReset(false);
    // Range 0 to 0 shows a busy bar until advance sets a maximum. Auto close and auto reset are
    // off, so reaching the maximum leaves the window up.
    dialog_->setRange(0, 0);
    if (cancellable) {
        dialog_->setCancelButton(new QPushButton(QStringLiteral("Mégsem"), dialog_));
    } else {
        dialog_->setCancelButton(nullptr);
    }
    dialog_->show();
    QCoreApplication::processEvents();
}

ProgressDialog::~ProgressDialog() {
    // The QPointer skips deletion when the parent has already destroyed the dialog.
    if (dialog_) {
        dialog_->close();
        delete dialog_.data();
    }
}

void ProgressDialog::phase(const QString& text) {
    if (dialog_) {
        dialog_->setLabelText(text);
        QCoreApplication::processEvents();
    }
}

void ProgressDialog::advance(qint64 done, qint64 total) {
    if (!dialog_) {
        return;
    }
    // The bar counts in ints; scale long runs down.
    const qint64 scale = total > 1000000 ? total / 1000000 + 1 : 1;
    dialog_->setMaximum(static_cast<int>(total / scale));
    dialog_->setValue(static_cast<int>(std::min(done, total > 0 ? total : done) / scale));
    QCoreApplication::processEvents();
}

bool ProgressDialog::cancelRequested() const { return dialog_ && dialog_->wasCanceled(); }

}  // namespace tarvo::ui

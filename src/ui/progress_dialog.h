#pragma once

#include "core/progress.h"

#include <QPointer>
#include <QProgressDialog>

class QWidget;

namespace tarvo::ui {

// The progress window of long work: the phase as its text, a bar of done
// of total, and "Mégsem" where the work can stop safely. Events are let
// through at each step so the window paints and the button answers.
class ProgressDialog : public core::Progress {
public:
    ProgressDialog(QWidget* parent, const QString& title, bool cancellable);
    ~ProgressDialog() override;
    void phase(const QString& text) override;
    void advance(qint64 done, qint64 total) override;
    bool cancelRequested() const override;

private:
    QPointer<QProgressDialog> dialog_;
};

}  // namespace tarvo::ui

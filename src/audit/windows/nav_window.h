#pragma once

#include "core/clock.h"
#include "core/data_root.h"
#include "core/prompter.h"
#include "db/database.h"
#include "session/session.h"
#include "ui/services.h"

#include <QDialog>

class QButtonGroup;
class QDateEdit;
class QLabel;
class QLineEdit;
class QProgressBar;

namespace tarvo::audit {

struct NavContext {
    const session::Session& session;
    db::Database& db;
    core::Prompter& prompter;
    const core::Clock& clock;
};

// NavNew: the audit export window.
class NavNew : public QDialog {
    Q_OBJECT
public:
    explicit NavNew(NavContext& context, QWidget* parent = nullptr);

    // NAVSTARTNEW: asks, checks the filter, writes the file.
    void NAVSTARTNEW();
    // "Választ": the folder chooser.
    void chooseFolder();
    // The default target: NAV under the data root.
    QString defaultFolder() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void dateFromChanged(QDate date);
    void selectFilter(int id);

    NavContext& c_;
    QButtonGroup* filter_;
    QDateEdit* from_;
    QDateEdit* to_;
    QLineEdit* first_;
    QLineEdit* last_;
    QLineEdit* folder_;
    QLabel* fileLabel_;
    QProgressBar* bar_;
};

// NAVNEW: opens the window.
void NAVNEW(NavContext& context, QWidget* parent);
// NAVNEW from the program's services.
void registerAuditEntries(const ui::Services& services);

}  // namespace tarvo::audit

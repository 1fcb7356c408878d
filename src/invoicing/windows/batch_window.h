#pragma once

#include "core/clock.h"
#include "core/progress.h"
#include "invoicing/batch_run.h"
#include "session/session.h"
#include "ui/entry_registry.h"
#include "ui/navigation.h"
#include "ui/services.h"

#include <memory>

#include <QDialog>
#include <functional>

class QComboBox;
class QSettings;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;

namespace tarvo::invoicing {

struct BatchWindowsContext {
    session::Session& session;
    db::Database& db;
    core::Prompter& prompter;
    const core::Clock& clock;
    ui::Navigation& navigation;
    // ONEXIT of the printing page, run when the window closes (filled by
    // batch printing; nothing until then).
    std::function<void()> onExit;
    // Modal dialogs run through this (tests answer them without an event loop).
    std::function<int(QDialog&)> runDialog = [](QDialog& d) {
        return d.exec();
    };
    // The printing page needs both; without them the page stays empty.
    documents::PrintService* printing = nullptr;
    QSettings* settings = nullptr;
    QString computerName;
};

struct BatchPrintContext;
class BatchPrintPage;

// CsopSzlaKesz: town lists, queueing, the run, the correction and credit
// passes. Every rule is in batch_run; the window paints and asks.
class BatchWindow : public QDialog {
    Q_OBJECT
public:
    BatchWindow(BatchWindowsContext& context, QWidget* parent = nullptr);

    // The three lists and the period text; false when they cannot be read.
    bool load();

    void GRID_FILL_CITIESSRC();
    void GRID_FILL_CITIESSELECTED();
    void GRID_FILL_CITIESFINISH();
    void ONDBLCLICK_CITIESSRCGRID(int row);
    void ONCLICK_ALLCITIESTOCURRENTCITIESGRID();
    void ONDBLCLICK_GRIDSELECTEDCITIES(int row);
    void SETVIDOSZAK();
    void DO_CREATEINVOICES(const QString& mode = {});
    void ONCLICK_BUTTON_JAVCSOPJOVAIR();
    void PREVIEW();

    batch::Period period() const;

    void done(int result) override;
    ~BatchWindow() override;

private:
    class RunProgress;
    void refill();
    batch::Worker worker() const;
    batch::RunSettings settings() const;
    void show(const core::Error& error);
    void setBusy(bool busy);

    BatchWindowsContext& c_;
    std::unique_ptr<BatchPrintContext> printContext_;
    BatchPrintPage* printPage_ = nullptr;
    QTabWidget* tabs_;
    QComboBox* cycle_;
    QLineEdit* cityFilter_;
    QTableWidget* sources_;
    QTableWidget* queued_;
    QTableWidget* finished_;
    QLineEdit* year_;
    QComboBox* month_;
    QDateEdit *fulfilment_, *issue_, *due_;
    QSpinBox* months_;
    QLineEdit* remark_;
    QPushButton* queueAll_;
    QPushButton* run_;
    QPushButton* preview_;
    QPushButton* stop_;
    QPlainTextEdit* textBox_;
    QPushButton* correction_;
    QPushButton* credit_;
    QProgressBar* progress_;
    QLabel* status_;
    QList<batch::SourceTown> sourceRows_;
    QList<batch::Job> queuedRows_;
    bool loading_ = false;
    bool stopRequested_ = false;
};

// The preview of a month: towns, products and skipped subscribers.
class BatchPreviewWindow : public QDialog {
    Q_OBJECT
public:
    BatchPreviewWindow(const batch::Preview& preview, QWidget* parent = nullptr);
};

// CSOPSZLAKESZ: the pre-checks, then the window. A "yes" to either
// question turns the desk to the list to mend and leaves the window closed.
void CSOPSZLAKESZ(BatchWindowsContext& context, QWidget* parent);

void registerBatchEntries(ui::EntryRegistry& entries, BatchWindowsContext& context);
void registerBatchEntries(const ui::Services& services);

}  // namespace tarvo::invoicing

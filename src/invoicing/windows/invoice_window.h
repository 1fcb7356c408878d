#pragma once

#include "invoicing/invoice.h"
#include "session/session.h"
#include "ui/entry_registry.h"
#include "ui/services.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace tarvo::invoicing {

struct InvoiceWindowsContext {
    session::Session& session;
    db::Database& db;
    core::Prompter& prompter;
    const core::Clock& clock;
    // The product picker (the chosen product's values, the id first; empty
    // when nothing was chosen).
    std::function<QStringList(QWidget* parent)> pickProduct;
    // Modal dialogs run through this (tests answer them without an event loop).
    std::function<int(QDialog&)> runDialog = [](QDialog& d) { return d.exec(); };
};

// UjSzla: the single invoice of the current subscriber.
class InvoiceWindow : public QDialog {
    Q_OBJECT
public:
    InvoiceWindow(InvoiceWindowsContext& context, QWidget* parent = nullptr);

    // Collects the lines of the subscriber and computes the totals; false
    // (with the message shown) when they cannot be read.
    bool load();

    // SZLAVEGFT: the totals and the VAT message; returns the VAT content.
    core::Money SZLAVEGFT();
    void UJSOR();
    void SORTOROL();
    void SZLAMENT();

    const QList<Line>& lines() const { return lines_; }
    const QString& savedNumber() const { return saved_; }

private:
    void fillGrid();
    void cellEdited(int row, int column);

    InvoiceWindowsContext& c_;
    core::SubscriberId subscriber_;
    QList<Line> lines_;
    QList<qint64> collectedCharges_;
    QComboBox* paymentMode_;
    QDateEdit *fulfilment_, *issue_, *due_;
    QLineEdit* remark_;
    QTableWidget* grid_;
    QPushButton* save_;
    QLabel* total_;
    QLabel* message_;
    bool filling_ = false;
    QString saved_;
};

// SzlaUjSor: the location of a new line; its id, none when cancelled.
std::optional<qint64> chooseLocation(InvoiceWindowsContext& context, QWidget* parent,
                                     const QStringList& ids, const QStringList& labels);

// UJSZAMLA, SZLASTORNO and JOVAIR for the desk's buttons. The desk hands
// the selected invoice over as a SelectedInvoice value.
void registerInvoiceEntries(ui::EntryRegistry& entries, InvoiceWindowsContext& context);
void registerInvoiceEntries(const ui::Services& services);

}  // namespace tarvo::invoicing

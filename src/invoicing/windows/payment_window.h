#pragma once

#include "documents/print_service.h"
#include "invoicing/payments.h"
#include "session/session.h"
#include "ui/entry_registry.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;

namespace tarvo::invoicing {

struct PaymentWindowsContext {
    session::Session& session;
    db::Database& db;
    core::Prompter& prompter;
    const core::Clock& clock;
    documents::PrintService& printing;
    provisioning::Ticketing* ticketing = nullptr;
    QString computerName;
    std::function<int(QDialog&)> runDialog = [](QDialog& d) { return d.exec(); };
};

// Befiz: a counter payment, new or opened for correction.
class PaymentWindow : public QDialog {
    Q_OBJECT
public:
    // A new payment of the subscriber, or the opened document.
    PaymentWindow(PaymentWindowsContext& context, core::SubscriberId subscriber,
                  const std::optional<OpenedPayment>& opened = std::nullopt, QWidget* parent = nullptr);

    void BEFIZMENT();
    // The change: handed over − amount.
    void recomputeChange();
    void switchBankList(bool banks);
    const QString& savedNumber() const { return saved_; }

private:
    PaymentForm form() const;

    PaymentWindowsContext& c_;
    core::SubscriberId subscriber_;
    qint64 documentId_ = 0;
    QString storedType_;
    QDateEdit* date_;
    QLineEdit* amount_;
    QLineEdit* handed_;
    QLabel* change_;
    QLineEdit* remark_;
    QComboBox* type_;
    QCheckBox* banks_;
    QString saved_;
};

// BEFIZET, BIZSTORNO, BEFIZNYOM and EKOZLO for the desk (and the recovery
// window, which hands over its row's subscriber with "UJ").
void registerPaymentEntries(ui::EntryRegistry& entries, PaymentWindowsContext& context);

}  // namespace tarvo::invoicing

#pragma once

#include "invoicing/group_payments.h"
#include "invoicing/windows/payment_window.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace tarvo::invoicing {

// AbUgyfker: the subscriber search of the group payment entry. In add mode
// every "Felvisz" hands a subscriber and an amount over and the window
// stays open; in choose mode ("Kiválaszt") the chosen subscriber is handed
// over and the window closes.
class AbUgyfker : public QDialog {
    Q_OBJECT
public:
    using Pick = std::function<void(const FoundSubscriber&, core::Money amount)>;
    AbUgyfker(db::Database& db, core::Prompter& prompter, bool chooseMode, Pick pick,
              QWidget* parent = nullptr);

    void SZURO();
    void SORTFEL();
    const QList<FoundSubscriber>& found() const { return found_; }

private:
    db::Database& db_;
    core::Prompter& prompter_;
    bool choose_;
    Pick pick_;
    QList<FoundSubscriber> found_;
    QTableWidget* grid_;
    QLineEdit* number_;
    QLineEdit* name_;
    QLineEdit* town_;
    QLineEdit* street_;
    QLineEdit* house_;
    QPlainTextEdit* added_;
    QLineEdit* amount_;
};

// CsopBefiz: a batch of payments of one type keyed in by hand, printed as a
// list and booked at once.
class CsopBefiz : public QDialog {
    Q_OBJECT
public:
    explicit CsopBefiz(PaymentWindowsContext& context, QWidget* parent = nullptr);

    // UJTETEL: the subscriber search; choose mode assigns another
    // subscriber to the current line.
    void UJTETEL(bool choose = false);
    void BEFSORTOROL();
    void BEFIZLISTA();
    void BEFIZFEL();
    void BEFIZOSSZEG();

    const QList<GroupLine>& lines() const { return lines_; }
    void addLine(const GroupLine& line);

    // Closing asks first.
    void reject() override;

private:
    void fillGrid();
    void cellChanged(int row, int column);

    PaymentWindowsContext& c_;
    QList<GroupLine> lines_;
    QDateEdit* date_;
    QComboBox* type_;
    QComboBox* printer_;
    QTableWidget* grid_;
    QLabel* sum_;
    bool filling_ = false;
};

void registerGroupPaymentEntries(ui::EntryRegistry& entries, PaymentWindowsContext& context);

}  // namespace tarvo::invoicing

/*
 * The counter payment dialog builds a form of date, amount, amount handed over, change, remark and
 * type. When a document is opened for correction, the form is filled from it. OK passes the form
 * to invoicing::BEFIZMENT, and the dialog closes only when that succeeds. The change label is
 * recomputed whenever either amount box changes. switchBankList refills the type combo from either
 * the counter types (BEFIZTIPUSOK) or the bank list (CSOPFIZ) and keeps the stored type selected.
 * registerPaymentEntries binds BEFIZET, BIZSTORNO, BEFIZNYOM and EKOZLO to lambdas that capture
 * the context by reference, so the context must outlive the registry's use of them.
 */
#include "invoicing/windows/payment_window.h"

#include "core/formats.h"
#include "invoicing/account_prints.h"
#include "session/rights.h"
#include "ui/named.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace tarvo::invoicing {

namespace {

// The validator accepts only up to `digits` decimal digits, so no sign, separator or decimal point
// can be typed, and an empty box is allowed. With digits 7, "1234567" is accepted and "12345678"
// is refused. The validator is parented to the box and is deleted with it.
QLineEdit* amountBox(const char* name, const QString& tip, int digits) {
    auto* box = ui::named<QLineEdit>(name);
    box->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,%1}").arg(digits)), box));
    box->setToolTip(tip);
    box->setStyleSheet(QStringLiteral("font-size: 24pt;"));
    box->setAlignment(Qt::AlignRight);
    return box;
}

// toLongLong gives 0 for an empty text, so an empty box counts as zero forint. The validator
// limits input to at most 9 digits, so the value always fits in qint64.
core::Money amountOf(const QLineEdit* box) {
    return core::Money::fromForint(box->text().trimmed().toLongLong());
}

}  // namespace

PaymentWindow::PaymentWindow(PaymentWindowsContext& context, core::SubscriberId subscriber,
                             const std::optional<OpenedPayment>& opened, QWidget* parent)
    : QDialog(parent), c_(context), subscriber_(subscriber) {
    setObjectName(QStringLiteral("Befiz"));
    setWindowTitle(QStringLiteral("Befizetés"));
    resize(437, 506);

    auto* frame = ui::named<QGroupBox>("Frame_1", QStringLiteral("Pénztári befizetés"));
    date_ = ui::named<QDateEdit>("BDatum");
    date_->setDisplayFormat(QStringLiteral("yyyy.MM.dd"));
    date_->setCalendarPopup(true);
    // Today is only the default; an opened document overwrites it below.
    date_->setDate(c_.clock.today());
    amount_ = amountBox("BefizFt", QStringLiteral("Befizetendő összeg"), 7);
    handed_ = amountBox("inputAdottKp", QStringLiteral("Adott összeg"), 9);
    change_ = ui::named<QLabel>("labelVisszaJaroOsszeg");
    change_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    remark_ = ui::named<QLineEdit>("VMegj", QStringLiteral("PÉNZTÁRI BEFIZETÉS"));
    remark_->setMaxLength(40);
    // textEdited fires only on user edits, not on setText, so this handler does not re-trigger
    // itself. The cursor is saved and restored because setText moves it to the end, which would
    // otherwise make typing in the middle jump.
    connect(remark_, &QLineEdit::textEdited, this, [this](const QString& text) {
        const int at = remark_->cursorPosition();
        remark_->setText(text.toUpper());
        remark_->setCursorPosition(at);
    });
    type_ = ui::named<QComboBox>("CTipus");
    banks_ = ui::named<QCheckBox>("Check_Bank", QStringLiteral("Bankok listája a típusoknál"));
    banks_->setStyleSheet(QStringLiteral("color: red;"));
    // The bank-list switch is shown only when JOGOSULT returns 1 for right 1 on this computer;
    // otherwise the bank list cannot be chosen for a new payment.
    banks_->setVisible(session::JOGOSULT(c_.session, 1, c_.computerName) == 1);
    auto* warning = ui::named<QLabel>(
        "Label_6", QStringLiteral("Figyelem! A Bankok listája a típusoknál pipát csak nagyon indokolt esetben szabad "
                                  "bekapcsolni!"));
    warning->setStyleSheet(QStringLiteral("color: red;"));
    warning->setWordWrap(true);
    auto* subscriberLabel = ui::named<QLabel>(
        "sub_id", subscriber.isValid() ? subscriber.toString() : QStringLiteral("#SUB_ID"));
    subscriberLabel->setStyleSheet(QStringLiteral("color: grey;"));
    auto* image = ui::named<QLabel>("Image_1");
    // The logo is read from the program folder. If the file is missing, the pixmap is null and the
    // label stays empty rather than failing.
    const QPixmap logo(QDir(c_.session.programFolder).filePath(QStringLiteral("Ceges.jpg")));
    if (!logo.isNull()) {
        image->setPixmap(logo.scaledToHeight(50, Qt::SmoothTransformation));
    }

    auto* grid = new QGridLayout(frame);
    int row = 0;
    // The lambda captures row by reference and advances it, so each label/widget pair lands on the
    // next grid row in call order.
    const auto add = [&](const QString& label, QWidget* w) {
        grid->addWidget(new QLabel(label), row, 0);
        grid->addWidget(w, row, 1);
        ++row;
    };
    add(QStringLiteral("Befizetés dátuma"), date_);
    add(QStringLiteral("Befizetés összege"), amount_);
    add(QStringLiteral("Adott összeg:"), handed_);
    auto* changeCaption = new QLabel(QStringLiteral("Visszajáró:"));
    grid->addWidget(changeCaption, row, 0);
    grid->addWidget(change_, row, 1);
    ++row;
    add(QStringLiteral("Megjegyzés"), remark_);
    add(QStringLiteral("Típus"), type_);
    // The checkbox and the warning each span both columns of their own row.
    grid->addWidget(banks_, row++, 0, 1, 2);
    grid->addWidget(warning, row++, 0, 1, 2);

    auto* ok = ui::named<QPushButton>("Button_Ok", QStringLiteral("OK"));
    auto* cancel = ui::named<QPushButton>("Button_Megsem", QStringLiteral("Mégsem"));
    // OK does not accept the dialog directly; BEFIZMENT accepts only on success, so a refused save
    // leaves the form open.
    connect(ok, &QPushButton::clicked, this, &PaymentWindow::BEFIZMENT);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(image);
    bottom->addWidget(subscriberLabel);
    bottom->addStretch();
    bottom->addWidget(ok);
    bottom->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame, 1);
    layout->addLayout(bottom);

    // These connections come before the opened document is filled in, so the setText calls below
    // already update the change.
    connect(amount_, &QLineEdit::textChanged, this, &PaymentWindow::recomputeChange);
    connect(handed_, &QLineEdit::textChanged, this, &PaymentWindow::recomputeChange);
    connect(banks_, &QCheckBox::toggled, this, &PaymentWindow::switchBankList);

    // documentId_ and storedType_ must be set before switchBankList, because it reads storedType_
    // to choose the selected item.
    if (opened) {
        documentId_ = opened->id;
        storedType_ = opened->storedType;
        date_->setDate(opened->form.date);
        amount_->setText(QString::number(opened->form.amount.roundedForint()));
        remark_->setText(opened->form.remark);
        // A type that is no counter type is one of the banks.
        const bool bank = typeIndex(c_.session.BEFIZTIPUSOK, storedType_) < 0;
        switchBankList(bank);
        // Signals are blocked so that checking the box does not fire toggled and call
        // switchBankList a second time with the same list.
        banks_->blockSignals(true);
        banks_->setChecked(bank);
        banks_->blockSignals(false);
    } else {
        // For a new payment storedType_ is empty, so the counter types are listed and the cash
        // type is selected.
        switchBankList(false);
    }
    // This explicit call is needed for a new payment, where no text has changed yet to trigger the
    // change display.
    recomputeChange();
    amount_->setFocus();
}

// The combo is cleared and refilled on every toggle. With the bank list, only the stored type is
// looked up; if typeIndex gives a negative index, QComboBox shows no current item. With counter
// types, the cash type is the fallback.
void PaymentWindow::switchBankList(bool banks) {
    type_->clear();
    if (banks) {
        type_->addItems(c_.session.CSOPFIZ);
        type_->setCurrentIndex(typeIndex(c_.session.CSOPFIZ, storedType_));
    } else {
        type_->addItems(c_.session.BEFIZTIPUSOK);
        const int stored = typeIndex(c_.session.BEFIZTIPUSOK, storedType_);
        type_->setCurrentIndex(stored >= 0 ? stored : typeIndex(c_.session.BEFIZTIPUSOK, kCashType));
    }
}

// Worked example: amount 4500 and handed 5000 give 500 on green; handed left empty gives -4500 on
// red. Zero counts as not negative and shows green.
void PaymentWindow::recomputeChange() {
    const core::Money change = amountOf(handed_) - amountOf(amount_);
    change_->setText(core::formatAmount(change).trimmed());
    change_->setStyleSheet(QStringLiteral("font-size: 28pt; color: white; background-color: %1;")
                               .arg(change < core::Money() ? QStringLiteral("rgb(255, 0, 0)")
                                                           : QStringLiteral("rgb(0, 128, 0)")));
}

// The type saved is the combo's displayed text from whichever list is currently loaded.
PaymentForm PaymentWindow::form() const {
    return PaymentForm{date_->date(), amountOf(amount_), remark_->text(), type_->currentText()};
}

// documentId_ is 0 for a new payment and the opened document's id for a correction. The verdict is
// shown in either case. On success its value is kept for savedNumber and the dialog is accepted.
void PaymentWindow::BEFIZMENT() {
    const auto verdict = invoicing::BEFIZMENT(c_.db, c_.prompter, PaymentSave{subscriber_, documentId_, form()},
                                              c_.clock.today());
    core::show(c_.prompter, verdict);
    if (verdict) {
        saved_ = verdict->value;
        accept();
    }
}

void registerPaymentEntries(ui::EntryRegistry& entries, PaymentWindowsContext& context) {
    entries.add(QStringLiteral("BEFIZET"), [&context](QWidget* parent, const ui::EntryArgument& argument) {
        // "UJ" opens a blank new payment. Any other argument is treated as a payment reference to
        // open.
        if (argument.text().trimmed() == u"UJ") {
            // The recovery window names its row's subscriber; the desk uses the current one.
            const core::SubscriberId subscriber =
                argument.value<core::SubscriberId>().value_or(context.session.AKTPARTID);
            PaymentWindow window(context, subscriber, std::nullopt, parent);
            context.runDialog(window);
            return;
        }
        // When the payment cannot be opened, the error is shown and no window appears.
        const auto opened = openPayment(context.db, argument.value<ledger::PaymentRef>(), context.clock.today());
        if (!opened) {
            core::show(context.prompter, opened.error());
            return;
        }
        // A correction uses the subscriber stored on the document, not the session's current
        // subscriber.
        PaymentWindow window(context, opened->value.subscriberId, opened->value, parent);
        context.runDialog(window);
    });
    // The cancellation result is shown as is. The ticketing pointer comes from the context and may
    // be null, since it defaults to nullptr.
    entries.add(QStringLiteral("BIZSTORNO"), [&context](QWidget*, const ui::EntryArgument& argument) {
        core::show(context.prompter,
                   BIZSTORNO(CancelContext{context.db, context.prompter, context.ticketing,
                                           context.session.AUSER.userName, context.clock.today()},
                             argument.value<ledger::PaymentRef>()));
    });
    // The print context is built fresh on each call, so its now() is the moment of printing, not
    // of registration. The lambda is copied into both print entries.
    const auto printContext = [&context] {
        const QDir folder(context.session.programFolder);
        return PrintContext{Company::fromList(context.session.CEGTOMB), folder.filePath(QStringLiteral("Ceges.jpg")),
                            folder.filePath(QStringLiteral("befizetes.jpg")), context.session.PROGNEV,
                            context.clock.now()};
    };
    entries.add(QStringLiteral("BEFIZNYOM"), [&context, printContext](QWidget*, const ui::EntryArgument& argument) {
        const auto selected = argument.value<ledger::PaymentRef>();
        // A missing reference or a non-positive id is refused before any printer is asked for.
        if (!selected || selected->id <= 0) {
            context.prompter.message(QStringLiteral("Válassz nyomtatandó befizetést!"), QStringLiteral("Hiba"),
                                     core::MessageKind::Stop);
            return;
        }
        const auto printer = context.printing.choosePrinter(QStringLiteral("Befizet"));
        // An empty printer result ends the entry silently; nothing is printed or shown.
        if (!printer) {
            return;
        }
        const auto receipt = readReceipt(context.db, selected->id);
        // A receipt read error is carried into the subscriber result, so the single check below
        // reports whichever read failed first.
        const auto subscriber = receipt ? readHeaderSubscriber(context.db, receipt->subscriberId)
                                        : core::Result<HeaderSubscriber>(std::unexpected(receipt.error()));
        if (!subscriber) {
            core::show(context.prompter, core::refusalOf(subscriber.error()));
            return;
        }
        const auto printed = context.printing.print(receiptDocument(printContext(), *subscriber, *receipt), *printer);
        if (!printed) {
            core::show(context.prompter, core::refusalOf(printed.error()));
        }
    });
    entries.add(QStringLiteral("EKOZLO"), [&context, printContext](QWidget*, const ui::EntryArgument& argument) {
        const core::SubscriberId subscriber = context.session.AKTPARTID;
        // With no valid current subscriber the entry does nothing.
        if (!subscriber.isValid()) {
            return;
        }
        const auto printer = context.printing.choosePrinter(QStringLiteral("Egyenleg"));
        if (!printer) {
            return;
        }
        // Only the exact text "1" sets readStatement's earlier flag; any other text clears it.
        const bool earlier = argument.text() == u"1";
        const auto statement = readStatement(context.db, subscriber, earlier);
        const auto header = readHeaderSubscriber(context.db, subscriber);
        // Both reads run before the check. When both fail, the statement's error is the one shown.
        if (!statement || !header) {
            core::show(context.prompter, core::refusalOf(!statement ? statement.error() : header.error()));
            return;
        }
        // The notice goes to preview on the chosen printer rather than being printed at once.
        context.printing.preview(balanceNotice(printContext(), *header, *statement), *printer);
    });
}

}  // namespace tarvo::invoicing

#include "moc_payment_window.cpp"

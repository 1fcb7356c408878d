/*
 * Prepares a direct-debit collection file for one bank. load fills the bank list from BANKFILL,
 * selects the bank at kOtpPosition and locks the choice. UGIROKI then checks the bank and due date
 * and calls banking::UGIROKI with the bank, its 1-based position, the due date, the folder and the
 * company name, showing progress on the bar. The constructor leaves the bank list empty, so
 * UGIROTKSZ calls load before exec. The registered entry builds a new UgiroContext from the
 * session on each call, so folders, payment methods and printers are read when the window opens.
 */
#include "banking/windows/w_ugiro.h"

#include "ui/named.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvo::banking {

namespace {

// The share of subscribers done, on the window's bar.
class BarProgress : public core::Progress {
public:
    explicit BarProgress(QProgressBar* bar) : bar_(bar) {}
    // Phase texts are ignored; only the percentage is shown.
    void phase(const QString&) override {}
    // Computes in 64 bits, so 37 of 120 shows 3700 / 120 = 30. A total of zero shows 0 instead of
    // dividing.
    void advance(qint64 done, qint64 total) override {
        bar_->setValue(total > 0 ? static_cast<int>(done * 100 / total) : 0);
    }
    // Cancellation is never requested; the window offers no way to stop a run.
    bool cancelRequested() const override { return false; }

private:
    QProgressBar* bar_;
};

}  // namespace

WUgiro::WUgiro(UgiroContext& context, QWidget* parent) : QDialog(parent), c_(context) {
    setObjectName(QStringLiteral("WUgiro"));
    setWindowTitle(QString());
    resize(528, 421);

    auto* title = ui::named<QLabel>(
        "Label_1", QStringLiteral("SZOLGÁLTATÓI TERHELÉSEK UGIRO CSOPORTOS BESZEDÉSÉHEZ"));
    title->setStyleSheet(QStringLiteral("font-weight: bold;"));
    auto* lab1 = ui::named<QLabel>("Lab1", QStringLiteral("Válassz Bankot:"));
    bank_ = ui::named<QComboBox>("BankVal");
    auto* lab2 = ui::named<QLabel>("Lab2", QStringLiteral("Fizetési határidő:"));
    due_ = ui::named<QDateEdit>("FHat");
    due_->setCalendarPopup(true);
    due_->setDisplayFormat(QStringLiteral("yyyy.MM.dd"));
    // Defaults to tomorrow, because UGIROKI refuses any due date on or before today. The
    // five-working-day rule on the label is not checked here.
    due_->setDate(c_.clock.today().addDays(1));
    due_->setToolTip(QStringLiteral("A fizetési határidő nem egyezhet meg a napi dátummal !"));
    auto* label3 = ui::named<QLabel>(
        "Label_3",
        QStringLiteral("A dátum MINIMUM a mai naptól +5 banki munkanappal későbbi lehet csak!"));
    label3->setWordWrap(true);
    auto* label2 = ui::named<QLabel>("Label_2", QStringLiteral("Fizetési mód:"));
    method_ = ui::named<QComboBox>("FizModVal");
    method_->addItems(c_.paymentMethods);
    // Preselects the second method when at least two exist; otherwise nothing is selected.
    method_->setCurrentIndex(c_.paymentMethods.size() > 1 ? 1 : -1);
    auto* lab3 = ui::named<QLabel>("Lab3", QStringLiteral("Mentés helye"));
    // Starts at the OtpImport folder, matching the bank that load selects.
    folder_ = ui::named<QLineEdit>("VMentUt", c_.folders.path(core::Folder::OtpImport));
    auto* choose = ui::named<QPushButton>("UtGomb", QStringLiteral("Választ"));
    auto* label4 = ui::named<QLabel>("Label_4", QStringLiteral("Nyomtató"));
    printer_ = ui::named<QComboBox>("Nyomtval");
    printer_->addItems(c_.printers.names);
    // defaultPosition counts from 1, so position 1 selects index 0.
    printer_->setCurrentIndex(c_.printers.defaultPosition - 1);
    progress_ = ui::named<QProgressBar>("ProgressBar1");
    progress_->setRange(0, 100);
    progress_->setValue(0);
    start_ = ui::named<QPushButton>("GombStart", QStringLiteral("START"));
    auto* quit = ui::named<QPushButton>("Button_1", QStringLiteral("Kilép"));

    auto* form = new QGridLayout;
    form->addWidget(lab1, 0, 0);
    form->addWidget(bank_, 0, 1, 1, 2);
    form->addWidget(lab2, 1, 0);
    form->addWidget(due_, 1, 1);
    form->addWidget(label3, 2, 0, 1, 3);
    form->addWidget(label2, 3, 0);
    form->addWidget(method_, 3, 1, 1, 2);
    form->addWidget(lab3, 4, 0);
    form->addWidget(folder_, 4, 1);
    form->addWidget(choose, 4, 2);
    form->addWidget(label4, 5, 0);
    form->addWidget(printer_, 5, 1, 1, 2);
    form->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(start_);
    buttons->addStretch();
    buttons->addWidget(quit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title, 0, Qt::AlignHCenter);
    layout->addLayout(form);
    layout->addWidget(progress_);
    layout->addStretch();
    layout->addLayout(buttons);

    // ONCHANGE_BANKVAL returns at once while the combo is disabled, so after load it reacts to
    // nothing.
    connect(bank_, &QComboBox::currentIndexChanged, this, [this] { ONCHANGE_BANKVAL(); });
    connect(choose, &QPushButton::clicked, this, [this] { ONCLICK_UTGOMB(); });
    connect(start_, &QPushButton::clicked, this, [this] { UGIROKI(); });
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
}

// On error the message is shown and the list stays empty. With fewer banks than kOtpPosition,
// nothing is selected and UGIROKI later stops with "Nincs kiválasztott bank." The signal blocker
// keeps the clearing and filling from running ONCHANGE_BANKVAL, which would otherwise warn or hide
// START while the combo is still enabled.
void WUgiro::load() {
    const auto banks = BANKFILL(c_.db);
    if (!banks) {
        c_.prompter.message(banks.error().message, QStringLiteral("Hiba:"),
                            core::MessageKind::Stop);
    }
    banks_ = banks.value_or(QList<DirectDebitBank>{});
    const QSignalBlocker block(bank_);
    bank_->clear();
    for (const DirectDebitBank& b : banks_) {
        bank_->addItem(b.name);
    }
    // Only OTP is collected from here for now.
    bank_->setCurrentIndex(banks_.size() >= kOtpPosition ? kOtpPosition - 1 : -1);
    // Locking the combo also turns ONCHANGE_BANKVAL into a no-op.
    bank_->setEnabled(false);
}

void WUgiro::ONCHANGE_BANKVAL() {
    if (!bank_->isEnabled()) {
        return;
    }
    // Positions count from 1, so index -1 (no selection) gives 0.
    const int position = bank_->currentIndex() + 1;
    // Only two positions are accepted, and each sets its own folder. Any other bank hides START
    // and shows the warning.
    if (position == kDorvanyPosition || position == kOtpPosition) {
        folder_->setText(c_.folders.path(position == kOtpPosition ? core::Folder::OtpImport
                                                                  : core::Folder::DirectDebit));
        start_->setVisible(true);
        return;
    }
    start_->setVisible(false);
    c_.prompter.message(QString::fromUtf16(kOnlyTwoBanksMessage), QStringLiteral("Figyelem!"),
                        core::MessageKind::Warning);
}

// Opens the chooser at the current folder; a cancelled choice leaves the text unchanged.
void WUgiro::ONCLICK_UTGOMB() {
    const auto chosen =
        c_.prompter.chooseFolder({QStringLiteral("Mentés helye"), folder_->text(), {}, {}});
    if (chosen) {
        folder_->setText(QDir::toNativeSeparators(*chosen));
    }
}

void WUgiro::UGIROKI() {
    const int position = bank_->currentIndex() + 1;
    // Rejects position 0 (no selection) and any position past the loaded list before banks_ is
    // indexed.
    if (position < 1 || position > banks_.size()) {
        c_.prompter.message(QStringLiteral("Nincs kiválasztott bank."), QStringLiteral("Hiba:"),
                            core::MessageKind::Stop);
        return;
    }
    // The due date must be strictly later than today.
    if (due_->date() <= c_.clock.today()) {
        c_.prompter.message(QString::fromUtf16(kDueDateMessage));
        return;
    }
    // START stays disabled during the call and is enabled again before the outcome is shown,
    // failure included.
    start_->setEnabled(false);
    progress_->setValue(0);
    CollectionContext context{c_.db, c_.clock, c_.iniPath};
    BarProgress progress(progress_);
    const auto report = banking::UGIROKI(
        context, {banks_[position - 1], position, due_->date(), folder_->text(), c_.companyName},
        progress);
    start_->setEnabled(true);
    if (!report) {
        c_.prompter.message(report.error().message, QStringLiteral("Hiba:"),
                            core::MessageKind::Stop);
        return;
    }
    // On success the report's message is shown and the window closes; on failure it stays open.
    c_.prompter.message(report->message);
    accept();
}

void UGIROTKSZ(UgiroContext& context, QWidget* parent) {
    WUgiro window(context, parent);
    window.load();
    window.exec();
}

void registerDirectDebitEntries(const ui::Services& services) {
    db::Database& db = services.db;
    core::Prompter& prompter = services.prompter;
    const core::Clock& clock = services.clock;
    session::Session& session = services.session;
    documents::PrintService& printing = services.printing;
    services.entries.add(
        QStringLiteral("UGIROTKSZ"),
        [&db, &prompter, &clock, &session, &printing](QWidget* parent, const ui::EntryArgument&) {
            // The settings file is Tarvo.Ini in the program folder. The company name is the first
            // entry of CEGTOMB, or an empty string when the list is empty.
            UgiroContext context{db,
                                 prompter,
                                 clock,
                                 session.folders(),
                                 QDir(session.programFolder).filePath(QStringLiteral("Tarvo.Ini")),
                                 session.CEGTOMB.value(0),
                                 session.FIZMODTOMB,
                                 printing.printers()};
            UGIROTKSZ(context, parent);
        });
}

}  // namespace tarvo::banking

#include "moc_w_ugiro.cpp"

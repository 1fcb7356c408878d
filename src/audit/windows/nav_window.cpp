/*
 * Collects an export filter (an issue-date range or an invoice-number range) and a target folder,
 * then runs the audit XML export while a wait window and a bar show its progress. NAVSTARTNEW
 * confirms with the user, has checkSelection judge the filter, creates the default folder when it
 * is the one in use, and hands the work to exportInvoices with a WindowProgress. The callback
 * passed to exportInvoices puts the file's path into the dialog. registerAuditEntries adds a
 * "NAVNEW" entry that opens the dialog modally with a context shared for as long as the entries
 * keep it.
 */
#include "audit/windows/nav_window.h"

#include "audit/audit_export.h"
#include "core/formats.h"
#include "ui/named.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QDir>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tarvo::audit {

namespace {

// These are the ids of the two filter radios. NAVSTARTNEW reads the checked id back, and only
// kByNumber gives FilterBy::Number; any other id gives the issue date.
constexpr int kByDate = 1;
constexpr int kByNumber = 2;

// The wait window shows the step and its count; the bar the share of the
// invoices written. Both change only when what they show changes.
class WindowProgress : public core::Progress {
public:
    WindowProgress(core::Prompter& prompter, QProgressBar& bar) : prompter_(prompter), bar_(bar) {}
    // The step is remembered for the counts that follow. Only the write step drives the bar, and
    // only the collect step is shown at once; any other step first appears with its first advance.
    void phase(const QString& text) override {
        phase_ = text;
        writing_ = text == QString::fromUtf16(kPhaseWrite);
        if (text == QString::fromUtf16(kPhaseCollect)) {
            show(text);
        }
    }
    void advance(qint64 done, qint64 total) override {
        // The share is in whole per cent, truncated, so 1250 of 2500 gives 50. A total of zero
        // gives a full bar.
        const int percent = total > 0 ? static_cast<int>(done * 100 / total) : 100;
        if (writing_ && percent != bar_.value()) {
            bar_.setValue(percent);
        }
        // Every step at first, then about every hundredth.
        const qint64 every = std::max<qint64>(1, total / 100);
        // With 2500 invoices `every` is 25, so counts 1 to 9, each multiple of 25, and 2500 are
        // shown. Below 100 invoices `every` is 1, so each count is shown.
        if (done % every == 0 || done == total || done < 10) {
            show(phase_ + QStringLiteral("%1 / %2").arg(done).arg(total));
        }
    }
    // The export cannot be stopped from this window.
    bool cancelRequested() const override { return false; }

private:
    void show(const QString& text) { prompter_.showWait(QString::fromUtf16(kWaitText), text); }

    core::Prompter& prompter_;
    QProgressBar& bar_;
    QString phase_;
    bool writing_ = false;
};

}  // namespace

NavNew::NavNew(NavContext& context, QWidget* parent) : QDialog(parent), c_(context) {
    setObjectName(QStringLiteral("NavNew"));
    setWindowTitle(QStringLiteral("Adóhatósági ellenőrzési adatszolgáltatás"));
    setModal(true);
    setFixedSize(578, 402);
    const session::Rgb bg{217, 221, 162};
    setStyleSheet(QStringLiteral("QDialog#NavNew { background-color: rgb(%1, %2, %3); }")
                      .arg(bg.r)
                      .arg(bg.g)
                      .arg(bg.b));

    auto* frame = ui::named<QGroupBox>("Frame_1", QStringLiteral("Szűrőfeltételek"));
    filter_ = new QButtonGroup(this);
    filter_->setObjectName(QStringLiteral("Radio_SzuroFelt"));
    auto* byDate = ui::named<QRadioButton>("Radio_SzuroFelt_1", QStringLiteral("Számla kelte"));
    auto* byNumber =
        ui::named<QRadioButton>("Radio_SzuroFelt_2", QStringLiteral("Számla sorszáma"));
    filter_->addButton(byDate, kByDate);
    filter_->addButton(byNumber, kByNumber);
    // The date filter is chosen when the window opens.
    byDate->setChecked(true);

    const QDate today = c_.clock.today();
    // Both date fields start at the clock's today and report their focus events to eventFilter.
    const auto dateEdit = [&](const char* name) {
        auto* d = ui::named<QDateEdit>(name, today);
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy.MM.dd"));
        d->installEventFilter(this);
        return d;
    };
    from_ = dateEdit("Date_tol");
    to_ = dateEdit("Date_ig");
    // Only the start date is checked against the floor date, and it is checked each time it
    // changes.
    connect(from_, &QDateEdit::dateChanged, this, &NavNew::dateFromChanged);
    const auto numberEdit = [&](const char* name) {
        auto* e = ui::named<QLineEdit>(name);
        // The number fields take at most 15 characters and also report their focus events to
        // eventFilter.
        e->setMaxLength(15);
        e->installEventFilter(this);
        return e;
    };
    first_ = numberEdit("Text_1");
    last_ = numberEdit("Text_2");

    auto* grid = new QGridLayout(frame);
    grid->addWidget(byDate, 0, 0);
    grid->addWidget(from_, 0, 1);
    grid->addWidget(ui::named<QLabel>("Label_2", QStringLiteral("-tól")), 0, 2);
    grid->addWidget(to_, 0, 3);
    grid->addWidget(ui::named<QLabel>("Label_3", QStringLiteral("-ig")), 0, 4);
    grid->addWidget(byNumber, 1, 0);
    grid->addWidget(first_, 1, 1);
    grid->addWidget(ui::named<QLabel>("Label_5", QStringLiteral("-tól")), 1, 2);
    grid->addWidget(last_, 1, 3);
    grid->addWidget(ui::named<QLabel>("Label_6", QStringLiteral("-ig")), 1, 4);

    // The field starts at the default folder. NAVSTARTNEW compares its text with defaultFolder to
    // decide whether the folder has to be created.
    folder_ = ui::named<QLineEdit>("VMentUt", defaultFolder());
    auto* choose = ui::named<QPushButton>("UtGomb", QStringLiteral("Választ"));
    connect(choose, &QPushButton::clicked, this, &NavNew::chooseFolder);
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(ui::named<QLabel>("Label_7", QStringLiteral("Mentés helye:")));
    folderRow->addWidget(folder_, 1);
    folderRow->addWidget(choose);

    // Replaced by the path of the written file once exportInvoices reports it.
    fileLabel_ = ui::named<QLabel>("Label_8", QStringLiteral("Adatfájl neve: Szamla.xml"));
    fileLabel_->setWordWrap(true);
    bar_ = ui::named<QProgressBar>("IndexCsik");
    bar_->setRange(0, 100);
    bar_->setValue(0);

    auto* start = ui::named<QPushButton>("Button_1", QStringLiteral("Export indul"));
    connect(start, &QPushButton::clicked, this, &NavNew::NAVSTARTNEW);
    auto* cancel = ui::named<QPushButton>("Button_2", QStringLiteral("Mégsem"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(start);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addLayout(folderRow);
    layout->addWidget(fileLabel_);
    layout->addStretch(1);
    layout->addWidget(bar_);
    layout->addLayout(buttons);
}

QString NavNew::defaultFolder() const {
    // The path uses native separators and ends with exactly one separator. This lets an unchanged
    // default compare equal in NAVSTARTNEW.
    QString path = QDir::toNativeSeparators(c_.session.folders().path(core::Folder::Nav));
    if (!path.endsWith(QDir::separator())) {
        path += QDir::separator();
    }
    return path;
}

bool NavNew::eventFilter(QObject* watched, QEvent* event) {
    // Using a range picks its radio: entering either date field selects the date filter, and
    // leaving either number field selects the number filter. The event always goes on to QDialog
    // and is never consumed.
    if (event->type() == QEvent::FocusIn && (watched == from_ || watched == to_)) {
        selectFilter(kByDate);
    } else if (event->type() == QEvent::FocusOut && (watched == first_ || watched == last_)) {
        selectFilter(kByNumber);
    }
    return QDialog::eventFilter(watched, event);
}

void NavNew::selectFilter(int id) {
    filter_->button(id)->setChecked(true);
}

void NavNew::dateFromChanged(QDate date) {
    // This is only a warning; the date is kept, and checkSelection judges the whole selection at
    // start.
    if (date < kFloorDate) {
        c_.prompter.message(QString::fromUtf16(kMinimumDate));
    }
}

void NavNew::chooseFolder() {
    const auto chosen = c_.prompter.chooseFolder(
        core::PathChoice{QStringLiteral("Mentés helye"), folder_->text(), {}, {}});
    // A cancelled chooser leaves the field as it was.
    if (chosen) {
        folder_->setText(QDir::toNativeSeparators(*chosen));
    }
}

void NavNew::NAVSTARTNEW() {
    // Nothing is checked or written unless the user confirms.
    if (!c_.prompter.question(QString::fromUtf16(kQuestion), QStringLiteral("?"))) {
        return;
    }
    const Selection selection{
        filter_->checkedId() == kByNumber ? FilterBy::Number : FilterBy::IssueDate, from_->date(),
        to_->date(), first_->text(), last_->text()};
    const auto filter = checkSelection(selection);
    if (!filter) {
        c_.prompter.message(filter.error().message);
        // The field named by the error gets the focus; any other case leaves the focus where it
        // is.
        switch (filter.error().focus) {
            case FilterField::DateTo:
                to_->setFocus();
                break;
            case FilterField::FirstNumber:
                first_->setFocus();
                break;
            case FilterField::LastNumber:
                last_->setFocus();
                break;
        }
        return;
    }

    QString folder = folder_->text().trimmed();
    // Only the unchanged default folder is created here. A folder typed or chosen by the user goes
    // to exportInvoices trimmed but otherwise as entered.
    if (folder == defaultFolder().trimmed()) {
        // The default folder is made on first use.
        const auto made = c_.session.folders().ensure(core::Folder::Nav);
        if (!made) {
            c_.prompter.message(made.error().message, QStringLiteral("Hiba"),
                                core::MessageKind::Stop);
            return;
        }
    }

    bar_->setValue(0);
    c_.prompter.showWait(QString::fromUtf16(kWaitText), QString());
    WindowProgress progress(c_.prompter, *bar_);
    const Issuer issuer = loadIssuer(c_.db, c_.session);
    const auto done = exportInvoices(
        c_.db, issuer, *filter, folder, c_.clock, progress, [this](const QString& path) {
            fileLabel_->setText(QStringLiteral("XML file neve: ") + QDir::toNativeSeparators(path));
        });
    // The wait window is closed before the result is checked, so it goes away after both success
    // and failure.
    c_.prompter.hideWait();
    if (!done) {
        c_.prompter.message(done.error().message, QStringLiteral("Hiba"), core::MessageKind::Stop);
        return;
    }
    // The bar is set full on success whatever the last progress report was.
    bar_->setValue(100);
    c_.prompter.message(successMessage(*done));
    // The dialog closes only after a successful export; after any failure it stays open.
    accept();
}

void NAVNEW(NavContext& context, QWidget* parent) {
    // The window lives on the stack, and exec blocks until it is closed.
    NavNew window(context, parent);
    window.exec();
}

void registerAuditEntries(const ui::Services& services) {
    // The context holds references to members of services. The entries keep the shared pointer, so
    // the raw pointer the entry captures stays valid while the entries hold it. The entry ignores
    // its string argument.
    auto context = std::make_shared<NavContext>(
        NavContext{services.session, services.db, services.prompter, services.clock});
    services.entries.keep(context);
    services.entries.add(
        QStringLiteral("NAVNEW"),
        [c = context.get()](QWidget* parent, const QString&) { NAVNEW(*c, parent); });
}

}  // namespace tarvo::audit

#include "moc_nav_window.cpp"

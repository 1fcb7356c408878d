/*
 * Builds the modal filter windows in front of the lists and registers the menu entries that open
 * them. FilterWindow holds the shared frame: the background, the icon and a run bar whose run
 * button calls START. START checks refusal, then confirmed, asks for an output, calls the
 * subclass's run with a fresh ListContext, and closes the window only when run succeeded. Each
 * subclass builds a body layout, hands it to finish, and turns its widgets into a period or a
 * SubscriberFilter for one report function. registerReportEntries keeps one shared context alive
 * in the entry registry so the windows' references to it stay valid.
 */
#include "reports/lists/windows/filter_windows.h"

#include "core/codecs.h"
#include "core/formats.h"
#include "ledger/balance.h"
#include "ui/named.h"
#include "ui/services.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStringDecoder>
#include <QVBoxLayout>
#include <tuple>

namespace tarvo::reports {

namespace {

using Status = core::SubscriberStatus;

// Keeps the order of the given boxes, so statuses come out as Active, Suspended, Terminated,
// Barred for those ticked; with none ticked the list is empty, which refusal catches.
QList<Status> ticked(std::initializer_list<std::pair<const QCheckBox*, Status>> boxes) {
    QList<Status> out;
    for (const auto& [box, status] : boxes) {
        if (box->isChecked()) {
            out.append(status);
        }
    }
    return out;
}

// Empty when no button in the group is checked.
QString chosen(const QButtonGroup* group) {
    const QAbstractButton* b = group->checkedButton();
    return b ? b->text() : QString();
}

// A failed town read is not reported here. The combo just stays empty, and its empty currentText
// then reaches the filter as an empty town, which means every town.
QComboBox* townCombo(db::Database& db, const char* name) {
    auto* combo = ui::named<QComboBox>(name);
    if (const auto towns = FALUGYUJT(db)) {
        combo->addItems(*towns);
    }
    return combo;
}

// A text file as written: UTF-8, or Windows-1250 as the old templates are.
QString readText(const QString& path, bool* ok) {
    // *ok only tells whether the file opened; decoding itself cannot fail.
    QFile f(path);
    *ok = f.open(QIODevice::ReadOnly);
    if (!*ok) {
        return {};
    }
    const QByteArray bytes = f.readAll();
    // The whole file is decoded as UTF-8 first. If any sequence is invalid, the decoder reports an
    // error and the same bytes are decoded again as Windows-1250.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    return utf8.hasError() ? core::fromCp1250(bytes) : text;
}

}  // namespace

// ---- the shared part

FilterWindow::FilterWindow(ReportWindowsContext& context, const char* name, QSize size,
                           bool upperCaseButtons, QWidget* parent, const QString& title)
    : QDialog(parent), c_(context) {
    setObjectName(QString::fromLatin1(name));
    setWindowTitle(title);
    setModal(true);
    resize(size);
    setWindowIcon(
        QIcon(QDir(c_.session.programFolder).filePath(QStringLiteral("Kepek/start.png"))));
    // The window colour comes from the session's RGB triple and is painted through
    // autoFillBackground.
    const auto& bg = c_.session.AHATTERSZIN;
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(bg.r, bg.g, bg.b));
    setPalette(p);
    setAutoFillBackground(true);
    // The bar is created in the base constructor, before any subclass body, so finish and
    // listContext can use it. Its run button goes to START and its cancel button closes the dialog
    // with reject.
    bar_ = new ReportRunBar(c_.printing, this, upperCaseButtons);
    connect(bar_, &ReportRunBar::runRequested, this, [this](OutputKind kind) { START(kind); });
    connect(bar_, &ReportRunBar::cancelRequested, this, &QDialog::reject);
}

// Called once at the end of each subclass constructor: the body on top, a stretch taking any extra
// height, and the run bar at the bottom. Qt refuses a second layout on the same dialog.
void FilterWindow::finish(QLayout* body) {
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body);
    layout->addStretch(1);
    layout->addWidget(bar_);
}

// Built anew for every run, so DATETIME is the moment the run starts and today is the clock's
// current day; the progress sink drives the run bar.
ListContext FilterWindow::listContext() const {
    ListContext l;
    l.programName = c_.session.PROGNEV;
    l.dateTime = core::DATETIME(c_.clock);
    l.productGroups = c_.session.CIKKCSOP;
    l.today = c_.clock.today();
    l.progress = bar_->progressSink();
    l.prompter = &c_.prompter;
    return l;
}

QDateEdit* FilterWindow::dateEdit(const char* name, QDate date) {
    auto* edit = ui::named<QDateEdit>(name, date, this);
    edit->setDisplayFormat(QStringLiteral("yyyy.MM.dd"));
    edit->setCalendarPopup(true);
    return edit;
}

// Button ids are the 0-based caption index and object names use the 1-based one (Radio1_1,
// Radio1_2). The first button starts checked, so checkedId is -1 only when captions is empty. The
// group is parented to the box and handed back through the reference.
QGroupBox* FilterWindow::radios(const char* name, const QString& frameTitle,
                                const QStringList& captions, QButtonGroup*& group) {
    auto* box = ui::named<QGroupBox>(name, frameTitle, this);
    auto* layout = new QVBoxLayout(box);
    group = new QButtonGroup(box);
    for (qsizetype i = 0; i < captions.size(); ++i) {
        auto* b = new QRadioButton(captions[i], box);
        b->setObjectName(QString::fromLatin1(name) + QStringLiteral("_%1").arg(i + 1));
        group->addButton(b, static_cast<int>(i));
        layout->addWidget(b);
    }
    if (!captions.isEmpty()) {
        group->button(0)->setChecked(true);
    }
    return box;
}

QGroupBox* FilterWindow::townChoice(const QString& frameTitle, QButtonGroup*& group,
                                    QComboBox*& combo) {
    // Id 0 means every town and id 1 the town in the combo placed in the same frame; callers read
    // the combo only for id 1.
    QGroupBox* town =
        radios("RFaluval", frameTitle,
               {QStringLiteral("Minden település"), QStringLiteral("Választok")}, group);
    combo = townCombo(c_.db, "Faluval");
    town->layout()->addWidget(combo);
    return town;
}

std::tuple<QCheckBox*, QCheckBox*, QCheckBox*, QCheckBox*> FilterWindow::statusBoxes(
    QWidget* frame) {
    // Only creates the four status boxes, in Active, Suspended, Terminated, Barred order; each
    // window lays them out and sets their ticks itself.
    return {ui::named<QCheckBox>("C1", QStringLiteral("Aktív"), frame),
            ui::named<QCheckBox>("c2", QStringLiteral("Szüneteltet"), frame),
            ui::named<QCheckBox>("c3", QStringLiteral("Törölt"), frame),
            ui::named<QCheckBox>("c4", QStringLiteral("Letiltott"), frame)};
}

void FilterWindow::START(OutputKind kind) {
    // The order matters: a refusal is shown as a warning and stops the run; confirmed may ask a
    // question or read data; only after both is an output chosen.
    if (const auto refused = refusal()) {
        c_.prompter.message(*refused, {}, core::MessageKind::Warning);
        return;
    }
    if (!confirmed()) {
        return;
    }
    auto output = chooseOutput(kind, {c_.prompter, c_.printing, c_.session.folders(), c_.clock},
                               bar_->printerName(), reportTitle());
    if (!output) {
        return;
    }
    // The bar shows the running state only while run lasts; announce then reports the result
    // through the prompter.
    bar_->setRunning(true);
    const core::Result<void> done = run(*output->output, listContext());
    bar_->setRunning(false);
    announce(c_.prompter, *output, done);
    // On failure the window stays open with its choices, so the clerk can try again.
    if (done) {
        accept();
    }
}

// ---- WSzuro

WSzuro::WSzuro(ReportWindowsContext& context, QWidget* parent)
    : FilterWindow(context, "WSzuro", {480, 309}, false, parent) {
    auto* body = new QVBoxLayout;
    auto* frame = ui::named<QGroupBox>("Frame_Valassz", QStringLiteral("Válassz"), this);
    auto* grid = new QGridLayout(frame);
    // Radio id 0 is the fulfilment date and id 1 the invoice date; both ends of the period default
    // to today.
    QGroupBox* r =
        radios("Radio1", {}, {QStringLiteral("Teljesítés kelte"), QStringLiteral("Számla kelte")},
               radio1_);
    grid->addWidget(r, 0, 0, 2, 1);
    from_ = dateEdit("VMtol", c_.clock.today());
    to_ = dateEdit("VMig", c_.clock.today());
    grid->addWidget(new QLabel(QStringLiteral("Mettől"), frame), 0, 1);
    grid->addWidget(from_, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Meddig"), frame), 1, 1);
    grid->addWidget(to_, 1, 2);
    body->addWidget(frame);
    finish(body);
}

std::optional<QString> WSzuro::refusal() const {
    return std::nullopt;
}

core::Result<void> WSzuro::run(ReportOutput& output, const ListContext& context) {
    const InvoiceDate by = radio1_->checkedId() == 0 ? InvoiceDate::Fulfilment : InvoiceDate::Issue;
    // The totals are dropped; only success or the error reaches START.
    const auto t = RSZLALISTA(c_.db, by, {from_->date(), to_->date()}, output, context);
    if (!t) {
        return std::unexpected(t.error());
    }
    return {};
}

// ---- Datumbe

Datumbe::Datumbe(ReportWindowsContext& context, Report report, QWidget* parent)
    : FilterWindow(context, "Datumbe", {405, 258}, false, parent), report_(report) {
    // The same period fields serve two reports; report_ picks the list that run calls and the
    // title given to the output.
    auto* body = new QFormLayout;
    from_ = dateEdit("VMtol", c_.clock.today());
    to_ = dateEdit("VMig", c_.clock.today());
    body->addRow(QStringLiteral("Mettől"), from_);
    body->addRow(QStringLiteral("Meddig"), to_);
    finish(body);
}

QString Datumbe::reportTitle() const {
    return report_ == Report::Unprinted ? QStringLiteral("Nem nyomtatott számlák")
                                        : QStringLiteral("Számlák száma, csomagok szerint");
}

std::optional<QString> Datumbe::refusal() const {
    return std::nullopt;
}

core::Result<void> Datumbe::run(ReportOutput& output, const ListContext& context) {
    const Period period{from_->date(), to_->date()};
    const auto t = report_ == Report::Unprinted ? RSZLANONYOMTATVA(c_.db, period, output, context)
                                                : RSZLAKSZAMA(c_.db, period, output, context);
    if (!t) {
        return std::unexpected(t.error());
    }
    return {};
}

// ---- CsopSzur

CsopSzur::CsopSzur(ReportWindowsContext& context, QWidget* parent)
    : FilterWindow(context, "CsopSzur", {720, 409}, true, parent) {
    auto* body = new QVBoxLayout;
    auto* outer =
        ui::named<QGroupBox>("Frame_Csoportos", QStringLiteral("Csoportos szűrő készítés"), this);
    auto* grid = new QGridLayout(outer);

    QGroupBox* group = radios("Radio1", QStringLiteral("Csoport"),
                              {QStringLiteral("Mindenki"), QStringLiteral("Választok")}, radio1_);
    // Filled from the session's TIPUSTOMB; its text is used only when "Választok" is checked.
    csopVal_ = ui::named<QComboBox>("CsopVal");
    csopVal_->addItems(c_.session.TIPUSTOMB);
    group->layout()->addWidget(csopVal_);
    grid->addWidget(group, 0, 0);

    QGroupBox* town = townChoice(QStringLiteral("Település"), rFaluval_, faluval_);
    grid->addWidget(town, 0, 1);

    auto* dates = ui::named<QGroupBox>("Frame_Datum", QStringLiteral("Számla kelte szerint"), this);
    auto* form = new QFormLayout(dates);
    from_ = dateEdit("VMtol", c_.clock.today());
    to_ = dateEdit("VMig", c_.clock.today());
    form->addRow(QStringLiteral("Időszak kezdete"), from_);
    form->addRow(QStringLiteral("Időszak vége"), to_);
    grid->addWidget(dates, 1, 0, 1, 2);
    body->addWidget(outer);

    // idToggled fires for both the button leaving and the button entering the checked state, and
    // the lambda reads the current ids either way. The call below sets the start state: with
    // "Mindenki" and "Minden település" checked, both combos start disabled.
    const auto enable = [this] {
        csopVal_->setEnabled(radio1_->checkedId() == 1);
        faluval_->setEnabled(rFaluval_->checkedId() == 1);
    };
    connect(radio1_, &QButtonGroup::idToggled, this, enable);
    connect(rFaluval_, &QButtonGroup::idToggled, this, enable);
    enable();
    finish(body);
}

std::optional<QString> CsopSzur::refusal() const {
    return std::nullopt;
}

core::Result<void> CsopSzur::run(ReportOutput& output, const ListContext& context) {
    NoInvoiceFilter f;
    // Id 1 ("Választok") takes the combo text; id 0 leaves type and town empty, which the
    // NoInvoiceFilter fields define as every type and town.
    f.type = radio1_->checkedId() == 1 ? csopVal_->currentText() : QString();
    f.town = rFaluval_->checkedId() == 1 ? faluval_->currentText() : QString();
    f.period = {from_->date(), to_->date()};
    const auto t = RNINCSSZLA(c_.db, f, output, context);
    if (!t) {
        return std::unexpected(t.error());
    }
    return {};
}

// ---- ESzur

ESzur::ESzur(ReportWindowsContext& context, Report report, QWidget* parent,
             std::optional<core::SubscriberId> subscriber, QString letter)
    : FilterWindow(context, "ESzur", {625, 531}, true, parent),
      report_(report),
      subscriber_(subscriber),
      letter_(std::move(letter)) {
    auto* body = new QGridLayout;
    // The type radios are the session's TIPUSTOMB, whose first entry stands for every type; filter
    // sends an empty type for id 0.
    QGroupBox* types = radios("Radio1", QStringLiteral("Válassz"), c_.session.TIPUSTOMB, radio1_);
    body->addWidget(types, 0, 0, 3, 1);

    QGroupBox* town = townChoice(QStringLiteral("Válassz települést"), rFaluval_, faluval_);
    body->addWidget(town, 0, 1);

    auto* who = ui::named<QGroupBox>("Frame_Ugyfel", QStringLiteral("Ügyfél"), this);
    auto* whoLayout = new QGridLayout(who);
    std::tie(c1_, c2_, c3_, c4_) = statusBoxes(who);
    // All four statuses start ticked, so an untouched window takes subscribers of every one of
    // these statuses.
    for (QCheckBox* b : {c1_, c2_, c3_, c4_}) {
        b->setChecked(true);
    }
    c5_ = ui::named<QCheckBox>("C5", QStringLiteral("Csak hátralékos"), who);
    whoLayout->addWidget(c1_, 0, 0);
    whoLayout->addWidget(c2_, 0, 1);
    whoLayout->addWidget(c3_, 1, 0);
    whoLayout->addWidget(c4_, 1, 1);
    whoLayout->addWidget(c5_, 2, 0);
    whoLayout->addWidget(new QLabel(QStringLiteral("Tartozás nagyobb mint:"), who), 3, 0);
    // The limit starts at 0, so with C5 ticked and Ft chosen, only negative balances pass.
    tartFt_ = ui::named<QLineEdit>("VTartFt", QStringLiteral("0"), who);
    tartFt_->setToolTip(QStringLiteral("A tartozás összgét pozitv számként kell megadni"));
    whoLayout->addWidget(tartFt_, 3, 1);
    QGroupBox* unit =
        radios("Radio2", {}, {QStringLiteral("Ft"), QStringLiteral("Hónap")}, radio2_);
    whoLayout->addWidget(unit, 4, 0, 1, 2);
    body->addWidget(who, 1, 1);

    auto* rest = new QFormLayout;
    until_ = dateEdit("VMig", c_.clock.today());
    rest->addRow(QStringLiteral("Meddig vegyem figyelembe a dátumot ?"), until_);
    rendez_ = ui::named<QComboBox>("Combo_Rendez");
    rendez_->addItems({QStringLiteral("Név"), QStringLiteral("Cím")});
    // Index 1 ("Cím") is the default, matching SubscriberFilter's Address default; filter maps
    // index 0 to name order.
    rendez_->setCurrentIndex(1);
    rest->addRow(QStringLiteral("Sorrend:"), rendez_);
    archiv_ = ui::named<QCheckBox>("Archiv", QStringLiteral("Archiv"), this);
    archiv_->setChecked(true);
    rest->addRow(archiv_);
    auto* idRow = new QHBoxLayout;
    auto* idCaption = ui::named<QLabel>("label_id", QStringLiteral("ID:"), this);
    auto* idText =
        ui::named<QLabel>("label_sub_id", subscriber_ ? subscriber_->toString() : QString(), this);
    idRow->addWidget(idCaption);
    idRow->addWidget(idText, 1);
    rest->addRow(idRow);
    // The ID row shows only when the window was opened for one subscriber.
    idCaption->setVisible(subscriber_.has_value());
    idText->setVisible(subscriber_.has_value());
    nulla_ = ui::named<QCheckBox>(
        "Check_NullaForintosIs",
        QStringLiteral(
            "Az egyenlegközlő a 0 Ft-osokat is nyomtassa (csak az egyenlegközlőben, egyelőre)"),
        this);
    rest->addRow(nulla_);
    body->addLayout(rest, 2, 1);

    if (subscriber_) {
        // One subscriber: nothing to choose but the date.
        for (QWidget* w : std::initializer_list<QWidget*>{types, town, who, rendez_}) {
            w->setEnabled(false);
        }
    }
    finish(body);
}

// The default branch covers both the plain and the detailed balance list.
QString ESzur::reportTitle() const {
    switch (report_) {
        case Report::Packages:
            return QStringLiteral("Előfizetők");
        case Report::Reminder:
            return QStringLiteral("Felszólítás");
        default:
            return QStringLiteral("Egyenleg közlő");
    }
}

SubscriberFilter ESzur::filter() const {
    SubscriberFilter f;
    // For one subscriber every status, New included, is allowed, so that subscriber is found in
    // any state; type, town, the arrears rule and the order keep their defaults.
    if (subscriber_) {
        f.only = *subscriber_;
        f.statuses = {Status::Active, Status::Suspended, Status::Terminated, Status::Barred,
                      Status::New};
    } else {
        f.type = radio1_->checkedId() > 0 ? chosen(radio1_) : QString();
        f.town = rFaluval_->checkedId() == 1 ? faluval_->currentText() : QString();
        f.statuses = ticked({{c1_, Status::Active},
                             {c2_, Status::Suspended},
                             {c3_, Status::Terminated},
                             {c4_, Status::Barred}});
        f.arrearsOnly = c5_->isChecked();
        // An unparsable amount becomes 0 here; refusal stops the run first when C5 is ticked.
        f.amount = core::Money::parse(tartFt_->text()).value_or(core::Money());
        f.unit = radio2_->checkedId() == 1 ? SubscriberFilter::Unit::Month
                                           : SubscriberFilter::Unit::Forint;
        f.order = rendez_->currentIndex() == 0 ? SubscriberFilter::Order::Name
                                               : SubscriberFilter::Order::Address;
    }
    // The date is always set, so documents dated after until_ never count toward the balance.
    f.until = until_->date();
    // Zero balances are dropped only in the two balance lists and only when the 0 Ft box is
    // unticked; the package list and the reminder always keep them.
    f.skipZero = report_ != Report::Packages && report_ != Report::Reminder && !nulla_->isChecked();
    return f;
}

std::optional<QString> ESzur::refusal() const {
    if (subscriber_) {
        return std::nullopt;
    }
    // Builds the filter only to read the ticks; selectSubscribers would refuse an empty list too.
    if (filter().statuses.isEmpty()) {
        return noStatusMessage();
    }
    const auto amount = core::Money::parse(tartFt_->text());
    // The amount is checked only when the arrears rule is on: an unparsable or negative amount is
    // refused, while 0 passes.
    if (c5_->isChecked() && (!amount || *amount < core::Money())) {
        return QStringLiteral("A tartozás összegét pozitív számként kell megadni!");
    }
    return std::nullopt;
}

bool ESzur::confirmed() {
    // Only the reminder for one subscriber asks anything. Its balance up to until_ sets force_: 0
    // or more means no arrears, so the clerk must confirm, and force_ is passed on to RFELSZ. A
    // negative balance goes ahead with force_ false, and a failed balance read stops the run.
    if (report_ != Report::Reminder || !subscriber_) {
        return true;
    }
    const auto balance = ledger::EGYENLEG(c_.db, *subscriber_, until_->date());
    if (!balance) {
        c_.prompter.message(balance.error().message, {}, core::MessageKind::Stop);
        return false;
    }
    force_ = balance->balance >= core::Money();
    return !force_ || c_.prompter.question(QStringLiteral(
                          "Az ügyfélnek nincs hátraléka. Mégis nyomtassam a felszólítást?"));
}

core::Result<void> ESzur::run(ReportOutput& output, const ListContext& context) {
    const SubscriberFilter f = filter();
    switch (report_) {
        case Report::Packages: {
            const auto t = RUGYFDIJCSOM(c_.db, f, output, context);
            return t ? core::Result<void>{} : std::unexpected(t.error());
        }
        case Report::Balance:
        case Report::BalanceDetailed: {
            // REGYENLEG gets two flags: the detailed layout for BalanceDetailed, and whether the
            // Archiv box is ticked.
            const auto t =
                REGYENLEG(c_.db, f, {report_ == Report::BalanceDetailed, archiv_->isChecked()},
                          output, context);
            return t ? core::Result<void>{} : std::unexpected(t.error());
        }
        case Report::Reminder: {
            // The letter carries the template text read by the RFELSZ entry, the company data from
            // the session's CEGTOMB, and the logo and slip background files in the program folder.
            ReminderLetter letter;
            letter.templateText = letter_;
            letter.company = invoicing::Company::fromList(c_.session.CEGTOMB);
            const QDir folder(c_.session.programFolder);
            letter.logo = folder.filePath(QStringLiteral("Ceges.jpg"));
            letter.slipBackground = folder.filePath(QStringLiteral("csekk.jpg"));
            const auto n = RFELSZ(c_.db, f, letter, force_, output, context);
            if (!n) {
                return std::unexpected(n.error());
            }
            // The count RFELSZ returns is kept in printed_ and shown to the clerk as the closing
            // total.
            printed_ = *n;
            c_.prompter.message(QStringLiteral("ÖSSZESEN: ") + QString::number(*n) +
                                QStringLiteral(" Ügyfél"));
            return {};
        }
    }
    return {};
}

// ---- FaluVal

FaluVal::FaluVal(ReportWindowsContext& context, QString title, Run run, QWidget* parent)
    : FilterWindow(context, "FaluVal", {593, 384}, true, parent),
      title_(std::move(title)),
      run_(std::move(run)) {
    // The same type and town choice as ESzur but only status boxes; the run itself is the run_
    // callback given by whoever opens the window.
    auto* body = new QGridLayout;
    body->addWidget(radios("Radio1", QStringLiteral("Válassz"), c_.session.TIPUSTOMB, radio1_), 0,
                    0, 2, 1);
    QGroupBox* town = townChoice(QStringLiteral("Válassz települést"), rFaluval_, faluval_);
    body->addWidget(town, 0, 1);
    auto* who = ui::named<QGroupBox>("Frame_Ugyfel", QStringLiteral("Ügyfél"), this);
    auto* whoLayout = new QVBoxLayout(who);
    std::tie(c1_, c2_, c3_, c4_) = statusBoxes(who);
    for (QCheckBox* b : {c1_, c2_, c3_, c4_}) {
        // Active, Suspended and Terminated start ticked; Barred (Letiltott) does not.
        b->setChecked(b != c4_);
        whoLayout->addWidget(b);
    }
    body->addWidget(who, 1, 1);
    connect(rFaluval_, &QButtonGroup::idToggled, this,
            [this] { faluval_->setEnabled(rFaluval_->checkedId() == 1); });
    // Starts disabled because radios checks "Minden település" first; the toggle handler enables
    // it on "Választok".
    faluval_->setEnabled(false);
    finish(body);
}

SubscriberFilter FaluVal::filter() const {
    // Order, arrears, until and skipZero keep SubscriberFilter's defaults: address order, no
    // arrears rule, every document and zero balances kept.
    SubscriberFilter f;
    f.type = radio1_->checkedId() > 0 ? chosen(radio1_) : QString();
    f.town = rFaluval_->checkedId() == 1 ? faluval_->currentText() : QString();
    f.statuses = ticked({{c1_, Status::Active},
                         {c2_, Status::Suspended},
                         {c3_, Status::Terminated},
                         {c4_, Status::Barred}});
    return f;
}

std::optional<QString> FaluVal::refusal() const {
    if (filter().statuses.isEmpty()) {
        return noStatusMessage();
    }
    return std::nullopt;
}

core::Result<void> FaluVal::run(ReportOutput& output, const ListContext& context) {
    // Without a callback the run does nothing and counts as a success, so START closes the window.
    return run_ ? run_(output, context, filter()) : core::Result<void>{};
}

// ---- WDijLejar

WDijLejar::WDijLejar(ReportWindowsContext& context, QWidget* parent)
    : FilterWindow(context, "WDijLejar", {405, 398}, false, parent,
                   QStringLiteral("Lejáró díjcsomagok nyomtatása")) {
    auto* body = new QVBoxLayout;
    const QDate today = c_.clock.today();
    // The period defaults to the first day of this month through the last day of next month;
    // addMonths rolls the year over, so a December run ends on the last day of the following
    // January.
    const QDate first(today.year(), today.month(), 1);
    const QDate next = first.addMonths(1);
    from_ = dateEdit("VMtol", first);
    to_ = dateEdit("VMig", QDate(next.year(), next.month(), next.daysInMonth()));
    auto* dates = new QFormLayout;
    dates->addRow(QStringLiteral("Mettől"), from_);
    dates->addRow(QStringLiteral("Meddig"), to_);
    body->addLayout(dates);
    body->addWidget(radios("RadioGroup_1", {},
                           {QStringLiteral("Lejáró hűségek nyomtatása"),
                            QStringLiteral("Egyéb lejáró tételek nyomtatása")},
                           choice_));
    auto* note = ui::named<QLabel>(
        "Label_Megjegyzes",
        QStringLiteral("Lejáró díjcsomagoknál vagy az akciós (hűség) tételeket nyomtatja vagy az "
                       "akción kívüli "
                       "tételeket, mint PL.: router v. kiszállás v. KTV szolgáltatás"),
        this);
    note->setWordWrap(true);
    body->addWidget(note);
    finish(body);
}

QString WDijLejar::reportTitle() const {
    // Button id 0 is the loyalty choice, both for this title and for the ExpiryChoice in run.
    return choice_->checkedId() == 0 ? QStringLiteral("Lejáró AKCIÓS díjtételek")
                                     : QStringLiteral("Lejáró díjtételek");
}

std::optional<QString> WDijLejar::refusal() const {
    return std::nullopt;
}

core::Result<void> WDijLejar::run(ReportOutput& output, const ListContext& context) {
    const auto t =
        RDIJLEJAR(c_.db, choice_->checkedId() == 0 ? ExpiryChoice::Loyalty : ExpiryChoice::Other,
                  {from_->date(), to_->date()}, output, context);
    return t ? core::Result<void>{} : std::unexpected(t.error());
}

// ---- entries

void RFELSZ(ReportWindowsContext& context, QWidget* parent,
            std::optional<core::SubscriberId> subscriber) {
    // Asks for a letter template under the program's Dokumentumok folder, reads it, and opens the
    // reminder window with its text. Cancelling the dialog or getting an empty path only tells the
    // clerk that nothing was chosen.
    core::PathChoice choice;
    choice.title = QStringLiteral("Nyitás");
    choice.startFolder =
        QDir(context.session.programFolder).filePath(QStringLiteral("Dokumentumok"));
    choice.filters = {QStringLiteral("Minden sablon (Szöveges fájlok) (*.txt*)"),
                      QStringLiteral("Minden fájl (*.*)")};
    const auto path = context.prompter.openFile(choice);
    if (!path || path->isEmpty()) {
        context.prompter.message(QStringLiteral("Nem történt választás"));
        return;
    }
    bool ok = false;
    const QString letter = readText(*path, &ok);
    // Only a file that cannot be opened is refused; any file that opens becomes the template
    // through readText's Windows-1250 fallback.
    if (!ok) {
        context.prompter.message(
            QStringLiteral("A sablon nem olvasható: ") + QDir::toNativeSeparators(*path), {},
            core::MessageKind::Stop);
        return;
    }
    // The window runs modally on the stack and holds the template text for its run.
    ESzur window(context, ESzur::Report::Reminder, parent, subscriber, letter);
    window.exec();
}

void registerReportEntries(const ui::Services& services) {
    // The context is shared and handed to the registry's keep, so the &c references captured by
    // every entry stay valid as long as the registry holds it. Each entry builds its window on the
    // stack and blocks in exec.
    auto context = std::make_shared<ReportWindowsContext>(ReportWindowsContext{
        services.session, services.db, services.prompter, services.clock, services.printing});
    services.entries.keep(context);
    ReportWindowsContext& c = *context;
    ui::EntryRegistry& e = services.entries;
    e.add(QStringLiteral("RSZLALISTA"),
          [&c](QWidget* parent, const ui::EntryArgument&) { WSzuro(c, parent).exec(); });
    e.add(QStringLiteral("RSZLANONYOMTATVA"), [&c](QWidget* parent, const ui::EntryArgument&) {
        Datumbe(c, Datumbe::Report::Unprinted, parent).exec();
    });
    e.add(QStringLiteral("RSZLAKSZAMA"), [&c](QWidget* parent, const ui::EntryArgument&) {
        Datumbe(c, Datumbe::Report::CountsByPackage, parent).exec();
    });
    e.add(QStringLiteral("RNINCSSZLA"),
          [&c](QWidget* parent, const ui::EntryArgument&) { CsopSzur(c, parent).exec(); });
    e.add(QStringLiteral("RUGYFDIJCSOM"), [&c](QWidget* parent, const ui::EntryArgument&) {
        ESzur(c, ESzur::Report::Packages, parent).exec();
    });
    e.add(QStringLiteral("RDIJLEJAR"),
          [&c](QWidget* parent, const ui::EntryArgument&) { WDijLejar(c, parent).exec(); });
    e.add(QStringLiteral("REGYENLEG"), [&c](QWidget* parent, const ui::EntryArgument& argument) {
        // An argument of exactly "R" opens the detailed balance list, and any other argument opens
        // the plain one.
        ESzur(c, argument.text() == u"R" ? ESzur::Report::BalanceDetailed : ESzur::Report::Balance,
              parent)
            .exec();
    });
    e.add(QStringLiteral("RFELSZ"), [&c](QWidget* parent, const ui::EntryArgument& argument) {
        // A typed SubscriberId argument is used first; otherwise the text is parsed. An id that
        // tests false leaves one empty, so the full filter window opens instead of the
        // single-subscriber one.
        const core::SubscriberId id = argument.value<core::SubscriberId>().value_or(
            core::SubscriberId::fromText(argument.text()));
        std::optional<core::SubscriberId> one;
        if (id) {
            one = id;
        }
        RFELSZ(c, parent, one);
    });
}

}  // namespace tarvo::reports

#include "moc_filter_windows.cpp"

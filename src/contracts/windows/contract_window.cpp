/*
 * Runs the contract-printing desk. SZERZODESTNYOMTAT checks the subscriber, works out the scope
 * and the service location from the mode and the selected tree item, and reads the location's
 * address and the current promotions. With no promotion it goes straight to SZERZNYOMTOPEN with
 * the default expiry. Otherwise it fills the SzerzodestNyomtat dialog from the first promotion,
 * and the dialog's load button sends the edited package text and expiry on. SZERZNYOMTOPEN asks
 * for a template, merges it through makeContract and opens the result. registerContractEntries
 * builds the shared context that every entry uses and registers the two entry points.
 */
#include "contracts/windows/contract_window.h"

#include "core/formats.h"
#include "session/session.h"
#include "ui/named.h"
#include "ui/services.h"

#include <QDateEdit>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvo::contracts {

// The dialog keeps only the context reference and the location id. Its fields are filled later
// through showAddress and showPromotion, before it is run.
SzerzodestNyomtat::SzerzodestNyomtat(ContractWindowsContext& context, qint64 locationId,
                                     QWidget* parent)
    : QDialog(parent), c_(context), locationId_(locationId) {
    setObjectName(QStringLiteral("SzerzodestNyomtat"));
    setWindowTitle(QStringLiteral("Szerződés, hűség, ... dokumentumok nyomtatása"));
    setModal(true);
    setFixedSize(565, 605);

    auto* note =
        ui::named<QLabel>("Label_Note",
                          QStringLiteral("Aktuális szerződés lejáratának dátuma + 1 év. A még nem "
                                         "rögzített AKCIÓS szolgáltatási "
                                         "díjtételel esetén +2 év az aláírástól számítva."),
                          this);
    note->setWordWrap(true);
    promoName_ = ui::named<QLabel>("Label_PromoName", this);
    promoName_->setWordWrap(true);
    QFont bold = promoName_->font();
    bold.setBold(true);
    promoName_->setFont(bold);
    promoId_ = ui::named<QLabel>("Label_PromoId", this);
    promoEnd_ = ui::named<QLabel>("Label_PromoEnd", this);
    expiry_ = ui::named<QDateEdit>("Date_Expiry", this);
    expiry_->setCalendarPopup(true);
    expiry_->setDisplayFormat(QStringLiteral("yyyy.MM.dd"));
    package_ = ui::named<QLineEdit>("Edit_Package", this);
    address_ = ui::named<QLabel>("Label_Address", this);
    address_->setWordWrap(true);
    auto* load = ui::named<QPushButton>("Button_Load",
                                        QStringLiteral("Dokumentum betöltése és nyomtatás"), this);

    auto* form = new QGridLayout;
    form->addWidget(new QLabel(QStringLiteral("Akció rekord ID: #"), this), 0, 0);
    form->addWidget(promoId_, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("Akció lejár:"), this), 1, 0);
    form->addWidget(promoEnd_, 1, 1);
    form->addWidget(new QLabel(QStringLiteral("Nyomtatandó szerződés lejárati dátuma:"), this), 2,
                    0);
    form->addWidget(expiry_, 2, 1);
    form->addWidget(new QLabel(QStringLiteral("Meglévő csomag leírás"), this), 3, 0, 1, 2);
    form->addWidget(package_, 4, 0, 1, 2);
    form->setColumnStretch(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(note);
    layout->addWidget(promoName_);
    layout->addLayout(form);
    layout->addWidget(address_);
    layout->addStretch();
    layout->addWidget(load);

    // Clicking load is the dialog's only way into the merge.
    connect(load, &QPushButton::clicked, this, &SzerzodestNyomtat::ONCLICK_LOAD);
}

void SzerzodestNyomtat::showAddress(const QString& address) {
    address_->setText(address);
}

void SzerzodestNyomtat::showPromotion(const Promotion& promotion, QDate expiry,
                                      const QString& description) {
    promoName_->setText(promotion.name);
    promoId_->setText(QString::number(promotion.rateId));
    promoEnd_->setText(core::dateText(promotion.loyaltyEnd));
    expiry_->setDate(expiry);
    package_->setText(description);
}

// The package text is always passed as a present value, even when empty. A blank field therefore
// differs from the no-promotion path, which passes nullopt. The dialog closes after the merge
// attempt, whatever its outcome.
void SzerzodestNyomtat::ONCLICK_LOAD() {
    SZERZNYOMTOPEN(c_, ContractOptions{package_->text(), expiry_->date()}, locationId_);
    accept();
}

void SZERZODESTNYOMTAT(ContractWindowsContext& context, QWidget* parent, const QString& mode,
                       const std::optional<ui::TreeItemRef>& treeItem,
                       const std::function<int(QDialog&)>& runDialog) {
    const core::SubscriberId subscriber = context.currentSubscriber();
    // Nothing is read without a selected subscriber.
    if (!subscriber.isValid()) {
        context.prompter.message(kChooseSubscriber, QStringLiteral("Hiba"),
                                 core::MessageKind::Stop);
        return;
    }
    // A mode that scopeOf does not recognise is treated as a location contract.
    const Scope scope = scopeOf(mode).value_or(Scope::Location);
    qint64 locationId = 0;
    if (scope == Scope::Location) {
        if (!treeItem) {
            context.prompter.message(kChooseLocation, {}, core::MessageKind::Warning);
            return;
        }
        // Only a location node ('H') with a positive id counts. Any other selected tree item is
        // refused with the tree-specific message.
        if (treeItem->kind != u'H' || treeItem->id <= 0) {
            context.prompter.message(kChooseLocationInTree, {}, core::MessageKind::Warning);
            return;
        }
        locationId = treeItem->id;
    } else if (treeItem && treeItem->kind == u'H') {
        locationId = treeItem->id;
    }

    // The window is built before the reads so that showAddress can fill it. On the no-promotion
    // path it is never shown.
    SzerzodestNyomtat window(context, locationId, parent);
    if (locationId != 0) {
        // This also checks that the location belongs to the subscriber. A location of another
        // subscriber stops everything here.
        const auto address = readLocation(context.db, subscriber, locationId);
        if (!address) {
            context.prompter.message(address.error().message, QStringLiteral("Hiba"),
                                     core::MessageKind::Stop);
            return;
        }
        window.showAddress(addressText(*address));
    }
    const QDate today = context.clock.today();
    const auto promotions = currentPromotions(context.db, scope, subscriber, locationId, today);
    if (!promotions) {
        context.prompter.message(promotions.error().message, QStringLiteral("Hiba"),
                                 core::MessageKind::Stop);
        return;
    }
    // No promotion means no dialog: the package description is absent, and the expiry is the last
    // day of this month two years on.
    if (promotions->isEmpty()) {
        SZERZNYOMTOPEN(context, ContractOptions{std::nullopt, defaultExpiry(today)}, locationId);
        return;
    }
    // The clerk is warned, and the first promotion in the order currentPromotions returns is used.
    if (promotions->size() > 1) {
        context.prompter.message(kSeveralPromotions, kSeveralPromotionsTitle,
                                 core::MessageKind::Warning);
    }
    const Promotion& promotion = promotions->first();
    const auto description =
        packageDescription(context.db, scope, subscriber, locationId, promotion, today);
    if (!description) {
        context.prompter.message(description.error().message, QStringLiteral("Hiba"),
                                 core::MessageKind::Stop);
        return;
    }
    // A promotion without a loyalty end takes the expiry of a contract without one.
    window.showPromotion(promotion,
                         promotion.loyaltyEnd.isValid() ? expiryAfterLoyalty(promotion.loyaltyEnd)
                                                        : defaultExpiry(today),
                         *description);
    // A caller-supplied runner replaces the modal exec. The dialog's own load button still does
    // the merge.
    if (runDialog) {
        runDialog(window);
    } else {
        window.exec();
    }
}

void SZERZNYOMTOPEN(ContractWindowsContext& context, const ContractOptions& options,
                    qint64 locationId) {
    // The subscriber is read again because this also runs from the dialog's button, where the
    // current subscriber is taken at that moment.
    const core::SubscriberId subscriber = context.currentSubscriber();
    if (!subscriber.isValid()) {
        context.prompter.message(kChooseSubscriber, QStringLiteral("Hiba"),
                                 core::MessageKind::Stop);
        return;
    }
    const auto chosen = context.prompter.openFile(templateChoice(context.folders));
    // A cancelled dialog and an empty path are treated alike.
    if (!chosen || chosen->isEmpty()) {
        context.prompter.message(kNoChoice, QStringLiteral("!"), core::MessageKind::Warning);
        return;
    }
    const auto made = makeContract(context.db, context.ticket, context.folders, *chosen,
                                   MergeRequest{subscriber, locationId, options}, context.prompter,
                                   context.clock);
    if (!made) {
        context.prompter.message(made.error().message, QStringLiteral("Hiba"),
                                 core::MessageKind::Stop);
        return;
    }
    // nullopt means the clerk declined to replace an existing contract of the same name, so
    // nothing more is said.
    if (!*made) {
        return;  // the existing contract was kept
    }
    // By this point the contract file already exists. Only the failure to open it is reported,
    // with the path in native separators.
    if (!context.shell.openPath(**made)) {
        context.prompter.message(
            QStringLiteral("A szerződés elkészült, de nem sikerült megnyitni: ") +
                QDir::toNativeSeparators(**made),
            QStringLiteral("Hiba"), core::MessageKind::Stop);
    }
}

void SZERZSUGO(core::Prompter& prompter) {
    prompter.message(helpText(), kHelpTitle, core::MessageKind::Info);
}

void registerContractEntries(const ui::Services& services) {
    session::Session& session = services.session;
    auto context = std::make_shared<ContractWindowsContext>(
        ContractWindowsContext{services.db, &services.ticket, services.prompter, services.clock,
                               session.folders(), services.shell, [&session] {
                                   return session.AKTPARTID;
                               }});
    services.entries.keep(context);
    ContractWindowsContext& c = *context;
    services.entries.add(QStringLiteral("SZERZODESTNYOMTAT"),
                         [&c](QWidget* parent, const ui::EntryArgument& argument) {
                             // The entry argument's text is the mode ("SzolgHely" or "Fizeto"),
                             // and its value is the selected tree item, if any.
                             SZERZODESTNYOMTAT(c, parent, argument.text(),
                                               argument.value<ui::TreeItemRef>());
                         });
    services.entries.add(QStringLiteral("SZERZSUGO"),
                         [&c](QWidget*, const ui::EntryArgument&) { SZERZSUGO(c.prompter); });
}

}  // namespace tarvo::contracts

#include "moc_contract_window.cpp"

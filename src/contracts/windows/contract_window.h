#pragma once

#include "contracts/contract_data.h"
#include "core/clock.h"
#include "core/data_root.h"
#include "core/prompter.h"
#include "db/database.h"
#include "db/secondary.h"
#include "ui/entry_registry.h"
#include "ui/tree_item.h"

#include <QDialog>
#include <functional>

class QDateEdit;
class QLabel;
class QLineEdit;

namespace tarvo::ui {
struct Services;
}

namespace tarvo::contracts {

struct ContractWindowsContext {
    db::Database& db;
    db::SecondaryDatabase* ticket;  // the desk's phone book
    core::Prompter& prompter;
    const core::Clock& clock;
    core::DataRoot folders;
    ui::Shell& shell;
    std::function<core::SubscriberId()> currentSubscriber;
};

// SzerzodestNyomtat: the promotion behind the contract, the expiry date and
// the package description the clerk may edit before the merge.
class SzerzodestNyomtat : public QDialog {
    Q_OBJECT
public:
    SzerzodestNyomtat(ContractWindowsContext& context, qint64 locationId,
                      QWidget* parent = nullptr);
    void showAddress(const QString& address);
    void showPromotion(const Promotion& promotion, QDate expiry, const QString& description);
    // "Dokumentum betöltése és nyomtatás": the merge with the edited values.
    void ONCLICK_LOAD();

private:
    ContractWindowsContext& c_;
    qint64 locationId_;
    QLabel *promoName_, *promoId_, *promoEnd_, *address_;
    QDateEdit* expiry_;
    QLineEdit* package_;
};

// SZERZODESTNYOMTAT: mode "SzolgHely" with the tree's selected item, or
// "Fizeto". Modal dialogs run through runDialog (tests answer them).
void SZERZODESTNYOMTAT(ContractWindowsContext& context, QWidget* parent, const QString& mode,
                       const std::optional<ui::TreeItemRef>& treeItem,
                       const std::function<int(QDialog&)>& runDialog = {});
// SZERZNYOMTOPEN: the template, the merge, the contract opened.
void SZERZNYOMTOPEN(ContractWindowsContext& context, const ContractOptions& options,
                    qint64 locationId);
// SZERZSUGO
void SZERZSUGO(core::Prompter& prompter);

void registerContractEntries(const ui::Services& services);

}  // namespace tarvo::contracts

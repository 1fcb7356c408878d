#pragma once

#include "ui/services.h"

#include "rates/rates.h"
#include "ui/entry_registry.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tarvo::rates {

struct RateWindowsContext {
    RatesContext rates;
    // The product picker with a group filter code ("" none, "KTV", "INT",
    // "TEL", "AKC", "DIGI", "ALL"): the chosen product's values, the id
    // first and the name third (empty when nothing was chosen).
    std::function<QStringList(QWidget* parent, const QString& preset)> pickProduct;
};

// WDij: the rate editor.
class RateWindow : public QDialog {
    Q_OBJECT
public:
    RateWindow(RateWindowsContext& context, const Opening& opening, const RateForm& shown,
               QWidget* parent = nullptr);

    RateForm form() const;
    bool isNew() const { return id_.isEmpty(); }

    void DIJMENT();
    void HUSEGIDOMUTATREJT();
    void LEJDATUMHOVEGE(int which);
    // mode is kept for the callers' sake; field "Dij" is the end date,
    // "Huseg" the loyalty end.
    void LEJDATUMBEALLIT(int code, const QString& mode, const QString& field);
    void pickProduct(const QString& preset);

private:
    void showLoyalty(bool visible);
    void setEditing();

    RateWindowsContext& c_;
    QString id_;
    QComboBox* location_;
    QLineEdit* product_;
    QDateEdit* end_;
    QDateEdit* loyalty_;
    QLabel* loyaltyLabel_;
    QPushButton* yesterday_;
    QPushButton* year2050_;
    QPushButton* plusOne_;
    QPushButton* plusTwo_;
    QList<QPushButton*> productButtons_;
    QLabel* status_;
    // A rate stored without a loyalty end keeps it empty until the clerk
    // sets the date.
    bool loyaltyEmpty_ = false;
};

// DIJFEL: "UJ" opens an empty editor, a rate id that rate.
void DIJFEL(RateWindowsContext& context, QWidget* parent, const QString& argument);

// DIJFEL and DIJTOROL (with the desk's selected tree item).
void registerRateEntries(ui::EntryRegistry& entries, RateWindowsContext& context);
// The same from the program's services and the outside services that take
// the carrier's and the conditional-access requests; a location list that
// cannot be read ends the clerk's session.
void registerRateEntries(const ui::Services& services, provisioning::PhoneCarrier& carrier,
                         provisioning::ConditionalAccess& access);

}  // namespace tarvo::rates

#pragma once

#include "refdata/catalogue.h"
#include "refdata/windows/screen.h"

class QListWidget;

namespace tarvo::refdata {

// Cikk: the product catalogue and product picker.
class CatalogueWindow : public ReferenceWindow {
    Q_OBJECT
public:
    CatalogueWindow(ScreenContext context, const QString& preset, QWidget* parent = nullptr);

    void fill() override;
    // CIKK_GRID_FILL: refills, sorted by the key (0: the remembered one).
    void CIKK_GRID_FILL(bool focusSearch, int sortKey = 0);
    void ONCLICK_RESET();
    // CIKKVALASZT: the promotion recipe of the selected product.
    void CIKKVALASZT();

    QCheckBox* status() const { return status_; }
    QListWidget* groups() const { return groups_; }
    int sortKey() const { return sortKey_; }

protected:
    void edit(const QString& id) override;
    QStringList pickValues(int row) const override;

private:
    void refill() { CIKK_GRID_FILL(false); }

    QCheckBox* status_;
    QListWidget* groups_;
    int sortKey_ = 2;
    bool loading_ = true;
};

// CIKK: opens the catalogue; the chosen product's 13 values (id empty when
// nothing was chosen).
QStringList CIKK(ScreenContext context, QWidget* parent, const QString& preset = {});

}  // namespace tarvo::refdata

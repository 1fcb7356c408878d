#pragma once

#include "ui/services.h"

#include "core/prompter.h"
#include "db/database.h"
#include "documents/print_service.h"
#include "promo/recipe.h"
#include "ui/entry_registry.h"

#include <QDialog>

class QLineEdit;
class QStyledItemDelegate;
class QTableWidget;
class QTableWidgetItem;

namespace tarvo::promo {

// What the recipe editor needs, passed as one.
struct RecipeContext {
    db::Database& db;
    core::Prompter& prompter;
    documents::PrintService& printing;
    // The company logo at the top of every printed page (left out when the
    // file is missing).
    QString logoPath;
};

// Form_Recept: the recipe of one promotion product, edited as a working
// copy and written back only by "Ment és kilép".
class RecipeWindow : public QDialog {
    Q_OBJECT
public:
    RecipeWindow(const RecipeContext& context, RecipeEditor& editor, QWidget* parent = nullptr);

    QTableWidget* recipeGrid() const { return recipe_; }
    QTableWidget* productGrid() const { return products_; }
    QLineEdit* search() const { return search_; }

    void fillProducts();
    void RECEPTBE();
    void ONCLICK_TOROL();
    void ONCLICK_NYOMTAT();
    void RECEPTMENT();
    void ONCLICK_KILEP();

    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void fillRecipe(int selected);
    void discountEdited(QTableWidgetItem* item);
    bool confirmClose();

    RecipeContext c_;
    RecipeEditor& editor_;
    QList<OfferedProduct> offered_;
    QTableWidget* recipe_;
    QTableWidget* products_;
    QLineEdit* search_;
    QStyledItemDelegate* delegate_ = nullptr;
    bool filling_ = false;
    bool closing_ = false;
};

// The product whose recipe AKCIORECEPT opens.
struct RecipeProduct {
    QString id;
    QString name;
};
void AKCIORECEPT(const RecipeContext& context, QWidget* parent, const RecipeProduct& product);

void registerPromoEntries(ui::EntryRegistry& entries, const RecipeContext& context);
// The same from the program's services; the printed recipe carries the
// logo of the program folder's Kepek.
void registerPromoEntries(const ui::Services& services);

}  // namespace tarvo::promo

#pragma once

#include "core/money.h"
#include "core/prompter.h"
#include "core/result.h"
#include "db/database.h"
#include "documents/document.h"

#include <QList>
#include <QString>
#include <array>
#include <optional>

namespace tarvo::promo {

// The promotion tiers of a recipe row, in the grid's column order.
enum class Tier { Single = 0, Duo = 1, Trio = 2 };

// One component of a promotion product's recipe. The discounts are kept as
// stored: the invoice takes them unchanged, so a reduction is negative.
struct RecipeRow {
    QString id;
    QString name;
    core::Money price;
    std::array<core::Money, 3> discounts{};
};

// A product the recipe may take (id, name, list price; no discounts).
using OfferedProduct = RecipeRow;

// The stored recipe of the promotion product, in the order the server
// returns it.
core::Result<QList<RecipeRow>> loadRecipe(db::Database& db, const QString& productId);

// Products outside the promotion group whose status is not 0, by name;
// a non-empty filter keeps the names containing it anywhere.
core::Result<QList<OfferedProduct>> offeredProducts(db::Database& db, const QString& filter);

// Replaces the stored recipe with the rows, all or nothing.
core::Result<void> saveRecipe(db::Database& db, const QString& productId,
                              const QList<RecipeRow>& rows);

// The grid shows and takes a discount as the size of the reduction in
// whole forints (the picture "999999" has no sign).
QString discountText(core::Money stored);
// The typed reduction as stored; nothing unless it is at most six digits
// (empty is 0).
std::optional<core::Money> parseDiscount(const QString& typed);
// The price column's text.
QString priceText(core::Money price);

// The printed recipe: a header on every page, 44 rows a page.
documents::Document recipeDocument(const QString& productName, const QList<RecipeRow>& rows,
                                   const QString& logoPath);

// The editor's working copy: nothing reaches the database before save().
class RecipeEditor {
public:
    RecipeEditor(db::Database& db, core::Prompter& prompter, QString productId,
                 QString productName);

    const QString& productId() const { return productId_; }
    const QString& productName() const { return productName_; }
    const QList<RecipeRow>& rows() const { return rows_; }

    // Reads the stored recipe; false (after a message) when it could not be
    // read, so an editor never starts from a recipe that only looks empty.
    bool load();
    // RECEPTBE: appends the product with no discounts.
    void add(const OfferedProduct& product);
    // "Töröl" on the 0-based selected row (-1: none). Returns the row to
    // select afterwards; nothing when no row was removed.
    std::optional<int> remove(int selected);
    // An in-place edit of a discount cell; false when the text is refused.
    bool setDiscount(int row, Tier tier, const QString& typed);
    // RECEPTMENT: false (after a message) when the stored recipe stayed as
    // it was.
    bool save();

private:
    db::Database& db_;
    core::Prompter& prompter_;
    QString productId_;
    QString productName_;
    QList<RecipeRow> rows_;
};

}  // namespace tarvo::promo

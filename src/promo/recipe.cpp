/*
 * Reads, lists, saves and prints the recipe of a promotion product, the list of component rows
 * with their three tier discounts. The free functions work on the database directly, while
 * RecipeEditor holds a working copy that load() fills from loadRecipe, that add, remove and
 * setDiscount change in memory, and that save() writes back through saveRecipe. The discounts are
 * stored as negative amounts, and discountText and parseDiscount convert between that form and the
 * unsigned whole forints the grid shows. recipeDocument turns a list of rows into a paged
 * document.
 */
#include "promo/recipe.h"

#include "db/helpers.h"
#include "db/transaction.h"
#include "documents/list_cursor.h"
#include "refdata/reference.h"

#include <QFileInfo>

namespace tarvo::promo {

namespace {

// Products of this group are left out of offeredProducts.
constexpr int kPromotionGroup = 8;

// The product id comes from the catalogue's grid as text; only a whole
// positive number names a product.
std::optional<qint64> productKey(const QString& id) {
    // For example, " 12 " gives 12, while "0", "-3", "12a" and an empty text give nothing.
    bool ok = false;
    const qint64 key = id.trimmed().toLongLong(&ok);
    return ok && key > 0 ? std::optional<qint64>(key) : std::nullopt;
}

// Every printed text uses this family and only varies in size, weight and slant.
documents::Font courier(double size, bool bold, bool italic) {
    return documents::Font{QStringLiteral("Courier New"), size, bold, italic};
}

}  // namespace

// A malformed product id fails before any query is run.
core::Result<QList<RecipeRow>> loadRecipe(db::Database& db, const QString& productId) {
    const auto key = productKey(productId);
    if (!key) {
        return core::fail(QStringLiteral("Hibás termékazonosító: ") + productId);
    }
    // By id: the order the rows were saved in, which is the grid's order.
    const db::ResultSet r = db.SQL(
        u"SELECT akcios.cikk AS Cikkszam, products.nev AS Cikknev, products.ft AS CikkFt, "
        u"akcios.akcios_kedv AS Akcios, akcios.duo_kedv AS Duo, akcios.trio_kedv AS Trio "
        u"FROM akcios LEFT JOIN products ON akcios.cikk = products.id "
        u"WHERE akcios.focikk = ? ORDER BY akcios.id",
        {*key});
    if (!r.ok()) {
        return core::fail(QStringLiteral("A recept nem olvasható."), r.error(), r.errorCode());
    }
    QList<RecipeRow> rows;
    // The result set is 1-based in both rows and columns, and its columns follow the SELECT list.
    // No rows gives an empty list, which is a valid empty recipe and not a failure.
    rows.reserve(r.lastRec());
    // The LEFT JOIN keeps a recipe row even when it has no matching products row.
    for (qsizetype i = 1; i <= r.lastRec(); ++i) {
        rows.append(RecipeRow{r.value(i, 1).toString().trimmed(),
                              r.value(i, 2).toString().trimmed(),
                              r.value(i, 3).toMoney(),
                              {r.value(i, 4).toMoney(), r.value(i, 5).toMoney(),
                               r.value(i, 6).toMoney()}});
    }
    return rows;
}

core::Result<QList<OfferedProduct>> offeredProducts(db::Database& db, const QString& filter) {
    QString statement =
        QStringLiteral("SELECT Id, Nev, Ft FROM products WHERE Csoport != ? AND status != 0 ");
    // The parameters follow the placeholders in order: the group first, then the name pattern if
    // there is one.
    db::Params params{kPromotionGroup};
    const QString typed = filter.trimmed();
    if (!typed.isEmpty()) {
        statement += QStringLiteral("AND Nev LIKE ? ");
        // The filter is wrapped in % so it matches anywhere in the name.
        params.append(u'%' + refdata::likeEscaped(typed) + u'%');
    }
    // Id breaks ties between equal names, so the order is stable.
    statement += QStringLiteral("ORDER BY Nev, Id");
    const db::ResultSet r = db.SQL(statement, params);
    if (!r.ok()) {
        return core::fail(QStringLiteral("A terméklista nem olvasható."), r.error(),
                          r.errorCode());
    }
    QList<OfferedProduct> rows;
    rows.reserve(r.lastRec());
    for (qsizetype i = 1; i <= r.lastRec(); ++i) {
        rows.append(OfferedProduct{r.value(i, 1).toString().trimmed(),
                                   r.value(i, 2).toString().trimmed(), r.value(i, 3).toMoney(),
                                   {}});
    }
    return rows;
}

core::Result<void> saveRecipe(db::Database& db, const QString& productId,
                              const QList<RecipeRow>& rows) {
    const auto key = productKey(productId);
    if (!key) {
        return core::fail(QStringLiteral("Hibás termékazonosító: ") + productId);
    }
    QString detail;
    // Delete and inserts together: a failure keeps the stored recipe whole.
    const bool saved = db::runInTransaction(db, [&] {
        // The delete runs first, so the stored recipe ends up exactly as the given rows. An empty
        // list clears it.
        const db::ResultSet cleared =
            db.SQL(u"DELETE FROM akcios WHERE akcios.focikk = ?", {*key});
        if (!cleared.ok()) {
            detail = cleared.error();
            return false;
        }
        // The rows are inserted in list order, which is the order loadRecipe reads back.
        for (const RecipeRow& row : rows) {
            // One bad component id aborts the whole save, rows already inserted included. No check
            // is made for duplicate components.
            const auto component = productKey(row.id);
            if (!component) {
                detail = QStringLiteral("Hibás termékazonosító: ") + row.id;
                return false;
            }
            const db::ResultSet inserted = db::SQLBE(
                db, QStringLiteral("INS"), QStringLiteral("akcios"),
                {{QStringLiteral("focikk"), *key},
                 {QStringLiteral("cikk"), *component},
                 {QStringLiteral("akcios_kedv"), row.discounts[0]},
                 {QStringLiteral("duo_kedv"), row.discounts[1]},
                 {QStringLiteral("trio_kedv"), row.discounts[2]}});
            if (!inserted.ok()) {
                detail = inserted.error();
                return false;
            }
        }
        return true;
    });
    if (!saved) {
        return core::fail(
            QStringLiteral("A recept mentése nem sikerült, a tárolt recept változatlan."), detail);
    }
    return {};
}

// A stored -250 forints shows as "250", and zero shows as "0".
QString discountText(core::Money stored) {
    return QString::number(-stored.roundedForint());
}

// For example, " 250 " gives -250 forints, "1234567" and "12a" give nothing, and "   " gives zero.
// Signs and spaces between digits are refused.
std::optional<core::Money> parseDiscount(const QString& typed) {
    const QString text = typed.trimmed();
    if (text.isEmpty()) {
        return core::Money{};
    }
    if (text.size() > 6) {
        return std::nullopt;
    }
    for (const QChar c : text) {
        if (c < u'0' || c > u'9') {
            return std::nullopt;
        }
    }
    // Six digits are at most 999999, so toLongLong cannot overflow here.
    return -core::Money::fromForint(text.toLongLong());
}

QString priceText(core::Money price) {
    return QString::number(price.roundedForint());
}

documents::Document recipeDocument(const QString& productName, const QList<RecipeRow>& rows,
                                   const QString& logoPath) {
    documents::Document document(QStringLiteral("Recept"));
    // The logo file is checked once, and every page header uses that answer.
    const bool logo = !logoPath.isEmpty() && QFileInfo::exists(logoPath);
    // The cursor calls this with the page number each time it opens a page.
    const auto header = [&](documents::Document& d, int page) {
        if (logo) {
            d.image(7, 10, 50, 20, logoPath);
        }
        d.text(10, 100, QStringLiteral("RECEPT"), courier(16, true, true),
               documents::Align::Center);
        d.text(18, 100, productName, courier(12, false, true), documents::Align::Center);
        d.text(10, 200, QString::number(page) + QStringLiteral(". Oldal"),
               courier(11, false, true), documents::Align::Right);
        d.line(30, 10, 30, 200, 0.5);
        d.text(35, 10, QStringLiteral("Alapcsomagok"), courier(10, true, false));
    };
    // Rows at 40, 45, ... 255: the next position reaching 260 opens a page.
    documents::ListCursor cursor(document, 40, 5, 250, header);
    cursor.start();
    const documents::Font font = courier(10, false, false);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (i > 0) {
            // Only between rows, so a full last page gets no empty follower.
            cursor.LAPDOB();
        }
        const RecipeRow& row = rows[i];
        // Only the id, the name and the list price are printed; the discounts are not.
        document.text(cursor.row(), 10, row.id, font);
        document.text(cursor.row(), 80, row.name, font);
        document.text(cursor.row(), 140, priceText(row.price), font);
    }
    return document;
}

RecipeEditor::RecipeEditor(db::Database& db, core::Prompter& prompter, QString productId,
                           QString productName)
    : db_(db),
      prompter_(prompter),
      productId_(std::move(productId)),
      productName_(std::move(productName)) {}

// On failure the working copy stays as it was.
bool RecipeEditor::load() {
    auto loaded = loadRecipe(db_, productId_);
    if (!loaded) {
        prompter_.message(loaded.error().message, {}, core::MessageKind::Stop);
        return false;
    }
    rows_ = std::move(*loaded);
    return true;
}

void RecipeEditor::add(const OfferedProduct& product) {
    // OfferedProduct is the same type, so the copy is taken whole and then its discounts are reset
    // to zero.
    RecipeRow row = product;
    row.discounts = {};
    rows_.append(row);
}

// The row is checked and the user is asked before the working copy changes.
std::optional<int> RecipeEditor::remove(int selected) {
    if (selected < 0 || selected >= rows_.size()) {
        prompter_.message(QStringLiteral("Válassz tételt a recept táblában"));
        return std::nullopt;
    }
    if (!prompter_.question(QStringLiteral("Biztosan törlöd?\nNév : ") + rows_[selected].name,
                            QStringLiteral("TÖRLÉS !"))) {
        return std::nullopt;
    }
    rows_.removeAt(selected);
    if (rows_.isEmpty()) {
        return -1;
    }
    // Removing row 3 selects row 2, and removing row 0 selects the row that moved up into place 0.
    return std::max(0, selected - 1);
}

bool RecipeEditor::setDiscount(int row, Tier tier, const QString& typed) {
    if (row < 0 || row >= rows_.size()) {
        return false;
    }
    const auto amount = parseDiscount(typed);
    if (!amount) {
        return false;
    }
    // The Tier values 0 to 2 index the discounts array directly.
    rows_[row].discounts[static_cast<size_t>(tier)] = *amount;
    return true;
}

// Failure leaves both the stored recipe and the working copy unchanged.
bool RecipeEditor::save() {
    if (const auto saved = saveRecipe(db_, productId_, rows_); !saved) {
        prompter_.message(saved.error().message, {}, core::MessageKind::Stop);
        return false;
    }
    return true;
}

}  // namespace tarvo::promo

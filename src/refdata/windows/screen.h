#pragma once

#include "app/session.h"
#include "common/windows/grid_tools.h"
#include "core/clock.h"
#include "core/prompter.h"
#include "db/database.h"
#include "documents/print_service.h"
#include "refdata/reference.h"

#include <QDialog>
#include <QHash>
#include <QSize>
#include <functional>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSettings;
class QTableWidget;

namespace tarvo::refdata {

// What the reference screens need, passed as one.
struct ScreenContext {
    app::Session& session;
    db::Database& db;
    core::Prompter& prompter;
    const core::Clock& clock;
    documents::PrintService& printing;
    common::ExportTarget exports;
    // The catalogue's remembered settings (the workstation's own store).
    QSettings* settings = nullptr;
    // Opens the promotion recipe of a product (id, name).
    std::function<void(QWidget* parent, const QString& id, const QString& name)> openRecipe;
};

QString backgroundSheet(const QString& objectName, const app::Rgb& colour);

// A record form: labelled fields in a column, "Ok"/"Mégsem" under them.
// Enter moves on to the next field (a required field keeps the focus while
// empty).
class RecordForm : public QDialog {
    Q_OBJECT
public:
    RecordForm(const char* name, const QString& title, QSize size, QWidget* parent = nullptr,
               const QString& okCaption = QStringLiteral("Ok"));
    QLineEdit* addText(const char* name, const QString& label, int maxLength = 0,
                       bool readOnly = false, bool required = false);
    QComboBox* addCombo(const char* name, const QString& label, const QStringList& items);
    QCheckBox* addCheck(const char* name, const QString& caption);
    QPushButton* addButton(const char* name, const QString& caption);
    void addNote(const QString& text);

    QString text(const char* name) const;
    void setText(const char* name, const QString& value);

    // Runs when "Ok" is pressed; the form closes when it returns true.
    std::function<bool()> onOk;
    void ONCLICK_OK();

private:
    QFormLayout* fields_;
};

// The buttons most screens of the family carry, in their two rows.
QStringList standardFirstRow();
QStringList standardSecondRow();

// What one screen of the family looks like.
struct ScreenDef {
    const char* windowName;
    QString title;
    QSize size;
    bool background = false;
    QStringList headers;
    QList<int> widths;
    QList<int> rightAligned;  // 0-based columns
    QString searchLabel = QStringLiteral("Névre keres: ");
    QStringList firstRow;
    QStringList secondRow;
    Table table;
    int descriptionColumn = 2;  // 1-based, for the delete question
    QString pickMissing;        // message when "Kiválaszt" finds no row
    int pickColumns = 2;
    QStringList emptyPick;  // the result when nothing is chosen
};

// The pattern of the reference screens: a list with a search box, a record
// form, deletion that refuses rows still in use, export, printing and
// "Kiválaszt" that returns the chosen row to the caller.
class ReferenceWindow : public QDialog {
    Q_OBJECT
public:
    ReferenceWindow(ScreenContext context, ScreenDef def, QWidget* parent = nullptr);

    QTableWidget* grid() const { return grid_; }
    QLineEdit* search() const { return search_; }
    QPushButton* button(const QString& caption) const { return buttons_.value(caption); }
    // The chosen row's values; the def's empty result unless "Kiválaszt" ran.
    const QStringList& pickResult() const { return pick_; }

    // Shows a record form; tests replace it to fill and confirm the form.
    std::function<bool(RecordForm&)> runForm;

    virtual void fill() = 0;
    void ONCLICK_UJ();
    void ONCLICK_SZERKESZT();
    void ONCLICK_TOROL();
    void ONCLICK_EXCELBE();
    void ONCLICK_OPENOFFICE();
    void ONCLICK_NYOMTAT();
    void ONCLICK_KIVALASZT();

    // 0-based selected row, -1 when none.
    int selectedRow() const;
    QString cell(int row, int column) const;

protected:
    // Enter in a search box refills the list and keeps the focus there.
    void refillOnEnter(QLineEdit* box);
    // Opens the form for the id (empty: a new row).
    virtual void edit(const QString& id) = 0;
    // False (after telling the user) when the row may not be chosen.
    virtual bool mayPick(int row);
    virtual QStringList pickValues(int row) const;

    void setRows(const QList<QStringList>& rows);
    void selectRow(int row);
    void selectId(const QString& id);
    // Shows a failed save; true when it succeeded.
    bool saved(const core::Result<QString>& result, QString* id = nullptr);
    bool showForm(RecordForm& form) { return runForm(form); }

    ScreenContext c_;
    ScreenDef def_;
    QTableWidget* grid_;
    QLineEdit* search_;
    QHBoxLayout* searchRow_;
    QHash<QString, QPushButton*> buttons_;
    QStringList pick_;
};

// The members of the family.
class BankWindow : public ReferenceWindow {
    Q_OBJECT
public:
    explicit BankWindow(ScreenContext context, QWidget* parent = nullptr);
    void fill() override;

protected:
    void edit(const QString& id) override;
};

class TownWindow : public ReferenceWindow {
    Q_OBJECT
public:
    explicit TownWindow(ScreenContext context, QWidget* parent = nullptr);
    void fill() override;
    // Picks the delivery mode of the form (the list picker by default).
    std::function<QString(const QString& current, QWidget* form)> pickDelivery;

protected:
    void edit(const QString& id) override;
};

class StreetWindow : public ReferenceWindow {
    Q_OBJECT
public:
    explicit StreetWindow(ScreenContext context, QWidget* parent = nullptr);
    void fill() override;

protected:
    void edit(const QString& id) override;
};

class BoxWindow : public ReferenceWindow {
    Q_OBJECT
public:
    explicit BoxWindow(ScreenContext context, QWidget* parent = nullptr);
    void fill() override;

protected:
    void edit(const QString& id) override;
};

class DigitsWindow : public ReferenceWindow {
    Q_OBJECT
public:
    explicit DigitsWindow(ScreenContext context, QWidget* parent = nullptr);
    void fill() override;
    QCheckBox* freeOnly() const { return free_; }
    // The box-type picker of the device form (id, name).
    std::function<QStringList(QWidget* form)> pickType;

protected:
    void edit(const QString& id) override;
    // The picker hands back the serial number.
    QStringList pickValues(int row) const override { return {cell(row, 3)}; }

private:
    QCheckBox* free_;
    QLabel* hits_;
};

class PhonesWindow : public ReferenceWindow {
    Q_OBJECT
public:
    explicit PhonesWindow(ScreenContext context, QWidget* parent = nullptr);
    void fill() override;
    QLineEdit* nameSearch() const { return nameSearch_; }
    // Opens the range entry; tests replace it.
    std::function<void()> openRange;

protected:
    void edit(const QString& id) override;
    bool mayPick(int row) override;
    QStringList pickValues(int row) const override;

private:
    QLineEdit* nameSearch_;
};

// AbTel: a range of telephone numbers.
class PhoneRangeWindow : public QDialog {
    Q_OBJECT
public:
    PhoneRangeWindow(ScreenContext context, QWidget* parent = nullptr);
    void ONCLICK_START();

private:
    ScreenContext c_;
    QLineEdit* start_;
    QLineEdit* end_;
};

// Form_TCsop: the street types in a cell-navigation grid.
class StreetTypeWindow : public QDialog {
    Q_OBJECT
public:
    StreetTypeWindow(ScreenContext context, QWidget* parent = nullptr);
    QTableWidget* grid() const { return grid_; }
    QLineEdit* search() const { return search_; }
    const QStringList& pickResult() const { return pick_; }
    std::function<bool(RecordForm&)> runForm;

    void fill();
    void ONCLICK_UJ();
    void ONDBLCLICK_GRID(int row, int column);

private:
    void edit(const QString& id, const QString& name);

    ScreenContext c_;
    QTableWidget* grid_;
    QLineEdit* search_;
    QStringList pick_;
};

// The entry functions; each returns the picker result.
QStringList TELEPULES(ScreenContext context, QWidget* parent);
QStringList KOZT_TIPUS(ScreenContext context, QWidget* parent);
QStringList UTCA(ScreenContext context, QWidget* parent);
QStringList BANK(ScreenContext context, QWidget* parent);
QStringList BOX(ScreenContext context, QWidget* parent);
QStringList DIGITS(ScreenContext context, QWidget* parent);
QStringList TELSZAM(ScreenContext context, QWidget* parent);
void UJTARTOMANY(ScreenContext context, QWidget* parent);

}  // namespace tarvo::refdata

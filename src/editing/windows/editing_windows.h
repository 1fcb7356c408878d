#pragma once

#include "ui/services.h"

#include "editing/location.h"
#include "refdata/windows/screen.h"
#include "ui/entry_registry.h"

#include <QDialog>
#include <QStringList>
#include <functional>

class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tarvo::editing {

// The pickers the forms use; the reference screens by default, replaceable
// where no modal screen may open.
struct Pickers {
    // Town: id, name, postcode. Street and bank: id, name.
    std::function<QStringList(QWidget* parent)> town;
    std::function<QStringList(QWidget* parent)> street;
    std::function<QStringList(QWidget* parent)> bank;
    // A value list: the chosen text, or current when cancelled.
    std::function<QString(const QStringList& items, const QString& current, QWidget* parent)> list;
    static Pickers fromScreens(const refdata::ScreenContext& screens);
};

// Everything the editing windows need; lives as long as the program, so the
// desk can set the refresh hooks of `editing` once it exists.
struct EditingWindowsContext {
    EditingContext editing;
    Pickers pickers;
    // Opens the first location of a new subscriber; HELYFEL when unset.
    std::function<void(QWidget* parent, const LocationForm& prefill)> firstLocation;
};

// ERTEKBE: puts a picker result into the text box (the id into its tooltip).
// "FALU" shows postcode and name, "CIKK" the product's name. An empty or 0
// id changes nothing; true when the box changed.
bool ERTEKBE(const QString& kind, const QStringList& picked, QLineEdit* box);

// WElofiz: the subscriber form.
class SubscriberWindow : public QDialog {
    Q_OBJECT
public:
    // isNew: an empty form; otherwise `loaded` is shown. mayEdit false hides
    // "Mentés".
    SubscriberWindow(EditingWindowsContext& context, bool isNew, const LoadedSubscriber& loaded,
                     bool mayEdit, QWidget* parent = nullptr);

    SubscriberForm form() const;
    // The id saved by "Mentés" (empty until then).
    const QString& savedId() const { return savedId_; }

    void PARTMENT();
    void SELECTCITY();
    void SHOWSPECIFICDELIVERYMODE(const QString& cityId = {});

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLineEdit* text(const char* name, int maxLength, bool enabled = true);
    void fill(const SubscriberForm& f);
    void pickList(QLineEdit* box, const QStringList& items);

    EditingWindowsContext& c_;
    bool isNew_;
    SubscriberForm loaded_;
    QString savedId_;
    QComboBox* cycle_;
    QLabel* typical_;
};

// WHely: the service-location form.
class LocationWindow : public QDialog {
    Q_OBJECT
public:
    LocationWindow(EditingWindowsContext& context, bool isNew, const LocationForm& shown,
                   QWidget* parent = nullptr);
    LocationForm form() const;
    void HELYMENT();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    EditingWindowsContext& c_;
    bool isNew_;
    QString id_;
};

// Entry functions. ELOFIZETO: "UJ" a new subscriber, otherwise AKTPARTID.
void ELOFIZETO(EditingWindowsContext& context, QWidget* parent, const QString& mode);
// HELYFEL: "UJ" (with an optional prefill) or a location id.
void HELYFEL(EditingWindowsContext& context, QWidget* parent, const QString& mode,
             const LocationForm& prefill = {});

// The tree item the deletes work on, as the desk hands it over; an empty
// item when none was selected.
TreeItem treeItemOf(const ui::EntryArgument& argument);

// ELOFIZETO, HELYFEL, HELYTOROL (with the desk's selected tree item) and
// ELOFIZETOTOROL.
void registerEditingEntries(ui::EntryRegistry& entries, EditingWindowsContext& context);
// The same from the program's services: after a subscriber save the desk
// jumps to it; the pickers are the reference screens'.
void registerEditingEntries(const ui::Services& services);

}  // namespace tarvo::editing

#pragma once

#include <QColor>
#include "core/prompter.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class QTableWidget;
class QLineEdit;

namespace tarvo::common {

// Tv: the list picker "Válassz". Single choice (TOMBVAL) or ticks
// (FTOMBVAL).
class PickerWindow : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Single, Multiple };
    PickerWindow(Mode mode, const QStringList& items, const QString& current,
                 const QColor& background, core::Prompter& prompter, QWidget* parent = nullptr);

    QString chosen() const { return chosen_; }
    QStringList ticked() const;

private:
    void choose();
    void toggle(int row);
    void setAll(bool ticked);
    void search();

    Mode mode_;
    QStringList items_;
    core::Prompter& prompter_;
    QTableWidget* grid_;
    QLineEdit* search_ = nullptr;
    QString chosen_;
};

// TOMBVAL: the text chosen from the list, or current when cancelled.
QString TOMBVAL(const QStringList& items, const QString& current, const QColor& background,
                core::Prompter& prompter, QWidget* parent = nullptr);
// FTOMBVAL: the texts the user left ticked, in list order ("Kész").
QStringList FTOMBVAL(const QStringList& items, const QColor& background, core::Prompter& prompter,
                     QWidget* parent = nullptr);

}  // namespace tarvo::common

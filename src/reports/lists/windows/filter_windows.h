#pragma once

#include "core/clock.h"
#include "core/prompter.h"
#include "core/subscriber_id.h"
#include "db/database.h"
#include "documents/print_service.h"
#include "reports/lists/balance_reports.h"
#include "reports/lists/list_reports.h"
#include "reports/windows/report_controls.h"
#include "session/session.h"

#include <QDialog>
#include <functional>
#include <optional>
#include <tuple>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace tarvo::ui {
struct Services;
}

namespace tarvo::reports {

struct ReportWindowsContext {
    session::Session& session;
    db::Database& db;
    core::Prompter& prompter;
    const core::Clock& clock;
    documents::PrintService& printing;
};

// What every filter window shares: title "Szűrőfeltétel megadása" (unless
// given), the program's background, the printer combo, the progress bar and
// the run buttons. A run that succeeds closes the window; a refused or
// failed one leaves it open with the clerk's choices.
class FilterWindow : public QDialog {
    Q_OBJECT
public:
    ReportRunBar* runBar() const { return bar_; }
    // Runs as the Start, PDF or Excel button does.
    void START(OutputKind kind = OutputKind::Preview);

protected:
    FilterWindow(ReportWindowsContext& context, const char* name, QSize size, bool upperCaseButtons,
                 QWidget* parent, const QString& title = QStringLiteral("Szűrőfeltétel megadása"));
    // Adds the run bar under the window's own controls.
    void finish(QLayout* body);
    // The report's title, for the suggested file name.
    virtual QString reportTitle() const = 0;
    // A refusal before anything is read (none: go on).
    virtual std::optional<QString> refusal() const { return std::nullopt; }
    // A question to the clerk before the run (false: nothing is run).
    virtual bool confirmed() { return true; }
    virtual core::Result<void> run(ReportOutput& output, const ListContext& context) = 0;

    ListContext listContext() const;
    QDateEdit* dateEdit(const char* name, QDate date);
    // A titled frame of radio buttons named <name>_1, <name>_2, ...; the
    // first one chosen.
    QGroupBox* radios(const char* name, const QString& frameTitle, const QStringList& captions,
                      QButtonGroup*& group);
    // The "RFaluval" frame: every town, or the one of the "Faluval" combo.
    QGroupBox* townChoice(const QString& frameTitle, QButtonGroup*& group, QComboBox*& combo);
    // The subscriber status boxes of a frame: "Aktív" (C1), "Szüneteltet"
    // (c2), "Törölt" (c3), "Letiltott" (c4).
    std::tuple<QCheckBox*, QCheckBox*, QCheckBox*, QCheckBox*> statusBoxes(QWidget* frame);

    ReportWindowsContext& c_;
    ReportRunBar* bar_ = nullptr;
};

// WSzuro: the invoice list's dates.
class WSzuro : public FilterWindow {
    Q_OBJECT
public:
    WSzuro(ReportWindowsContext& context, QWidget* parent = nullptr);

protected:
    QString reportTitle() const override { return QStringLiteral("Számlák"); }
    std::optional<QString> refusal() const override;
    core::Result<void> run(ReportOutput& output, const ListContext& context) override;

private:
    QButtonGroup* radio1_;
    QDateEdit *from_, *to_;
};

// Datumbe: a period, for the unprinted invoices and the counts by package.
class Datumbe : public FilterWindow {
    Q_OBJECT
public:
    enum class Report { Unprinted, CountsByPackage };
    Datumbe(ReportWindowsContext& context, Report report, QWidget* parent = nullptr);

protected:
    QString reportTitle() const override;
    std::optional<QString> refusal() const override;
    core::Result<void> run(ReportOutput& output, const ListContext& context) override;

private:
    Report report_;
    QDateEdit *from_, *to_;
};

// CsopSzur: type, town and invoice period of the subscribers without an
// invoice.
class CsopSzur : public FilterWindow {
    Q_OBJECT
public:
    CsopSzur(ReportWindowsContext& context, QWidget* parent = nullptr);

protected:
    QString reportTitle() const override { return QStringLiteral("Nem készült számla"); }
    std::optional<QString> refusal() const override;
    core::Result<void> run(ReportOutput& output, const ListContext& context) override;

private:
    QButtonGroup *radio1_, *rFaluval_;
    QComboBox *csopVal_, *faluval_;
    QDateEdit *from_, *to_;
};

// ESzur: the subscriber filter of the subscriber, balance and reminder
// reports.
class ESzur : public FilterWindow {
    Q_OBJECT
public:
    enum class Report { Packages, Balance, BalanceDetailed, Reminder };
    // subscriber: the reminder of one subscriber (the desk's); letter: the
    // reminder's template text.
    ESzur(ReportWindowsContext& context, Report report, QWidget* parent = nullptr,
          std::optional<core::SubscriberId> subscriber = std::nullopt, QString letter = {});

    // The filter as the controls give it (amount unchecked).
    SubscriberFilter filter() const;
    // Reminders printed by the last run.
    qint64 printed() const { return printed_; }

protected:
    QString reportTitle() const override;
    std::optional<QString> refusal() const override;
    bool confirmed() override;
    core::Result<void> run(ReportOutput& output, const ListContext& context) override;

private:
    Report report_;
    bool force_ = false;
    std::optional<core::SubscriberId> subscriber_;
    QString letter_;
    qint64 printed_ = 0;
    QButtonGroup *radio1_, *rFaluval_, *radio2_;
    QComboBox *faluval_, *rendez_;
    QCheckBox *c1_, *c2_, *c3_, *c4_, *c5_, *archiv_, *nulla_;
    QLineEdit* tartFt_;
    QDateEdit* until_;
};

// FaluVal: type, town and status of the subscriber statistics; the
// report it starts is given by its caller.
class FaluVal : public FilterWindow {
    Q_OBJECT
public:
    using Run = std::function<core::Result<void>(ReportOutput&, const ListContext&,
                                                 const SubscriberFilter&)>;
    FaluVal(ReportWindowsContext& context, QString title, Run run, QWidget* parent = nullptr);
    SubscriberFilter filter() const;

protected:
    QString reportTitle() const override { return title_; }
    std::optional<QString> refusal() const override;
    core::Result<void> run(ReportOutput& output, const ListContext& context) override;

private:
    QString title_;
    Run run_;
    QButtonGroup *radio1_, *rFaluval_;
    QComboBox* faluval_;
    QCheckBox *c1_, *c2_, *c3_, *c4_;
};

// WDijLejar: expiring fee items.
class WDijLejar : public FilterWindow {
    Q_OBJECT
public:
    WDijLejar(ReportWindowsContext& context, QWidget* parent = nullptr);

protected:
    QString reportTitle() const override;
    std::optional<QString> refusal() const override;
    core::Result<void> run(ReportOutput& output, const ListContext& context) override;

private:
    QButtonGroup* choice_;
    QDateEdit *from_, *to_;
};

// The entries of the report menu and the desk's reminder button.
void registerReportEntries(const ui::Services& services);

// RFELSZ's start: the letter template, then ESzur; the desk's subscriber
// without arrears only after the clerk said yes.
void RFELSZ(ReportWindowsContext& context, QWidget* parent,
            std::optional<core::SubscriberId> subscriber);

}  // namespace tarvo::reports

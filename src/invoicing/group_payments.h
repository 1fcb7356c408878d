#pragma once

#include "core/money.h"
#include "core/outcome.h"
#include "core/prompter.h"
#include "core/subscriber_id.h"
#include "db/database.h"
#include "reports/report.h"

#include <QDate>
#include <QList>
#include <QString>

namespace tarvo::invoicing {

// One line of the group payment entry: a payment keyed in by hand from a
// paper list.
struct GroupLine {
    QDate date;
    core::SubscriberId subscriberId;
    QString subscriberText;  // name, town, street and house number
    core::Money amount;
};

// The subscriber text of a line that names no known subscriber.
inline const QString kUnknownSubscriber = QStringLiteral("ISMERETLEN");
// The amount box takes whole forints of up to seven digits.
inline constexpr int kAmountDigits = 7;

// SZURO: the filter boxes of the subscriber search. Empty boxes do not
// filter; what is typed is matched literally (no wildcards).
struct SubscriberFilter {
    QString number;  // equal
    QString name;    // contains
    QString town;    // begins with
    QString street;  // begins with
    QString house;   // begins with
};
struct FoundSubscriber {
    core::SubscriberId id;
    QString name, town, street, house;
    // "name town street house", as the line shows it.
    QString text() const;
};
inline constexpr int kSearchLimit = 100;
core::Result<QList<FoundSubscriber>> SZURO(db::Database& db, const SubscriberFilter& filter);

// BEFIZOSSZEG: the sum of the lines.
core::Money BEFIZOSSZEG(const QList<GroupLine>& lines);

// What BEFIZFEL did. Lines that could not be booked (faulty ones, and a
// line whose write failed) stay for the grid; booking them again is safe.
struct BookingCounts {
    int total = 0;
    int alreadyBooked = 0;
    int booked = 0;
    int faulty = 0;
};
struct GroupBooking {
    BookingCounts counts;
    QList<GroupLine> kept;
};
// The counts message, as the clerk is shown it.
QString countsText(const BookingCounts& counts);

// BEFIZFEL: asks first, then books each line in its own transaction (the
// payment row with the next document number and its event row). A line
// already booked (a live payment of the same subscriber, date, type and
// amount) is not booked again. No value when the clerk said no.
struct GroupBookingRequest {
    QList<GroupLine> lines;
    QString paymentType;  // as shown in the combo
};
core::Verdict<std::optional<GroupBooking>> BEFIZFEL(db::Database& db, core::Prompter& prompter,
                                                    const GroupBookingRequest& request);

// BEFIZLISTA: the printed list of the lines, with FEJ as each page's head.
struct GroupListHead {
    QString programName;
    QDate today;
    QString paymentType;
};
core::Result<void> BEFIZLISTA(reports::ReportOutput& output, const GroupListHead& head,
                              const QList<GroupLine>& lines);

}  // namespace tarvo::invoicing

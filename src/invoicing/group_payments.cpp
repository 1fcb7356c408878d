/*
 * Searches subscribers for group payments, books a batch of group payment lines with one
 * transaction per line, and prints the lines as a report. BEFIZFEL asks for confirmation, screens
 * each line with isFaulty and books the rest through bookLine. It tallies the outcomes into
 * BookingCounts and keeps the lines that still need attention; countsText turns the tally into a
 * notice. SZURO builds a parameterised LIKE query from the filter with escapeLike, and BEFIZLISTA
 * prints the lines with the BEFIZOSSZEG total.
 */
#include "invoicing/group_payments.h"

#include "core/codes.h"
#include "core/formats.h"
#include "db/transaction.h"
#include "invoicing/payments.h"
#include "ledger/counters.h"

namespace tarvo::invoicing {

namespace {

using core::codeText;

// What the clerk types is matched as it is: '%' and '_' are no wildcards.
QString escapeLike(const QString& text) {
    // Each '!', '%' or '_' gets a '!' in front, matching the ESCAPE '!' clause in SZURO: "50%_a!"
    // becomes "50!%!_a!!". Escaping '!' itself keeps a typed '!' from escaping the character after
    // it.
    QString out;
    out.reserve(text.size() + 2);
    for (const QChar c : text) {
        if (c == u'!' || c == u'%' || c == u'_') {
            out += u'!';
        }
        out += c;
    }
    return out;
}

// Faulty lines are kept for correction; AlreadyBooked and Booked lines leave the kept list in
// BEFIZFEL.
enum class LineFate { Faulty, AlreadyBooked, Booked };

// Rejects a line before any database access when its text starts with kUnknownSubscriber, its
// amount equals a default core::Money, or its subscriber id or date is invalid.
bool isFaulty(const GroupLine& line) {
    return line.subscriberText.startsWith(kUnknownSubscriber) || line.amount == core::Money() ||
           !line.subscriberId.isValid() || !line.date.isValid();
}

// One line with its event, all or nothing. The subscriber row is locked
// first so that two workstations booking the same line see each other.
core::Result<LineFate> bookLine(db::Database& db, const GroupLine& line,
                                const QString& paymentType) {
    // The stored, shortened type goes into the duplicate check and the tipus column, while the
    // full paymentType text goes into megj and the event message.
    const QString type = storedType(paymentType);
    return db::withTransaction<LineFate>(db, [&]() -> core::Result<LineFate> {
        const auto subscriber =
            db.query(u"SELECT id FROM subs WHERE id = ? FOR UPDATE", {line.subscriberId});
        if (!subscriber) {
            return std::unexpected(subscriber.error());
        }
        // A subscriber id with no row makes the line Faulty rather than an error, so the batch
        // goes on and the line is kept.
        if (subscriber->size() == 0) {
            return LineFate::Faulty;
        }
        // A payment row that is not cancelled, with the same subscriber, date, stored type and
        // amount, counts as already booked. Loading the same lines twice therefore books nothing
        // new, and two identical payments on one day are treated the same way.
        const auto booked = db.query(
            u"SELECT COUNT(*) FROM invoices WHERE sub_id = ? AND datum = ? AND tipus = ? "
            u"AND ft = ? AND jel = ? AND storno <> ?",
            {line.subscriberId, line.date, type, line.amount, codeText(core::RowKind::Payment),
             codeText(core::Cancellation::Cancelled)});
        if (!booked) {
            return std::unexpected(booked.error());
        }
        if (booked->value(1, 1).toInt() > 0) {
            return LineFate::AlreadyBooked;
        }
        // BIZSZAM is called only after both checks pass, so skipped lines never take a receipt
        // number.
        const auto number = ledger::BIZSZAM(db);
        if (!number) {
            return std::unexpected(number.error());
        }
        const auto inserted = db.query(
            u"INSERT INTO invoices (sub_id, datum, db, ft, megj, jel, tipus, storno, biz) "
            u"VALUES (?, ?, 1, ?, ?, ?, ?, ?, ?)",
            {line.subscriberId, line.date, line.amount, paymentType,
             codeText(core::RowKind::Payment), type, codeText(core::Cancellation::Live), *number});
        if (!inserted) {
            return std::unexpected(inserted.error());
        }
        // The message shows the amount rounded to whole forint, while the invoices row stores the
        // Money value itself.
        const QString message =
            QStringLiteral("Befizetés: ") + *number + QStringLiteral(", összeg: ") +
            QString::number(line.amount.roundedForint()) + QStringLiteral(", megj: ") + paymentType;
        const auto event = db.query(
            u"INSERT INTO system_events (`date`, sub_id, modul, msg, `user`) "
            u"VALUES (?, ?, 'csopbefiz', ?, ?)",
            {line.date, line.subscriberId.toString(), message, db.userName()});
        if (!event) {
            return std::unexpected(event.error());
        }
        return LineFate::Booked;
    });
}

}  // namespace

QString FoundSubscriber::text() const {
    // Joins the four parts with single spaces; empty parts still leave their separators.
    return name + u' ' + town + u' ' + street + u' ' + house;
}

core::Result<QList<FoundSubscriber>> SZURO(db::Database& db, const SubscriberFilter& filter) {
    QString where;
    db::Params params;
    const QString number = filter.number.trimmed();
    // A non-blank number that is not a valid id returns an empty list without querying.
    if (!number.isEmpty()) {
        // A subscriber number is digits; anything else finds nobody.
        const core::SubscriberId id = core::SubscriberId::fromText(number);
        if (!id.isValid()) {
            return QList<FoundSubscriber>{};
        }
        where += QStringLiteral(" AND subs.id = ?");
        params.append(id);
    }
    // Blank filter fields add no condition. The name matches anywhere, the other fields only as a
    // prefix: name "ko" binds "%ko%", town "Bu" binds "Bu%".
    const auto like = [&](const QString& column, const QString& typed, bool contains) {
        const QString t = typed.trimmed();
        if (t.isEmpty()) {
            return;
        }
        where += QStringLiteral(" AND ") + column + QStringLiteral(" LIKE ? ESCAPE '!'");
        params.append((contains ? QStringLiteral("%") : QString()) + escapeLike(t) + u'%');
    };
    like(QStringLiteral("subs.name"), filter.name, true);
    like(QStringLiteral("cities.name"), filter.town, false);
    like(QStringLiteral("streets.name"), filter.street, false);
    like(QStringLiteral("subs.hsz"), filter.house, false);
    // The limit is appended last because its placeholder comes after every filter's in the
    // statement.
    params.append(kSearchLimit);
    const auto r = db.query(
        QStringLiteral("SELECT subs.id, subs.name, cities.name AS town, streets.name AS street, "
                       "subs.hsz FROM subs JOIN cities ON cities.id = subs.city_id "
                       "JOIN streets ON streets.id = subs.street_id WHERE 1 = 1") +
            where +
            QStringLiteral(" ORDER BY subs.name, cities.name, streets.name, subs.hsz LIMIT ?"),
        params);
    if (!r) {
        return std::unexpected(r.error());
    }
    QList<FoundSubscriber> found;
    found.reserve(r->size());
    // Result rows are numbered from 1.
    for (qsizetype i = 1; i <= r->size(); ++i) {
        const db::Row row = r->row(i);
        found.append(FoundSubscriber{core::SubscriberId(row[u"id"].toInt()), row.text(u"name"),
                                     row.text(u"town"), row.text(u"street"), row.text(u"hsz")});
    }
    return found;
}

core::Money BEFIZOSSZEG(const QList<GroupLine>& lines) {
    // An empty list gives a default-constructed Money.
    core::Money sum;
    for (const GroupLine& line : lines) {
        sum += line.amount;
    }
    return sum;
}

QString countsText(const BookingCounts& c) {
    // Labels are padded so the colons line up, with CRLF between lines.
    return QStringLiteral("Összes tétel: ") + QString::number(c.total) +
           QStringLiteral("\r\nMár könyvelt: ") + QString::number(c.alreadyBooked) +
           QStringLiteral("\r\nBekönyvelve : ") + QString::number(c.booked) +
           QStringLiteral("\r\nHibás       : ") + QString::number(c.faulty);
}

core::Verdict<std::optional<GroupBooking>> BEFIZFEL(db::Database& db, core::Prompter& prompter,
                                                    const GroupBookingRequest& request) {
    using Done = core::Outcome<std::optional<GroupBooking>>;
    // Declining returns an Outcome with no value, and no line is looked at.
    if (!prompter.question(QStringLiteral("Felviszi a befizetéseket?"), QStringLiteral("Kérdés"))) {
        return Done{};
    }
    GroupBooking result;
    QList<core::Notice> failures;
    for (const GroupLine& line : request.lines) {
        // Every line raises total and exactly one of faulty, alreadyBooked or booked, so those
        // three always add up to total.
        ++result.counts.total;
        if (isFaulty(line)) {
            ++result.counts.faulty;
            result.kept.append(line);
            continue;
        }
        const auto fate = bookLine(db, line, request.paymentType);
        // Only the first database error gets a Stop notice; later failures are only counted, so a
        // lost connection does not give one message per line.
        if (!fate) {
            // Written nothing; the line stays so that it can be booked later.
            ++result.counts.faulty;
            result.kept.append(line);
            if (failures.isEmpty()) {
                failures.append(core::Notice{QStringLiteral("A tétel nem könyvelhető (") +
                                                 line.subscriberText.trimmed() +
                                                 QStringLiteral("): ") + fate.error().message,
                                             QStringLiteral("Hiba"), core::MessageKind::Stop});
            }
            continue;
        }
        switch (*fate) {
            case LineFate::Faulty:
                ++result.counts.faulty;
                result.kept.append(line);
                break;
            case LineFate::AlreadyBooked:
                ++result.counts.alreadyBooked;
                break;
            case LineFate::Booked:
                ++result.counts.booked;
                break;
        }
    }
    // The Stop notice, if any, comes before the Info notice with the counts, and the value is set
    // even when some lines failed.
    Done done;
    done.notices = failures;
    done.notices.append(
        core::Notice{countsText(result.counts), QStringLiteral("Info"), core::MessageKind::Info});
    done.value = result;
    return done;
}

core::Result<void> BEFIZLISTA(reports::ReportOutput& output, const GroupListHead& head,
                              const QList<GroupLine>& lines) {
    using documents::Align;
    using documents::Font;
    const QString title = QStringLiteral("Csoportos befizetések: ") + head.paymentType;
    const Font small = Font::arial(7);
    // The header callback gets the document and the page number and draws the program name, page
    // number, date, title and column headings in rows 10 to 28.
    reports::Report report(
        output, reports::ReportSetup{title, 30, 5, 270}, [&](documents::Document& doc, int page) {
            doc.text(10, 20, head.programName);
            doc.text(10, 200, QStringLiteral("Lapszám: ") + QString::number(page), {},
                     Align::Right);
            doc.text(15, 20, core::dateText(head.today));
            doc.text(15, 105, title, {}, Align::Center);
            doc.text(25, 20, QStringLiteral("Dátum     Ügyfélszám  Ügyfél"), small);
            doc.text(25, 200, QStringLiteral("Összeg"), small, Align::Right);
            doc.line(28, 20, 28, 200, 0.1);
        });
    report.setColumns({QStringLiteral("Dátum"), QStringLiteral("Ügyfélszám"),
                       QStringLiteral("Ügyfél"), QStringLiteral("Összeg")});
    report.START();
    for (const GroupLine& line : lines) {
        documents::Document& doc = report.doc();
        const double row = report.NSOR();
        doc.text(row, 20, core::dateText(line.date), small);
        doc.text(row, 35, line.subscriberId.toString(), small);
        doc.text(row, 45, line.subscriberText, small);
        doc.text(row, 200, core::formatAmount(line.amount), small, Align::Right);
        // Each line is both drawn and added as a table row with the four columns set by
        // setColumns.
        report.tableRow(
            {line.date, line.subscriberId.toString(), line.subscriberText, line.amount});
        report.LAPDOB();
    }
    // After the lines come a short rule over the amount column and the total, and the same total
    // goes to the table as a Total row.
    const core::Money sum = BEFIZOSSZEG(lines);
    const double row = report.NSOR();
    report.doc().line(row, 170, row, 200, 0.1);
    report.doc().text(row + 2, 200, QStringLiteral("ÖSSZESEN: ") + core::formatAmount(sum), {},
                      Align::Right);
    report.tableRow({QStringLiteral("ÖSSZESEN"), {}, {}, sum}, reports::RowKind::Total);
    return report.finish();
}

}  // namespace tarvo::invoicing

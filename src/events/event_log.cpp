/*
 * Produces the per-user event log: the user names for the chooser, one user's events within a date
 * range, and the printed report of those events. printLog draws each row on the page document and
 * also hands the same values to the report's table output. It then closes both with a count of the
 * rows.
 */
#include "events/event_log.h"

#include "core/formats.h"

namespace tarvo::events {

core::Result<QStringList> logUsers(db::Database& db) {
    // Sorted by usernev, so the names come back in alphabetical order.
    const auto r = db.query(u"SELECT usernev FROM users ORDER BY usernev");
    if (!r) {
        return std::unexpected(r.error());
    }
    QStringList names;
    for (qsizetype i = 1; i <= r->size(); ++i) {
        names.append(r->row(i).text(u"usernev"));
    }
    return names;
}

core::Result<QList<LogRow>> logRows(db::Database& db, const QString& userName, QDate from,
                                    QDate to) {
    // A half-open range on the date-time keeps the (user, date) index usable
    // and takes the whole last day. Events without a user never appear, even
    // when no user name could be chosen.
    const auto r = db.query(
        u"SELECT id, `date`, sub_id, modul, msg, `user` FROM system_events"
        u" WHERE `user` = ? AND `user` <> '' AND `date` >= ? AND `date` < ? ORDER BY `date`, id",
        {userName, from, to.addDays(1)});
    if (!r) {
        return std::unexpected(r.error());
    }
    QList<LogRow> rows;
    rows.reserve(r->size());
    // Result rows are numbered from 1, so the loop runs from 1 to size inclusive.
    for (qsizetype i = 1; i <= r->size(); ++i) {
        const db::Row row = r->row(i);
        rows.append(LogRow{row.text(u"date"), row.text(u"sub_id"), row.text(u"modul"),
                           row.text(u"msg"), row.text(u"user")});
    }
    return rows;
}

core::Result<void> printLog(reports::ReportOutput& output, const QList<LogRow>& rows,
                            const LogHeading& heading, std::function<void(int)> progress) {
    using documents::Align;
    using documents::Font;
    const Font small = Font::arial(7);
    // The period line is built once and then drawn in every page header.
    const QString period = kLogTitle + QStringLiteral(" Időszak: ") + core::dateText(heading.from) +
                           u'-' + core::dateText(heading.to);
    // The callback draws the header with the page number on each new page; its column positions
    // (10, 37 right-aligned, 42, 65, 200 right-aligned) match the cells drawn below.
    reports::Report report(output, {.title = kLogTitle}, [&](documents::Document& d, int page) {
        d.text(20, 10, heading.programName, small);
        d.text(20, 200, QStringLiteral("Lap: ") + QString::number(page), small, Align::Right);
        d.text(25, 10, heading.printedAt, small);
        d.text(25, 105, period, Font::arial(8, true), Align::Center);
        d.text(35, 10, QStringLiteral("Dátum"), small);
        d.text(35, 37, QStringLiteral("Ügyfél Id"), small, Align::Right);
        d.text(35, 42, QStringLiteral("Modul"), small);
        d.text(35, 65, QStringLiteral("Üzenet"), small);
        d.text(35, 200, QStringLiteral("User"), small, Align::Right);
        d.line(38, 10, 38, 200);
    });
    // A progress callback is set only when one was given.
    if (progress) {
        report.setProgress(std::move(progress));
    }
    report.setColumns({QStringLiteral("Dátum"), QStringLiteral("Ügyfél Id"),
                       QStringLiteral("Modul"), QStringLiteral("Üzenet"), QStringLiteral("User")});
    report.START();
    const Font cell = Font::arial(6);
    qint64 done = 0;
    for (const LogRow& r : rows) {
        // NSOR gives the vertical position of the row being placed; the printed row and tableRow
        // receive the same values, apart from the padded id.
        const double row = report.NSOR();
        // An empty module shows as ISMERETLEN in both outputs.
        const QString area = r.area.isEmpty() ? QStringLiteral("ISMERETLEN") : r.area;
        documents::Document& doc = report.doc();
        doc.text(row, 10, r.date, cell);
        // rightJustified pads on the left, so id 42 becomes four spaces followed by 42, which
        // keeps the ids lined up at their right edge.
        doc.text(row, 37, r.subscriberId.rightJustified(6, u' '), cell, Align::Right);
        doc.text(row, 42, area, cell);
        doc.text(row, 65, r.message, Font::arial(5));
        doc.text(row, 200, r.user, cell, Align::Right);
        report.tableRow({r.date, r.subscriberId, area, r.message, r.user});
        // The progress bar gets the total and the number of rows done so far, for example 3 of 120
        // after the third row.
        report.INDEXCSIK(rows.size(), ++done);
        report.LAPDOB();
    }
    // After the last row, a closing rule and the count of rows are drawn, and the count also goes
    // to the table as a total row in the last column.
    const double end = report.NSOR();
    report.doc().line(end, 10, end, 200);
    report.doc().text(end + 2, 170, QStringLiteral("Összesen: "), small, Align::Right);
    report.doc().text(end + 2, 200, core::formatPicture(rows.size(), u"999 999 999 999"), small,
                      Align::Right);
    report.tableRow({QStringLiteral("Összesen: "), {}, {}, {}, qint64(rows.size())},
                    reports::RowKind::Total);
    return report.finish();
}

}  // namespace tarvo::events

/*
 * Opens, saves, cancels and restores payment rows, which live in the invoices table marked with
 * the payment row kind. readPayment is the shared reader. openPayment and BIZSTORNO read without a
 * lock to check the request, while BEFIZMENT and BIZSTORNO read again with FOR UPDATE inside a
 * transaction, so they act only on a row still in the expected state. A new payment gets its
 * number from ledger::BIZSZAM inside the same transaction as its insert. BIZSTORNO also moves a
 * linked bank deposit's status in step with the payment and, after the commit, posts a worksheet
 * when the subscriber has recovery records.
 */
#include "invoicing/payments.h"

#include "core/codes.h"
#include "core/vat.h"
#include "db/helpers.h"
#include "db/transaction.h"
#include "ledger/counters.h"

namespace tarvo::invoicing {

namespace {

using core::codeText;

// Refusal for rows whose date is not in today's year.
const QString kArchived = QStringLiteral("Az ARCHIVBAN nem javíthat!");
// The four deposit statuses that a cancellation or restore looks for, bound in this order into the
// IN list.
const QStringList kDepositStates{QStringLiteral("identified"), QStringLiteral("manual"), QStringLiteral("new"),
                                 QStringLiteral("storno")};

// One payment row as readPayment reads it; state comes from the storno column.
struct StoredPayment {
    qint64 id = 0;
    QString number;
    core::SubscriberId subscriberId;
    QDate date;
    core::Money amount;
    QString remark, type;
    core::Cancellation state = core::Cancellation::Live;
};

// Reads only rows of the payment kind, so an id of any other kind reads as absent. No row gives an
// empty optional, not an error. lock adds FOR UPDATE, which callers use inside a transaction to
// hold the row until the commit.
core::Result<std::optional<StoredPayment>> readPayment(db::Database& db, qint64 id, bool lock = false) {
    const auto r = db.query(QStringLiteral("SELECT id, biz, sub_id, datum, ft, megj, tipus, storno FROM invoices "
                                           "WHERE id = ? AND jel = ?") +
                                (lock ? QStringLiteral(" FOR UPDATE") : QString()),
                            {id, codeText(core::RowKind::Payment)});
    if (!r) {
        return std::unexpected(r.error());
    }
    if (r->size() == 0) {
        return std::optional<StoredPayment>{};
    }
    const db::Row row = r->first();
    StoredPayment p;
    p.id = row[u"id"].toInt();
    p.number = row.text(u"biz");
    p.subscriberId = core::SubscriberId(row[u"sub_id"].toInt());
    p.date = row[u"datum"].toDate();
    p.amount = row[u"ft"].toMoney();
    p.remark = row.text(u"megj");
    p.type = row.text(u"tipus");
    p.state = core::cancellationOf(row.text(u"storno"));
    return std::optional<StoredPayment>{p};
}

// Shown when a selected row can no longer be found.
const QString kGone = QStringLiteral("A bizonylat nem található; talán közben törölték. Kérem, frissítse a listát.");

}  // namespace

// The form's type entry, trimmed and cut to kTypeLength characters: the form that is stored in the
// tipus column.
QString storedType(const QString& listEntry) { return listEntry.trimmed().left(kTypeLength); }

// Finds, by prefix, the list entry a stored type came from: a stored "AB " trims to "AB" and
// matches the first entry that begins with "AB". Blank input or no match gives -1.
int typeIndex(const QStringList& list, const QString& stored) {
    const QString wanted = stored.trimmed();
    if (wanted.isEmpty()) {
        return -1;
    }
    for (int i = 0; i < list.size(); ++i) {
        if (list.at(i).startsWith(wanted)) {
            return i;
        }
    }
    return -1;
}

// Checks in order that a payment is selected, still exists, is not cancelled, is dated in today's
// year and is not of type UGROTP or SCSEKK. Only then are the stored values returned as a form for
// editing.
core::Verdict<OpenedPayment> openPayment(db::Database& db, const std::optional<ledger::PaymentRef>& selected,
                                         QDate today) {
    if (!selected || selected->id <= 0) {
        return core::refuse(QStringLiteral("Válassz befizetést!"), QStringLiteral("Hiba"));
    }
    const auto read = readPayment(db, selected->id);
    if (!read) {
        return core::refuse(read.error());
    }
    if (!*read) {
        return core::refuse(kGone, QStringLiteral("Hiba"));
    }
    const StoredPayment& p = **read;
    if (p.state == core::Cancellation::Cancelled) {
        return core::refuse(QStringLiteral("Rontott tételt nem módosíthat!"), QStringLiteral("Hiba"));
    }
    if (p.date.year() != today.year()) {
        return core::refuse(kArchived, QStringLiteral("Hiba"));
    }
    // The type is compared trimmed, so stored padding does not matter.
    if (p.type.trimmed() == u"UGROTP" || p.type.trimmed() == u"SCSEKK") {
        return core::refuse(QStringLiteral("Nem javítható tétel!"), QStringLiteral("Hiba"));
    }
    OpenedPayment opened;
    opened.id = p.id;
    opened.number = p.number;
    opened.subscriberId = p.subscriberId;
    opened.form = PaymentForm{p.date, p.amount, p.remark, p.type};
    opened.storedType = p.type;
    return core::Outcome<OpenedPayment>{opened, {}};
}

// Validates the form, then in one transaction inserts a new payment when documentId is 0 or
// updates the existing one. The result is the document number.
core::Verdict<QString> BEFIZMENT(db::Database& db, core::Prompter& prompter, const PaymentSave& save, QDate today) {
    const PaymentForm& f = save.form;
    if (f.amount == core::Money()) {
        return core::refuse(QStringLiteral("Nem adott meg összeget..."), QStringLiteral("Hiba"));
    }
    // A date in another year only produces a warning; the save goes on.
    if (f.date.year() != today.year()) {
        prompter.message(QStringLiteral("Nem ezévi dátumot adta meg, ha nem ezt szeretné, javítsa a bizonylatot!"),
                         QStringLiteral("Talán hiba"), core::MessageKind::Warning);
    }
    // A payment without a type would belong to no kind of any list.
    if (f.type.trimmed().isEmpty()) {
        return core::refuse(QStringLiteral("Kérem válasszon befizetés típust!"), QStringLiteral("Figyelmeztetés"),
                            core::MessageKind::Warning);
    }
    // A new payment needs a subscriber. An edit keeps the stored subscriber, since the update
    // never changes sub_id.
    if (!save.subscriberId.isValid() && save.documentId == 0) {
        return core::refuse(QStringLiteral("Válaszd ki az ügyfelet!"), QStringLiteral("Hiba"));
    }
    const QString type = storedType(f.type);
    // Cash rounding is stored only for the cash type; every other type stores 0.
    const std::int64_t rounding = type == kCashType ? core::vat::cashRoundingForints(f.amount) : 0;
    const auto saved = db::withTransaction<QString>(db, [&]() -> core::Result<QString> {
        // New payment: a number from BIZSZAM and one row with db 1 and the live state, returning
        // the new number.
        if (save.documentId == 0) {
            auto number = ledger::BIZSZAM(db);
            if (!number) {
                return std::unexpected(number.error());
            }
            const auto inserted = db.query(
                u"INSERT INTO invoices (sub_id, biz, datum, db, ft, megj, jel, tipus, storno, kerekites) "
                u"VALUES (?, ?, ?, 1, ?, ?, ?, ?, ?, ?)",
                {save.subscriberId, *number, f.date, f.amount, f.remark.trimmed(), codeText(core::RowKind::Payment),
                 type, codeText(core::Cancellation::Live), rounding});
            if (!inserted) {
                return std::unexpected(inserted.error());
            }
            return *number;
        }
        // Edit: the row is re-read under a lock, so a cancellation or deletion made since the form
        // opened stops the update instead of being overwritten.
        const auto current = readPayment(db, save.documentId, true);
        if (!current) {
            return std::unexpected(current.error());
        }
        if (!*current || (*current)->state == core::Cancellation::Cancelled) {
            return core::fail(QStringLiteral("A bizonylatot közben lerontották vagy törölték, ezért nem "
                                             "módosítottam. Kérem, frissítse a listát."));
        }
        // Sets storno back to live and rewrites date, amount, remark, type and rounding; sub_id
        // and biz stay as they are.
        const auto updated = db.query(
            u"UPDATE invoices SET datum = ?, db = 1, ft = ?, megj = ?, tipus = ?, storno = ?, kerekites = ? "
            u"WHERE id = ? AND jel = ?",
            {f.date, f.amount, f.remark.trimmed(), type, codeText(core::Cancellation::Live), rounding,
             save.documentId, codeText(core::RowKind::Payment)});
        if (!updated) {
            return std::unexpected(updated.error());
        }
        return (*current)->number;
    });
    if (!saved) {
        // The prefix goes before the message, while detail and code carry over unchanged.
        return core::refuse(core::Error{QStringLiteral("A befizetés nem menthető. ") + saved.error().message,
                                        saved.error().detail, saved.error().code});
    }
    return core::Outcome<QString>{*saved, {}};
}

// Toggles a payment between live and cancelled, starting from the state the clerk saw if one was
// given, otherwise from the stored state. Returns an empty outcome when the clerk declines, and
// the new state otherwise.
core::Verdict<std::optional<core::Cancellation>> BIZSTORNO(const CancelContext& c,
                                                           const std::optional<ledger::PaymentRef>& selected) {
    using Done = core::Outcome<std::optional<core::Cancellation>>;
    if (!selected || selected->id <= 0) {
        return core::refuse(QStringLiteral("Válassz bizonylatot!"), QStringLiteral("!"), core::MessageKind::Warning);
    }
    const auto read = readPayment(c.db, selected->id);
    if (!read) {
        return core::refuse(read.error());
    }
    if (!*read) {
        return core::refuse(kGone, QStringLiteral("Hiba"));
    }
    const StoredPayment p = **read;
    // Here the kArchived refusal is given with no title.
    if (p.date.year() != c.today.year()) {
        return core::refuse(kArchived, {});
    }
    // A remark starting with "Frozen" marks a payment whose bank record has gone to another
    // payment; such rows are never toggled.
    if (p.remark.startsWith(u"Frozen")) {
        return core::refuse(
            QStringLiteral("A sztornózott befizetés már másnak lett kiosztva (vagy talán ugyanennek az előfizetőnek) s "
                           "így nem állítható vissza! A banki befizetés rekord id-je a megjegyzésben a 'Frozen:' után "
                           "olvasható!"),
            {});
    }
    if (!c.prompter.question(QStringLiteral("Biztosan javít?"), QStringLiteral("Kérdés:"))) {
        return Done{};
    }
    // A seen state of Live means cancel and anything else means restore: seen Live gives target
    // Cancelled, and seen Cancelled gives target Live.
    const core::Cancellation seen = selected->seen.value_or(p.state);
    const bool cancelling = seen == core::Cancellation::Live;
    bool recovery = false;
    // Recovery records are checked only when cancelling; a restore neither asks nor logs about
    // them.
    if (cancelling) {
        const auto cases = c.db.query(u"SELECT COUNT(*) FROM recuperations WHERE sub_id = ?", {p.subscriberId});
        if (!cases) {
            return core::refuse(cases.error());
        }
        recovery = cases->value(1, 1).toInt() > 0;
    }
    const QString area = QStringLiteral("BizStorno(fg)");
    if (recovery &&
        !c.prompter.question(
            QStringLiteral("Figyelem!\r\nAz előfizetőnek van behajtási rekordja. Ha folytatja, akkor kérem nézzen "
                           "utána, hogy a tétel lerontása kihatással, volt-e vagy kihatással kellett volna lennie "
                           "rá.\r\nPl. a [TÖRZSEK menü/Adósság kezelés] pontban.\r\n\r\nFolytatja a műveletet?"),
            QStringLiteral("Figyelem!"))) {
        // A declined cancellation is logged as hidden and ends with nothing changed.
        db::ESEMENYNAPLO(c.db, area,
                         c.userName + QStringLiteral(" befizetést (Biz:") + p.number +
                             QStringLiteral(") próbált meg lerontani. Az ügyfélnek van/volt aktuális behajtás "
                                            "rekordja. FOLYAMAT LEÁLLÍTVA!"),
                         p.subscriberId, QStringLiteral("hidden"));
        return Done{};
    }

    const core::Cancellation target = cancelling ? core::Cancellation::Cancelled : core::Cancellation::Live;
    const auto changed = db::withTransaction(c.db, [&]() -> core::Result<void> {
        // Re-read under a lock. If the state now differs from seen, someone else toggled it
        // meanwhile, and the change is refused rather than undoing theirs.
        const auto now = readPayment(c.db, p.id, true);
        if (!now) {
            return std::unexpected(now.error());
        }
        if (!*now) {
            return core::fail(kGone);
        }
        // The toggle acts on what the clerk saw.
        if ((*now)->state != seen) {
            return core::fail(QStringLiteral("A bizonylat állapotát közben valaki megváltoztatta, ezért nem "
                                             "javítottam. Kérem, frissítse a listát."));
        }
        QString remark = (*now)->remark;
        // Only the lowest-id deposit linked to this payment with one of the four statuses is
        // taken, and it is locked together with the payment.
        const auto deposit = c.db.query(
            QStringLiteral("SELECT id, status, comment, bank FROM bank_deposits WHERE invoice_id = ? AND status IN (") +
                QStringLiteral("?, ?, ?, ?) ORDER BY id LIMIT 1 FOR UPDATE"),
            {p.id, kDepositStates.at(0), kDepositStates.at(1), kDepositStates.at(2), kDepositStates.at(3)});
        if (!deposit) {
            return std::unexpected(deposit.error());
        }
        if (deposit->size() > 0) {
            const db::Row d = deposit->first();
            const qint64 depositId = d[u"id"].toInt();
            if (cancelling) {
                const QString previous = d.text(u"status");
                // Cancel: the deposit goes to 'storno' with its previous status kept in comment,
                // and that previous status also becomes the payment's remark. For example,
                // 'identified' moves into comment and into megj.
                const auto u = c.db.query(u"UPDATE bank_deposits SET status = 'storno', comment = ? WHERE id = ?",
                                          {previous, depositId});
                if (!u) {
                    return std::unexpected(u.error());
                }
                remark = previous;
            } else {
                // Restore: the status comes back from comment when comment is non-empty and
                // otherwise stays. Comment is cleared, and the payment's remark becomes the
                // deposit's bank field.
                const auto u = c.db.query(
                    u"UPDATE bank_deposits SET status = COALESCE(NULLIF(comment, ''), status), comment = NULL "
                    u"WHERE id = ?",
                    {depositId});
                if (!u) {
                    return std::unexpected(u.error());
                }
                remark = d.text(u"bank");
            }
        }
        // Without a matching deposit the remark is written back unchanged. Zero affected rows is
        // treated as the row having vanished.
        const auto u = c.db.query(u"UPDATE invoices SET storno = ?, megj = ? WHERE id = ? AND jel = ?",
                                  {codeText(target), remark, p.id, codeText(core::RowKind::Payment)});
        if (!u) {
            return std::unexpected(u.error());
        }
        if (u->affectedRows() == 0) {
            return core::fail(kGone);
        }
        // The warning entry is written inside the transaction callback, only after the payment
        // update has succeeded.
        if (recovery) {
            db::ESEMENYNAPLO(c.db, area,
                             c.userName + QStringLiteral(" befizetést (Biz:") + p.number +
                                 QStringLiteral(") rontott le. Az ügyfélnek van/volt behajtási ügye. Kérem ellenőrizze "
                                                "a behajtás állapotát! Pl. a [TÖRZSEK menü/Adósság kezelés] pontban."),
                             p.subscriberId, QStringLiteral("warning"));
        }
        return {};
    });
    if (!changed) {
        return core::refuse(changed.error());
    }
    Done done{target, {}};
    if (recovery) {
        // After the commit: a ticket that cannot be posted does not undo the
        // cancellation, but the clerk and the event log are told.
        const auto location = c.db.query(u"SELECT MIN(id) FROM provlocations WHERE sub_id = ?", {p.subscriberId});
        // The subscriber's lowest location id is used, or 0 if there is none or the query failed.
        provisioning::Worksheet sheet;
        sheet.subscriberId = p.subscriberId;
        sheet.locationId = location && location->size() > 0 ? location->value(1, 1).toInt() : 0;
        sheet.queueId = kRecoveryCheckQueue;
        sheet.story = c.userName + QStringLiteral(" befizetést (Biz: ") + p.number +
                      QStringLiteral(") rontott le.<br>Az ügyfélnek van/volt behajtási ügye.<br><font size='+1'><span "
                                     "style='color: red;'> Kérem ellenőrizze a behajtás állapotát!</span></font><br><i>Pl. "
                                     "a [TÖRZSEK menü/Adósság kezelés] pontban.</i><br><i>(A szolgáltatási hely csak "
                                     "technikai okok miatt van feltüntetve. A befizetés az ügyfélhez tartozik.)</i>");
        // A missing ticketing service counts as a failed post. The failure text is logged as an
        // alert and returned as a notice, while the cancellation stands.
        const auto posted = c.ticketing ? c.ticketing->CREATE_WORKSHEET(sheet)
                                        : core::Result<void>(core::fail(QStringLiteral(
                                              "A munkalapkezelő nincs beállítva.")));
        if (!posted) {
            const QString text = QStringLiteral("A befizetés lerontva, de a behajtás ellenőrzésére szóló munkalap nem "
                                                "készült el: ") +
                                 posted.error().message;
            db::ESEMENYNAPLO(c.db, area, text, p.subscriberId, QStringLiteral("alert"));
            done.notices.append(core::Notice{text, QStringLiteral("Figyelem!"), core::MessageKind::Warning});
        }
    }
    return done;
}

}  // namespace tarvo::invoicing

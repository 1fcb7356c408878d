#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <array>
#include <optional>
#include <utility>

namespace tarvo::core {

// The codes stored in the database, each with its text in one table. SQL
// takes them as bound values (codeText), never as literals in the text.

// subs.aktiv
enum class SubscriberStatus { Active, Suspended, Terminated, Barred, New };
// invoices.jel
enum class RowKind { InvoiceLine, Payment, OtherCredit };
// storno of invoices and invoiceheaders
enum class Cancellation { Live, Cancelled };
// tipus of invoice lines and headers
enum class DocumentType { Invoice, CreditNote };
// invoices.forras
enum class LineSource { Package, Telephone };
// invoiceheaders.keszites_mod
enum class MakeMode { Single, Batch };
// subs.billing_cycle
enum class BillingCycle { Monthly, Manual, Periodic };
// The level of a right (JOGOSULT).
enum class RightLevel { Allowed = 1, ViewOnly = 2, Forbidden = 3 };
// digits.digit_type_id of the devices the program treats apart.
enum class BoxType { SmartCard = 5, SetTopBox = 15 };

template <typename E>
struct CodeTable;

#define TARVO_CODES(E, ...)                                                          \
    template <>                                                                      \
    struct CodeTable<E> {                                                            \
        static constexpr std::pair<E, const char16_t*> entries[] = {__VA_ARGS__};    \
    };

TARVO_CODES(SubscriberStatus, {SubscriberStatus::Active, u"A"}, {SubscriberStatus::Suspended, u"S"},
            {SubscriberStatus::Terminated, u"M"}, {SubscriberStatus::Barred, u"L"},
            {SubscriberStatus::New, u"U"})
TARVO_CODES(RowKind, {RowKind::InvoiceLine, u"S"}, {RowKind::Payment, u"B"},
            {RowKind::OtherCredit, u"Z"})
TARVO_CODES(Cancellation, {Cancellation::Live, u" "}, {Cancellation::Cancelled, u"F"})
TARVO_CODES(DocumentType, {DocumentType::Invoice, u"SZAMLA"}, {DocumentType::CreditNote, u"JOVAIR"})
TARVO_CODES(LineSource, {LineSource::Package, u"N"}, {LineSource::Telephone, u"T"})
TARVO_CODES(MakeMode, {MakeMode::Single, u"egyedi"}, {MakeMode::Batch, u"csoportos"})
TARVO_CODES(BillingCycle, {BillingCycle::Monthly, u"Havi"}, {BillingCycle::Manual, u"Kézi"},
            {BillingCycle::Periodic, u"Időszakos"})
TARVO_CODES(RightLevel, {RightLevel::Allowed, u"1"}, {RightLevel::ViewOnly, u"2"},
            {RightLevel::Forbidden, u"3"})
TARVO_CODES(BoxType, {BoxType::SmartCard, u"5"}, {BoxType::SetTopBox, u"15"})

#undef TARVO_CODES

// The stored text of a code.
template <typename E>
QString codeText(E value) {
    for (const auto& [code, text] : CodeTable<E>::entries) {
        if (code == value) {
            return QString::fromUtf16(text);
        }
    }
    return {};
}

// The code of a stored text (exact match); none for anything else. Storno
// is read leniently: anything but "F" is live, as every balance counts it.
template <typename E>
std::optional<E> parseCode(QStringView text) {
    for (const auto& [code, t] : CodeTable<E>::entries) {
        if (text == QStringView(t)) {
            return code;
        }
    }
    return std::nullopt;
}

inline Cancellation cancellationOf(QStringView storno) {
    return storno.trimmed() == u"F" ? Cancellation::Cancelled : Cancellation::Live;
}

// Every stored text of a code, in table order.
template <typename E>
QStringList codeTexts() {
    QStringList out;
    for (const auto& entry : CodeTable<E>::entries) {
        out.append(QString::fromUtf16(entry.second));
    }
    return out;
}

// Service codes (itj) the program gives a meaning.
namespace service {
inline const QString kLoyalty = QStringLiteral("64.20");
inline const QString kInternet = QStringLiteral("64.20.18");
// Call charges: printed in the telephone block, not among the lines.
inline const QStringList kCallCharges = {QStringLiteral("64.20.11"),   QStringLiteral("64.20.11.0"),
                                         QStringLiteral("64.20.12.1"), QStringLiteral("64.20.12.2"),
                                         QStringLiteral("64.20.2"),    QStringLiteral("64.20.28")};
inline bool isCallCharge(const QString& itj) {
    QString code = itj.trimmed();
    if (code.startsWith(QStringLiteral("SZJ "))) {
        code = code.mid(4);
    }
    return kCallCharges.contains(code);
}
}  // namespace service

}  // namespace tarvo::core

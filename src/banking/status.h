#pragma once

#include "core/codes.h"

#include <QString>

namespace tarvo::banking {

// bank_deposits.status. The import writes the first two; the Work list and
// its save the others. A rejected direct debit is "ugerror-" followed by the
// bank's answer code (ugiroErrorStatus).
enum class DepositStatus {
    New,
    AlreadyPayed,
    Identified,
    Manual,
    Ugiro,
    AlreadyPayedButPayin,
    UgiroPayedButPayin,
    Unknown,
    Payment,
    Etc,
    Pause,
    Storno,
    AlreadyPayedButNo,
    UgiroPayedButNo,
    Foreign,
    Empty,
    Processed,
    ProcessedStorno,
};

inline constexpr auto kUgiroErrorPrefix = u"ugerror-";

}  // namespace tarvo::banking

namespace tarvo::core {
template <>
struct CodeTable<banking::DepositStatus> {
    using S = banking::DepositStatus;
    static constexpr std::pair<S, const char16_t*> entries[] = {
        {S::New, u"new"},
        {S::AlreadyPayed, u"already_payed"},
        {S::Identified, u"identified"},
        {S::Manual, u"manual"},
        {S::Ugiro, u"ugiro"},
        {S::AlreadyPayedButPayin, u"already_payed_but_payin"},
        {S::UgiroPayedButPayin, u"ugiro_payed_but_payin"},
        {S::Unknown, u"unknown"},
        {S::Payment, u"payment"},
        {S::Etc, u"etc"},
        {S::Pause, u"pause"},
        {S::Storno, u"storno"},
        {S::AlreadyPayedButNo, u"already_payed_but_no"},
        {S::UgiroPayedButNo, u"ugiro_payed_but_no"},
        {S::Foreign, u"foreign"},
        {S::Empty, u"empty"},
        {S::Processed, u"processed"},
        {S::ProcessedStorno, u"processedstorno"},
    };
};
}  // namespace tarvo::core

namespace tarvo::banking {
inline QString statusText(DepositStatus s) {
    return core::codeText(s);
}
inline QString ugiroErrorStatus(const QString& code) {
    return QString::fromUtf16(kUgiroErrorPrefix) + code;
}
}  // namespace tarvo::banking

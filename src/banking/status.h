#pragma once

#include "core/codes.h"

namespace tarvo::banking {

// bank_deposits.status: the import writes the first two; the booking
// writes the others.
enum class DepositStatus {
    New,
    AlreadyPayed,
    Identified,
    Manual,
    Ugiro,
    AlreadyPayedButPayin,
    UgiroPayedButPayin,
};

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
    };
};
}  // namespace tarvo::core

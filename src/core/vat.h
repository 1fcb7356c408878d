#pragma once

#include "core/money.h"
#include "core/quantity.h"

#include <QList>
#include <compare>
#include <utility>

namespace tarvo::core::vat {

// Stored prices are gross (VAT included). The places that show or report
// an invoice derive its net figures by the rules below, each in one place,
// so the printed invoice, the audit file and a report of the same invoice
// agree wherever their rules are the same.

// Net unit price of a gross one: gross × 100 / (100 + VAT), to the fillér
// (the printed invoice, the audit file, NETTO). A zero divisor gives 0.
Money netUnitPrice(Money grossUnit, int vatPercent);
// Gross unit price of a net one: net × (100 + VAT) / 100, to the fillér
// (the telephone provider's charges).
Money grossUnitPrice(Money netUnit, int vatPercent);

// One invoice line as printed and exported.
struct LineAmounts {
    Money netUnit;  // netUnitPrice
    Money net;      // quantity × rounded net unit price, to the fillér
    Money gross;    // quantity × gross unit price, to the fillér
    Money vat;      // gross − net
};
LineAmounts lineAmounts(Quantity quantity, Money grossUnit, int vatPercent);

// Net of a report's gross sum at one rate: whole forints, half away from
// zero (the reports' ROUND(Σ gross / (100 + VAT) × 100, 0)).
Money reportNet(Money grossSum, int vatPercent);

// Exact sums over the lines of an invoice: the stored header's net total
// (Σ quantity × gross ÷ (1 + VAT/100)) and the VAT content checked by the
// invoice entry, both summed without rounding and rounded once.
class ExactTotals {
public:
    void add(Quantity quantity, Money grossUnit, int vatPercent);
    Money gross() const;      // to the fillér
    Money net() const;        // to the fillér, half away from zero
    Money vatContent() const; // gross − exact net, to the fillér
    // The VAT content in whole forints, truncated (the entry window's figure).
    std::int64_t vatContentForintsTruncated() const;
    // The exact VAT content against a limit (a fraction above it counts).
    std::strong_ordering compareVatContent(Money limit) const;

private:
    // Σ per rate of quantity(milli) × gross(fillér).
    QList<std::pair<int, WideInt>> perRate_;
    WideInt grossMilliFiller_ = 0;
    // The exact net and VAT content in fillér as numerator / denominator.
    std::pair<WideInt, WideInt> exactNet() const;
    std::pair<WideInt, WideInt> exactVat() const;
};

// Cash at the counter: the amount to collect (to 5 forints) and the
// rounding difference stored with it (whole part of rounded − amount).
Money cashAmount(Money amount);
std::int64_t cashRoundingForints(Money amount);

}  // namespace tarvo::core::vat

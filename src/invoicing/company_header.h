#pragma once

#include "core/subscriber_id.h"
#include "documents/document.h"

#include <QString>
#include <QStringList>

namespace tarvo::invoicing {

// The operator as its documents print it: the six company values in the
// order of CEGTOMB (name, address, tax number, bank account, e-mail,
// telephone).
struct Company {
    QString name, address, taxNumber, bankAccount, email, phone;

    static Company fromList(const QStringList& cegtomb);
};

// The subscriber of a receipt, notice or slip.
struct HeaderSubscriber {
    core::SubscriberId id;
    QString name, name2, postcode, town, street, houseNumber, taxNumber, phone;
};

struct HeaderOptions {
    QString title;
    QString subtitle;
    double startRow = 45;    // of the subscriber block
    bool withPhone = false;  // the subscriber's phone under the address
    QString logo;            // the company logo's path; drawn only when the file exists
};

// CEGFEJLEC: the header of receipts, notices and slips added to the
// document's current page: logo, title, the operator block, the customer
// service phone, the subscriber's code and block, and a rule under it.
// Returns the row of that rule.
double CEGFEJLEC(documents::Document& document, const Company& company,
                 const HeaderSubscriber& subscriber, const HeaderOptions& options);

}  // namespace tarvo::invoicing

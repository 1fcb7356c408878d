/*
 * Records each provisioning request in order as one text line, then refuses it. SERKOD and
 * ACJOGOSIT return an error, and SOAPFUNC returns an answer with the "HFC-ERROR:" prefix, so no
 * request counts as sent. isHfcError recognises that refusal by its prefix alone.
 */
#include "provisioning/services.h"

namespace tarvo::provisioning {

const QString NotConfigured::kCarrierText =
    QStringLiteral("A telefonszolgáltató kapcsolata nincs beállítva, a kérés nem ment el.");
const QString NotConfigured::kAccessText =
    QStringLiteral("A digitális TV hozzáférés-kezelő kapcsolata nincs beállítva, a kérés nem ment el.");

bool isHfcError(const QString& answer) {
    return answer.startsWith(QLatin1StringView("HFC-ERROR:"));
}

core::Result<void> NotConfigured::SERKOD(const QString& operation, core::Money netLimit,
                                         qint64 phoneId) {
    // The limit is written in rounded forints, which gives the documented form "SERKOD UPD
    // phone=12 limit=5000".
    requests_.append(QStringLiteral("SERKOD %1 phone=%2 limit=%3")
                         .arg(operation)
                         .arg(phoneId)
                         .arg(netLimit.roundedForint()));
    return core::fail(kCarrierText);
}

core::Result<int> NotConfigured::ACJOGOSIT(qint64 locationId, const QString& serial,
                                           const QString& force, const QString& mode) {
    requests_.append(QStringLiteral("ACJOGOSIT location=%1 serial=%2 force=%3 mode=%4")
                         .arg(locationId)
                         .arg(serial, force, mode));
    return core::fail(kAccessText);
}

QString NotConfigured::SOAPFUNC(const QString& operation, const QString& nodeId,
                                const QString& deviceId, const QString& acKey) {
    requests_.append(QStringLiteral("SOAPFUNC %1 node=%2 device=%3 ac=%4")
                         .arg(operation, nodeId, deviceId, acKey));
    // The space after the colon still leaves the exact prefix that isHfcError tests for.
    return QStringLiteral("HFC-ERROR: ") + kAccessText;
}

}  // namespace tarvo::provisioning

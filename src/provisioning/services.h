#pragma once

#include "core/money.h"
#include "core/result.h"

#include <QString>
#include <QStringList>

namespace tarvo::provisioning {

// The telephone carrier: service records of one number.
class PhoneCarrier {
public:
    virtual ~PhoneCarrier() = default;
    // SERKOD: one service record ("UPD", ...) of the phone with its net limit.
    // An error means nothing reached the carrier.
    virtual core::Result<void> SERKOD(const QString& operation, core::Money netLimit,
                                      qint64 phoneId) = 0;
};

// The conditional-access service of the digital-TV boxes.
class ConditionalAccess {
public:
    virtual ~ConditionalAccess() = default;
    // ACJOGOSIT: brings the packages of a location (of one device when a
    // serial is given) in line at the service; force is "force" or empty,
    // mode "Activate", "DeActivate" or empty. The number of packages found;
    // an error when the service could not be asked at all.
    virtual core::Result<int> ACJOGOSIT(qint64 locationId, const QString& serial,
                                        const QString& force, const QString& mode) = 0;
    // SOAPFUNC: one call of the service (operation, node id, device id, AC
    // key). The answer, or a text beginning "HFC-ERROR:" when no exchange
    // took place.
    virtual QString SOAPFUNC(const QString& operation, const QString& nodeId,
                             const QString& deviceId, const QString& acKey) = 0;
};

// A SOAPFUNC answer that says no exchange took place.
bool isHfcError(const QString& answer);

// Stands in until the outside services are set up for the installation:
// every request is recorded and refused, so nothing is reported as sent.
class NotConfigured final : public PhoneCarrier, public ConditionalAccess {
public:
    core::Result<void> SERKOD(const QString& operation, core::Money netLimit,
                              qint64 phoneId) override;
    core::Result<int> ACJOGOSIT(qint64 locationId, const QString& serial, const QString& force,
                                const QString& mode) override;
    QString SOAPFUNC(const QString& operation, const QString& nodeId, const QString& deviceId,
                     const QString& acKey) override;

    // The requests as "SERKOD UPD phone=12 limit=5000", "ACJOGOSIT ...",
    // "SOAPFUNC ...", in order.
    const QStringList& requests() const { return requests_; }

    static const QString kCarrierText;
    static const QString kAccessText;

private:
    QStringList requests_;
};

}  // namespace tarvo::provisioning

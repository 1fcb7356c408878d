#pragma once

#include "core/result.h"
#include "core/subscriber_id.h"
#include "net/http.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace tarvo::provisioning {

// A work sheet for the field staff on the ticketing server.
struct Worksheet {
    core::SubscriberId subscriberId;
    qint64 locationId = 0;
    int queueId = 0;
    // The services 1..4 (television, HD television, internet, telephone):
    // "0" not selected, anything else selected; none: no selection.
    std::optional<QStringList> services;
    QString story;  // HTML allowed
};

// The ticketing server ("munkalapkezelő"): tickets are added through its
// web forms.
class Ticketing {
public:
    virtual ~Ticketing() = default;
    // CREATE_WORKSHEET: an error when the ticket could not be posted.
    virtual core::Result<void> CREATE_WORKSHEET(const Worksheet& sheet) = 0;
};

// Where tickets are posted and as whom.
struct TicketingSettings {
    QString baseUrl;  // scheme and host
    QString user;
    QString password;
};

// The form posts of a browser: the login form, its cookie, the add-ticket
// form. The password travels only over TLS (plain HTTP only to this
// machine's own address). Each outcome is handed to the event sink.
class TicketingClient : public Ticketing {
public:
    using Events = std::function<void(const QString& message, core::SubscriberId subscriber)>;
    TicketingClient(net::Transport& transport, std::function<TicketingSettings()> settings, Events events = {})
        : transport_(transport), settings_(std::move(settings)), events_(std::move(events)) {}
    core::Result<void> CREATE_WORKSHEET(const Worksheet& sheet) override;

private:
    void event(const QString& message, core::SubscriberId subscriber) const {
        if (events_) {
            events_(message, subscriber);
        }
    }
    net::Transport& transport_;
    std::function<TicketingSettings()> settings_;
    Events events_;
};

// The add-ticket form body of a work sheet (fields in the server's order).
QByteArray worksheetBody(const Worksheet& sheet);

// The fixed values of every new ticket.
inline constexpr int kTicketEventSource = 9;
inline constexpr int kTicketState = 1;
inline constexpr int kTicketOwner = 22;

}  // namespace tarvo::provisioning

#pragma once

#include "core/prompter.h"
#include "core/text_log.h"
#include "db/connection.h"
#include "db/statement.h"

#include <functional>
#include <memory>

namespace tarvo::db {

// The external-login, channel and ticketing databases: one link per call,
// opened, used for one statement and closed. No retry.
class SecondaryDatabase {
public:
    enum class Kind { External, Channels, Ticket };
    using ConnectionFactory = std::function<std::unique_ptr<Connection>()>;
    using ParamsSource = std::function<ConnectParams()>;

    struct Host {
        QString computerName;
        QString osUserName;
    };

    SecondaryDatabase(Kind kind, ConnectionFactory factory, ParamsSource params,
                      core::Prompter& prompter, core::TextLog& log, Host host);

    // SQL_EXT / SQL_CHANNELS / SQL_TICKET.
    ResultSet SQL(QStringView statement, const Params& params = {});
    // LEXTSQLERROR / LCHANNELSSQLERROR / LTICKETSQLERROR.
    bool lastError() const { return lastError_; }
    void setUserName(const QString& name) { userName_ = name; }

private:
    Kind kind_;
    ConnectionFactory factory_;
    ParamsSource params_;
    core::Prompter& prompter_;
    core::TextLog& log_;
    Host host_;
    QString userName_;
    bool lastError_ = false;
};

}  // namespace tarvo::db

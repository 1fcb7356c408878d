#pragma once

#include "db/migrations.h"
#include "db/secondary.h"
#include "support/database_test.h"

#include <memory>

namespace tarvo::test {

// A small town: seven subscribers, one of each status and billing cycle,
// with locations, rates, phones, ledger rows, fault reports and a campaign;
// the ticketing stand-in lives in a database of its own.
class DeskTest : public DatabaseTest {
protected:
    void SetUp() override;
    void TearDown() override;
    void exec(const char* statement);
    void execTicket(const char* statement);
    db::SecondaryDatabase& ticket() { return *ticket_; }

private:
    QString ticketName_;
    std::unique_ptr<db::SecondaryDatabase> ticket_;
};

}  // namespace tarvo::test

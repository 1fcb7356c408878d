#pragma once

#include "session/session.h"
#include "core/prompter.h"

namespace tarvo::session {

// Level of a right for the logged-in user: 1 "Jogosult", 2 "Belenézhet",
// 3 "Tiltott", 0 not stored. Right 1 (invoicing) is forbidden on any
// computer but the user's own. With notify, a forbidden level is explained.
int JOGOSULT(const Session& session, int right, const QString& thisComputer,
             core::Prompter* notify = nullptr);

// The administrator gate of the menu: the user "admin" or an administrator.
// Otherwise tells the user and returns false.
bool administratorGate(const Session& session, core::Prompter& prompter);

}  // namespace tarvo::session

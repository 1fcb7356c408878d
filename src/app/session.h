#pragma once

// The program-wide values live in the session library; the application
// layer keeps its old names for them.
#include "session/session.h"

namespace tarvo::app {
using session::LoggedUser;
using session::Rgb;
using session::Session;
}  // namespace tarvo::app

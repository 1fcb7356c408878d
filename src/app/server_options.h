#pragma once

#include "session/server_options.h"

namespace tarvo::app {
using session::localServerSocket;
using session::localSocketFor;
using session::serverFromEnvironment;
using session::StandInNames;
using session::standInNamesFromEnvironment;
}  // namespace tarvo::app

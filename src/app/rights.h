#pragma once

#include "app/session.h"
#include "session/rights.h"

namespace tarvo::app {
using session::administratorGate;
using session::JOGOSULT;
}  // namespace tarvo::app

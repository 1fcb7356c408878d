#pragma once

#include "core/clock.h"
#include "core/prompter.h"
#include "core/text_log.h"
#include "db/database.h"
#include "db/secondary.h"
#include "documents/print_service.h"
#include "net/http.h"
#include "session/session.h"
#include "ui/entry_registry.h"
#include "ui/navigation.h"

#include <QSettings>
#include <functional>

namespace tarvo::ui {

// What every windows library is given at start-up, built once by the
// program: the session, the connections, the prompter, the clock, the
// settings, printing, the data root (through the session), the HTTP
// transport, the entry registry and the navigation hooks. Each windows
// library makes its own context from it in its register function.
struct Services {
    session::Session& session;
    db::Database& db;
    db::SecondaryDatabase& ticket;
    core::Prompter& prompter;
    const core::Clock& clock;
    core::TextLog& log;
    QSettings& settings;
    documents::PrintService& printing;
    net::Transport& http;
    EntryRegistry& entries;
    Shell& shell;
    Navigation& navigation;
    QString computerName;
    // Ends the clerk's session (the main window's log-out).
    std::function<void()> endSession;
};

}  // namespace tarvo::ui

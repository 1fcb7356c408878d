#pragma once

#include "ui/entry_registry.h"

namespace tarvo::test {

// A shell that opens nothing and reports success.
class QuietShell : public ui::Shell {
public:
    bool openPath(const QString&) override { return true; }
    bool openUrl(const QString&) override { return true; }
};

}  // namespace tarvo::test

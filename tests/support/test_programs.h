#pragma once

#include <QString>
#include <QtGlobal>

#include <gtest/gtest.h>

namespace tarvo::test {

// The path of a program the test starts (another workstation, the command
// line), from the test's environment: tarvo_add_test(... PROGRAMS
// VARIABLE=target) puts it there.
inline QString testProgram(const char* variable) {
    const QString path = qEnvironmentVariable(variable);
    if (path.isEmpty())
        ADD_FAILURE() << variable << " is not set: run the test through ctest";
    return path;
}

}  // namespace tarvo::test

#pragma once

#include <QString>
#include <expected>

namespace tarvo::core {

// What went wrong: the Hungarian text a clerk sees, and a technical detail for
// the logs (server error, file name, errno).
struct Error {
    QString message;
    QString detail;
    int code = 0;

    // The same error behind a sentence that says what was being done.
    Error after(const QString& doing) const { return Error{doing + QStringLiteral(" ") + message, detail, code}; }
};

template <typename T>
using Result = std::expected<T, Error>;

inline std::unexpected<Error> fail(QString message, QString detail = {}, int code = 0) {
    return std::unexpected<Error>(Error{std::move(message), std::move(detail), code});
}

}  // namespace tarvo::core

#pragma once

#include <QElapsedTimer>
#include <QString>
#include <atomic>

namespace tarvo::core {

// Long work reports how far it is and asks whether it should stop. The
// desktop program shows a progress dialog, the command line writes lines,
// tests record.
class Progress {
public:
    virtual ~Progress() = default;
    // The step in hand ("2/3. Előfeldolgozás").
    virtual void phase(const QString& text) = 0;
    // done of total items (total 0: unknown).
    virtual void advance(qint64 done, qint64 total) = 0;
    // True once the user asked to stop; work stops at the next safe point.
    virtual bool cancelRequested() const = 0;
};

// For work nobody watches.
class NoProgress : public Progress {
public:
    void phase(const QString&) override {}
    void advance(qint64, qint64) override {}
    bool cancelRequested() const override { return false; }
};

// Lines on standard error for the command line: each phase, and the count
// at most about once a second and at the end. Cancelling is by signal.
class ConsoleProgress : public Progress {
public:
    void phase(const QString& text) override;
    void advance(qint64 done, qint64 total) override;
    bool cancelRequested() const override { return cancel_.load(); }
    void requestCancel() { cancel_ = true; }

private:
    QString phase_;
    QElapsedTimer lastLine_;
    std::atomic<bool> cancel_{false};
};

}  // namespace tarvo::core

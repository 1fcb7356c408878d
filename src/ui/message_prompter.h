/*
 * Declares the Qt prompter: modal dialogs owned by parent_ or by the active window, with the wait
 * window and its label held by QPointer.
 */
#pragma once

#include "core/prompter.h"

#include <QPointer>

class QDialog;
class QLabel;
class QWidget;

namespace tarvo::ui {

// The Prompter of the windows: modal message boxes in Hungarian.
class MessagePrompter : public core::Prompter {
public:
    explicit MessagePrompter(QWidget* parent = nullptr) : parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }
    void message(const QString& text, const QString& title, core::MessageKind kind) override;
    bool question(const QString& text, const QString& title) override;
    std::optional<QString> input(const QString& prompt, const QString& title, bool secret) override;
    void showWait(const QString& title, const QString& text) override;
    void hideWait() override;
    std::optional<QString> openFile(const core::PathChoice& choice) override;
    std::optional<QString> saveFile(const core::PathChoice& choice) override;
    std::optional<QString> chooseFolder(const core::PathChoice& choice) override;

private:
    QWidget* parent_;
    // Null before the first showWait and again after the window deletes itself on close; showWait
    // tests this to rebuild it.
    QPointer<QDialog> wait_;
    QPointer<QLabel> waitText_;
};

}  // namespace tarvo::ui

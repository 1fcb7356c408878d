/*
 * Implements the prompter with modal Qt dialogs owned by the set parent or, without one, by the
 * active window. A cancel or close is reported as false or nullopt. File dialogs join the filters
 * with ";;" and return native separators. One wait window is built on first use, reused while it
 * exists and deleted when hidden.
 */
#include "ui/message_prompter.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QVBoxLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace tarvo::ui {

namespace {
// Can still be null when no window is active; the dialog then has no owner.
QWidget* owner(QWidget* parent) { return parent ? parent : QApplication::activeWindow(); }
}  // namespace

void MessagePrompter::message(const QString& text, const QString& title, core::MessageKind kind) {
    // Kinds other than Stop and Warning show the information icon.
    const auto icon = kind == core::MessageKind::Stop      ? QMessageBox::Critical
                      : kind == core::MessageKind::Warning ? QMessageBox::Warning
                                                           : QMessageBox::Information;
    QMessageBox box(icon, title, text, QMessageBox::Ok, owner(parent_));
    box.exec();
}

bool MessagePrompter::question(const QString& text, const QString& title) {
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, owner(parent_));
    QPushButton* yes = box.addButton(QStringLiteral("Igen"), QMessageBox::YesRole);
    box.addButton(QStringLiteral("Nem"), QMessageBox::NoRole);
    box.setDefaultButton(yes);
    box.exec();
    // Only a click on the first button counts as yes; closing the box any other way returns false.
    return box.clickedButton() == yes;
}

std::optional<QString> MessagePrompter::input(const QString& prompt, const QString& title,
                                              bool secret) {
    bool ok = false;
    const QString text = QInputDialog::getText(owner(parent_), title, prompt,
                                               secret ? QLineEdit::Password : QLineEdit::Normal,
                                               QString(), &ok);
    // An accepted empty text comes back as an empty string, unlike a cancel.
    return ok ? std::optional<QString>(text) : std::nullopt;
}

void MessagePrompter::showWait(const QString& title, const QString& text) {
    if (!wait_) {
        wait_ = new QDialog(owner(parent_), Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        wait_->setObjectName(QStringLiteral("WaitWindow"));
        // With delete-on-close, hideWait destroys the window. Both QPointers then turn null, and
        // the next showWait builds a fresh window.
        wait_->setAttribute(Qt::WA_DeleteOnClose);
        wait_->setMinimumWidth(360);
        waitText_ = new QLabel(wait_);
        waitText_->setAlignment(Qt::AlignCenter);
        auto* layout = new QVBoxLayout(wait_);
        layout->addWidget(waitText_);
    }
    wait_->setWindowTitle(title);
    waitText_->setText(text);
    wait_->show();
    wait_->raise();
    // The outside call that follows blocks; paint the window first.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void MessagePrompter::hideWait() {
    if (wait_) {
        wait_->close();
    }
}

namespace {
QString startPath(const core::PathChoice& c) {
    if (c.suggestedName.isEmpty()) {
        return c.startFolder;
    }
    // Example: folder C:/data with name a.txt gives C:/data/a.txt; a name without a folder is used
    // as it is.
    return c.startFolder.isEmpty() ? c.suggestedName : QDir(c.startFolder).filePath(c.suggestedName);
}

std::optional<QString> chosen(const QString& path) {
    if (path.isEmpty()) {
        return std::nullopt;
    }
    return QDir::toNativeSeparators(path);
}
}  // namespace

std::optional<QString> MessagePrompter::openFile(const core::PathChoice& choice) {
    return chosen(QFileDialog::getOpenFileName(owner(parent_), choice.title, startPath(choice),
                                               choice.filters.join(QStringLiteral(";;"))));
}

std::optional<QString> MessagePrompter::saveFile(const core::PathChoice& choice) {
    return chosen(QFileDialog::getSaveFileName(owner(parent_), choice.title, startPath(choice),
                                               choice.filters.join(QStringLiteral(";;"))));
}

std::optional<QString> MessagePrompter::chooseFolder(const core::PathChoice& choice) {
    // Only the start folder is used; the suggested name and the filters play no part.
    return chosen(QFileDialog::getExistingDirectory(owner(parent_), choice.title, choice.startFolder));
}

}  // namespace tarvo::ui

#pragma once

#include "app/server_registry.h"
#include "app/session.h"
#include "core/prompter.h"

#include <QDialog>
#include <functional>

class QLineEdit;
class QTableWidget;

namespace tarvo::app {

// "Szerver adatok": the five values of a registry entry.
class ServerEditDialog : public QDialog {
    Q_OBJECT
public:
    ServerEditDialog(const Session& session, const ServerEntry* current, QWidget* parent = nullptr);
    ServerEntry entry() const;
    QLineEdit* field(int index) const { return fields_[index]; }

private:
    QList<QLineEdit*> fields_;
    int id_ = 0;
};

// Form_Szerver: the registry editor.
class ServerRegistryWindow : public QDialog {
    Q_OBJECT
public:
    ServerRegistryWindow(const Session& session, ServerRegistry& registry, core::Prompter& prompter,
                         QWidget* parent = nullptr);
    void fill();
    void SZERVER_FEL(bool isNew);
    void SZERVER_DEL();
    QTableWidget* grid() const { return grid_; }
    // Asks the five values; tests replace it. No value means cancelled.
    std::function<std::optional<ServerEntry>(const ServerEntry* current)> askValues;

private:
    const Session& session_;
    ServerRegistry& registry_;
    core::Prompter& prompter_;
    QTableWidget* grid_;
    QList<ServerEntry> entries_;
};

// SZERVEREK: the master password, then the editor. True when it was opened.
bool SZERVEREK(const Session& session, ServerRegistry& registry, core::Prompter& prompter,
               const QString& masterPassword, QWidget* parent,
               const std::function<void(ServerRegistryWindow&)>& run = {});

}  // namespace tarvo::app

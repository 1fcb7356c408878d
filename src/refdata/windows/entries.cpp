/*
 * Registers the reference screens and the catalogue as named entries in an entry registry. Each
 * entry is a lambda that opens its screen with a captured copy of the screen context and drops
 * whatever the screen returns. The services overload builds a shared context from the program's
 * services, hands it to the registry to keep, and then registers against that kept context.
 */
#include "refdata/windows/entries.h"

#include "refdata/windows/catalogue_window.h"

namespace tarvo::refdata {

void registerReferenceEntries(ui::EntryRegistry& entries, const ScreenContext& context) {
    using Screen = QStringList (*)(ScreenContext, QWidget*);
    const std::pair<const char*, Screen> screens[] = {
        {"TELEPULES", &TELEPULES},
        {"KOZT_TIPUS", &KOZT_TIPUS},
        {"UTCA", &UTCA},
        {"BANK", &BANK},
        {"BOX", &BOX},
        {"DIGITS", &DIGITS},
        {"TELSZAM", &TELSZAM},
    };
    for (const auto& [name, screen] : screens) {
        // These screens take no preset, so the registry's string argument is ignored.
        entries.add(QString::fromLatin1(name), [context, screen](QWidget* parent, const QString&) {
            screen(context, parent);
        });
    }
    entries.add(QStringLiteral("UJTARTOMANY"),
                [context](QWidget* parent, const QString&) { UJTARTOMANY(context, parent); });
    // The catalogue is the one entry that forwards the registry's string as its preset.
    entries.add(QStringLiteral("CIKK"), [context](QWidget* parent, const QString& preset) {
        CIKK(context, parent, preset);
    });
}

std::shared_ptr<const ScreenContext> screenContext(const ui::Services& services, OpenRecipe openRecipe) {
    // The export target is built from the session's program folder, with pointers to the shell and
    // clock that services holds.
    return std::make_shared<const ScreenContext>(ScreenContext{
        services.session, services.db, services.prompter, services.clock, services.printing,
        common::ExportTarget{services.session.programFolder, &services.shell, &services.clock},
        &services.settings, std::move(openRecipe)});
}

void registerReferenceEntries(const ui::Services& services, OpenRecipe openRecipe) {
    const auto context = screenContext(services, std::move(openRecipe));
    // Handing the shared context to the registry ties its lifetime to the registry's.
    services.entries.keep(context);
    registerReferenceEntries(services.entries, *context);
}

}  // namespace tarvo::refdata

/*
 * Builds the modal, fixed-size about dialog. It shows the program name from the session, fixed
 * maker texts, the company name and address taken from the first two CEGTOMB entries, a fixed
 * module list and a close button. KESZITETTE shows it and returns once it is closed.
 */
#include "app/windows/about_box.h"

#include "ui/named.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvo::app {

AboutBox::AboutBox(const Session& session, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("WNevjegy"));
    setWindowTitle(QString());
    setFixedSize(773, 655);
    setModal(true);
    const Rgb& bg = session.AHATTERSZIN;
    // The selector names the dialog's object name, so the session background colour applies only
    // to the dialog itself and not to its child widgets; setObjectName must therefore run first.
    setStyleSheet(QStringLiteral("QDialog#WNevjegy { background-color: rgb(%1, %2, %3); }")
                      .arg(bg.r)
                      .arg(bg.g)
                      .arg(bg.b));

    auto* name = ui::named<QLabel>("ProgNev", session.PROGNEV);
    QFont nameFont(QStringLiteral("Algerian"));
    nameFont.setPointSize(18);
    name->setFont(nameFont);
    name->setStyleSheet(QStringLiteral("color: blue;"));

    auto* updated = ui::named<QLabel>("Frissites", QStringLiteral("Utolsó frissítés: 2019.11.12."));
    auto* maker = ui::named<QLabel>("Keszito", QStringLiteral("Orsel Informatikai Kft."));
    auto* makerAddress = ui::named<QLabel>("KeszitoCim", QStringLiteral("6000 Kecskemét, Fő utca 1."));
    auto* link = ui::named<QLabel>(
        "Weblap", QStringLiteral("<a href=\"https://www.orsel.hu\">www.orsel.hu</a>"));
    // With external links enabled, clicking the label opens its address in the system's browser
    // rather than only emitting linkActivated.
    link->setOpenExternalLinks(true);

    // value(0) and value(1) return empty strings when CEGTOMB is shorter, so before the company
    // data is loaded the name label is blank and the address label shows only its prefix.
    const QString companyName = session.CEGTOMB.value(0);
    auto* company = ui::named<QLabel>("CegNev", companyName);
    QFont companyFont(QStringLiteral("Arial"));
    companyFont.setPointSize(14);
    companyFont.setBold(true);
    company->setFont(companyFont);
    auto* companyAddress =
        ui::named<QLabel>("CegCim", QStringLiteral("Címe: ") + session.CEGTOMB.value(1));

    auto* modules = ui::named<QListWidget>("Modulok");
    modules->addItems({QStringLiteral("Ktv modul"), QStringLiteral("Banki kapcsolatok modul"),
                       QStringLiteral("VoIP modul"), QStringLiteral("DigitalTV modul")});

    auto* close = ui::named<QPushButton>("Bezar", QStringLiteral("Bezár"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    // The casts give the initializer list a single element type. The seven labels are centred with
    // stretch 0, and the module list below them, with stretch 1, takes the remaining height.
    for (QWidget* w : {static_cast<QWidget*>(name), static_cast<QWidget*>(updated),
                       static_cast<QWidget*>(maker), static_cast<QWidget*>(makerAddress),
                       static_cast<QWidget*>(link), static_cast<QWidget*>(company),
                       static_cast<QWidget*>(companyAddress)}) {
        layout->addWidget(w, 0, Qt::AlignHCenter);
    }
    layout->addWidget(modules, 1);
    layout->addWidget(close, 0, Qt::AlignHCenter);
}

// exec blocks until the dialog is closed; the dialog lives on the stack and is destroyed on
// return.
void KESZITETTE(const Session& session, QWidget* parent) {
    AboutBox box(session, parent);
    box.exec();
}

}  // namespace tarvo::app

#include "moc_about_box.cpp"

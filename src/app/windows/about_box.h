#pragma once

#include "app/session.h"

#include <QDialog>

namespace tarvo::app {

// WNevjegy: the about box.
class AboutBox : public QDialog {
    Q_OBJECT
public:
    AboutBox(const Session& session, QWidget* parent = nullptr);
};

// KESZITETTE: shows the about box.
void KESZITETTE(const Session& session, QWidget* parent);

}  // namespace tarvo::app

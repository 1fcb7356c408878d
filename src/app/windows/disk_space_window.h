#pragma once

#include "app/info.h"

#include <QDialog>

namespace tarvo::app {

// Win_1: a pie of the used and free space of the working drive.
class DiskSpaceWindow : public QDialog {
    Q_OBJECT
public:
    DiskSpaceWindow(DiskSpace space, QWidget* parent = nullptr);
    const DiskSpace& space() const { return space_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DiskSpace space_;
};

}  // namespace tarvo::app

// A logic source that crosses the fence on purpose (fence test fixture).
#include "core/money.h"
#include "ui/grid.h"
#include "desk/windows/pult_window.h"
#include <QString>
#include <QtWidgets/QLabel>
#include <QColor>
#include <qpainter.h>
#  include   <QtPrintSupport/QPrinter>
#include <QtCore/QDate>
// #include <QWidget> in a comment is not an include

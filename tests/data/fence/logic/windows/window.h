#pragma once
// A windows folder belongs to the windows library: not fenced.
#include <QWidget>
#include "ui/grid.h"

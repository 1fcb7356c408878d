#pragma once
#include "db/database.h"
#include <QDate>
#include <QHash>

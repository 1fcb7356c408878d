/*
 * Time source behind an interface: SystemClock gives the local wall clock, and today() takes the
 * date of now().
 */
#pragma once

#include <QDateTime>

namespace tarvo::core {

class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    QDate today() const { return now().date(); }
};

class SystemClock : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

}  // namespace tarvo::core

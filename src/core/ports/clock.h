/*
 * Holds a local wall-clock moment, midnight of 2000-01-01 by default and compared field by field,
 * and the interface answering the current one.
 */
#pragma once
// The local wall clock.

namespace kestro {

struct LocalDateTime {
    int year = 2000;
    int month = 1;  // 1..12
    int day = 1;    // 1..31
    int hour = 0;   // 0..23
    int minute = 0;
    int second = 0;

    friend bool operator==(const LocalDateTime&, const LocalDateTime&) = default;
};

class Clock {
  public:
    virtual ~Clock() = default;
    virtual LocalDateTime now() const = 0;
};

}  // namespace kestro

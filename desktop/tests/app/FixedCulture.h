#pragma once

#include <QLocale>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace wrenhold::testing {

// Sets the locale the program words numbers and times with, and the local time zone, for one
// scope, so that texts that follow the user's culture read the same on every machine.
class FixedCulture {
public:
    explicit FixedCulture(const QLocale& locale, const char* timeZone = "UTC") : oldLocale_(QLocale()) {
        if (const char* old = std::getenv("TZ")) oldZone_ = old;
        QLocale::setDefault(locale);
        SetZone(timeZone);
    }
    ~FixedCulture() {
        QLocale::setDefault(oldLocale_);
        SetZone(oldZone_ ? oldZone_->c_str() : nullptr);
    }
    FixedCulture(const FixedCulture&) = delete;
    FixedCulture& operator=(const FixedCulture&) = delete;

private:
    static void SetZone(const char* zone) {
        if (zone) {
            ::setenv("TZ", zone, 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }

    QLocale oldLocale_;
    std::optional<std::string> oldZone_;
};

}  // namespace wrenhold::testing

#pragma once

#include "support/TempFolder.h"

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

namespace wrenhold::testing {

// Sets an environment variable for its lifetime and puts back what was there.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        Set(value);
    }
    ~ScopedEnvironment() { Set(old_); }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    void Set(const std::optional<std::string>& value) const {
        if (value) {
            ::setenv(name_, value->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

    const char* name_;
    std::optional<std::string> old_;
};

// SQLite's ODBC driver registered with unixODBC in a private folder (ODBCSYSINI, ODBCINI), never in
// the system's odbcinst.ini. unixODBC reads those variables once per process, so the folder is one
// for the whole test program; WriteDrivers changes what it registers.
class OdbcTestDrivers {
public:
    static constexpr const char* SqliteDriver = "SQLite3Test";

    static OdbcTestDrivers& Instance() {
        static OdbcTestDrivers drivers;
        return drivers;
    }

    // Registers SQLite's driver and the entries in `extra` (odbcinst.ini text).
    void WriteDrivers(const std::string& extra = {}) const {
        std::ofstream(folder_.Path() / "odbcinst.ini")
            << "[" << SqliteDriver << "]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so\n" << extra;
    }

private:
    OdbcTestDrivers() {
        std::ofstream(folder_.Path() / "odbc.ini");
        WriteDrivers();
        ::setenv("ODBCSYSINI", folder_.Path().c_str(), 1);
        ::setenv("ODBCINI", (folder_.Path() / "odbc.ini").c_str(), 1);
    }

    TempFolder folder_;
};

// A database file of SQLite's ODBC driver, in a folder of its own.
class SqliteDatabase {
public:
    SqliteDatabase() { OdbcTestDrivers::Instance().WriteDrivers(); }

    // SQLite's driver reads Database= up to the next ';' and knows no braces; the path has neither.
    [[nodiscard]] std::string ConnectionString() const {
        return std::string("Driver={") + OdbcTestDrivers::SqliteDriver + "};Database=" +
               (folder_.Path() / "test.db").string() + ";";
    }

private:
    TempFolder folder_;
};

}  // namespace wrenhold::testing

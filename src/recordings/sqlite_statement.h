#pragma once
// A prepared SQLite statement (the catalogue's file and its queue), finalised when it goes; values
// are only ever bound, never spliced into SQL.

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/folders.h"
#include "platform/regular_file.h"

namespace footstation {

// Why the SQLite file `file` cannot be used ("" when it can): SQLite opens its files itself, so a
// folder, a named pipe or a link to a device in the place of the file, of one beside it (-wal,
// -shm, -journal) or of its folder is refused before it would block or read without end.
inline std::string SqliteFilesProblem(const std::filesystem::path& file) {
    std::error_code ec;
    if (file.has_parent_path() && std::filesystem::exists(file.parent_path(), ec) &&
        !std::filesystem::is_directory(file.parent_path(), ec))
        return "its folder " + PathToUtf8(file.parent_path()) + " is not a folder";
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        std::filesystem::path one = file;
        one += suffix;
        if (const std::string problem = IrregularFileProblem(one); !problem.empty())
            return PathToUtf8(one) + " cannot be used: " + problem;
    }
    return {};
}

class SqliteStatement {
public:
    SqliteStatement(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) stmt_ = nullptr;
    }
    ~SqliteStatement() { sqlite3_finalize(stmt_); }
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    bool ok() const { return stmt_ != nullptr; }
    void Bind(int i, const std::string& text) {
        sqlite3_bind_text(stmt_, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    void Bind(int i, const std::optional<double>& v) {
        if (v) sqlite3_bind_double(stmt_, i, *v);
        else sqlite3_bind_null(stmt_, i);
    }
    void Bind(int i, std::int64_t v) { sqlite3_bind_int64(stmt_, i, v); }
    void Bind(int i, const std::optional<int>& v) {
        if (v) sqlite3_bind_int(stmt_, i, *v);
        else sqlite3_bind_null(stmt_, i);
    }
    void BindNullIfEmpty(int i, const std::string& text) {
        if (text.empty()) sqlite3_bind_null(stmt_, i);
        else Bind(i, text);
    }
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int Step() { return stmt_ ? sqlite3_step(stmt_) : SQLITE_ERROR; }
    std::string Text(int c) const {
        const unsigned char* t = sqlite3_column_text(stmt_, c);
        return t ? std::string(reinterpret_cast<const char*>(t), static_cast<std::size_t>(sqlite3_column_bytes(stmt_, c)))
                 : std::string();
    }
    std::optional<double> Real(int c) const {
        if (sqlite3_column_type(stmt_, c) == SQLITE_NULL) return std::nullopt;
        return sqlite3_column_double(stmt_, c);
    }
    std::optional<int> Int(int c) const {
        if (sqlite3_column_type(stmt_, c) == SQLITE_NULL) return std::nullopt;
        return sqlite3_column_int(stmt_, c);
    }

    std::int64_t Int64(int c) const { return sqlite3_column_int64(stmt_, c); }
    // Ready to be stepped again with new values.
    void Reset() { sqlite3_reset(stmt_); }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace footstation

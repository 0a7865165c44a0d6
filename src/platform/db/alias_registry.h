#pragma once
// The workspace of open tables, addressed by alias. Forms record here the aliases under
// which they hold tables open (each form with a prefix of its own, such as "pk_" or "fu_"),
// and the main menu's skip conditions and the "already open" checks ask it.

#include <QHash>
#include <QString>
#include <QStringList>

namespace qaltin::db {

class alias_registry {
public:
    static alias_registry& instance();

    // An alias may be opened more than once; it stays open until closed as often.
    void open(const QString& alias);
    void close(const QString& alias);
    // Closes every alias that begins with the prefix (a form closing its tables).
    void close_prefix(const QString& prefix);
    void close_all();
    bool is_open(const QString& alias) const;
    bool any_open(const QStringList& aliases) const;
    QStringList open_aliases() const;

private:
    QHash<QString, int> counts_;
};

// Holds an alias open for its lifetime.
class alias_guard {
public:
    explicit alias_guard(QString alias) : alias_(std::move(alias)) { alias_registry::instance().open(alias_); }
    ~alias_guard() { alias_registry::instance().close(alias_); }
    alias_guard(const alias_guard&) = delete;
    alias_guard& operator=(const alias_guard&) = delete;

private:
    QString alias_;
};

}  // namespace qaltin::db

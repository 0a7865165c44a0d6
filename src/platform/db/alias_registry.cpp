/*
 * Counts the holders of each alias in one process-wide table, keyed in lower case so that spelling
 * variants share an entry. open raises the count and close lowers it, whereas close_prefix and
 * close_all drop entries whatever their count. An alias is open exactly while it has an entry.
 */
#include "platform/db/alias_registry.h"

namespace qaltin::db {

alias_registry& alias_registry::instance()
{
    static alias_registry r;
    return r;
}

void alias_registry::open(const QString& alias)
{
    ++counts_[alias.toLower()];
}

void alias_registry::close(const QString& alias)
{
    const QString key = alias.toLower();
    auto it = counts_.find(key);
    // A holder may still close its alias after close_prefix dropped it.
    if (it == counts_.end())
        return;
    if (--it.value() <= 0)
        counts_.erase(it);
}

void alias_registry::close_prefix(const QString& prefix)
{
    const QString p = prefix.toLower();
    for (auto it = counts_.begin(); it != counts_.end();) {
        if (it.key().startsWith(p))
            it = counts_.erase(it);
        else
            ++it;
    }
}

void alias_registry::close_all()
{
    counts_.clear();
}

bool alias_registry::is_open(const QString& alias) const
{
    return counts_.contains(alias.toLower());
}

bool alias_registry::any_open(const QStringList& aliases) const
{
    for (const QString& a : aliases)
        if (is_open(a))
            return true;
    return false;
}

QStringList alias_registry::open_aliases() const
{
    QStringList out = counts_.keys();
    out.sort();
    return out;
}

}  // namespace qaltin::db

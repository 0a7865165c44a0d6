#include "platform/text/collation.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>

namespace qaltin::text {

namespace {

const QCollator& collator()
{
    // One per thread: a collator is not to be shared between threads.
    thread_local const QCollator hungarian = [] {
        QCollator c(QLocale(QLocale::Hungarian, QLocale::Hungary));
        c.setCaseSensitivity(Qt::CaseSensitive);
        return c;
    }();
    return hungarian;
}

}  // namespace

int hungarian_compare(QStringView a, QStringView b)
{
    if (const int by_letters = collator().compare(a, b); by_letters != 0)
        return by_letters;
    // Texts the alphabet holds equal still have one order, so that a sort is the same on
    // every run.
    const int raw = a.compare(b);
    return raw < 0 ? -1 : (raw > 0 ? 1 : 0);
}

void sort_hungarian(QStringList& texts)
{
    std::stable_sort(texts.begin(), texts.end(), [](const QString& a, const QString& b) { return hungarian_less(a, b); });
}

}  // namespace qaltin::text

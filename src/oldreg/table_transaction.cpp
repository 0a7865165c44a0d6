/*
 * Gathers row changes of the registry tables and lands them through one journaled change per
 * directory. write() and remove() put a change into the directory's pending change first and into
 * the shared image second, so the windows show it before the disk holds it. commit() lands the
 * directories in turn; a failure there, or destruction with changes still pending, ends in drop(),
 * which reads the touched images again.
 */
#include "oldreg/table_transaction.h"

#include <QDir>
#include <QFileInfo>

namespace qaltin::oldreg {

QString failed_change_text(const QString& what, bool half_done, const QString& nothing_done)
{
    if (half_done)
        return what + QStringLiteral(" nem sikerült, és a változás félbemaradt.");
    return what + QStringLiteral(" nem sikerült, ") + nothing_done;
}

QString table_transaction::what_stayed(const QString& unchanged) const
{
    return half_done_ ? QStringLiteral("A változás félbemaradt.") : unchanged;
}

table_transaction::~table_transaction()
{
    drop();
}

void table_transaction::drop()
{
    // The files were not changed: the images go back to what they hold.
    for (const auto& img : touched_)
        (void)img->reload();  // a table that no longer reads shows its failure at its next use
    touched_.clear();
    changes_.clear();
}

// Finds or starts the pending change of the image's directory, and lists the image for commit() or
// drop(), which also keeps it alive. The pointer returned survives growth of changes_, as that
// holds unique_ptrs, but not commit() or drop().
result<dbf::table_change*> table_transaction::change_of(table_image& image)
{
    using R = result<dbf::table_change*>;
    bool known = false;
    for (const auto& t : touched_)
        known = known || t.get() == &image;
    // Asked at the first touch only: later the image holds rows not yet committed, which a new
    // reading would lose.
    if (!known) {
        // A file that another program changed since it was read is read again first.
        if (const outcome o = image.refresh_if_changed(); !o)
            return R::failure(o.error());
        touched_.append(image.shared_from_this());
    }
    const QString dir = QFileInfo(image.path()).absolutePath();
    for (const auto& c : changes_)
        if (QDir(c->dir()) == QDir(dir))
            return c.get();
    changes_.push_back(std::make_unique<dbf::table_change>(dir));
    return changes_.back().get();
}

outcome table_transaction::write(work_area& area, const QVariantList& values)
{
    table_image& img = area.image();
    auto c = change_of(img);
    if (!c)
        return outcome::failure(c.error());
    const int row = area.row();
    if (row >= 0) {
        if (const outcome o = (*c)->overwrite(img.path(), quint32(row), values); !o)
            return o;
        img.set_row(row, values);
        area.go_row(row);
        return {};
    }
    auto added = (*c)->append(img.path(), values);
    if (!added)
        return outcome::failure(added.error());
    const int at = img.append_row(values);
    area.go_row(at);
    return {};
}

outcome table_transaction::remove(work_area& area)
{
    table_image& img = area.image();
    const int row = area.row();
    if (row < 0)
        return {};
    auto c = change_of(img);
    if (!c)
        return outcome::failure(c.error());
    if (const outcome o = (*c)->set_deleted(img.path(), quint32(row), true); !o)
        return o;
    img.set_deleted(row, true);
    area.go_end();
    return {};
}

outcome table_transaction::commit()
{
    half_done_ = false;
    for (size_t i = 0; i < changes_.size(); ++i) {
        const auto& c = changes_[i];
        if (const outcome o = c->commit(); !o) {
            QString text = o.error();
            half_done_ = c->last_ending() == dbf::table_change::ending::half_done;
            // With directories A and B, a failure in B after A landed counts as half done even if
            // B itself was rolled back, and the message names A. The names are read before drop()
            // empties changes_.
            for (size_t j = 0; j < i; ++j) {
                half_done_ = true;
                text += QStringLiteral("\r\nA(z) „%1” könyvtár táblái viszont már megváltoztak.").arg(QDir::toNativeSeparators(changes_[j]->dir()));
            }
            drop();
            return outcome::failure(text);
        }
    }
    // The new stamps keep the program's own write from passing for a foreign one; the emptied
    // lists leave the destructor nothing to read again.
    for (const auto& img : touched_)
        img->restamp();
    touched_.clear();
    changes_.clear();
    return {};
}

}  // namespace qaltin::oldreg

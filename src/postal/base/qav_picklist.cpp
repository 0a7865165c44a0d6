/*
 * Defines four pick lists and handles the choosing of rows in them. Each row of the work table
 * carries a tick (aktiv), which is what the caller gets back, and a mark (selrecord), which is a
 * passing selection made with the mouse. tick_ids() sets the ticks from the caller's ids,
 * cell_mousedown() sets marks, menu_choice() turns marks into ticks, and ok() hands the ticked ids
 * back. The writes run through change(), which puts them in one transaction, and anchor_ remembers
 * the row from which a Shift press counts.
 */
#include "postal/base/qav_picklist.h"

#include "postal/base/qav_irszam.h"

#include "platform/db/database.h"
#include "platform/message.h"

#include <QSet>

namespace qaltin::postal {

namespace {

QString quoted(const QString& name)
{
    return db::quote_identifier(name);
}

// The closing false stands where the shown columns have true; such a column stays in the
// definition.
qav_list_column hidden(const char* field, const char* caption)
{
    return {QString::fromUtf8(field), QString::fromUtf8(caption), false};
}

// The values the four lists have in common. A definition may replace them afterwards: the country
// list sets only its width to 520 and so keeps the height of 475.
qav_list_def pick_base(const char* name, const char* work_table)
{
    qav_list_def d;
    d.window_name = QString::fromUtf8(name);
    d.work_table = QString::fromUtf8(work_table);
    d.id_field = QStringLiteral("recordid");
    d.refresh = qav_refresh::none;
    d.open_way = qav_open_way::query_only;
    d.tick_field = QStringLiteral("aktiv");
    d.mark_field = QStringLiteral("selrecord");
    d.min_width = 900;
    d.min_height = 475;
    return d;
}

}  // namespace

qav_pick_def qav_irszam_list2_def()
{
    qav_pick_def p;
    // `d` refers to the list inside `p`, so what is set through it is part of the returned
    // definition.
    qav_list_def& d = p.list = pick_base("qav_irszam_list2", "tmp_selectirszam");
    d.caption = QStringLiteral("Irányítószám adatok megtekintése, karbantartása");
    d.select_caption = QStringLiteral("Irányítószám kiválasztása");
    p.aktiv_caption = QStringLiteral("Települések kijelölése");
    d.structure = QStringLiteral(R"(table tmp_selectirszam
  aktiv N 10
  irszam C 4
  varos C 50
  varosresz C 50
  megyenev C 50
  regionev C 50
  orszagnev C 60
  recordid I
  id_megye I
  id_regio I
  id_orszag I
  selrecord N 1
)");
    // The columns follow the order of the structure above, so the two have to be changed together.
    // The first 0 is aktiv and the last is selrecord, which makes each row start unticked and
    // unmarked. Of the twelve fields, %1 has to supply the six from irszam to orszagnev.
    d.select = QStringLiteral("SELECT 0, %1, i.irszamid, i.id_megye, m.id_regio, i.id_orszag, 0 FROM %2")
                   .arg(qav_irszam_named_columns(), qav_irszam_joins());
    // The rowid settles the order of rows with the same postcode.
    d.order_by = QStringLiteral("i.irszam, i.rowid");
    // aktiv leads the key, and this is what places ticked rows (1) after the unticked ones (0).
    d.initial_key = {{QStringLiteral("aktiv"), 0}, {QStringLiteral("irszam"), 0}};
    d.columns = QList<qav_list_column>{{QStringLiteral("aktiv"), QStringLiteral("Aktív"), true}} + qav_irszam_shown_columns();
    d.columns += {hidden("recordid", "Ir.szám ID"),
                 hidden("id_megye", "Megye ID"),
                 hidden("id_regio", "Régió ID"),
                 hidden("id_orszag", "Ország ID"),
                 hidden("selrecord", "")};
    return p;
}

qav_pick_def qav_telcsop_list_select_def()
{
    qav_pick_def p;
    qav_list_def& d = p.list = pick_base("qav_telcsop_list_select", "tmp_selecttelcsop");
    d.caption = QStringLiteral("Település csoportok listázása és kiválasztása");
    d.select_caption = QStringLiteral("Település csoport kiválasztása");
    p.aktiv_caption = QStringLiteral("Település csoportok kijelölése");
    p.refuses_empty = true;
    p.search_shown = false;
    p.by_provider = true;
    d.min_width = 625;
    d.min_height = 480;
    d.structure = QStringLiteral(R"(table tmp_selecttelcsop
  aktiv N 10
  telcsopnev C 100
  recordid I
  selrecord N 1
)");
    // telcsopid stands in the place of recordid, the field that tick_ids() compares and ok()
    // returns. The caller's ids are therefore group ids here.
    d.select = QStringLiteral("SELECT 0, t.telcsopnev, t.telcsopid, 0 FROM qav.telcsop t");
    // The one placeholder is the provider's id, which goes with by_provider above.
    d.where = QStringLiteral("t.id_ceg = ?");
    d.order_by = QStringLiteral("t.telcsopnev, t.rowid");
    d.initial_key = {{QStringLiteral("aktiv"), 0}, {QStringLiteral("telcsopnev"), 0}};
    d.columns = {{QStringLiteral("aktiv"), QStringLiteral("Aktív"), true},
                 {QStringLiteral("telcsopnev"), QStringLiteral("Településcsoport neve"), true},
                 hidden("recordid", "Településcsoport ID"),
                 hidden("selrecord", "")};
    return p;
}

qav_pick_def qav_hal_tampont_list_select_def()
{
    qav_pick_def p;
    // The work table has the same name as that of the postcode list but other fields, and its
    // recordid is a support point's id, not a postcode's.
    qav_list_def& d = p.list = pick_base("qav_hal_tampont_list_select", "tmp_selectirszam");
    d.caption = QStringLiteral("Támpont adatok listázása");
    d.select_caption = QStringLiteral("Támpont kiválasztása");
    p.aktiv_caption = QStringLiteral("Települések kijelölése");
    p.refuses_empty = true;
    p.by_provider = true;
    d.structure = QStringLiteral(R"(table tmp_selectirszam
  aktiv N 10
  hely_neve C 50
  jaratszam C 30
  irszam C 4
  varos C 50
  varosresz C 50
  megyenev C 50
  regionev C 50
  recordid I
  selrecord N 1
)");
    // Only support points whose serving post office, network, address, postcode, county and
    // region are all there; the support point's own network plays no part.
    d.select = QStringLiteral(
        "SELECT 0, a.hely_neve, t.jaratszam, i.irszam, i.varos, c.varosresz, m.megyenev, r.regionev, t.id, 0 "
        "FROM qav.hal_tampont t JOIN qav.hal_allandohely a ON a.id = t.id_allandohely "
        "JOIN qav.halozat h ON h.halozatid = a.id_halozat JOIN qav.cim c ON c.cimid = t.id_cim "
        "JOIN qav.irszam i ON i.irszamid = c.id_irszam JOIN qav.megye m ON m.megyeid = i.id_megye "
        "JOIN qav.regio r ON r.regioid = m.id_regio");
    // The provider is that of the serving post office's network, reached through the office and
    // not through the support point.
    d.where = QStringLiteral("h.id_ceg = ?");
    d.order_by = QStringLiteral("a.hely_neve, t.jaratszam, i.irszam, t.rowid");
    d.initial_key = {{QStringLiteral("aktiv"), 0},
                     {QStringLiteral("hely_neve"), 30},
                     {QStringLiteral("jaratszam"), 0},
                     {QStringLiteral("irszam"), 0}};
    d.columns = {{QStringLiteral("aktiv"), QStringLiteral("Aktív"), true},
                 {QStringLiteral("hely_neve"), QStringLiteral("Posta neve"), true},
                 {QStringLiteral("jaratszam"), QStringLiteral("Járatszám"), true},
                 {QStringLiteral("irszam"), QStringLiteral("Ir.szám"), true},
                 {QStringLiteral("varos"), QStringLiteral("Település"), true},
                 {QStringLiteral("varosresz"), QStringLiteral("Település rész"), true},
                 {QStringLiteral("megyenev"), QStringLiteral("Megye neve"), true},
                 {QStringLiteral("regionev"), QStringLiteral("Régió neve"), true},
                 hidden("recordid", "Támpont ID"),
                 hidden("selrecord", "")};
    return p;
}

// Neither a condition nor by_provider is set, unlike in the two provider lists above: countries
// are offered whoever the provider is.
qav_pick_def qav_ar_zonaorszag_list_def()
{
    qav_pick_def p;
    qav_list_def& d = p.list = pick_base("qav_ar_zonaorszag_list", "tmp_selectorszag");
    d.caption = QStringLiteral("Országok listázása és kiválasztása");
    d.select_caption = QStringLiteral("Ország kiválasztása");
    p.aktiv_caption = QStringLiteral("Országok kijelölése");
    p.search_shown = false;
    d.min_width = 520;
    d.structure = QStringLiteral(R"(table tmp_selectorszag
  aktiv N 10
  orszagnev C 60
  recordid I
  selrecord N 1
)");
    d.select = QStringLiteral("SELECT 0, o.orszagnev, o.orszagid, 0 FROM qav.orszag o");
    d.order_by = QStringLiteral("o.orszagnev, o.rowid");
    d.initial_key = {{QStringLiteral("aktiv"), 0}, {QStringLiteral("orszagnev"), 0}};
    d.columns = {{QStringLiteral("aktiv"), QStringLiteral("Aktív"), true},
                 {QStringLiteral("orszagnev"), QStringLiteral("Ország neve"), true},
                 hidden("recordid", "Ország ID"),
                 hidden("selrecord", "")};
    return p;
}

// --- ticking and marking

int qav_pick::count_positive() const
{
    // A failed count gives -1, after it has been told, so that it can be distinguished from 0, a
    // table without a positive id. Rows with id 0 are not counted.
    auto q = list_.work().exec(QStringLiteral("SELECT count(*) FROM %1 WHERE recordid > 0").arg(quoted(list_.def().work_table)));
    if (!q) {
        list_.work_failed(list_.work_error(q.error()));
        return -1;
    }
    return q->next() ? q->value(0).toInt() : 0;
}

// Writes row by row and stops at the first failure, leaving the earlier rows written. It is
// therefore to be called inside change(), whose transaction is then not committed. An empty list
// succeeds without a write.
outcome qav_pick::write_field(const QString& field, int value, const QList<qint64>& rowids)
{
    const QString statement = QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ?").arg(quoted(list_.def().work_table), quoted(field));
    for (qint64 r : rowids)
        if (auto written = list_.work().exec(statement, {value, r}); !written)
            return outcome::failure(written.error());
    return {};
}

bool qav_pick::change(const std::function<outcome()>& writes)
{
    // Ticks and marks change all together or not at all; a failure is told, and the list
    // hands no ticks back any more.
    QString error;
    // The order is held before the first write because aktiv is itself a sort field in the lists
    // above.
    list_.hold_order();
    {
        // The inner block ends the transaction's life before the list is refreshed and a failure
        // is told. The first error skips the remaining steps, so it is also the one reported.
        db::transaction tx(list_.work());
        if (!tx.active())
            error = list_.work().last_error();
        if (error.isEmpty())
            if (const outcome done = writes(); !done)
                error = done.error();
        if (error.isEmpty() && !tx.commit())
            error = tx.error();
    }
    // The list is told after a failure too, not only after a commit.
    list_.rows_changed();
    if (error.isEmpty())
        return true;
    return list_.work_failed(list_.work_error(error));
}

bool qav_pick::set_field(const QString& field, int value, const QList<qint64>& rowids)
{
    return change([&] { return write_field(field, value, rowids); });
}

// Only adds ticks; clearing relies on the 0 that the select gives aktiv. Ids 0, 5, 5, 9 become the
// set 5 and 9, and an id without a row in the work table is passed over.
void qav_pick::tick_ids(const QList<int>& ids)
{
    // Every positive id counts, wherever it stands: an empty row of the caller (id 0) in the
    // first place drops none of the others.
    QSet<int> wanted;
    for (int id : ids)
        if (id > 0)
            wanted.insert(id);
    // The rows are collected first and written after the read has ended, so the table is not
    // changed while it is being read.
    QList<qint64> rows;
    const outcome read = list_.work().read(QStringLiteral("SELECT rowid, recordid FROM %1 ORDER BY rowid").arg(quoted(list_.def().work_table)),
                                           {}, [&](const db::row_view& row) {
                                               if (wanted.contains(row.value(1).toInt()))
                                                   rows << row.value(0).toLongLong();
                                           });
    if (!read)
        list_.work_failed(list_.work_error(read.error()));
    else if (!rows.isEmpty())
        set_field(QStringLiteral("aktiv"), 1, rows);
    // The ticks of the opening stand in the order: the ticked rows after the others.
    list_.apply_order();
    // Ordering and the move to the first position happen even when the read failed or no row
    // matched.
    list_.go_to_position(0);
}

// False also stands for a missing row or a failed read, so it does not prove that the row is
// unticked. flip() for this reason does not build on it.
bool qav_pick::ticked(qint64 rowid) const
{
    auto q = list_.work().exec(QStringLiteral("SELECT aktiv FROM %1 WHERE rowid = ?").arg(quoted(list_.def().work_table)), {rowid});
    return q && q->next() && q->value(0).toInt() == 1;
}

// As with ticked(), a failed read looks the same as an unmarked row.
bool qav_pick::marked(qint64 rowid) const
{
    auto q = list_.work().exec(QStringLiteral("SELECT selrecord FROM %1 WHERE rowid = ?").arg(quoted(list_.def().work_table)),
                               {rowid});
    return q && q->next() && q->value(0).toInt() == 1;
}

bool qav_pick::flip(const QString& field, qint64 rowid)
{
    // Read and written in one statement: a tick that cannot be read is never set by guess.
    return change([&]() -> outcome {
        // A value of 1 becomes 0 and anything else becomes 1. A rowid that is not in the table
        // changes no row and still counts as success.
        auto r = list_.work().exec(QStringLiteral("UPDATE %1 SET %2 = CASE WHEN %2 = 1 THEN 0 ELSE 1 END WHERE rowid = ?")
                                       .arg(quoted(list_.def().work_table), quoted(field)),
                                   {rowid});
        return r ? outcome() : outcome::failure(r.error());
    });
}

void qav_pick::toggle_tick(qint64 rowid)
{
    // Zero and negative values stand for no row.
    if (rowid > 0)
        flip(QStringLiteral("aktiv"), rowid);
}

// Opens no transaction of its own, so that it can be joined with other writes in one change();
// unmark_all() is the form for a call by itself. The condition leaves unmarked rows untouched.
outcome qav_pick::write_unmark_all()
{
    auto r = list_.work().exec(QStringLiteral("UPDATE %1 SET selrecord = 0 WHERE selrecord <> 0").arg(quoted(list_.def().work_table)));
    return r ? outcome() : outcome::failure(r.error());
}

void qav_pick::unmark_all()
{
    change([this] { return write_unmark_all(); });
}

// The rows come in rowid order, not in the order shown. That is enough for its callers, which tick
// them all or ask whether there are any.
result<QList<qint64>> qav_pick::marked_rows() const
{
    QList<qint64> out;
    const outcome read =
        list_.work().read(QStringLiteral("SELECT rowid FROM %1 WHERE selrecord = 1 ORDER BY rowid").arg(quoted(list_.def().work_table)), {},
                          [&out](const db::row_view& row) { out << row.value(0).toLongLong(); });
    if (!read)
        return result<QList<qint64>>::failure(read.error());
    return out;
}

// True comes back only from a right press while at least one row is marked. A press on a row makes
// it the current one and the new anchor, whatever the button.
bool qav_pick::cell_mousedown(qint64 rowid, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    if (rowid <= 0)
        return false;
    // The old anchor is kept before it is overwritten, as the Shift branch needs it for the other
    // end of the range.
    const qint64 previous = anchor_;
    list_.set_current(rowid);
    anchor_ = rowid;
    // Other flags, such as the keypad's, are dropped so that the exact comparisons below hold. Two
    // keys together, such as Ctrl and Shift, match no branch and leave the marks alone.
    const Qt::KeyboardModifiers mods = modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (button == Qt::RightButton) {
        const auto rows = marked_rows();
        if (!rows) {
            list_.work_failed(list_.work_error(rows.error()));
            return false;
        }
        return !rows->isEmpty();
    }
    if (button != Qt::LeftButton)
        return false;
    if (mods == Qt::NoModifier) {
        // Clearing and marking share one change(), so a failure cannot leave the old marks gone
        // and the new one missing.
        change([&]() -> outcome {
            if (const outcome o = write_unmark_all(); !o)
                return o;
            return write_field(QStringLiteral("selrecord"), 1, {rowid});
        });
    } else if (mods == Qt::ShiftModifier) {
        // Without an earlier anchor, or when its row has no position in the list, only the pressed
        // row gets marked. With the anchor at position 5 and a press at 2, positions 2 to 5 are
        // marked, four rows. The next Shift press counts from the row pressed now.
        const int from = previous > 0 ? list_.position_of(previous) : -1;
        // The rows between the two in the order shown, collected before any is marked.
        QList<qint64> rows{rowid};
        if (from >= 0) {
            const int to = list_.position_of(rowid);
            rows.clear();
            for (int p = std::min(from, to); p <= std::max(from, to); ++p)
                rows << list_.rowid_at(p);
        }
        change([&]() -> outcome {
            if (const outcome o = write_unmark_all(); !o)
                return o;
            return write_field(QStringLiteral("selrecord"), 1, rows);
        });
    } else if (mods == Qt::ControlModifier) {
        // Only this row's mark turns; the other marks stay.
        flip(QStringLiteral("selrecord"), rowid);
    }
    return false;
}

void qav_pick::menu_choice(menu_entry entry, qint64 clicked)
{
    if (entry == menu_entry::none)
        return;
    // The marks are read before the change, which clears them at its end. With A and B ticked and
    // B and C marked, only_marked leaves B and C ticked, while another entry leaves A, B and C.
    const auto rows = marked_rows();
    if (!rows) {
        list_.work_failed(list_.work_error(rows.error()));
        return;
    }
    // The ticks and the marks change together: a failure leaves both as they were.
    change([&]() -> outcome {
        if (entry == menu_entry::only_marked)
            if (auto r = list_.work().exec(QStringLiteral("UPDATE %1 SET aktiv = 0 WHERE aktiv <> 0").arg(quoted(list_.def().work_table)));
                !r)
                return outcome::failure(r.error());
        if (const outcome o = write_field(QStringLiteral("aktiv"), 1, *rows); !o)
            return o;
        return write_unmark_all();
    });
    // The clicked row becomes current and anchor even if the change failed, but not if the marks
    // could not be read.
    list_.set_current(clicked);
    anchor_ = clicked;
}

void qav_pick::header_mousedown()
{
    // The marks go, and the current row becomes the anchor for a later Shift press.
    unmark_all();
    anchor_ = list_.current();
}

void qav_pick::search_changed()
{
    unmark_all();
    // With no anchor, the next Shift press marks just the row pressed.
    anchor_ = 0;
}

// Returns the number of ticked rows, 0 also for a null list, or -1 when the ticks are refused, in
// which case the caller's list is not touched.
int qav_pick::ok(QList<int>* aparaaktiv)
{
    if (!aparaaktiv)
        return 0;
    // The ticks become the caller's choice: a work table that missed a write, or cannot be
    // read, hands back none, and the caller keeps what it had.
    const auto refuse = [this](const QString& detail) {
        ui::message(QStringLiteral("A(z) %1 munkatábla hiányos, ezért a kijelölést nem veszem át, a korábbi marad.")
                            .arg(list_.def().work_table)
                        + u'\n' + detail,
                    ui::msg_warning, QStringLiteral("Probléma"));
        return -1;
    };
    // This comes before the read, because a table that missed a write can still be readable and
    // would give a wrong choice.
    if (!list_.work_complete())
        return refuse(list_.work_failure());
    const auto chosen = list_.values_in_order(QStringLiteral("recordid"), QStringLiteral("aktiv = 1"));
    if (!chosen)
        return refuse(chosen.error());
    QList<int> ids;
    for (const QVariant& id : *chosen)
        ids << id.toInt();
    const int n = int(ids.size());
    // The caller's list grows when needed but does not shrink; spare places are filled with 0.
    // Ticked 7 and 9 turn a list of four into 7, 9, 0, 0 and a list of one into 7, 9, with 2
    // returned both times. take_members() of a group window skips such zeros and ignores a result
    // below 1.
    if (n > aparaaktiv->size())
        aparaaktiv->resize(n);
    for (int i = 0; i < aparaaktiv->size(); ++i)
        (*aparaaktiv)[i] = i < n ? ids[i] : 0;
    return n;
}

}  // namespace qaltin::postal

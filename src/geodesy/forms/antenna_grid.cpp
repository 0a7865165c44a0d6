#include "geodesy/forms/antenna_grid.h"

#include "platform/text/text.h"
#include "platform/message.h"
#include "shell/app_context.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

namespace qaltin::geodesy {

QString antenna_pick::key(int code_width) const
{
    return text::pad(akod, code_width) + sik + pol;
}

// ---------------------------------------------------------------------------------------

QString antenna_type_ahead::caption() const
{
    return kifejezes_.isEmpty() ? felirat() : felirat() + QStringLiteral("    Keresett->") + kifejezes_;
}

int antenna_type_ahead::seek(int current_row) const
{
    for (int i = 0; i < keys_.size(); ++i)
        if (keys_[i].startsWith(kifejezes_))
            return i;
    ui::status(QStringLiteral("Nem található ilyen kezdetű kifejezés!"), 2000, true);
    if (current_row >= 0 && current_row < keys_.size())
        return current_row;
    return int(keys_.size()) - 1;
}

int antenna_type_ahead::type(QChar c, int current_row)
{
    kifejezes_ += c;
    return seek(current_row);
}

int antenna_type_ahead::backspace(int current_row)
{
    if (kifejezes_.size() < 2) {
        kifejezes_.clear();
        return current_row;
    }
    kifejezes_.chop(1);
    return seek(current_row);
}

// ---------------------------------------------------------------------------------------

namespace {

struct column {
    const char* header;
    const char* field;
};

const QList<column>& columns(form_ant_grid::kind k)
{
    static const QList<column> antenna_cols{{"Kód", "akod"},    {"Sík", "sik"}, {"Pol", "pol"},
                                            {"Típus", "anttipus"}, {"Gyártó", "gyarto"}, {"G", "fo_g"},
                                            {"E-H viszony", "ehviszony"}, {"Frek.sáv", "frsav"}};
    static const QList<column> ant_cols{{"Kód", "akod"},    {"Sík", "sik"}, {"Pol", "pol"},
                                        {"Név", "anev"},    {"Gyártó", "agyarto"}, {"G", "fo_g"},
                                        {"E-H viszony", "ehviszony"}, {"Frek.sáv", "frsav"}};
    return k == form_ant_grid::kind::antenna_grid ? antenna_cols : ant_cols;
}

}  // namespace

form_ant_grid::form_ant_grid(kind k, const db::database& db, antenna_order order, qint64 current_rowid,
                             QWidget* parent)
    : QDialog(parent), kind_(k)
{
    setObjectName(QStringLiteral("form_ant_grid"));
    setWindowTitle(QStringLiteral("Antenna kiválasztása listából"));
    const bool store = k == kind::antenna_grid;
    const QString table = store ? QStringLiteral("antenna") : QStringLiteral("ant");
    const QString order_by = order == antenna_order::anttipus && store ? QStringLiteral("anttipus, rowid")
                                                                       : QStringLiteral("akod, sik, pol, rowid");
    QStringList fields;
    for (const column& c : columns(k))
        fields << QString::fromLatin1(c.field);

    auto* model = new QStandardItemModel(0, int(fields.size()), this);
    for (int c = 0; c < fields.size(); ++c)
        model->setHeaderData(c, Qt::Horizontal, QString::fromUtf8(columns(k)[c].header));
    QStringList keys;
    int start_row = 0;
    if (db.table_exists(table)) {
        auto q = db.exec(QStringLiteral("SELECT rowid, ") + fields.join(QStringLiteral(", ")) + QStringLiteral(" FROM ")
                         + db::quote_identifier(table) + QStringLiteral(" ORDER BY ") + order_by);
        while (q && q->next()) {
            antenna_pick p{q->value(0).toLongLong(), q->value(1).toString(), q->value(2).toString(),
                           q->value(3).toString()};
            if (p.rowid == current_rowid)
                start_row = int(rows_.size());
            rows_.append(p);
            QList<QStandardItem*> items;
            for (int c = 0; c < fields.size(); ++c)
                items << new QStandardItem(q->value(c + 1).toString());
            model->appendRow(items);
            keys << (order == antenna_order::anttipus && store ? q->value(4).toString() : p.key());
        }
    }
    if (store)
        search_.emplace(keys);

    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("grd_lista"));
    grid_->setModel(model);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);  // the reference table is only read
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid_->verticalHeader()->hide();
    grid_->installEventFilter(this);
    connect(grid_, &QTableView::doubleClicked, this, [this] { choose(); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    if (store) {
        auto* ok = new QPushButton(QStringLiteral("OK"), this);
        ok->setObjectName(QStringLiteral("pb_ok"));
        connect(ok, &QPushButton::clicked, this, &form_ant_grid::choose);
        buttons->addWidget(ok);
    }
    auto* close = new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton), QString(), this);
    close->setObjectName(QStringLiteral("pb_kilep"));
    connect(close, &QPushButton::clicked, this, &form_ant_grid::reject);
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_);
    layout->addLayout(buttons);
    resize(720, 420);
    go_to(rows_.isEmpty() ? -1 : start_row);
}

int form_ant_grid::current_row() const
{
    return grid_->currentIndex().isValid() ? grid_->currentIndex().row() : -1;
}

void form_ant_grid::go_to(int row)
{
    if (row < 0 || row >= rows_.size())
        return;
    grid_->setCurrentIndex(grid_->model()->index(row, 0));
    grid_->scrollTo(grid_->currentIndex());
}

void form_ant_grid::choose()
{
    const int row = current_row();
    valasz_ = row >= 0 ? std::optional<antenna_pick>(rows_[row]) : std::nullopt;
    accept();
}

void form_ant_grid::reject()
{
    if (kind_ == kind::ant_grid) {
        choose();  // the legacy list answers its current row however it is closed
        return;
    }
    valasz_.reset();
    QDialog::reject();
}

bool form_ant_grid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != grid_ || event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        choose();
        return true;
    }
    if (key->key() == Qt::Key_Escape) {
        reject();
        return true;
    }
    if (!search_)
        return false;
    if (key->key() == Qt::Key_Backspace) {
        go_to(search_->backspace(current_row()));
    } else if (!key->text().isEmpty() && key->text().at(0).unicode() >= 32) {
        go_to(search_->type(key->text().at(0), current_row()));
    } else {
        return false;
    }
    setWindowTitle(search_->caption());
    return true;
}

// ---------------------------------------------------------------------------------------

std::optional<antenna_pick> antenna_grid(const antenna_store& store, antenna_order order, qint64 current_rowid,
                                         QWidget* parent)
{
    form_ant_grid form(form_ant_grid::kind::antenna_grid, store.database(), order, current_rowid, parent);
    form.exec();
    return form.valasz();
}

QString ant_grid(const db::database& refdb, qint64 current_rowid, QWidget* parent)
{
    form_ant_grid form(form_ant_grid::kind::ant_grid, refdb, antenna_order::aksp, current_rowid, parent);
    form.exec();
    const auto pick = form.valasz();
    return pick ? pick->key(3) : QString();
}

QString get_akod(QWidget* parent)
{
    shell::radiokornyezet env;
    shell::dolgozo worker;
    shell::load_form_environment(env, worker);
    auto db = db::database::open(db::directory_tables_path(env.dir_path(env.refdir)), db::database::mode::existing);
    if (!db)
        return QString();
    return ant_grid(*db, 0, parent).left(3);
}

}  // namespace qaltin::geodesy
